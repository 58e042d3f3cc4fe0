// The main window: creation, maximizing, its client size, its recorded outer rectangle, and what
// the system asks of it (closing, a new dpi, the end of the session).
#include <optional>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/menu_bar_accessible.h"
#include "platform/gui/win32/session_end.h"
#include "platform/gui/window_limits.h"

namespace {

constexpr wchar_t kWindowClass[] = L"HarkenwireWindow";

Gadget* AsWindow(Gadget* gadget) {
    return gadget && gadget->kind == GadgetKind::Window ? gadget : nullptr;
}

// The monitors' rectangles, and their work areas: each monitor less its task bars.
struct Monitors {
    std::vector<LayoutRect> screens;
    std::vector<LayoutRect> workAreas;
};

LayoutRect AsLayoutRect(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Monitors AllMonitors() {
    Monitors monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            if (!GetMonitorInfoW(monitor, &info)) return TRUE;
            auto* found = reinterpret_cast<Monitors*>(list);
            found->screens.push_back(AsLayoutRect(info.rcMonitor));
            found->workAreas.push_back(AsLayoutRect(info.rcWork));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Records the outer rectangle by the rules of WindowX and friends (gadgets.h).
void RecordResize(Gadget* window) {
    if (!IsIconic(window->hwnd)) GetWindowRect(window->hwnd, &window->recorded);
}

void RecordMove(Gadget* window) {
    if (IsIconic(window->hwnd)) return;
    RECT frame;
    GetWindowRect(window->hwnd, &frame);
    if (IsZoomed(window->hwnd)) {
        // The system tells of a maximize as a move and a resize; both are one change to the
        // maximized frame, which is what a maximized window records.
        window->recorded = frame;
        return;
    }
    OffsetRect(&window->recorded, frame.left - window->recorded.left,
               frame.top - window->recorded.top);
}

// Gives the focus back to the gadget that had it, or to the first that takes it.
void FocusInside(Gadget* window) {
    HWND target = window->lastFocus;
    if (!target || !IsWindow(target) || !IsWindowEnabled(target)) {
        target = GetNextDlgTabItem(window->hwnd, nullptr, FALSE);
    }
    if (target && target != window->hwnd) SetFocus(target);
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Gadget* window = reinterpret_cast<Gadget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CLOSE:
            // The window stays until the process ends; the program decides what a close
            // request does.
            RaiseEvent(WindowClose, window, 0);
            return 0;
        case WM_SIZE:
            // Minimizing records nothing, so restoring finds the size, and the gadgets,
            // unchanged.
            if (wParam == SIZE_MINIMIZED) return 0;
            RecordResize(window);
            PlaceChildren(window);
            RaiseEvent(WindowSize, window, 0);
            return 0;
        case WM_MOVE:
            RecordMove(window);
            RaiseEvent(WindowMove, window, 0);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus)) window->lastFocus = focus;
            } else {
                RaiseEvent(WindowActivate, window, 0);
            }
            return 0;
        case WM_SETFOCUS:
            FocusInside(window);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && lParam) {
                Gadget* button = GadgetOf(reinterpret_cast<HWND>(lParam));
                if (button && button->kind == GadgetKind::Button) {
                    RaiseEvent(GadgetAction, button, 0);
                }
            }
            return 0;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyMessageFont(window);
            return 0;
        }
        case WM_QUERYENDSESSION:
            return SessionEndQuery(window);
        case WM_ENDSESSION:
            if (wParam) SessionEnding(window);
            return 0;
        case WM_GETOBJECT:
            if (const std::optional<LRESULT> answer = AnswerMenuBarObject(hwnd, wParam, lParam)) {
                return *answer;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool RegisterWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = ModuleHandle();
        windowClass.hIcon = AppIcon(false);
        windowClass.hIconSm = AppIcon(true);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    return registered;
}

}  // namespace

Gadget* CreateWindow(const Text& title, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!RegisterWindowClass()) return nullptr;
    const Monitors monitors = AllMonitors();
    const LayoutRect outer = WithinReach(
        WithinWindowSystem({x, y, width, height}, monitors.screens), monitors.workAreas);
    // A menu bar with one item with empty text, which only takes its row.
    HMENU bar = ::CreateMenu();
    AppendMenuW(bar, MF_STRING, 0, L"");
    HWND hwnd = CreateWindowExW(0, kWindowClass, Wide(title), WS_OVERLAPPEDWINDOW, outer.x, outer.y,
                                outer.width, outer.height, nullptr, bar, ModuleHandle(), nullptr);
    if (!hwnd) {
        DestroyMenu(bar);
        return nullptr;
    }
    auto gadget = std::make_unique<Gadget>();
    gadget->kind = GadgetKind::Window;
    gadget->hwnd = hwnd;
    // The rectangle asked for is the one recorded at creation.
    gadget->recorded = {outer.x, outer.y, outer.x + outer.width, outer.y + outer.height};
    Gadget* window = KeepGadget(std::move(gadget));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return window;
}

void MaximizeWindow(Gadget* window) {
    if (AsWindow(window)) ShowWindow(window->hwnd, SW_MAXIMIZE);
}

int32_t ClientWidth(Gadget* window) {
    RECT client{};
    if (AsWindow(window)) GetClientRect(window->hwnd, &client);
    return client.right - client.left;
}

int32_t ClientHeight(Gadget* window) {
    RECT client{};
    if (AsWindow(window)) GetClientRect(window->hwnd, &client);
    return client.bottom - client.top;
}

int32_t WindowX(Gadget* window) { return AsWindow(window) ? window->recorded.left : 0; }

int32_t WindowY(Gadget* window) { return AsWindow(window) ? window->recorded.top : 0; }

int32_t WindowWidth(Gadget* window) {
    return AsWindow(window) ? window->recorded.right - window->recorded.left : 0;
}

int32_t WindowHeight(Gadget* window) {
    return AsWindow(window) ? window->recorded.bottom - window->recorded.top : 0;
}

int32_t WindowMaximized(Gadget* window) {
    return AsWindow(window) && IsZoomed(window->hwnd) && !IsIconic(window->hwnd) ? 1 : 0;
}
