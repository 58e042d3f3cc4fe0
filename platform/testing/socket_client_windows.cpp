/*
 * Windows half of the loopback test client, holding Winsock SOCKET handles as intptr_t. Making,
 * binding, sending, half-closing, resetting and the close wait behave as on POSIX. ListeningPorts
 * reads the system's table of listening IPv4 TCP sockets with their owners' process ids. Handles
 * are bounded only by memory, so DescriptorsCanRunOut is false and DescriptorHog does nothing.
 */
#include "platform/testing/socket_client.h"

#include <winsock2.h>
// ws2tcpip.h and iphlpapi.h build on winsock2.h.
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <vector>

#include "platform/testing/socket_client_system.h"

namespace {

constexpr DWORD kConnectTimeoutMs = 20'000;

sockaddr_in LoopbackAddress(uint32_t ip, int32_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

// Turns the stored intptr_t back into the handle; callers check fd_ against -1 first.
SOCKET Handle(intptr_t fd) { return static_cast<SOCKET>(fd); }

}  // namespace

intptr_t BoundClientSocket(uint32_t ip) {
    // WSA_FLAG_NO_HANDLE_INHERIT keeps the handle from being inherited by processes this one
    // starts.
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) return -1;
    // Winsock takes this timeout as a DWORD in milliseconds, not as a timeval.
    const DWORD limit = kConnectTimeoutMs;
    ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit),
                 sizeof limit);
    const sockaddr_in from = LoopbackAddress(ip, 0);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
        ::closesocket(handle);
        return -1;
    }
    return static_cast<intptr_t>(handle);
}

bool ConnectClientSocket(intptr_t socket, int32_t port) {
    const sockaddr_in to = LoopbackAddress(kLoopbackIp, port);
    return ::connect(Handle(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

void CloseClientSocket(intptr_t socket) { ::closesocket(Handle(socket)); }

bool LoopbackClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (fd_ < 0) return false;
        // send takes an int length, so each call is capped at 1 << 20 bytes; 3 MiB needs at least
        // three calls.
        const int chunk = bytes.size() > 1 << 20 ? 1 << 20 : static_cast<int>(bytes.size());
        const int sent = ::send(Handle(fd_), bytes.data(), chunk, 0);
        // Zero or an error ends with false, with no retry.
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void LoopbackClient::ShutdownWrite() {
    if (fd_ >= 0) ::shutdown(Handle(fd_), SD_SEND);
}

void LoopbackClient::Reset() {
    if (fd_ < 0) return;
    const linger abort{1, 0};
    ::setsockopt(Handle(fd_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
    Close();
}

bool LoopbackClient::WaitServerClose(int32_t timeoutMs) {
    if (fd_ < 0) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Handle(fd_), &readable);
    // Splits milliseconds into select's seconds and microseconds: 2500 ms becomes 2 s and 500000
    // µs.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores select's first argument; a result of 1 means the one socket became readable,
    // by data or by close.
    if (::select(0, &readable, nullptr, nullptr, &timeout) != 1) return false;
    char byte = 0;
    const int received = ::recv(Handle(fd_), &byte, 1, 0);
    // 0 is an orderly close and WSAECONNRESET a reset; a byte received instead gives false.
    return received == 0 || (received == SOCKET_ERROR && WSAGetLastError() == WSAECONNRESET);
}

std::vector<int32_t> ListeningPorts() {
    // The system's table of listening TCP sockets with the process that owns each; the first
    // call asks for the size.
    std::vector<int32_t> ports;
    std::vector<unsigned char> buffer;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The first pass, with an empty buffer, learns the size; the table can grow between calls, so
    // at most three passes run before giving up with an empty list.
    for (int attempt = 0; attempt < 3 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size);
        result = GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET,
                                     TCP_TABLE_OWNER_PID_LISTENER, 0);
    }
    if (result != NO_ERROR) return ports;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    // Wine names no owner (0 for every socket): then every listening socket counts, and callers
    // tell this process's by what changed.
    const DWORD self = GetCurrentProcessId();
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = table->table[i];
        if (row.dwOwningPid == self || row.dwOwningPid == 0) {
            // dwLocalPort holds the port in network order in its low 16 bits, so it is cut to
            // u_short and then turned around.
            ports.push_back(ntohs(static_cast<u_short>(row.dwLocalPort)));
        }
    }
    return ports;
}

bool DescriptorsCanRunOut() { return false; }

DescriptorHog::DescriptorHog(int) {}

DescriptorHog::~DescriptorHog() = default;

void DescriptorHog::Release() {}
