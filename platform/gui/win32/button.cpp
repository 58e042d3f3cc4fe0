// Push buttons: the system's own, so that they look and answer the keyboard as every other
// button on the desktop. A press reaches the window as BN_CLICKED (window.cpp).
#include <algorithm>

#include "platform/gui/win32/gadget.h"

Gadget* CreateButton(const Text& label, int32_t x, int32_t y, int32_t width, int32_t height,
                     Gadget* parent) {
    if (!parent || parent->kind != GadgetKind::Window) return nullptr;
    HWND hwnd = CreateWindowExW(
        0, L"BUTTON", Wide(label), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y,
        std::max(width, 0), std::max(height, 0), parent->hwnd, nullptr, ModuleHandle(), nullptr);
    if (!hwnd) return nullptr;
    SendMessageW(hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(MessageFont(GetDpiForWindow(parent->hwnd))), FALSE);
    auto gadget = std::make_unique<Gadget>();
    gadget->kind = GadgetKind::Button;
    gadget->hwnd = hwnd;
    gadget->parent = parent;
    gadget->text = label;
    return KeepGadget(std::move(gadget));
}
