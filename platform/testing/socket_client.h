// Test peers for the socket layer and the receiver: a client that connects over loopback and
// sends, a look at this process's listening sockets, and a way to run out of descriptors.
// Tests only; every wait here has a deadline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr uint32_t kLoopbackIp = 0x7F000001;  // 127.0.0.1

// One TCP connection to 127.0.0.1, made at construction (or later, by ConnectTo) and closed at
// destruction.
class LoopbackClient {
  public:
    struct Unconnected {};

    // Connects from fromIp (any address of 127.0.0.0/8, so that tests can tell senders apart)
    // to port on 127.0.0.1, giving up after 20 seconds. Connected() tells whether it worked.
    explicit LoopbackClient(int32_t port, uint32_t fromIp = kLoopbackIp);

    // Makes the socket and binds it to fromIp, but connects only at ConnectTo: a test that takes
    // every descriptor of its process can still connect then, with no descriptor to find.
    LoopbackClient(Unconnected, uint32_t fromIp);

    // Connects the socket made unconnected to port. Returns whether it worked; false as well
    // when there is no such socket, or it is connected already.
    bool ConnectTo(int32_t port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool Connected() const { return fd_ >= 0; }

    // Sends every byte. Returns false when the connection fails first.
    bool Send(std::string_view bytes);

    // Closes the sending side: the server reads the end of the stream, and the client can still
    // see the server close.
    void ShutdownWrite();

    // Closes with a reset instead of an orderly close.
    void Reset();

    // Closes in order.
    void Close();

    // Waits at most timeoutMs for the server to close the connection. Returns true when it did
    // without sending a byte, false when it did not in time or sent something.
    bool WaitServerClose(int32_t timeoutMs);

  private:
    intptr_t fd_ = -1;           // The system's connected socket; -1 when there is none.
    intptr_t unconnected_ = -1;  // A socket made but not connected yet; -1 when there is none.
};

// Returns the TCP ports on which this process has IPv4 sockets listening, in no order. Where
// the system does not tell which process owns a socket (Wine), those of every process.
std::vector<int32_t> ListeningPorts();

// Returns whether this system has a limit of descriptors per process that a test can reach:
// where it has none (on Windows sockets are handles, bounded by memory alone), DescriptorHog
// takes nothing and the tests that need it are skipped.
bool DescriptorsCanRunOut();

// While it lives, every descriptor the process may open is taken, so that creating or
// accepting a socket fails for want of one. The soft limit is lowered for the while and
// restored afterwards.
class DescriptorHog {
  public:
    // Leaves spare descriptors free, for the test's own sockets.
    explicit DescriptorHog(int spare = 0);
    ~DescriptorHog();
    DescriptorHog(const DescriptorHog&) = delete;
    DescriptorHog& operator=(const DescriptorHog&) = delete;

    // Gives the descriptors and the limit back now.
    void Release();

  private:
    // Where descriptors cannot run out these stay unused.
    [[maybe_unused]] std::vector<int> taken_;
    [[maybe_unused]] uint64_t savedLimit_ = 0;
    [[maybe_unused]] bool holding_ = false;
};
