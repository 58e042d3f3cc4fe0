// Inside the view model: places in the laid-out text (a line and a row inside it), the rows on
// screen, and the caret moves that the model's parts share. Not a contract of the window layer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "view/view_model.h"

namespace view {

// A place in the laid-out text: a line (0 for the oldest held) and a row inside it.
struct Place {
    int64_t line = 0;
    int64_t row = 0;
    bool operator<(const Place& other) const {
        return line != other.line ? line < other.line : row < other.row;
    }
    bool operator==(const Place&) const = default;
};

// One row: absolute positions, its line break not included.
struct Row {
    Place place;
    int64_t start = 0;
    int64_t end = 0;
    bool last = false;  // the last row of its line
    double y = 0;       // top, in viewport coordinates, when on screen
};

inline int64_t OffsetOf(const ViewModel& model, int64_t position) {
    return std::max(position, model.store.Head()) - model.store.Head();
}
inline int64_t PositionOf(const ViewModel& model, int64_t offset) {
    return std::clamp<int64_t>(model.store.Head() + offset, model.store.Head(), model.store.End());
}

// The line that holds position, with its line break.
inline std::pair<int64_t, int64_t> LineWithBreak(const TextStore& store, int64_t position) {
    const int64_t line = store.LineOf(position);
    const int64_t end = store.LineEnd(line);
    return {store.LineStart(line), end < store.End() ? end + 1 : end};
}

const ViewModel::Rows& RowsOf(ViewModel& model, int64_t line);
Row RowAtPlace(ViewModel& model, Place place);
bool Next(ViewModel& model, Place& place);
bool Previous(ViewModel& model, Place& place);
Place PlaceOf(ViewModel& model, int64_t position);
Place Top(ViewModel& model);
void SetTop(ViewModel& model, Place place);
std::vector<Row> ScreenRows(ViewModel& model);
// Where each character of a row stands: x[i] is the left of character row.start + i, the last
// entry the row's end, in viewport coordinates.
std::vector<double> RowXs(const ViewModel& model, const Row& row);
double XOf(ViewModel& model, const Row& row, int64_t position);
int64_t PositionInRow(ViewModel& model, const Row& row, double x);
void EnsureVisible(ViewModel& model, int64_t position);
void MoveCaret(ViewModel& model, int64_t position, bool keepAnchor, bool keepX = false);
void SetSelection(ViewModel& model, int64_t anchor, int64_t caret);
// Asks the host to check the scroll bar and repaint.
void Changed(ViewModel& model);

}  // namespace view
