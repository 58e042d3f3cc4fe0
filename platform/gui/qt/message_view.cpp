#include "platform/gui/qt/message_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gui/events.h"
#include "platform/gui/qt/message_view_accessible.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/text_area.h"

namespace {

// Space between the frame and the text, as a text document leaves by default.
constexpr double kMargin = 4;

// The key table of a read-only area: whether a key press may act.
bool ReachesView(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) == 0;
        case Qt::Key_A:
        case Qt::Key_C:
            return modifiers == Qt::ControlModifier;
        default:
            return false;
    }
}

bool IsWordCharacter(char16_t c) { return QChar(c).isLetterOrNumber() || c == u'_'; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

QString ToQ(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

}  // namespace

MessageView::MessageView(Gadget* gadget, bool wordWrap, bool readOnly, QWidget* parent)
    : QAbstractScrollArea(parent),
      gadget_(gadget),
      wordWrap_(wordWrap),
      readOnly_(readOnly),
      store_(kTextAreaLimit) {
    InstallMessageViewAccessibility();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // The selection stays visible while, for instance, a popup menu has the focus.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
}

MessageView::~MessageView() = default;

void MessageView::Append(std::u16string_view text) {
    const int64_t position = store_.End();
    store_.Append(text);
    if (insertedFrom_ < 0) insertedFrom_ = position;
    if (observedFrom_ < 0) observedFrom_ = position;
    appended_ = true;
}

void MessageView::Flush() {
    if (!appended_) return;
    appended_ = false;
    if (appendObserver_ && observedFrom_ >= 0) {
        appendObserver_(observedFrom_, store_.End() - observedFrom_);
    }
    observedFrom_ = -1;
    anchor_ = caret_ = store_.End();
    desiredX_ = -1;
    CaretMoved();
    UpdateScrollBar();
}

void MessageView::Replace(qsizetype position, qsizetype length, std::u16string_view text) {
    Flush();
    const qsizetype total = Length();
    const qsizetype from = std::clamp<qsizetype>(position, 0, total);
    const qsizetype to = length < 0 ? total : std::min(total, from + length);
    removedChars_ += total;
    if (from == 0 && to == total) {
        store_.Clear();
        store_.Append(text.substr(0, static_cast<size_t>(store_.Capacity())));
    } else {
        store_.Replace(Position(from), Position(to), text);
    }
    headSeen_ = store_.Head();
    insertedFrom_ = store_.Length() > 0 ? store_.Head() : -1;
    observedFrom_ = -1;
    ForgetLayout();
    if (store_.Length() == 0) following_ = true;
    const int64_t inserted = std::min<int64_t>(static_cast<int64_t>(text.size()), Length() - from);
    anchor_ = caret_ = Position(from + inserted);
    desiredX_ = -1;
    CaretMoved();
    UpdateScrollBar();
}

void MessageView::CopySelection() {
    Flush();
    if (anchor_ != caret_) QGuiApplication::clipboard()->setText(SelectedText());
    setFocus(Qt::OtherFocusReason);
}

QString MessageView::TextRange(qsizetype from, qsizetype to) const {
    return ToQ(store_.Text(Position(from), Position(to)));
}

QString MessageView::SelectedText() const {
    const int64_t anchor = std::max(anchor_, store_.Head());
    const int64_t caret = std::max(caret_, store_.Head());
    return ToQ(store_.Text(std::min(anchor, caret), std::max(anchor, caret)));
}

void MessageView::Select(qsizetype anchor, qsizetype caret) {
    Flush();
    SetSelection(Position(anchor), Position(caret));
    EnsureVisible(caret_);
}

qsizetype MessageView::LineOf(qsizetype offset) const { return store_.LineOf(Position(offset)); }

QString MessageView::LineText(qsizetype line) const {
    if (line < 0 || line >= store_.LineCount()) return {};
    return ToQ(store_.Text(store_.LineStart(line), store_.LineEnd(line)));
}

qsizetype MessageView::TopLine() {
    Flush();
    return Top().line;
}

QRectF MessageView::CaretRect(qsizetype offset) {
    const int64_t position = Position(offset);
    const Place place = PlaceOf(position);
    for (const Row& row : VisibleRowList()) {
        if (row.place.line == place.line && row.place.row == place.row) {
            return QRectF(XOf(row, position), row.y, 1, rowHeight_);
        }
    }
    return {};
}

QRectF MessageView::CharacterRect(qsizetype offset) {
    const int64_t position = Position(offset);
    if (position >= store_.End()) return {};
    const Place place = PlaceOf(position);
    for (const Row& row : VisibleRowList()) {
        if (row.place.line == place.line && row.place.row == place.row) {
            const double left = XOf(row, position);
            const double right =
                position < row.end ? XOf(row, position + 1) : left + advances_.of[u' '];
            return QRectF(left, row.y, std::max(right - left, 0.0), rowHeight_);
        }
    }
    return {};
}

qsizetype MessageView::OffsetAt(QPointF point) {
    const std::vector<Row> rows = VisibleRowList();
    if (rows.empty()) return Length();
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const Row& r) { return point.y() < r.y + rowHeight_; });
    if (row == rows.end()) --row;
    return Offset(PositionInRow(*row, point.x()));
}

