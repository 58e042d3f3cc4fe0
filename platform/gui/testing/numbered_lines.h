// For tests only: text of many lines, each telling its number.
#pragma once

#include <cstdio>

#include "platform/text.h"

// Numbered lines of 40 characters, line feed included, from line first on: "line 000000012",
// filled with dots.
inline Text NumberedLines(int first, int count) {
    Text text;
    text.reserve(static_cast<size_t>(count) * 40);
    for (int i = first; i < first + count; ++i) {
        char number[16];
        const int length = std::snprintf(number, sizeof(number), "line %09d", i);
        Text line(number, number + length);
        line.resize(39, u'.');
        text += line;
        text += u'\n';
    }
    return text;
}
