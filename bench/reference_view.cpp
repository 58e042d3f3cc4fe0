#include "bench/reference_view.h"

#include <QScrollBar>
#include <QTextBlock>

namespace {

// Once the text would pass the limit, it is cut down to this, so that the next cut is far off.
constexpr qsizetype kTrimmedLength = kReferenceLimit / 8 * 7;

// Wrapping at word boundaries measures the rest of an unbroken run again for every screen line
// that the run fills; past this length the view wraps anywhere until it is emptied.
constexpr qsizetype kLongestWordWrappedRun = 8192;

// Returns whether text holds more than kLongestWordWrappedRun characters without white space.
bool HasLongRun(const QString& text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWordWrappedRun) return true;
    }
    return false;
}

// The start of the first whole line at or after index: index itself when a line starts there.
qsizetype LineStartFrom(const QString& text, qsizetype index) {
    if (index <= 0) return 0;
    const qsizetype newline = text.indexOf(QLatin1Char('\n'), index - 1);
    return newline < 0 ? text.size() : newline + 1;
}

}  // namespace

ReferenceView::ReferenceView(QWidget* parent) : QPlainTextEdit(parent) {
    // An undo stack is kept even for a read-only editor and would grow with every append.
    setUndoRedoEnabled(false);
    setLineWrapMode(WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

qsizetype ReferenceView::Length() const { return document()->characterCount() - 1; }

qsizetype ReferenceView::MakeRoom(QString& text) {
    const qsizetype length = Length();
    if (length + text.size() <= kReferenceLimit) return 0;
    qsizetype removed = length;
    if (text.size() >= kTrimmedLength) {
        // The new text alone fills the view: none of the old stays, and of the new only its
        // newest whole lines (or, for one line longer than the limit, its last characters).
        if (text.size() > kReferenceLimit) {
            qsizetype start = LineStartFrom(text, text.size() - kReferenceLimit);
            if (start >= text.size()) start = text.size() - kReferenceLimit;
            text.remove(0, start);
        }
    } else {
        const qsizetype needed = length + text.size() - kTrimmedLength;
        const QTextBlock block = document()->findBlock(static_cast<int>(needed));
        if (block.position() >= needed) {
            removed = block.position();
        } else if (block.next().isValid()) {
            removed = block.next().position();
        }
    }
    QTextCursor front(document());
    front.setPosition(static_cast<int>(removed), QTextCursor::KeepAnchor);
    front.removeSelectedText();
    return removed;
}

void ReferenceView::Flush() {
    if (pending_.isEmpty()) return;
    QString text = std::move(pending_);
    pending_.clear();
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    const QTextBlock top = firstVisibleBlock();
    const int topPosition = top.position();
    const int linesIntoTop = bar->value() - top.firstLineNumber();

    const qsizetype removed = MakeRoom(text);
    if (wordWrapMode() != QTextOption::WrapAnywhere && HasLongRun(text)) {
        setWordWrapMode(QTextOption::WrapAnywhere);
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    setTextCursor(end);  // Caret at the end, nothing selected; this also scrolls to it.

    if (following) {
        bar->setValue(bar->maximum());
    } else if (topPosition >= removed) {
        // The user's place, wherever trimming moved it in the document.
        const QTextBlock kept = document()->findBlock(static_cast<int>(topPosition - removed));
        bar->setValue(kept.firstLineNumber() + linesIntoTop);
    } else {
        bar->setValue(0);  // The lines the user was reading are gone; show the oldest left.
    }
}

QString ReferenceView::AllText() {
    Flush();
    return toPlainText();
}
