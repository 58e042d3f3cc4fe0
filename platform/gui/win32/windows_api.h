// The Windows API as the window layer includes it: the slim set of headers, the W functions
// and UTF-16 throughout, and without the min and max macros that would break std::min and
// std::max. Only files of this folder include it, before any other header of the system's.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

// <windows.h> maps CreateWindow to CreateWindowA or CreateWindowW and CreateMutex to
// CreateMutexA or CreateMutexW by macro, which would rename the window layer's CreateWindow and
// the thread layer's CreateMutex wherever this header comes first. The layer calls the
// W functions by their full names instead.
#undef CreateWindow
#undef CreateMutex

#include <string_view>

#include "platform/text.h"

// The program's text and the system's wide strings are both UTF-16.
inline const wchar_t* Wide(const Text& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string_view Chars(const wchar_t* text, size_t length) {
    return {reinterpret_cast<const char16_t*>(text), length};
}
