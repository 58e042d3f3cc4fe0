// Rows as painted against what Qt measures: for realistic display lines at widths from 60 to
// 1,600 pixels, every row's text (trailing blanks aside) fits the viewport, and the next row's
// first word would not have fit, measured by a Qt text layout with Qt's own default tab stops.
// ctest runs this at device pixel ratios 1, 1.25 and 2 (QT_SCALE_FACTOR).
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QTextLayout>
#include <cmath>
#include <cstdlib>

#include "platform/gui/gadgets.h"
#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/gui/text_area.h"

namespace {

QString Latin1Letters() {
    QString text;
    for (int c = 0xA0; c <= 0xFF; ++c) {
        text += QChar(c);
        if (c % 9 == 0) text += QLatin1Char(' ');
    }
    return text;
}

const QString kLines[] = {
    QStringLiteral("[From 127.0.0.1]\tbuild #23 finished: 212 tests passed in 299 ms\tstatus=ok"),
    QStringLiteral("[From 10.0.0.7]\tone two three four five six seven eight nine ten eleven "
                   "twelve thirteen fourteen"),
    QStringLiteral("[From 192.168.1.20]\tx\ty\tz\tw\tv\tu\tt\ts\tr\tq\tp\to\tn\tm"),
    QStringLiteral("[From 0.0.0.0]\t") + Latin1Letters(),
    QStringLiteral("[From 127.0.0.1]\t") + QString(300, QLatin1Char('A')),
    QStringLiteral("[From 127.0.0.1]\tWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW ffi fl AV To Wa"),
    QStringLiteral("[From 127.0.0.1]\tGET /usr/local/share/doc/harkenwire/README.md from a-very-"
                   "long-hyphenated-list-of-words-without-spaces"),
    QStringLiteral(
        "[From 255.255.255.255]\thttps://example.org/a/bb/ccc/dddd/eeeee/ffffff/ggggggg"),
    QStringLiteral("[From 127.0.0.1]\t   lots    of     spaces      between       words    "),
    QStringLiteral("[From 127.0.0.1]\t\t\tmore\ttabs\t\there\tand\t\t\tthere\t"),
    QStringLiteral("[From 127.0.0.1]\t-/-/-/-- //// ---- x-y/z"),
};

bool Blank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool BreakAfter(QChar c) { return Blank(c) || c == QLatin1Char('-') || c == QLatin1Char('/'); }

// What Qt makes of text on one row, with its default tab stops: the advance of the whole (where
// the next character would start), and the natural width of a text layout, which adds the last
// glyph's overhang. Kerning and ligatures are off, as the view places each character at its own
// advance.
QFont Unkerned(const QFont& font) {
    QFont unkerned = font;
    unkerned.setKerning(false);
    unkerned.setStyleStrategy(QFont::PreferNoShaping);
    return unkerned;
}
double QtAdvance(const QString& text, const QFont& font, QPaintDevice* device) {
    return QFontMetricsF(Unkerned(font), device).horizontalAdvance(text);
}
double QtNaturalWidth(const QString& text, const QFont& font, QPaintDevice* device) {
    QTextLayout layout(text, Unkerned(font), device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}

// The first word of a row: up to and including its first hyphen or slash, up to its first
// blank, or one character where the row before was broken inside a run.
QString FirstWord(const QString& row, bool brokenInARun) {
    if (brokenInARun) return row.left(1);
    qsizetype end = 0;
    while (end < row.size() && !BreakAfter(row[end])) ++end;
    if (end < row.size() && !Blank(row[end])) ++end;
    return row.left(end);
}

TEST(MessageViewRowsTest, EveryRowFitsAsQtMeasuresItAndTheNextWordWouldNot) {
    Gadget* window = CreateWindow(u"Harkenwire", 0, 0, 1700, 500);
    Gadget* area = CreateTextArea(0, 0, 1650, 400, window, TextAreaWordWrap | TextAreaReadOnly);
    MessageView* view = TextAreaView(area);
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    EXPECT_DOUBLE_EQ(view->devicePixelRatioF(), scale ? std::atof(scale) : 1.0);
    const int chrome = view->width() - view->viewport()->width();
    for (const QString& line : kLines) AddText(area, ToText(line + QLatin1Char('\n')));
    for (int width : {60, 73, 97, 131, 160, 200, 247, 320, 411, 480, 555, 640, 800, 1024, 1600}) {
        SCOPED_TRACE(width);
        view->resize(width + chrome, 400);
        view = TextAreaView(area);
        ASSERT_EQ(view->viewport()->width(), width);
        const double available = width - 2 * view::kViewMargin;
        int rows = 0;
        for (qsizetype from = 0; from < view->Length();) {
            const auto [start, end] = view->UnitAt(view::ReadingUnit::Row, from);
            ASSERT_EQ(start, from);
            ASSERT_GT(end, start);
            QString row = view->TextRange(start, end);
            const bool lineEnds = row.endsWith(QLatin1Char('\n'));
            if (lineEnds) row.chop(1);
            QString shown = row;
            while (!shown.isEmpty() && Blank(shown.back())) shown.chop(1);
            const QFont& font = view->font();
            EXPECT_LE(QtAdvance(shown, font, view->viewport()), available + 1e-6)
                << "row " << rows << " \"" << shown.toStdString() << "\" passes the width";
            // Its ink, overhang included, lies inside the viewport: nothing is hidden.
            EXPECT_LE(QtNaturalWidth(shown, font, view->viewport()),
                      width - view::kViewMargin + 1e-6)
                << "row " << rows << " \"" << shown.toStdString() << "\" is hidden in part";
            if (!lineEnds && end < view->Length()) {
                const auto [nextStart, nextEnd] = view->UnitAt(view::ReadingUnit::Row, end);
                QString next = view->TextRange(nextStart, nextEnd);
                if (next.endsWith(QLatin1Char('\n'))) next.chop(1);
                const bool brokenInARun = !row.isEmpty() && !BreakAfter(row.back());
                const QString word = FirstWord(next, brokenInARun);
                EXPECT_GT(QtAdvance(row + word, view->font(), view->viewport()), available)
                    << "\"" << word.toStdString() << "\" would have fit after \""
                    << row.toStdString() << "\"";
            }
            from = end;
            ++rows;
        }
        EXPECT_GE(rows, static_cast<int>(std::size(kLines)));

        // As painted: no ink in the last two pixels of the viewport, where text cut by its
        // edge would show.
        view->Select(0, 0);  // the caret off the rows' ends
        view->ShowOffset(view->Length());
        const QImage painted = view->viewport()->grab().toImage();
        const QRgb base = view->viewport()->palette().color(QPalette::Base).rgb();
        const int right = painted.width();
        const int edge = static_cast<int>(std::ceil(2 * view->devicePixelRatioF()));
        int inked = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = right - edge; x < right; ++x) inked += painted.pixel(x, y) != base;
        }
        EXPECT_EQ(inked, 0) << "text reaches the viewport's right edge";
    }
}

}  // namespace
