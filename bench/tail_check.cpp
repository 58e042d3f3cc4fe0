#include "bench/tail_check.h"

#include <map>
#include <string_view>

#include "bench/sender.h"

bool TailIsComplete(const Text& text, int clients, uint64_t last) {
    std::map<int, uint64_t> latest;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(u'\n', start);
        if (end == Text::npos || end - start != kDisplayLineChars - 1) return false;
        const LineFields fields = ParseMessage(
            std::u16string_view(text).substr(start + kDisplayPrefixChars, kMessageChars));
        if (!fields.ok || text.compare(start, kDisplayPrefixChars, u"[From 127.0.0.1]\t") != 0) {
            return false;
        }
        auto seen = latest.find(fields.client);
        // A client's first line may have any seq; each later one must be the next.
        if (seen != latest.end() && fields.seq != seen->second + 1) return false;
        latest[fields.client] = fields.seq;
        start = end + 1;
    }
    if (latest.empty()) return false;
    for (const auto& [client, seq] : latest) {
        if (client < 0 || client >= clients || seq != last) return false;
    }
    return true;
}
