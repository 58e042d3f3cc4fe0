// The receiving side of the reference designs that the benchmarks compare the program with:
// a listener on a free loopback port that accepts a given number of connections, one thread
// per connection that splits what it receives into lines by the program's wire rules, and a
// queue guarded by a mutex from which the main thread takes the lines.
//
// Two ways of reading: OneByte receives every byte with a receive call of its own and tests
// the connection's liveness before every line; Peek looks at what the socket holds, then
// receives exactly the complete lines in it with one call (and a run without a terminator
// whole, since those bytes belong to the line being read) and queues them together. Neither
// takes a byte beyond the last terminator it has seen.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

enum class ReadStyle { OneByte, Peek };

// One received line, without its terminator, and the sender's address (first octet in the
// most significant byte).
struct ReceivedLine {
    uint32_t ip = 0;
    std::string bytes;
};

class ReferenceReceiver {
  public:
    // Listens on 127.0.0.1 on a port the system picks and accepts connections connections
    // in a thread of its own. Port() is 0 when listening failed. The receiver and its threads
    // must live until the process ends.
    ReferenceReceiver(ReadStyle style, int connections);
    ReferenceReceiver(const ReferenceReceiver&) = delete;
    ReferenceReceiver& operator=(const ReferenceReceiver&) = delete;

    int32_t Port() const { return port_; }

    // Waits until every connection has been accepted. Returns false once timeoutMs have
    // passed first. Any thread.
    bool WaitAccepted(int32_t timeoutMs);

    // Takes every queued line, oldest first, and lets readers waiting for room go on. Any
    // thread.
    std::deque<ReceivedLine> TakeAll();

  private:
    void Accept();
    void ReadBytes(int fd, uint32_t ip);
    void ReadPeeked(int fd, uint32_t ip);
    // Queues lines, oldest first, waiting while the queue is over its budget.
    void Queue(uint32_t ip, std::vector<std::string>& lines);

    ReadStyle style_;
    int connections_;
    int listener_ = -1;
    int32_t port_ = 0;

    std::mutex mutex_;  // Guards the fields up to the next blank line.
    std::condition_variable changed_;
    std::deque<ReceivedLine> lines_;
    int64_t cost_ = 0;
    int accepted_ = 0;
};
