#include "platform/socket_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"
#include "platform/thread.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;

// A client connected to a listener of our own, and the stream over the accepted end.
class SocketStreamTest : public ListeningSocketTest {
  protected:
    void SetUp() override {
        ListeningSocketTest::SetUp();
        client_ = std::make_unique<LoopbackClient>(port_);
        ASSERT_TRUE(client_->Connected());
        ASSERT_NE(socket_ = Accept(), nullptr);
        stream_ = CreateSocketStream(socket_);
    }
    void TearDown() override {
        FreeSocketStream(stream_);
        ListeningSocketTest::TearDown();
    }

    // Waits until exactly count bytes wait in the accepted socket.
    bool Waiting(int32_t count) {
        return WaitUntil([&] { return SocketReadAvail(socket_) == count; }, kDeadlineMs);
    }

    std::unique_ptr<LoopbackClient> client_;
    Socket* socket_ = nullptr;  // Owned by stream_.
    SocketStream* stream_ = nullptr;
};

TEST_F(SocketStreamTest, ReadLineLeavesWhatFollowsTheTerminatorInTheSocket) {
    ASSERT_TRUE(client_->Send("one\ntwo\r\nrest"));
    ASSERT_TRUE(Waiting(13));
    EXPECT_EQ(ReadLine(stream_), "one");
    EXPECT_EQ(SocketReadAvail(socket_), 9);
    EXPECT_TRUE(SocketConnected(socket_));
    EXPECT_EQ(SocketReadAvail(socket_), 9);
    EXPECT_EQ(ReadLine(stream_), "two");
    EXPECT_EQ(SocketReadAvail(socket_), 4);

    client_->Close();
    EXPECT_EQ(ReadLine(stream_), "rest");  // The close ends the last line.
    EXPECT_FALSE(SocketConnected(socket_));
    EXPECT_EQ(ReadLine(stream_), "");  // Nothing more from a closed socket.
}

TEST_F(SocketStreamTest, AfterTheSocketIsClosedNothingOfWhatWasSeenBeforeIsRead) {
    ASSERT_TRUE(client_->Send("one\ntwo\n"));
    ASSERT_TRUE(Waiting(8));
    EXPECT_EQ(ReadLine(stream_), "one");
    CloseSocket(socket_);
    EXPECT_FALSE(SocketConnected(socket_));
    EXPECT_EQ(ReadLine(stream_), "");
}

struct Reader {
    SocketStream* stream;
    std::string line;
    std::atomic<bool> done{false};
};

void* ReadOneLine(void* argument) {
    auto* reader = static_cast<Reader*>(argument);
    reader->line = ReadLine(reader->stream);
    reader->done = true;
    return nullptr;
}

TEST_F(SocketStreamTest, ALineThatArrivesInPiecesIsReadWhole) {
    Reader reader{stream_, {}};
    Thread* thread = CreateThread(ReadOneLine, &reader);
    ASSERT_NE(thread, nullptr);
    const char* pieces[] = {"ab", "c\r", "\xE9"};
    for (const char* piece : pieces) {
        ASSERT_TRUE(client_->Send(piece));
        // The reader takes what has come and waits for more.
        EXPECT_TRUE(Waiting(0));
        EXPECT_FALSE(reader.done);
    }
    ASSERT_TRUE(client_->Send("\nnext"));
    WaitThread(thread);
    ReleaseThread(thread);
    EXPECT_EQ(reader.line, "abc\xE9");
    EXPECT_EQ(SocketReadAvail(socket_), 4);
}

TEST_F(SocketStreamTest, ALineLongerThanOneLookIsReadWhole) {
    std::string bytes;
    std::string expected;
    for (int i = 0; i < 20'000; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        bytes += byte;
        expected += byte;
        if (i % 100 == 0) bytes += '\r';
    }
    ASSERT_TRUE(client_->Send(bytes + "\n"));
    EXPECT_EQ(ReadLine(stream_), expected);
}

struct Sender {
    LoopbackClient* client;
    std::string bytes;
    std::atomic<bool> sent{false};
};

void* SendAll(void* argument) {
    auto* sender = static_cast<Sender*>(argument);
    sender->sent = sender->client->Send(sender->bytes);
    return nullptr;
}

TEST_F(SocketStreamTest, ALineAtTheBoundIsCutThereAndTheRestIsTheNextLine) {
    Sender sender{client_.get(), std::string(kLineLimit, 'a') + "bc\n"};
    Thread* thread = CreateThread(SendAll, &sender);  // More than the socket buffers hold.
    ASSERT_NE(thread, nullptr);
    const std::string first = ReadLine(stream_);
    const std::string second = ReadLine(stream_);
    WaitThread(thread);
    ReleaseThread(thread);
    EXPECT_TRUE(sender.sent);
    EXPECT_EQ(first.size(), kLineLimit);
    EXPECT_EQ(first.find_first_not_of('a'), std::string::npos);
    EXPECT_EQ(second, "bc");
}

