// For tests only: the notification box as its user meets it, so that its contract tests run
// unchanged on every system; each system's window layer implements it.
#pragma once

#include <cstdint>

#include "platform/gui/gadgets.h"
#include "platform/text.h"

enum class BoxIcon { Other, Information, Warning };

// What a notification box showed, taken while it was open.
struct SeenBox {
    bool found = false;
    Text caption;
    Text text;
    BoxIcon icon = BoxIcon::Other;
    int32_t buttons = 0;             // the buttons the user can press
    bool ok = false;                 // one of them is OK
    bool onTop = false;              // kept above other windows
    bool owned = false;              // it belongs to a window
    Gadget* owner = nullptr;         // the main window, when the box belongs to it
    bool mainWindowBlocked = false;  // the main window took no input meanwhile
};

// Waits, with a deadline, for a visible box that shows text, and returns what it shows; found
// is false when none came. Main thread.
SeenBox SeeBox(const Text& text);

// Presses the OK button of the visible box that shows text, as the user would. Main thread.
void PressBoxOk(const Text& text);

// For a box the main thread is about to show, which keeps it until the box closes: once a box
// that shows text is open, notes what it shows and presses its OK button; returns at once.
// AnsweredBox returns what was seen, after a deadline when no box came. Main thread.
void AnswerBoxWhenShown(const Text& text);
SeenBox AnsweredBox();

// Whether a box keeps the user from the window now.
bool WindowBlocked(Gadget* window);
