#include "platform/interface_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace {

constexpr unsigned kRouteUp = 0x1;  // RTF_UP in the table's flags field.

struct InterfaceListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// Reads a whole hexadecimal field; false when it is not one.
bool ParseHex(std::string_view field, unsigned long& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return error == std::errc() && end == field.data() + field.size();
}

// Reads a whole decimal field; false when it is not one.
bool ParseDecimal(std::string_view field, unsigned long& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

}  // namespace

bool IsLocalOnlyIp(int32_t ip) {
    const auto address = static_cast<uint32_t>(ip);
    return address == 0 || (address >> 24) == 127;
}

std::string DefaultRouteInterfaceIn(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // The heading.
    std::string best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, references, use, metric, mask;
        if (!(fields >> name >> destination >> gateway >> flags >> references >> use >> metric >>
              mask)) {
            continue;
        }
        unsigned long destinationValue = 0, flagsValue = 0, metricValue = 0, maskValue = 0;
        if (!ParseHex(destination, destinationValue) || !ParseHex(flags, flagsValue) ||
            !ParseDecimal(metric, metricValue) || !ParseHex(mask, maskValue)) {
            continue;
        }
        if (destinationValue != 0 || maskValue != 0 || (flagsValue & kRouteUp) == 0) continue;
        if (best.empty() || metricValue < bestMetric) {
            best = name;
            bestMetric = metricValue;
        }
    }
    return best;
}

int32_t ChooseInterfaceIp(const std::vector<InterfaceIp>& interfaces,
                          std::string_view routeInterface) {
    const auto usable = [](const InterfaceIp& entry) {
        return entry.up && !entry.loopback && !IsLocalOnlyIp(entry.ip);
    };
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

std::vector<InterfaceIp> InterfaceIps() {
    std::vector<InterfaceIp> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    const std::unique_ptr<ifaddrs, InterfaceListFree> owned(list);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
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
    return DefaultRouteInterfaceIn(table.str());
}

int32_t NetworkIp() { return ChooseInterfaceIp(InterfaceIps(), DefaultRouteInterface()); }
