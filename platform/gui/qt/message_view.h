// The widget behind a text area: a thin Qt host around the view model (view/view_model.h),
// which holds the text, the rows, the caret and the selection, the key table and the mouse's
// rules. This widget measures the font for the model (on a font or pixel ratio
// change), hands it its size, keys, pointer and wheel, draws the model's paint routine with
// glyph runs, and applies what the model asks for: repaint, the scroll bars,
// the clipboard and the primary selection, GadgetSelect, GadgetMenu, moving the focus, the
// drag selection's autoscroll. Losing the focus raises GadgetLostFocus. There is no context
// menu of Qt's own, no drag and drop and no input method, and the selection stays highlighted
// without the focus. Appends go straight into the model's store; the caret, the scroll bar, the
// screen and accessibility catch up when Flush() runs, once per pass of the event loop. While
// it has the focus, new lines are announced to assistive technology (view_announcer.h,
// view_announcement.h). Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QRawFont>
#include <QString>
#include <array>
#include <functional>
#include <string_view>

#include "platform/gui/qt/view_announcement.h"
#include "platform/gui/text_area_view.h"
#include "view/view_announcer.h"
#include "view/view_model.h"
#include "view/view_units.h"

struct Gadget;

class MessageView : public QAbstractScrollArea, public TextAreaView {
    Q_OBJECT

  public:
    // style as CreateTextArea takes it (gadgets.h).
    MessageView(Gadget* gadget, int32_t style, QWidget* parent);
    ~MessageView() override;

    void TakeFocus() override;

    // Offsets below count from the oldest character held (0), line breaks one each.
    qsizetype Length() const { return model_.store.Length(); }
    QString TextRange(qsizetype from, qsizetype to) const;
    QString AllText() const { return TextRange(0, Length()); }
    qsizetype Caret() const { return CaretOffset(model_); }
    qsizetype Anchor() const { return AnchorOffset(model_); }
    QString SelectedText() const;
    // Selects from anchor to caret (the caret's end), as the keyboard would.
    void Select(qsizetype anchor, qsizetype caret);
    // The line (0 for the oldest held) that holds offset, and a line's text without its break.
    qsizetype LineOf(qsizetype offset) const { return view::LineOf(model_, offset); }
    QString LineText(qsizetype line) const;
    // Scrolls the view, if need be, so that offset shows.
    void ShowOffset(qsizetype offset);
    // The line at the top of the view.
    qsizetype TopLine();
    bool WrapsLines() const { return model_.wordWrap; }

    // Where the caret stands before offset, in the viewport's coordinates; empty when that row
    // is not on screen. The offset that a point of the viewport is nearest to.
    QRectF CaretRect(qsizetype offset);
    qsizetype OffsetAt(QPointF point);
    // The box of the character at offset, in the viewport's coordinates; null off screen, of
    // width 0 for a character that takes no room in a run (a soft hyphen).
    QRectF CharacterRect(qsizetype offset);
    // The unit of text that holds offset, as assistive technology reads it (view/view_units.h).
    std::pair<qsizetype, qsizetype> UnitAt(view::ReadingUnit unit, qsizetype offset);

    // For benchmarks: called as the view catches up (in Flush) with the absolute position
    // (characters ever appended before it since the last clear) and the length of all that was
    // appended since the last catch-up.
    void SetAppendObserver(std::function<void(int64_t position, int64_t chars)> observer) {
        model_.appendObserver = std::move(observer);
    }
    const view::TextStore& Store() const { return model_.store; }
    // For tests: the model, caught up with the widget's size and font.
    view::ViewModel& Model();
    // Where new lines are announced.
    ViewAnnouncement& Announcement() { return announcement_; }

  protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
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
    // Measures the font at the viewport's pixel ratio for the model, unless it is measured.
    void Measure() override;
    // Applies what the model asked for. After appends and paints, which the user did not ask
    // for, the scroll bar may wait for the next notice to assistive technology.
    static constexpr bool kBarMayWait = true;
    void Apply(bool barMayWait = false) override;
    void UpdateScrollBars();
    void BarAction(view::Bar bar, int action);
    void Press(QMouseEvent* event, bool doubleClick);
    void RestartBlink();
    // New lines wait ms for their frame; the wait ends with the paint that shows them.
    void WaitForFrame(int ms);
    void EndFrameWait();
    void NotifyAccessibility();
    void AnnounceLines();

    Gadget* gadget_;

    // The font as measured: glyphs drawn at the model's x, each character's glyph in the raw
    // font, or 0 for a character that another font draws.
    bool measured_ = false;
    qreal dpr_ = 0;
    QRawFont rawFont_;
    std::array<quint32, 256> glyphs_{};

    bool settingBar_ = false;
    QBasicTimer autoscroll_;

    // New lines waiting for their frame (view::NewLinesWaitMs).
    QBasicTimer frameDue_;

    // Caret blinking while focused; the caret is painted with whatever moved it.
    QBasicTimer blink_;
    bool caretShown_ = true;

    // The model's notice to accessibility, when it is to wait. While lines stream in and a
    // client listens, the scroll bar waits for it too, since it tells of every change of its
    // value; the user's own moves are told at once.
    QBasicTimer noticeDue_;
    bool barDue_ = false;
    // Lines wait for their turn to be announced (view_announcer.h).
    view::Announcer announcer_;
    QBasicTimer announceDue_;
    ViewAnnouncement announcement_{this};
};
