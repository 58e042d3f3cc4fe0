#include "view/view_paint.h"

#include <string>
#include <vector>

namespace view {

namespace {

// The characters of a run that show, and where each stands; kept from run to run.
struct Run {
    std::u16string characters;
    std::vector<double> x;
};

// Draws the characters from..to (offsets) of row that show, each at the row's x, in ink.
void DrawRun(const ViewModel& model, const PaintRow& row, int64_t from, int64_t to, Ink ink,
             Run& run, Surface& surface) {
    run.characters.clear();
    run.x.clear();
    const int64_t head = model.store.Head();
    for (int64_t i = from; i < to; ++i) {
        const char16_t c = model.store.At(head + i);
        const auto at = static_cast<size_t>(i - row.from);
        // Blanks and tabs show nothing, nor does what takes no room in a run (a soft hyphen).
        if (c == u' ' || c == u'\t' || row.x[at + 1] == row.x[at]) continue;
        run.characters.push_back(c);
        run.x.push_back(row.x[at]);
    }
    if (!run.characters.empty()) surface.DrawCharacters(run.characters, run.x, row.baseline, ink);
}

void PaintRowWith(const ViewModel& model, const PaintRow& row, Surface& surface, bool caretShown,
                  Run& run) {
    const double rowHeight = model.metrics.rowHeight;
    const auto xAt = [&row](int64_t offset) {
        return row.x[static_cast<size_t>(offset - row.from)];
    };
    if (row.selFrom < row.selTo) {
        surface.FillSelection(
            {xAt(row.selFrom), row.top, xAt(row.selTo) - xAt(row.selFrom), rowHeight});
    }
    if (row.breakSelected) {
        surface.FillSelection({row.x.back(), row.top, model.metrics.advances.of[u' '], rowHeight});
    }
    DrawRun(model, row, row.from, row.selFrom, Ink::Text, run, surface);
    DrawRun(model, row, row.selFrom, row.selTo, Ink::Selected, run, surface);
    DrawRun(model, row, row.selTo, row.to, Ink::Text, run, surface);
    if (caretShown && row.caretX) surface.DrawCaret({*row.caretX, row.top, 1, rowHeight});
}

}  // namespace

void PaintOneRow(const ViewModel& model, const PaintRow& row, Surface& surface, bool caretShown) {
    Run run;
    PaintRowWith(model, row, surface, caretShown, run);
}

void Paint(ViewModel& model, Surface& surface, bool caretShown, int64_t nowMs) {
    Run run;
    for (const PaintRow& row : PaintRows(model)) PaintRowWith(model, row, surface, caretShown, run);
    Painted(model, nowMs);
}

}  // namespace view
