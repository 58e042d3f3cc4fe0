/*
 * Table-driven test of DefaultRouteInterfaceIn on text in the /proc/net/route layout. It covers
 * where the default route falls, competing metrics, a route that is down, no default, heading-only
 * and empty input, and damaged lines.
 */
#include "platform/route_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// None of these names is read: the parser skips the first line whatever it holds.
constexpr const char* kHeading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// what labels the case in failure messages; interface is the expected result, empty when no route
// should count.
struct RouteCase {
    const char* what;
    std::string table;
    const char* interface;
};

TEST(RouteTable, FindsTheDefaultRoute) {
    // In the metric case, 100 beats 600 though it comes second. In the damaged case, "0000zz00"
    // fails the hex parse and "eth1" has too few fields, so eth2 is the first route that counts.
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

}  // namespace
