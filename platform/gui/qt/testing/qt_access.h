// For tests only: the Qt widgets behind gadgets, so that a test can drive them with QTest.
#pragma once

#include <QWidget>

#include "platform/gui/qt/gadget.h"
#include "platform/gui/qt/message_view.h"

// The widget of a gadget: a window's top-level widget, a text area's view, a button.
inline QWidget* GadgetWidget(Gadget* gadget) { return gadget ? gadget->widget : nullptr; }

// The widget that holds a window's gadgets, below its menu bar.
inline QWidget* WindowClient(Gadget* window) { return ClientArea(window); }

// A text area's view, caught up with every append made so far. Mouse events go to its
// viewport().
inline MessageView* TextAreaView(Gadget* textArea) {
    if (!textArea || textArea->kind != GadgetKind::TextArea) return nullptr;
    auto* view = static_cast<MessageView*>(textArea->widget);
    view->Flush();
    return view;
}
