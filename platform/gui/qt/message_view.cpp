/*
 * A scroll area that draws a message log from a view::ViewModel and feeds it every key, pointer,
 * wheel, scroll bar and size change. Handlers first call Measure, so the model has font metrics,
 * and Flush, then call the model's entry point, then call Apply, which carries out the model's
 * requests: scroll bar values, immediate or delayed repaints, clipboard text, the autoscroll and
 * notice timers, events raised to the program, and accessibility notices. The frame, blink,
 * autoscroll, notice and announce timers all come back through timerEvent. Painting hands
 * QtSurface to view::Paint, which draws glyph runs at the x positions the model gives.
 */
#include "platform/gui/qt/message_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/clock.h"
#include "platform/gui/events.h"
#include "platform/gui/qt/message_view_accessible.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/text_area.h"
#include "view/view_paint.h"

namespace {

// char16_t and QChar are both UTF-16 code units, so the buffer is reused as it stands.
QString ToQ(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Tab and Backtab both become Tab; ModifiersOf adds Shift for Backtab, so the model sees Shift+Tab
// either way.
view::ViewKey KeyOf(int key) {
    switch (key) {
        case Qt::Key_Left:
            return view::ViewKey::Left;
        case Qt::Key_Right:
            return view::ViewKey::Right;
        case Qt::Key_Up:
            return view::ViewKey::Up;
        case Qt::Key_Down:
            return view::ViewKey::Down;
        case Qt::Key_PageUp:
            return view::ViewKey::PageUp;
        case Qt::Key_PageDown:
            return view::ViewKey::PageDown;
        case Qt::Key_Home:
            return view::ViewKey::Home;
        case Qt::Key_End:
            return view::ViewKey::End;
        case Qt::Key_A:
            return view::ViewKey::A;
        case Qt::Key_C:
            return view::ViewKey::C;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return view::ViewKey::Tab;
        default:
            return view::ViewKey::Other;
    }
}

// Example: Shift+Tab arriving as Key_Backtab with no modifiers gives Tab with kShift.
uint32_t ModifiersOf(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held = key.modifiers();
    uint32_t modifiers = 0;
    // Qt names Shift+Tab Backtab, and may leave Shift out of its modifiers.
    if ((held & Qt::ShiftModifier) || key.key() == Qt::Key_Backtab) modifiers |= view::kShift;
    if (held & Qt::ControlModifier) modifiers |= view::kControl;
    if (held & Qt::AltModifier) modifiers |= view::kAlt;
    if (held & Qt::MetaModifier) modifiers |= view::kMeta;
    return modifiers;
}

// The middle and any other buttons become Other.
view::PointerButton ButtonOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton) return view::PointerButton::Left;
    if (button == Qt::RightButton) return view::PointerButton::Right;
    return view::PointerButton::Other;
}

// What a scroll bar's action asks of the model, if anything.
std::optional<view::ScrollStep> StepOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            return view::ScrollStep::LineOn;
        case QAbstractSlider::SliderSingleStepSub:
            return view::ScrollStep::LineBack;
        case QAbstractSlider::SliderPageStepAdd:
            return view::ScrollStep::PageOn;
        case QAbstractSlider::SliderPageStepSub:
            return view::ScrollStep::PageBack;
        case QAbstractSlider::SliderToMinimum:
            return view::ScrollStep::Start;
        case QAbstractSlider::SliderToMaximum:
            return view::ScrollStep::End;
        // SliderMove, which a drag triggers, is not a step; the new value reaches the model
        // through scrollContentsBy.
        default:
            return std::nullopt;
    }
}

// An empty box becomes a null rectangle.
QRectF ToQ(const view::ViewBox& box) {
    if (box.Empty()) return {};
    return QRectF(box.x, box.y, box.width, box.height);
}

// The model's paint routine drawn with Qt: each character's glyph placed at the model's x in
// one glyph run, colours from the palette.
class QtSurface final : public view::Surface {
  public:
    // Holds references only, so it must not outlive the paintEvent that makes it.
    QtSurface(QPainter& painter, const QPalette& colours, const QRawFont& font,
              const std::array<quint32, 256>& glyphs)
        : painter_(painter), colours_(colours), font_(font), glyphs_(glyphs) {}

