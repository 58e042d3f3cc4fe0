/*
 * Reads the benchmark results into a map from key to number, adds the figures worked out from
 * others, then prints one table line for each entry of kRows and writes the same rows, plus every
 * result, to a JSON file. For each row, PrintReport looks up its key, decides from an optional
 * flag whether the run counts as complete, judges the value against the row's goal, and formats
 * both value and target. The printed table and the JSON share these helpers, so both show the same
 * text. AddDerived has to run before the rows are read, since several rows show keys that only it
 * writes.
 */
#include "bench/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/results.h"

namespace {

// None leaves a row without a target and with a blank Met column. The other three choose the
// comparison in Met and the sign in TargetText: ">=", "<" or "<=".
enum class Goal { None, AtLeast, Below, AtMost };

// One table line. An empty unit adds nothing after the value or the target, and a leading space in
// figure indents a sub-row under the row above.
struct Row {
    const char* figure;
    const char* key;
    const char* unit;
    Goal goal;
    // Read only when goal is not None.
    double target;
    const char* completeKey;  // A flag that must be 1 for the figure to count, or null.
};

// The table: throughput, its limits and the reference designs, latency, responsiveness, a
// very long line, frame times, memory, idle cost, start-up and exit, a screen reader attached,
// the Windows program under Wine, and the machine's stops.
const std::vector<Row> kRows = {
    {"End-to-end, 1 client", "e2e_1_lines_per_s", "lines/s", Goal::AtLeast, 1'000'000,
     "e2e_1_complete"},
    {"End-to-end, 8 clients", "e2e_8_lines_per_s", "lines/s", Goal::AtLeast, 4'000'000,
     "e2e_8_complete"},
    {"End-to-end, 64 clients", "e2e_64_lines_per_s", "lines/s", Goal::None, 0, "e2e_64_complete"},
    {"End-to-end 64 clients / 8 clients", "e2e_64_to_8_ratio", "", Goal::AtLeast, 0.85, nullptr},
    {"Display limit (no network)", "display_limit_lines_per_s", "lines/s", Goal::AtLeast, 8'000'000,
     nullptr},
    {"Network limit (no display, 8 clients)", "network_limit_lines_per_s", "lines/s", Goal::AtLeast,
     3'000'000, "network_limit_complete"},
    {"End-to-end 8 clients / lower limit", "e2e_8_ratio", "", Goal::AtLeast, 0.8, nullptr},
    {"CPU per line, 8 clients: all threads", "e2e_8_cpu_us_per_line", "us", Goal::AtMost, 0.25,
     nullptr},
    {"  main thread", "e2e_8_main_cpu_us_per_line", "us", Goal::None, 0, nullptr},
    {"  readers", "e2e_8_readers_cpu_us_per_line", "us", Goal::None, 0, nullptr},
    {"Reference 1 (byte reads, line inserts)", "ref_byte_lines_per_s", "lines/s", Goal::None, 0,
     "ref_byte_complete"},
    {"Reference 2 (peeking, drain inserts)", "ref_peek_lines_per_s", "lines/s", Goal::None, 0,
     "ref_peek_complete"},
    {"End-to-end 8 clients / reference 1", "e2e_8_to_ref_byte", "", Goal::AtLeast, 20, nullptr},
    {"End-to-end 8 clients / reference 2", "e2e_8_to_ref_peek", "", Goal::AtLeast, 3, nullptr},
    {"Latency p50 at 1,000 lines/s", "latency_p50_ms", "ms", Goal::None, 0, nullptr},
    {"Latency p99 at 1,000 lines/s", "latency_p99_ms", "ms", Goal::Below, 15, nullptr},
    {"Latency max at 1,000 lines/s", "latency_max_ms", "ms", Goal::None, 0, nullptr},
    {"  to the paint that shows it, p99", "latency_paint_p99_ms", "ms", Goal::None, 0, nullptr},
    {"  to the paint that shows it, max", "latency_paint_max_ms", "ms", Goal::None, 0, nullptr},
    {"Button press under flood, p50", "press_p50_ms", "ms", Goal::None, 0, nullptr},
    {"Button press under flood, p99", "press_p99_ms", "ms", Goal::Below, 50, nullptr},
    {"50 MiB line: short lines' latency, max", "long_line_latency_max_ms", "ms", Goal::AtMost, 500,
     "long_line_complete"},
    {"  p99", "long_line_latency_p99_ms", "ms", Goal::None, 0, "long_line_complete"},
    {"50 MiB line: click wait, max", "long_line_press_max_ms", "ms", Goal::AtMost, 50,
     "long_line_complete"},
    {"  p99", "long_line_press_p99_ms", "ms", Goal::None, 0, "long_line_complete"},
    {"50 MiB line: peak RSS", "long_line_peak_rss_mb", "MiB", Goal::AtMost, 120,
     "long_line_complete"},
    {"Scrolling a full view: frame p99", "frames_scroll_p99_ms", "ms", Goal::AtMost, 16,
     "frames_scroll_complete"},
    {"Scrolling a full view: frame max", "frames_scroll_max_ms", "ms", Goal::AtMost, 16,
     "frames_scroll_complete"},
    {"  main thread's CPU in a frame, max", "frames_scroll_cpu_max_ms", "ms", Goal::None, 0,
     "frames_scroll_complete"},
    {"Resizing a full view: frame p99", "frames_resize_p99_ms", "ms", Goal::AtMost, 16, nullptr},
    {"Resizing a full view: frame max", "frames_resize_max_ms", "ms", Goal::AtMost, 16, nullptr},
    {"  main thread's CPU in a frame, max", "frames_resize_cpu_max_ms", "ms", Goal::None, 0,
     nullptr},
    {"RSS idle", "rss_idle_mb", "MiB", Goal::None, 0, nullptr},
    {"RSS with the view full, nothing queued", "display_rss_full_mb", "MiB", Goal::AtMost, 32,
     nullptr},
    {"RSS at the text cap, flood running", "rss_cap_mb", "MiB", Goal::AtMost, 40, nullptr},
    {"RSS 60 s flood, peak", "rss_flood_peak_mb", "MiB", Goal::Below, 150, nullptr},
    {"RSS 60 s flood, final", "rss_flood_final_mb", "MiB", Goal::Below, 150, nullptr},
    {"RSS growth, 2nd half of the flood", "rss_flood_growth_mb", "MiB", Goal::AtMost, 5, nullptr},
    {"Idle CPU, real binary, 10 s", "idle_cpu_percent", "% core", Goal::AtMost, 0.05, nullptr},
    {"Idle wake-ups of its threads", "idle_wakes_per_s", "/s", Goal::AtMost, 2, nullptr},
    {"  CPU per wake-up", "idle_us_per_wake", "us", Goal::None, 0, nullptr},
    {"  CPU per wake-up of an empty loop", "bare_wake_us", "us", Goal::None, 0, nullptr},
    {"Start-up to first paint (median)", "startup_ms", "ms", Goal::Below, 40, nullptr},
    {"  of which up to main()", "startup_to_main_ms", "ms", Goal::None, 0, nullptr},
    {"  of which OpenMainWindow", "startup_open_window_ms", "ms", Goal::None, 0, nullptr},
    {"  an empty program, same libraries", "startup_empty_program_ms", "ms", Goal::None, 0,
     nullptr},
    {"Exit to process end, no connection", "exit_ms", "ms", Goal::AtMost, 42.6, nullptr},
    {"Exit to process end, idle connection", "exit_idle_ms", "ms", Goal::None, 0, nullptr},
    {"Exit to process end, 8-client flood", "exit_flood_ms", "ms", Goal::AtMost, 150, nullptr},
    // The real program with the Orca screen reader following the stream, from outside.
    {"Orca at 10 lines/s: program CPU", "reader_10_program_cpu_percent", "% core", Goal::None, 0,
     nullptr},
    {"  Orca's own CPU", "reader_10_orca_cpu_percent", "% core", Goal::None, 0, nullptr},
    {"  Orca's utterances", "reader_10_utterances_per_s", "/s", Goal::None, 0, nullptr},
    {"Orca at 1,000 lines/s: program CPU", "reader_1000_program_cpu_percent", "% core", Goal::None,
     0, nullptr},
    {"  Orca's own CPU", "reader_1000_orca_cpu_percent", "% core", Goal::None, 0, nullptr},
    {"  Orca's utterances", "reader_1000_utterances_per_s", "/s", Goal::None, 0, nullptr},
    // harkenwire.exe under Wine, from outside: Wine's figures, not Windows'.
    {"Under Wine: end-to-end, 1 client", "wine_e2e_1_lines_per_s", "lines/s", Goal::None, 0,
     "wine_e2e_1_complete"},
    {"Under Wine: end-to-end, 8 clients", "wine_e2e_8_lines_per_s", "lines/s", Goal::None, 0,
     "wine_e2e_8_complete"},
    {"Under Wine: display limit (main thread)", "wine_display_limit_lines_per_s", "lines/s",
     Goal::None, 0, nullptr},
    {"  main thread's CPU per line", "wine_e2e_8_main_cpu_us_per_line", "us", Goal::None, 0,
     nullptr},
    {"Under Wine: idle CPU, 10 s", "wine_idle_cpu_percent", "% core", Goal::None, 0, nullptr},
    {"  wake-ups of its threads", "wine_idle_wakes_per_s", "/s", Goal::None, 0, nullptr},
    {"Under Wine: RSS idle", "wine_rss_idle_mb", "MiB", Goal::None, 0, nullptr},
    {"Under Wine: RSS with the view full", "wine_rss_full_mb", "MiB", Goal::None, 0, nullptr},
    {"Machine: stops of a busy thread > 5 ms", "pauses_per_s", "/s", Goal::None, 0, nullptr},
    {"  longest stop", "pauses_longest_ms", "ms", Goal::None, 0, nullptr},
    {"  share of the time stopped", "pauses_share_percent", "%", Goal::None, 0, nullptr},
};

// Gives the stored value, or nothing when the key is absent, so that a missing result shows as
// "missing" or JSON null rather than as zero.
std::optional<double> Find(const std::map<std::string, double>& results, const std::string& key) {
    const auto found = results.find(key);
    if (found == results.end()) return std::nullopt;
    return found->second;
}

// The figures worked out from others: the end-to-end rate against the lower limit, against
// each reference design and with 64 senders against 8 (each only when both runs were
// complete), and the CPU of all the program's threads per line.
void AddDerived(std::map<std::string, double>& results) {
    // The end-to-end rate over the lower of the two limits. For example, a display limit of
    // 8,000,000, a network limit of 3,000,000 and an end-to-end rate of 2,700,000 give 0.9. The
    // key is left unset unless all three are present.
    const auto e2e = Find(results, "e2e_8_lines_per_s");
    const auto display = Find(results, "display_limit_lines_per_s");
    const auto network = Find(results, "network_limit_lines_per_s");
    if (e2e && display && network) {
        results["e2e_8_ratio"] = *e2e / std::min(*display, *network);
    }
    // Sets key to over's rate divided by under's rate only when both rates exist, the divisor is
    // positive and both complete flags equal exactly 1. An absent flag compares unequal, so that
    // ratio stays unset and its row shows "missing".
    const auto ratio = [&results](const std::string& over, const std::string& under,
                                  const std::string& key) {
        const auto top = Find(results, over + "_lines_per_s");
        const auto bottom = Find(results, under + "_lines_per_s");
        if (top && bottom && *bottom > 0 && Find(results, over + "_complete") == 1.0 &&
            Find(results, under + "_complete") == 1.0) {
            results[key] = *top / *bottom;
        }
    };
    ratio("e2e_8", "ref_byte", "e2e_8_to_ref_byte");
    ratio("e2e_8", "ref_peek", "e2e_8_to_ref_peek");
    ratio("e2e_64", "e2e_8", "e2e_64_to_8_ratio");
    // The CPU of all threads is the main thread's share plus the readers' share, both per line.
    const auto main = Find(results, "e2e_8_main_cpu_us_per_line");
    const auto readers = Find(results, "e2e_8_readers_cpu_us_per_line");
    if (main && readers) results["e2e_8_cpu_us_per_line"] = *main + *readers;
}

// Returns value in decimal with its thousands separated by commas, as the targets are written.
std::string GroupedThousands(long long value) {
    // Works on the digits of the magnitude and puts a comma before each digit whose count of
    // digits left to its end is a multiple of three. For 4000000 (7 digits), commas go before
    // index 1 (6 left) and index 4 (3 left), giving "4,000,000".
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

// Targets of 1000 or more are rounded and grouped; smaller ones use %g. So AtLeast 4,000,000
// lines/s reads ">= 4,000,000 lines/s" and AtMost 42.6 ms reads "<= 42.6 ms".
std::string TargetText(const Row& row) {
    if (row.goal == Goal::None) return "-";
    const char* sign = row.goal == Goal::AtLeast ? ">=" : row.goal == Goal::Below ? "<" : "<=";
    char number[32];
    std::snprintf(number, sizeof number, "%g", row.target);
    std::string text = std::string(sign) + " " +
                       (row.target >= 1000 ? GroupedThousands(std::llround(row.target)) : number);
    if (*row.unit) text += std::string(" ") + row.unit;
    return text;
}

// Whether the figure meets its target; nothing when it has none.
std::optional<bool> Met(const Row& row, std::optional<double> value, bool complete) {
    if (row.goal == Goal::None) return std::nullopt;
    // A missing or incomplete figure counts as failing its target, not as unknown.
    if (!value || !complete) return false;
    switch (row.goal) {
        case Goal::AtLeast:
            return *value >= row.target;
        case Goal::Below:
            return *value < row.target;
        case Goal::AtMost:
            return *value <= row.target;
        case Goal::None:
            break;
    }
    return std::nullopt;
}

// The precision follows the magnitude. At 1000 or more the value is rounded and grouped, so
// 1234567.8 becomes "1,234,568". From 10 up it gets one decimal, so 12.34 becomes "12.3". Below 10
// it gets three significant digits. An incomplete run keeps its value and gets a marker.
std::string ValueText(const Row& row, std::optional<double> value, bool complete) {
    if (!value) return "missing";
    char text[48];
    const double v = *value;
    if (std::abs(v) >= 1000) {
        std::snprintf(text, sizeof text, "%s", GroupedThousands(std::llround(v)).c_str());
    } else if (std::abs(v) >= 10) {
        std::snprintf(text, sizeof text, "%.1f", v);
    } else {
        std::snprintf(text, sizeof text, "%.3g", v);
    }
    std::string shown = text;
    if (*row.unit) shown += std::string(" ") + row.unit;
    if (!complete) shown += " (INCOMPLETE)";
    return shown;
}

std::string JsonNumber(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return "null";
    char text[48];
    std::snprintf(text, sizeof text, "%.10g", *value);
    return text;
}

// Puts a backslash before each quote and backslash; other characters pass through as they are.
std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

int PrintReport(const char* resultsPath, const char* jsonPath) {
    std::map<std::string, double> results = ReadResults(resultsPath);
    // With no results there is nothing to report, and no JSON file is written.
    if (results.empty()) {
        std::fprintf(stderr, "no results in %s\n", resultsPath);
        return 1;
    }
    // Must come before the loop: the ratio rows and the all-threads CPU row read keys that only
    // this call writes.
    AddDerived(results);

    // The column widths match the row format below, and the 94 dashes span 40 + 26 + 22 + 3
    // characters plus the three separating spaces.
    std::printf("\n%-40s %-26s %-22s %s\n", "Figure", "Value", "Target", "Met");
    std::printf("%s\n", std::string(94, '-').c_str());
    std::string rows;
    for (const Row& row : kRows) {
        const std::optional<double> value = Find(results, row.key);
        // A row without a flag always counts as complete. A flag missing from the results reads as
        // 0, which makes the row incomplete.
        const bool complete =
            row.completeKey == nullptr || Find(results, row.completeKey).value_or(0) == 1;
        const std::optional<bool> met = Met(row, value, complete);
        // snprintf truncates a row longer than the buffer instead of writing past it.
        char line[160];
        std::snprintf(line, sizeof line, "%-40s %-26s %-22s %s", row.figure,
                      ValueText(row, value, complete).c_str(), TargetText(row).c_str(),
                      !met   ? ""
                      : *met ? "yes"
                             : "NO");
        std::string shown = line;
        // Drops the padding left at the end when the Met column is empty.
        shown.erase(shown.find_last_not_of(' ') + 1);
        std::printf("%s\n", shown.c_str());
        // Puts a separator before every row but the first, so the JSON array has no trailing
        // comma.
        if (!rows.empty()) rows += ",\n";
        std::string figure = row.figure;
        // The leading spaces that indent sub-rows in the printed table are left out of the JSON
        // figure names.
        figure.erase(0, figure.find_first_not_of(' '));
        rows += "    {\"figure\": " + JsonString(figure) + ", \"key\": " + JsonString(row.key) +
                ", \"value\": " + JsonNumber(value) + ", \"unit\": " + JsonString(row.unit) +
                ", \"target\": " + JsonString(TargetText(row)) +
                ", \"complete\": " + (complete ? "true" : "false") + ", \"met\": " +
                (!met   ? "null"
                 : *met ? "true"
                        : "false") +
                "}";
    }
    // Reads "load_start_1m" or "load_end_1m". JsonNumber is reused here, so a missing load prints
    // as "null" in the text line too.
    const auto load = [&results](const char* when) {
        return JsonNumber(Find(results, std::string("load_") + when + "_1m"));
    };
    std::printf("\nMachine: %s cores; load average (1 min) %s at the start, %s at the end.\n",
                JsonNumber(Find(results, "cores")).c_str(), load("start").c_str(),
                load("end").c_str());

    // Every result, including the derived figures and the complete flags, in the key order of
    // std::map.
    std::string details;
    for (const auto& [key, value] : results) {
        if (!details.empty()) details += ",\n";
        details += "    " + JsonString(key) + ": " + JsonNumber(value);
    }
    std::ofstream json(jsonPath);
    json << "{\n  \"table\": [\n" << rows << "\n  ],\n  \"all\": {\n" << details << "\n  }\n}\n";
    // The stream is closed before it is tested, so that a failure while writing out its last
    // buffered bytes also counts as a failed write.
    json.close();
    if (!json) {
        std::fprintf(stderr, "cannot write %s\n", jsonPath);
        return 1;
    }
    std::printf("Written to %s\n", jsonPath);
    return 0;
}
