/*
 * Hosts the view model in a child window. Each window message for painting, sizing, keys, mouse,
 * wheel, scroll bars or timers becomes a call on the model, and is then followed by Apply, which
 * takes the model's requests and carries them out: timers, invalidation, scroll bars, caret,
 * clipboard, focus moves and raised events. Most handlers call Measure and Flush first, so the
 * model's metrics and view size match the window's DPI and pending appends are in before it is
 * read. A frame timer can hold back the painting of new lines. While frameDue_ is set, caret
 * placement and scroll-bar drawing wait for EndFrameWait.
 */
#include "platform/gui/win32/message_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/clock.h"
#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/text_area.h"
#include "platform/gui/win32/clipboard.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/gdi_painter.h"
#include "view/view_units.h"

namespace {

// Both RegisterMessageViewClass and CreateWindowExW in the constructor use this name, so the
// window is created from the class registered here.
constexpr wchar_t kViewClass[] = L"HarkenwireMessageView";
// The three timer ids only need to differ from one another within one window; WM_TIMER's wParam
// tells them apart in Handle.
constexpr UINT_PTR kAutoscrollTimer = 1;
constexpr UINT_PTR kNoticeTimer = 2;
constexpr UINT_PTR kFrameTimer = 3;

// The high bit of GetKeyState is set while the key is down, as of the message now being handled.
bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Only the keys the model's key table acts on get their own value. Letters come as the virtual-key
// codes 'A' and 'C', which are the uppercase characters; any other key maps to Other.
view::ViewKey KeyOf(WPARAM key) {
    switch (key) {
        case VK_LEFT:
            return view::ViewKey::Left;
        case VK_RIGHT:
            return view::ViewKey::Right;
        case VK_UP:
            return view::ViewKey::Up;
        case VK_DOWN:
            return view::ViewKey::Down;
        case VK_PRIOR:
            return view::ViewKey::PageUp;
        case VK_NEXT:
            return view::ViewKey::PageDown;
        case VK_HOME:
            return view::ViewKey::Home;
        case VK_END:
            return view::ViewKey::End;
        case 'A':
            return view::ViewKey::A;
        case 'C':
            return view::ViewKey::C;
        case VK_TAB:
            return view::ViewKey::Tab;
        default:
            return view::ViewKey::Other;
    }
}

// One bit per modifier held; either Windows key counts as kMeta.
uint32_t Modifiers() {
    return (Pressed(VK_SHIFT) ? view::kShift : 0) | (Pressed(VK_CONTROL) ? view::kControl : 0) |
           (Pressed(VK_MENU) ? view::kAlt : 0) |
           (Pressed(VK_LWIN) || Pressed(VK_RWIN) ? view::kMeta : 0);
}

// What a scroll bar's request asks of the model, if anything; the thumb is not a step.
std::optional<view::ScrollStep> StepOf(WORD action) {
    // SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL and anything else give no step, so Scrolled
    // handles the thumb separately and does nothing more for the rest.
    switch (action) {
        case SB_LINEUP:
            return view::ScrollStep::LineBack;
        case SB_LINEDOWN:
            return view::ScrollStep::LineOn;
        case SB_PAGEUP:
            return view::ScrollStep::PageBack;
        case SB_PAGEDOWN:
            return view::ScrollStep::PageOn;
        case SB_TOP:
            return view::ScrollStep::Start;
        case SB_BOTTOM:
            return view::ScrollStep::End;
        default:
            return std::nullopt;
    }
}

// The window procedure shared by every message view. It finds its MessageView through the window's
// user data.
LRESULT CALLBACK ViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the creation parameter, which is the MessageView passed as the last
    // argument of CreateWindowExW; it is stored in the user data for every later message.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* view = reinterpret_cast<MessageView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Until CreateWindowExW returns, hwnd_ is still null and Window() fails this test. Messages
    // sent during creation (WM_NCCREATE, WM_CREATE, early sizing) therefore get default handling,
    // and the constructor measures afterwards.
    if (!view || !view->Window()) return DefWindowProcW(hwnd, message, wParam, lParam);
    return view->Handle(message, wParam, lParam);
}

// The text as an edit control gives it, each line break as carriage return and line feed, in
// buffer of size characters: as much as fits before the terminating null.
size_t CopyWindowsText(const view::ViewModel& model, wchar_t* buffer, size_t size) {
    // A null buffer or a size of zero writes nothing, not even the terminator, and reports 0
    // characters.
    if (!buffer || size == 0) return 0;
    // Asks for at most size - 1 characters so the terminator fits: with size 10, up to 9
    // characters go in and buffer[9] at most holds the null.
    const std::u16string text = view::CrLfText(model, model.store.Head(), model.store.End(),
                                               static_cast<int64_t>(size) - 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
    // The count excludes the terminator, as WM_GETTEXT's answer does.
    return text.size();
}

}  // namespace

