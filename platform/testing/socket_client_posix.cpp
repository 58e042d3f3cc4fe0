/*
 * POSIX half of the loopback test client, holding sockets as descriptors cast to intptr_t. It
 * makes, binds, connects and closes them, and on fd_ it sends, half-closes, resets and waits for
 * the server's close. ListeningPorts walks this process's open descriptors. DescriptorHog lowers
 * the soft open-file limit and fills it with duplicates of one descriptor; Release gives back both
 * the descriptors and the old limit.
 */
#include "platform/testing/socket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>

#include "platform/testing/socket_client_system.h"

namespace {

constexpr int kConnectTimeoutSeconds = 20;

// Low enough that filling it is quick, high enough for what a test process already holds.
constexpr rlim_t kHogLimit = 256;

// Both ip and port are taken in host order and converted here; port 0 lets bind pick one.
sockaddr_in LoopbackAddress(uint32_t ip, int32_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

intptr_t BoundClientSocket(uint32_t ip) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A blocking send that makes no progress for kConnectTimeoutSeconds fails instead of holding
    // the test.
    const timeval limit{kConnectTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const sockaddr_in from = LoopbackAddress(ip, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ConnectClientSocket(intptr_t socket, int32_t port) {
    const sockaddr_in to = LoopbackAddress(kLoopbackIp, port);
    const int fd = static_cast<int>(socket);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

void CloseClientSocket(intptr_t socket) { ::close(static_cast<int>(socket)); }

bool LoopbackClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (fd_ < 0) return false;
        // MSG_NOSIGNAL turns a send on a closed connection into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t sent =
            ::send(static_cast<int>(fd_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // An interrupted send is retried; 0 or any other error gives false, and a partial send
        // drops the sent prefix and loops.
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void LoopbackClient::ShutdownWrite() {
    if (fd_ >= 0) ::shutdown(static_cast<int>(fd_), SHUT_WR);
}

void LoopbackClient::Reset() {
    if (fd_ < 0) return;
    // Linger on with zero time makes the close that follows send a reset instead of an orderly
    // close.
    const linger abort{1, 0};
    ::setsockopt(static_cast<int>(fd_), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

bool LoopbackClient::WaitServerClose(int32_t timeoutMs) {
    if (fd_ < 0) return false;
    // POLLIN fires both for data and for the peer's close; the one-byte read that follows tells
    // them apart.
    pollfd entry{static_cast<int>(fd_), POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) != 1) return false;
    char byte = 0;
    const ssize_t received = ::recv(static_cast<int>(fd_), &byte, 1, MSG_DONTWAIT);
    // 0 is an orderly close and ECONNRESET a reset, and both count; if the server sends "x" and
    // then closes, recv returns 1 and the result is false.
    return received == 0 || (received < 0 && errno == ECONNRESET);
}

std::vector<int32_t> ListeningPorts() {
    std::vector<int32_t> ports;
    std::error_code error;
    // Each entry names one of this process's descriptors; a name that is not a number is skipped,
    // and a directory that cannot be read gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) {
            continue;
        }
        int listening = 0;
        socklen_t size = sizeof listening;
        // getsockopt fails on non-sockets, such as the iterator's own descriptor, and
        // SO_ACCEPTCONN is zero unless the socket is listening, so only listeners go on.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) {
            continue;
        }
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Only IPv4 listeners are kept, and the port is turned from network order.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sin_family == AF_INET) {
            ports.push_back(ntohs(address.sin_port));
        }
    }
    return ports;
}

bool DescriptorsCanRunOut() { return true; }

DescriptorHog::DescriptorHog(int spare) {
    rlimit files{};
    // When the limit cannot be read, nothing is taken and holding_ stays false, so Release leaves
    // the limit alone.
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
    savedLimit_ = files.rlim_cur;
    holding_ = true;
    // Only the soft limit changes, to at most kHogLimit: a soft limit of 1024 becomes 256, while
    // one of 100 stays 100.
    files.rlim_cur = kHogLimit < files.rlim_cur ? kHogLimit : files.rlim_cur;
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (first < 0) return;
    taken_.push_back(first);
    for (;;) {
        // Duplicates go on until fcntl fails, at which point every free slot under the soft limit
        // is taken.
        const int copy = ::fcntl(first, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) break;
        taken_.push_back(copy);
    }
    // Closing the most recent ones frees spare slots for the test's own sockets; a spare above the
    // count frees all of them.
    for (; spare > 0 && !taken_.empty(); --spare) {
        ::close(taken_.back());
        taken_.pop_back();
    }
}

DescriptorHog::~DescriptorHog() { Release(); }

void DescriptorHog::Release() {
    // Descriptors are closed first; holding_ then lets the soft limit be restored once, so a later
    // Release or the destructor changes nothing.
    for (const int fd : taken_) ::close(fd);
    taken_.clear();
    if (!holding_) return;
    holding_ = false;
    rlimit files{};
    // Only rlim_cur is put back; the hard limit is read again rather than saved.
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
    files.rlim_cur = savedLimit_;
    ::setrlimit(RLIMIT_NOFILE, &files);
}
