// Text areas: creation, and their views as the text-area operations (text_area.cpp) take them.
#include "platform/gui/text_area.h"

#include "platform/gui/text_area_view.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_view.h"

Gadget* CreateTextArea(int32_t x, int32_t y, int32_t width, int32_t height, Gadget* parent,
                       int32_t style) {
    if (!parent || parent->kind != GadgetKind::Window || !RegisterMessageViewClass()) {
        return nullptr;
    }
    auto gadget = std::make_unique<Gadget>();
    gadget->kind = GadgetKind::TextArea;
    gadget->parent = parent;
    MessageView* view = KeepView(
        std::make_unique<MessageView>(gadget.get(), parent->hwnd, x, y, width, height, style));
    if (!view->Window()) return nullptr;
    gadget->hwnd = view->Window();
    gadget->view = view;
    Gadget* kept = KeepGadget(std::move(gadget));
    // The window had nothing to give the focus to when it was activated.
    if (GetFocus() == parent->hwnd) SetFocus(kept->hwnd);
    return kept;
}

TextAreaView* ViewOfTextArea(Gadget* textArea) {
    if (!textArea || textArea->kind != GadgetKind::TextArea) return nullptr;
    return textArea->view;
}