// Registers at most once. The function-local static is initialized on the first call only, so a
// failed registration is remembered and not tried again.
bool RegisterMessageViewClass() {
    static const bool registered = [] {
        WNDCLASSEXW viewClass{};
        viewClass.cbSize = sizeof(viewClass);
        // CS_DBLCLKS makes the system send WM_LBUTTONDBLCLK and WM_RBUTTONDBLCLK, which Pointer
        // handles.
        viewClass.style = CS_DBLCLKS;
        viewClass.lpfnWndProc = ViewProcedure;
        viewClass.hInstance = ModuleHandle();
        viewClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        viewClass.lpszClassName = kViewClass;
        return RegisterClassExW(&viewClass) != 0;
    }();
    return registered;
}

// The model is ready before the window exists. The window's messages reach Handle only after hwnd_
// is set below.
MessageView::MessageView(Gadget* gadget, HWND parent, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t style)
    : TextAreaView(style), gadget_(gadget) {
    // With word wrap, no row is wider than the view, so only the vertical bar is needed.
    const DWORD bars = model_.wordWrap ? WS_VSCROLL : WS_VSCROLL | WS_HSCROLL;
    HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, kViewClass, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | bars, x, y, std::max(width, 0),
                                std::max(height, 0), parent, nullptr, ModuleHandle(), this);
    hwnd_ = hwnd;
    // Measures the font and client size that the creation messages could not, because those
    // messages went to DefWindowProcW.
    if (hwnd_) Measure();
}

void MessageView::TakeFocus() { SetFocus(hwnd_); }

// Flush first, so that offsets count appends still pending; Apply then shows the new selection and
// caret and raises GadgetSelect if the caret moved.
void MessageView::Select(int64_t anchor, int64_t caret) {
    Flush();
    view::Select(model_, anchor, caret);
    Apply();
}

Text MessageView::SelectedText() const { return view::SelectedText(model_); }

view::ViewModel& MessageView::Model() {
    Flush();
    return model_;
}

// 96 dpi is a scale of 1. For example, 144 dpi gives 1.5. Before the first measurement dpi_ is 0
// and the scale is 1.
double MessageView::Scale() const { return dpi_ > 0 ? dpi_ / 96.0 : 1.0; }

// ---- measuring and the model's requests ----------------------------------------------------

void MessageView::Measure() {
    // Cheap to call on every message: it does the work only the first time and whenever the
    // window's DPI changes.
    const UINT dpi = GetDpiForWindow(hwnd_);
    if (measured_ && dpi == dpi_) return;
    measured_ = true;
    dpi_ = dpi;
    font_ = MessageFont(dpi);
    HDC dc = GetDC(hwnd_);
    // The metrics are in the model's 96-dpi units, since MeasureFont is given the scale.
    SetMetrics(model_, MeasureFont(dc, font_, Scale()));
    ReleaseDC(hwnd_, dc);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The model works in 96-dpi units: a client 300 pixels wide at 144 dpi is 200 units wide.
    SetViewSize(model_, client.right / Scale(), client.bottom / Scale());
    // The caret's height follows the row height, so a view that holds the caret remakes it at the
    // new size, at least 1 pixel wide.
    if (focused_) {
        DestroyCaret();
        CreateCaret(hwnd_, nullptr, std::max(1, static_cast<int>(Scale())),
                    static_cast<int>(std::lround(model_.metrics.rowHeight * Scale())));
        ShowCaret(hwnd_);
    }
    Apply();
}

