// The machine's own IPv4 address as the network sees it, from its network interfaces: the
// address of the interface that carries the default route, else the first address of an
// interface that is up and not loopback. Nothing is sent and no name is looked up. Addresses
// are 32-bit numbers whose most significant byte is the first octet of the dotted form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One IPv4 address of one interface, in the order the system lists them.
struct InterfaceIp {
    std::string name;  // The system's name for the interface, unique among them.
    int32_t ip = 0;
    bool up = false;
    bool loopback = false;
};

// Returns every IPv4 address of every interface, in the system's order; empty when the
// system gives no list. Any thread.
std::vector<InterfaceIp> InterfaceIps();

// Returns the name of the interface that carries the IPv4 default route, as InterfaceIps
// names it; empty when there is no default route or the system does not tell. Any thread.
std::string DefaultRouteInterface();

// Returns the first up, non-loopback address of routeInterface; else the first address of an
// interface that is up, not loopback and not in 127.0.0.0/8 nor 0.0.0.0; else 0. Pure.
int32_t ChooseInterfaceIp(const std::vector<InterfaceIp>& interfaces,
                          std::string_view routeInterface);

// Returns ChooseInterfaceIp over this machine's interfaces and its default route. Any thread.
int32_t NetworkIp();

// Returns whether ip is 0.0.0.0 or in 127.0.0.0/8: an address that no other machine can use to
// reach this one. Pure.
bool IsLocalOnlyIp(int32_t ip);
