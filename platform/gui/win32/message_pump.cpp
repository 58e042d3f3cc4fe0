#include "platform/gui/win32/message_pump.h"

#include "platform/gui/raise_event.h"
#include "platform/gui/system_messages.h"
#include "platform/gui/win32/dialog_keys.h"
#include "platform/gui/win32/gadget.h"

namespace {

void* programFiber = nullptr;
void* messageFiber = nullptr;
bool onMessageFiber = false;          // Which of the two runs now (GetCurrentFiber's inline warns).
uint32_t waitTimeoutMs = kNoTimeout;  // The limit of the wait that the program asked for last.

// Handles every message the main thread has now.
void HandleMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (DialogKey(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Handles messages on the caller's fiber until an event is waiting or the wait's time is up.
void HandleMessagesUntilEvent(uint32_t timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    while (WaitingEvents() == 0) {
        FlushAllTextAreas();
        HandleMessages();
        if (WaitingEvents() > 0) return;
        DWORD wait = INFINITE;
        if (timeoutMs != kNoTimeout) {
            const ULONGLONG passed = GetTickCount64() - start;
            if (passed >= timeoutMs) return;
            wait = static_cast<DWORD>(timeoutMs - passed);
        }
        // Sleeps until a message, sent or posted, comes for this thread.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void SwitchTo(bool messages) {
    onMessageFiber = messages;
    SwitchToFiber(messages ? messageFiber : programFiber);
}

void CALLBACK MessageFiberMain(void*) {
    for (;;) {
        HandleMessagesUntilEvent(waitTimeoutMs);
        SwitchTo(false);
    }
}

bool MakeFibers() {
    if (messageFiber) return true;
    if (!programFiber) programFiber = ConvertThreadToFiber(nullptr);
    if (!programFiber) return false;
    messageFiber = CreateFiber(0, MessageFiberMain, nullptr);
    return messageFiber != nullptr;
}

}  // namespace

void AwaitEvent(uint32_t timeoutMs) {
    // Without fibers the messages are handled on the program's own stack, and the end of the
    // session cannot wait for the program.
    if (onMessageFiber || !MakeFibers()) {
        HandleMessagesUntilEvent(timeoutMs);
        return;
    }
    waitTimeoutMs = timeoutMs;
    SwitchTo(true);
}

void ServeProgramFromHere() {
    if (!onMessageFiber) return;
    // The frames below this one wait for ever; the process ends from the program's side.
    for (;;) {
        SwitchTo(false);
        HandleMessagesUntilEvent(waitTimeoutMs);
    }
}

void HandleSystemMessages() { AwaitEvent(kNoTimeout); }
