/*
 * A loopback TCP receiver to compare against: one accept thread starts a detached reader per
 * connection, each reading lines either a byte per recv or by peeking and then consuming up to the
 * last terminator. Readers append to the shared deque lines_ under mutex_, blocking in Queue while
 * the budget is spent; TakeAll empties it and wakes them. The one condition variable changed_
 * carries both new accepts, for WaitAccepted, and freed room, for the readers.
 */
#include "bench/reference_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
// The queue's budget, as the program's: characters plus a fixed cost per line.
constexpr int64_t kBudget = 4'194'304;
// A 100-character line costs 132 of the 4,194,304 budget.
constexpr int64_t kLineCost = 32;
// What the peeking reader looks at, at most, per call.
constexpr size_t kPeekBytes = 65'536;
// A line's buffer starts at this capacity, as the design's line reader's does.
constexpr size_t kLineStartBytes = 1024;

// Whether the connection is still alive, asked without blocking: readable with nothing to
// read means the peer has closed.
bool Alive(int fd) {
    pollfd readable{fd, POLLIN, 0};
    // Not readable now, or poll failing, counts as alive; readable with zero bytes waiting means
    // the peer closed.
    if (::poll(&readable, 1, 0) <= 0) return true;
    int available = 0;
    if (::ioctl(fd, FIONREAD, &available) != 0) available = 0;
    return available > 0;
}

std::string FreshLine() {
    std::string line;
    line.reserve(kLineStartBytes);
    return line;
}

}  // namespace

ReferenceReceiver::ReferenceReceiver(ReadStyle style, int connections)
    : style_(style), connections_(connections) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopback);
    socklen_t size = sizeof at;
    // The zeroed port lets the kernel choose a free one, which getsockname reads back; the backlog
    // is the expected number of connections.
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener_, connections) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        return;
    }
    port_ = ntohs(at.sin_port);
    // It and the readers it starts run until the process ends.
    std::thread([this] { Accept(); }).detach();
}

bool ReferenceReceiver::WaitAccepted(int32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Returns the predicate's value, so false means fewer than connections_ arrived in time.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return accepted_ >= connections_; });
}

std::deque<ReceivedLine> ReferenceReceiver::TakeAll() {
    std::deque<ReceivedLine> taken;
    {
        std::lock_guard lock(mutex_);
        // The swap hands out the whole queue while the lock is held briefly; notifying after
        // unlocking wakes readers blocked in Queue.
        taken.swap(lines_);
        cost_ = 0;
    }
    changed_.notify_all();
    return taken;
}

void ReferenceReceiver::Accept() {
    for (int i = 0; i < connections_; ++i) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int fd =
            ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted accept is retried in the same slot; any other failure uses a slot up.
            if (errno == EINTR) --i;
            continue;
        }
        const uint32_t ip = ntohl(from.sin_addr.s_addr);
        std::thread([this, fd, ip] {
            if (style_ == ReadStyle::OneByte) {
                ReadBytes(fd, ip);
            } else {
                ReadPeeked(fd, ip);
            }
            ::close(fd);
        }).detach();
        {
            std::lock_guard lock(mutex_);
            // Counted under the mutex so that WaitAccepted's predicate sees it.
            ++accepted_;
        }
        changed_.notify_all();
    }
}

void ReferenceReceiver::ReadBytes(int fd, uint32_t ip) {
    std::vector<std::string> lines;
    bool open = true;
    while (open && Alive(fd)) {
        std::string line = FreshLine();
        for (;;) {
            char byte = 0;
            const ssize_t got = ::recv(fd, &byte, 1, 0);
            if (got < 0 && errno == EINTR) continue;
            open = got == 1;
            // Newline and NUL both end a line, carriage returns are dropped, and a closed or
            // failed read ends it too.
            if (!open || byte == '\n' || byte == '\0') break;
            if (byte != '\r') line.push_back(byte);
        }
        // A line with no characters, such as a bare "\r\n", is never queued.
        if (line.empty()) continue;
        lines.push_back(std::move(line));
        // One line per call, so every line pays its own lock and budget wait.
        Queue(ip, lines);
    }
}

void ReferenceReceiver::ReadPeeked(int fd, uint32_t ip) {
    std::vector<char> buffer(kPeekBytes);
    std::string line;
    std::vector<std::string> lines;
    for (;;) {
        ssize_t seen = ::recv(fd, buffer.data(), buffer.size(), MSG_PEEK);
        if (seen < 0 && errno == EINTR) continue;
        if (seen <= 0) break;
        // Up to the last terminator in view; a view without one is all the current line's.
        size_t take = static_cast<size_t>(seen);
        // Peeking "ab\ncd" gives take 3: "cd" stays unread in the socket for the next peek.
        for (size_t i = take; i > 0; --i) {
            if (buffer[i - 1] == '\n' || buffer[i - 1] == '\0') {
                take = i;
                break;
            }
        }
        // Reads the same bytes that were peeked, into the same buffer.
        const ssize_t got = ::recv(fd, buffer.data(), take, 0);
        if (got <= 0) break;
        for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
            const char byte = buffer[i];
            if (byte == '\n' || byte == '\0') {
                if (!line.empty()) lines.push_back(std::move(line));
                line.clear();
            } else if (byte != '\r') {
                line.push_back(byte);
            }
        }
        if (!lines.empty()) Queue(ip, lines);
    }
    // A last line without a terminator is still queued once the peer closes.
    if (!line.empty()) lines.push_back(std::move(line));
    if (!lines.empty()) Queue(ip, lines);
}

void ReferenceReceiver::Queue(uint32_t ip, std::vector<std::string>& lines) {
    int64_t cost = 0;
    for (const std::string& line : lines) cost += static_cast<int64_t>(line.size()) + kLineCost;
    std::unique_lock lock(mutex_);
    // A batch larger than the budget still goes into an empty queue.
    changed_.wait(lock, [this, cost] { return cost_ == 0 || cost_ + cost <= kBudget; });
    for (std::string& line : lines) lines_.push_back({ip, std::move(line)});
    cost_ += cost;
    // Cleared so the caller can reuse the vector for its next batch.
    lines.clear();
}