void MessageView::Apply(bool afterAppends) {
    view::ViewRequests requests = TakeRequests(model_);
    // The wait is asked for only when new lines arrived; with none it stays 0 and is unused.
    const int64_t wait = requests.newLines ? NewLinesWaitMs(model_, ClockMs()) : 0;
    bool repaint = requests.repaint;
    // New lines go at once, after their wait, or with the lines already waiting.
    if (!repaint && requests.newLines && !frameDue_) {
        // A wait of 0 paints at once. A positive wait starts the frame timer, and later new lines
        // join that frame instead of starting another timer.
        repaint = wait == 0;
        if (!repaint) {
            SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(wait), nullptr);
            frameDue_ = true;
        }
    }
    if (requests.scrollBar) {
        // With a listening automation client, bars after appends or paints are only marked due;
        // Notice sets them later, all changes in one.
        if (afterAppends && automation_.ClientsListen()) {
            barDue_ = true;
        } else {
            UpdateScrollBar();
        }
    }
    // FALSE keeps the background from being erased; Paint fills the whole client itself.
    if (repaint) InvalidateRect(hwnd_, nullptr, FALSE);
    // The caret moves with the text it stands in, which new lines may not have moved yet.
    if (repaint || (requests.caretMoved && !frameDue_)) PlaceCaret();
    // Any caret move, whether from the user or from an append, raises GadgetSelect for the
    // program.
    if (requests.caretMoved) RaiseEvent(GadgetSelect, gadget_, 0);
    if (requests.replaced) automation_.Replaced();
    if (requests.clipboard) PutOnClipboard(hwnd_, *requests.clipboard);
    // Windows has no primary selection.
    if (requests.autoscrollMs) {
        // A positive interval starts the autoscroll timer, or restarts it if it is running, since
        // SetTimer with the same id replaces it; 0 stops it.
        if (*requests.autoscrollMs > 0) {
            SetTimer(hwnd_, kAutoscrollTimer, static_cast<UINT>(*requests.autoscrollMs), nullptr);
        } else {
            KillTimer(hwnd_, kAutoscrollTimer);
        }
    }
    if (requests.noticeInMs) {
        if (*requests.noticeInMs > 0) {
            // The notice timer is one-shot: WM_TIMER kills it before calling NoticeTimeUp.
            SetTimer(hwnd_, kNoticeTimer, static_cast<UINT>(*requests.noticeInMs), nullptr);
        } else {
            Notice();
        }
    }
    if (requests.menu) RaiseEvent(GadgetMenu, gadget_, 0);
    if (requests.focusMove != 0) {
        // The next tab stop of the top-level window, searching backwards when focusMove is
        // negative; nothing happens if there is none.
        HWND next = GetNextDlgTabItem(GetAncestor(hwnd_, GA_ROOT), hwnd_, requests.focusMove < 0);
        if (next) SetFocus(next);
    }
    // Before an append can move the caret on.
    if (model_.userMoved) Notice();
}

void MessageView::Notice() {
    // Bars that were waiting are set before clients hear, so the notice carries their current
    // values.
    if (barDue_) UpdateScrollBar();
    automation_.Notify();
}

void MessageView::UpdateScrollBar() {
    // Cleared first, because this call satisfies any pending update, whoever asked for it.
    barDue_ = false;
    const view::ViewScrollBar state = ScrollBarOf(model_);
    // A scroll bar holds an int; beyond that many rows the bar stops at its end.
    constexpr int64_t kMost = std::numeric_limits<int>::max();
    SCROLLINFO bar{};
    bar.cbSize = sizeof(bar);
    // SIF_DISABLENOSCROLL keeps the bar shown but disabled when all rows fit, so the client width
    // does not change as text grows.
    bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    // The system's range includes the page, the model's maximum is the last top row.
    const int64_t page = std::min(state.pageStep, kMost);
    bar.nMin = 0;
    // For example, a model maximum of 100 with a page of 20 gives nMax 119. The thumb then stops
    // at position 100, the model's last top row.
    bar.nMax = static_cast<int>(std::min(state.maximum + page - 1, kMost));
    bar.nPage = static_cast<UINT>(page);
    bar.nPos = static_cast<int>(std::min(state.value, kMost));
    // While new lines wait for their frame, the bars are drawn with it (EndFrameWait).
    barsUndrawn_ = frameDue_;
    SetScrollInfo(hwnd_, SB_VERT, &bar, !frameDue_);
    if (!model_.wordWrap) {
        // Unwrapped, the bar spans the widest row on screen, in the window's pixels.
        const view::ViewAcrossBar state = AcrossBarOf(model_);
        SCROLLINFO across{};
        across.cbSize = sizeof(across);
        across.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // Rounded up to whole pixels, then minus one because nMax is inclusive. For example, 400.2
        // units at scale 1.5 is 600.3 pixels, ceil gives 601, and nMax is 600. An empty view gives
        // 0.
        across.nMax = std::max(static_cast<int>(std::ceil(state.width * Scale())) - 1, 0);
        across.nPage = static_cast<UINT>(std::lround(state.page * Scale()));
        across.nPos = static_cast<int>(std::lround(state.value * Scale()));
        SetScrollInfo(hwnd_, SB_HORZ, &across, !frameDue_);
    }
}

