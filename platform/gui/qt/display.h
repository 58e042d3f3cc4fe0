// Which window system the main window goes through, worked out before the window layer starts,
// so that a missing display ends the program with a message instead of an abort.
//
// An X display that accepts a connection (DISPLAY: an X server, or XWayland beside a Wayland
// compositor) comes first, because under X a program may place its window and learn where it
// is, which the saved window position needs; Wayland is used only where no X display is
// reachable. A window system named in QT_QPA_PLATFORM is kept, provided it can start. Main
// thread, before InitPlatform's window layer starts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// What the window layer should start with.
struct WindowSystemChoice {
    bool usable = false;   // False: no display could be opened.
    std::string platform;  // The window layer's platform name; empty to keep the one requested.
};

// What can be found out about the machine's displays, each asked only when needed.
struct DisplayProbes {
    std::function<bool()> xReachable;        // An X server accepts a connection at DISPLAY.
    std::function<bool()> waylandReachable;  // A Wayland compositor listens at WAYLAND_DISPLAY.
    std::function<bool(std::string_view)> pluginInstalled;  // The window layer has this platform.
};

// Returns the choice for requested, the value of QT_QPA_PLATFORM (empty when unset): with a
// request, every ";"-separated name in it is tried in order and the request is kept when one of
// them can start (xcb needs an X display, wayland* a compositor, others nothing), else no
// display. Without one, "xcb" when an X display is reachable, else "wayland" when a compositor
// is and the plugin is installed, else no display. Pure, apart from the probes it calls.
WindowSystemChoice ChooseWindowSystem(std::string_view requested, const DisplayProbes& probes);

// Returns whether an X server accepts a connection, authorization included, at display (the
// form of DISPLAY); false for empty text. May block while a remote server answers.
bool XDisplayReachable(const std::string& display);

// Returns whether a Wayland compositor accepts a connection at the socket named by
// waylandDisplay ("wayland-0" when empty) inside runtimeDir, or at waylandDisplay itself when it
// is an absolute path. False when the socket's path cannot be made.
bool WaylandDisplayReachable(const std::string& waylandDisplay, const std::string& runtimeDir);

// Returns the choice for this process's environment, probing the real displays.
WindowSystemChoice ChooseWindowSystemHere();
