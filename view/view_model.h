// The message view without a window system: the text, its rows on screen, scrolling, the caret
// and the selection, the key table, the mouse, and what assistive technology is told. Each
// system's view hosts it as README.md says.
//
// Coordinates are the viewport's, in device-independent pixels, origin at its top left. Offsets
// count from the oldest character held (0), a line break counting as one. Appends go straight
// into the store; the caret, the rows and the scroll bar catch up in FlushAppends. Scrolling is
// by rows: the top of the view is a line and a row inside it, or the end while following it.
// The scroll bar counts rows, lines not yet laid out by an estimate from their length that is
// corrected as they are laid out.
//
// Read-only means a key table: the arrow keys, Home, End, Page Up and Page Down, with any of
// Shift and Ctrl, and Ctrl+A and Ctrl+C act; Ctrl+Tab and Ctrl+Shift+Tab move the focus to the
// next and previous gadget, so that the keyboard can leave the view; every other key press,
// Tab included, is swallowed. System-free; one thread (the main thread) owns a model.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "view/row_breaks.h"
#include "view/row_index.h"
#include "view/text_store.h"

namespace view {

// What the painter measures, in device-independent pixels: each character's advance as it
// advances in a run of the font it paints with, the tab stop it paints to, a row's height and
// the baseline's distance from a row's top.
struct ViewMetrics {
    Advances advances;
    double rowHeight = 16;
    double ascent = 12;
};

// The metrics of a font from what a host measured in it: each character's advance as it
// advances in a run (advances[c] for the character of code c; advances[0] is unused), a row's
// height and the ascent. Every character above U+00FF measures as a 'W', and tab stops are
// kTabStop apart.
ViewMetrics FontMetrics(const std::array<double, 256>& advances, double rowHeight, double ascent);

// The keys that the key table names; every other key is Other.
enum class ViewKey { Left, Right, Up, Down, PageUp, PageDown, Home, End, A, C, Tab, Other };
// Modifier keys held, as a set of bits.
constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 2;
constexpr uint32_t kAlt = 4;
constexpr uint32_t kMeta = 8;

enum class PointerButton { Left, Right, Other };

// How the system tells clicks apart, for the third click: a left press within intervalMs of a
// double click, and within slop pixels of it each way, is a triple click.
struct ClickRules {
    int64_t intervalMs = 500;
    double slop = 2;
};

// The scroll bars: the vertical one counts rows, the horizontal one (without word wrap) pixels.
enum class Bar { Vertical, Horizontal };
// What a click on a scroll bar's arrows or groove, or a key on it, asks for.
enum class ScrollStep { LineBack, LineOn, PageBack, PageOn, Start, End };

// One notch of a mouse wheel, in the units both systems report it in.
constexpr int kWheelNotch = 120;
// Rows a notch for a system set to scroll a page a notch.
constexpr int64_t kWheelPage = -1;

// Assistive technology hears of changes after a paint, at most once every kNoticeMs, since each
// notice costs the main thread the same whatever it carries.
constexpr int64_t kNoticeMs = 100;

// While new lines come less than kStreamGapMs apart they are painted at most once every
// kFrameMs, a frame of a 60 Hz screen: a flood's drains come far faster than a screen shows
// them, and each paint draws the whole viewport. Lines that come further apart, as a steady
// stream's do once a tick (10 ms), and what the user does, paint at once.
constexpr int64_t kFrameMs = 16;
constexpr int64_t kStreamGapMs = 8;

// What the model asks of its host after a call. The host takes them with TakeRequests and
// applies each that is set.
struct ViewRequests {
    bool repaint = false;
    // Appends to paint: ask NewLinesWaitMs, then repaint at once if it says 0, else start a
    // timer for that long (unless one runs) and repaint when it runs out; any paint before then
    // shows them.
    bool newLines = false;
    bool scrollBar = false;   // range, page or value changed: set the bars from ScrollBarOf
                              // and AcrossBarOf
    bool caretMoved = false;  // the caret moved since the host last heard: raise GadgetSelect,
                              // restart the caret's blink
    bool menu = false;        // raise GadgetMenu
    bool replaced = false;    // the text was replaced: what it holds is no news to announce
    int focusMove = 0;        // +1: give the focus to the next gadget; -1: the previous
    std::optional<std::u16string> clipboard;  // put on the clipboard
    std::optional<std::u16string> primary;    // make the primary selection, where there is one
    std::optional<int> autoscrollMs;          // call AutoscrollTick every so many ms; 0: stop
    // Tell assistive technology what changed (TakeAccessChanges): 0, now; more, that many ms
    // from now: start a timer, and call NoticeTimeUp when it runs out.
    std::optional<int> noticeInMs;
    bool operator==(const ViewRequests&) const = default;
};

// The vertical scroll bar, in rows.
struct ViewScrollBar {
    int64_t maximum = 0;
    int64_t pageStep = 1;
    int64_t value = 0;
    bool operator==(const ViewScrollBar&) const = default;
};

// The horizontal scroll bar, in pixels: the width of the widest row on screen with its margins,
// how much of it shows, and how far the text is scrolled left.
struct ViewAcrossBar {
    double width = 0;
    double page = 0;
    double value = 0;
    bool operator==(const ViewAcrossBar&) const = default;
};

// A box in the viewport's coordinates; empty (no height) when it is not on screen. A character
// that takes no room in a run, such as a soft hyphen, has a box of width 0 where it stands.
struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return height <= 0; }
    bool operator==(const ViewBox&) const = default;
};

