#include "platform/gui/win32/message_view.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/text_area.h"
#include "platform/gui/win32/clipboard.h"
#include "platform/gui/win32/gadget.h"

namespace {

constexpr wchar_t kViewClass[] = L"HarkenwireMessageView";

// Space between the border and the text, at 96 dots per inch.
constexpr int kMargin = 4;

bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

LRESULT CALLBACK ViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* view = reinterpret_cast<MessageView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!view || !view->Window()) return DefWindowProcW(hwnd, message, wParam, lParam);
    return view->Handle(message, wParam, lParam);
}

}  // namespace

bool RegisterMessageViewClass() {
    static const bool registered = [] {
        WNDCLASSEXW viewClass{};
        viewClass.cbSize = sizeof(viewClass);
        viewClass.style = CS_DBLCLKS;
        viewClass.lpfnWndProc = ViewProcedure;
        viewClass.hInstance = ModuleHandle();
        viewClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        viewClass.lpszClassName = kViewClass;
        return RegisterClassExW(&viewClass) != 0;
    }();
    return registered;
}

MessageView::MessageView(Gadget* gadget, HWND parent, int32_t x, int32_t y, int32_t width,
                         int32_t height)
    : gadget_(gadget), store_(kTextAreaLimit) {
    HWND hwnd = CreateWindowExW(
        WS_EX_CLIENTEDGE, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, x, y,
        std::max(width, 0), std::max(height, 0), parent, nullptr, ModuleHandle(), this);
    hwnd_ = hwnd;
    UpdateScrollBar();
}

void MessageView::Append(std::u16string_view text) {
    store_.Append(text);
    appended_ = true;
}

