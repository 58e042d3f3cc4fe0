// The operations on a text area's text, the same for every system, over its view's model.
#include "platform/gui/text_area.h"

#include "platform/gui/text_area_view.h"
#include "view/view_model.h"

void AddText(Gadget* textArea, std::u16string_view text) {
    if (view::ViewModel* model = TextAreaModel(textArea)) view::Append(*model, text);
}

void AddText(Gadget* textArea, std::string_view latin1) {
    // Widened through one buffer that keeps its room, while the store holds 16-bit text.
    static Text wide;
    wide.resize(latin1.size());
    for (size_t i = 0; i < latin1.size(); ++i) wide[i] = static_cast<unsigned char>(latin1[i]);
    AddText(textArea, std::u16string_view(wide));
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