std::pair<qsizetype, qsizetype> MessageView::WordAt(qsizetype offset) const {
    const int64_t position = Position(offset);
    // Unlike a double click at a line's end, a reader asks for the line break itself.
    if (position < store_.End() && store_.At(position) == u'\n') return {offset, offset + 1};
    const auto [from, to] = Word(position);
    return {Offset(from), Offset(to)};
}

std::pair<qsizetype, qsizetype> MessageView::LineAt(qsizetype offset) const {
    const int64_t line = store_.LineOf(Position(offset));
    const int64_t end = store_.LineEnd(line);
    return {Offset(store_.LineStart(line)), Offset(end < store_.End() ? end + 1 : end)};
}

// ---- layout -------------------------------------------------------------------------------

void MessageView::Measure() {
    const QFont font = this->font();
    QPaintDevice* device = viewport();
    for (int c = 1; c < 256; ++c) {
        QTextLayout probe(QString(QChar(c)), font, device);
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLineWidth(1e6);
        probe.endLayout();
        advances_.of[static_cast<size_t>(c)] = line.isValid() ? line.naturalTextWidth() : 0;
    }
    const QFontMetricsF metrics(font, device);
    advances_.of[u' '] = metrics.horizontalAdvance(QLatin1Char(' '));
    advances_.wide = metrics.horizontalAdvance(QLatin1Char('W'));
    advances_.tabStop = QTextOption().tabStopDistance();
    rowHeight_ = metrics.height();
    ascent_ = metrics.ascent();
    dpr_ = devicePixelRatioF();
    width_ = wordWrap_ ? std::max(1.0, viewport()->width() - 2 * kMargin)
                       : std::numeric_limits<double>::infinity();
    measured_ = true;
}

void MessageView::ForgetLayout() {
    rows_.clear();
    layouts_.clear();
}

const MessageView::Rows& MessageView::RowsOf(int64_t line) {
    if (!measured_) Measure();
    const int64_t start = store_.LineStart(line);
    const int64_t end = store_.LineEnd(line);
    Rows& rows = rows_[store_.LinesTrimmed() + line];
    rows.used = paints_;
    if (rows.start == start && rows.end == end && !rows.starts.empty()) return rows;
    if (rows.start == start && rows.end < end && !rows.starts.empty()) {
        // The last line grew: only its last row is broken again.
        const int32_t last = rows.starts.back();
        rows.starts.pop_back();
        BreakRows(store_, start, start + last, end, advances_, width_, rows.starts);
    } else {
        rows.starts.clear();
        BreakRows(store_, start, start, end, advances_, width_, rows.starts);
    }
    rows.start = start;
    rows.end = end;
    return rows;
}

MessageView::Row MessageView::RowAt(Place place) {
    const Rows& rows = RowsOf(place.line);
    const auto count = static_cast<int64_t>(rows.starts.size());
    Row row;
    row.place = place;
    row.start = rows.start + rows.starts[static_cast<size_t>(place.row)];
    row.last = place.row + 1 >= count;
    row.end = row.last ? rows.end : rows.start + rows.starts[static_cast<size_t>(place.row + 1)];
    return row;
}