// A row on screen, as the painter draws it: characters from..to (offsets), character i standing
// at x[i - from] and ending at x[i - from + 1]; tabs are drawn as nothing. The selected
// characters are selFrom..selTo (equal when none); with breakSelected the line break after the
// row is selected too, drawn as a space's width from x.back().
struct PaintRow {
    int64_t from = 0;
    int64_t to = 0;
    double top = 0;
    double baseline = 0;
    std::vector<double> x;
    int64_t selFrom = 0;
    int64_t selTo = 0;
    bool breakSelected = false;
    std::optional<double> caretX;  // the caret stands on this row at this x
};

// What changed for assistive technology since it last heard (TakeAccessChanges). A caret that
// an append put at the end is not told as moved: a reader would speak its new place (an empty
// line) as if the user had gone there; new lines are announced instead (view_announcer.h).
struct AccessChanges {
    int64_t removed = 0;        // characters it was told of, gone from the front (trims, clears,
                                // replacements)
    int64_t insertedFrom = -1;  // offset from which the text is new; -1: nothing new
    bool caretMoved = false;    // the user moved the caret (keys, pointer, Select)
    bool selection = false;     // the selection changed: there is or was one
};

struct ViewModel {
    ViewModel(int64_t capacity, bool wordWrap, bool readOnly);

    TextStore store;
    bool wordWrap;
    bool readOnly;

    // Layout, valid for the metrics and the width.
    ViewMetrics metrics;
    double viewWidth = 0;  // the viewport
    double viewHeight = 0;
    struct Rows {
        int64_t start = 0;
        int64_t end = 0;
        std::vector<int32_t> starts;  // offsets from start
        uint64_t used = 0;            // the paint that last needed them
    };
    std::unordered_map<int64_t, Rows> rows;  // by absolute line number
    RowIndex rowIndex;                       // rows per absolute line, exact once laid out
    uint64_t paints = 0;

    // Appends not yet caught up with.
    bool appended = false;      // even an empty append moves the caret and drops the selection
    int64_t insertedFrom = -1;  // absolute; for assistive technology
    // For benchmarks: called as the model catches up with appends (FlushAppends), with the
    // absolute position they start at and how many characters they brought.
    std::function<void(int64_t position, int64_t chars)> appendObserver;
    int64_t observedEnd = 0;

