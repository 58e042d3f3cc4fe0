#include "app/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The display lines of a record, as the view receives them.
std::string DisplayLines(int32_t ip, const std::vector<std::string>& lines) {
    Incoming record;
    record.ip = ip;
    for (const std::string& line : lines) {
        record.text += line;
        record.ends.push_back(static_cast<uint32_t>(record.text.size()));
    }
    std::string shown = "before\n";  // The lines go after what is there.
    AppendDisplayLines(record, shown);
    return shown.substr(7);
}

struct DisplayCase {
    int32_t ip;
    std::vector<std::string> lines;
    std::string shown;
};

TEST(DisplayLines, FormatSenderAndMessageForEachLine) {
    const DisplayCase cases[] = {
        {(10 << 24) | 7, {"abc"}, "[From 10.0.0.7]\tabc\n"},
        // A first octet of 128 or more is still a plain unsigned number.
        {static_cast<int32_t>(0xC0A80114u), {"hi"}, "[From 192.168.1.20]\thi\n"},
        {0, {"x"}, "[From 0.0.0.0]\tx\n"},
        {static_cast<int32_t>(0xFFFFFFFFu), {"x"}, "[From 255.255.255.255]\tx\n"},
        // Tabs inside the message stay as they are; only one is added after the bracket.
        {(127 << 24) | 1, {"a\tb\t"}, "[From 127.0.0.1]\ta\tb\t\n"},
        {(127 << 24) | 1, {"\xC3\xA9"}, "[From 127.0.0.1]\t\xC3\xA9\n"},
        // Every line of a record gets the sender.
        {(10 << 24) | 7,
         {"one", "two", std::string(300, 'l')},
         "[From 10.0.0.7]\tone\n[From 10.0.0.7]\ttwo\n[From 10.0.0.7]\t" + std::string(300, 'l') +
             "\n"},
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(DisplayLines(c.ip, c.lines), c.shown) << "ip " << c.ip;
    }
}

TEST(DisplayLines, TenZeroZeroSevenIsTwentyCharacters) {
    EXPECT_EQ(DisplayLines((10 << 24) | 7, {"abc"}).size(), 20u);
}

TEST(DottedIp, WritesNoLeadingZerosOrPadding) {
    EXPECT_EQ(DottedIp((1 << 24) | (20 << 16) | (3 << 8) | 100), u"1.20.3.100");
    EXPECT_EQ(DottedIp(static_cast<int32_t>(0x80000000u)), u"128.0.0.0");
}

}  // namespace
