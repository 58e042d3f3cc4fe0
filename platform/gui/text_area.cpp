// The operations on a text area's text, the same for every system, over its view's model.
#include "platform/gui/text_area.h"

#include "platform/gui/text_area_view.h"
#include "view/view_model.h"

void AddText(Gadget* textArea, std::string_view latin1) {
    if (view::ViewModel* model = TextAreaModel(textArea)) view::Append(*model, latin1);
}

void AddText(Gadget* textArea, std::u16string_view text) {
    if (view::ViewModel* model = TextAreaModel(textArea)) view::Append(*model, text);
}

void ReplaceText(Gadget* textArea, int32_t position, int32_t length, const Text& text,
                 int32_t units) {
    view::ViewModel* model = TextAreaModel(textArea);
    if (!model || units != 1) return;
    CatchUpTextArea(textArea);
    view::Replace(*model, position, length, text);
    CatchUpTextArea(textArea);
}

void CopyTextSelection(Gadget* textArea) {
    view::ViewModel* model = TextAreaModel(textArea);
    if (!model) return;
    CatchUpTextArea(textArea);
    view::CopySelection(*model);
    CatchUpTextArea(textArea);
    GiveTextAreaFocus(textArea);
}

Text TextAreaText(Gadget* textArea) {
    view::ViewModel* model = TextAreaModel(textArea);
    if (!model) return Text();
    CatchUpTextArea(textArea);
    return view::TextOf(*model, 0, view::Length(*model));
}