bool MessageView::Next(Place& place) {
    if (place.row + 1 < RowCount(place.line)) {
        ++place.row;
    } else if (place.line + 1 < store_.LineCount()) {
        ++place.line;
        place.row = 0;
    } else {
        return false;
    }
    return true;
}

bool MessageView::Previous(Place& place) {
    if (place.row > 0) {
        --place.row;
    } else if (place.line > 0) {
        --place.line;
        place.row = RowCount(place.line) - 1;
    } else {
        return false;
    }
    return true;
}

int MessageView::VisibleRows() const {
    if (rowHeight_ <= 0) return 1;
    return std::max(1, static_cast<int>((viewport()->height() - 2 * kMargin) / rowHeight_));
}

MessageView::Place MessageView::EndTop() {
    const int64_t last = store_.LineCount() - 1;
    Place place{last, RowCount(last) - 1};
    for (int i = 1; i < VisibleRows() && Previous(place);) ++i;
    return place;
}

MessageView::Place MessageView::Top() {
    if (following_) return EndTop();
    const int64_t line = topLine_ - store_.LinesTrimmed();
    // The lines being read were trimmed away: the oldest left shows.
    if (line < 0) return {0, 0};
    if (line >= store_.LineCount()) return EndTop();
    const Place place{line, std::min(topRow_, RowCount(line) - 1)};
    const Place end = EndTop();
    return end < place ? end : place;
}

void MessageView::SetTop(Place place) {
    if (!(place < EndTop())) {
        following_ = true;
    } else {
        following_ = false;
        topLine_ = store_.LinesTrimmed() + place.line;
        topRow_ = place.row;
    }
    UpdateScrollBar();
    viewport()->update();
}

void MessageView::ScrollRows(int64_t rows) {
    Place place = Top();
    for (; rows > 0 && Next(place); --rows) {
    }
    for (; rows < 0 && Previous(place); ++rows) {
    }
    SetTop(place);
}

std::vector<MessageView::Row> MessageView::VisibleRowList() {
    if (!measured_) Measure();
    std::vector<Row> rows;
    Place place = Top();
    const double bottom = viewport()->height();
    for (double y = kMargin; y < bottom; y += rowHeight_) {
        Row row = RowAt(place);
        row.y = y;
        rows.push_back(row);
        if (!Next(place)) break;
    }
    return rows;
}

MessageView::Place MessageView::PlaceOf(int64_t position) {
    position = std::clamp(position, store_.Head(), store_.End());
    const int64_t line = store_.LineOf(position);
    const Rows& rows = RowsOf(line);
    const auto after = std::upper_bound(rows.starts.begin(), rows.starts.end(),
                                        static_cast<int32_t>(position - rows.start));
    return {line, std::max<int64_t>(0, after - rows.starts.begin() - 1)};
}

QTextLayout& MessageView::LayoutOf(const Row& row) {
    CachedLayout& cached = layouts_[row.start];
    cached.used = paints_;
    if (cached.layout && cached.end == row.end) return *cached.layout;
    cached.end = row.end;
    cached.layout =
        std::make_unique<QTextLayout>(ToQ(store_.Text(row.start, row.end)), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(advances_.tabStop);
    cached.layout->setTextOption(option);
    cached.layout->setCacheEnabled(true);
    cached.layout->beginLayout();
    QTextLine line = cached.layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<float>::max() / 4);
        line.setPosition(QPointF(0, 0));
    }
    cached.layout->endLayout();
    return *cached.layout;
}

double MessageView::XOf(const Row& row, int64_t position) {
    const QTextLine line = LayoutOf(row).lineAt(0);
    const int offset = static_cast<int>(std::clamp(position, row.start, row.end) - row.start);
    return Left() + (line.isValid() ? line.cursorToX(offset) : 0);
}

int64_t MessageView::PositionInRow(const Row& row, double x) {
    const QTextLine line = LayoutOf(row).lineAt(0);
    int64_t position = row.start + (line.isValid() ? line.xToCursor(x - Left()) : 0);
    // A wrapped row's end is the next row's start, shown there.
    const int64_t last = row.last || row.end == row.start ? row.end : row.end - 1;
    return std::clamp(position, row.start, last);
}

