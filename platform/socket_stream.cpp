#include "platform/socket_stream.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// How much of what has arrived one look takes in: the lines that end within it cost one peek
// and one receive together; a longer line costs one peek and one receive per window.
constexpr int32_t kWindowBytes = 8 * 1024;

struct SocketFree {
    void operator()(Socket* socket) const { FreeSocket(socket); }
};

// What the open streams keep of unended lines, and how many streams share the budget.
std::atomic<int64_t> partialCharged{0};
std::atomic<int64_t> openStreams{0};

// Returns the longest a line may grow now: the bound, or a stream's part of the budget when
// many streams are open.
size_t LineBound() {
    const int64_t streams = std::max<int64_t>(openStreams.load(std::memory_order_relaxed), 1);
    return std::min(kLineLimit, kPartialShare + kPartialBudget / static_cast<size_t>(streams));
}

}  // namespace

struct SocketStream {
    std::unique_ptr<Socket, SocketFree> socket;
    // What the last look saw; the receive writes the same bytes over it.
    std::vector<char> window = std::vector<char>(kWindowBytes);
    Text partial;              // The line going on: characters of bytes taken before it ended.
    int64_t charged = 0;       // What partial costs the budget: its characters past kPartialShare.
    std::vector<size_t> ends;  // Where in the window each line of the last look ended.

    SocketStream() { openStreams.fetch_add(1, std::memory_order_relaxed); }
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;
    ~SocketStream() {
        partialCharged.fetch_sub(charged, std::memory_order_relaxed);
        openStreams.fetch_sub(1, std::memory_order_relaxed);
    }
};

namespace {

// Hands over the line going on, as it stands, and gives back what it cost the budget.
Text TakePartial(SocketStream* stream) {
    Text line = std::move(stream->partial);
    stream->partial.clear();
    partialCharged.fetch_sub(stream->charged, std::memory_order_relaxed);
    stream->charged = 0;
    return line;
}

// Charges the budget for the line going on as it stands now. Returns false, charging nothing
// more, when the budget is spent.
bool ChargePartial(SocketStream* stream) {
    const auto length = static_cast<int64_t>(stream->partial.size());
    const int64_t owed = std::max<int64_t>(length - static_cast<int64_t>(kPartialShare), 0);
    const int64_t more = owed - stream->charged;
    if (more <= 0) return true;
    if (partialCharged.fetch_add(more, std::memory_order_relaxed) + more >
        static_cast<int64_t>(kPartialBudget)) {
        partialCharged.fetch_sub(more, std::memory_order_relaxed);
        return false;
    }
    stream->charged = owed;
    return true;
}

// Takes the first count bytes that the last look saw out of the socket, where they still are.
// Returns how many it took: fewer only when the connection failed meanwhile.
size_t Consume(SocketStream* stream, size_t count) {
    size_t taken = 0;
    while (taken < count) {
        const int32_t received = ReceiveSocket(stream->socket.get(), stream->window.data() + taken,
                                               static_cast<int32_t>(count - taken));
        if (received <= 0) break;
        taken += static_cast<size_t>(received);
    }
    return taken;
}

// Appends to lines the lines that end in one look at the socket, at most maxLines of them, and
// takes their bytes; blocks until one has ended or the connection has. See the header.
void ReadEndedLines(SocketStream* stream, std::vector<Text>& lines, size_t maxLines) {
    const size_t first = lines.size();
    for (;;) {
        const int32_t peeked =
            PeekSocket(stream->socket.get(), stream->window.data(), kWindowBytes);
        if (peeked <= 0) {
            lines.push_back(TakePartial(stream));
            return;
        }
        const std::string_view seen(stream->window.data(), static_cast<size_t>(peeked));
        const size_t bound = LineBound();
        stream->ends.clear();
        const size_t held = stream->partial.size();  // Kept from the looks before this one.
        size_t used = 0;  // Bytes of seen that belong to lines that ended.
        while (lines.size() - first < maxLines) {
            if (stream->partial.size() >= bound) {
                // The budget's share shrank below what this line already holds: cut it here.
                lines.push_back(TakePartial(stream));
                stream->ends.push_back(used);
                continue;
            }
            if (used == seen.size()) break;
            const size_t before = stream->partial.size();
            const LineScan scan = ScanLine(seen.substr(used), stream->partial, bound);
            if (!scan.ended) {
                // The rest is a line that has not ended: left in the socket, unless nothing
                // ended in this look, when it is taken and kept to wait for more.
                if (lines.size() > first) stream->partial.resize(before);
                break;
            }
            used += scan.consumed;
            stream->ends.push_back(used);
            lines.push_back(TakePartial(stream));
        }

        if (lines.size() > first) {
            const size_t taken = Consume(stream, used);
            if (taken < used) {
                // Only lines whose bytes were all taken count; the connection is over anyway.
                size_t kept = 0;
                while (kept < stream->ends.size() && stream->ends[kept] <= taken) ++kept;
                lines.resize(first + kept);
                TakePartial(stream);
                if (kept == 0) lines.emplace_back();
            }
            return;
        }
        if (Consume(stream, seen.size()) < seen.size()) {
            // Only bytes taken from the socket belong to the line; it ends with the connection.
            stream->partial.resize(held);
            lines.push_back(TakePartial(stream));
            return;
        }
        if (!ChargePartial(stream)) {
            lines.push_back(TakePartial(stream));
            return;
        }
    }
}

}  // namespace

SocketStream* CreateSocketStream(Socket* socket) {
    auto stream = std::make_unique<SocketStream>();
    stream->socket.reset(socket);
    return stream.release();
}

Text ReadLine(SocketStream* stream) {
    std::vector<Text> lines;
    ReadEndedLines(stream, lines, 1);
    return std::move(lines.front());
}

void ReadLines(SocketStream* stream, std::vector<Text>& lines) {
    ReadEndedLines(stream, lines, std::numeric_limits<size_t>::max());
}

int64_t PartialCharged() { return partialCharged.load(std::memory_order_relaxed); }

void FreeSocketStream(SocketStream* stream) { delete stream; }
