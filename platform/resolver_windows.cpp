#include "platform/resolver.h"

#include <winsock2.h>
// After winsock2.h, which it builds on.
#include <ws2tcpip.h>

#include <memory>
#include <string>

namespace {

struct AddressListFree {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};

}  // namespace

int32_t HostIp(const Text& name, int32_t index) {
    if (index < 0) return 0;
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    // One socket type, so that every address is listed once and not once per type.
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* found = nullptr;
    // The W call takes the name as it is: host names beyond ASCII are looked up as given.
    if (GetAddrInfoW(WideText(name).c_str(), nullptr, &hints, &found) != 0) return 0;
    const std::unique_ptr<ADDRINFOW, AddressListFree> list(found);
    int32_t position = 0;
    for (const ADDRINFOW* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr ||
            entry->ai_addrlen < sizeof(sockaddr_in)) {
            continue;
        }
        if (position++ != index) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        return static_cast<int32_t>(ntohl(address->sin_addr.s_addr));
    }
    return 0;
}

Text HostName(int32_t ip) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(static_cast<uint32_t>(ip));
    wchar_t host[NI_MAXHOST];
    if (GetNameInfoW(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, NI_MAXHOST,
                     nullptr, 0, NI_NAMEREQD) != 0) {
        return {};
    }
    return TextFromWide(host);
}
