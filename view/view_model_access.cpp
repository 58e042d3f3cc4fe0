// What assistive technology and tests ask of the model.
#include <algorithm>

#include "view/view_model.h"
#include "view/view_places.h"

namespace view {

namespace {

// The row on screen that shows position, if any.
std::optional<Row> ScreenRowOf(ViewModel& model, int64_t position) {
    const Place place = PlaceOf(model, position);
    for (const Row& row : ScreenRows(model)) {
        if (row.place == place) return row;
    }
    return std::nullopt;
}

}  // namespace

ViewBox CaretBox(ViewModel& model, int64_t offset) {
    FlushAppends(model);
    const int64_t position = PositionOf(model, offset);
    const std::optional<Row> row = ScreenRowOf(model, position);
    if (!row) return {};
    return {XOf(model, *row, position), row->y, 1, model.metrics.rowHeight};
}

ViewBox CharacterBox(ViewModel& model, int64_t offset) {
    FlushAppends(model);
    const int64_t position = PositionOf(model, offset);
    if (offset < 0 || position >= model.store.End()) return {};
    const std::optional<Row> row = ScreenRowOf(model, position);
    if (!row) return {};
    const double left = XOf(model, *row, position);
    double right = XOf(model, *row, position + 1);
    if (position >= row->end) {
        // The line break: a space's width past the line's end, within the text's width.
        right = left + model.metrics.advances.of[u' '];
        if (model.wordWrap) right = std::min(right, model.viewWidth - kViewMargin);
    }
    return {left, row->y, std::max(right - left, 0.0), model.metrics.rowHeight};
}

int64_t OffsetAt(ViewModel& model, double x, double y) {
    FlushAppends(model);
    const std::vector<Row> rows = ScreenRows(model);
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const Row& r) { return y < r.y + model.metrics.rowHeight; });
    if (row == rows.end()) --row;
    return OffsetOf(model, PositionInRow(model, *row, x));
}

int64_t LineOf(const ViewModel& model, int64_t offset) {
    return model.store.LineOf(PositionOf(model, offset));
}

std::u16string LineText(const ViewModel& model, int64_t line) {
    const TextStore& store = model.store;
    if (line < 0 || line >= store.LineCount()) return {};
    return store.Text(store.LineStart(line), store.LineEnd(line));
}

void Painted(ViewModel& model, int64_t nowMs) {
    model.lastPaintMs = nowMs;
    model.painted = true;
    model.requests.newLines = false;  // shown by this paint
    if (model.noticeWaiting) return;
    const int64_t since = model.noticed ? nowMs - model.lastNoticeMs : kNoticeMs;
    if (since >= kNoticeMs) {
        NoticeTimeUp(model, nowMs);
        return;
    }
    model.noticeWaiting = true;
    model.requests.noticeInMs = static_cast<int>(kNoticeMs - since);
}

int64_t NewLinesWaitMs(ViewModel& model, int64_t nowMs) {
    const bool close = model.newLinesSeen && nowMs - model.newLinesMs < kStreamGapMs;
    model.newLinesMs = nowMs;
    model.newLinesSeen = true;
    // Lines that come one drain a period paint as they come: measuring from the last paint
    // instead would keep each paint as late after its drain as the first happened to be.
    if (!close || !model.painted) return 0;
    // A clock that stepped back waits no longer than a frame.
    return std::clamp<int64_t>(model.lastPaintMs + kFrameMs - nowMs, 0, kFrameMs);
}

void NoticeTimeUp(ViewModel& model, int64_t nowMs) {
    model.noticeWaiting = false;
    model.noticed = true;
    model.lastNoticeMs = nowMs;
    model.requests.noticeInMs = 0;
}

AccessChanges TakeAccessChanges(ViewModel& model) {
    FlushAppends(model);
    const TextStore& store = model.store;
    AccessChanges changes;
    // Only what it was told of can go: text appended and trimmed since it last heard, or
    // replaced, it never had.
    changes.removed =
        std::min(model.removedChars + (store.Head() - model.headSeen), model.toldLength);
    model.headSeen = store.Head();
    model.toldLength = store.Length();
    model.removedChars = 0;
    if (model.insertedFrom >= 0 && store.End() > std::max(model.insertedFrom, store.Head())) {
        changes.insertedFrom = OffsetOf(model, model.insertedFrom);
    }
    model.insertedFrom = -1;
    const int64_t anchor = std::max(model.anchor, store.Head());
    const int64_t caret = std::max(model.caret, store.Head());
    changes.caretMoved = model.userMoved && caret != model.noticedCaret;
    changes.selection = (anchor != model.noticedAnchor || caret != model.noticedCaret) &&
                        (anchor != caret || model.noticedAnchor != model.noticedCaret);
    model.userMoved = false;
    model.noticedAnchor = anchor;
    model.noticedCaret = caret;
    return changes;
}

}  // namespace view