double MessageView::Left() const {
    return kMargin - (wordWrap_ ? 0 : horizontalScrollBar()->value());
}

void MessageView::UpdateHorizontalBar(const std::vector<Row>& rows) {
    if (wordWrap_) return;
    // Unwrapped, the bar spans the widest row on screen.
    double widest = 0;
    for (const Row& row : rows) {
        const QTextLine line = LayoutOf(row).lineAt(0);
        if (line.isValid()) widest = std::max(widest, line.naturalTextWidth());
    }
    QScrollBar* bar = horizontalScrollBar();
    const int value = bar->value();
    bar->setRange(0, std::max(value, static_cast<int>(std::ceil(widest + 2 * kMargin)) -
                                         viewport()->width()));
    bar->setPageStep(viewport()->width());
    bar->setSingleStep(static_cast<int>(std::ceil(advances_.of[u'x'])) * 2);
}

void MessageView::EnsureVisible(int64_t position) {
    if (!wordWrap_) {
        const std::vector<Row> rows = VisibleRowList();
        UpdateHorizontalBar(rows);
        const double x = XOf(RowAt(PlaceOf(position)), position);
        QScrollBar* bar = horizontalScrollBar();
        if (x < kMargin) {
            bar->setValue(bar->value() - static_cast<int>(std::ceil(kMargin - x)));
        } else if (x > viewport()->width() - kMargin) {
            const int by = static_cast<int>(std::ceil(x - (viewport()->width() - kMargin)));
            bar->setMaximum(std::max(bar->maximum(), bar->value() + by));
            bar->setValue(bar->value() + by);
        }
    }
    const Place place = PlaceOf(position);
    const Place top = Top();
    if (place < top) {
        SetTop(place);
        return;
    }
    Place lowest = place;  // the top that shows place on the last full row
    for (int i = 1; i < VisibleRows() && Previous(lowest);) ++i;
    if (top < lowest) SetTop(lowest);
}

void MessageView::UpdateScrollBar() {
    const Place end = EndTop();
    const int maximum = static_cast<int>(end.line + (end.row > 0 ? 1 : 0));
    QScrollBar* bar = verticalScrollBar();
    settingBar_ = true;
    bar->setRange(0, maximum);
    bar->setPageStep(VisibleRows());
    bar->setSingleStep(1);
    bar->setValue(following_ ? maximum : static_cast<int>(Top().line));
    settingBar_ = false;
    viewport()->update();
}

void MessageView::scrollContentsBy(int dx, int dy) {
    if (dx != 0) viewport()->update();
    if (settingBar_ || dy == 0) return;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() >= bar->maximum()) {
        following_ = true;
    } else {
        following_ = false;
        topLine_ = store_.LinesTrimmed() + bar->value();
        topRow_ = 0;
    }
    viewport()->update();
}

// ---- caret and selection ------------------------------------------------------------------

void MessageView::MoveCaret(int64_t position, bool keepAnchor, bool keepX) {
    caret_ = std::clamp(position, store_.Head(), store_.End());
    if (!keepAnchor) anchor_ = caret_;
    if (!keepX) desiredX_ = -1;
    EnsureVisible(caret_);
    CaretMoved();
}

void MessageView::SetSelection(int64_t anchor, int64_t caret) {
    anchor_ = std::clamp(anchor, store_.Head(), store_.End());
    caret_ = std::clamp(caret, store_.Head(), store_.End());
    desiredX_ = -1;
    CaretMoved();
}

void MessageView::CaretMoved() {
    if (caret_ != reportedCaret_) {
        reportedCaret_ = caret_;
        RaiseEvent(GadgetSelect, gadget_, 0);
    }
    RestartBlink();
    viewport()->update();
}

