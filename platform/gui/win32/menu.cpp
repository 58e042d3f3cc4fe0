// Menus made of entries, shown as popup menus at the mouse pointer.
#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"

namespace {

// A menu shows "&" as the underline of the next letter; "&&" shows one "&".
Text MenuLabel(const Text& text) {
    Text label;
    for (char16_t c : text) {
        if (c == u'&') label.push_back(u'&');
        label.push_back(c);
    }
    return label;
}

}  // namespace

Gadget* CreateMenu(const Text& text, int32_t tag, Gadget* parent) {
    if (parent && parent->kind != GadgetKind::Menu) return nullptr;
    auto gadget = std::make_unique<Gadget>();
    gadget->kind = GadgetKind::Menu;
    gadget->parent = parent;
    gadget->text = text;
    gadget->tag = tag;
    return KeepGadget(std::move(gadget));
}

void PopupWindowMenu(Gadget* window, Gadget* menu) {
    if (!menu || menu->kind != GadgetKind::Menu) return;
    if (!window || window->kind != GadgetKind::Window) window = MainWindowGadget();
    if (!window) return;
    FlushAllTextAreas();
    // Built afresh for each showing and gone when it closes. Item ids count from 1, since the
    // menu gives 0 when it closes without a choice.
    HMENU popup = CreatePopupMenu();
    UINT_PTR id = 1;
    for (Gadget* entry : menu->children) {
        AppendMenuW(popup, MF_STRING, id++, Wide(MenuLabel(entry->text)));
    }
    POINT pointer{};
    GetCursorPos(&pointer);
    // A popup menu closes on a click elsewhere only while its owner is the foreground window;
    // the null message afterwards lets the next click after the menu reach its target.
    SetForegroundWindow(window->hwnd);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       pointer.x, pointer.y, 0, window->hwnd, nullptr));
    PostMessageW(window->hwnd, WM_NULL, 0, 0);
    DestroyMenu(popup);
    if (chosen == 0 || chosen > menu->children.size()) return;
    const Gadget* entry = menu->children[chosen - 1];
    RaiseEvent(MenuAction, entry, entry->tag);
}