    void FillSelection(const view::ViewBox& box) override {
        painter_.fillRect(ToQ(box), colours_.brush(QPalette::Highlight));
    }

    void DrawCharacters(std::u16string_view characters, std::span<const double> x, double baseline,
                        view::Ink ink) override {
        painter_.setPen(colours_.color(ink == view::Ink::Selected ? QPalette::HighlightedText
                                                                  : QPalette::Text));
        // The run buffers are reused from call to call and cleared for each string.
        runGlyphs_.clear();
        runPositions_.clear();
        for (size_t i = 0; i < characters.size(); ++i) {
            const char16_t c = characters[i];
            // Glyphs are looked up only for characters below 256, the ones Measure filled in.
            // Glyph 0 is taken to mean the raw font has no glyph.
            const quint32 glyph = c < 256 ? glyphs_[c] : 0;
            if (glyph != 0) {
                runGlyphs_.append(glyph);
                runPositions_.append(QPointF(x[i], baseline));
            } else {
                // Not in the font: another font draws it, still at the model's x.
                painter_.drawText(QPointF(x[i], baseline), QString(QChar(c)));
            }
        }
        // Nothing to draw when every character went through drawText.
        if (runGlyphs_.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(font_);
        run.setGlyphIndexes(runGlyphs_);
        run.setPositions(runPositions_);
        // The positions are absolute, so the run is drawn from the origin.
        painter_.drawGlyphRun(QPointF(0, 0), run);
    }

    void DrawCaret(const view::ViewBox& box) override {
        painter_.fillRect(ToQ(box), colours_.color(QPalette::Text));
    }

  private:
    QPainter& painter_;
    const QPalette& colours_;
    const QRawFont& font_;
    const std::array<quint32, 256>& glyphs_;
    QList<quint32> runGlyphs_;
    QList<QPointF> runPositions_;
};

}  // namespace

