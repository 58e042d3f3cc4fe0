// The interfaces from getifaddrs; the default route from the kernel's routing table, which
// Linux gives as text in /proc/net/route.
#include "platform/interface_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/route_table.h"

namespace {

// Deleter that lets unique_ptr give the getifaddrs list back to freeifaddrs on every way out.
struct InterfaceListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

std::vector<InterfaceIp> InterfaceIps() {
    std::vector<InterfaceIp> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    // Owned from here on, so the list is freed when the loop ends or when push_back throws.
    const std::unique_ptr<ifaddrs, InterfaceListFree> owned(list);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries without an address, or of another family such as IPv6, are skipped.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // ntohl turns the network-order address into the number whose top byte is the first octet.
        found.push_back({entry->ifa_name ? entry->ifa_name : "",
                         static_cast<int32_t>(ntohl(address->sin_addr.s_addr)),
                         (entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    return found;
}

std::string DefaultRouteInterface() {
    std::ifstream file("/proc/net/route");
    if (!file) return {};
    std::ostringstream table;
    table << file.rdbuf();
    // Reads the whole table into one string and leaves the parsing to DefaultRouteInterfaceIn; a
    // missing file gives an empty name.
    return DefaultRouteInterfaceIn(table.str());
}