std::pair<int64_t, int64_t> MessageView::Word(int64_t position) const {
    const int64_t head = store_.Head();
    const int64_t end = store_.End();
    position = std::clamp(position, head, end);
    if (position == end || store_.At(position) == u'\n') {
        if (position == head || !IsWordCharacter(store_.At(position - 1))) {
            return {position, position};
        }
        --position;
    }
    if (!IsWordCharacter(store_.At(position))) return {position, position + 1};
    int64_t from = position;
    int64_t to = position + 1;
    while (from > head && IsWordCharacter(store_.At(from - 1))) --from;
    while (to < end && IsWordCharacter(store_.At(to))) ++to;
    return {from, to};
}

int64_t MessageView::NextWord(int64_t position) const {
    const int64_t end = store_.End();
    if (position >= end) return end;
    if (IsWordCharacter(store_.At(position))) {
        while (position < end && IsWordCharacter(store_.At(position))) ++position;
    } else if (!IsBlank(store_.At(position))) {
        ++position;
    }
    while (position < end && IsBlank(store_.At(position))) ++position;
    return position;
}

int64_t MessageView::PreviousWord(int64_t position) const {
    const int64_t head = store_.Head();
    while (position > head && IsBlank(store_.At(position - 1))) --position;
    if (position > head && IsWordCharacter(store_.At(position - 1))) {
        while (position > head && IsWordCharacter(store_.At(position - 1))) --position;
    } else if (position > head) {
        --position;
    }
    return position;
}

int64_t MessageView::VerticalMove(int64_t rows) {
    Place place = PlaceOf(caret_);
    if (desiredX_ < 0) desiredX_ = XOf(RowAt(place), caret_);
    for (; rows > 0 && Next(place); --rows) {
    }
    for (; rows < 0 && Previous(place); ++rows) {
    }
    return PositionInRow(RowAt(place), desiredX_);
}

void MessageView::keyPressEvent(QKeyEvent* event) {
    Flush();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool selected = anchor_ != caret_;
    switch (event->key()) {
        case Qt::Key_Left:
            if (!shift && !control && selected) {
                MoveCaret(std::min(anchor_, caret_), false);
            } else {
                MoveCaret(control ? PreviousWord(caret_) : caret_ - 1, shift);
            }
            break;
        case Qt::Key_Right:
            if (!shift && !control && selected) {
                MoveCaret(std::max(anchor_, caret_), false);
            } else {
                MoveCaret(control ? NextWord(caret_) : caret_ + 1, shift);
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int64_t rows = event->key() == Qt::Key_Up ? -1 : 1;
            if (control && !shift) {
                ScrollRows(rows);  // the view moves, the caret stays
            } else {
                MoveCaret(VerticalMove(rows), shift, true);
            }
            break;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int64_t rows = (event->key() == Qt::Key_PageUp ? -1 : 1) * VisibleRows();
            ScrollRows(rows);
            MoveCaret(VerticalMove(rows), shift, true);
            break;
        }
        case Qt::Key_Home:
            MoveCaret(control ? store_.Head() : RowAt(PlaceOf(caret_)).start, shift);
            break;
        case Qt::Key_End:
            if (control) {
                MoveCaret(store_.End(), shift);
            } else {
                const Row row = RowAt(PlaceOf(caret_));
                MoveCaret(row.last ? row.end : std::max(row.start, row.end - 1), shift);
            }
            break;
        case Qt::Key_A:
            SetSelection(store_.Head(), store_.End());
            break;
        case Qt::Key_C:
            if (selected) QGuiApplication::clipboard()->setText(SelectedText());
            break;
        default:
            break;
    }
    event->accept();
}

bool MessageView::event(QEvent* event) {
    // Filtered here rather than in keyPressEvent, because Tab would otherwise move the focus
    // before the view sees it.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool reaches = !readOnly_ || ReachesView(*key);
        if (event->type() == QEvent::ShortcutOverride) {
            // The view's own keys are not taken by shortcuts elsewhere in the window.
            if (reaches) event->accept();
            return reaches || QAbstractScrollArea::event(event);
        }
        if (!reaches) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::InputMethod) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// ---- mouse ----------------------------------------------------------------------------------

