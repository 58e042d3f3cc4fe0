/*
 * Presents a MessageView to Qt's accessibility as an editable-text node that is read-only and
 * multi-line. Its text, caret, selection, character boxes and reading units all come from the
 * view's own offset calls, passed through as ints. A factory, installed once, builds the interface
 * for objects of class MessageView. Beyond the widget's own children, the node adds one child, the
 * status bar that announces new lines. Qt's boundary types are mapped onto view::ReadingUnit and
 * read back as text ranges.
 */
#include "platform/gui/qt/message_view_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/gui/qt/message_view.h"

namespace {

class MessageViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit MessageViewAccessible(MessageView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    MessageView* View() const { return static_cast<MessageView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The text interface is served here and any other interface type goes to
        // QAccessibleWidget, so one object answers both as a widget and as text.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The role is EditableText, but these flags mark it read-only and not editable. multiLine
        // and selectableText match the view's rows and its selection.
        state.readOnly = true;
        state.editable = false;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        // Value is the whole held text, built as TextRange(0, Length()). Other kinds, such as Name
        // and Description, come from the widget.
        if (kind == QAccessible::Value) return View()->AllText();
        return QAccessibleWidget::text(kind);
    }

    // The widget's children, then the status bar that announces new lines.
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        // Indexes below the widget's own count go to QAccessibleWidget, the index equal to it
        // gives the announcement bar, and anything past that gives null. With two widget children,
        // child(2) is the bar and child(3) is null.
        if (index < widgets) return QAccessibleWidget::child(index);
        return index == widgets ? View()->Announcement().Bar() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // This must agree with child(): the bar's index is the widget's child count, the one extra
        // that childCount() adds.
        if (child && child == View()->Announcement().Bar()) return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // There is at most one selection. Any index but 0, and an empty selection (anchor equal to
        // caret), both report 0 and 0.
        if (index != 0) return;
        const qsizetype anchor = View()->Anchor();
        const qsizetype caret = View()->Caret();
        if (anchor == caret) return;
        *start = static_cast<int>(std::min(anchor, caret));
        *end = static_cast<int>(std::max(anchor, caret));
    }
    int selectionCount() const override { return View()->Anchor() != View()->Caret() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        // Collapses the selection onto the caret, so the caret stays where it was.
        if (index == 0) View()->Select(View()->Caret(), View()->Caret());
    }
    void setSelection(int index, int start, int end) override {
        // start becomes the anchor and end the caret, so a backward selection can be set.
        if (index == 0) View()->Select(start, end);
    }
    int cursorPosition() const override { return static_cast<int>(View()->Caret()); }
    // Moving the caret also clears the selection, because anchor and caret become the same offset.
    void setCursorPosition(int position) override { View()->Select(position, position); }
    QString text(int start, int end) const override { return View()->TextRange(start, end); }
    int characterCount() const override { return static_cast<int>(View()->Length()); }

    QRect characterRect(int offset) const override {
        const QRectF box = View()->CharacterRect(offset);
        // CharacterRect is null off screen, while a soft hyphen on screen has height but no width.
        // Testing the height lets such a box still be mapped.
        if (box.height() <= 0) return {};  // off screen; a soft hyphen on screen has no width
        // toAlignedRect rounds outward to whole pixels before the box is mapped from the viewport
        // to the screen.
        const QRect local = box.toAlignedRect();
        return QRect(View()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        // A point off the viewport, such as on a scroll bar or the frame, gives -1 instead of the
        // nearest offset.
        if (!View()->viewport()->rect().contains(local)) return -1;
        return static_cast<int>(View()->OffsetAt(local));
    }
    // Only the start is brought into view; the end is not used.
    void scrollToSubstring(int start, int) override { View()->ShowOffset(start); }
    // No attributes are kept, so there is one empty run spanning all the text.
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        (void)offset;
        return {};
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        const auto [from, to] = Unit(offset, type);
        *start = from;
        *end = to;
        return View()->TextRange(from, to);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        // Steps back one from the start of the unit at offset and reads the unit there. The first
        // unit, and every offset under NoBoundary, has nothing before it and gives -1 and -1.
        // Example: the word at 7 in "alpha beta" starts at 6, so the unit at 5, the blank, is
        // read.
        const int at = Unit(offset, type).first;
        if (at <= 0 || type == QAccessible::NoBoundary) {
            *start = *end = -1;
            return {};
        }
        return textAtOffset(at - 1, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        // The unit after begins where this one ends. When that end is the text's end, there is
        // none.
        const int at = Unit(offset, type).second;
        if (at >= characterCount() || type == QAccessible::NoBoundary) {
            *start = *end = -1;
            return {};
        }
        return textAtOffset(at, type, start, end);
    }

  private:
    // The bounds of the unit of text around offset.
    std::pair<int, int> Unit(int offset, QAccessible::TextBoundaryType type) const {
        // Clamping to [0, Length] makes an out-of-range offset read the first or the last unit.
        const auto [from, to] =
            View()->UnitAt(UnitOf(type), std::clamp(offset, 0, characterCount()));
        return {static_cast<int>(from), static_cast<int>(to)};
    }

    static view::ReadingUnit UnitOf(QAccessible::TextBoundaryType type) {
        switch (type) {
            case QAccessible::CharBoundary:
                return view::ReadingUnit::Character;
            case QAccessible::WordBoundary:
                return view::ReadingUnit::WordAlone;
            case QAccessible::LineBoundary:
                // A line as a reader says it is the row on screen, as it wraps.
                return view::ReadingUnit::Row;
            case QAccessible::SentenceBoundary:
            case QAccessible::ParagraphBoundary:
                // Sentences are not told apart: both sentence and paragraph read a whole held line
                // rather than its wrapped rows.
                return view::ReadingUnit::Line;
            default:
                // Any other boundary type, NoBoundary included, reads the whole document.
                return view::ReadingUnit::Document;
        }
    }
};

QAccessibleInterface* MessageViewFactory(const QString& className, QObject* object) {
    // The class name is compared before the cast. Every other class gets null, which leaves it to
    // other factories.
    if (className == QLatin1String("MessageView")) {
        if (auto* view = qobject_cast<MessageView*>(object)) return new MessageViewAccessible(view);
    }
    return nullptr;
}

}  // namespace

void InstallMessageViewAccessibility() {
    // The static's initializer runs once, so repeated calls install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(MessageViewFactory);
        return true;
    }();
    (void)installed;
}
