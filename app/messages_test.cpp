#include "app/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the view shows before each line from ip.
std::string Prefix(int32_t ip) {
    std::string prefix = "kept";  // The prefix goes after what is there.
    AppendDisplayPrefix(ip, prefix);
    return prefix.substr(4);
}

TEST(DisplayPrefix, NamesTheSenderBeforeATab) {
    const struct {
        int32_t ip;
        const char* prefix;
    } cases[] = {
        {(10 << 24) | 7, "[From 10.0.0.7]\t"},
        // A first octet of 128 or more is still a plain unsigned number.
        {static_cast<int32_t>(0xC0A80114u), "[From 192.168.1.20]\t"},
        {0, "[From 0.0.0.0]\t"},
        {static_cast<int32_t>(0xFFFFFFFFu), "[From 255.255.255.255]\t"},
    };
    for (const auto& c : cases) EXPECT_EQ(Prefix(c.ip), c.prefix) << "ip " << c.ip;
}

TEST(DottedIp, WritesNoLeadingZerosOrPadding) {
    EXPECT_EQ(DottedIp((1 << 24) | (20 << 16) | (3 << 8) | 100), u"1.20.3.100");
    EXPECT_EQ(DottedIp(static_cast<int32_t>(0x80000000u)), u"128.0.0.0");
}

}  // namespace
