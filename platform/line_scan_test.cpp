#include "platform/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct ScanCase {
    std::string chunk;
    size_t consumed;
    bool ended;
    std::string line;
};

TEST(LineScan, OneChunk) {
    const ScanCase cases[] = {
        {"abc\r\n", 5, true, "abc"},
        {"a\rb\nrest", 4, true, "ab"},  // Stops right after the terminator.
        {"\r\n", 2, true, ""},
        {"abc", 3, false, "abc"},  // No terminator: all taken, the line goes on.
        {"a\0b\n"s, 2, true, "a"},
        {"\xC3\xA9\n", 3, true, "\xC3\xA9"},
        {"\xFF\x01\n", 3, true, "\xFF\x01"},
        {"\n\n\n", 1, true, ""},
        {"\r\r", 2, false, ""},
        {"", 0, false, ""},
    };
    for (const ScanCase& c : cases) {
        std::string line;
        const LineScan scan = ScanLine(c.chunk, line);
        EXPECT_EQ(scan.consumed, c.consumed) << c.chunk;
        EXPECT_EQ(scan.ended, c.ended) << c.chunk;
        EXPECT_EQ(line, c.line) << c.chunk;
    }
}

// Feeds bytes to ScanLine in chunks of chunkSize, the way a reader would, and returns every
// line, the unterminated rest included when there is one.
std::vector<std::string> SplitInChunks(const std::string& bytes, size_t chunkSize, size_t limit) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (size_t start = 0; start < bytes.size(); start += chunkSize) {
        std::string_view chunk = std::string_view(bytes).substr(start, chunkSize);
        while (!chunk.empty()) {
            const LineScan scan = ScanLine(chunk, line, limit);
            chunk.remove_prefix(scan.consumed);
            pending = !scan.ended;
            if (scan.ended) {
                lines.push_back(line);
                line.clear();
            }
        }
    }
    if (pending) lines.push_back(line);
    return lines;
}

TEST(LineScan, EveryChunkingGivesTheSameLines) {
    const std::string bytes = "ab\r\ncd\0\r\nef\xFF\n\ngh"s;
    const std::vector<std::string> expected = {"ab", "cd", "", "ef\xFF", "", "gh"};
    for (size_t chunkSize = 1; chunkSize <= bytes.size(); ++chunkSize) {
        EXPECT_EQ(SplitInChunks(bytes, chunkSize, kLineLimit), expected) << chunkSize;
    }
}

struct BoundCase {
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LineScan, ALineThatReachesTheBoundEndsThereAndTheRestFollows) {
    // A bound of 4 stands in for kLineLimit: the rule is the same, the fixture small.
    const BoundCase cases[] = {
        {"abcdefghij\n", {"abcd", "efgh", "ij"}},
        {"abcd\n", {"abcd", ""}},          // The terminator then ends an empty line.
        {"ab\r\rcd\ref", {"abcd", "ef"}},  // Carriage returns do not count.
        {"abc\n", {"abc"}},
    };
    for (const BoundCase& c : cases) {
        for (size_t chunkSize = 1; chunkSize <= c.bytes.size(); ++chunkSize) {
            EXPECT_EQ(SplitInChunks(c.bytes, chunkSize, 4), c.lines)
                << c.bytes << " / " << chunkSize;
        }
    }
}

TEST(LineScan, ALineAfterOthersInTheSameStringEndsAtItsOwnBound) {
    // out holds an earlier line; the bound of 4 counts from where this one begins.
    std::string out = "earlier";
    const LineScan scan = ScanLine("abcdef\n", out, out.size() + 4);
    EXPECT_EQ(scan.consumed, 4u);
    EXPECT_TRUE(scan.ended);
    EXPECT_EQ(out, "earlierabcd");
}

}  // namespace
