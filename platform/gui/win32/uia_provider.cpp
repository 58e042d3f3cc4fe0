/*
 * Implements the message view's automation element and its text pattern on one COM object, handing
 * out UiaTextRange objects that span positions in the view model's store. Every call that reads
 * the view passes through WithView, which runs it on the main thread and answers
 * UIA_E_ELEMENTNOTAVAILABLE once Disconnect has cleared view_. Positions given to ranges are the
 * store's Head plus an offset into the model, so they stay tied to the same text as older text is
 * trimmed away. Each new range's reference goes to the caller, or through RangeArray into the
 * array.
 */
#include "platform/gui/win32/uia_provider.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/text_area.h"
#include "platform/gui/win32/main_thread_call.h"
#include "platform/gui/win32/message_view.h"
#include "platform/gui/win32/uia_text_range.h"
#include "view/view_model.h"
#include "view/view_units.h"

namespace {

constexpr wchar_t kName[] = L"Messages";

// A safe array of one range, or none when range is null; takes over range's reference.
HRESULT RangeArray(ITextRangeProvider* range, SAFEARRAY** ranges) {
    *ranges = SafeArrayCreateVector(VT_UNKNOWN, 0, range ? 1 : 0);
    // On failure the handed-over reference is still released, so the caller owns nothing either
    // way.
    if (!*ranges) {
        if (range) range->Release();
        return E_OUTOFMEMORY;
    }
    // With a null range the zero-element array is returned as it is, with S_OK.
    if (range) {
        LONG index = 0;
        // The array adds its own reference.
        const HRESULT put = SafeArrayPutElement(*ranges, &index, static_cast<IUnknown*>(range));
        // The handed-over reference goes; the array's own keeps the range alive.
        range->Release();
        if (FAILED(put)) {
            // The caller gets null, never a half-filled array.
            SafeArrayDestroy(*ranges);
            *ranges = nullptr;
            return put;
        }
    }
    return S_OK;
}

}  // namespace

UiaViewProvider::UiaViewProvider(MessageView* view, HWND hwnd) : view_(view), hwnd_(hwnd) {}

void UiaViewProvider::Disconnect() { view_ = nullptr; }

HRESULT UiaViewProvider::WithView(const std::function<HRESULT(MessageView&)>& call) {
    return CallOnMainThread(
        [&]() -> HRESULT {
            // view_ is read and used on the main thread, the thread Disconnect runs on, so it
            // cannot be cleared between this check and the call.
            if (!view_) return static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
            return call(*view_);
        },
        static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE));
}

// 96 DPI is the system's 100% scale, so at 144 DPI one view pixel is 1.5 screen pixels.
double UiaViewProvider::Scale() const { return GetDpiForWindow(hwnd_) / 96.0; }

POINT UiaViewProvider::ClientOrigin() const {
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    return origin;
}

// ---- IUnknown ----------------------------------------------------------------------------------

HRESULT UiaViewProvider::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    // IUnknown is answered with the IRawElementProviderSimple base, so each query for it returns
    // the same pointer, which COM takes as the object's identity.
    if (id == __uuidof(IUnknown) || id == __uuidof(IRawElementProviderSimple)) {
        *object = static_cast<IRawElementProviderSimple*>(this);
    } else if (id == __uuidof(ITextProvider)) {
        *object = static_cast<ITextProvider*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG UiaViewProvider::AddRef() { return ++references_; }

ULONG UiaViewProvider::Release() {
    const ULONG left = --references_;
    // The destructor is private, so only the last Release ends the object; the counter is atomic
    // because references may be dropped on any thread.
    if (left == 0) delete this;
    return left;
}

// ---- IRawElementProviderSimple -----------------------------------------------------------------

HRESULT UiaViewProvider::get_ProviderOptions(ProviderOptions* options) {
    if (!options) return E_POINTER;
    *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                            ProviderOptions_UseComThreading);
    return S_OK;
}

HRESULT UiaViewProvider::GetPatternProvider(PATTERNID pattern, IUnknown** provider) {
    if (!provider) return E_POINTER;
    *provider = nullptr;
    // Any other pattern answers S_OK with a null provider: the pattern is unsupported, which is
    // not an error.
    return WithView([&](MessageView&) {
        if (pattern == UIA_TextPatternId) {
            *provider = static_cast<ITextProvider*>(this);
            // The text pattern is this same object, handed out with a reference of its own.
            AddRef();
        }
        return S_OK;
    });
}