TEST_F(SocketStreamTest, TheEndOfTheConnectionEndsTheLineBeingRead) {
    // A fresh connection for each way of ending it.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        if (reset) {
            FreeSocketStream(stream_);
            client_ = std::make_unique<LoopbackClient>(port_);
            ASSERT_NE(socket_ = Accept(), nullptr);
            stream_ = CreateSocketStream(socket_);
        }
        ASSERT_TRUE(client_->Send("one\npar"));
        ASSERT_TRUE(Waiting(7));
        EXPECT_EQ(ReadLine(stream_), "one");
        if (reset) {
            client_->Reset();
        } else {
            client_->Close();
        }
        EXPECT_EQ(ReadLine(stream_), "par");
        EXPECT_FALSE(SocketConnected(socket_));
    }
}

// The lines ReadLines appended after the first `from` ends.
std::vector<std::string> LinesFrom(const std::string& text, const std::vector<uint32_t>& ends,
                                   size_t from) {
    std::vector<std::string> lines;
    for (size_t i = from; i < ends.size(); ++i) {
        const uint32_t begin = i == 0 ? 0 : ends[i - 1];
        lines.push_back(text.substr(begin, ends[i] - begin));
    }
    return lines;
}

TEST_F(SocketStreamTest, ReadLinesTakesEveryEndedLineOfOneLookAndLeavesTheLineGoingOn) {
    using namespace std::string_view_literals;
    // One after another on the same connection: what one step leaves begins the next one's.
    // The lines go after those of the steps before, in the same text.
    struct Step {
        std::string_view sent;
        std::vector<std::string> lines;
        int32_t left;  // Bytes still in the socket afterwards.
    };
    const Step steps[] = {
        {"one\ntwo\r\n\nthree\0rest"sv, {"one", "two", "", "three"}, 4},
        {"\n\n"sv, {"rest", ""}, 0},
        {"a\nb"sv, {"a"}, 1},
    };
    std::string text = "kept";
    std::vector<uint32_t> ends = {4};
    int32_t held = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.sent));
        ASSERT_TRUE(client_->Send(step.sent));
        // Every byte has arrived, so that one look sees them all.
        ASSERT_TRUE(Waiting(held + static_cast<int32_t>(step.sent.size())));
        held = step.left;
        const size_t before = ends.size();
        ReadLines(stream_, text, ends);
        EXPECT_EQ(LinesFrom(text, ends, before), step.lines);
        EXPECT_EQ(ends.back(), text.size());
        EXPECT_EQ(SocketReadAvail(socket_), step.left);
        EXPECT_TRUE(SocketConnected(socket_));  // Answered from what was seen and left.
    }
    EXPECT_EQ(LinesFrom(text, ends, 0).front(), "kept");
    client_->Close();
    const size_t before = ends.size();
    ReadLines(stream_, text, ends);
    EXPECT_EQ(LinesFrom(text, ends, before), std::vector<std::string>{"b"});  // The close ends it.
    EXPECT_FALSE(SocketConnected(socket_));
}

TEST_F(SocketStreamTest, ABurstOfManyLooksComesOutLineByLineExactly) {
    // Far more than one look holds, in lines of many lengths, some longer than a look: each
    // line whole, once, in order, however the looks cut the burst.
    std::vector<std::string> sent;
    std::string burst;
    for (int i = 0; burst.size() < 600 * 1024; ++i) {
        const size_t length = i % 50 == 49 ? 70'000 + static_cast<size_t>(i) : i % 97;
        sent.push_back(std::to_string(i) + std::string(length, static_cast<char>('a' + i % 26)));
        burst += sent.back() + (i % 3 == 0 ? "\r\n" : "\n");
    }
    std::string text;
    std::vector<uint32_t> ends;
    std::thread send([&] { EXPECT_TRUE(client_->Send(burst)); });
    while (ends.size() < sent.size()) ReadLines(stream_, text, ends);
    send.join();
    EXPECT_EQ(LinesFrom(text, ends, 0), sent);
    EXPECT_EQ(SocketReadAvail(socket_), 0);
}

// Streams over connections of their own, each with a thread that reads one line from it.
struct Crowd {
    Socket* listener = nullptr;
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    std::vector<SocketStream*> streams;
    std::vector<std::unique_ptr<Reader>> readers;
    std::vector<Thread*> threads;

