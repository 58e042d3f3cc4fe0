// The main thread's window objects, made by start-up and kept until the process ends. Only the
// main thread touches them.
#pragma once

#include <optional>

#include "platform/gui/gadgets.h"
#include "platform/thread.h"
#include "settings/settings.h"

extern Gadget* window;         // The main window; null until start-up made it.
extern Gadget* textArea;       // The message view.
extern Gadget* clearButton;    // "Clear messages".
extern Gadget* exitButton;     // "Exit".
extern Gadget* clipboardMenu;  // The popup menu of the message view.
extern Thread* serverThread;   // The listener thread.
extern Timer* tickTimer;       // The 100 Hz timer whose ticks show the queued lines.

// Returns the main window's outer rectangle and whether it is maximized (1 or 0), as the
// settings file keeps them; none while there is no main window.
std::optional<WindowSettings> MainWindowSettings();
