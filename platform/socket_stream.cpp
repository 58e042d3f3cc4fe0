#include "platform/socket_stream.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// How much of what has arrived one look takes in: the lines that end within it cost one peek
// and one receive together; a longer line costs one peek and one receive per window. A stream
// starts with a small window; one whose look filled it is busy, and its window grows once, while
// the grown windows fit their budget. A busy sender so costs a few system calls per 64 KiB, and
// the bytes it frees at once let its TCP window open wide again, where a small window kept it
// trickling; an idle or slow one costs the small window only.
constexpr int32_t kFirstWindowBytes = 8 * 1024;
constexpr int32_t kBusyWindowBytes = 64 * 1024;
// What the grown windows of all open streams may take beyond their first size: 256 busy ones.
constexpr int64_t kGrownWindowBudget = 256 * (kBusyWindowBytes - kFirstWindowBytes);

struct SocketFree {
    void operator()(Socket* socket) const { FreeSocket(socket); }
};

// What the open streams keep of unended lines, and how many streams share the budget.
std::atomic<int64_t> partialCharged{0};
// What the grown windows take beyond their first size.
std::atomic<int64_t> windowsGrown{0};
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
    // What the last look saw; the receive writes the same bytes over it. Left uninitialised, so
    // that only the bytes a look writes take memory.
    int32_t windowBytes = kFirstWindowBytes;
    std::unique_ptr<char[]> window = std::make_unique_for_overwrite<char[]>(kFirstWindowBytes);
    bool windowFilled = false;  // The last look filled the window.
    std::string partial;        // The line going on: the bytes taken before it ended.
    int64_t charged = 0;        // What partial costs the budget: its characters past kPartialShare.
    std::vector<size_t> seenEnds;  // Where in the window each line of the last look ended.

    SocketStream() { openStreams.fetch_add(1, std::memory_order_relaxed); }
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;
    ~SocketStream() {
        windowsGrown.fetch_sub(windowBytes - kFirstWindowBytes, std::memory_order_relaxed);
        partialCharged.fetch_sub(charged, std::memory_order_relaxed);
        openStreams.fetch_sub(1, std::memory_order_relaxed);
    }
};

namespace {

// Hands over the line going on, as it stands, as the last of the lines in text and ends, and
// gives back what it cost the budget.
void TakePartial(SocketStream* stream, std::string& text, std::vector<uint32_t>& ends) {
    text += stream->partial;
    ends.push_back(static_cast<uint32_t>(text.size()));
    // A short line's room is kept for the next look's first line; a long one's is given back,
    // so that an idle stream does not keep the most it ever held.
    if (stream->partial.capacity() > kPartialShare) {
        stream->partial = std::string();
    } else {
        stream->partial.clear();
    }
    partialCharged.fetch_sub(stream->charged, std::memory_order_relaxed);
    stream->charged = 0;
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

// Grows the window of a stream whose last look filled it, if the budget allows: between looks,
// since a look's lines point into it.
void GrowWindowIfBusy(SocketStream* stream) {
    if (!stream->windowFilled || stream->windowBytes == kBusyWindowBytes) return;
    constexpr int64_t more = kBusyWindowBytes - kFirstWindowBytes;
    if (windowsGrown.fetch_add(more, std::memory_order_relaxed) + more > kGrownWindowBudget) {
        windowsGrown.fetch_sub(more, std::memory_order_relaxed);
        return;
    }
    stream->window = std::make_unique_for_overwrite<char[]>(kBusyWindowBytes);
    stream->windowBytes = kBusyWindowBytes;
}

// Takes the first count bytes that the last look saw out of the socket, where they still are.
// Returns how many it took: fewer only when the connection failed meanwhile.
size_t Consume(SocketStream* stream, size_t count) {
    size_t taken = 0;
    while (taken < count) {
        const int32_t received = ReceiveSocket(stream->socket.get(), stream->window.get() + taken,
                                               static_cast<int32_t>(count - taken));
        if (received <= 0) break;
        taken += static_cast<size_t>(received);
    }
    return taken;
}

// Appends to text and ends the lines that end in one look at the socket, at most maxLines of
// them, and takes their bytes; blocks until one has ended or the connection has. See the header.
// The first line of a look continues what the looks before kept, so it gathers in partial; the
// others go straight into text.
void ReadEndedLines(SocketStream* stream, std::string& text, std::vector<uint32_t>& ends,
                    size_t maxLines) {
    const size_t first = ends.size();
    const size_t textStart = text.size();
    for (;;) {
        GrowWindowIfBusy(stream);
        const int32_t peeked =
            PeekSocket(stream->socket.get(), stream->window.get(), stream->windowBytes);
        if (peeked <= 0) {
            TakePartial(stream, text, ends);
            return;
        }
        stream->windowFilled = peeked == stream->windowBytes;
        const std::string_view seen(stream->window.get(), static_cast<size_t>(peeked));
        const size_t bound = LineBound();
        stream->seenEnds.clear();
        const size_t held = stream->partial.size();  // Kept from the looks before this one.
        size_t used = 0;  // Bytes of seen that belong to lines that ended.
        if (held >= bound) {
            // The budget's share shrank below what this line already holds: cut it here.
            TakePartial(stream, text, ends);
            stream->seenEnds.push_back(used);
        } else {
            const LineScan scan = ScanLine(seen, stream->partial, bound);
            if (scan.ended) {
                used = scan.consumed;
                stream->seenEnds.push_back(used);
                text.reserve(text.size() + stream->partial.size() + seen.size() - used);
                TakePartial(stream, text, ends);
            }
        }
        while (ends.size() > first && ends.size() - first < maxLines && used < seen.size()) {
            const size_t start = text.size();
            const LineScan scan = ScanLine(seen.substr(used), text, start + bound);
            if (!scan.ended) {
                // The rest is a line that has not ended: left in the socket.
                text.resize(start);
                break;
            }
            used += scan.consumed;
            stream->seenEnds.push_back(used);
            ends.push_back(static_cast<uint32_t>(text.size()));
        }

        if (ends.size() > first) {
            const size_t taken = Consume(stream, used);
            if (taken < used) {
                // Only lines whose bytes were all taken count; the connection is over anyway.
                size_t kept = 0;
                while (kept < stream->seenEnds.size() && stream->seenEnds[kept] <= taken) ++kept;
                ends.resize(first + kept);
                text.resize(kept == 0 ? textStart : ends.back());
                if (kept == 0) ends.push_back(static_cast<uint32_t>(text.size()));
            }
            return;
        }
        // Nothing ended in this look: the line going on is taken and kept to wait for more.
        if (Consume(stream, seen.size()) < seen.size()) {
            // Only bytes taken from the socket belong to the line; it ends with the connection.
            stream->partial.resize(held);
            TakePartial(stream, text, ends);
            return;
        }
        if (!ChargePartial(stream)) {
            TakePartial(stream, text, ends);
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

std::string ReadLine(SocketStream* stream) {
    std::string line;
    std::vector<uint32_t> ends;
    ReadEndedLines(stream, line, ends, 1);
    return line;
}

void ReadLines(SocketStream* stream, std::string& text, std::vector<uint32_t>& ends) {
    ReadEndedLines(stream, text, ends, std::numeric_limits<size_t>::max());
}

int64_t PartialCharged() { return partialCharged.load(std::memory_order_relaxed); }

void FreeSocketStream(SocketStream* stream) { delete stream; }
