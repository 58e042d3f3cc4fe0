/*
 * Exercises the platform socket functions over loopback connections: accepting with and without a
 * timeout, which binds succeed, how many connections a listener queues and in what order, how a
 * port number is narrowed, and how a socket behaves once it is closed, closed under its owner, or
 * checked for liveness. Most tests use the fixture's listener_, a socket listening on port_, and
 * its Accept helper; the others make their own listener or sockets.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket_handle.h"
#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;

using SocketTest = ListeningSocketTest;

// A zero timeout makes AcceptSocket a poll, so WaitUntil retries it until the connection has
// reached the listener; the address the client was given must come back from SocketRemoteIp.
TEST_F(SocketTest, AcceptWithZeroTimeoutIsAPollAndRecordsThePeerAddress) {
    EXPECT_EQ(AcceptSocket(listener_, 0), nullptr);  // Nobody is waiting: no block, no socket.

    LoopbackClient client(port_, 0x7F000002);
    ASSERT_TRUE(client.Connected());
    Socket* accepted = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (accepted = AcceptSocket(listener_, 0)) != nullptr; }, kDeadlineMs));
    EXPECT_EQ(SocketRemoteIp(accepted), 0x7F000002);
    // An accepted connection shares the listening socket's local port.
    EXPECT_EQ(SocketLocalPort(accepted), port_);
    EXPECT_EQ(AcceptSocket(listener_, 0), nullptr);  // One connection, one accept.
    FreeSocket(accepted);
}

TEST_F(SocketTest, BindFailsWhileAnotherSocketListensOnThePort) {
    Socket* second = CreateTcpSocket();
    ASSERT_NE(second, nullptr);
    // The listener on port_ still holds the port, so a second bind to it must fail; on Windows
    // BindSocket asks for SO_EXCLUSIVEADDRUSE to this end.
    EXPECT_FALSE(BindSocket(second, port_));
    FreeSocket(second);
}

TEST_F(SocketTest, PortIsFreeAgainWhileConnectionsOfAClosedListenerLinger) {
    LoopbackClient client(port_);
    Socket* accepted = Accept();
    ASSERT_NE(accepted, nullptr);
    // The server side closes first, so its end of the connection stays in TIME_WAIT.
    FreeSocket(accepted);
    // The client closes only after it has seen the server's close, so the server end is the one
    // left lingering.
    EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
    client.Close();
    FreeSocket(listener_);

    listener_ = CreateTcpSocket();
    ASSERT_NE(listener_, nullptr);
    // The fresh listener must bind the same port even though the old connection's server end may
    // still linger.
    EXPECT_TRUE(BindSocket(listener_, port_));
}

TEST(Socket, AListenerHoldsItsRoomOfWaitingConnectionsInTheOrderTheyCame) {
    // More than a plain backlog gets on Windows, fewer than a process's descriptors anywhere.
    constexpr int kWaiting = 600;
    // FreeSocket is the deleter, so the listener is released even when an ASSERT returns early.
    const std::unique_ptr<Socket, void (*)(Socket*)> listener(CreateTcpSocket(), FreeSocket);
    ASSERT_NE(listener, nullptr);
    // Port 0 lets the system pick a free port, which is read back below.
    ASSERT_TRUE(BindSocket(listener.get(), 0));
    ASSERT_TRUE(ListenSocket(listener.get(), kWaiting));
    const int32_t port = SocketLocalPort(listener.get());
    const auto name = [](int i) {
        char digits[8];
        // Always four digits for these indices, e.g. 7 gives "0007" and 599 gives "0599", matching
        // the four bytes read back.
        std::snprintf(digits, sizeof digits, "%04d", i);
        return std::string(digits);
    };

    // Nobody accepts while they connect, one after another, each saying which it is.
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < kWaiting; ++i) {
        // Each client stays alive in the vector, which keeps its connection queued until it is
        // accepted.
        clients.push_back(std::make_unique<LoopbackClient>(port));
        ASSERT_TRUE(clients.back()->Connected()) << "connection " << i;
        ASSERT_TRUE(clients.back()->Send(name(i)));
    }
    for (int i = 0; i < kWaiting; ++i) {
        Socket* accepted = AcceptWithin(listener.get(), kDeadlineMs);
        ASSERT_NE(accepted, nullptr) << "connection " << i;
        std::string said(4, '\0');
        size_t got = 0;
        // A receive may return fewer bytes than asked, so reading goes on until four have come; 0
        // or -1 stops it and leaves the string short of the name, failing the check.
        while (got < said.size()) {
            const int32_t received =
                ReceiveSocket(accepted, said.data() + got, static_cast<int32_t>(said.size() - got));
            if (received <= 0) break;
            got += static_cast<size_t>(received);
        }
        // The i-th accepted connection must carry the i-th name, so the queue kept the order of
        // arrival.
        EXPECT_EQ(said, name(i));
        FreeSocket(accepted);
    }
}

TEST(Socket, BindUsesTheLow16BitsOfThePort) {
    const int32_t stored[] = {4464, 70000, -61072};  // All three are port 4464.
    for (const int32_t port : stored) {
        Socket* socket = CreateTcpSocket();
        ASSERT_NE(socket, nullptr);
        // BindSocket keeps only the low 16 bits: 70000 is 65536 + 4464, and -61072 read as
        // unsigned is 2^32 - 61072, whose low 16 bits are 65536 - 61072 = 4464.
        if (!BindSocket(socket, port)) {
            FreeSocket(socket);
            GTEST_SKIP() << "port 4464 is in use on this machine";
        }
        EXPECT_EQ(SocketLocalPort(socket), 4464) << port;
        FreeSocket(socket);
    }
}

TEST(Socket, AClosedSocketFailsEveryOperationQuietly) {
    Socket* socket = CreateTcpSocket();
    ASSERT_NE(socket, nullptr);
    CloseSocket(socket);
    // A second close must be harmless.
    CloseSocket(socket);
    char byte = 0;
    // After the close each call returns its failure value, false, null, 0 or -1; FreeSocket also
    // takes null.
    EXPECT_FALSE(SocketConnected(socket));
    EXPECT_FALSE(BindSocket(socket, 0));
    EXPECT_FALSE(ListenSocket(socket, 5));
    EXPECT_EQ(AcceptSocket(socket, 0), nullptr);
    EXPECT_FALSE(SocketReadable(socket, 0));
    EXPECT_EQ(SocketReadAvail(socket), 0);
    EXPECT_EQ(ReceiveSocket(socket, &byte, 1), -1);
    EXPECT_EQ(PeekSocket(socket, &byte, 1), -1);
    EXPECT_EQ(SocketLocalPort(socket), 0);
    FreeSocket(socket);
    FreeSocket(nullptr);
}

TEST_F(SocketTest, ASocketClosedUnderItsOwnerIsDeadAndNeverClosedAgain) {
    LoopbackClient client(port_);
    Socket* accepted = Accept();
    ASSERT_NE(accepted, nullptr);
    // Something else closes the system's socket, as a clean-up of the whole sockets layer would.
    CloseSystemSocket(accepted->handle);
    // The owner still holds the handle, but the system no longer knows it, and the socket reads as
    // dead.
    EXPECT_FALSE(SocketConnected(accepted));
    char byte = 0;
    EXPECT_EQ(ReceiveSocket(accepted, &byte, 1), -1);

    // The next socket the system makes may get the same handle; the first one's end leaves it.
    Socket* next = ListeningSocket(0);
    ASSERT_NE(next, nullptr);
    const int32_t nextPort = SocketLocalPort(next);
    ASSERT_NE(nextPort, 0);
    // The dead socket must not come back to life if its old handle number now names the new
    // listener.
    EXPECT_FALSE(SocketConnected(accepted));
    // Closing and freeing the dead socket must leave the new socket alone, which the unchanged
    // local port of next shows.
    CloseSocket(accepted);
    FreeSocket(accepted);
    EXPECT_EQ(SocketLocalPort(next), nextPort);
    FreeSocket(next);
}

// What the client does to its connection before the server side is checked.
enum class Peer { Idle, Sends, SendsThenCloses, Closes, Resets };

struct LivenessCase {
    Peer peer;
    bool alive;
    int32_t available;  // What is left to read after the test.
};

TEST_F(SocketTest, LivenessTestNeverBlocksAndClosesADeadSocket) {
    // Each row gives the peer's action, what SocketConnected must report, and what SocketReadAvail
    // must find.
    const LivenessCase cases[] = {
        {Peer::Idle, true, 0},
        {Peer::Sends, true, 2},
        {Peer::SendsThenCloses, true, 2},  // Alive until what was sent has been read.
        {Peer::Closes, false, 0},
        {Peer::Resets, false, 0},
    };
    for (const LivenessCase& c : cases) {
        // Failures name the case by its ordinal, e.g. 4 for Resets.
        SCOPED_TRACE(static_cast<int>(c.peer));
        LoopbackClient client(port_);
        Socket* accepted = Accept();
        ASSERT_NE(accepted, nullptr);
        if (c.peer == Peer::Sends || c.peer == Peer::SendsThenCloses) {
            ASSERT_TRUE(client.Send("ab"));
            // Waiting until both bytes have arrived keeps the checks below from racing the data.
            ASSERT_TRUE(WaitUntil([&] { return SocketReadAvail(accepted) == 2; }, kDeadlineMs));
        }
        if (c.peer == Peer::SendsThenCloses || c.peer == Peer::Closes) client.Close();
        if (c.peer == Peer::Resets) client.Reset();
        if (c.peer == Peer::Closes || c.peer == Peer::Resets) {
            // The end of the connection has arrived once the socket turns readable.
            ASSERT_TRUE(WaitUntil([&] { return SocketReadable(accepted, 0); }, kDeadlineMs));
        }

        EXPECT_EQ(SocketConnected(accepted), c.alive);
        EXPECT_EQ(SocketReadAvail(accepted), c.available);
        EXPECT_EQ(SocketConnected(accepted), c.alive);  // Asking again changes nothing.
        if (c.peer == Peer::SendsThenCloses) {
            char bytes[2];
            // Once the two bytes are read only the end of the stream is left, so the socket turns
            // readable again and the liveness test now finds it dead.
            EXPECT_EQ(ReceiveSocket(accepted, bytes, 2), 2);
            EXPECT_TRUE(WaitUntil([&] { return SocketReadable(accepted, 0); }, kDeadlineMs));
            EXPECT_FALSE(SocketConnected(accepted));
        }
        if (!SocketConnected(accepted)) {
            char byte = 0;
            EXPECT_EQ(ReceiveSocket(accepted, &byte, 1), -1);  // Closed by the test.
        }
        FreeSocket(accepted);
    }
}

}  // namespace
