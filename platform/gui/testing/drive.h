// For tests only: acting on gadgets as a user would, for tests outside the window layer that
// must not see the window system; each system's window layer implements it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/gui/gadgets.h"
#include "platform/text.h"

// Gives the window an outer frame of width x height, as the user's dragging of its border
// does, and returns once its client area has the new size (or after a deadline).
void ResizeWindow(Gadget* window, int32_t width, int32_t height);

// Clicks a push button with the left mouse button.
void ClickButton(Gadget* button);

// Brings the gadget's window to the front and gives the gadget the keyboard focus, as a click
// would; returns whether it has the focus, after a deadline at the most.
bool FocusGadget(Gadget* gadget);

// Whether the gadget has the keyboard focus.
bool GadgetFocused(Gadget* gadget);

// Presses and releases the right mouse button at x, y of a text area.
void RightClickTextArea(Gadget* textArea, int32_t x, int32_t y);

// Selects length characters of a text area from position.
void SelectText(Gadget* textArea, int32_t position, int32_t length);

// Returns the characters a text area has selected.
Text SelectedText(Gadget* textArea);

// Puts text on the clipboard, and returns what the clipboard holds.
void SetClipboardText(const Text& text);
Text ClipboardText();

// Text with line feeds as this system's clipboard holds it: with its own line breaks.
Text AsOnClipboard(const Text& text);

// Once the next popup menu has opened, chooses its entry at index (0 first); gives up after a
// deadline, closing the menu.
void ChooseInNextPopup(int32_t index);
