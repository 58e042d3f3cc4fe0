// The window behind a text area: a view made for a live stream of lines, painted with GDI. It
// holds the newest kTextAreaLimit characters in a TextStore and lays out and paints only the
// rows on screen, each line's row breaks cached until the width or the font changes. The user
// can read, scroll, select and copy; the text changes only through the program.
//
// Read-only means the key table of text_area.h. A right-button press places the caret at the
// pointer unless text is selected; a right-button release raises GadgetMenu. A move of the caret
// raises GadgetSelect, losing the focus GadgetLostFocus. It answers WM_GETTEXT and
// WM_GETTEXTLENGTH as an edit control does, line breaks as carriage return and line feed.
// Appends go straight into the store; the caret, the scroll bar and the screen catch up when
// Flush() runs, once per pass of the event loop. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gui/win32/gdi_painter.h"
#include "platform/gui/win32/windows_api.h"

struct Gadget;

class MessageView {
  public:
    // Makes the view's window as a child of parent at x, y, width, height.
    MessageView(Gadget* gadget, HWND parent, int32_t x, int32_t y, int32_t width, int32_t height);

    HWND Window() const { return hwnd_; }

    // Appends text at the end; the rest follows at the next Flush().
    void Append(std::u16string_view text);

    // Puts the caret at the end with nothing selected after appends, and keeps the view at the
    // end, or where the user scrolled to; schedules one repaint.
    void Flush();

    // Replaces length characters from position (negative length: up to the end) by text,
    // caret after it.
    void Replace(int64_t position, int64_t length, std::u16string_view text);

    // Puts the selected characters on the clipboard and takes the focus. Without a selection
    // the clipboard is left alone.
    void CopySelection();

    // Offsets count from the oldest character held (0), line breaks one each. Selects from
    // anchor to caret, as the keyboard would; the selected characters.
    void Select(int64_t anchor, int64_t caret);
    Text SelectedText() const;

    const TextStore& Store() const { return store_; }

    // The view's window procedure.
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    // A line's row breaks: offsets from its start.
    struct Rows {
        int64_t start = 0;
        int64_t end = 0;
        std::vector<int32_t> starts;
    };
    // A line (0 for the oldest held) and a row inside it.
    struct Place {
        int64_t line = 0;
        int64_t row = 0;
        bool operator<(const Place& other) const {
            return line != other.line ? line < other.line : row < other.row;
        }
    };
    struct Row {
        int64_t start = 0;
        int64_t end = 0;  // its line break not included
        bool last = false;
        int y = 0;
    };

    void Measure();
    const Rows& RowsOf(int64_t line);
    int64_t RowCount(int64_t line) { return static_cast<int64_t>(RowsOf(line).starts.size()); }
    Row RowAt(Place place);
    bool Next(Place& place);
    bool Previous(Place& place);
    int VisibleRows();
    Place EndTop();
    Place Top();
    void SetTop(Place place);
    void ScrollRows(int64_t rows);
    std::vector<Row> VisibleRowList();
    Place PlaceOf(int64_t position);
    int64_t PositionAt(POINT point);
    void EnsureVisible(int64_t position);
    void UpdateScrollBar();
    void MoveCaret(int64_t position, bool keepAnchor);
    void CaretMoved();
    void PlaceSystemCaret();
    bool Key(WPARAM key);
    void Paint();
    size_t CopyText(wchar_t* buffer, size_t size) const;
    int64_t TextLength() const;

    Gadget* gadget_;
    HWND hwnd_ = nullptr;
    TextStore store_;
    bool appended_ = false;

    int64_t anchor_ = 0;  // absolute positions, clamped to the head as old text is trimmed
    int64_t caret_ = 0;
    int64_t reportedCaret_ = 0;
    bool focused_ = false;
    bool dragging_ = false;
    int wheel_ = 0;  // wheel delta not yet turned into rows

    bool following_ = true;
    int64_t topLine_ = 0;  // absolute: lines trimmed before it counted
    int64_t topRow_ = 0;

    ViewMetrics metrics_;
    HFONT font_ = nullptr;
    double width_ = -1;
    bool measured_ = false;
    std::unordered_map<int64_t, Rows> rows_;  // by absolute line number
};

// Registers the view's window class; returns whether it is registered.
bool RegisterMessageViewClass();
