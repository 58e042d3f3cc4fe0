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

std::pair<int64_t, int64_t> RowUnit(ViewModel& model, int64_t position) {
    const Row row = RowAtPlace(model, PlaceOf(model, position));
    const int64_t end = row.last && row.end < model.store.End() ? row.end + 1 : row.end;
    return {row.start, end};
}

std::pair<int64_t, int64_t> LineUnit(const TextStore& store, int64_t position) {
    const int64_t line = store.LineOf(position);
    const int64_t end = store.LineEnd(line);
    return {store.LineStart(line), end < store.End() ? end + 1 : end};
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

}  // namespace

std::pair<int64_t, int64_t> UnitAround(ViewModel& model, ReadingUnit unit, int64_t position) {
    FlushAppends(model);
    const TextStore& store = model.store;
    position = std::clamp(position, store.Head(), store.End());
    switch (unit) {
        case ReadingUnit::Character:
            return {position, std::min(position + 1, store.End())};
        case ReadingUnit::Word:
            return WordUnit(store, position);
        case ReadingUnit::Row:
            return RowUnit(model, position);
        case ReadingUnit::Line:
            return LineUnit(store, position);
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

}  // namespace view
