// Inside the window layer: what a Gadget and a Timer are, and the registry that owns them until
// the process ends. Main thread only, unless a comment says otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/gadgets.h"
#include "platform/gui/layout.h"
#include "platform/gui/win32/windows_api.h"

enum class GadgetKind { Window, TextArea, Button, Menu };

class MessageView;

struct Gadget {
    GadgetKind kind = GadgetKind::Menu;
    HWND hwnd = nullptr;  // Null for menu entries, which become a system menu only while shown.
    Gadget* parent = nullptr;
    std::vector<Gadget*> children;     // The gadgets inside a window; the entries under a menu.
    std::optional<EdgeLayout> layout;  // Set by SetLayout; the gadget is placed by it on resize.
    Text text;                         // A menu entry's or a button's text.
    int32_t tag = 0;
    RECT recorded{};              // A window's recorded outer rectangle (gadgets.h).
    MessageView* view = nullptr;  // A text area's view, owned by the registry.
    HWND lastFocus = nullptr;     // The gadget inside a window that had the focus last.
};

struct Timer {
    HWND sink = nullptr;                // The message-only window that the ticks are posted to.
    HANDLE systemTimer = nullptr;       // The timer-queue timer that posts them; none when paused.
    DWORD period = 0;                   // In milliseconds.
    std::atomic<bool> pending{false};   // A tick is posted and not yet handled; any thread.
    std::atomic<bool> resuming{false};  // A resumption is posted and not yet handled; any thread.
    int32_t ticks = 0;
};

// Takes ownership of a gadget until the process ends, adds it to its parent's children, and
// returns it.
Gadget* KeepGadget(std::unique_ptr<Gadget> gadget);

// Takes ownership of a text area's view until the process ends.
MessageView* KeepView(std::unique_ptr<MessageView> view);

// Takes ownership of a timer until the process ends and returns it.
Timer* KeepTimer(std::unique_ptr<Timer> timer);

// The first window that CreateWindow made: the owner of boxes shown on the main thread. Null
// before then.
Gadget* MainWindowGadget();

// The gadget behind a window handle that the layer made, or null.
Gadget* GadgetOf(HWND hwnd);

// Places every child of the window that has edge modes from its reference, for the window's
// current client size.
void PlaceChildren(Gadget* window);

// Hands every text area's gathered appends to its view. Called before the system's messages
// are handled, so that whatever the user sees or does finds the text complete.
void FlushAllTextAreas();

// The process's module, for window classes and resources.
HINSTANCE ModuleHandle();

// The icon that SetAppIcon found, at the system's large or small icon size; null without one.
HICON AppIcon(bool small);

// The desktop's message font at dpi dots per inch; made once per dpi and kept.
HFONT MessageFont(UINT dpi);

// Gives every child of window the message font at the window's current dpi.
void ApplyMessageFont(Gadget* window);

// Whether the caller is the thread that ran InitPlatform. Any thread.
bool OnMainThread();
