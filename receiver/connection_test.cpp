#include "receiver/connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"
#include "receiver/listener.h"
#include "receiver/testing/receiver_testing.h"

namespace {

using namespace std::string_literals;

constexpr int32_t kDeadlineMs = 10'000;

// One listener for the whole table; each case is a connection of its own.
class ConnectionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { listener_ = StartListener(0); }
    static void TearDownTestSuite() { StopListener(listener_); }
    void SetUp() override { ASSERT_NE(listener_.port, 0); }

    static TestListener listener_;
};

TestListener ConnectionTest::listener_;

// How the client ends the connection after sending.
enum class End {
    HalfClose,  // Shuts its sending side and waits to see the server close the connection.
    Close,
    Reset,
};

struct WireCase {
    const char* name;
    std::string bytes;
    End end;
    std::vector<std::string> messages;
};

TEST_F(ConnectionTest, WireFormat) {
    const std::string longLine(5000, 'L');
    // Many lines at once, some empty, most of them taken in one look.
    std::string manyBytes;
    std::vector<std::string> many;
    for (int i = 0; i < 2000; ++i) {
        many.push_back("line " + std::to_string(i));
        manyBytes += many.back() + (i % 7 == 0 ? "\r\n\n" : "\n");
    }
    const WireCase cases[] = {
        {"CR LF ends a line", "abc\r\n", End::HalfClose, {"abc"}},
        {"CR dropped anywhere", "a\rb\n", End::HalfClose, {"ab"}},
        {"CR LF alone", "\r\n", End::HalfClose, {}},
        {"close ends the last line", "abc", End::Close, {"abc"}},
        {"NUL ends a line", "a\0b\n"s, End::HalfClose, {"a", "b"}},
        {"bytes are characters", "\xC3\xA9\n", End::HalfClose, {"\xC3\xA9"}},
        {"every byte but the three", "\x01\x7F\x80\xFF\n", End::HalfClose, {"\x01\x7F\x80\xFF"}},
        {"empty lines dropped", "\n\n\n", End::HalfClose, {}},
        {"5000-byte line", longLine + "\n", End::HalfClose, {longLine}},
        {"lines then half-close", "one\ntwo\nthree\n", End::HalfClose, {"one", "two", "three"}},
        {"many lines in order", manyBytes, End::HalfClose, many},
        {"reset in a line", "one\npar", End::Reset, {"one", "par"}},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> messages;
        const auto take = [&] {
            for (const TakenLine& record : DrainIncoming()) {
                EXPECT_EQ(record.ip, static_cast<int32_t>(kLoopbackIp));
                messages.push_back(record.message);
            }
            return messages.size();
        };
        LoopbackClient client(listener_.port);
        ASSERT_TRUE(client.Connected());
        // Accepted and reading before anything is sent.
        ASSERT_TRUE(WaitUntil([] { return ConnectionCount() == 1; }, kDeadlineMs));
        ASSERT_TRUE(client.Send(c.bytes));
        switch (c.end) {
            case End::HalfClose:
                client.ShutdownWrite();
                EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
                break;
            case End::Close:
                client.Close();
                break;
            case End::Reset:
                // Once the complete line has come, the reset falls in the middle of the next.
                EXPECT_TRUE(WaitUntil([&] { return take() == 1; }, kDeadlineMs));
                client.Reset();
                break;
        }
        // The connection thread has ended, and so everything it queued is there.
        ASSERT_TRUE(WaitUntil([] { return ConnectionCount() == 0; }, kDeadlineMs));
        take();
        EXPECT_EQ(messages, c.messages);
    }
}

struct PiecesCase {
    const char* name;
    std::vector<std::string> pieces;  // Sent one by one, with a pause between.
    std::vector<std::string> messages;
};

TEST_F(ConnectionTest, LinesSplitOverSeveralReceivesComeWhole) {
    // The pauses let the reader take each piece alone; the lines must not depend on whether it
    // did.
    const PiecesCase cases[] = {
        {"a line in three pieces", {"pa", "rt", "ial\nnext\n"}, {"partial", "next"}},
        {"CR LF split", {"one\r", "\ntwo\r", "\n"}, {"one", "two"}},
        {"a NUL after the pause", {"a", "\0"s, "b\n"}, {"a", "b"}},
        {"a long line in pieces",
         {std::string(10'000, 'x'), std::string(10'000, 'y') + "\n"},
         {std::string(10'000, 'x') + std::string(10'000, 'y')}},
    };
    for (const PiecesCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(listener_.port);
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(WaitUntil([] { return ConnectionCount() == 1; }, kDeadlineMs));
        for (const std::string& piece : c.pieces) {
            ASSERT_TRUE(client.Send(piece));
            Delay(20);
        }
        client.ShutdownWrite();
        EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
        ASSERT_TRUE(WaitUntil([] { return ConnectionCount() == 0; }, kDeadlineMs));
        std::vector<std::string> messages;
        for (const TakenLine& record : DrainIncoming()) {
            EXPECT_EQ(record.ip, static_cast<int32_t>(kLoopbackIp));
            messages.push_back(record.message);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

}  // namespace