// The model is created by TextAreaView from style before this body runs, so model_.wordWrap can be
// read here.
MessageView::MessageView(Gadget* gadget, int32_t style, QWidget* parent)
    : QAbstractScrollArea(parent), TextAreaView(style), gadget_(gadget) {
    InstallMessageViewAccessibility();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(model_.wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Input methods are off for both the widget and its viewport, and event() drops InputMethod
    // events, so the view never takes composed text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // The selection stays visible while, for instance, a popup menu has the focus.
    QPalette colours = palette();
    // Copies the active highlight colours into the inactive group.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
    // Clicks in the groove and on the arrows move as the model says, never by a guess.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { BarAction(view::Bar::Vertical, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { BarAction(view::Bar::Horizontal, action); });
}

MessageView::~MessageView() = default;

// Measures and flushes first, so whoever reads the model sees current metrics and any pending
// appends.
view::ViewModel& MessageView::Model() {
    Measure();
    Flush();
    return model_;
}

void MessageView::TakeFocus() { setFocus(Qt::OtherFocusReason); }

// Reads stored text only, so no measuring is needed.
QString MessageView::TextRange(qsizetype from, qsizetype to) const {
    return ToQ(TextOf(model_, from, to));
}

QString MessageView::SelectedText() const { return ToQ(view::SelectedText(model_)); }

// Measures before selecting, then Apply carries out what the new selection asks, such as the
// primary selection or the caret event.
void MessageView::Select(qsizetype anchor, qsizetype caret) {
    Measure();
    view::Select(model_, anchor, caret);
    Apply();
}

QString MessageView::LineText(qsizetype line) const { return ToQ(view::LineText(model_, line)); }

void MessageView::ShowOffset(qsizetype offset) {
    Measure();
    view::ShowOffset(model_, offset);
    Apply();
}

// This and the three readers below go through Model(), because they depend on layout.
qsizetype MessageView::TopLine() { return view::TopLine(Model()); }

QRectF MessageView::CaretRect(qsizetype offset) { return ToQ(CaretBox(Model(), offset)); }

QRectF MessageView::CharacterRect(qsizetype offset) { return ToQ(CharacterBox(Model(), offset)); }

qsizetype MessageView::OffsetAt(QPointF point) {
    return view::OffsetAt(Model(), point.x(), point.y());
}

std::pair<qsizetype, qsizetype> MessageView::UnitAt(view::ReadingUnit unit, qsizetype offset) {
    return UnitAtOffset(Model(), unit, offset);
}

// ---- measuring and the model's requests ----------------------------------------------------

void MessageView::Measure() {
    // Measuring is done once and repeated only after a font change clears measured_ or after the
    // device pixel ratio changes.
    const qreal dpr = devicePixelRatioF();
    if (measured_ && dpr == dpr_) return;
    measured_ = true;
    dpr_ = dpr;
    QPaintDevice* device = viewport();
    // Each character is placed at its own advance, so pairs are neither kerned nor joined.
    QFont font = this->font();
    font.setKerning(false);
    const QFontMetricsF metrics(font, device);
    rawFont_ = QRawFont::fromFont(font);
    std::array<double, 256> advances{};
    QString characters;
    // Characters 1 to 255 go into one string. glyphIndexesForString returns one index per
    // character, so index c-1 belongs to character c. Character 0 keeps advance 0 and glyph 0.
    for (int c = 1; c < 256; ++c) characters += QChar(c);
    const QList<quint32> glyphs = rawFont_.glyphIndexesForString(characters);
    for (int c = 1; c < 256; ++c) {
        // Each character's advance as it advances in a run, not its ink's width: a soft
        // hyphen, for one, takes no room inside a run.
        const QString alone(QChar(static_cast<char16_t>(c)));
        advances[static_cast<size_t>(c)] = metrics.horizontalAdvance(alone);
        // If fewer indexes come back than characters, the rest get 0, and DrawCharacters draws
        // them with drawText.
        glyphs_[static_cast<size_t>(c)] =
            c - 1 < glyphs.size() ? glyphs[static_cast<qsizetype>(c - 1)] : 0;
    }
    // After the metrics, the viewport size is given again, and Apply carries out whatever the new
    // layout asks.
    SetMetrics(model_, view::FontMetrics(advances, metrics.height(), metrics.ascent()));
    SetViewSize(model_, viewport()->width(), viewport()->height());
    Apply();
}

// barMayWait is passed only from paintEvent. While accessibility is active, the scroll bar update
// is then left to NotifyAccessibility, or to a later Apply that asks for the bar again.
void MessageView::Apply(bool barMayWait) {
    view::ViewRequests requests = TakeRequests(model_);
    if (requests.scrollBar) {
        if (barMayWait && QAccessible::isActive()) {
            barDue_ = true;
        } else {
            UpdateScrollBars();
        }
    }
    // The wait is asked for only when new lines arrived, from the model and the current clock.
    const int64_t wait = requests.newLines ? NewLinesWaitMs(model_, ClockMs()) : 0;
    // A full repaint also ends any pending frame wait, so the deferred lines are painted with it.
    if (requests.repaint) {
        EndFrameWait();
        viewport()->update();
    } else if (requests.newLines && !frameDue_.isActive()) {
        // New lines go at once or after their wait; else with the lines already waiting.
        if (wait == 0) {
            viewport()->update();
        } else {
            WaitForFrame(static_cast<int>(wait));
        }
    }
    // A replaced store restarts the announcer on the new store.
    if (requests.replaced) Restart(announcer_, model_.store);
    // Any caret move tells the program through GadgetSelect and restarts the blink with the caret
    // shown.
    if (requests.caretMoved) {
        RaiseEvent(GadgetSelect, gadget_, 0);
        RestartBlink();
    }
    if (requests.clipboard) QGuiApplication::clipboard()->setText(ToQ(*requests.clipboard));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The primary selection is set only on platforms that have one.
    if (requests.primary && clipboard->supportsSelection()) {
        clipboard->setText(ToQ(*requests.primary), QClipboard::Selection);
    }
    // A positive interval starts or restarts autoscroll, zero stops it, and no value leaves it as
    // it was.
    if (requests.autoscrollMs) {
        if (*requests.autoscrollMs > 0) {
            autoscroll_.start(*requests.autoscrollMs, this);
        } else {
            autoscroll_.stop();
        }
    }
    // A positive delay arms a one-shot notice, and zero notifies at once.
    if (requests.noticeInMs) {
        if (*requests.noticeInMs > 0) {
            noticeDue_.start(*requests.noticeInMs, this);
        } else {
            NotifyAccessibility();
        }
    }
    if (requests.menu) RaiseEvent(GadgetMenu, gadget_, 0);
    // The sign picks the direction: positive moves to the next child, negative to the previous.
    if (requests.focusMove != 0) focusNextPrevChild(requests.focusMove > 0);
    // Before an append can move the caret on.
    if (model_.userMoved) NotifyAccessibility();
}

// Clears barDue_ because this is the deferred update. settingBar_ stops the value changes made
// here from coming back through scrollContentsBy.
void MessageView::UpdateScrollBars() {
    barDue_ = false;
    const view::ViewScrollBar state = ScrollBarOf(model_);
    settingBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    // A scroll bar holds an int; beyond that many rows the bar stops at its end.
    constexpr int64_t kMost = std::numeric_limits<int>::max();
    // Example: a maximum of 3,000,000,000 rows is clamped to INT_MAX, so the bar stops there.
    bar->setRange(0, static_cast<int>(std::min(state.maximum, kMost)));
    bar->setPageStep(static_cast<int>(std::min(state.pageStep, kMost)));
    bar->setSingleStep(1);
    bar->setValue(static_cast<int>(std::min(state.value, kMost)));
    if (!model_.wordWrap) {
        // Unwrapped, the bar spans the widest row on screen.
        const view::ViewAcrossBar state = AcrossBarOf(model_);
        QScrollBar* across = horizontalScrollBar();
        // Horizontal values are in pixels and are rounded to the bar's ints.
        const int value = static_cast<int>(std::round(state.value));
        const int page = static_cast<int>(std::round(state.page));
        // The range's maximum is never below the value, so setValue is not clamped. Example: width
        // 800.4 gives 801, minus a page of 500 gives 301; with a value of 320 the maximum becomes
        // 320.
        across->setRange(0, std::max(value, static_cast<int>(std::ceil(state.width)) - page));
        across->setPageStep(page);
        across->setValue(value);
    }
    settingBar_ = false;
}

// Called from actionTriggered, before Qt moves the bar's value. Actions StepOf does not know are
// left to Qt.
void MessageView::BarAction(view::Bar bar, int action) {
    const std::optional<view::ScrollStep> step = StepOf(action);
    if (!step) return;
    Flush();
    ScrollByStep(model_, bar, *step);
    // The bar then takes the model's value, not the one it worked out itself.
    if (bar == view::Bar::Vertical) {
        // Setting the slider position inside actionTriggered makes Qt take this value rather than
        // its own step. The value change that follows reaches the model through scrollContentsBy,
        // with the model's own value.
        verticalScrollBar()->setSliderPosition(static_cast<int>(ScrollBarOf(model_).value));
    } else {
        horizontalScrollBar()->setSliderPosition(
            static_cast<int>(std::round(AcrossBarOf(model_).value)));
    }
    Apply();
}

// dx and dy only tell which bar moved; the model is given that bar's absolute value.
void MessageView::scrollContentsBy(int dx, int dy) {
    if (settingBar_) return;
    Flush();
    if (dx != 0) ScrollBarMoved(model_, view::Bar::Horizontal, horizontalScrollBar()->value());
    if (dy != 0) ScrollBarMoved(model_, view::Bar::Vertical, verticalScrollBar()->value());
    Apply();
}

// ---- keys -----------------------------------------------------------------------------------

bool MessageView::event(QEvent* event) {
    // Filtered here rather than in keyPressEvent, because Tab would otherwise move the focus
    // before the view sees it.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // KeyPress and ShortcutOverride both carry a QKeyEvent.
        const auto* key = static_cast<QKeyEvent*>(event);
        const view::ViewKey viewKey = KeyOf(key->key());
        const uint32_t modifiers = ModifiersOf(*key);
        if (event->type() == QEvent::ShortcutOverride) {
            // The view's own keys are not taken by shortcuts elsewhere in the window.
            const bool own = IsViewKey(model_, viewKey, modifiers);
            if (own) event->accept();
            return own || QAbstractScrollArea::event(event);
        }
        // A real key press is measured, flushed, handed to the model, and applied. Keys the model
        // does not take fall through to the base class, which for Tab moves the focus.
        Measure();
        Flush();
        const bool taken = KeyPress(model_, viewKey, modifiers);
        Apply();
        if (taken) {
            event->accept();
            return true;
        }
    }
    // Composed input is swallowed, since the view takes no typed text.
    if (event->type() == QEvent::InputMethod) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// ---- mouse ----------------------------------------------------------------------------------

void MessageView::mousePressEvent(QMouseEvent* event) { Press(event, false); }

void MessageView::mouseDoubleClickEvent(QMouseEvent* event) { Press(event, true); }

// Click rules are read from the platform on every press, so a changed double-click interval or
// drag distance applies to the next click. Shift is the only modifier passed on.
void MessageView::Press(QMouseEvent* event, bool doubleClick) {
    Measure();
    Flush();
    model_.clickRules = {QGuiApplication::styleHints()->mouseDoubleClickInterval(),
                         static_cast<double>(QApplication::startDragDistance())};
    const uint32_t modifiers = (event->modifiers() & Qt::ShiftModifier) ? view::kShift : 0;
    PointerPressed(model_, ButtonOf(event->button()), event->position().x(), event->position().y(),
                   modifiers, static_cast<int64_t>(event->timestamp()), doubleClick);
    Apply();
    event->accept();
}

void MessageView::mouseMoveEvent(QMouseEvent* event) {
    // Moves without the left button held, such as hovering, are ignored.
    if (!(event->buttons() & Qt::LeftButton)) return;
    PointerMove(model_, event->position().x(), event->position().y());
    Apply();
    event->accept();
}

void MessageView::mouseReleaseEvent(QMouseEvent* event) {
    // The model gets the button so that it can end a press it is tracking.
    PointerUp(model_, ButtonOf(event->button()), event->position().x(), event->position().y());
    Apply();
    event->accept();
}

void MessageView::wheelEvent(QWheelEvent* event) {
    Measure();
    // angleDelta is in eighths of a degree, and the model turns it into lines using the platform's
    // lines per notch.
    WheelTurned(model_, event->angleDelta().y(), QApplication::wheelScrollLines());
    Apply();
    event->accept();
}

void MessageView::contextMenuEvent(QContextMenuEvent* event) {
    // The program shows its own menu on GadgetMenu; the mouse and the menu key get no other.
    event->accept();
}

bool MessageView::viewportEvent(QEvent* event) {
    // Swallowed at the viewport as well, so the scroll area shows no context menu of its own.
    if (event->type() == QEvent::ContextMenu) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- focus, timers, size, painting ----------------------------------------------------------

void MessageView::focusInEvent(QFocusEvent* event) {
    // On focus the caret is shown at once and starts blinking, and a repaint draws it.
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void MessageView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
    // Losing the focus hides the caret, because paint draws it only with focus, and tells the
    // program through GadgetLostFocus.
    RaiseEvent(GadgetLostFocus, gadget_, 0);
}

void MessageView::RestartBlink() {
    caretShown_ = true;
    // Each blink phase lasts half the flash time: 1000 ms shows the caret for 500 ms and hides it
    // for 500 ms. A flash time of 0 or less, or no focus, leaves the caret shown without blinking.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
}

void MessageView::WaitForFrame(int ms) {
    // Restarting moves the deadline, although Apply only calls this when no frame is already due.
    frameDue_.start(ms, this);
    // The bars keep their values for whoever reads them, but are painted with the lines they
    // tell of, not at every drain.
    verticalScrollBar()->setUpdatesEnabled(false);
    horizontalScrollBar()->setUpdatesEnabled(false);
}

void MessageView::EndFrameWait() {
    // Nothing to undo when no frame is pending, so the bars' updates stay as they were.
    if (!frameDue_.isActive()) return;
    frameDue_.stop();
    verticalScrollBar()->setUpdatesEnabled(true);
    horizontalScrollBar()->setUpdatesEnabled(true);
}

// Each QBasicTimer is told apart by its id. Timers the view does not own go to the base class.
void MessageView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == frameDue_.timerId()) {
        EndFrameWait();
        viewport()->update();
    } else if (event->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update();
    } else if (event->timerId() == autoscroll_.timerId()) {
        AutoscrollTick(model_);
        Apply();
    } else if (event->timerId() == noticeDue_.timerId()) {
        // Stopping the timer makes the notice one-shot.
        noticeDue_.stop();
        NoticeTimeUp(model_, ClockMs());
        Apply();
    } else if (event->timerId() == announceDue_.timerId()) {
        announceDue_.stop();
        // Announcing is skipped when no assistive technology is listening.
        if (QAccessible::isActive()) AnnounceLines();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void MessageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The model gets the viewport's size, not the widget's, because the bars take room of their
    // own.
    SetViewSize(model_, viewport()->width(), viewport()->height());
    Apply();
}

void MessageView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Clearing measured_ forces a full remeasure with the new font.
    if (event->type() == QEvent::FontChange) {
        measured_ = false;
        Measure();
    }
}

