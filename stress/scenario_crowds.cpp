// Crowds: a burst of thousands of peers that each connect, send one line and close at once;
// thousands that connect at the same moment, stay, and then send five lines each (once at two
// thousand, once at as many as the descriptor limit allows up to ten thousand); and thousands
// that each hold half a megabyte of a line that never ends while a few others talk. Every line
// arrives exactly once, each peer's in order; the notes time the last line from the start.
#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/testing/wait_until.h"
#include "receiver/listener.h"
#include "stress/checker.h"
#include "stress/figures.h"
#include "stress/peers.h"
#include "stress/scenario.h"

namespace {

constexpr int32_t kWorkers = 16;          // Threads that connect and send for a crowd.
constexpr int32_t kLastLineMs = 120'000;  // How long the last line of a crowd may take.

// Runs work(i) for every i below count, spread over workers threads.
void OnWorkers(int64_t count, int32_t workers, const std::function<void(int64_t)>& work) {
    std::vector<std::thread> threads;
    for (int32_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int64_t i = w; i < count; i += workers) work(i);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

// Returns how many of wanted peers the descriptor limit allows: each takes two descriptors in
// this process (its own end and the program's), and some are left for the rest.
int64_t PeersAllowed(int64_t wanted) {
    const int64_t allowed = (OpenFilesLimit() - 256) / 2;
    if (allowed < wanted) {
        AddNote("descriptor limit " + std::to_string(OpenFilesLimit()) + " allows " +
                std::to_string(allowed) + " of the " + std::to_string(wanted) + " peers");
    }
    return std::max<int64_t>(std::min(wanted, allowed), 1);
}

// Waits until each of count senders from first has lines lines shown; returns the time from
// start until the last one was, counting a failure when they are not all shown within
// timeoutMs of start.
uint32_t WaitAllShown(int32_t first, int64_t count, int64_t lines, uint32_t start,
                      int32_t timeoutMs = kLastLineMs) {
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t spent = MilliSecs() - start;
        const int32_t left = std::max<int32_t>(timeoutMs - static_cast<int32_t>(spent), 1);
        if (!WaitShown(SenderOf(first + static_cast<int32_t>(i)), lines, left)) break;
    }
    return MilliSecs() - start;
}

std::string Millis(uint32_t ms) { return std::to_string(ms) + " ms"; }

int32_t firstBurst = 0;
int64_t burstPeers = 0;

void PrepareBurst(bool full) {
    burstPeers = PeersAllowed(ScenarioCount("STRESS_BURST", full, 3000, 500));
    firstBurst = AddSenders(static_cast<int32_t>(burstPeers), SenderKind::Numbered);
}

void RunBurst(bool) {
    // Every peer on a thread of its own, released at the same moment.
    std::latch go(1);
    std::vector<std::thread> peers;
    for (int64_t i = 0; i < burstPeers; ++i) {
        peers.emplace_back([id = firstBurst + static_cast<int32_t>(i), &go] {
            go.wait();
            Sender& sender = SenderOf(id);
            if (std::unique_ptr<LoopbackClient> client = Connect(sender.ip)) {
                SendLines(*client, sender, 1);
                client->Close();
            }
        });
    }
    const uint32_t start = MilliSecs();
    go.count_down();
    const uint32_t last = WaitAllShown(firstBurst, burstPeers, 1, start);
    for (std::thread& peer : peers) peer.join();
    AddNote("burst of " + std::to_string(burstPeers) + " peers, one line each: the last shown " +
            Millis(last) + " after the start (descriptor limit " +
            std::to_string(OpenFilesLimit()) + ")");
    AddNote("connects made again: " + std::to_string(tally.connectRetries.load()));
}

constexpr int64_t kGatheringLines = 5;

// Peers that all connect at once and stay; once every one is in, each sends its lines and
// half-closes, and the program closes each once it has read them.
void RunGathering(int32_t first, int64_t count) {
    const int64_t before = ResidentKiB();
    const uint32_t start = MilliSecs();
    std::vector<std::unique_ptr<LoopbackClient>> clients(static_cast<size_t>(count));
    OnWorkers(count, kWorkers, [&](int64_t i) {
        clients[static_cast<size_t>(i)] = Connect(SenderOf(first + static_cast<int32_t>(i)).ip);
    });
    const bool allIn =
        WaitUntil([&] { return static_cast<int64_t>(ConnectionCount()) >= count; }, kLastLineMs);
    const uint32_t inAt = MilliSecs() - start;
    if (!allIn) tally.Fail("the connections were not all taken in");
    const int64_t perPeer = (ResidentKiB() - before) / count;

    OnWorkers(count, kWorkers, [&](int64_t i) {
        if (auto& client = clients[static_cast<size_t>(i)]) {
            SendLines(*client, SenderOf(first + static_cast<int32_t>(i)), kGatheringLines);
            client->ShutdownWrite();
        }
    });
    const uint32_t last = WaitAllShown(first, count, kGatheringLines, start);
    int64_t closed = 0;
    for (auto& client : clients) {
        if (client && WaitClosedByServer(*client)) ++closed;
    }
    AddNote(std::to_string(count) + " peers at once: all taken in after " + Millis(inAt) +
            ", the last of their " + std::to_string(count * kGatheringLines) + " lines shown " +
            Millis(last) + " after the start");
    AddNote("resident memory per idle connected peer: " + std::to_string(perPeer) + " KiB");
    AddNote("closed by the program: " + std::to_string(closed));
}

int32_t firstCrowd = 0;
int64_t crowdPeers = 0;

void PrepareCrowd(bool full) {
    crowdPeers = PeersAllowed(ScenarioCount("STRESS_CROWD", full, 2000, 300));
    firstCrowd = AddSenders(static_cast<int32_t>(crowdPeers), SenderKind::Numbered);
}

void RunCrowd(bool) { RunGathering(firstCrowd, crowdPeers); }

int32_t firstMultitude = 0;
int64_t multitudePeers = 0;

void PrepareMultitude(bool full) {
    multitudePeers = PeersAllowed(ScenarioCount("STRESS_MULTITUDE", full, 10'000, 1000));
    firstMultitude = AddSenders(static_cast<int32_t>(multitudePeers), SenderKind::Numbered);
}

void RunMultitude(bool) { RunGathering(firstMultitude, multitudePeers); }

constexpr int64_t kHeldBytes = 512 * 1024;
constexpr int32_t kHolderWorkers = 64;
constexpr int32_t kTalkers = 20;
constexpr int64_t kTalkerLines = 50;
constexpr int32_t kTalkGapMs = 20;
// Targets, printed beside the figures: the talkers' lines all shown so soon after the start,
// and no stall of the event loop longer than the first with up to kFewHolders holders, the
// second with more.
constexpr uint32_t kTalkersTargetMs = 5'000;
constexpr int64_t kFewHolders = 2'000;
constexpr int32_t kFewHoldersStallMs = 50;
constexpr int32_t kManyHoldersStallMs = 200;

int32_t firstHolder = 0;
int64_t holders = 0;
int32_t firstTalker = 0;
int32_t talkersMs = 0;  // How long the talkers' lines may take: as long as the scenario.

// The holders stay connected until the process ends.
std::vector<std::unique_ptr<LoopbackClient>> held;

void PreparePartials(bool full) {
    holders = PeersAllowed(ScenarioCount("STRESS_PARTIALS", full, 10'000, 200));
    firstHolder = AddSenders(static_cast<int32_t>(holders), SenderKind::Pieces);
    firstTalker = AddSenders(kTalkers, SenderKind::Numbered);
    talkersMs = static_cast<int32_t>(ScenarioCount("STRESS_DEADLINE_S", full, 900, 300) * 1000);
    stallTargetMs = holders <= kFewHolders ? kFewHoldersStallMs : kManyHoldersStallMs;
}

void RunPartials(bool) {
    const uint32_t start = MilliSecs();
    held.resize(static_cast<size_t>(holders));
    std::atomic<bool> holdersDone{false};
    std::atomic<int64_t> refused{0};
    std::thread holding([&] {
        const std::string bytes(kHeldBytes, 'x');
        OnWorkers(holders, kHolderWorkers, [&](int64_t i) {
            Sender& sender = SenderOf(firstHolder + static_cast<int32_t>(i));
            auto client = Connect(sender.ip);
            if (!client) return;
            sender.sent.store(kHeldBytes);  // Counted first: pieces may show before it returns.
            // The program closes a connection at once when the system gives it no thread.
            if (!client->Send(bytes)) refused.fetch_add(1);
            held[static_cast<size_t>(i)] = std::move(client);
        });
        holdersDone.store(true);
    });

    // The talkers: a line now and then each, while the holders send; every line must show.
    std::vector<std::thread> talkers;
    for (int32_t t = 0; t < kTalkers; ++t) {
        talkers.emplace_back([&, id = firstTalker + t] {
            Sender& sender = SenderOf(id);
            if (auto client = Connect(sender.ip)) {
                for (int64_t line = 0; line < kTalkerLines; ++line) {
                    SendLines(*client, sender, 1);
                    WaitUntil([&] { return holdersDone.load(); }, kTalkGapMs);
                }
                client->ShutdownWrite();
                WaitClosedByServer(*client, talkersMs);
            }
        });
    }
    for (std::thread& talker : talkers) talker.join();
    // Their lines wait in the queue behind the holders' pieces, which the display shows at its
    // own pace.
    const uint32_t last = WaitAllShown(firstTalker, kTalkers, kTalkerLines, start, talkersMs);
    holding.join();
    int64_t pieces = 0;
    int64_t shown = 0;
    for (int64_t i = 0; i < holders; ++i) {
        pieces += SenderOf(firstHolder + static_cast<int32_t>(i)).pieces;
        shown += SenderOf(firstHolder + static_cast<int32_t>(i)).shown.load();
    }
    AddNote(std::to_string(holders) + " peers holding " + std::to_string(kHeldBytes / 1024) +
            " KiB of an unended line each: the talkers' lines all shown " + Millis(last) +
            " after the start (target " + Millis(kTalkersTargetMs) + "); " +
            std::to_string(pieces) + " pieces of " + std::to_string(shown / (1024 * 1024)) +
            " MiB shown");
    AddNote("holders closed by the program before they had sent everything: " +
            std::to_string(refused.load()));
}

// The process may hold at most this much more than at its start.
constexpr int64_t kPartialsAllowanceKiB = 1536 * 1024;

}  // namespace

const Scenario burstScenario{"burst", PrepareBurst, RunBurst, 4000, 0};
const Scenario crowdScenario{"crowd", PrepareCrowd, RunCrowd, 4000, 0};
const Scenario multitudeScenario{"multitude", PrepareMultitude, RunMultitude, 4000, 0};
const Scenario partialsScenario{"partials", PreparePartials, RunPartials, 4500,
                                kPartialsAllowanceKiB};