void MessageView::Flush() {
    if (!appended_) return;
    appended_ = false;
    anchor_ = caret_ = store_.End();
    CaretMoved();
    UpdateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void MessageView::Replace(int64_t position, int64_t length, std::u16string_view text) {
    Flush();
    const int64_t total = store_.Length();
    const int64_t from = std::clamp<int64_t>(position, 0, total);
    const int64_t to = length < 0 ? total : std::min(total, from + length);
    if (from == 0 && to == total) {
        store_.Clear();
        store_.Append(text.substr(0, static_cast<size_t>(store_.Capacity())));
    } else {
        store_.Replace(store_.Head() + from, store_.Head() + to, text);
    }
    rows_.clear();
    if (store_.Length() == 0) following_ = true;
    const int64_t inserted =
        std::min<int64_t>(static_cast<int64_t>(text.size()), store_.Length() - from);
    anchor_ = caret_ = store_.Head() + from + inserted;
    CaretMoved();
    UpdateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void MessageView::CopySelection() {
    Flush();
    const Text selected = SelectedText();
    if (!selected.empty()) PutOnClipboard(hwnd_, selected);
    SetFocus(hwnd_);
}

void MessageView::Select(int64_t anchor, int64_t caret) {
    Flush();
    anchor_ = std::clamp(store_.Head() + anchor, store_.Head(), store_.End());
    MoveCaret(store_.Head() + caret, true);
}

Text MessageView::SelectedText() const {
    const int64_t from = std::max(std::min(anchor_, caret_), store_.Head());
    const int64_t to = std::max(std::max(anchor_, caret_), store_.Head());
    return store_.Text(from, to);
}

// ---- layout -------------------------------------------------------------------------------

void MessageView::Measure() {
    const UINT dpi = GetDpiForWindow(hwnd_);
    font_ = MessageFont(dpi);
    HDC dc = GetDC(hwnd_);
    metrics_ = MeasureFont(dc, font_, dpi);
    ReleaseDC(hwnd_, dc);
    RECT client{};
    GetClientRect(hwnd_, &client);
    width_ = std::max(1.0, static_cast<double>(client.right - 2 * MulDiv(kMargin, dpi, 96)));
    measured_ = true;
}

const MessageView::Rows& MessageView::RowsOf(int64_t line) {
    if (!measured_) Measure();
    const int64_t start = store_.LineStart(line);
    const int64_t end = store_.LineEnd(line);
    Rows& rows = rows_[store_.LinesTrimmed() + line];
    if (rows.start == start && rows.end == end && !rows.starts.empty()) return rows;
    if (rows.start == start && rows.end < end && !rows.starts.empty()) {
        // The last line grew: only its last row is broken again.
        const int32_t last = rows.starts.back();
        rows.starts.pop_back();
        BreakRows(store_, start, start + last, end, metrics_.advances, width_, rows.starts);
    } else {
        rows.starts.clear();
        BreakRows(store_, start, start, end, metrics_.advances, width_, rows.starts);
    }
    rows.start = start;
    rows.end = end;
    return rows;
}

MessageView::Row MessageView::RowAt(Place place) {
    const Rows& rows = RowsOf(place.line);
    const auto count = static_cast<int64_t>(rows.starts.size());
    Row row;
    row.start = rows.start + rows.starts[static_cast<size_t>(place.row)];
    row.last = place.row + 1 >= count;
    row.end = row.last ? rows.end : rows.start + rows.starts[static_cast<size_t>(place.row + 1)];
    return row;
}

bool MessageView::Next(Place& place) {
    if (place.row + 1 < RowCount(place.line)) {
        ++place.row;
    } else if (place.line + 1 < store_.LineCount()) {
        ++place.line;
        place.row = 0;
    } else {
        return false;
    }
    return true;
}

bool MessageView::Previous(Place& place) {
    if (place.row > 0) {
        --place.row;
    } else if (place.line > 0) {
        --place.line;
        place.row = RowCount(place.line) - 1;
    } else {
        return false;
    }
    return true;
}

int MessageView::VisibleRows() {
    if (!measured_) Measure();
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int margin = MulDiv(kMargin, GetDpiForWindow(hwnd_), 96);
    return std::max(1, static_cast<int>((client.bottom - 2 * margin) / metrics_.rowHeight));
}

MessageView::Place MessageView::EndTop() {
    const int64_t last = store_.LineCount() - 1;
    Place place{last, RowCount(last) - 1};
    for (int i = 1; i < VisibleRows() && Previous(place);) ++i;
    return place;
}

MessageView::Place MessageView::Top() {
    if (following_) return EndTop();
    const int64_t line = topLine_ - store_.LinesTrimmed();
    if (line < 0) return {0, 0};
    if (line >= store_.LineCount()) return EndTop();
    const Place place{line, std::min(topRow_, RowCount(line) - 1)};
    const Place end = EndTop();
    return end < place ? end : place;
}

void MessageView::SetTop(Place place) {
    if (!(place < EndTop())) {
        following_ = true;
    } else {
        following_ = false;
        topLine_ = store_.LinesTrimmed() + place.line;
        topRow_ = place.row;
    }
    UpdateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void MessageView::ScrollRows(int64_t rows) {
    Place place = Top();
    for (; rows > 0 && Next(place); --rows) {
    }
    for (; rows < 0 && Previous(place); ++rows) {
    }
    SetTop(place);
}

std::vector<MessageView::Row> MessageView::VisibleRowList() {
    if (!measured_) Measure();
    std::vector<Row> rows;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int margin = MulDiv(kMargin, GetDpiForWindow(hwnd_), 96);
    Place place = Top();
    for (double y = margin; y < client.bottom; y += metrics_.rowHeight) {
        Row row = RowAt(place);
        row.y = static_cast<int>(y);
        rows.push_back(row);
        if (!Next(place)) break;
    }
    return rows;
}

MessageView::Place MessageView::PlaceOf(int64_t position) {
    position = std::clamp(position, store_.Head(), store_.End());
    const int64_t line = store_.LineOf(position);
    const Rows& rows = RowsOf(line);
    const auto after = std::upper_bound(rows.starts.begin(), rows.starts.end(),
                                        static_cast<int32_t>(position - rows.start));
    return {line, std::max<int64_t>(0, after - rows.starts.begin() - 1)};
}

int64_t MessageView::PositionAt(POINT point) {
    const std::vector<Row> rows = VisibleRowList();
    if (rows.empty()) return store_.End();
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const Row& r) { return point.y < r.y + metrics_.rowHeight; });
    if (row == rows.end()) --row;
    const double x = point.x - MulDiv(kMargin, GetDpiForWindow(hwnd_), 96);
    // A wrapped row's end is the next row's start, shown there.
    const int64_t last = row->last || row->end == row->start ? row->end : row->end - 1;
    int64_t position = row->start;
    double left = 0;
    while (position < last) {
        const double right = XInRow(store_, row->start, position + 1, metrics_.advances);
        if (x < (left + right) / 2) break;
        left = right;
        ++position;
    }
    return position;
}

void MessageView::EnsureVisible(int64_t position) {
    const Place place = PlaceOf(position);
    const Place top = Top();
    if (place < top) {
        SetTop(place);
        return;
    }
    Place bottom = top;
    for (int i = 1; i < VisibleRows() && Next(bottom);) ++i;
    if (bottom < place) {
        Place newTop = place;
        for (int i = 1; i < VisibleRows() && Previous(newTop);) ++i;
        SetTop(newTop);
    }
}

void MessageView::UpdateScrollBar() {
    // In lines: the line at the top of the view against all lines held.
    const int64_t lines = store_.LineCount();
    SCROLLINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    bar.nMin = 0;
    bar.nMax = static_cast<int>(std::min<int64_t>(lines - 1, INT32_MAX));
    bar.nPage = static_cast<UINT>(std::max(1, VisibleRows()));
    bar.nPos = static_cast<int>(std::min<int64_t>(Top().line, INT32_MAX));
    SetScrollInfo(hwnd_, SB_VERT, &bar, TRUE);
}

// ---- caret and selection -----------------------------------------------------------------

void MessageView::MoveCaret(int64_t position, bool keepAnchor) {
    caret_ = std::clamp(position, store_.Head(), store_.End());
    if (!keepAnchor) anchor_ = caret_;
    EnsureVisible(caret_);
    CaretMoved();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void MessageView::CaretMoved() {
    PlaceSystemCaret();
    if (caret_ != reportedCaret_) {
        reportedCaret_ = caret_;
        RaiseEvent(GadgetSelect, gadget_, 0);
    }
}

void MessageView::PlaceSystemCaret() {
    if (!focused_) return;
    const Place place = PlaceOf(caret_);
    const Place top = Top();
    int index = 0;
    for (Place p = top; p < place && Next(p);) ++index;
    if (place < top || index >= VisibleRows() + 1) {
        SetCaretPos(-100, -100);
        return;
    }
    const Row row = RowAt(place);
    const int margin = MulDiv(kMargin, GetDpiForWindow(hwnd_), 96);
    const double x = XInRow(store_, row.start, caret_, metrics_.advances);
    SetCaretPos(margin + static_cast<int>(std::round(x)),
                margin + static_cast<int>(index * metrics_.rowHeight));
}

// The key table of a read-only area (text_area.h); returns whether the key acted.
bool MessageView::Key(WPARAM key) {
    const bool shift = Pressed(VK_SHIFT);
    const bool control = Pressed(VK_CONTROL);
    if (Pressed(VK_MENU)) return false;
    switch (key) {
        case VK_LEFT:
            MoveCaret(caret_ - 1, shift);
            return true;
        case VK_RIGHT:
            MoveCaret(caret_ + 1, shift);
            return true;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            const int64_t rows = key == VK_UP ? -1 : key == VK_DOWN ? 1 : VisibleRows();
            Place place = PlaceOf(caret_);
            const double x = XInRow(store_, RowAt(place).start, caret_, metrics_.advances);
            const bool up = key == VK_UP || key == VK_PRIOR;
            for (int64_t i = 0; i < rows && (up ? Previous(place) : Next(place)); ++i) {
            }
            const Row row = RowAt(place);
            int64_t position = row.start;
            const int64_t last = row.last ? row.end : std::max(row.start, row.end - 1);
            while (position < last &&
                   XInRow(store_, row.start, position + 1, metrics_.advances) <= x) {
                ++position;
            }
            MoveCaret(position, shift);
            return true;
        }
        case VK_HOME:
            MoveCaret(control ? store_.Head() : RowAt(PlaceOf(caret_)).start, shift);
            return true;
        case VK_END: {
            const Row row = RowAt(PlaceOf(caret_));
            MoveCaret(control ? store_.End() : row.end, shift);
            return true;
        }
        case 'A':
            if (!control || shift) return false;
            anchor_ = store_.Head();
            MoveCaret(store_.End(), true);
            return true;
        case 'C':
            if (!control || shift) return false;
            CopySelection();
            return true;
        default:
            return false;
    }
}

// ---- painting ----------------------------------------------------------------------------

void MessageView::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Painted off screen first, so that a stream of lines does not flicker.
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1),
                                            std::max<LONG>(client.bottom, 1));
    HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
    const RowColours colours{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW),
                             GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
    HBRUSH background = CreateSolidBrush(colours.background);
    FillRect(buffer, &client, background);
    DeleteObject(background);
    const std::vector<Row> rows = VisibleRowList();
    HGDIOBJ oldFont = SelectObject(buffer, font_);
    const int margin = MulDiv(kMargin, GetDpiForWindow(hwnd_), 96);
    const int64_t selectFrom = std::min(anchor_, caret_);
    const int64_t selectTo = std::max(anchor_, caret_);
    for (const Row& row : rows) {
        // A selected line break shows as a space at its row's end.
        const int64_t end =
            row.last && row.end < store_.End() && selectTo > row.end ? row.end + 1 : row.end;
        PaintRow(buffer, store_, row.start, end, margin, row.y,
                 static_cast<int>(std::ceil(metrics_.rowHeight)), selectFrom, selectTo,
                 metrics_.advances, colours);
    }
    SelectObject(buffer, oldFont);
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    EndPaint(hwnd_, &paint);
}