HRESULT UiaViewProvider::GetPropertyValue(PROPERTYID property, VARIANT* value) {
    if (!value) return E_POINTER;
    // Initialized before WithView, so the variant is VT_EMPTY even when the view is gone and the
    // call answers that it is not available.
    VariantInit(value);
    return WithView([&](MessageView&) {
        switch (property) {
            case UIA_ControlTypePropertyId:
                value->vt = VT_I4;
                value->lVal = kUiaDocumentControlTypeId;
                break;
            case UIA_NamePropertyId:
                value->vt = VT_BSTR;
                value->bstrVal = SysAllocString(kName);
                if (!value->bstrVal) return E_OUTOFMEMORY;
                break;
            case UIA_HelpTextPropertyId:
            case UIA_FullDescriptionPropertyId:
                // How the keyboard leaves the view, since Tab stays in it.
                value->vt = VT_BSTR;
                value->bstrVal =
                    SysAllocString(reinterpret_cast<const wchar_t*>(kTextAreaDescription));
                if (!value->bstrVal) return E_OUTOFMEMORY;
                break;
            case UIA_IsKeyboardFocusablePropertyId:
            case UIA_IsTextPatternAvailablePropertyId:
                value->vt = VT_BOOL;
                value->boolVal = VARIANT_TRUE;
                break;
            case UIA_HasKeyboardFocusPropertyId:
                value->vt = VT_BOOL;
                // GetFocus reports the focus of the calling thread's queue; WithView runs this on
                // the main thread, which owns the view's window.
                value->boolVal = GetFocus() == hwnd_ ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            default:
                // VT_EMPTY: the host's provider or the system answers.
                break;
        }
        return S_OK;
    });
}

HRESULT UiaViewProvider::get_HostRawElementProvider(IRawElementProviderSimple** host) {
    if (!host) return E_POINTER;
    *host = nullptr;
    return WithView([&](MessageView&) {
        const auto hostProvider = Uia().hostProviderFromHwnd;
        // Without that core function no host is found, and E_NOTIMPL answers.
        return hostProvider ? hostProvider(hwnd_, host) : E_NOTIMPL;
    });
}

// ---- ITextProvider -----------------------------------------------------------------------------

HRESULT UiaViewProvider::GetSelection(SAFEARRAY** ranges) {
    if (!ranges) return E_POINTER;
    *ranges = nullptr;
    return WithView([&](MessageView& view) {
        view::ViewModel& model = view.Model();
        // Without a selection, the caret as an empty range, as the system's text controls give
        // it.
        const int64_t head = model.store.Head();
        // Anchor and caret are offsets into the model, made absolute by adding Head; min and max
        // put a backward selection in order, e.g. with Head 0, anchor 5 and caret 1 the range runs
        // from 1 to 5. Equal values give the empty range at the caret.
        const int64_t anchor = head + AnchorOffset(model);
        const int64_t caret = head + CaretOffset(model);
        return RangeArray(new UiaTextRange(this, std::min(anchor, caret), std::max(anchor, caret)),
                          ranges);
    });
}

HRESULT UiaViewProvider::GetVisibleRanges(SAFEARRAY** ranges) {
    if (!ranges) return E_POINTER;
    *ranges = nullptr;
    return WithView([&](MessageView& view) {
        const auto [first, last] = VisibleRange(view.Model());
        return RangeArray(new UiaTextRange(this, first, last), ranges);
    });
}

HRESULT UiaViewProvider::RangeFromChild(IRawElementProviderSimple*, ITextRangeProvider** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    // The text holds no elements of its own.
    return WithView([](MessageView&) { return E_INVALIDARG; });
}

HRESULT UiaViewProvider::RangeFromPoint(UiaPoint point, ITextRangeProvider** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    return WithView([&](MessageView& view) {
        view::ViewModel& model = view.Model();
        const POINT origin = ClientOrigin();
        const double scale = Scale();
        // The nearest place between characters, as a click there would put the caret.
        const int64_t position = model.store.Head() + OffsetAt(model, (point.x - origin.x) / scale,
                                                               (point.y - origin.y) / scale);
        *range = new UiaTextRange(this, position, position);
        return S_OK;
    });
}

HRESULT UiaViewProvider::get_DocumentRange(ITextRangeProvider** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    return WithView([&](MessageView& view) {
        const view::ViewModel& model = view.Model();
        *range = new UiaTextRange(this, model.store.Head(), model.store.End());
        return S_OK;
    });
}

HRESULT UiaViewProvider::get_SupportedTextSelection(SupportedTextSelection* kind) {
    if (!kind) return E_POINTER;
    *kind = SupportedTextSelection_Single;
    return S_OK;
}
