#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/interface_address.h"

namespace {

// Both come from the adapter list, so the default route's interface is a listed one, named by
// its adapter name (a GUID in braces), and carries an address.
TEST(InterfaceAddress, TheDefaultRouteIsAListedAdapter) {
    const std::string route = DefaultRouteInterface();
    if (route.empty()) GTEST_SKIP() << "this machine has no default route";
    EXPECT_TRUE(route.starts_with("{") && route.ends_with("}")) << route;
    const std::vector<InterfaceIp> interfaces = InterfaceIps();
    EXPECT_TRUE(std::any_of(interfaces.begin(), interfaces.end(), [&](const InterfaceIp& entry) {
        return entry.name == route;
    })) << route;
}

}  // namespace
