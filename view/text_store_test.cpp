// The message view's store: appends, line starts, trimming at the capacity and clearing.
#include "view/text_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace view {

namespace {

// Builds count lines of width characters each, line break included: line i is the letter 'A' + i %
// 26, then width - 2 dots, then '\n'. Lines(2, 7, 8) is 56 characters, "C......\n" to "I......\n".
std::u16string Lines(int first, int count, int width) {
    std::u16string text;
    for (int i = first; i < first + count; ++i) {
        std::u16string line(static_cast<size_t>(width - 1), u'.');
        const std::u16string number(1, static_cast<char16_t>(u'A' + i % 26));
        line.replace(0, 1, number);
        text += line + u'\n';
    }
    return text;
}

// Widens each byte to one 16-bit character, so that byte text appended can be compared with what
// Text reads out.
std::u16string Widened(const std::string& latin1) {
    return std::u16string(latin1.begin(), latin1.end());
}

TEST(TextStoreTest, KeepsLinesAndTheirStartsAcrossTheRing) {
    TextStore store(64);
    store.Append(u"one\ntwo");
    store.Append(u"\n");
    store.Append(u"three");
    EXPECT_EQ(store.Text(store.Head(), store.End()), u"one\ntwo\nthree");
    ASSERT_EQ(store.LineCount(), 3);
    EXPECT_EQ(store.Text(store.LineStart(1), store.LineEnd(1)), u"two");
    EXPECT_EQ(store.LineEnd(2), store.End());
    EXPECT_EQ(store.LineOf(0), 0);
    EXPECT_EQ(store.LineOf(3), 0) << "a line break belongs to the line it ends";
    EXPECT_EQ(store.LineOf(4), 1);
    // End() lies past the last character, yet it still maps to the open last line, "three".
    EXPECT_EQ(store.LineOf(store.End()), 2);
}

TEST(TextStoreTest, PassingTheCapacityTrimsTheOldestWholeLines) {
    struct Case {
        const char* what;
        std::u16string first;
        std::u16string then;
        std::u16string kept;
        int64_t linesTrimmed;
    };
    // With capacity 64, 8 lines of 8 fill the store exactly. One more makes 72, and trimming to 56
    // drops lines A and B. In the second case 84 characters arrive; "old" and lines A and B go,
    // leaving eight whole lines, 64 characters. In the third only the newest 64 of the
    // 104-character line stay.
    const Case cases[] = {
        {"whole lines go, down to 7/8", Lines(0, 8, 8), Lines(8, 1, 8), Lines(2, 7, 8), 2},
        {"one append larger than the capacity keeps its newest whole lines", u"old\n",
         Lines(0, 10, 8), Lines(2, 8, 8), 3},
        {"a line longer than the capacity keeps its newest characters", u"old\n",
         std::u16string(100, u'x') + u"abcd", std::u16string(60, u'x') + u"abcd", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStore store(64);
        store.Append(c.first);
        store.Append(c.then);
        EXPECT_EQ(store.Text(store.Head(), store.End()), c.kept);
        EXPECT_LE(store.Length(), store.Capacity());
        EXPECT_EQ(store.LinesTrimmed(), c.linesTrimmed);
        EXPECT_EQ(store.Text(store.LineStart(0), store.LineEnd(0)),
                  c.kept.substr(0, c.kept.find(u'\n')));
    }
}

TEST(TextStoreTest, TheRangeOfLineLengthsIsTheLinesAsEachReadsOnItsOwn) {
    struct Case {
        const char* what;
        std::u16string first;
        std::u16string then;
    };
    const Case cases[] = {
        {"lines of many lengths and an open last one", u"ab\n\nabcdef\nabc\nabcd", u"e"},
        {"the last line empty", u"abc\na\n", u""},
        {"a line longer than the capacity", u"old\n", std::u16string(100, u'x') + u"\nab\nabcde"},
        {"the oldest line cut inside", u"ab\n" + std::u16string(60, u'x'),
         std::u16string(10, u'x') + u"\nabc"},
        {"one line", u"abcdef", u"gh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStore store(64);
        store.Append(c.first);
        store.Append(c.then);
        // The brute-force answer is the shortest and longest LineEnd - LineStart over every line
        // from from on, which LineLengthRange must match in its single pass.
        for (int64_t from = 0; from < store.LineCount(); ++from) {
            int64_t shortest = INT64_MAX;
            int64_t longest = 0;
            for (int64_t line = from; line < store.LineCount(); ++line) {
                shortest = std::min(shortest, store.LineEnd(line) - store.LineStart(line));
                longest = std::max(longest, store.LineEnd(line) - store.LineStart(line));
            }
            EXPECT_EQ(store.LineLengthRange(from), std::make_pair(shortest, longest)) << from;
        }
    }
    // Lines with a held prefix count it.
    TextStore store(1 << 16);
    const std::string text = "abcdefg";
    const uint32_t ends[] = {1, 3, 7};
    store.AppendLines("[p]\t", text, ends, 3);
    store.Append(u"xyzxyzxyz");
    const std::pair<int64_t, int64_t> ranges[] = {{5, 9}, {6, 9}, {8, 9}, {9, 9}};
    for (int64_t from = 0; from < 4; ++from) {
        EXPECT_EQ(store.LineLengthRange(from), ranges[from]) << from;
    }
}

// Everything a reader of the store can tell of it.
struct Seen {
    // The defaulted equality compares every field, so two stores match only if head, end, line
    // count, lines trimmed, text and each line start all agree.
    int64_t head, end, lines, trimmed;
    std::u16string text;
    std::vector<int64_t> starts;
    bool operator==(const Seen&) const = default;
};

Seen SeenIn(const TextStore& store) {
    Seen seen{store.Head(),
              store.End(),
              store.LineCount(),
              store.LinesTrimmed(),
              store.Text(store.Head(), store.End()),
              {}};
    for (int64_t line = 0; line < store.LineCount(); ++line) {
        seen.starts.push_back(store.LineStart(line));
    }
    return seen;
}

TEST(TextStoreTest, LinesAppendedWithTheirPrefixAreTheTextAppendedWhole) {
    struct Case {
        const char* name;
        int64_t capacity;
        std::string before;  // Appended whole first.
        std::string prefix;
        std::vector<std::string> lines;
    };
    // Each case appends before whole to both stores, then adds the lines once through AppendLines
    // and once as one joined string. The last case makes an 18-character line (">", 16 characters,
    // break) in a store of 8.
    const Case cases[] = {
        {"into room", 64, "old\nlast", "[p]\t", {"a", "bc"}},
        {"across the ring's end", 16, "0123456789\n", "<", {"xyz", "w"}},
        {"past the capacity: the oldest lines go",
         24,
         "first line\nsecond\n",
         "[p] ",
         {"one", "two"}},
        {"no prefix", 32, "x", "", {"a", "b", "c"}},
        {"no lines", 32, "x", "[p]", {}},
        {"the lines alone fill the store", 16, "old\n", "[p] ", {"line one", "line two", "3"}},
        {"a line longer than the store", 8, "", ">", {"0123456789abcdef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        std::vector<uint32_t> ends;
        std::string whole;
        for (const std::string& line : c.lines) {
            text += line;
            // ends are running totals into text, as AppendLines takes them: the lines "a" and "bc"
            // give ends 1 and 3.
            ends.push_back(static_cast<uint32_t>(text.size()));
            whole += c.prefix + line + '\n';
        }
        TextStore byLines(c.capacity);
        TextStore byText(c.capacity);
        for (TextStore* store : {&byLines, &byText}) store->Append(std::string_view(c.before));
        byLines.AppendLines(c.prefix, text, ends.data(), ends.size());
        byText.Append(std::string_view(whole));
        EXPECT_EQ(SeenIn(byLines), SeenIn(byText));
        // AppendLines must also stay within the capacity, just as a plain append does.
        EXPECT_LE(byLines.Length(), c.capacity);
    }
}

// A long mixed stream: lines with held prefixes, prefixes held in the bytes, open lines, edits
// and clears, into stores from a few bytes to several blocks. Whatever is read back is what the
// same text appended whole gives.
TEST(TextStoreTest, LinesWithTheirPrefixHeldOnceReadAsTheTextAppendedWhole) {
    // The first two prefixes (16 and 23 characters) fit within kMaxHeldPrefix and are held once.
    // The empty one holds nothing, and the 42-character one exceeds 31, so it lies in each line's
    // bytes.
    const std::string prefixes[] = {"[From 10.0.0.7]\t", "[From 192.168.100.200]\t", "",
                                    "<" + std::string(40, '-') + ">"};
    struct Case {
        int64_t capacity;
        uint32_t longestLine;
        int steps;
    };
    const Case cases[] = {{16, 12, 400}, {50, 30, 400}, {200, 60, 400}, {200'000, 3'000, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // A fixed seed makes every run take the same steps, so a failing step number always names
        // the same state.
        std::mt19937 random(7);
        const auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        const auto someText = [&](uint32_t length) {
            std::string text(length, ' ');
            for (char& ch : text)
                ch = static_cast<char>(below(3) == 0 ? 0x80 + below(128) : 'a' + below(26));
            return text;
        };
        TextStore byLines(c.capacity);
        TextStore byText(c.capacity);
        for (int step = 0; step < c.steps; ++step) {
            SCOPED_TRACE(step);
            // Of 20 outcomes, 13 append prefixed lines, 5 append plain text, 1 replaces and 1
            // clears.
            const uint32_t what = below(20);
            if (what < 13) {
                // Seven times in ten this picks one of the two held prefixes, so that runs of
                // lines sharing a prefix form; otherwise it picks any of the four.
                const std::string& prefix = prefixes[below(10) < 7 ? below(2) : below(4)];
                std::string text;
                std::vector<uint32_t> ends;
                std::string whole;
                // Zero to five lines; with zero, both stores get nothing appended.
                for (uint32_t count = below(6); count > 0; --count) {
                    const std::string line = someText(below(c.longestLine));
                    text += line;
                    ends.push_back(static_cast<uint32_t>(text.size()));
                    whole += prefix + line + '\n';
                }
                byLines.AppendLines(prefix, text, ends.data(), ends.size());
                byText.Append(std::string_view(whole));
            } else if (what < 18) {
                // Text of its own, which may leave the last line open.
                std::string text = someText(below(c.longestLine));
                if (below(2) == 0) text += '\n';
                for (TextStore* store : {&byLines, &byText}) store->Append(std::string_view(text));
            } else if (what < 19) {
                // from may equal End() and to may run past it; Replace clips both.
                const int64_t from =
                    byText.Head() + below(static_cast<uint32_t>(byText.Length() + 1));
                const int64_t to = from + below(10);
                // The replacement brings its own line break, splitting a line the same way in both
                // stores.
                for (TextStore* store : {&byLines, &byText}) store->Replace(from, to, u"e\nd");
            } else {
                for (TextStore* store : {&byLines, &byText}) store->Clear();
            }
            // The state is checked after every step, so the first step that differs fails with its
            // number in the trace.
            ASSERT_EQ(SeenIn(byLines), SeenIn(byText));
            ASSERT_LE(byLines.Length(), c.capacity);
            // Characters one by one, first at random places, then along a line and across its
            // prefix and line break, the way painting and word moves read them.
            for (int probe = 0; probe < 20 && byText.Length() > 0; ++probe) {
                const int64_t at = byText.Head() + below(static_cast<uint32_t>(byText.Length()));
                ASSERT_EQ(byLines.At(at), byText.At(at)) << at;
            }
            // Reading on to two past a line's break crosses into the next line's first characters,
            // which for a prefixed line are its held prefix. It also changes the line At
            // remembers.
            const int64_t line = below(static_cast<uint32_t>(byText.LineCount()));
            const int64_t stop = std::min(byText.End(), byText.LineEnd(line) + 2);
            for (int64_t at = byText.LineStart(line); at < stop; ++at) {
                ASSERT_EQ(byLines.At(at), byText.At(at)) << at;
            }
            const int64_t from = byText.Head() + below(static_cast<uint32_t>(byText.Length() + 1));
            // to may pass End(); Text clips it to what is held.
            const int64_t to = from + below(static_cast<uint32_t>(3 * c.longestLine));
            ASSERT_EQ(byLines.Text(from, to), byText.Text(from, to));
        }
    }
}

// Lines A to G fill 56 of 64, and position 48 is line G's 'G'. Three more lines pass the capacity
// and trim the oldest, yet position 48 still reads 'G' and still starts a line.
TEST(TextStoreTest, PositionsNameTheSameCharactersAfterATrim) {
    TextStore store(64);
    store.Append(Lines(0, 7, 8));
    const int64_t position = store.LineStart(6);
    const char16_t character = store.At(position);
    store.Append(Lines(7, 3, 8));
    EXPECT_GT(store.Head(), 0);
    EXPECT_EQ(store.At(position), character);
    EXPECT_EQ(store.LineStart(store.LineOf(position)), position);
}

TEST(TextStoreTest, LinesKeepTheirStartsOnceMoreThanFourGigabytesHavePassed) {
    // Line starts are held in 32 bits: the positions past 2^32 must come back whole.
    constexpr int64_t kLine = int64_t{1} << 20;
    // kLine is 2^20, so 4096 lines reach 2^32 exactly and 4104 end 8 lines past it, where the low
    // 32 bits of each start have wrapped round.
    constexpr int64_t kLines = 4104;  // Past 2^32 characters by 8 lines.
    TextStore store(4 * kLine);
    std::string line(static_cast<size_t>(kLine), 'x');
    line.back() = '\n';
    for (int64_t i = 0; i < kLines; ++i) {
        line.front() = static_cast<char>('A' + i % 26);
        store.Append(line);
    }
    ASSERT_GT(store.End(), int64_t{1} << 32);
    ASSERT_EQ(store.End(), kLines * kLine);
    // Held: the newest whole lines, then the empty line after the last break.
    const int64_t held = store.LineCount() - 1;
    ASSERT_GE(held, 3);
    EXPECT_EQ(store.LinesTrimmed(), kLines - held);
    for (int64_t line = 0; line <= held; ++line) {
        SCOPED_TRACE(line);
        // Every start is a multiple of kLine: held line k is line kLines - held + k of all ever
        // appended, so the empty last line starts at 4104 times 2^20.
        const int64_t start = (kLines - held + line) * kLine;
        EXPECT_EQ(store.LineStart(line), start);
        EXPECT_EQ(store.LineOf(start), line);
        if (line < held) {
            EXPECT_EQ(store.LineEnd(line), start + kLine - 1);
            // The bytes at each start must be that line's own letter, not just its recorded
            // position.
            EXPECT_EQ(store.At(start), static_cast<char16_t>(u'A' + (kLines - held + line) % 26));
        }
    }
}

TEST(TextStoreTest, AStreamOfPiecesLongerThanTheCapacityKeepsItsNewestCharacters) {
    TextStore store(64);
    std::u16string all;
    for (int i = 0; i < 50; ++i) {
        // Seven characters and no line break each time, so the store stays one open line and every
        // trim must cut inside it, keeping the newest characters.
        const std::u16string piece(7, static_cast<char16_t>(u'a' + i % 26));
        store.Append(piece);
        all += piece;
        ASSERT_LE(store.Length(), store.Capacity());
        ASSERT_EQ(store.Text(store.Head(), store.End()),
                  all.substr(all.size() - static_cast<size_t>(store.Length())));
    }
    EXPECT_EQ(store.LineCount(), 1);
}

TEST(TextStoreTest, HoldsEveryCharacterAsOneByteAndReadsItOutAs16Bits) {
    TextStore store(64);
    store.Append(std::string_view("[From 10.0.0.7]\t\xC4pfel \xFF\x80\n"));
    store.Append(u"\u00E9t\u00E9\n");
    store.Append(u"a\u0141b");  // no ISO 8859-1 character: held as kUnheld
    EXPECT_EQ(store.Text(store.Head(), store.End()),
              u"[From 10.0.0.7]\t\u00C4pfel \u00FF\u0080\n\u00E9t\u00E9\na?b");
    EXPECT_EQ(store.At(16), u'\u00C4') << "a byte above 127 is its ISO 8859-1 character";
    // End() - 1 is 'b', so End() - 2 is where U+0141 was appended.
    EXPECT_EQ(store.At(store.End() - 2), char16_t{kUnheld});
    EXPECT_EQ(store.LineCount(), 3);
    // Replace narrows its text the same way Append does: U+4E00 becomes kUnheld and U+00FF stays.
    store.Replace(store.LineStart(1), store.LineEnd(1), u"\u4E00\u00FF");
    EXPECT_EQ(store.Text(store.LineStart(1), store.LineEnd(1)), u"?\u00FF");
}

TEST(TextStoreTest, HoldsItsCapacityExactlyWhenItIsNoPowerOfTwo) {
    // The blocks' count is a power of two but 50 is not; the capacity must still be exactly 50.
    TextStore store(50);
    EXPECT_EQ(store.Capacity(), 50);
    std::string all;
    for (int i = 0; i < 40; ++i) {
        // Lines of 1 to 9 characters, in bytes, so that the ring wraps at every place.
        const std::string line =
            std::string(static_cast<size_t>(i % 9), static_cast<char>('a' + i % 26)) + '\n';
        store.Append(line);
        all += line;
        ASSERT_LE(store.Length(), 50);
        const std::u16string held = store.Text(store.Head(), store.End());
        ASSERT_EQ(held, Widened(all.substr(all.size() - held.size())));
        // No line here is longer than 9 characters, well under the 42 a trim keeps (50 / 8 = 6 in
        // integers, times 7). So no line is ever cut and Head() always follows a break.
        ASSERT_TRUE(store.Head() == 0 || all[static_cast<size_t>(store.Head()) - 1] == '\n')
            << "only whole lines are trimmed";
        // There is one more line than breaks, since the last line, open or empty, has none.
        ASSERT_EQ(store.LineCount() - 1, std::count(held.begin(), held.end(), u'\n'));
    }
    EXPECT_GT(store.Head(), 0);
}

TEST(TextStoreTest, ClearAndReplace) {
    TextStore store(64);
    store.Append(Lines(0, 10, 8));
    store.Clear();
    EXPECT_EQ(store.Length(), 0);
    EXPECT_EQ(store.Head(), 0);
    // After a clear, positions start again from 0 and the one empty line remains.
    EXPECT_EQ(store.LineCount(), 1);
    store.Append(u"alpha beta\ngamma");
    // Positions 6 to 10 hold "beta".
    store.Replace(6, 10, u"BETA");
    EXPECT_EQ(store.Text(0, store.End()), u"alpha BETA\ngamma");
    // Removing "gamma" leaves an empty last line after the break, so two lines remain.
    store.Replace(11, store.End(), u"");
    EXPECT_EQ(store.Text(0, store.End()), u"alpha BETA\n");
    EXPECT_EQ(store.LineCount(), 2);
    // Inserting 100 characters into 11 would make 111, so the end of the inserted text is dropped.
    // 53 of the characters stay, for a length of exactly 64.
    store.Replace(0, 0, std::u16string(100, u'z'));
    EXPECT_EQ(store.Length(), 64) << "a replacement never passes the capacity";
}

}  // namespace

}  // namespace view
