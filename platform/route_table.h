// Finding the default route in a routing table given as text, in the layout in which Linux
// lists its IPv4 routes (/proc/net/route): a heading line, then one route a line, with the
// fields interface, destination, gateway, flags, references, use, metric, mask and more,
// separated by white space; addresses, flags and mask in hexadecimal, the metric in decimal.
#pragma once

#include <string>
#include <string_view>

// Returns the interface of the first default route, the one of the lowest metric. A route
// counts when it is up and its destination and mask are 0. Empty when none does; lines that
// do not parse are skipped. Pure.
std::string DefaultRouteInterfaceIn(std::string_view table);