    // Selection and caret, absolute; clamped to the head as old text is trimmed.
    int64_t anchor = 0;
    int64_t caret = 0;
    double desiredX = -1;  // kept by vertical moves; negative when unset

    // Scrolling: the top row as an absolute line and a row in it, unless following the end.
    bool following = true;
    int64_t topLine = 0;
    int64_t topRow = 0;
    double scrollX = 0;  // without word wrap, how far the text is scrolled left

    // Mouse selection.
    enum class Unit { None, Character, Word, Line };
    Unit dragUnit = Unit::None;
    int64_t dragFrom = 0;  // the start and end of the word or line first pressed
    int64_t dragTo = 0;
    double pointerX = 0;  // where the pointer last was while dragging
    double pointerY = 0;
    int autoscrollMs = 0;
    ClickRules clickRules;       // the host sets them from the system's
    int64_t doubleClickMs = -1;  // when the last double click came, while it may become a triple
    double doubleClickX = 0;
    double doubleClickY = 0;
    int wheelRemainder = 0;  // of a notch, not yet scrolled

    // What the host was told last: the caret it raised GadgetSelect for; when assistive
    // technology last heard, and whether a notice waits for the host's timer.
    int64_t reportedCaret = 0;
    int64_t lastPaintMs = 0;
    bool painted = false;
    int64_t newLinesMs = 0;  // when new lines were last to be painted
    bool newLinesSeen = false;
    int64_t lastNoticeMs = 0;
    bool noticed = false;
    bool noticeWaiting = false;

    // Assistive technology: what changed since it last heard.
    int64_t removedChars = 0;
    int64_t headSeen = 0;
    int64_t toldLength = 0;  // the characters it holds, as the last changes left them
    int64_t noticedAnchor = 0;
    int64_t noticedCaret = 0;
    // The user moved the caret or the selection since then, and no append or replacement moved
    // it after: the host tells assistive technology at once, before an append can.
    bool userMoved = false;

    ViewRequests requests;
};

// Space between the viewport's edge and the text, as a text document leaves by default.
constexpr double kViewMargin = 4;

// ---- text (view_model.cpp) ----
// Appends text at the end, one byte a character (ISO 8859-1); the rest follows at FlushAppends.
void Append(ViewModel& model, std::string_view latin1);
// The same for 16-bit text: each character above U+00FF is held as kUnheld.
void Append(ViewModel& model, std::u16string_view text);
// Appends count lines, each as prefix, its characters and a line break (TextStore::AppendLines).
void AppendLines(ViewModel& model, std::string_view prefix, std::string_view text,
                 const uint32_t* ends, size_t count);
// After appends: caret at the end with nothing selected, rows and scroll bar caught up, the
// view still at the end or where the user scrolled to. Returns whether anything was appended.
bool FlushAppends(ViewModel& model);
// Replaces length characters from offset (negative length: up to the end) by text, caret after.
void Replace(ViewModel& model, int64_t offset, int64_t length, std::u16string_view text);
int64_t Length(const ViewModel& model);
std::u16string TextOf(const ViewModel& model, int64_t from, int64_t to);
std::u16string SelectedText(const ViewModel& model);
int64_t CaretOffset(const ViewModel& model);
int64_t AnchorOffset(const ViewModel& model);
// Selects from anchor to caret, scrolling the caret into view, as the keyboard would.
void Select(ViewModel& model, int64_t anchor, int64_t caret);
// Asks for the selection on the clipboard, when there is one.
void CopySelection(ViewModel& model);

