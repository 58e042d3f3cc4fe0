// The view behind a text area, as much of it as both systems' message views share: the model it
// hosts, and catching the view up with it. Each system's view derives from it and fills in the
// rest; the text-area operations (text_area.cpp, compiled into the window layer of the system
// built) reach a text area through it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/gui/gadgets.h"
#include "view/view_model.h"

class TextAreaView {
  public:
    TextAreaView(const TextAreaView&) = delete;
    TextAreaView& operator=(const TextAreaView&) = delete;

    // The model as it stands; appends go straight into it.
    view::ViewModel& HeldModel() { return model_; }

    // Puts the caret at the end with nothing selected after appends, and keeps the view at the
    // end, or where the user scrolled to; schedules one repaint.
    void Flush();
    // Flush(), and whatever else the model asks for is applied.
    void CatchUp();

    // Gives the view the keyboard focus.
    virtual void TakeFocus() = 0;

  protected:
    // The model of a text area of CreateTextArea's style (gadgets.h).
    explicit TextAreaView(int32_t style);
    virtual ~TextAreaView() = default;

    // Measures the font for the model, unless it is measured for the present pixel ratio.
    virtual void Measure() = 0;
    // Applies what the model asks for. After appends, which the user did not ask for, a system
    // may let some of it wait.
    static constexpr bool kAfterAppends = true;
    virtual void Apply(bool afterAppends = false) = 0;

    view::ViewModel model_;
};

// The view of a text area, or null when the gadget is no text area.
TextAreaView* ViewOfTextArea(Gadget* textArea);
