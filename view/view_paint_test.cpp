// The one paint routine against a surface that records what it is told: the order of the
// selection's background, the characters in their inks and the caret, row by row, and where
// each stands. Every character advances 8 pixels (a soft hyphen none), a row is 16 high, tab
// stops are 32 apart and the margin is 4.
#include "view/view_paint.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace view {
namespace {

class RecordingSurface : public Surface {
  public:
    void FillSelection(const ViewBox& box) override {
        std::ostringstream line;
        line << "fill " << box.x << "," << box.y << " " << box.width << "x" << box.height;
        ops.push_back(line.str());
    }
    void DrawCharacters(std::u16string_view characters, std::span<const double> x, double baseline,
                        Ink ink) override {
        std::ostringstream line;
        line << (ink == Ink::Selected ? "selected " : "text ");
        drawn.append(characters);
        for (char16_t c : characters) line << static_cast<char>(c);
        for (size_t i = 0; i < x.size(); ++i) line << (i == 0 ? " @" : ",") << x[i];
        line << " on " << baseline;
        ops.push_back(line.str());
    }
    void DrawCaret(const ViewBox& box) override {
        std::ostringstream line;
        line << "caret " << box.x << "," << box.y << " " << box.width << "x" << box.height;
        ops.push_back(line.str());
    }
    std::vector<std::string> ops;
    std::u16string drawn;  // every character drawn, in order
};

class ViewPaintTest : public testing::Test {
  protected:
    ViewPaintTest() : model_(1 << 16, true, true) {
        ViewMetrics metrics;
        metrics.advances.of.fill(8);
        metrics.advances.of[0xAD] = 0;
        metrics.advances.wide = 8;
        metrics.advances.tabStop = 32;
        metrics.rowHeight = 16;
        metrics.ascent = 12;
        SetMetrics(model_, metrics);
        SetViewSize(model_, 10 * 8 + 2 * kViewMargin, 5 * 16 + 2 * kViewMargin);
        // a b tab c soft-hyphen d, then x y z: offsets 0 to 9, the line break at 6.
        Append(model_, u"ab\tc\u00ADd\nxyz");
        FlushAppends(model_);
    }
    ViewModel model_;
};

TEST_F(ViewPaintTest, EachRowPaintsItsSelectionThenItsRunsThenTheCaret) {
    Select(model_, 1, 9);
    RecordingSurface surface;
    Paint(model_, surface, true, 0);
    const std::vector<std::string> expected = {
        // The first row: b to its end selected, and its line break as a space's width.
        "fill 12,4 40x16",
        "fill 52,4 8x16",
        "text a @4 on 16",
        "selected bcd @12,36,44 on 16",  // the tab and the soft hyphen show nothing
        // The second row: x and y selected, the caret before z.
        "fill 4,20 16x16",
        "selected xy @4,12 on 32",
        "text z @20 on 32",
        "caret 20,20 1x16",
    };
    EXPECT_EQ(surface.ops, expected);
}

TEST_F(ViewPaintTest, WithoutASelectionOnlyTextAndACaretThatShowsWhenAsked) {
    Select(model_, 2, 2);
    // The caret's row is cut where the caret stands, as at an empty selection.
    const std::vector<std::string> text = {"text ab @4,12 on 16", "text cd @36,44 on 16",
                                           "text xyz @4,12,20 on 32"};
    RecordingSurface hidden;
    Paint(model_, hidden, false, 0);
    EXPECT_EQ(hidden.ops, text) << "no caret: the host blinks it or the system draws its own";
    RecordingSurface shown;
    Paint(model_, shown, true, 0);
    std::vector<std::string> withCaret = text;
    withCaret.insert(withCaret.begin() + 2, "caret 20,4 1x16");
    EXPECT_EQ(shown.ops, withCaret);
}

TEST_F(ViewPaintTest, BytesAppendedAreDrawnAsTheirIso8859Characters) {
    Replace(model_, 0, -1, u"");
    // A, y with diaeresis, a tab, a control character, a soft hyphen and z, as received.
    Append(model_, std::string_view("\xC4\xFF\t\x80\xADz"));
    RecordingSurface surface;
    Paint(model_, surface, false, 0);
    EXPECT_EQ(surface.drawn, u"\u00C4\u00FF\u0080z");
    ASSERT_EQ(surface.ops.size(), 1u);
    EXPECT_TRUE(surface.ops[0].ends_with(" @4,12,36,44 on 16")) << surface.ops[0];
}

}  // namespace
}  // namespace view
