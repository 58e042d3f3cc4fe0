// For tests only: a bitmap whose pixels a test reads after painting into it.
#pragma once

#include <cstdint>

#include "platform/gui/win32/windows_api.h"

// A top-down bitmap of width x height 32-bit pixels (0x00RRGGBB), compatible with dc; *pixels
// points at its first row. The caller deletes it with DeleteObject.
inline HBITMAP MakeDib(HDC dc, int width, int height, uint32_t** pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<uint32_t*>(bits);
    return bitmap;
}
