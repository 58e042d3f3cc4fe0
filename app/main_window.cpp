/*
 * Keeps the main thread's window, gadget, listener-thread and timer pointers, each null until
 * start-up sets it, and reads the main window's frame in the settings file's form.
 */
#include "app/main_window.h"

Gadget* window = nullptr;
Gadget* textArea = nullptr;
Gadget* clearButton = nullptr;
Gadget* exitButton = nullptr;
Gadget* clipboardMenu = nullptr;
Thread* serverThread = nullptr;
Timer* tickTimer = nullptr;

std::optional<WindowSettings> MainWindowSettings() {
    if (window == nullptr) return std::nullopt;
    WindowSettings settings;
    settings.x = WindowX(window);
    settings.y = WindowY(window);
    settings.width = WindowWidth(window);
    settings.height = WindowHeight(window);
    // Any nonzero state is written as 1.
    settings.maximized = WindowMaximized(window) != 0 ? 1 : 0;
    return settings;
}
