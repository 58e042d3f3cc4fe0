// For tests only: the main window as the window system has it and as its user treats it, so
// that the window layer's contract tests run unchanged on every system; each system's window
// layer implements it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/gui/gadgets.h"
#include "platform/gui/testing/rect.h"
#include "platform/text.h"

// The window's outer frame, in screen coordinates, as the system has it now.
Rect WindowFrame(Gadget* window);

// How many screens there are.
int32_t ScreenCount();

// The primary screen's area that windows may take, without the system's own bars.
Rect ScreenWorkArea();

// Whether the window is shown, and its caption.
bool WindowShown(Gadget* window);
Text WindowCaption(Gadget* window);

// Asks the window to close, as its title bar's close button does.
void AskWindowToClose(Gadget* window);

// Hides the window, so that it is in no later test's way.
void HideWindow(Gadget* window);
