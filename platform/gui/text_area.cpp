// The operations on a text area's text, the same for every system, over its view's model.
#include "platform/gui/text_area.h"

#include "platform/gui/text_area_view.h"
#include "view/view_model.h"

TextAreaView::TextAreaView(int32_t style)
    : model_(kTextAreaLimit, (style & TextAreaWordWrap) != 0, (style & TextAreaReadOnly) != 0) {}

// Returns at once while no appends wait in the model; otherwise measures, hands the appends to the
// model, then applies them as kAfterAppends.
void TextAreaView::Flush() {
    if (!model_.appended) return;
    Measure();
    FlushAppends(model_);
    Apply(kAfterAppends);
}

// Pending appends go first, then any other change, so a caller then works on a model holding every
// earlier AddText.
void TextAreaView::CatchUp() {
    Flush();
    Apply();
}

// The append goes only into the held model, and the view catches up later; a gadget with no
// text-area view is ignored.
void AddText(Gadget* textArea, std::string_view latin1) {
    if (TextAreaView* view = ViewOfTextArea(textArea)) view::Append(view->HeldModel(), latin1);
}

void AddLines(Gadget* textArea, std::string_view prefix, std::string_view text,
              const uint32_t* ends, size_t count) {
    if (TextAreaView* view = ViewOfTextArea(textArea)) {
        view::AppendLines(view->HeldModel(), prefix, text, ends, count);
    }
}

void AddText(Gadget* textArea, std::u16string_view text) {
    if (TextAreaView* view = ViewOfTextArea(textArea)) view::Append(view->HeldModel(), text);
}

void ReplaceText(Gadget* textArea, int32_t position, int32_t length, const Text& text,
                 int32_t units) {
    TextAreaView* view = ViewOfTextArea(textArea);
    // Catching up before the change makes positions count every earlier append; catching up after
    // shows the replacement.
    if (!view || units != 1) return;
    view->CatchUp();
    view::Replace(view->HeldModel(), position, length, text);
    view->CatchUp();
}

void CopyTextSelection(Gadget* textArea) {
    TextAreaView* view = ViewOfTextArea(textArea);
    if (!view) return;
    view->CatchUp();
    view::CopySelection(view->HeldModel());
    view->CatchUp();
    // Focus is taken last, once the copy and the view's update are done.
    view->TakeFocus();
}

Text TextAreaText(Gadget* textArea) {
    TextAreaView* view = ViewOfTextArea(textArea);
    if (!view) return Text();
    // Catching up first makes the returned text hold every earlier append.
    view->CatchUp();
    const view::ViewModel& model = view->HeldModel();
    return view::TextOf(model, 0, view::Length(model));
}
