/*
 * Checks ChooseInterfaceIp and IsLocalOnlyIp against tables of made-up interfaces, then
 * InterfaceIps and NetworkIp on the machine the test runs on. The table cases fix the order of
 * preference: the default route's interface when usable, then the first usable entry in listed
 * order, then 0.
 */
#include "platform/interface_address.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Addresses as 32-bit numbers with the first octet in the top byte; those above 0x7FFFFFFF go
// through an unsigned literal to fit int32_t.
constexpr int32_t kLoopback = 0x7F000001;                    // 127.0.0.1
constexpr int32_t kOtherLoopback = 0x7F000102;               // 127.0.1.2
constexpr auto kWired = static_cast<int32_t>(0xC0000202u);   // 192.0.2.2
constexpr int32_t kWireless = 0x0A000007;                    // 10.0.0.7
constexpr auto kBridge = static_cast<int32_t>(0xAC110001u);  // 172.17.0.1

// An up loopback interface, listed first in most cases so that the choice has to pass over it.
const InterfaceIp kLo{"lo", kLoopback, true, true};

struct ChoiceCase {
    const char* what;
    std::vector<InterfaceIp> interfaces;
    const char* route;
    int32_t chosen;
};

TEST(InterfaceAddress, ChoosesTheDefaultRouteThenTheFirstUsableInterface) {
    // In the "eth0 is down" case, the route names eth0 but its entry is not up, so the second pass
    // picks wlan0 even though it is listed after eth0.
    const ChoiceCase cases[] = {
        {"the default route's interface, though listed later",
         {kLo, {"docker0", kBridge, true, false}, {"eth0", kWired, true, false}},
         "eth0",
         kWired},
        {"no default route: the first up, non-loopback address",
         {kLo, {"wlan0", kWireless, true, false}, {"eth0", kWired, true, false}},
         "",
         kWireless},
        {"the route's interface is down: the first usable one instead",
         {kLo, {"eth0", kWired, false, false}, {"wlan0", kWireless, true, false}},
         "eth0",
         kWireless},
        {"the route names an interface without IPv4",
         {kLo, {"wlan0", kWireless, true, false}},
         "tun0",
         kWireless},
        {"interfaces that are down are skipped",
         {kLo, {"eth0", kWired, false, false}, {"eth1", kBridge, true, false}},
         "",
         kBridge},
        {"loopback only", {kLo, {"lo", kOtherLoopback, true, true}}, "", 0},
        {"a loopback address on a non-loopback interface does not count",
         {kLo, {"dummy0", kOtherLoopback, true, false}, {"eth0", kWired, true, false}},
         "",
         kWired},
        {"an unconfigured address does not count",
         {{"eth0", 0, true, false}, {"eth1", kWireless, true, false}},
         "eth0",
         kWireless},
        {"nothing up", {{"eth0", kWired, false, false}}, "eth0", 0},
        {"no interfaces", {}, "eth0", 0},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(ChooseInterfaceIp(c.interfaces, c.route), c.chosen) << c.what;
    }
}

TEST(InterfaceAddress, LocalOnlyAddresses) {
    const struct {
        const char* name;
        int32_t ip;
        bool localOnly;
    } cases[] = {
        {"no address", 0, true},
        {"the loopback address", kLoopback, true},
        {"another loopback address", kOtherLoopback, true},
        {"the last loopback address", 0x7FFFFFFF, true},
        {"just below the loopback network", 0x7E000001, false},
        {"just above the loopback network", static_cast<int32_t>(0x80000001u), false},
        {"a wired address", kWired, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLocalOnlyIp(c.ip), c.localOnly) << c.name;
}

TEST(InterfaceAddress, ListsTheLoopbackInterface) {
    const std::vector<InterfaceIp> found = InterfaceIps();
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const InterfaceIp& entry) {
        return entry.ip == kLoopback && entry.up && entry.loopback;
    }));
}

TEST(InterfaceAddress, TheNetworkAddressIsNeverLocalOnlyUnlessNoneIs) {
    const int32_t ip = NetworkIp();
    // A machine without a usable interface gets 0, which counts as local only, so the test skips
    // rather than fails.
    if (ip == 0) GTEST_SKIP() << "this machine has no usable IPv4 interface";
    EXPECT_FALSE(IsLocalOnlyIp(ip));
}

}  // namespace
