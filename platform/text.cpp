/*
 * Converts between Text and other strings one character at a time. It formats an int32_t in
 * decimal, maps Latin-1 bytes to characters and back, and copies wide strings to and from Text
 * with no encoding step.
 */
#include "platform/text.h"

Text IntText(int32_t value) {
    // Work in 64 bits so that the most negative value has a magnitude.
    int64_t magnitude = value;
    const bool negative = magnitude < 0;
    if (negative) magnitude = -magnitude;
    // Ten digits cover 2147483648, the largest magnitude. Digits go in least significant first and
    // are reversed into text: -305 gives 5, 0, 3 and then "-305".
    char16_t digits[12];
    int count = 0;
    // A do-while writes one digit even for zero, giving "0".
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    Text text;
    text.reserve(count + 1);
    if (negative) text.push_back(u'-');
    while (count > 0) text.push_back(digits[--count]);
    return text;
}

Text Latin1Text(std::string_view bytes) {
    Text text(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

std::string Latin1Bytes(const Text& text) {
    std::string bytes(text.size(), '\0');
    // Characters above 255 lose their high bits: U+0141 becomes byte 0x41.
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
    return bytes;
}

std::wstring WideText(const Text& text) { return std::wstring(text.begin(), text.end()); }

Text TextFromWide(const wchar_t* text) {
    if (text == nullptr) return {};
    const std::wstring_view wide(text);
    Text converted(wide.size(), u'\0');
    for (size_t i = 0; i < wide.size(); ++i) converted[i] = static_cast<char16_t>(wide[i]);
    return converted;
}
