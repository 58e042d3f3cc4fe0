#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/interface_address.h"
#include "platform/resolver.h"

namespace {

// Returns whether ip is one of this computer's own addresses.
bool IsOwnIp(int32_t ip) {
    if (IsLocalOnlyIp(ip)) return ip != 0;
    const std::vector<InterfaceIp> interfaces = InterfaceIps();
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [ip](const InterfaceIp& entry) { return entry.ip == ip; });
}

// Windows names the loopback address after the computer (Wine after the loopback itself), and
// that name leads back to the computer.
TEST(Resolver, HostNameOfLoopbackNamesThisComputer) {
    const Text name = HostName(0x7F000001);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(IsOwnIp(HostIp(name, 0))) << Latin1Bytes(name);
}

// Windows answers the empty name with the computer's own addresses.
TEST(Resolver, TheEmptyNameIsThisComputer) { EXPECT_TRUE(IsOwnIp(HostIp(u"", 0))); }

}  // namespace