void MessageView::PlaceCaret() {
    // Only the focused view owns the system caret (created at WM_SETFOCUS), so an unfocused view
    // has none to move.
    if (!focused_) return;
    const view::ViewBox box = CaretBox(model_, CaretOffset(model_));
    if (box.Empty()) {
        // Off screen: out of sight, where nothing shows it.
        SetCaretPos(-100, -100);
        return;
    }
    // Model units to window pixels, rounded to the nearest pixel.
    SetCaretPos(static_cast<int>(std::lround(box.x * Scale())),
                static_cast<int>(std::lround(box.y * Scale())));
}

// ---- painting -------------------------------------------------------------------------------

void MessageView::EndFrameWait() {
    // Does nothing when no frame is waiting, so Paint can call it every time.
    if (!frameDue_) return;
    KillTimer(hwnd_, kFrameTimer);
    frameDue_ = false;
    // The caret where the new lines put it; the bars set again, drawn this time.
    PlaceCaret();
    // Bars set during the wait were set without redrawing; setting them again draws them.
    if (barsUndrawn_) UpdateScrollBar();
}

void MessageView::Paint(HDC dc) {
    // The frame then matches the current DPI and includes every append made so far.
    Measure();
    Flush();
    EndFrameWait();  // what it waited to show is painted now
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Painted off screen first, so that a stream of lines does not flicker.
    HDC buffer = CreateCompatibleDC(dc);
    // At least one pixel each way, so an empty client still gets a bitmap to draw into.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1),
                                            std::max<LONG>(client.bottom, 1));
    // The original bitmap and font are put back before the bitmap and DC are deleted, since GDI
    // objects should not be deleted while selected into a DC.
    HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
    FillRect(buffer, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(buffer, font_);
    {
        // The selection stays highlighted while the view has no focus; the caret is the
        // system's.
        GdiSurface surface(buffer, Scale(),
                           {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                            GetSysColor(COLOR_HIGHLIGHT)});
        view::Paint(model_, surface, false, ClockMs());
    }
    SelectObject(buffer, oldFont);
    // One copy to the target DC, so the target only ever shows finished frames.
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    // Rows laid out for the first time correct the bar's estimate: no news either.
    Apply(kAfterAppends);
}

// ---- input ----------------------------------------------------------------------------------

void MessageView::Pointer(UINT message, WPARAM wParam, LPARAM lParam) {
    Measure();
    Flush();
    // Cast to short so that positions left of or above the window, which arrive during capture,
    // stay negative instead of becoming large.
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const double x = at.x / Scale();
    const double y = at.y / Scale();
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd_);
            // Capture keeps the moves and the button-up coming while a drag selection leaves the
            // window.
            SetCapture(hwnd_);
            // Double-click rules from the system: the double-click time, and half the double-click
            // width in model units. For example, 4 pixels at scale 1 is 2 units.
            model_.clickRules = {static_cast<int64_t>(GetDoubleClickTime()),
                                 GetSystemMetrics(SM_CXDOUBLECLK) / 2 / Scale()};
            PointerPressed(model_, view::PointerButton::Left, x, y,
                           (wParam & MK_SHIFT) ? view::kShift : 0,
                           static_cast<int64_t>(GetTickCount64()), message == WM_LBUTTONDBLCLK);
            break;
        case WM_MOUSEMOVE:
            // Moves without the left button held are ignored; only drags reach the model.
            if (wParam & MK_LBUTTON) PointerMove(model_, x, y);
            break;
        case WM_LBUTTONUP:
            PointerUp(model_, view::PointerButton::Left, x, y);
            ReleaseCapture();
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            SetFocus(hwnd_);
            // The right button passes no modifiers and is never a double click.
            PointerPressed(model_, view::PointerButton::Right, x, y, 0,
                           static_cast<int64_t>(GetTickCount64()), false);
            break;
        case WM_RBUTTONUP:
            PointerUp(model_, view::PointerButton::Right, x, y);
            break;
        default:
            break;
    }
    Apply();
}

void MessageView::Scrolled(view::Bar bar, WORD action) {
    Measure();
    Flush();
    if (const std::optional<view::ScrollStep> step = StepOf(action)) {
        ScrollByStep(model_, bar, *step);
    } else if (action == SB_THUMBTRACK || action == SB_THUMBPOSITION) {
        // The 32-bit position: the message's own holds only 16 bits.
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd_, bar == view::Bar::Vertical ? SB_VERT : SB_HORZ, &info);
        ScrollBarMoved(model_, bar,
                       bar == view::Bar::Vertical ? info.nTrackPos : info.nTrackPos / Scale());
    }
    // The bar then takes the model's value, not the one it worked out itself.
    UpdateScrollBar();
    Apply();
}

