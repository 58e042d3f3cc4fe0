#include "platform/interface_address.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int32_t kLoopback = 0x7F000001;                    // 127.0.0.1
constexpr int32_t kOtherLoopback = 0x7F000102;               // 127.0.1.2
constexpr auto kWired = static_cast<int32_t>(0xC0000202u);   // 192.0.2.2
constexpr int32_t kWireless = 0x0A000007;                    // 10.0.0.7
constexpr auto kBridge = static_cast<int32_t>(0xAC110001u);  // 172.17.0.1

const InterfaceIp kLo{"lo", kLoopback, true, true};

struct ChoiceCase {
    const char* what;
    std::vector<InterfaceIp> interfaces;
    const char* route;
    int32_t chosen;
};

TEST(InterfaceAddress, ChoosesTheDefaultRouteThenTheFirstUsableInterface) {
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

constexpr const char* kHeading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
    const char* what;
    std::string table;
    const char* interface;
};

TEST(InterfaceAddress, FindsTheDefaultRouteInTheKernelTable) {
    const RouteCase cases[] = {
        {"default route first",
         std::string(kHeading) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                 "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         "eth0"},
        {"default route after others",
         std::string(kHeading) + "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
                                 "wlan0\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         "wlan0"},
        {"two default routes: the lower metric wins",
         std::string(kHeading) + "wlan0\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                 "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "eth0"},
        {"a default route that is not up",
         std::string(kHeading) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
         ""},
        {"no default route",
         std::string(kHeading) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         ""},
        {"only the heading", kHeading, ""},
        {"empty", "", ""},
        {"damaged lines are skipped",
         std::string(kHeading) + "eth0\t0000zz00\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                 "eth1\t00000000\n"
                                 "eth2\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         "eth2"},
    };
    for (const RouteCase& c : cases) {
        EXPECT_EQ(DefaultRouteInterfaceIn(c.table), c.interface) << c.what;
    }
}

TEST(InterfaceAddress, LocalOnlyAddresses) {
    const struct {
        int32_t ip;
        bool localOnly;
    } cases[] = {
        {0, true},          {kLoopback, true},   {kOtherLoopback, true},
        {0x7FFFFFFF, true}, {0x7E000001, false}, {static_cast<int32_t>(0x80000001u), false},
        {kWired, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLocalOnlyIp(c.ip), c.localOnly) << std::hex << c.ip;
}

TEST(InterfaceAddress, ListsTheLoopbackInterface) {
    const std::vector<InterfaceIp> found = InterfaceIps();
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const InterfaceIp& entry) {
        return entry.ip == kLoopback && entry.up && entry.loopback;
    }));
}

TEST(InterfaceAddress, TheNetworkAddressIsNeverLocalOnlyUnlessNoneIs) {
    const int32_t ip = NetworkIp();
    if (ip == 0) GTEST_SKIP() << "this machine has no usable IPv4 interface";
    EXPECT_FALSE(IsLocalOnlyIp(ip));
}

}  // namespace
