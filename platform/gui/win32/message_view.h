// The window behind a text area: a thin host around the system-free view model
// (view/view_model.h), painted with GDI. The model holds the text, its rows, scrolling, caret
// and selection and the key table, and decides what is painted where; this window measures the
// font for it, hands it the size, keys, mouse and wheel, draws its paint routine with GDI, and
// applies what it asks for (repaint, scroll bar, clipboard, GadgetSelect, GadgetMenu, focus).
// The caret is the system's, so that tools that follow the caret find it.
//
// Like an edit control, it answers WM_GETTEXT and WM_GETTEXTLENGTH with its whole text, each line
// break as carriage return and line feed, and refuses WM_SETTEXT. Appends go straight into the
// model; the caret, the scroll bar and the screen catch up when Flush() runs, once per pass of
// the event loop. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gui/text_area_view.h"
#include "platform/gui/win32/view_automation.h"
#include "platform/gui/win32/windows_api.h"
#include "view/view_model.h"

struct Gadget;

class MessageView : public TextAreaView {
  public:
    // Makes the view's window as a child of parent at x, y, width, height; style as
    // CreateTextArea takes it (gadgets.h). Without word wrap it has a horizontal scroll bar.
    MessageView(Gadget* gadget, HWND parent, int32_t x, int32_t y, int32_t width, int32_t height,
                int32_t style);

    HWND Window() const { return hwnd_; }

    void TakeFocus() override;

    // Offsets count from the oldest character held (0), line breaks one each. Selects from
    // anchor to caret, as the keyboard would; the selected characters.
    void Select(int64_t anchor, int64_t caret);
    Text SelectedText() const;

    const view::TextStore& Store() const { return model_.store; }
    // For tests: the model, measured and caught up.
    view::ViewModel& Model();

    // The view's window procedure.
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Applies what the model asks for, all of it at once, also after a change made to the model
    // from outside (by assistive technology). After appends and paints, which the user did not ask
    // for, the scroll bars may wait for the next notice to assistive technology while a client
    // listens: the system tells clients of each change of a bar's value, and during a flood one
    // change per notice carries all there is to tell.
    void Apply(bool afterAppends = false) override;

    // What UI Automation's clients see of the view.
    ViewAutomation& Automation() { return automation_; }

  private:
    void Measure() override;
    void UpdateScrollBar();
    // The model's notice to assistive technology: the bars catch up, then clients hear.
    void Notice();
    void PlaceCaret();
    void Paint(HDC dc);
    // Stops waiting for the frame of new lines: they are painted, or about to be.
    void EndFrameWait();
    double Scale() const;
    void Pointer(UINT message, WPARAM wParam, LPARAM lParam);
    void Scrolled(view::Bar bar, WORD action);

    Gadget* gadget_;
    HWND hwnd_ = nullptr;
    bool focused_ = false;
    bool barDue_ = false;       // the bars wait for the next notice
    bool frameDue_ = false;     // new lines wait for their frame (view::NewLinesWaitMs)
    bool barsUndrawn_ = false;  // the bars were set while it was due
    bool measured_ = false;
    UINT dpi_ = 0;
    HFONT font_ = nullptr;
    ViewAutomation automation_{this};
};

// Registers the view's window class; returns whether it is registered.
bool RegisterMessageViewClass();
