// The widget behind a text area: a view made for a live stream of lines. It holds the newest
// kTextAreaLimit characters in a TextStore and lays out and paints only the rows on screen, each
// line's row breaks cached until the width, the font or the device pixel ratio changes. The user
// can read, scroll, select and copy; the text changes only through the program.
//
// Read-only means a key table: the arrow keys, Home, End, Page Up and Page Down, with any of
// Shift and Ctrl, and Ctrl+A and Ctrl+C act; every other key press and every typed character is
// swallowed, Tab included. A right-button press places the caret at the pointer unless text is
// selected; a right-button release over the area raises GadgetMenu. There is no context menu of
// Qt's own, no drag and drop and no input method, and the selection stays highlighted without
// the focus. A move of the caret raises GadgetSelect, losing the focus GadgetLostFocus. Appends
// go straight into the store; the caret, the scroll bar, the screen and accessibility catch up
// when Flush() runs, once per pass of the event loop. Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gui/row_breaks.h"
#include "platform/gui/text_store.h"

struct Gadget;

class MessageView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    MessageView(Gadget* gadget, bool wordWrap, bool readOnly, QWidget* parent);
    ~MessageView() override;

    // Appends text at the end; the rest follows at the next Flush().
    void Append(std::u16string_view text);

    // Puts the caret at the end with nothing selected after appends, and keeps the view at the
    // end, or where the user scrolled to; schedules one repaint.
    void Flush();

    // Replaces length characters from position (negative length: up to the end) by text,
    // caret after it.
    void Replace(qsizetype position, qsizetype length, std::u16string_view text);

    // Puts the selected characters on the clipboard, line breaks as line feeds, and takes the
    // focus. Without a selection the clipboard is left alone.
    void CopySelection();

    // Offsets below count from the oldest character held (0), line breaks one each.
    qsizetype Length() const { return store_.Length(); }
    QString TextRange(qsizetype from, qsizetype to) const;
    QString AllText() const { return TextRange(0, Length()); }
    qsizetype Caret() const { return Offset(caret_); }
    qsizetype Anchor() const { return Offset(anchor_); }
    QString SelectedText() const;
    // Selects from anchor to caret (the caret's end), as the keyboard would.
    void Select(qsizetype anchor, qsizetype caret);
    // The line (0 for the oldest held) that holds offset, and a line's text without its break.
    qsizetype LineOf(qsizetype offset) const;
    QString LineText(qsizetype line) const;
    // Scrolls the view, if need be, so that offset shows.
    void ShowOffset(qsizetype offset) { EnsureVisible(Position(offset)); }
    // The line at the top of the view.
    qsizetype TopLine();
    bool WrapsLines() const { return wordWrap_; }

    // Where the caret stands before offset, in the viewport's coordinates; empty when that row
    // is not on screen. The offset that a point of the viewport is nearest to.
    QRectF CaretRect(qsizetype offset);
    qsizetype OffsetAt(QPointF point);
    // The box of the character at offset, in the viewport's coordinates; empty off screen.
    QRectF CharacterRect(qsizetype offset);
    // The word around offset (letters, digits and '_'), or the one other character there; a
    // line's bounds, its line break included.
    std::pair<qsizetype, qsizetype> WordAt(qsizetype offset) const;
    std::pair<qsizetype, qsizetype> LineAt(qsizetype offset) const;

    // For benchmarks: called as the view catches up (in Flush) with the absolute position
    // (characters ever appended before it since the last clear) and the length of all that was
    // appended since the last catch-up.
    void SetAppendObserver(std::function<void(int64_t position, int64_t chars)> observer) {
        appendObserver_ = std::move(observer);
    }
    const TextStore& Store() const { return store_; }

  protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // A line's row breaks, laid out up to end; the last line grows and is extended.
    struct Rows {
        int64_t start = 0;
        int64_t end = 0;
        std::vector<int32_t> starts;  // offsets from start
        uint64_t used = 0;            // the paint that last needed them
    };
    // A place in the laid-out text: a line (0 for the oldest held) and a row inside it.
    struct Place {
        int64_t line = 0;
        int64_t row = 0;
        bool operator<(const Place& other) const {
            return line != other.line ? line < other.line : row < other.row;
        }
    };
    // One row on screen.
    struct Row {
        Place place;
        int64_t start = 0;  // absolute
        int64_t end = 0;    // absolute, its line break not included
        bool last = false;  // the last row of its line
        double y = 0;       // top, in viewport coordinates
    };

    qsizetype Offset(int64_t position) const {
        return std::max(position, store_.Head()) - store_.Head();
    }
    int64_t Position(qsizetype offset) const {
        return std::clamp<int64_t>(store_.Head() + offset, store_.Head(), store_.End());
    }
    void Measure();
    void ForgetLayout();
    const Rows& RowsOf(int64_t line);
    int64_t RowCount(int64_t line) { return static_cast<int64_t>(RowsOf(line).starts.size()); }
    Row RowAt(Place place);
    bool Next(Place& place);
    bool Previous(Place& place);
    int VisibleRows() const;
    Place EndTop();
    Place Top();
    void SetTop(Place place);
    void ScrollRows(int64_t rows);
    std::vector<Row> VisibleRowList();
    Place PlaceOf(int64_t position);
    QTextLayout& LayoutOf(const Row& row);
    double XOf(const Row& row, int64_t position);
    int64_t PositionInRow(const Row& row, double x);
    double Left() const;  // where rows start, in the viewport's coordinates
    void UpdateHorizontalBar(const std::vector<Row>& rows);
    void EnsureVisible(int64_t position);
    void UpdateScrollBar();
    void MoveCaret(int64_t position, bool keepAnchor, bool keepX = false);
    void SetSelection(int64_t anchor, int64_t caret);
    void CaretMoved();
    std::pair<int64_t, int64_t> Word(int64_t position) const;
    int64_t NextWord(int64_t position) const;
    int64_t PreviousWord(int64_t position) const;
    int64_t VerticalMove(int64_t rows);
    void ExtendMouseSelection(QPointF point);
    void SetPrimarySelection();
    void RestartBlink();
    void ScheduleNotice();
    void NotifyAccessibility();

    Gadget* gadget_;
    bool wordWrap_;
    bool readOnly_;
    TextStore store_;
    bool appended_ = false;  // Even an empty append moves the caret and drops the selection.
    std::function<void(int64_t, int64_t)> appendObserver_;
    int64_t observedFrom_ = -1;  // absolute start of the appends not yet reported

    // Selection and caret, absolute; clamped to the head as old text is trimmed.
    int64_t anchor_ = 0;
    int64_t caret_ = 0;
    double desiredX_ = -1;  // kept by vertical moves; negative when unset
    int64_t reportedCaret_ = 0;

    // Scrolling: the top row as an absolute line number (lines trimmed before it counted) and a
    // row in it, unless following the end.
    bool following_ = true;
    int64_t topLine_ = 0;
    int64_t topRow_ = 0;
    bool settingBar_ = false;
    int wheelAngle_ = 0;  // eighths of a degree not yet turned into rows

    // Layout, valid for width_, the font and dpr_.
    Advances advances_;
    double rowHeight_ = 0;
    double ascent_ = 0;
    double width_ = -1;
    qreal dpr_ = 0;
    bool measured_ = false;
    uint64_t paints_ = 0;
    std::unordered_map<int64_t, Rows> rows_;  // by absolute line number
    struct CachedLayout {
        int64_t end = 0;
        uint64_t used = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    std::unordered_map<int64_t, CachedLayout> layouts_;  // by absolute row start

    // Mouse selection.
    enum class Unit { None, Character, Word, Line };
    Unit dragUnit_ = Unit::None;
    int64_t dragFrom_ = 0;  // the start and end of the word or line first pressed
    int64_t dragTo_ = 0;
    QElapsedTimer sinceDoubleClick_;
    QPointF doubleClickAt_;

    // Caret blinking while focused.
    QBasicTimer blink_;
    bool caretShown_ = true;

    // Accessibility: what changed since the last notice. A notice follows a repaint, at most
    // one every kNoticeMs, since each costs the main thread the same whatever it carries.
    static constexpr int kNoticeMs = 100;
    QBasicTimer noticeDue_;
    QElapsedTimer sinceNotice_;
    int64_t removedChars_ = 0;   // from the front, by trims, clears and replacements
    int64_t insertedFrom_ = -1;  // absolute; -1 when nothing was appended
    int64_t headSeen_ = 0;       // the head when accessibility last heard
    int64_t noticedAnchor_ = 0;  // the selection when accessibility last heard
    int64_t noticedCaret_ = 0;
};