// ---- layout and scrolling (view_model.cpp) ----
// New metrics (font or pixel ratio changed): every row is laid out again. Metrics that break
// their rules (an advance below 0 or not finite, a tab stop, a row height not above 0) are
// refused: the call returns false and the model keeps the metrics it had.
bool SetMetrics(ViewModel& model, const ViewMetrics& metrics);
// The viewport's size.
void SetViewSize(ViewModel& model, double width, double height);
// The rows on screen, top down, for the painter; also frees what the screen no longer needs.
std::vector<PaintRow> PaintRows(ViewModel& model);
// The scroll bar's state; the host sets its bar from it whenever requests.scrollBar is set.
ViewScrollBar ScrollBarOf(ViewModel& model);
// The user moved the bar to value (a drag of the thumb, or a value set by the host).
void ScrollTo(ViewModel& model, int64_t value);
// Scrolls by rows (negative: up).
void ScrollRows(ViewModel& model, int64_t rows);
int64_t PageRows(const ViewModel& model);
// Without word wrap: the widest row on screen, and scrolling sideways.
double WidestRow(ViewModel& model);
void ScrollX(ViewModel& model, double x);
ViewAcrossBar AcrossBarOf(ViewModel& model);
// A click on a bar's arrows or groove, or its Home or End: a row or two 'x' widths, a page (the
// rows on screen, or the view's width), or to an end.
void ScrollByStep(ViewModel& model, Bar bar, ScrollStep step);
// The user moved a bar's thumb to value (rows, or pixels).
void ScrollBarMoved(ViewModel& model, Bar bar, double value);
// The line (0 for the oldest held) at the top of the view.
int64_t TopLine(ViewModel& model);
// Scrolls, if need be, so that offset shows.
void ShowOffset(ViewModel& model, int64_t offset);

// ---- input (view_model_input.cpp) ----
// Whether the key table lets a key act in the view (for the host's shortcut handling).
bool IsViewKey(const ViewModel& model, ViewKey key, uint32_t modifiers);
// A key press; returns whether the view took it (acted on it or swallowed it).
bool KeyPress(ViewModel& model, ViewKey key, uint32_t modifiers);
// A button press at x, y as the system reports it, at timeMs (any clock in milliseconds),
// doubleClick when the system made it a double click: the model tells a triple click by its
// ClickRules, then acts as PointerDown.
void PointerPressed(ViewModel& model, PointerButton button, double x, double y, uint32_t modifiers,
                    int64_t timeMs, bool doubleClick);
// A button press at x, y; clicks is 1 for a single click, 2 for a double and 3 for a triple.
void PointerDown(ViewModel& model, PointerButton button, double x, double y, int clicks,
                 uint32_t modifiers);
// The pointer moved with the left button down.
void PointerMove(ViewModel& model, double x, double y);
void PointerUp(ViewModel& model, PointerButton button, double x, double y);
// While a drag selection's pointer is outside the viewport: scrolls toward it, extends the
// selection.
void AutoscrollTick(ViewModel& model);
// The wheel turned by delta (kWheelNotch a notch; positive: away from the user, up the text),
// at the system's rowsPerNotch (or kWheelPage). Parts of a notch add up until they make one.
void WheelTurned(ViewModel& model, int delta, int64_t rowsPerNotch);

// ---- queries for assistive technology and tests (view_model_access.cpp) ----
ViewBox CaretBox(ViewModel& model, int64_t offset);
ViewBox CharacterBox(ViewModel& model, int64_t offset);
int64_t OffsetAt(ViewModel& model, double x, double y);
int64_t LineOf(const ViewModel& model, int64_t offset);
std::u16string LineText(const ViewModel& model, int64_t line);
AccessChanges TakeAccessChanges(ViewModel& model);
// The host painted, or its notice timer ran out, at nowMs (any clock in milliseconds): asks for
// a notice to assistive technology (ViewRequests::noticeInMs) by the rule of kNoticeMs.
void Painted(ViewModel& model, int64_t nowMs);
void NoticeTimeUp(ViewModel& model, int64_t nowMs);
// New lines to paint at nowMs (ViewRequests::newLines), to be called for each time they are
// asked for: how long they wait. Nothing when the lines before them came kStreamGapMs or more
// earlier, or nothing was painted yet; else what is left of kFrameMs since the last paint.
int64_t NewLinesWaitMs(ViewModel& model, int64_t nowMs);

// What the model asks of the host since it last took them.
ViewRequests TakeRequests(ViewModel& model);

}  // namespace view
