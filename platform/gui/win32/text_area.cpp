// Text areas: creation and the operations on their text.
#include "platform/gui/text_area.h"

#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_view.h"

namespace {

MessageView* AsView(Gadget* gadget) {
    if (!gadget || gadget->kind != GadgetKind::TextArea) return nullptr;
    return gadget->view;
}

}  // namespace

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

void AddText(Gadget* textArea, std::u16string_view text) {
    if (MessageView* view = AsView(textArea)) view->Append(text);
}

void ReplaceText(Gadget* textArea, int32_t position, int32_t length, const Text& text,
                 int32_t units) {
    MessageView* view = AsView(textArea);
    if (!view || units != 1) return;
    view->Replace(position, length, text);
}

void CopyTextSelection(Gadget* textArea) {
    if (MessageView* view = AsView(textArea)) view->CopySelection();
}

Text TextAreaText(Gadget* textArea) {
    MessageView* view = AsView(textArea);
    if (!view) return Text();
    view->Flush();
    return view->Store().Text(view->Store().Head(), view->Store().End());
}
