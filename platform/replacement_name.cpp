/*
 * Builds and parses replacement names: the path, ".", a process id, "-", a serial and ".tmp".
 * IsReplacementName splits such a name back apart and gives the id.
 */
#include "platform/replacement_name.h"

#include <charconv>
#include <string>
#include <string_view>

Text ReplacementName(const Text& path, int32_t process, uint32_t serial) {
    return path + u"." + IntText(process) + u"-" + Latin1Text(std::to_string(serial)) + u".tmp";
}

bool IsReplacementName(const Text& name, const Text& base, int32_t& process) {
    constexpr std::u16string_view kSuffix = u".tmp";
    // The length check leaves at least one character between base's "." and ".tmp": base "a" with
    // name "a.12-3.tmp" leaves the middle "12-3".
    if (name.size() <= base.size() + 1 + kSuffix.size() || !name.starts_with(base) ||
        name[base.size()] != u'.' || !name.ends_with(kSuffix)) {
        return false;
    }
    const std::u16string_view wideMiddle = std::u16string_view(name).substr(
        base.size() + 1, name.size() - base.size() - 1 - kSuffix.size());
    // Digits and "-" only, so the byte form is the same text.
    std::string middle;
    for (const char16_t c : wideMiddle) {
        if ((c < u'0' || c > u'9') && c != u'-') return false;
        middle.push_back(static_cast<char>(c));
    }
    const char* const end = middle.data() + middle.size();
    // from_chars stops at the dash and accepts a leading "-", so "-5-3" parses; the final process
    // > 0 then rejects negative and zero ids.
    const auto [dash, idError] = std::from_chars(middle.data(), end, process);
    if (idError != std::errc() || dash == end || *dash != '-' || dash + 1 == end) return false;
    uint64_t serial = 0;
    const auto [rest, serialError] = std::from_chars(dash + 1, end, serial);
    return serialError == std::errc() && rest == end && process > 0;
}
