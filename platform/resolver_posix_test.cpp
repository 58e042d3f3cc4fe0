/*
 * Checks the reverse lookup of loopback and that the empty name gives 0.
 */
#include <gtest/gtest.h>

#include "platform/resolver.h"

namespace {

TEST(Resolver, HostNameGivesTheNameOfLoopback) { EXPECT_EQ(HostName(0x7F000001), u"localhost"); }

TEST(Resolver, TheEmptyNameHasNoAddress) { EXPECT_EQ(HostIp(u"", 0), 0); }

}  // namespace