// ---- the text as an edit control gives it ------------------------------------------------

int64_t MessageView::TextLength() const {
    // Every line break but the last line's absent one becomes two characters.
    return store_.Length() + store_.LineCount() - 1;
}

size_t MessageView::CopyText(wchar_t* buffer, size_t size) const {
    if (size == 0) return 0;
    size_t out = 0;
    for (int64_t i = store_.Head(); i < store_.End() && out + 1 < size; ++i) {
        const char16_t c = store_.At(i);
        if (c == u'\n') {
            if (out + 2 >= size) break;
            buffer[out++] = L'\r';
        }
        buffer[out++] = static_cast<wchar_t>(c);
    }
    buffer[out] = L'\0';
    return out;
}

// ---- the window procedure ----------------------------------------------------------------

LRESULT MessageView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Flush();
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            measured_ = false;
            rows_.clear();
            UpdateScrollBar();
            InvalidateRect(hwnd_, nullptr, FALSE);
            PlaceSystemCaret();
            return 0;
        case WM_DPICHANGED_AFTERPARENT:
        case WM_SETTINGCHANGE:
            measured_ = false;
            rows_.clear();
            UpdateScrollBar();
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            // Arrows and typed characters come here; Tab too, which the key table swallows.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_KEYDOWN:
            Key(wParam);
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_IME_CHAR:
            return 0;
        case WM_SETFOCUS:
            focused_ = true;
            if (!measured_) Measure();
            CreateCaret(hwnd_, nullptr, MulDiv(1, GetDpiForWindow(hwnd_), 96),
                        static_cast<int>(metrics_.rowHeight));
            PlaceSystemCaret();
            ShowCaret(hwnd_);
            return 0;
        case WM_KILLFOCUS:
            focused_ = false;
            DestroyCaret();
            RaiseEvent(GadgetLostFocus, gadget_, 0);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd_);
            SetCapture(hwnd_);
            dragging_ = true;
            const POINT point{static_cast<short>(LOWORD(lParam)),
                              static_cast<short>(HIWORD(lParam))};
            MoveCaret(PositionAt(point), (wParam & MK_SHIFT) != 0);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (dragging_) {
                const POINT point{static_cast<short>(LOWORD(lParam)),
                                  static_cast<short>(HIWORD(lParam))};
                MoveCaret(PositionAt(point), true);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (dragging_) {
                dragging_ = false;
                if (message == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        case WM_RBUTTONDOWN: {
            SetFocus(hwnd_);
            if (anchor_ == caret_) {
                const POINT point{static_cast<short>(LOWORD(lParam)),
                                  static_cast<short>(HIWORD(lParam))};
                MoveCaret(PositionAt(point), false);
            }
            return 0;
        }
        case WM_RBUTTONUP:
            RaiseEvent(GadgetMenu, gadget_, 0);
            return 0;
        case WM_CONTEXTMENU:
            return 0;
        case WM_MOUSEWHEEL: {
            UINT lines = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            wheel_ += GET_WHEEL_DELTA_WPARAM(wParam);
            const int notches = wheel_ / WHEEL_DELTA;
            wheel_ -= notches * WHEEL_DELTA;
            const int64_t rows =
                lines == WHEEL_PAGESCROLL ? VisibleRows() : static_cast<int64_t>(lines);
            if (notches != 0) ScrollRows(-notches * rows);
            return 0;
        }
        case WM_VSCROLL: {
            SCROLLINFO bar{};
            bar.cbSize = sizeof(bar);
            bar.fMask = SIF_ALL;
            GetScrollInfo(hwnd_, SB_VERT, &bar);
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    ScrollRows(-1);
                    break;
                case SB_LINEDOWN:
                    ScrollRows(1);
                    break;
                case SB_PAGEUP:
                    ScrollRows(-VisibleRows());
                    break;
                case SB_PAGEDOWN:
                    ScrollRows(VisibleRows());
                    break;
                case SB_TOP:
                    SetTop({0, 0});
                    break;
                case SB_BOTTOM:
                    SetTop(EndTop());
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    SetTop({std::clamp<int64_t>(bar.nTrackPos, 0, store_.LineCount() - 1), 0});
                    break;
                default:
                    break;
            }
            PlaceSystemCaret();
            return 0;
        }
        case WM_GETTEXTLENGTH:
            Flush();
            return static_cast<LRESULT>(TextLength());
        case WM_GETTEXT:
            Flush();
            return static_cast<LRESULT>(
                CopyText(reinterpret_cast<wchar_t*>(lParam), static_cast<size_t>(wParam)));
        case WM_SETTEXT:
            return FALSE;
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}
