// The window layer: the main window, the gadgets inside it, their edge-mode layout, popup
// menus and the timer. Gadgets and timers are made once and live until the process ends; the
// layer owns them and never destroys them. Every function here is for the main thread only,
// after InitPlatform. A function given a null gadget, or one of the wrong kind, does nothing
// and returns 0 or null.
#pragma once

#include <cstdint>

#include "platform/text.h"

struct Gadget;  // A window, a text area, a push button or a menu entry. Opaque.
struct Timer;   // A timer that raises TimerTick events. Opaque.

// Prepares the process (InitProcess) and the window system. On Linux: X where an X display
// accepts a connection, else Wayland, or the one QT_QPA_PLATFORM names (qt/display.h); the window
// system gets the program's name and that choice, no other argument: the program reads no command
// line. On Windows: per-monitor dpi awareness and the system's own controls; there is always a
// desktop. Returns false, having written one line saying so to standard error and started nothing
// of the window system, when no display can be opened. Main thread, once, first thing in main().
bool InitPlatform();

// Gives every window made afterwards the program's icon: on Linux the one drawn by the PNG images
// in folder, one image per size (a Qt resource folder such as ":/icons" will do); on Windows the
// first icon among the executable's resources, which hold the same images. Without any, windows
// keep the window system's default icon. Main thread, before CreateWindow.
void SetAppIcon(const Text& folder);

// Creates the main window, shown at once, its outer frame (decorations included) at x, y,
// width, height in screen coordinates, brought first into the range that the window system
// can take, then, when too little of it would lie on any screen's work area for the user to
// reach it, onto the nearest screen (window_limits.h); that rectangle is the one recorded. It has a
// title bar with the system menu and the minimize and maximize boxes, a sizing frame, and a menu
// bar holding one item with empty text, which assistive technology calls kEmptyMenuItemName.
// Returns once the window system has put the frame there (at most about a second), so that the
// client size is final. A close request raises WindowClose and leaves the window open. The first
// window made is the main window, which boxes on the main thread belong to. Returns null when no
// window can be made.
Gadget* CreateWindow(const Text& title, int32_t x, int32_t y, int32_t width, int32_t height);

// The name of the menu bar's one item for assistive technology: a reader says nothing at all for
// an item without a name.
constexpr char16_t kEmptyMenuItemName[] = u"Empty menu, does nothing";

// Maximizes the window as the system's maximize command does. On return the client size is
// the maximized one (the wait for the window system is bounded by a second).
void MaximizeWindow(Gadget* window);

// The size of the area inside the frame and below the title and menu bars, never negative.
int32_t ClientWidth(Gadget* window);
int32_t ClientHeight(Gadget* window);

// The window's recorded outer rectangle: set at creation, taken from the frame on every
// resize except into minimized (becoming maximized records the maximized frame), and its
// position on every move while neither maximized nor minimized. A minimized window keeps the
// rectangle it had before. Saving it and creating a window from it gives the same frame.
int32_t WindowX(Gadget* window);
int32_t WindowY(Gadget* window);
int32_t WindowWidth(Gadget* window);
int32_t WindowHeight(Gadget* window);

// Returns 1 while the window is maximized (zoomed), else 0; 0 while minimized.
int32_t WindowMaximized(Gadget* window);

// Text-area style flags.
enum TextAreaStyle : int32_t { TextAreaWordWrap = 1, TextAreaReadOnly = 2 };

// Creates a text area at x, y, width, height of parent's client area, with a vertical scroll
// bar. TextAreaWordWrap wraps lines at its width (no horizontal scroll bar) after spaces and
// tabs, and anywhere inside a run without them that does not fit; only the rows on screen are
// laid out, so even a line of millions of characters costs a frame no more than its rows in
// view. With
// TextAreaReadOnly the user can select, scroll and copy but not change the text (see
// text_area.h for the keys). Releasing the right mouse button over it raises GadgetMenu;
// a caret move raises GadgetSelect, losing the focus GadgetLostFocus. Its accessible name is
// "Messages". Returns null when parent is not a window.
Gadget* CreateTextArea(int32_t x, int32_t y, int32_t width, int32_t height, Gadget* parent,
                       int32_t style);

// Creates a push button labelled label, also its accessible name; pressing it by mouse or
// keyboard raises GadgetAction with the button as source. Returns null when parent is not a
// window.
Gadget* CreateButton(const Text& label, int32_t x, int32_t y, int32_t width, int32_t height,
                     Gadget* parent);

// Edge modes for SetLayout.
enum EdgeMode : int32_t { EdgeFree = 0, EdgeAligned = 1, EdgeRelative = 2 };

// Stores a gadget's four edge modes and records its layout reference: its current rectangle
// and its parent's client size (each at least 1). Whenever the window takes a new size
// (minimizing excepted) every gadget with modes is placed again by the rule in layout.h.
void SetLayout(Gadget* gadget, int32_t left, int32_t right, int32_t top, int32_t bottom);

// Like SetLayout, with x, y, width, height as the reference rectangle instead of the gadget's
// current one: the rectangle the gadget was created at, which the window system cannot hold
// when its width or height is negative (the widget then has size 0, which would lose the
// difference for every later size).
void SetLayoutFrom(Gadget* gadget, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t left, int32_t right, int32_t top, int32_t bottom);

// The gadget's rectangle inside its parent's client area.
int32_t GadgetX(Gadget* gadget);
int32_t GadgetY(Gadget* gadget);
int32_t GadgetWidth(Gadget* gadget);
int32_t GadgetHeight(Gadget* gadget);

// Creates a menu entry. An entry without parent is the root of a free-standing menu; the tag
// is the data of the MenuAction that choosing the entry raises. Returns null when parent is
// not a menu entry.
Gadget* CreateMenu(const Text& text, int32_t tag, Gadget* parent);

// Shows the root's own entries, in the order made, as a popup menu owned by window, its top
// left corner at the mouse pointer, and returns when it closes; the root's text is not shown.
// A choice then raises one MenuAction whose source is the entry and whose data is its tag;
// closing without a choice raises nothing.
void PopupWindowMenu(Gadget* window, Gadget* menu);

// Creates a timer that raises TimerTick events every 1000 / rate milliseconds (truncated),
// the data being the number of ticks so far, from 1, starting again at 1 after 2^31 - 1. Ticks that
// come while the main thread is busy elsewhere are not made up for. Returns null when the period
// would be under 1 ms.
Timer* CreateTimer(int32_t rate);

// Stops the timer's ticks until ResumeTimer; a tick already waiting stays. A paused timer costs
// nothing: nothing wakes for it. Main thread.
void PauseTimer(Timer* timer);

// Has a paused timer raise a tick as soon as the main thread takes its events, and tick every
// period from then on; a running timer goes on as it was. Any thread: the resumption is posted
// to the main thread, once however often it is asked for before the main thread gets to it, and
// comes after every PauseTimer that the main thread called before it got there.
void ResumeTimer(Timer* timer);

// Has a running timer raise its next tick as soon as the main thread has handled the system's
// messages waiting now (input and painting among them), instead of at the end of the period:
// for work that a tick had to leave for the next one, or that another thread has waiting. Once
// however often it is asked for before that tick comes; a timer paused when the main thread gets
// there stays paused. The period goes on as before. Any thread.
void HurryTimer(Timer* timer);