void MessageView::mousePressEvent(QMouseEvent* event) {
    Flush();
    const QPointF at = event->position();
    const int64_t position = Position(OffsetAt(at));
    if (event->button() == Qt::RightButton) {
        if (anchor_ == caret_) MoveCaret(position, false);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const int distance = QApplication::startDragDistance();
    if (sinceDoubleClick_.isValid() &&
        sinceDoubleClick_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (at - doubleClickAt_).manhattanLength() <= distance) {
        // A third click selects the line.
        sinceDoubleClick_.invalidate();
        const int64_t line = store_.LineOf(position);
        dragUnit_ = Unit::Line;
        dragFrom_ = store_.LineStart(line);
        dragTo_ = store_.LineEnd(line);
        SetSelection(dragFrom_, dragTo_);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        dragUnit_ = Unit::Character;
        MoveCaret(position, true);
    } else {
        // A press inside a selection starts a new one, as anywhere else: there is no dragging.
        dragUnit_ = Unit::Character;
        MoveCaret(position, false);
    }
    event->accept();
}

void MessageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    Flush();
    const auto [from, to] = Word(Position(OffsetAt(event->position())));
    dragUnit_ = Unit::Word;
    dragFrom_ = from;
    dragTo_ = to;
    SetSelection(from, to);
    sinceDoubleClick_.start();
    doubleClickAt_ = event->position();
    event->accept();
}

void MessageView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || dragUnit_ == Unit::None) return;
    const QPointF at = event->position();
    if (at.y() < 0) ScrollRows(-1);
    if (at.y() > viewport()->height()) ScrollRows(1);
    ExtendMouseSelection(at);
    event->accept();
}

void MessageView::wheelEvent(QWheelEvent* event) {
    // By rows rather than through the scroll bar, whose steps are whole lines: a wrapped line
    // of many rows scrolls like any other text.
    wheelAngle_ += event->angleDelta().y();
    const int notches = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
    wheelAngle_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) ScrollRows(-static_cast<int64_t>(notches) * QApplication::wheelScrollLines());
    event->accept();
}

void MessageView::ExtendMouseSelection(QPointF point) {
    const int64_t position = Position(OffsetAt(point));
    switch (dragUnit_) {
        case Unit::Word: {
            const auto [from, to] = Word(position);
            if (position < dragFrom_) {
                SetSelection(dragTo_, from);
            } else {
                SetSelection(dragFrom_, std::max(to, dragTo_));
            }
            break;
        }
        case Unit::Line: {
            const int64_t line = store_.LineOf(position);
            if (position < dragFrom_) {
                SetSelection(dragTo_, store_.LineStart(line));
            } else {
                SetSelection(dragFrom_, store_.LineEnd(line));
            }
            break;
        }
        default:
            MoveCaret(position, true);
            break;
    }
}

void MessageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (viewport()->rect().contains(event->position().toPoint())) {
            RaiseEvent(GadgetMenu, gadget_, 0);
        }
        return;
    }
    if (event->button() == Qt::LeftButton && dragUnit_ != Unit::None) {
        dragUnit_ = Unit::None;
        SetPrimarySelection();
    }
    event->accept();
}

void MessageView::SetPrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (anchor_ != caret_ && clipboard->supportsSelection()) {
        clipboard->setText(SelectedText(), QClipboard::Selection);
    }
}

void MessageView::contextMenuEvent(QContextMenuEvent* event) {
    // The program shows its own menu on GadgetMenu; the mouse and the menu key get no other.
    event->accept();
}

bool MessageView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- focus, caret blinking, painting ------------------------------------------------------

void MessageView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void MessageView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
    RaiseEvent(GadgetLostFocus, gadget_, 0);
}

void MessageView::RestartBlink() {
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
}

void MessageView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update();
    } else if (event->timerId() == noticeDue_.timerId()) {
        noticeDue_.stop();
        NotifyAccessibility();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void MessageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (measured_) {
        const double width = wordWrap_ ? std::max(1.0, viewport()->width() - 2 * kMargin)
                                       : std::numeric_limits<double>::infinity();
        if (width != width_) {
            width_ = width;
            rows_.clear();
        }
    }
    UpdateScrollBar();
}

void MessageView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measured_ = false;
        ForgetLayout();
        UpdateScrollBar();
    }
}

