#include "platform/gui/win32/session_end.h"

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_pump.h"

LRESULT SessionEndQuery(Gadget*) { return TRUE; }

void SessionEnding(Gadget* window) {
    if (window != MainWindowGadget()) return;
    RaiseEvent(WindowClose, window, 0);
    ServeProgramFromHere();
}
