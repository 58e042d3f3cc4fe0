// The message view behind a text area, on whichever system is built, as its model stands once
// the view has caught up: a line longer than the whole limit, and a long line without word wrap.
// How each system paints it, scrolls it by its own bars and wheel, and shows it to assistive
// technology is its own (message_view_host_gui_test).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/gui/gadgets.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/test_window.h"
#include "platform/gui/text_area.h"
#include "platform/gui/text_area_view.h"
#include "view/view_model.h"

namespace {

// The model behind a text area, caught up with everything done to it.
view::ViewModel& CaughtUp(Gadget* textArea) {
    TextAreaView* view = ViewOfTextArea(textArea);
    view->CatchUp();
    return view->HeldModel();
}

TEST(MessageViewTest, ALineLongerThanTheLimitKeepsItsNewestCharactersInView) {
    Gadget* area = SharedTestWindow().area;
    ReplaceText(area, 0, -1, u"", 1);
    const std::string piece(1 << 20, 'a');
    for (int i = 0; i < 5; ++i) AddText(area, std::string_view(piece));
    AddText(area, u"newest");
    view::ViewModel& model = CaughtUp(area);
    const int64_t length = view::Length(model);
    EXPECT_LE(length, kTextAreaLimit);
    EXPECT_GE(length, kTextAreaLimit / 8 * 7);
    EXPECT_TRUE(TextAreaText(area).ends_with(u"aaaanewest"));
    EXPECT_EQ(model.store.LineCount(), 1);
    EXPECT_FALSE(view::CaretBox(model, length).Empty()) << "following the end, the end shows";
}

TEST(MessageViewTest, WithoutWordWrapALongLineIsOneRowThatScrollsSideways) {
    Gadget* area = CreateTextArea(0, 0, 200, 100, SharedTestWindow().window, TextAreaReadOnly);
    Text words;
    for (int i = 0; i < 100; ++i) words += u"word ";
    AddText(area, words);
    view::ViewModel& model = CaughtUp(area);
    EXPECT_FALSE(model.wordWrap);
    EXPECT_EQ(view::PaintRows(model).size(), 1u) << "one row, however long";
    const view::ViewAcrossBar across = view::AcrossBarOf(model);
    EXPECT_GT(across.width, across.page) << "the line is wider than the view";

    const auto length = static_cast<int32_t>(view::Length(model));
    SelectText(area, length, 0);
    EXPECT_GT(CaughtUp(area).scrollX, 0) << "scrolled to show the caret at the end";
    EXPECT_FALSE(view::CaretBox(model, length).Empty());
    SelectText(area, 0, 0);
    EXPECT_EQ(CaughtUp(area).scrollX, 0) << "and back to the start with the caret";
}

}  // namespace
