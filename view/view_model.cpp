/*
 * Lays out, scrolls and selects the text of a TextStore for a message view, and gathers what the
 * host must do in a ViewRequests. Appended text only sets a flag. FlushAppends, which most public
 * entry points call first, then tells the append observer, moves the caret to the end and extends
 * the RowIndex with row estimates for the new lines. Lines are broken into rows lazily by RowsOf
 * and kept in model.rows under absolute line numbers (trimmed lines plus store line). There, each
 * exact count corrects the index, and PaintRows drops layouts unused for two paints. The top of
 * the view is either following the end or an absolute line and row. Host offsets are turned into
 * store positions with PositionOf and back with OffsetOf.
 */
#include "view/view_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "view/view_places.h"

namespace view {

namespace {

double BreakWidth(const ViewModel& model) {
    // Never below 1, so a tiny view cannot make RowEstimate divide by zero or less. Without word
    // wrap the width is infinite, so no width limit applies.
    return model.wordWrap ? std::max(1.0, model.viewWidth - 2 * kViewMargin)
                          : std::numeric_limits<double>::infinity();
}

// Where rows start, in the viewport's coordinates.
double Left(const ViewModel& model) { return kViewMargin - model.scrollX; }

// A line's rows before it is laid out, from its length and a letter's advance: what the scroll
// bar counts until the line is on screen.
struct RowEstimate {
    // The advance of 'n' stands for a typical letter when estimating.
    explicit RowEstimate(const ViewModel& model)
        : wrap(model.wordWrap),
          advance(model.metrics.advances.of[u'n']),
          width(BreakWidth(model)) {}
    // Example: an advance of 8, a width of 400 and length 120 give ceil(960 / 400) = 3 rows. An
    // empty line gives 0, which is clamped up to 1; the 1e9 cap keeps the value within int32.
    int32_t operator()(int64_t length) {
        if (!wrap) return 1;
        // A stream's lines are often of one length: its estimate is worked out once.
        if (length != lastLength) {
            const double rows = std::ceil(advance * static_cast<double>(length) / width);
            lastRows = static_cast<int32_t>(std::clamp(rows, 1.0, 1e9));
            lastLength = length;
        }
        return lastRows;
    }
    bool wrap;
    double advance;
    double width;
    // -1 matches no length, so the first call always computes.
    int64_t lastLength = -1;
    int32_t lastRows = 1;
};

// Brings the row index up to the store's lines: drops trimmed lines, estimates new ones and
// the last one, which may have grown.
void IndexNewLines(ViewModel& model) {
    const TextStore& store = model.store;
    const int64_t trimmed = store.LinesTrimmed();
    RowIndex& index = model.rowIndex;
    // When every indexed line was trimmed, the index restarts at the first held line. Otherwise
    // only the lines before it are dropped.
    if (index.End() <= trimmed) {
        index.Clear(trimmed);
    } else {
        index.TrimBefore(trimmed);
    }
    RowEstimate estimate(model);
    // The last line indexed may have grown: it is estimated again.
    if (index.End() > trimmed) {
        // The index counts absolute lines, and the store counts from its first held line; this
        // converts the one to the other.
        const int64_t last = index.End() - 1 - trimmed;
        index.Set(index.End() - 1, estimate(store.LineEnd(last) - store.LineStart(last)));
    }
    // The store index of the first line not yet in the index. When it is past the store's lines,
    // nothing is new.
    const int64_t first = index.End() - trimmed;
    if (first >= store.LineCount()) return;
    // New lines whose shortest and longest take as many rows, as a stream's lines mostly do, go
    // in as one count; else each with its own, a batch at a time.
    const auto [shortestNew, longestNew] = store.LineLengthRange(first);
    // The estimate only grows with length, so if the shortest and longest new lines agree, every
    // line between them takes the same number of rows.
    if (const int32_t rows = estimate(shortestNew); rows == estimate(longestNew)) {
        index.PushSame(store.LineCount() - first, rows);
        return;
    }
    // Estimates are pushed 256 at a time; the remainder, possibly none, goes in after the loop.
    std::array<int32_t, 256> batch;
    size_t batched = 0;
    store.ForEachLine(first, [&](int64_t start, int64_t end) {
        batch[batched++] = estimate(end - start);
        if (batched == batch.size()) {
            index.Push(batch);
            batched = 0;
        }
    });
    index.Push(std::span(batch.data(), batched));
}

// Every line laid out again, e.g. for a new width or font.
void ForgetLayout(ViewModel& model) {
    // The cached rows are cleared and the index restarts at the first held line, so every line is
    // estimated again with the current metrics and width.
    model.rows.clear();
    model.rowIndex.Clear(model.store.LinesTrimmed());
    IndexNewLines(model);
}

// The top that puts the last row of the text on the page's last row. It steps back PageRows - 1
// rows, or fewer when the text is shorter. For example, with 20 rows a page it steps back up to 19
// rows. Each line it passes gets laid out.
Place EndTop(ViewModel& model) {
    const int64_t last = model.store.LineCount() - 1;
    Place place{last, static_cast<int64_t>(RowsOf(model, last).starts.size()) - 1};
    for (int64_t i = 1; i < PageRows(model) && Previous(model, place);) ++i;
    return place;
}

}  // namespace

ViewModel::ViewModel(int64_t capacity, bool wrap, bool readOnlyArea)
    : store(capacity), wordWrap(wrap), readOnly(readOnlyArea) {
    // Until a painter measures: a plain fixed advance, so that the model works on its own.
    metrics.advances.of.fill(8);
    metrics.advances.wide = 8;
    rowIndex.Clear(0);
    rowIndex.Push(1);
}

// ---- places and rows ------------------------------------------------------------------------

const ViewModel::Rows& RowsOf(ViewModel& model, int64_t line) {
    // Layouts are keyed by absolute line number, so trimming lines above does not make a cached
    // layout belong to another line. Marking the entry with the current paint keeps PaintRows from
    // dropping it.
    const TextStore& store = model.store;
    const int64_t start = store.LineStart(line);
    const int64_t end = store.LineEnd(line);
    const int64_t absolute = store.LinesTrimmed() + line;
    ViewModel::Rows& rows = model.rows[absolute];
    rows.used = model.paints;
    // A layout still holds if the line starts at the same position, has rows and has not shrunk. A
    // line that only grew at its end needs just its last row broken again from that row's start.
    const bool laidOut = rows.start == start && !rows.starts.empty() && rows.end <= end;
    if (laidOut && rows.end < end) {
        // The last line grew: only its last row is broken again.
        const int32_t last = rows.starts.back();
        rows.starts.pop_back();
        BreakRows(store, start, start + last, end, model.metrics.advances, BreakWidth(model),
                  rows.starts);
    } else if (!laidOut) {
        rows.starts.clear();
        BreakRows(store, start, start, end, model.metrics.advances, BreakWidth(model), rows.starts);
    }
    rows.start = start;
    rows.end = end;
    // The scroll bar counts the line's rows from now on, even where a flush estimated the line
    // again as it stood last.
    RowIndex& index = model.rowIndex;
    const auto count = static_cast<int32_t>(rows.starts.size());
    // Only lines the index still covers are corrected, and the scroll bar is asked to update only
    // when the count changed.
    if (absolute >= index.First() && absolute < index.End() && index.RowsOf(absolute) != count) {
        index.Set(absolute, count);
        model.requests.scrollBar = true;
    }
    return rows;
}

// A row past the line's last row is clamped to the last row. A row ends where the next one starts,
// and the last row ends at the line's end.
Row RowAtPlace(ViewModel& model, Place place) {
    const ViewModel::Rows& rows = RowsOf(model, place.line);
    const auto count = static_cast<int64_t>(rows.starts.size());
    place.row = std::clamp<int64_t>(place.row, 0, count - 1);
    Row row;
    row.place = place;
    row.start = rows.start + rows.starts[static_cast<size_t>(place.row)];
    row.last = place.row + 1 >= count;
    row.end = row.last ? rows.end : rows.start + rows.starts[static_cast<size_t>(place.row + 1)];
    return row;
}

// Steps to the next row, crossing into the next line's first row. It returns false, leaving place
// as it was, at the text's last row. Entering a line lays it out.
bool Next(ViewModel& model, Place& place) {
    if (place.row + 1 < static_cast<int64_t>(RowsOf(model, place.line).starts.size())) {
        ++place.row;
    } else if (place.line + 1 < model.store.LineCount()) {
        ++place.line;
        place.row = 0;
    } else {
        return false;
    }
    return true;
}

// Steps back one row, into the last row of the previous line when needed. It returns false at the
// first row of the first line.
bool Previous(ViewModel& model, Place& place) {
    if (place.row > 0) {
        --place.row;
    } else if (place.line > 0) {
        --place.line;
        place.row = static_cast<int64_t>(RowsOf(model, place.line).starts.size()) - 1;
    } else {
        return false;
    }
    return true;
}

// Example: row starts {0, 40, 80} and a position 40 characters into the line. upper_bound finds 80
// at index 2, so the row is 1. A position on a wrap boundary therefore belongs to the later row.
Place PlaceOf(ViewModel& model, int64_t position) {
    const TextStore& store = model.store;
    position = std::clamp(position, store.Head(), store.End());
    const int64_t line = store.LineOf(position);
    const ViewModel::Rows& rows = RowsOf(model, line);
    const auto after = std::upper_bound(rows.starts.begin(), rows.starts.end(),
                                        static_cast<int32_t>(position - rows.start));
    return {line, std::max<int64_t>(0, after - rows.starts.begin() - 1)};
}

// The top never goes below EndTop, so no empty space shows under the last row. A stored row past
// the line's rows clamps to its last row.
Place Top(ViewModel& model) {
    if (model.following) return EndTop(model);
    const int64_t line = model.topLine - model.store.LinesTrimmed();
    // The lines being read were trimmed away: the oldest left shows.
    if (line < 0) return {0, 0};
    if (line >= model.store.LineCount()) return EndTop(model);
    const auto count = static_cast<int64_t>(RowsOf(model, line).starts.size());
    const Place place{line, std::min(model.topRow, count - 1)};
    const Place end = EndTop(model);
    return end < place ? end : place;
}

void SetTop(ViewModel& model, Place place) {
    // A place at or past EndTop turns following on, so the view then stays at the newest lines.
    // Otherwise the top is stored as an absolute line, so it survives trimming.
    if (!(place < EndTop(model))) {
        model.following = true;
    } else {
        model.following = false;
        model.topLine = model.store.LinesTrimmed() + place.line;
        model.topRow = place.row;
    }
    Changed(model);
}

std::vector<Row> ScreenRows(ViewModel& model) {
    std::vector<Row> rows;
    Place place = Top(model);
    // Rows are placed every rowHeight from the top margin until the view's height is reached. At
    // least one row is always given, even in a view too short for one. The loop stops early at the
    // text's last row.
    for (double y = kViewMargin; y < model.viewHeight || rows.empty();
         y += model.metrics.rowHeight) {
        Row row = RowAtPlace(model, place);
        row.y = y;
        rows.push_back(row);
        if (!Next(model, place)) break;
    }
    return rows;
}

// xs has one more entry than the row has characters. Entry i is the left edge of character i, and
// the last entry is the row's right end. AdvanceX gives each next x from the one before.
std::vector<double> RowXs(const ViewModel& model, const Row& row) {
    std::vector<double> xs;
    xs.reserve(static_cast<size_t>(row.end - row.start + 1));
    const double left = Left(model);
    // Spaces and tabs that pass a wrapped row's end stay at its edge, as the row was broken.
    const double right = left + BreakWidth(model);
    double x = 0;
    xs.push_back(left);
    for (int64_t i = row.start; i < row.end; ++i) {
        x = AdvanceX(model.metrics.advances, model.store.At(i), x);
        xs.push_back(std::min(left + x, right));
    }
    return xs;
}

// Sums the same advances as RowXs up to position, clamped into the row, without building the whole
// list.
double XOf(ViewModel& model, const Row& row, int64_t position) {
    const double left = Left(model);
    const double right = left + BreakWidth(model);
    double x = 0;
    const int64_t end = std::clamp(position, row.start, row.end);
    for (int64_t i = row.start; i < end; ++i) {
        x = AdvanceX(model.metrics.advances, model.store.At(i), x);
    }
    return std::min(left + x, right);
}

int64_t PositionInRow(ViewModel& model, const Row& row, double x) {
    const std::vector<double> xs = RowXs(model, row);
    int64_t position = row.start;
    // Nearest boundary: past a character's middle, the caret goes after it.
    while (position < row.end) {
        const size_t i = static_cast<size_t>(position - row.start);
        // Example: with xs {10, 18, 26}, an x of 15 passes the middle 14, so the position moves
        // past the first character. An x of 21 is before the middle 22 and stops there.
        if (x < (xs[i] + xs[i + 1]) / 2) break;
        ++position;
    }
    // A wrapped row's end is the next row's start, shown there.
    const int64_t last = row.last || row.end == row.start ? row.end : row.end - 1;
    return std::min(position, last);
}

void EnsureVisible(ViewModel& model, int64_t position) {
    // Horizontal scrolling applies only without word wrap. It scrolls by exactly the distance by
    // which the position passes a margin.
    if (!model.wordWrap) {
        const Row row = RowAtPlace(model, PlaceOf(model, position));
        const double x = XOf(model, row, position);
        if (x < kViewMargin) {
            ScrollX(model, model.scrollX - (kViewMargin - x));
        } else if (x > model.viewWidth - kViewMargin) {
            ScrollX(model, model.scrollX + (x - (model.viewWidth - kViewMargin)));
        }
    }
    const Place place = PlaceOf(model, position);
    const Place top = Top(model);
    if (place < top) {
        SetTop(model, place);
        return;
    }
    // Moving the top down only as far as needed leaves a position already on screen where it is.
    Place lowest = place;  // the top that shows place on the last full row
    for (int64_t i = 1; i < PageRows(model) && Previous(model, lowest);) ++i;
    if (top < lowest) SetTop(model, lowest);
}

// keepAnchor extends the selection from the old anchor. keepX keeps desiredX for up and down
// moves; -1 means none. caretMoved is raised only when the caret changed, and userMoved when the
// caret or the anchor changed.
void MoveCaret(ViewModel& model, int64_t position, bool keepAnchor, bool keepX) {
    const int64_t before = model.caret;
    const int64_t anchorBefore = model.anchor;
    model.caret = std::clamp(position, model.store.Head(), model.store.End());
    if (!keepAnchor) model.anchor = model.caret;
    if (!keepX) model.desiredX = -1;
    EnsureVisible(model, model.caret);
    if (model.caret != before) model.requests.caretMoved = true;
    if (model.caret != before || model.anchor != anchorBefore) model.userMoved = true;
    Changed(model);
}

// Unlike MoveCaret, this does not scroll the caret into view; Select does that after it.
void SetSelection(ViewModel& model, int64_t anchor, int64_t caret) {
    const int64_t before = model.caret;
    const int64_t anchorBefore = model.anchor;
    model.anchor = std::clamp(anchor, model.store.Head(), model.store.End());
    model.caret = std::clamp(caret, model.store.Head(), model.store.End());
    model.desiredX = -1;
    if (model.caret != before) model.requests.caretMoved = true;
    if (model.caret != before || model.anchor != anchorBefore) model.userMoved = true;
    Changed(model);
}

void Changed(ViewModel& model) {
    model.requests.repaint = true;
    model.requests.scrollBar = true;
}

// ---- text -----------------------------------------------------------------------------------

namespace {

template <typename Text>
void AppendText(ViewModel& model, Text text) {
    const int64_t position = model.store.End();
    model.store.Append(text);
    if (model.insertedFrom < 0) model.insertedFrom = position;
    model.appended = true;
}

}  // namespace

void Append(ViewModel& model, std::string_view latin1) { AppendText(model, latin1); }

void Append(ViewModel& model, std::u16string_view text) { AppendText(model, text); }

void AppendLines(ViewModel& model, std::string_view prefix, std::string_view text,
                 const uint32_t* ends, size_t count) {
    const int64_t position = model.store.End();
    model.store.AppendLines(prefix, text, ends, count);
    if (model.insertedFrom < 0) model.insertedFrom = position;
    model.appended = true;
}

// The observer hears of all text appended since the last flush, from observedEnd. It must run
// before observedEnd moves to the new end. New text puts the caret and anchor at the end, and the
// selection goes.
bool FlushAppends(ViewModel& model) {
    if (!model.appended) return false;
    model.appended = false;
    if (model.appendObserver) {
        model.appendObserver(model.observedEnd, model.store.End() - model.observedEnd);
    }
    model.observedEnd = model.store.End();
    IndexNewLines(model);
    model.anchor = model.caret = model.store.End();
    model.desiredX = -1;
    model.requests.caretMoved = true;
    // The caret is no longer where the user put it.
    model.userMoved = false;
    model.requests.newLines = true;
    model.requests.scrollBar = true;
    return true;
}

void Replace(ViewModel& model, int64_t offset, int64_t length, std::u16string_view text) {
    // Flushing first makes the observer hear of pending appends before they are replaced, and puts
    // observedEnd at the store's end.
    FlushAppends(model);
    TextStore& store = model.store;
    const int64_t total = store.Length();
    const int64_t from = std::clamp<int64_t>(offset, 0, total);
    // A negative length means to the end. Example: a length of 100, an offset of 40 and a length
    // of -1 replace 40 through 100.
    const int64_t to = length < 0 ? total : std::min(total, from + length);
    // Everything goes: what assistive technology was told of, trimmed or not, and what it was
    // not told of yet.
    model.removedChars += store.End() - model.headSeen;
    if (from == 0 && to == total) {
        store.Clear();
        // When everything is replaced, the text is cut to the store's capacity.
        store.Append(text.substr(0, static_cast<size_t>(std::min<int64_t>(
                                        static_cast<int64_t>(text.size()), store.Capacity()))));
    } else {
        store.Replace(PositionOf(model, from), PositionOf(model, to), text);
    }
    // The new head and end count as seen and observed, so later flushes report only text that
    // comes after.
    model.headSeen = store.Head();
    model.observedEnd = store.End();
    model.insertedFrom = store.Length() > 0 ? store.Head() : -1;
    ForgetLayout(model);
    if (store.Length() == 0) model.following = true;
    // What the store kept of text after from. Example: 10 characters inserted where only 6 remain
    // after from give 6, and the caret goes there.
    const int64_t inserted =
        std::min<int64_t>(static_cast<int64_t>(text.size()), store.Length() - from);
    model.anchor = model.caret = PositionOf(model, from + inserted);
    model.desiredX = -1;
    model.requests.caretMoved = true;
    model.requests.replaced = true;
    model.userMoved = false;
    Changed(model);
}

int64_t Length(const ViewModel& model) { return model.store.Length(); }

std::u16string TextOf(const ViewModel& model, int64_t from, int64_t to) {
    return model.store.Text(PositionOf(model, from), PositionOf(model, to));
}

std::u16string SelectedText(const ViewModel& model) {
    // Trimming can leave the anchor or caret before the store's head, so both are raised to it
    // first.
    const int64_t anchor = std::max(model.anchor, model.store.Head());
    const int64_t caret = std::max(model.caret, model.store.Head());
    return model.store.Text(std::min(anchor, caret), std::max(anchor, caret));
}

int64_t CaretOffset(const ViewModel& model) { return OffsetOf(model, model.caret); }
int64_t AnchorOffset(const ViewModel& model) { return OffsetOf(model, model.anchor); }

void Select(ViewModel& model, int64_t anchor, int64_t caret) {
    FlushAppends(model);
    SetSelection(model, PositionOf(model, anchor), PositionOf(model, caret));
    EnsureVisible(model, model.caret);
}

void CopySelection(ViewModel& model) {
    FlushAppends(model);
    // Copying happens only with a non-empty selection. The text goes out through the requests.
    if (model.anchor != model.caret) model.requests.clipboard = SelectedText(model);
}

// ---- layout and scrolling -------------------------------------------------------------------

ViewMetrics FontMetrics(const std::array<double, 256>& advances, double rowHeight, double ascent) {
    ViewMetrics metrics;
    metrics.advances.of = advances;
    // Character 0 gets no width. The advance for wide characters is taken from 'W'.
    metrics.advances.of[0] = 0;
    metrics.advances.wide = advances[u'W'];
    metrics.advances.tabStop = kTabStop;
    metrics.rowHeight = rowHeight;
    metrics.ascent = ascent;
    return metrics;
}

bool SetMetrics(ViewModel& model, const ViewMetrics& metrics) {
    const Advances& advances = metrics.advances;
    // A NaN fails every comparison, so each check is written to fail on it. On failure the model
    // keeps its old metrics and false is returned.
    const auto valid = [](double advance) { return std::isfinite(advance) && advance >= 0; };
    if (!std::all_of(advances.of.begin(), advances.of.end(), valid) || !valid(advances.wide) ||
        !(advances.tabStop > 0) || !std::isfinite(advances.tabStop) || !(metrics.rowHeight > 0) ||
        !std::isfinite(metrics.rowHeight) || !std::isfinite(metrics.ascent)) {
        return false;
    }
    model.metrics = metrics;
    ForgetLayout(model);
    Changed(model);
    return true;
}

void SetViewSize(ViewModel& model, double width, double height) {
    // Only a width change under word wrap lays the lines out again. Other size changes only
    // repaint.
    const bool wider = model.wordWrap && width != model.viewWidth;
    model.viewWidth = width;
    model.viewHeight = height;
    if (wider) ForgetLayout(model);
    Changed(model);
}

std::vector<PaintRow> PaintRows(ViewModel& model) {
    FlushAppends(model);
    // Raising the paint count before laying out marks every row used now with the new count.
    // Example: at paint 7, layouts last used at 6 stay, and those used at 5 go.
    ++model.paints;
    const std::vector<Row> rows = ScreenRows(model);
    const int64_t head = model.store.Head();
    const int64_t from = std::max(std::min(model.anchor, model.caret), head);
    const int64_t to = std::max(std::max(model.anchor, model.caret), head);
    const Place caretPlace = PlaceOf(model, model.caret);
    std::vector<PaintRow> painted;
    painted.reserve(rows.size());
    for (const Row& row : rows) {
        PaintRow& out = painted.emplace_back();
        out.from = OffsetOf(model, row.start);
        out.to = OffsetOf(model, row.end);
        out.top = row.y;
        out.baseline = row.y + model.metrics.ascent;
        out.x = RowXs(model, row);
        out.selFrom = OffsetOf(model, std::clamp(from, row.start, row.end));
        out.selTo = OffsetOf(model, std::clamp(to, row.start, row.end));
        // The line break after a line's last row shows as selected when the selection starts at or
        // before that row's end and goes on past it.
        out.breakSelected = row.last && from <= row.end && row.end < to;
        if (caretPlace == row.place) {
            // PlaceOf puts a wrap boundary on the later row, so the caret lies within this row's
            // positions and indexes x.
            out.caretX = out.x[static_cast<size_t>(model.caret - row.start)];
        }
    }
    // Only what this paint or the one before used stays laid out.
    std::erase_if(model.rows,
                  [&model](const auto& entry) { return entry.second.used + 1 < model.paints; });
    return painted;
}

ViewScrollBar ScrollBarOf(ViewModel& model) {
    FlushAppends(model);
    ViewScrollBar bar;
    bar.pageStep = PageRows(model);
    // The rows on screen are laid out, so the rows before the top and the end's top are exact
    // up to the estimates of lines above.
    const Place end = EndTop(model);
    const RowIndex& index = model.rowIndex;
    const int64_t trimmed = model.store.LinesTrimmed();
    // The maximum is the index's rows before the end top's line, plus that row. The value never
    // exceeds it, even when estimates above are off.
    bar.maximum = index.RowsBefore(trimmed + end.line) + end.row;
    if (model.following) {
        bar.value = bar.maximum;
    } else {
        const Place top = Top(model);
        bar.value = std::min(bar.maximum, index.RowsBefore(trimmed + top.line) + top.row);
    }
    return bar;
}

void ScrollTo(ViewModel& model, int64_t value) {
    const ViewScrollBar bar = ScrollBarOf(model);
    // A value at or past the maximum follows the end. A negative value scrolls to the first row.
    // The index's absolute line is turned into a store line for SetTop.
    if (value == bar.value) return;
    if (value >= bar.maximum) {
        model.following = true;
        Changed(model);
        return;
    }
    const auto [line, row] = model.rowIndex.LineAtRow(std::max<int64_t>(value, 0));
    SetTop(model, Place{line - model.store.LinesTrimmed(), row});
}

// Moves as far as the text allows, then lets SetTop decide whether the top now follows the end.
void ScrollRows(ViewModel& model, int64_t rows) {
    FlushAppends(model);
    Place place = Top(model);
    for (; rows > 0 && Next(model, place); --rows) {
    }
    for (; rows < 0 && Previous(model, place); ++rows) {
    }
    SetTop(model, place);
}

int64_t PageRows(const ViewModel& model) {
    // At least one row, even when the view is shorter than its margins.
    if (model.metrics.rowHeight <= 0) return 1;
    return std::max<int64_t>(
        1, static_cast<int64_t>((model.viewHeight - 2 * kViewMargin) / model.metrics.rowHeight));
}

// Only the rows on screen are measured, plus both margins, so the widest row can change as the
// view scrolls.
double WidestRow(ViewModel& model) {
    double widest = 0;
    for (const Row& row : ScreenRows(model)) {
        widest = std::max(widest, RowXs(model, row).back() - Left(model));
    }
    return widest + 2 * kViewMargin;
}

void ScrollX(ViewModel& model, double x) {
    // With word wrap there is no horizontal scrolling. Values below 0 clamp to 0, and no upper
    // limit is applied here.
    if (model.wordWrap) return;
    model.scrollX = std::max(0.0, x);
    Changed(model);
}

int64_t TopLine(ViewModel& model) {
    FlushAppends(model);
    return Top(model).line;
}

void ShowOffset(ViewModel& model, int64_t offset) {
    EnsureVisible(model, PositionOf(model, offset));
}

ViewAcrossBar AcrossBarOf(ViewModel& model) {
    return {WidestRow(model), model.viewWidth, model.scrollX};
}

void ScrollByStep(ViewModel& model, Bar bar, ScrollStep step) {
    if (bar == Bar::Horizontal) {
        // A horizontal line step is two advances of 'x', and a page step is the view's width. End
        // scrolls so that the widest row on screen ends at the right edge.
        const double line = 2 * model.metrics.advances.of[u'x'];
        const double page = model.viewWidth;
        switch (step) {
            case ScrollStep::LineBack:
                return ScrollX(model, model.scrollX - line);
            case ScrollStep::LineOn:
                return ScrollX(model, model.scrollX + line);
            case ScrollStep::PageBack:
                return ScrollX(model, model.scrollX - page);
            case ScrollStep::PageOn:
                return ScrollX(model, model.scrollX + page);
            case ScrollStep::Start:
                return ScrollX(model, 0);
            case ScrollStep::End:
                return ScrollX(model, WidestRow(model) - page);
        }
        return;
    }
    switch (step) {
        case ScrollStep::LineBack:
            return ScrollRows(model, -1);
        case ScrollStep::LineOn:
            return ScrollRows(model, 1);
        case ScrollStep::PageBack:
            return ScrollRows(model, -PageRows(model));
        case ScrollStep::PageOn:
            return ScrollRows(model, PageRows(model));
        case ScrollStep::Start:
            return ScrollTo(model, 0);
        case ScrollStep::End:
            return ScrollTo(model, ScrollBarOf(model).maximum);
    }
}

void ScrollBarMoved(ViewModel& model, Bar bar, double value) {
    if (bar == Bar::Horizontal) {
        ScrollX(model, value);
    } else {
        // The vertical bar's value is rounded to the nearest row.
        ScrollTo(model, static_cast<int64_t>(std::llround(value)));
    }
}

ViewRequests TakeRequests(ViewModel& model) {
    // The requests are handed over and reset in one step. Example: a caret that moved away and
    // back since the last report is not reported as moved.
    ViewRequests requests = std::exchange(model.requests, {});
    // The caret may have come back to where the host last heard it was.
    if (requests.caretMoved) {
        requests.caretMoved = model.caret != model.reportedCaret;
        model.reportedCaret = model.caret;
    }
    return requests;
}

}  // namespace view