// ---- the window procedure -------------------------------------------------------------------

LRESULT MessageView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd_, &paint);
            Paint(dc);
            EndPaint(hwnd_, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            // Paints into the DC the caller supplies, such as a test's bitmap, rather than the
            // screen.
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased: Paint covers the whole client from its buffer, and
            // erasing first would flicker.
            return 1;
        case WM_SIZE:
            Measure();
            // LOWORD and HIWORD carry the new client width and height in pixels, converted here to
            // model units.
            SetViewSize(model_, LOWORD(lParam) / Scale(), HIWORD(lParam) / Scale());
            Apply();
            return 0;
        case WM_DPICHANGED_AFTERPARENT:
            // Forces Measure to redo the font and metrics even if the DPI it reads matches the
            // stored one; the whole view is then repainted.
            measured_ = false;
            Measure();
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            // Arrows and typed characters come here; Tab too, which the key table swallows,
            // while Ctrl+Tab moves on as in a dialog (dialog_keys.h).
            return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_KEYDOWN: {
            Measure();
            Flush();
            KeyPress(model_, KeyOf(wParam), Modifiers());
            Apply();
            return 0;
        }
        // Typed characters and edit commands are swallowed, so nothing the user does through them
        // changes the text.
        case WM_CHAR:
        case WM_DEADCHAR:
        case WM_IME_CHAR:
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
        case WM_UNDO:
            return 0;
        case WM_SETTEXT:
            // FALSE tells the sender that the text was not set.
            return FALSE;
        case WM_SETFOCUS:
            // Set before the caret is made, so PlaceCaret, which returns early without focus,
            // places it.
            focused_ = true;
            Measure();
            CreateCaret(hwnd_, nullptr, std::max(1, static_cast<int>(Scale())),
                        static_cast<int>(std::lround(model_.metrics.rowHeight * Scale())));
            PlaceCaret();
            ShowCaret(hwnd_);
            return 0;
        case WM_KILLFOCUS:
            focused_ = false;
            // The caret exists only while focused and is rebuilt on the next WM_SETFOCUS.
            DestroyCaret();
            RaiseEvent(GadgetLostFocus, gadget_, 0);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
            Pointer(message, wParam, lParam);
            return 0;
        case WM_CONTEXTMENU:
            // The program shows its own menu on GadgetMenu; the menu key opens none.
            return 0;
        case WM_TIMER:
            if (wParam == kAutoscrollTimer) {
                AutoscrollTick(model_);
            } else if (wParam == kNoticeTimer) {
                // One-shot: killed first so it fires once per request.
                KillTimer(hwnd_, kNoticeTimer);
                NoticeTimeUp(model_, ClockMs());
            } else if (wParam == kFrameTimer) {
                EndFrameWait();
                // The lines that waited for their frame are painted now.
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            // Every timer may leave the model with new requests, such as a scroll, repaint or
            // caret move.
            Apply();
            return 0;
        case WM_MOUSEWHEEL: {
            // 3 stays the fallback if the system query fails; WHEEL_PAGESCROLL asks for a page per
            // notch.
            UINT lines = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            Measure();
            WheelTurned(model_, GET_WHEEL_DELTA_WPARAM(wParam),
                        lines == WHEEL_PAGESCROLL ? view::kWheelPage : static_cast<int64_t>(lines));
            Apply();
            return 0;
        }
        case WM_VSCROLL:
            // LOWORD is the scroll action; the 16-bit position in HIWORD is not used.
            Scrolled(view::Bar::Vertical, LOWORD(wParam));
            return 0;
        case WM_HSCROLL:
            Scrolled(view::Bar::Horizontal, LOWORD(wParam));
            return 0;
        case WM_GETTEXTLENGTH:
            Flush();
            // Counts each line break as two characters, to match what WM_GETTEXT copies.
            return static_cast<LRESULT>(CrLfLength(model_));
        case WM_GETTEXT:
            Flush();
            return static_cast<LRESULT>(CopyWindowsText(model_, reinterpret_cast<wchar_t*>(lParam),
                                                        static_cast<size_t>(wParam)));
        case WM_GETOBJECT:
            // The automation object answers the requests it knows; any others go to the default
            // procedure.
            if (const std::optional<LRESULT> answer = automation_.Answer(wParam, lParam)) {
                return *answer;
            }
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        case WM_DESTROY:
            // Automation learns of the end before the window goes, then default handling
            // continues.
            automation_.Destroyed();
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}
