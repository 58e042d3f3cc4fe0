// Fuzzes the socket stream's bookkeeping with the line scanning under it, quickly: no thread and
// no receiver, only streams over sockets held in memory (memory_socket.h), read as a connection
// reads them, against the model of line_model.h. It is built without AddressSanitizer, which
// would take more than half its speed; fuzz/run.sh then runs every input it kept once more
// through a build with it.
//
// Tens of thousands of idle streams stay open for the fuzzer's whole life, as in a crowd of
// connections, so that a line's bound is a stream's share of the budget (some 5,000 characters)
// rather than the megabyte of a single stream: lines meet the bound, and span the stream's
// window, within inputs of a few pages. Each input opens up to four streams of its own, which
// the bound shares too, and reads them in turn.
//
// Input: byte 0 holds flags, byte 1 how many of the next bytes give chunk sizes (in which the
// bytes arrive), byte 2 the order of the calls; the rest is what the peers send, split evenly
// among the streams.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/line_model.h"
#include "fuzz/memory_socket.h"
#include "platform/socket_stream.h"

namespace {

// Open streams beside the input's own: with one of its own, a line's bound is exactly
// kPartialShare + kPartialBudget / 32,768, that is 5,120 characters.
constexpr size_t kCrowd = 32'767;

enum Flags : uint8_t {
    kStreamCount = 3,   // Two bits: one to four streams.
    kEndIsReset = 4,    // The peers reset instead of closing in order.
    kArriveOnTest = 8,  // Chunks may arrive during a liveness test.
    kLargeChunks = 16,  // Each chunk-size byte counts in 64-byte units.
    kFails = 32,        // Each connection fails part way, where the order byte says.
};

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// The idle crowd: streams over sockets on which nothing ever arrives, open until the fuzzer ends.
std::vector<Socket> crowdSockets;
std::vector<SocketStream*> crowd;

// One peer's connection: its socket, the stream over it, the lines read so far and the model's.
struct Peer {
    Socket* socket = nullptr;  // Owned by stream.
    SocketStream* stream = nullptr;
    // Every line read so far, back to back, and where each ends, as ReadLines appends them.
    std::string text;
    std::vector<uint32_t> ends;
    std::vector<ModelLine> model;
    bool done = false;
};

// Line i of what peer read.
std::string_view LineOf(const Peer& peer, size_t i) {
    const uint32_t begin = i == 0 ? 0 : peer.ends[i - 1];
    return std::string_view(peer.text).substr(begin, peer.ends[i] - begin);
}

// Reads one look's worth from peer, as the connection reader does, or one line alone, and
// checks what the stream took from the socket against the lines it gave.
void Step(Peer& peer, bool alone) {
    if (!SocketConnected(peer.socket)) {
        peer.done = true;
        return;
    }
    const size_t before = peer.ends.size();
    if (alone) {
        peer.text += ReadLine(peer.stream);
        peer.ends.push_back(static_cast<uint32_t>(peer.text.size()));
    } else {
        ReadLines(peer.stream, peer.text, peer.ends);
    }
    const size_t count = peer.ends.size();
    Require(peer.ends.back() == peer.text.size());
    Require(count > before && count <= peer.model.size());
    // Every byte of the lines that ended has been taken, and none after them: the last line
    // given ended where the socket's taken bytes end, unless it ended with the connection.
    const ModelLine& last = peer.model[count - 1];
    Require(peer.socket->failed || peer.socket->taken == last.end ||
            last.end == peer.socket->bytes.size());
    Require(PartialCharged() >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    crowdSockets.resize(kCrowd);
    for (Socket& socket : crowdSockets) {
        ResetMemorySocket(socket, std::string(), {});
        crowd.push_back(CreateSocketStream(&socket));
    }
    std::atexit([] {
        for (SocketStream* stream : crowd) FreeSocketStream(stream);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const size_t sizeBytes = std::min<size_t>(data[1] % 16, size - 3);
    const uint8_t order = data[2];
    const size_t unit = (flags & kLargeChunks) ? 64 : 1;
    std::vector<size_t> chunks;
    for (size_t i = 0; i < sizeBytes; ++i) chunks.push_back((data[3 + i] + 1u) * unit);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3 + sizeBytes),
                                 size - 3 - sizeBytes);

    const size_t streams = 1 + (flags & kStreamCount);
    std::vector<Socket> sockets(streams);
    std::vector<Peer> peers(streams);
    for (size_t i = 0; i < streams; ++i) {
        const size_t from = bytes.size() * i / streams;
        const size_t to = bytes.size() * (i + 1) / streams;
        ResetMemorySocket(sockets[i], std::string(bytes.substr(from, to - from)), chunks);
        sockets[i].endIsReset = (flags & kEndIsReset) != 0;
        sockets[i].arriveOnTest = (flags & kArriveOnTest) != 0;
        if (flags & kFails) sockets[i].failAt = (to - from) * ((order + 37 * i) % 256) / 256;
        peers[i].socket = &sockets[i];
    }
    for (Peer& peer : peers) peer.stream = CreateSocketStream(peer.socket);
    // Every stream is open now: the bound is what each of them sees while reading.
    const size_t bound = std::min(kLineLimit, kPartialShare + kPartialBudget / (kCrowd + streams));
    for (Peer& peer : peers) peer.model = ModelLines(peer.socket->bytes, bound);

    // The streams in turn, each step a look or a line alone as the order's bits say.
    for (size_t step = 0;; ++step) {
        bool any = false;
        for (Peer& peer : peers) {
            if (peer.done) continue;
            Step(peer, ((order >> (step % 8)) & 1) != 0);
            any = true;
        }
        if (!any) break;
    }

    for (Peer& peer : peers) {
        const size_t count = peer.ends.size();
        if (peer.socket->failed) {
            // The lines whose bytes were all taken came whole; the line going on when the
            // connection failed came as far as it had been taken before the look that failed.
            Require(count >= 1 && count <= peer.model.size());
            for (size_t i = 0; i + 1 < count; ++i) Require(LineOf(peer, i) == peer.model[i].text);
            Require(peer.model[count - 1].text.starts_with(LineOf(peer, count - 1)));
        } else {
            Require(count == peer.model.size());
            for (size_t i = 0; i < count; ++i) Require(LineOf(peer, i) == peer.model[i].text);
        }
        Require(peer.socket->closes == 1);
    }
    // The stream gives back what its unended line cost the budget once it is gone.
    for (Peer& peer : peers) FreeSocketStream(peer.stream);
    for (const Socket& socket : sockets) Require(socket.frees == 1);
    Require(PartialCharged() == 0);
    return 0;
}
