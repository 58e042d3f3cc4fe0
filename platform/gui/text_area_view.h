// What each system's message view gives the text-area operations, which text_area.cpp writes
// once over the view's model (it is compiled into the window layer of the system built). Main
// thread only.
#pragma once

#include "platform/gui/gadgets.h"
#include "view/view_model.h"

// The model behind a text area's view, as it stands, or null when the gadget is no text area.
view::ViewModel* TextAreaModel(Gadget* textArea);

// Catches a text area's view up with its model: the font measured if need be, appends flushed,
// and what the model asks of the system applied.
void CatchUpTextArea(Gadget* textArea);

// Gives a text area the keyboard focus.
void GiveTextAreaFocus(Gadget* textArea);
