// The interfaces from the IP helper's adapter list, named by their adapter names (a GUID each);
// the default route's interface is the one the system would send through toward an address
// beyond every local network.
#include "platform/interface_address.h"

#include <winsock2.h>
// ws2tcpip.h and iphlpapi.h build on winsock2.h.
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <vector>

namespace {

// 192.0.2.1, an address set aside for documentation: no local network holds it, so the way
// to it is the default route. Only the routing table is asked; nothing is sent.
constexpr uint32_t kBeyondLocalNetworks = 0xC0000201;

// How often to ask again when the list grew between asking for its size and fetching it.
constexpr int kListAttempts = 3;

// Returns the adapters with their IPv4 addresses, in a buffer that holds the list; empty when
// the system gives none.
std::vector<unsigned char> AdapterList() {
    constexpr ULONG kFlags =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    for (int attempt = 0; attempt < kListAttempts; ++attempt) {
        buffer.resize(size);
        const ULONG result =
            GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (result == ERROR_SUCCESS) return buffer;
        if (result != ERROR_BUFFER_OVERFLOW) break;
    }
    return {};
}

const IP_ADAPTER_ADDRESSES* FirstAdapter(const std::vector<unsigned char>& list) {
    return list.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data());
}

}  // namespace

std::vector<InterfaceIp> InterfaceIps() {
    std::vector<InterfaceIp> found;
    const std::vector<unsigned char> list = AdapterList();
    for (const IP_ADAPTER_ADDRESSES* adapter = FirstAdapter(list); adapter != nullptr;
         adapter = adapter->Next) {
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
            found.push_back({adapter->AdapterName ? adapter->AdapterName : "",
                             static_cast<int32_t>(ntohl(ipv4->sin_addr.s_addr)),
                             adapter->OperStatus == IfOperStatusUp,
                             adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK});
        }
    }
    return found;
}

std::string DefaultRouteInterface() {
    DWORD index = 0;
    if (GetBestInterface(htonl(kBeyondLocalNetworks), &index) != NO_ERROR) return {};
    const std::vector<unsigned char> list = AdapterList();
    for (const IP_ADAPTER_ADDRESSES* adapter = FirstAdapter(list); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->IfIndex == index && adapter->AdapterName != nullptr) {
            return adapter->AdapterName;
        }
    }
    return {};
}
