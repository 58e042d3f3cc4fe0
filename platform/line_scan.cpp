#include "platform/line_scan.h"

#include <algorithm>
#include <cstring>

namespace {

// Returns the offset of the first byte of value in data[0, size), or size when there is none.
size_t Find(const char* data, size_t size, char value) {
    const void* found = std::memchr(data, value, size);
    return found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
}

}  // namespace

LineScan ScanLine(std::string_view chunk, std::string& out, size_t limit) {
    // Where the line ends in this chunk, if it does; then its characters in one go, by the
    // quick path when it holds no carriage return.
    const char* bytes = chunk.data();
    size_t end = Find(bytes, chunk.size(), '\n');
    end = Find(bytes, end, '\0');
    const size_t room = limit - out.size();
    const size_t count = std::min(end, room);
    size_t written = 0;
    size_t i = 0;
    if (Find(bytes, count, '\r') == count) {
        out.append(bytes, count);
        written = count;
        i = count;
    } else {
        for (; i < end && written < room; ++i) {
            if (bytes[i] != '\r') {
                out.push_back(bytes[i]);
                ++written;
            }
        }
    }
    if (written == room) return {i, true};  // The bound ends the line after its last character.
    if (end < chunk.size()) return {end + 1, true};
    return {chunk.size(), false};
}
