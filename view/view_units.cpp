#include "view/view_units.h"

#include <algorithm>

#include "view/view_places.h"
#include "view/view_words.h"

namespace view {

namespace {

std::pair<int64_t, int64_t> WordUnit(const TextStore& store, int64_t position) {
    if (position >= store.End()) return {store.End(), store.End()};
    // The start before position, then forward while the next start is not past it: a position
    // on a blank belongs to the word before the blank.
    int64_t from = PreviousWordStart(store, position + 1);
    for (int64_t next = NextWordStart(store, from); next <= position;) {
        from = next;
        next = NextWordStart(store, from);
    }
    return {from, NextWordStart(store, from)};
}

// What a reader asks for as a word alone: unlike a double click at a line's end, the line break
// itself there.
std::pair<int64_t, int64_t> WordAloneUnit(const TextStore& store, int64_t position) {
    if (position < store.End() && store.At(position) == u'\n') return {position, position + 1};
    return WordAround(store, position);
}

std::pair<int64_t, int64_t> RowUnit(ViewModel& model, int64_t position) {
    const Row row = RowAtPlace(model, PlaceOf(model, position));
    const int64_t end = row.last && row.end < model.store.End() ? row.end + 1 : row.end;
    return {row.start, end};
}

// Moves place by rows (negative: up); returns how many rows it moved.
int64_t MoveRows(ViewModel& model, Place& place, int64_t rows) {
    int64_t moved = 0;
    for (; moved < rows && Next(model, place); ++moved) {
    }
    for (; moved > rows && Previous(model, place); --moved) {
    }
    return moved;
}

std::pair<int64_t, int64_t> PageUnit(ViewModel& model, int64_t position) {
    const int64_t pageRows = PageRows(model);
    const Place top = Top(model);
    const Place at = PlaceOf(model, position);
    // Rows from the top of the view to position's row, then whole pages of them; the first
    // page of the text may be short.
    Place walk = top;
    int64_t rows = 0;
    if (at < walk) {
        while (!(walk == at) && Previous(model, walk)) --rows;
    } else {
        while (!(walk == at) && Next(model, walk)) ++rows;
    }
    const int64_t pages = rows >= 0 ? rows / pageRows : -((-rows + pageRows - 1) / pageRows);
    Place start = top;
    MoveRows(model, start, pages * pageRows);
    Place end = top;
    const int64_t toEnd = (pages + 1) * pageRows;
    const bool whole = MoveRows(model, end, toEnd) == toEnd;
    return {RowAtPlace(model, start).start,
            whole ? RowAtPlace(model, end).start : model.store.End()};
}

// From a page's start, the start of the next page (pages > 0) or the one before.
int64_t PageStep(ViewModel& model, int64_t position, int64_t pages) {
    const int64_t rows = pages * PageRows(model);
    Place place = PlaceOf(model, position);
    const int64_t moved = MoveRows(model, place, rows);
    // Fewer rows than a page after it: the last page ends at the end of the text.
    if (rows > 0 && moved < rows) return model.store.End();
    return RowAtPlace(model, place).start;
}

// Lower case as the systems make it, for the characters that the text holds: ISO 8859-1's
// capitals, and the few others whose lower case is one of them.
char16_t Lowered(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    switch (c) {
        case 0x130:  // capital I with dot above
            return u'i';
        case 0x178:  // capital Y with diaeresis
            return 0xFF;
        case 0x212A:  // Kelvin sign
            return u'k';
        case 0x212B:  // Angstrom sign
            return 0xE5;
        default:
            return c;
    }
}

// Appends text to out with each line break as carriage return and line feed, while out holds
// at most limit characters (negative: any number), never half a line break.
void AppendCrLf(std::u16string& out, std::u16string_view text, int64_t limit) {
    for (const char16_t c : text) {
        const auto size = static_cast<int64_t>(out.size()) + (c == u'\n' ? 2 : 1);
        if (limit >= 0 && size > limit) return;
        if (c == u'\n') out += u'\r';
        out += c;
    }
}

}  // namespace

std::pair<int64_t, int64_t> UnitAround(ViewModel& model, ReadingUnit unit, int64_t position) {
    FlushAppends(model);
    const TextStore& store = model.store;
    position = std::clamp(position, store.Head(), store.End());
    switch (unit) {
        case ReadingUnit::Character:
            return {position, std::min(position + 1, store.End())};
        case ReadingUnit::WordAlone:
            return WordAloneUnit(store, position);
        case ReadingUnit::Word:
            return WordUnit(store, position);
        case ReadingUnit::Row:
            return RowUnit(model, position);
        case ReadingUnit::Line:
            return LineWithBreak(store, position);
        case ReadingUnit::Page:
            return PageUnit(model, position);
        case ReadingUnit::Document:
            break;
    }
    return {store.Head(), store.End()};
}

int64_t MoveByUnits(ViewModel& model, ReadingUnit unit, int64_t& position, int64_t count) {
    FlushAppends(model);
    const TextStore& store = model.store;
    position = std::clamp(position, store.Head(), store.End());
    // Once on a page's start, the next one is a page of rows away: no need to count rows from
    // the top of the view again.
    bool onPageStart = false;
    int64_t moved = 0;
    for (; moved < count && position < store.End(); ++moved) {
        if (unit == ReadingUnit::Page && onPageStart) {
            position = PageStep(model, position, 1);
        } else {
            position = std::max(UnitAround(model, unit, position).second, position + 1);
            onPageStart = true;
        }
    }
    for (; moved > count && position > store.Head(); --moved) {
        if (unit == ReadingUnit::Page && onPageStart) {
            position = PageStep(model, position, -1);
        } else {
            const int64_t start = UnitAround(model, unit, position).first;
            position = start < position ? start : UnitAround(model, unit, position - 1).first;
            onPageStart = true;
        }
    }
    return moved;
}

std::pair<int64_t, int64_t> UnitAtOffset(ViewModel& model, ReadingUnit unit, int64_t offset) {
    FlushAppends(model);
    const auto [from, to] = UnitAround(model, unit, PositionOf(model, offset));
    return {OffsetOf(model, from), OffsetOf(model, to)};
}

std::pair<int64_t, int64_t> VisibleRange(ViewModel& model) {
    FlushAppends(model);
    const std::vector<Row> rows = ScreenRows(model);
    const Row& bottom = rows.back();
    return {rows.front().start,
            bottom.last && bottom.end < model.store.End() ? bottom.end + 1 : bottom.end};
}

std::vector<ViewBox> RangeBoxes(ViewModel& model, int64_t start, int64_t end) {
    FlushAppends(model);
    const TextStore& store = model.store;
    const int64_t head = store.Head();
    start = std::clamp(start, head, store.End());
    end = std::clamp(end, start, store.End());
    if (start == end) return {CaretBox(model, start - head)};
    std::vector<ViewBox> boxes;
    const auto [first, last] = VisibleRange(model);
    for (int64_t at = std::max(start, first); at < std::min(end, last);) {
        const int64_t rowEnd = RowUnit(model, at).second;
        const int64_t to = std::min({end, rowEnd, last});
        const ViewBox left = CharacterBox(model, at - head);
        const ViewBox right = CharacterBox(model, to - 1 - head);
        boxes.push_back({left.x, left.y, right.x + right.width - left.x, left.height});
        at = rowEnd;
    }
    return boxes;
}

void ScrollIntoView(ViewModel& model, int64_t start, int64_t end, bool alignToTop) {
    FlushAppends(model);
    const int64_t head = model.store.Head();
    start = std::clamp(start, head, model.store.End());
    // The last character's row, not the row that the end starts.
    const int64_t last = std::max(start, std::clamp(end, head, model.store.End()) - 1);
    const int64_t offset = (alignToTop ? start : last) - head;
    ShowOffset(model, offset);
    // Then the row to the top of the view, or to its bottom.
    const ViewBox box = CaretBox(model, offset);
    if (!box.Empty()) {
        const auto row = static_cast<int64_t>((box.y - kViewMargin) / model.metrics.rowHeight);
        ScrollRows(model, alignToTop ? row : row - (PageRows(model) - 1));
    }
}

std::optional<std::pair<int64_t, int64_t>> FindText(const ViewModel& model, int64_t start,
                                                    int64_t end, std::u16string_view wanted,
                                                    bool backward, bool ignoreCase) {
    const TextStore& store = model.store;
    start = std::clamp(start, store.Head(), store.End());
    end = std::clamp(end, start, store.End());
    // The store's line breaks are one character; the reader may ask with Windows' two.
    std::u16string asked(wanted);
    for (size_t at = 0; (at = asked.find(u"\r\n", at)) != std::u16string::npos;) {
        asked.erase(at, 1);
    }
    if (asked.empty()) return std::nullopt;
    std::u16string held = store.Text(start, end);
    if (ignoreCase) {
        for (char16_t& c : asked) c = Lowered(c);
        for (char16_t& c : held) c = Lowered(c);
    }
    const size_t found = backward ? held.rfind(asked) : held.find(asked);
    if (found == std::u16string::npos) return std::nullopt;
    const int64_t from = start + static_cast<int64_t>(found);
    return std::pair{from, from + static_cast<int64_t>(asked.size())};
}

std::u16string CrLfText(const ViewModel& model, int64_t start, int64_t end, int64_t limit) {
    const TextStore& store = model.store;
    start = std::clamp(start, store.Head(), store.End());
    end = std::clamp(end, start, store.End());
    // Every character gives one or two.
    if (limit >= 0) end = std::min(end, start + limit);
    std::u16string text;
    AppendCrLf(text, store.Text(start, end), limit);
    return text;
}

int64_t CrLfLength(const ViewModel& model) {
    return model.store.Length() + model.store.LineCount() - 1;
}

std::u16string WithCrLf(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 32);
    AppendCrLf(out, text, -1);
    return out;
}

}  // namespace view
