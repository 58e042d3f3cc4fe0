// Words as a double click, Ctrl+arrows and assistive technology find them.
#include "view/view_words.h"

#include <gtest/gtest.h>

#include <string>

namespace view {

namespace {

TEST(ViewWordsTest, WordsJoinNumbersAndNamesAcrossTheirStopsAsTheUnicodeRulesDo) {
    struct Case {
        std::u16string text;
        int64_t at;
        std::u16string word;
    };
    // Each case puts the position inside the expected word, or on a lone character as in "a-b".
    // "12:30" stays split because a colon joins only letters, and "sentence." stays split because
    // a blank follows the stop.
    const Case cases[] = {
        {u"[From 127.0.0.1]\tok", 9, u"127.0.0.1"},
        {u"see example.org now", 6, u"example.org"},
        {u"don't stop", 1, u"don't"},
        {u"1,000 lines", 0, u"1,000"},
        {u"end of a sentence. Next", 10, u"sentence"},
        {u"at 12:30 sharp", 3, u"12"},
        {u"status=ok", 8, u"ok"},
        {u"caf\u00e9 cr\u00e8me", 1, u"caf\u00e9"},
        {u"a-b", 1, u"-"},
        {u"snake_case word", 3, u"snake_case"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's text.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        TextStore store(256);
        store.Append(c.text);
        // WordAround returns a half-open range, which Text turns back into the string that is
        // compared.
        const auto [from, to] = WordAround(store, c.at);
        EXPECT_EQ(store.Text(from, to), c.word);
    }
}

TEST(ViewWordsTest, CtrlArrowsGoFromWordStartToWordStartOverBlanks) {
    TextStore store(256);
    store.Append(u"[From 10.0.0.7]\tbuild ok");
    int64_t position = 0;
    std::u16string starts;
    // Collects the character at each landing until NextWordStart returns the end, which it never
    // passes.
    while ((position = NextWordStart(store, position)) < store.End()) {
        starts += store.At(position);
    }
    EXPECT_EQ(starts, u"F1]bo") << "over '[', \"From \", \"10.0.0.7\", \"]\\t\", \"build \"";
    // From the end, the last word "ok" starts two characters back.
    EXPECT_EQ(PreviousWordStart(store, store.End()), store.End() - 2);
    // Position 14 holds ']', and the digits and stops before it form one word that starts at 6.
    EXPECT_EQ(PreviousWordStart(store, 14), 6) << "back to the address's start";
}

}  // namespace

}  // namespace view
