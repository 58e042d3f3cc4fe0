/*
 * Makes loopback listeners and accepts from them with a deadline. The fixture builds on these:
 * SetUp opens a listener and reads back its port, and TearDown frees it.
 */
#include "platform/testing/listening_socket.h"

#include "platform/testing/wait_until.h"

namespace {

constexpr int32_t kAcceptDeadlineMs = 10'000;

}  // namespace

Socket* ListeningSocket(int32_t port) {
    Socket* socket = CreateTcpSocket();
    if (socket != nullptr && BindSocket(socket, port) && ListenSocket(socket, 5)) return socket;
    FreeSocket(socket);
    return nullptr;
}

Socket* AcceptWithin(Socket* listener, int32_t timeoutMs) {
    Socket* accepted = nullptr;
    // Repeats short accepts (50 each) until one returns a socket or the deadline passes; if none
    // comes, accepted stays null.
    WaitUntil([&] { return (accepted = AcceptSocket(listener, 50)) != nullptr; }, timeoutMs);
    return accepted;
}

void ListeningSocketTest::SetUp() {
    listener_ = ListeningSocket(0);
    ASSERT_NE(listener_, nullptr);
    port_ = SocketLocalPort(listener_);
    // A port of 0 means the system gave none, so the test stops here.
    ASSERT_NE(port_, 0);
}

void ListeningSocketTest::TearDown() { FreeSocket(listener_); }

Socket* ListeningSocketTest::Accept() { return AcceptWithin(listener_, kAcceptDeadlineMs); }