void MessageView::paintEvent(QPaintEvent*) {
    Flush();
    if (measured_ && devicePixelRatioF() != dpr_) {
        measured_ = false;
        ForgetLayout();
    }
    ++paints_;
    const std::vector<Row> rows = VisibleRowList();
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    QTextCharFormat selected;
    selected.setBackground(colours.brush(QPalette::Highlight));
    selected.setForeground(colours.brush(QPalette::HighlightedText));
    const int64_t head = store_.Head();
    const int64_t from = std::max(std::min(anchor_, caret_), head);
    const int64_t to = std::max(std::max(anchor_, caret_), head);
    const bool caretShown = hasFocus() && caretShown_;
    const Place caretPlace = PlaceOf(caret_);
    for (const Row& row : rows) {
        QTextLayout& layout = LayoutOf(row);
        QList<QTextLayout::FormatRange> ranges;
        if (from < to && from < row.end && to > row.start) {
            const int64_t start = std::max(from, row.start);
            ranges.append({static_cast<int>(start - row.start),
                           static_cast<int>(std::min(to, row.end) - start), selected});
        }
        const QPointF origin(Left(), row.y);
        layout.draw(&painter, origin, ranges);
        if (row.last && from <= row.end && row.end < to) {
            // The selected line break, as a space's width past the line's end.
            const double x = XOf(row, row.end);
            painter.fillRect(QRectF(x, row.y, advances_.of[u' '], rowHeight_),
                             colours.brush(QPalette::Highlight));
        }
        if (caretShown && caretPlace.line == row.place.line && caretPlace.row == row.place.row) {
            layout.drawCursor(&painter, origin, static_cast<int>(caret_ - row.start));
        }
    }
    // Only what this paint or the one before used stays cached.
    UpdateHorizontalBar(rows);
    std::erase_if(rows_, [this](const auto& entry) { return entry.second.used + 1 < paints_; });
    std::erase_if(layouts_, [this](const auto& entry) { return entry.second.used != paints_; });
    ScheduleNotice();
}

void MessageView::ScheduleNotice() {
    if (noticeDue_.isActive()) return;
    const qint64 since = sinceNotice_.isValid() ? sinceNotice_.elapsed() : kNoticeMs;
    if (since >= kNoticeMs) {
        NotifyAccessibility();
    } else {
        noticeDue_.start(static_cast<int>(kNoticeMs - since), this);
    }
}

void MessageView::NotifyAccessibility() {
    sinceNotice_.start();
    const int64_t removed = removedChars_ + (store_.Head() - headSeen_);
    headSeen_ = store_.Head();
    removedChars_ = 0;
    const int64_t insertedFrom = insertedFrom_;
    insertedFrom_ = -1;
    const int64_t anchor = std::max(anchor_, store_.Head());
    const int64_t caret = std::max(caret_, store_.Head());
    const bool moved = anchor != noticedAnchor_ || caret != noticedCaret_;
    const bool selection = anchor != caret || noticedAnchor_ != noticedCaret_;
    noticedAnchor_ = anchor;
    noticedCaret_ = caret;
    if (!QAccessible::isActive()) return;
    if (removed > 0) {
        // The removed text is gone from the store; what it was matters to nobody reading on.
        QAccessibleTextRemoveEvent gone(this, 0, QString(static_cast<qsizetype>(removed), u' '));
        QAccessible::updateAccessibility(&gone);
    }
    if (insertedFrom >= 0 && store_.End() > std::max(insertedFrom, store_.Head())) {
        const int64_t start = std::max(insertedFrom, store_.Head());
        QAccessibleTextInsertEvent added(this, static_cast<int>(Offset(start)),
                                         ToQ(store_.Text(start, store_.End())));
        QAccessible::updateAccessibility(&added);
    }
    if (moved && selection) {
        QAccessibleTextSelectionEvent selected(this,
                                               static_cast<int>(Offset(std::min(anchor, caret))),
                                               static_cast<int>(Offset(std::max(anchor, caret))));
        selected.setCursorPosition(static_cast<int>(Caret()));
        QAccessible::updateAccessibility(&selected);
    } else if (moved) {
        QAccessibleTextCursorEvent cursor(this, static_cast<int>(Caret()));
        QAccessible::updateAccessibility(&cursor);
    }
}
