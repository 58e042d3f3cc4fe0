#include "app/startup.h"

#include "app/main_window.h"
#include "app/messages.h"
#include "app/shutdown.h"
#include "platform/app_title.h"
#include "platform/gui/close_request.h"
#include "platform/gui/events.h"
#include "receiver/incoming.h"
#include "receiver/listener.h"
#include "receiver/quit_flag.h"

namespace {

constexpr StartRectangle kDefaultRectangle{320, 200, 480, 640};
constexpr int32_t kButtonRowHeight = 40;
constexpr int32_t kTimerRate = 100;

// Places the text area over the client area above the button row, and the two buttons side by
// side in that row, each half the client width. Each gadget's layout reference is the rectangle
// worked out here, also where the client area is too small to hold it.
void PlaceGadgets() {
    int32_t width = ClientWidth(window);
    int32_t height = ClientHeight(window);
    textArea = CreateTextArea(0, 0, width, height - kButtonRowHeight, window,
                              TextAreaWordWrap | TextAreaReadOnly);
    SetLayoutFrom(textArea, 0, 0, width, height - kButtonRowHeight, EdgeAligned, EdgeAligned,
                  EdgeAligned, EdgeAligned);

    width = ClientWidth(window);
    height = ClientHeight(window);
    clearButton = CreateButton(u"Clear messages", 0, height - kButtonRowHeight, width / 2,
                               kButtonRowHeight, window);
    SetLayoutFrom(clearButton, 0, height - kButtonRowHeight, width / 2, kButtonRowHeight,
                  EdgeAligned, EdgeRelative, EdgeFree, EdgeAligned);

    width = ClientWidth(window);
    height = ClientHeight(window);
    exitButton = CreateButton(u"Exit", width / 2, height - kButtonRowHeight, width / 2,
                              kButtonRowHeight, window);
    SetLayoutFrom(exitButton, width / 2, height - kButtonRowHeight, width / 2, kButtonRowHeight,
                  EdgeRelative, EdgeAligned, EdgeFree, EdgeAligned);
}

// Whether the last tick found the queue empty.
bool lastTickEmpty = false;

// Called by the producer that queues lines while the ticks may be paused.
void WakeTicks() { ResumeTimer(tickTimer); }

// Called by the first producer that finds the queue full.
void HurryTicks() { HurryTimer(tickTimer); }

}  // namespace

StartRectangle MainWindowRectangle(const std::optional<WindowSettings>& saved) {
    StartRectangle rectangle = kDefaultRectangle;
    if (saved) {
        rectangle = {saved->x, saved->y, saved->width, saved->height};
        if (rectangle.width == 0 || rectangle.height == 0) {
            rectangle.width = kDefaultRectangle.width;
            rectangle.height = kDefaultRectangle.height;
        }
    }
    return rectangle;
}

bool OpenMainWindow() {
    SetAppTitle(u"Harkenwire");
    SetAppIcon(u":/icons");
    quitMutex = CreateMutex();
    CreateIncoming();
    const std::optional<WindowSettings> saved = LoadSettings(serverPort);

    const StartRectangle rectangle = MainWindowRectangle(saved);
    window = CreateWindow(AppTitle(), rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    if (window == nullptr) return false;
    // The session's end and Ctrl+C in a terminal close the window too, so the settings are
    // saved then as well.
    TakeCloseRequests(window);
    if (saved && saved->maximized != 0) MaximizeWindow(window);

    clipboardMenu = CreateMenu(u"Clipboard", 0, nullptr);
    CreateMenu(u"Copy selected text", kCopySelectedTextTag, clipboardMenu);
    CreateMenu(u"Server IP...", kServerIpTag, clipboardMenu);

    serverThread = CreateThread(ServerThread, nullptr);
    PlaceGadgets();
    tickTimer = CreateTimer(kTimerRate);
    SetIncomingWakes({WakeTicks, HurryTicks});
    return true;
}

void StartUp() {
    if (OpenMainWindow()) RunEventLoop();
}

void HandleEvent(int32_t kind) {
    switch (kind) {
        case GadgetAction:
            if (EventSource() == clearButton) {
                ClearMessages();
            } else if (EventSource() == exitButton) {
                Shutdown();
            }
            break;
        case WindowClose:
            Shutdown();
            break;
        case TimerTick:
            switch (ShowIncoming()) {
                case Drained::kNothing:
                    // A whole period with nothing is a quiet moment: the ticks stop until the
                    // first line queued after it resumes them (WakeTicks), and the memory that
                    // a burst of lines left free goes back. One empty tick is not enough: in a
                    // flood the senders are often a moment behind a hurried drain, and a walk
                    // over the allocator there would hold the window up for a millisecond each
                    // time, for memory that the next records take again.
                    if (!lastTickEmpty) {
                        lastTickEmpty = true;
                        break;
                    }
                    PauseTimer(tickTimer);
                    ReleaseShownMemory();
                    break;
                case Drained::kBehind:
                    // A flood: the senders wait for the room in the queue that the next drain
                    // makes. It comes once the window has answered its input and painted, not
                    // a whole period later.
                    lastTickEmpty = false;
                    HurryTimer(tickTimer);
                    break;
                case Drained::kSome:
                    // The next tick comes at the period's end, or sooner if the senders fill
                    // the queue meanwhile (HurryTicks).
                    lastTickEmpty = false;
                    break;
            }
            break;
        case GadgetMenu:
            PopupWindowMenu(window, clipboardMenu);
            break;
        case MenuAction:
            if (EventData() == kCopySelectedTextTag) {
                CopySelectedText();
            } else if (EventData() == kServerIpTag) {
                ShowServerIP();
            }
            break;
        default:
            break;
    }
}

void RunEventLoop() {
    for (;;) HandleEvent(WaitEvent());
}
