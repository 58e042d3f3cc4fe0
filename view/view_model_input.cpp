// The model's keys, pointer and wheel.
#include <algorithm>
#include <cmath>

#include "view/view_model.h"
#include "view/view_places.h"
#include "view/view_words.h"

namespace view {

namespace {

// Autoscroll while a drag selection's pointer is outside: a row every so many ms, sooner the
// farther out, from kSlowestMs just past the edge to kFastestMs some rows beyond it.
constexpr double kSlowestMs = 100;
constexpr double kFastestMs = 10;

bool Selected(const ViewModel& model) { return model.anchor != model.caret; }

void OfferPrimary(ViewModel& model) {
    if (Selected(model)) model.requests.primary = SelectedText(model);
}

int64_t VerticalMove(ViewModel& model, int64_t rows) {
    Place place = PlaceOf(model, model.caret);
    if (model.desiredX < 0) model.desiredX = XOf(model, RowAtPlace(model, place), model.caret);
    for (; rows > 0 && Next(model, place); --rows) {
    }
    for (; rows < 0 && Previous(model, place); ++rows) {
    }
    return PositionInRow(model, RowAtPlace(model, place), model.desiredX);
}

// Where End goes from the caret: the end of its row. A row that was broken after a blank ends
// before the blank, as the next row begins after it; a row broken inside a word ends after its
// last character, which is where the next row begins.
int64_t RowEnd(ViewModel& model) {
    const Row row = RowAtPlace(model, PlaceOf(model, model.caret));
    if (row.last || row.end == row.start) return row.end;
    const char16_t c = model.store.At(row.end - 1);
    return c == u' ' || c == u'\t' ? row.end - 1 : row.end;
}

void ExtendDrag(ViewModel& model) {
    // Outside the view, the selection reaches the first or the last full row on screen; the
    // autoscroll, not the caret, moves the view.
    const double lowest =
        kViewMargin + static_cast<double>(PageRows(model)) * model.metrics.rowHeight - 1;
    const double y = std::clamp(model.pointerY, 0.0, std::max(lowest, 0.0));
    const int64_t position = PositionOf(model, OffsetAt(model, model.pointerX, y));
    switch (model.dragUnit) {
        case ViewModel::Unit::Word: {
            const auto [from, to] = WordAround(model.store, position);
            if (position < model.dragFrom) {
                SetSelection(model, model.dragTo, from);
            } else {
                SetSelection(model, model.dragFrom, std::max(to, model.dragTo));
            }
            break;
        }
        case ViewModel::Unit::Line: {
            const auto [from, to] = LineWithBreak(model.store, position);
            if (position < model.dragFrom) {
                SetSelection(model, model.dragTo, from);
            } else {
                SetSelection(model, model.dragFrom, to);
            }
            break;
        }
        default:
            MoveCaret(model, position, true);
            break;
    }
}

// How far the pointer is above (negative) or below (positive) the viewport; 0 inside.
double Outside(const ViewModel& model) {
    if (model.pointerY < 0) return model.pointerY;
    if (model.pointerY > model.viewHeight) return model.pointerY - model.viewHeight;
    return 0;
}

void SetAutoscroll(ViewModel& model, int ms) {
    if (ms == model.autoscrollMs) return;
    model.autoscrollMs = ms;
    model.requests.autoscrollMs = ms;
}

}  // namespace

bool IsViewKey(const ViewModel& model, ViewKey key, uint32_t modifiers) {
    if (!model.readOnly) return key != ViewKey::Other;
    const uint32_t withoutShift = modifiers & ~kShift;
    switch (key) {
        case ViewKey::Left:
        case ViewKey::Right:
        case ViewKey::Up:
        case ViewKey::Down:
        case ViewKey::PageUp:
        case ViewKey::PageDown:
        case ViewKey::Home:
        case ViewKey::End:
            return (withoutShift & ~kControl) == 0;
        case ViewKey::A:
        case ViewKey::C:
            return modifiers == kControl;
        case ViewKey::Tab:
            // Not in the key table as first laid down: without it the keyboard could never
            // leave the view. Tab itself stays swallowed.
            return withoutShift == kControl;
        default:
            return false;
    }
}

bool KeyPress(ViewModel& model, ViewKey key, uint32_t modifiers) {
    if (!IsViewKey(model, key, modifiers)) return model.readOnly;
    FlushAppends(model);
    const bool shift = (modifiers & kShift) != 0;
    const bool control = (modifiers & kControl) != 0;
    const TextStore& store = model.store;
    switch (key) {
        case ViewKey::Left:
            if (!shift && !control && Selected(model)) {
                MoveCaret(model, std::min(model.anchor, model.caret), false);
            } else {
                MoveCaret(model, control ? PreviousWordStart(store, model.caret) : model.caret - 1,
                          shift);
            }
            break;
        case ViewKey::Right:
            if (!shift && !control && Selected(model)) {
                MoveCaret(model, std::max(model.anchor, model.caret), false);
            } else {
                MoveCaret(model, control ? NextWordStart(store, model.caret) : model.caret + 1,
                          shift);
            }
            break;
        case ViewKey::Up:
        case ViewKey::Down: {
            const int64_t rows = key == ViewKey::Up ? -1 : 1;
            if (control && !shift) {
                ScrollRows(model, rows);  // the view moves, the caret stays
            } else {
                MoveCaret(model, VerticalMove(model, rows), shift, true);
            }
            break;
        }
        case ViewKey::PageUp:
        case ViewKey::PageDown: {
            const int64_t rows = (key == ViewKey::PageUp ? -1 : 1) * PageRows(model);
            ScrollRows(model, rows);
            MoveCaret(model, VerticalMove(model, rows), shift, true);
            break;
        }
        case ViewKey::Home:
            MoveCaret(model,
                      control ? store.Head() : RowAtPlace(model, PlaceOf(model, model.caret)).start,
                      shift);
            break;
        case ViewKey::End:
            MoveCaret(model, control ? store.End() : RowEnd(model), shift);
            break;
        case ViewKey::A:
            SetSelection(model, store.Head(), store.End());
            OfferPrimary(model);
            break;
        case ViewKey::C:
            if (Selected(model)) model.requests.clipboard = SelectedText(model);
            break;
        case ViewKey::Tab:
            model.requests.focusMove = shift ? -1 : 1;
            break;
        default:
            break;
    }
    if (shift && key != ViewKey::Tab) OfferPrimary(model);
    return true;
}

void PointerDown(ViewModel& model, PointerButton button, double x, double y, int clicks,
                 uint32_t modifiers) {
    FlushAppends(model);
    const int64_t position = PositionOf(model, OffsetAt(model, x, y));
    if (button == PointerButton::Right) {
        if (!Selected(model)) MoveCaret(model, position, false);
        return;
    }
    if (button != PointerButton::Left) return;
    model.pointerX = x;
    model.pointerY = y;
    if (clicks >= 3) {
        model.dragUnit = ViewModel::Unit::Line;
        std::tie(model.dragFrom, model.dragTo) = LineWithBreak(model.store, position);
        SetSelection(model, model.dragFrom, model.dragTo);
    } else if (clicks == 2) {
        model.dragUnit = ViewModel::Unit::Word;
        std::tie(model.dragFrom, model.dragTo) = WordAround(model.store, position);
        SetSelection(model, model.dragFrom, model.dragTo);
    } else {
        // A press inside a selection starts a new one, as anywhere else: there is no dragging.
        model.dragUnit = ViewModel::Unit::Character;
        MoveCaret(model, position, (modifiers & kShift) != 0);
    }
}

void PointerMove(ViewModel& model, double x, double y) {
    if (model.dragUnit == ViewModel::Unit::None) return;
    model.pointerX = x;
    model.pointerY = y;
    const double outside = Outside(model);
    if (outside == 0) {
        SetAutoscroll(model, 0);
    } else {
        if (model.autoscrollMs == 0) ScrollRows(model, outside < 0 ? -1 : 1);
        const double rows = std::abs(outside) / std::max(1.0, model.metrics.rowHeight);
        SetAutoscroll(model,
                      static_cast<int>(std::max(kFastestMs, std::round(kSlowestMs / (1 + rows)))));
    }
    ExtendDrag(model);
}

void AutoscrollTick(ViewModel& model) {
    const double outside = Outside(model);
    if (model.dragUnit == ViewModel::Unit::None || outside == 0) {
        SetAutoscroll(model, 0);
        return;
    }
    ScrollRows(model, outside < 0 ? -1 : 1);
    ExtendDrag(model);
}

void PointerUp(ViewModel& model, PointerButton button, double x, double y) {
    if (button == PointerButton::Right) {
        if (x >= 0 && y >= 0 && x < model.viewWidth && y < model.viewHeight) {
            model.requests.menu = true;
        }
        return;
    }
    if (button == PointerButton::Left && model.dragUnit != ViewModel::Unit::None) {
        model.dragUnit = ViewModel::Unit::None;
        SetAutoscroll(model, 0);
        OfferPrimary(model);
    }
}

void PointerPressed(ViewModel& model, PointerButton button, double x, double y, uint32_t modifiers,
                    int64_t timeMs, bool doubleClick) {
    int clicks = 1;
    if (button == PointerButton::Left && doubleClick) {
        clicks = 2;
        model.doubleClickMs = timeMs;
        model.doubleClickX = x;
        model.doubleClickY = y;
    } else if (button == PointerButton::Left && model.doubleClickMs >= 0 &&
               timeMs - model.doubleClickMs < model.clickRules.intervalMs &&
               std::abs(x - model.doubleClickX) <= model.clickRules.slop &&
               std::abs(y - model.doubleClickY) <= model.clickRules.slop) {
        clicks = 3;
        model.doubleClickMs = -1;
    }
    PointerDown(model, button, x, y, clicks, modifiers);
}

void WheelTurned(ViewModel& model, int delta, int64_t rowsPerNotch) {
    // By rows, as the scroll bar counts: a wrapped line of many rows scrolls like any other text.
    model.wheelRemainder += delta;
    const int notches = model.wheelRemainder / kWheelNotch;
    model.wheelRemainder -= notches * kWheelNotch;
    if (notches == 0) return;
    const int64_t rows = rowsPerNotch == kWheelPage ? PageRows(model) : rowsPerNotch;
    ScrollRows(model, -notches * rows);
}

}  // namespace view
