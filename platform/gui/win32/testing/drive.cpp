#include "platform/gui/testing/drive.h"

#include <thread>

#include "platform/gui/win32/clipboard.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_view.h"

namespace {

constexpr ULONGLONG kPopupDeadlineMs = 2000;

}  // namespace

void ResizeWindow(Gadget* window, int32_t width, int32_t height) {
    // The system resizes at once, as the end of a drag of the border does.
    SetWindowPos(window->hwnd, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool FocusGadget(Gadget* gadget) {
    SetForegroundWindow(GetAncestor(gadget->hwnd, GA_ROOT));
    SetFocus(gadget->hwnd);
    return GadgetFocused(gadget);
}

bool GadgetFocused(Gadget* gadget) { return GetFocus() == gadget->hwnd; }

void ClickButton(Gadget* button) { SendMessageW(button->hwnd, BM_CLICK, 0, 0); }

void RightClickTextArea(Gadget* textArea, int32_t x, int32_t y) {
    SendMessageW(textArea->hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    SendMessageW(textArea->hwnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
}

void SelectText(Gadget* textArea, int32_t position, int32_t length) {
    textArea->view->Select(position, position + length);
}

Text SelectedText(Gadget* textArea) {
    // As the user would see it, caught up with every append made so far.
    textArea->view->Flush();
    return textArea->view->SelectedText();
}

void SetClipboardText(const Text& text) { PutOnClipboard(nullptr, text); }

Text ClipboardText() {
    Text text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

Text AsOnClipboard(const Text& text) {
    Text lines;
    for (const char16_t c : text) {
        if (c == u'\n') lines += u'\r';
        lines += c;
    }
    return lines;
}

void ChooseInNextPopup(int32_t index) {
    // The menu's loop runs on the main thread and takes the keys posted to it from here: one
    // Down selects the first entry.
    std::thread([index] {
        const ULONGLONG deadline = GetTickCount64() + kPopupDeadlineMs;
        HWND menu = nullptr;
        while (!(menu = FindWindowW(L"#32768", nullptr)) || !IsWindowVisible(menu)) {
            if (GetTickCount64() > deadline) return;
            Sleep(10);
        }
        auto post = [menu](WPARAM key) { PostMessageW(menu, WM_KEYDOWN, key, 0); };
        const auto entries = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
        if (index < 0 || index >= GetMenuItemCount(entries)) {
            post(VK_ESCAPE);
            return;
        }
        for (int32_t i = 0; i <= index; ++i) post(VK_DOWN);
        post(VK_RETURN);
    }).detach();
}
