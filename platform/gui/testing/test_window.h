// For tests only: the one main window that the tests of a program share, as the program has one,
// with a text area and a button. Main thread only.
#pragma once

#include "platform/gui/gadgets.h"

struct TestWindow {
    Gadget* window;
    Gadget* area;    // word-wrapped and read-only, over most of the window
    Gadget* button;  // below the area
};

// The window, made on first use: then the first window of the program, its main window.
inline const TestWindow& SharedTestWindow() {
    static const TestWindow made = [] {
        Gadget* window = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
        return TestWindow{
            window,
            CreateTextArea(0, 0, 380, 200, window, TextAreaWordWrap | TextAreaReadOnly),
            CreateButton(u"Exit", 0, 200, 190, 40, window),
        };
    }();
    return made;
}
