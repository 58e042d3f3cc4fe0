// The event queue's wait, over Qt's event loop.
#include "platform/gui/system_messages.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/gui/qt/gadget.h"

void HandleSystemMessages() {
    FlushAllTextAreas();
    // Blocks in the window system's own wait when nothing is pending.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Qt deletes objects scheduled with deleteLater() only from an event loop; this is ours.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
