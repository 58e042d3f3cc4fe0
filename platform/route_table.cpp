/*
 * Finds the interface of the default route in a Linux-style IPv4 route table, read one line at a
 * time. A line counts only if all eight leading fields are read and each number parses whole.
 */
#include "platform/route_table.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace {

constexpr unsigned kRouteUp = 0x1;  // RTF_UP in the table's flags field.

// Reads a whole hexadecimal field; false when it is not one.
bool ParseHex(std::string_view field, unsigned long& value) {
    // Base 16 with no "0x" prefix; "0000zz00" stops at the "z", short of the field's end, so it is
    // rejected.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return error == std::errc() && end == field.data() + field.size();
}

// Reads a whole decimal field; false when it is not one.
bool ParseDecimal(std::string_view field, unsigned long& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

}  // namespace

std::string DefaultRouteInterfaceIn(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line;
    // The first line is dropped unread. An empty table gives no lines at all, so the result is
    // empty.
    std::getline(lines, line);  // The heading.
    std::string best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, references, use, metric, mask;
        // A line with fewer than eight fields, such as "eth1\t00000000", fails the extraction and
        // is skipped; any fields after the mask are ignored.
        if (!(fields >> name >> destination >> gateway >> flags >> references >> use >> metric >>
              mask)) {
            continue;
        }
        unsigned long destinationValue = 0, flagsValue = 0, metricValue = 0, maskValue = 0;
        if (!ParseHex(destination, destinationValue) || !ParseHex(flags, flagsValue) ||
            !ParseDecimal(metric, metricValue) || !ParseHex(mask, maskValue)) {
            continue;
        }
        if (destinationValue != 0 || maskValue != 0 || (flagsValue & kRouteUp) == 0) continue;
        // The strict < keeps the earlier route when metrics are equal. best.empty() still admits a
        // first default whose metric equals the unsigned long maximum.
        if (best.empty() || metricValue < bestMetric) {
            best = name;
            bestMetric = metricValue;
        }
    }
    return best;
}
