// Text areas: creation, and their views as the text-area operations (text_area.cpp) take them.
#include "platform/gui/text_area.h"

#include "platform/gui/qt/gadget.h"
#include "platform/gui/qt/message_view.h"
#include "platform/gui/text_area_view.h"

Gadget* CreateTextArea(int32_t x, int32_t y, int32_t width, int32_t height, Gadget* parent,
                       int32_t style) {
    QWidget* area = ClientArea(parent);
    if (!area) return nullptr;
    auto gadget = std::make_unique<Gadget>();
    gadget->kind = GadgetKind::TextArea;
    gadget->parent = parent;
    // Owned by its parent widget.
    auto* view = new MessageView(gadget.get(), style, area);
    view->setAccessibleName(QStringLiteral("Messages"));
    // Tab is swallowed like every other key that would change text; this is the way out.
    view->setAccessibleDescription(QString::fromUtf16(kTextAreaDescription));
    view->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    view->show();
    gadget->widget = view;
    return KeepGadget(std::move(gadget));
}

TextAreaView* ViewOfTextArea(Gadget* textArea) {
    if (!textArea || textArea->kind != GadgetKind::TextArea) return nullptr;
    return static_cast<MessageView*>(textArea->widget);
}
