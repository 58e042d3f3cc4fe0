/*
 * Test helpers that find a visible standard dialog box (class "#32770") by the text it shows, read
 * its parts and press its OK button. SeeBox and PressBoxOk each poll for the box through FindBox,
 * so a box that is not up yet still counts if it shows within kBoxDeadlineMs. Because a shown box
 * runs its own loop on the main thread, AnswerBoxWhenShown must be called before the call that
 * shows the box. It starts a thread that reads and then presses the box and stores the reading in
 * answered, which AnsweredBox returns after joining that thread.
 */
#include "platform/gui/testing/box_drive.h"

#include <thread>

#include "platform/gui/win32/gadget.h"

namespace {

constexpr ULONGLONG kBoxDeadlineMs = 3000;

// Written by the answering thread; AnsweredBox reads it only after the join.
SeenBox answered;
std::thread answerer;

// The visible message box that shows text, and its OK button.
struct Box {
    HWND window = nullptr;
    HWND ok = nullptr;
};

// The parts of a message box: its static text, its icon and its buttons.
struct BoxParts {
    Text text;
    HICON icon = nullptr;
    int32_t buttons = 0;
    HWND ok = nullptr;
};

// Walks the box's direct children and skips hidden ones. A Static with the SS_ICON style gives the
// icon, and any other Static with text gives the text, the last such one winning. Every Button
// counts, and the one whose ID is IDOK is the OK button. Texts beyond 255 characters are cut.
BoxParts PartsOf(HWND box) {
    BoxParts parts;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        wchar_t chars[256] = {};
        GetWindowTextW(child, chars, 256);
        wchar_t kind[32] = {};
        GetClassNameW(child, kind, 32);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (lstrcmpiW(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
            parts.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        } else if (lstrcmpiW(kind, L"Static") == 0 && chars[0]) {
            parts.text = TextFromWide(chars);
        } else if (lstrcmpiW(kind, L"Button") == 0) {
            ++parts.buttons;
            if (GetDlgCtrlID(child) == IDOK) parts.ok = child;
        }
    }
    return parts;
}

// Polls, with a deadline, for the visible box that shows text; the box may be any thread's.
HWND FindBox(const Text& text) {
    const ULONGLONG deadline = GetTickCount64() + kBoxDeadlineMs;
    for (;;) {
        for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); box;
             box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
            if (IsWindowVisible(box) && PartsOf(box).text == text) return box;
        }
        // The deadline is checked after a full pass, so even a box that is already up is found
        // after at least one scan.
        if (GetTickCount64() > deadline) return nullptr;
        Sleep(20);
    }
}

BoxIcon IconOf(HICON icon) {
    // Compares handles with the stock icons loaded without a module, so a box with any other icon,
    // or with none, reads as Other.
    if (icon && icon == LoadIconW(nullptr, IDI_INFORMATION)) return BoxIcon::Information;
    if (icon && icon == LoadIconW(nullptr, IDI_WARNING)) return BoxIcon::Warning;
    return BoxIcon::Other;
}

}  // namespace

SeenBox SeeBox(const Text& text) {
    SeenBox seen;
    HWND box = FindBox(text);
    if (!box) return seen;
    const BoxParts parts = PartsOf(box);
    seen.found = true;
    wchar_t caption[64] = {};
    GetWindowTextW(box, caption, 64);
    seen.caption = TextFromWide(caption);
    seen.text = parts.text;
    seen.icon = IconOf(parts.icon);
    seen.buttons = parts.buttons;
    seen.ok = parts.ok != nullptr;
    seen.onTop = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    const HWND owner = GetWindow(box, GW_OWNER);
    Gadget* main = MainWindowGadget();
    seen.owned = owner != nullptr;
    // owned reports any owner, but owner is set only when that owner is the main window.
    if (main && owner == main->hwnd) seen.owner = main;
    seen.mainWindowBlocked = main && WindowBlocked(main);
    return seen;
}

void PressBoxOk(const Text& text) {
    HWND box = FindBox(text);
    if (!box) return;
    if (HWND ok = PartsOf(box).ok) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    }
}

void AnswerBoxWhenShown(const Text& text) {
    // Reset first, so a box that never shows reads as not found.
    answered = SeenBox();
    // The main thread is inside the box's own loop meanwhile: another thread answers.
    answerer = std::thread([text] {
        answered = SeeBox(text);
        PressBoxOk(text);
    });
}

SeenBox AnsweredBox() {
    if (answerer.joinable()) answerer.join();
    return answered;
}

// A disabled window counts as blocked, which is how a modal box leaves its owner.
bool WindowBlocked(Gadget* window) { return !IsWindowEnabled(window->hwnd); }