void MessageView::paintEvent(QPaintEvent*) {
    Measure();
    Flush();
    EndFrameWait();  // what it waited to show is painted now
    QPainter painter(viewport());
    QtSurface surface(painter, palette(), rawFont_, glyphs_);
    // The caret is drawn only with focus and in the shown phase of the blink.
    view::Paint(model_, surface, hasFocus() && caretShown_, ClockMs());
    // Rows laid out for the first time correct the bar's estimate: no news either.
    Apply(kBarMayWait);
}

// ---- accessibility --------------------------------------------------------------------------

void MessageView::NotifyAccessibility() {
    // A bar update held back during painting is done before the accessibility notices.
    if (barDue_) UpdateScrollBars();
    // The changes are taken even when accessibility is off, so they do not pile up until it comes
    // on.
    const view::AccessChanges changes = TakeAccessChanges(model_);
    if (!QAccessible::isActive()) return;
    if (changes.removed > 0) {
        // The removed text is gone from the store; what it was matters to nobody reading on.
        QAccessibleTextRemoveEvent gone(this, 0,
                                        QString(static_cast<qsizetype>(changes.removed), u' '));
        QAccessible::updateAccessibility(&gone);
    }
    if (changes.insertedFrom >= 0) {
        // The inserted text runs from insertedFrom to the end of the text.
        QAccessibleTextInsertEvent added(this, static_cast<int>(changes.insertedFrom),
                                         TextRange(changes.insertedFrom, Length()));
        QAccessible::updateAccessibility(&added);
    }
    const int caret = static_cast<int>(Caret());
    // The selection first: a reader that still holds the old selection when it hears of the
    // caret speaks the change of selection instead of the line the caret moved to.
    if (changes.selection) {
        // Example: anchor 10 and caret 4 give a selection from 4 to 10 with the cursor at 4.
        QAccessibleTextSelectionEvent selected(this, static_cast<int>(std::min(Anchor(), Caret())),
                                               static_cast<int>(std::max(Anchor(), Caret())));
        selected.setCursorPosition(caret);
        QAccessible::updateAccessibility(&selected);
    }
    if (changes.caretMoved) {
        QAccessibleTextCursorEvent cursor(this, caret);
        QAccessible::updateAccessibility(&cursor);
    }
    AnnounceLines();
}

void MessageView::AnnounceLines() {
    // Whether the view has the focus is passed along with the lines.
    TakeLines(announcer_, model_.store, hasFocus());
    const int64_t now = ClockMs();
    if (const std::optional<std::u16string> told = Announce(announcer_, now)) {
        announcement_.Tell(ToQ(*told));
    }
    // The next announcement is timed from now and clamped between 0 and kSummaryGapMs: due at 5000
    // with now at 4800 waits 200 ms, and a time already past waits 0.
    if (const std::optional<int64_t> due = DueMs(announcer_)) {
        announceDue_.start(
            static_cast<int>(std::clamp<int64_t>(*due - now, 0, view::kSummaryGapMs)), this);
    }
}
