// The choice among the interfaces, the same on every system; the lists come from the system.
#include "platform/interface_address.h"

bool IsLocalOnlyIp(int32_t ip) {
    const auto address = static_cast<uint32_t>(ip);
    return address == 0 || (address >> 24) == 127;
}

int32_t ChooseInterfaceIp(const std::vector<InterfaceIp>& interfaces,
                          std::string_view routeInterface) {
    const auto usable = [](const InterfaceIp& entry) {
        return entry.up && !entry.loopback && !IsLocalOnlyIp(entry.ip);
    };
    // An empty route name skips the first pass. If the route's interface is not usable, the first
    // usable entry in listed order is taken instead.
    if (!routeInterface.empty()) {
        for (const InterfaceIp& entry : interfaces) {
            if (entry.name == routeInterface && usable(entry)) return entry.ip;
        }
    }
    for (const InterfaceIp& entry : interfaces) {
        if (usable(entry)) return entry.ip;
    }
    return 0;
}

int32_t NetworkIp() { return ChooseInterfaceIp(InterfaceIps(), DefaultRouteInterface()); }
