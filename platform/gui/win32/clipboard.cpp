#include "platform/gui/win32/clipboard.h"

#include <cstring>

#include "view/view_units.h"

namespace {

// Another program may hold the clipboard open for a moment, and on a busy machine for longer;
// half a second of tries outlasts that, where a copy that gave up sooner would leave the
// clipboard as it was without a word.
constexpr int kOpenTries = 50;
constexpr DWORD kOpenRetryMs = 10;

bool OpenClipboardSoon(HWND owner) {
    for (int i = 0; i < kOpenTries; ++i) {
        if (OpenClipboard(owner)) return true;
        Sleep(kOpenRetryMs);
    }
    return false;
}

}  // namespace

bool PutOnClipboard(HWND owner, std::u16string_view text) {
    const std::u16string windowsText = view::WithCrLf(text);
    const size_t bytes = (windowsText.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    void* target = GlobalLock(memory);
    std::memcpy(target, windowsText.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboardSoon(owner)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once set, the memory belongs to the clipboard.
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!taken) GlobalFree(memory);
    return taken;
}