    explicit Crowd(Socket* listening) : listener(listening) {}
    ~Crowd() {
        for (auto& client : clients) client->Close();
        for (Thread* thread : threads) {
            WaitThread(thread);
            ReleaseThread(thread);
        }
        for (SocketStream* stream : streams) FreeSocketStream(stream);
    }
    bool Add() {
        clients.push_back(std::make_unique<LoopbackClient>(SocketLocalPort(listener)));
        Socket* socket = AcceptWithin(listener, kDeadlineMs);
        if (socket == nullptr) return false;
        streams.push_back(CreateSocketStream(socket));
        return true;
    }
    void Read(size_t i) {
        readers.push_back(std::make_unique<Reader>());
        readers.back()->stream = streams[i];
        threads.push_back(CreateThread(ReadOneLine, readers.back().get()));
    }
};

TEST_F(SocketStreamTest, ManyLongLinesGoingOnAtOnceAreCutAtTheirShareOfTheBudget) {
    // With this many streams (the fixture's among them) a share is well under the line bound.
    constexpr size_t kStreams = 64;
    constexpr size_t kShare = kPartialShare + kPartialBudget / kStreams;
    static_assert(kShare < kLineLimit);
    Crowd crowd(listener_);
    for (size_t i = 0; i + 1 < kStreams; ++i) ASSERT_TRUE(crowd.Add());
    const std::string longer(kShare + 1000, 'x');
    for (size_t i = 0; i + 1 < kStreams; ++i) {
        crowd.Read(i);
        std::string bytes = longer;
        if (i == 0) bytes = "short";  // A line going on that stays under its share.
        Sender sender{crowd.clients[i].get(), bytes};
        SendAll(&sender);
        ASSERT_TRUE(sender.sent);
    }
    for (size_t i = 1; i + 1 < kStreams; ++i) {
        ASSERT_TRUE(WaitUntil([&] { return crowd.readers[i]->done.load(); }, kDeadlineMs));
        EXPECT_EQ(crowd.readers[i]->line.size(), kShare);
    }
    // Everything kept past the free part of each line is within the budget.
    EXPECT_LE(PartialCharged(), static_cast<int64_t>(kPartialBudget));
    // The short line is not cut, and ends whole.
    EXPECT_FALSE(crowd.readers[0]->done.load());
    ASSERT_TRUE(crowd.clients[0]->Send(" line\n"));
    ASSERT_TRUE(WaitUntil([&] { return crowd.readers[0]->done.load(); }, kDeadlineMs));
    EXPECT_EQ(crowd.readers[0]->line, "short line");
}

TEST_F(SocketStreamTest, OnceTheBudgetIsSpentALongLineIsCutWhereItStands) {
    // Lines taken while few streams were open keep their larger share when more open, so the
    // budget can run out before the shares do. Three groups of holders spend all of it but 50
    // characters: 16 lines while 17 streams are open, 16 while 33 are, one while 34 are.
    constexpr size_t kFirst = kLineLimit - 100;
    constexpr size_t kSecond = kPartialShare + kPartialBudget / 33 - 100;
    constexpr size_t kCharged = 16 * (kFirst - kPartialShare) + 16 * (kSecond - kPartialShare);
    constexpr size_t kThird = kPartialBudget - 50 - kCharged + kPartialShare;
    static_assert(kThird < kPartialShare + kPartialBudget / 34);
    const size_t groups[][2] = {{16, kFirst}, {16, kSecond}, {1, kThird}};
    Crowd crowd(listener_);
    std::vector<std::unique_ptr<Sender>> senders;
    int64_t charged = 0;
    for (const auto& group : groups) {
        const size_t first = crowd.streams.size();
        for (size_t i = 0; i < group[0]; ++i) ASSERT_TRUE(crowd.Add());
        for (size_t i = first; i < crowd.streams.size(); ++i) {
            crowd.Read(i);
            senders.push_back(std::make_unique<Sender>());
            senders.back()->client = crowd.clients[i].get();
            senders.back()->bytes.assign(group[1], 'x');
            SendAll(senders.back().get());
            ASSERT_TRUE(senders.back()->sent);
        }
        charged += static_cast<int64_t>(group[0] * (group[1] - kPartialShare));
        EXPECT_TRUE(WaitUntil([&] { return PartialCharged() == charged; }, kDeadlineMs));
    }
    EXPECT_EQ(charged, static_cast<int64_t>(kPartialBudget) - 50);

    // The fixture's stream: a look of 8 KiB needs 4,096 characters of the budget, which has 50.
    ASSERT_TRUE(client_->Send(std::string(12 * 1024, 'y')));
    ASSERT_TRUE(Waiting(12 * 1024));
    EXPECT_EQ(ReadLine(stream_), std::string(8 * 1024, 'y'));
    EXPECT_EQ(PartialCharged(), charged);
    for (const auto& reader : crowd.readers) EXPECT_FALSE(reader->done.load());
}

}  // namespace
