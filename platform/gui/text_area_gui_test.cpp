// The text area, on whichever system is built: appends and their gathering into one catch-up,
// replacing, the text limit, copying to the clipboard, and the right button's request for a
// menu. How each system takes its keys, scrolls and paints is its own
// (text_area_host_gui_test).
#include "platform/gui/text_area.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/numbered_lines.h"
#include "platform/gui/testing/test_window.h"
#include "platform/gui/text_area_view.h"
#include "view/view_model.h"

namespace {

constexpr int kSettleMs = 2000;
const Text kText = u"alpha beta\ngamma delta\nepsilon";

class TextAreaTest : public testing::Test {
  protected:
    void SetUp() override {
        ReplaceText(area_, 0, -1, u"", 1);
        AddText(area_, kText);
        ASSERT_TRUE(FocusGadget(area_));
        SelectText(area_, 0, 0);
        DropEvents();
    }

    // The model behind the area, as it stands: it catches up with appends only when asked.
    view::ViewModel& Model() { return ViewOfTextArea(area_)->HeldModel(); }
    int64_t Caret() {
        ViewOfTextArea(area_)->Flush();
        return view::CaretOffset(Model());
    }
    int64_t Length() { return static_cast<int64_t>(TextAreaText(area_).size()); }

    Gadget* const area_ = SharedTestWindow().area;
    Gadget* const button_ = SharedTestWindow().button;
};

TEST_F(TextAreaTest, AddTextAppendsAtTheEndAndDropsTheSelection) {
    SelectText(area_, 0, 5);
    AddText(area_, u"\n[From 10.0.0.7]\tabc\n");
    EXPECT_EQ(TextAreaText(area_), kText + u"\n[From 10.0.0.7]\tabc\n");
    EXPECT_EQ(Caret(), Length());
    EXPECT_EQ(SelectedText(area_), u"");

    // Even an empty append moves the caret to the end.
    SelectText(area_, 0, 5);
    AddText(area_, u"");
    EXPECT_EQ(Caret(), Length());
    EXPECT_EQ(SelectedText(area_), u"");

    // Received lines come as bytes, one a character: each is its ISO 8859-1 character.
    const Text before = TextAreaText(area_);
    SelectText(area_, 0, 5);
    AddText(area_, std::string_view("[From 192.168.1.20]\t\xC4pfel \xFF\x80\n"));
    EXPECT_EQ(TextAreaText(area_), before + u"[From 192.168.1.20]\t\u00C4pfel \u00FF\u0080\n");
    EXPECT_EQ(Caret(), Length());
    EXPECT_EQ(SelectedText(area_), u"");
}

TEST_F(TextAreaTest, AppendsInARowAreShownInOneCatchUp) {
    const int64_t before = view::Length(Model());
    SelectText(area_, 0, 5);
    DropEvents();
    int64_t observed = 0;
    Model().appendObserver = [&](int64_t, int64_t chars) { observed += chars; };
    for (int i = 0; i < 100; ++i) {
        AddText(area_, u"[From 10.0.0.7]\t");
        AddText(area_, u"line\n");
    }
    EXPECT_EQ(view::Length(Model()), before + 100 * 21) << "in the store at once";
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(view::SelectedText(Model()), u"alpha") << "the view not caught up yet";

    // The event loop catches up before it sleeps, once for all: caret at the end, nothing
    // selected.
    WaitEventWithin(0);
    Model().appendObserver = nullptr;
    EXPECT_EQ(observed, 100 * 21);
    EXPECT_EQ(view::CaretOffset(Model()), view::Length(Model()));
    EXPECT_EQ(view::SelectedText(Model()), u"");
    EXPECT_TRUE(TextAreaText(area_).ends_with(u"line\n[From 10.0.0.7]\tline\n"));
}

TEST_F(TextAreaTest, ReplaceTextClearsAndReplacesByCharacters) {
    ReplaceText(area_, 6, 4, u"BETA", 1);
    EXPECT_EQ(TextAreaText(area_), u"alpha BETA\ngamma delta\nepsilon");
    EXPECT_EQ(Caret(), 10);
    ReplaceText(area_, 11, -1, u"", 1);  // negative length: to the end
    EXPECT_EQ(TextAreaText(area_), u"alpha BETA\n");
    ReplaceText(area_, 0, 3, u"", 7);  // no such unit: nothing happens
    EXPECT_EQ(TextAreaText(area_), u"alpha BETA\n");

    AddText(area_, u"waiting to be shown\n");  // gathered appends are cleared with the rest
    SelectText(area_, 1, 3);
    ReplaceText(area_, 0, -1, u"", 1);
    EXPECT_EQ(TextAreaText(area_), u"");
    EXPECT_EQ(Caret(), 0);
    EXPECT_EQ(Model().store.LineCount(), 1);
}

TEST_F(TextAreaTest, CopyPutsExactlyTheSelectionOnTheClipboardAndFocusesTheArea) {
    ASSERT_TRUE(FocusGadget(button_));
    SetClipboardText(u"kept");
    CopyTextSelection(area_);  // nothing selected
    EXPECT_EQ(ClipboardText(), u"kept");
    EXPECT_TRUE(RunSystemUntil([this] { return GadgetFocused(area_); }, kSettleMs));

    // Received lines come as bytes, one a character: the clipboard has their characters.
    AddText(area_, std::string_view("\n\xC4pfel \xFF\n"));
    const struct {
        int32_t from;
        int32_t length;
        Text copied;
    } cases[] = {
        {8, 17, u"ta\ngamma delta\nep"},
        {30, 9, u"\n\u00C4pfel \u00FF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(FocusGadget(button_));
        SelectText(area_, c.from, c.length);
        CopyTextSelection(area_);
        EXPECT_EQ(ClipboardText(), AsOnClipboard(c.copied));
        EXPECT_TRUE(RunSystemUntil([this] { return GadgetFocused(area_); }, kSettleMs));
    }
}

TEST_F(TextAreaTest, AtTheLimitTheOldestWholeLinesGoAndTheNewestShow) {
    ReplaceText(area_, 0, -1, u"", 1);
    const int lines = kTextAreaLimit / 40;  // 104,857 lines fill all but 24 characters
    AddText(area_, NumberedLines(0, lines));
    ASSERT_EQ(Length(), lines * 40);

    AddText(area_, NumberedLines(lines, 1));
    const Text text = TextAreaText(area_);
    EXPECT_LE(text.size(), kTextAreaLimit);
    EXPECT_LE(text.size(), kTextAreaLimit / 8 * 7 + 40) << "trimmed in one large step";
    EXPECT_TRUE(text.starts_with(u"line ")) << "only whole lines go";
    EXPECT_TRUE(text.ends_with(NumberedLines(lines, 1))) << "the newest line shows";
    EXPECT_EQ(text.size() % 40, 0u);
    EXPECT_EQ(Caret(), static_cast<int64_t>(text.size()));

    // One append larger than the whole limit keeps its own newest whole lines.
    AddText(area_, NumberedLines(0, lines + 1000));
    const Text flood = TextAreaText(area_);
    EXPECT_LE(flood.size(), kTextAreaLimit);
    EXPECT_TRUE(flood.starts_with(u"line "));
    EXPECT_TRUE(flood.ends_with(NumberedLines(lines + 999, 1)));
}

TEST_F(TextAreaTest, ARightClickPlacesTheCaretUnlessTextIsSelectedAndRaisesGadgetMenu) {
    SelectText(area_, 1, 2);
    RightClickTextArea(area_, 200, 5);
    ASSERT_EQ(WaitEventOfKind(GadgetMenu, kSettleMs), GadgetMenu);
    EXPECT_EQ(EventSource(), area_);
    EXPECT_EQ(EventData(), 0);
    EXPECT_EQ(SelectedText(area_), u"lp");
}

}  // namespace
