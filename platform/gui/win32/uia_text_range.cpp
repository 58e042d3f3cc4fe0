/*
 * Serves a UI Automation text range over a MessageView, holding two int64 positions in the view
 * model's store and a counted reference to its UiaViewProvider. Every interface method beyond
 * IUnknown runs its work inside provider_->WithView, returning the HRESULT it yields, after
 * argument checks that return early. Most readers and movers first clamp the stored endpoints to
 * the store's Head..End, and all unit logic is left to the view helpers UnitAround, MoveByUnits,
 * RangeBoxes, CrLfText and FindText. Ranges from other providers are turned away through Of, which
 * asks QueryInterface for the private kOwnRange GUID.
 */
#include "platform/gui/win32/uia_text_range.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/gui/win32/message_view.h"
#include "platform/gui/win32/uia_provider.h"
#include "view/view_model.h"
#include "view/view_units.h"

namespace {

// Asked of QueryInterface, it tells our ranges from the ones of other providers.
constexpr GUID kOwnRange = {
    0x6f1c2a57, 0x1d0e, 0x4b8a, {0x9c, 0x41, 0x2e, 0x7d, 0x58, 0x0b, 0x93, 0xa6}};

// Maps a UI Automation text unit to a reading unit and returns false for any value not listed,
// which callers turn into E_INVALIDARG; a UIA Line is a view Row and a UIA Paragraph is a view
// Line, and Format shares Document because the text carries a single format.
bool UnitOf(TextUnit unit, view::ReadingUnit& reading) {
    switch (unit) {
        case TextUnit_Character:
            reading = view::ReadingUnit::Character;
            return true;
        case TextUnit_Word:
            reading = view::ReadingUnit::Word;
            return true;
        case TextUnit_Line:
            reading = view::ReadingUnit::Row;
            return true;
        case TextUnit_Paragraph:
            reading = view::ReadingUnit::Line;
            return true;
        case TextUnit_Page:
            reading = view::ReadingUnit::Page;
            return true;
        case TextUnit_Format:
        case TextUnit_Document:
            reading = view::ReadingUnit::Document;
            return true;
    }
    return false;
}

// Stored endpoints are not kept inside the store's bounds by this file, so comparisons and moves
// clamp them first; with Head 100 and End 250, position 40 reads as 100 and 300 as 250.
int64_t Clamped(const view::ViewModel& model, int64_t position) {
    return std::clamp(position, model.store.Head(), model.store.End());
}

// Saturates rather than wraps: a distance of 5,000,000,000 becomes 2,147,483,647.
int Narrow(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

// The range holds a reference on its provider for its whole life and gives it back in the
// destructor.
UiaTextRange::UiaTextRange(UiaViewProvider* provider, int64_t start, int64_t end)
    : provider_(provider), start_(start), end_(end) {
    provider_->AddRef();
}

UiaTextRange::~UiaTextRange() { provider_->Release(); }

// Returns a borrowed pointer, or null for a null or foreign range; the reference QueryInterface
// added is dropped at once, so the result stays valid only while the caller keeps its own
// reference.
UiaTextRange* UiaTextRange::Of(ITextRangeProvider* range) {
    if (!range) return nullptr;
    void* own = nullptr;
    if (FAILED(range->QueryInterface(kOwnRange, &own)) || !own) return nullptr;
    // The caller's reference keeps it.
    static_cast<UiaTextRange*>(own)->Release();
    return static_cast<UiaTextRange*>(own);
}

// ---- IUnknown ----------------------------------------------------------------------------------

HRESULT UiaTextRange::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    // The kOwnRange request answers with this same object, which is what lets Of cast the result
    // back.
    if (id == __uuidof(IUnknown) || id == __uuidof(ITextRangeProvider) || id == kOwnRange) {
        *object = static_cast<ITextRangeProvider*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG UiaTextRange::AddRef() { return ++references_; }

ULONG UiaTextRange::Release() {
    // The count is read into a local before delete, since members cannot be touched afterwards.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

// ---- comparing ---------------------------------------------------------------------------------

HRESULT UiaTextRange::Clone(ITextRangeProvider** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // The copy takes the endpoints as stored, without clamping.
    return provider_->WithView([&](MessageView&) {
        *result = new UiaTextRange(provider_, start_, end_);
        return S_OK;
    });
}

// Ranges of two different providers compare unequal with S_OK here, while CompareEndpoints rejects
// them with E_INVALIDARG; a null or foreign range is E_INVALIDARG in both.
HRESULT UiaTextRange::Compare(ITextRangeProvider* range, BOOL* result) {
    if (!result) return E_POINTER;
    *result = FALSE;
    const UiaTextRange* other = Of(range);
    if (!other) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        const view::ViewModel& model = view.Model();
        *result = other->provider_ == provider_ &&
                  Clamped(model, start_) == Clamped(model, other->start_) &&
                  Clamped(model, end_) == Clamped(model, other->end_);
        return S_OK;
    });
}

HRESULT UiaTextRange::CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                       ITextRangeProvider* target,
                                       TextPatternRangeEndpoint targetEndpoint, int* result) {
    if (!result) return E_POINTER;
    *result = 0;
    const UiaTextRange* other = Of(target);
    if (!other || other->provider_ != provider_) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        const view::ViewModel& model = view.Model();
        const int64_t mine = endpoint == TextPatternRangeEndpoint_Start ? start_ : end_;
        const int64_t theirs =
            targetEndpoint == TextPatternRangeEndpoint_Start ? other->start_ : other->end_;
        *result = Narrow(Clamped(model, mine) - Clamped(model, theirs));
        return S_OK;
    });
}

// ---- moving ------------------------------------------------------------------------------------

HRESULT UiaTextRange::ExpandToEnclosingUnit(TextUnit unit) {
    view::ReadingUnit reading;
    if (!UnitOf(unit, reading)) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        // Both endpoints are replaced by the unit that contains the start, so the old end plays no
        // part.
        const auto [from, to] = UnitAround(view.Model(), reading, start_);
        start_ = from;
        end_ = to;
        return S_OK;
    });
}

HRESULT UiaTextRange::Move(TextUnit unit, int count, int* result) {
    if (!result) return E_POINTER;
    *result = 0;
    view::ReadingUnit reading;
    if (!UnitOf(unit, reading)) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        view::ViewModel& model = view.Model();
        start_ = Clamped(model, start_);
        end_ = Clamped(model, end_);
        // Clamping first means an inverted range is handled as an empty one at its start.
        if (start_ >= end_) {
            // An empty range, the caret's kind, moves as the caret would and stays empty.
            *result = Narrow(MoveByUnits(model, reading, start_, count));
            end_ = start_;
            return S_OK;
        }
        // Any other becomes the unit count units away from the one at its start; the end of
        // the text, which starts no unit, is not one of them.
        int64_t position = UnitAround(model, reading, start_).first;
        int moved = 0;
        if (count > 0) {
            // Positive counts step one unit at a time and keep position only after a step that
            // lands before End: with count 3 and two unit starts left, steps one and two succeed,
            // step three reaches End and breaks, so moved is 2.
            for (int64_t next = position; moved < count; ++moved, position = next) {
                if (MoveByUnits(model, reading, next, 1) != 1 || next >= model.store.End()) {
                    break;
                }
            }
        } else {
            // Zero and negative counts go to MoveByUnits in a single call, which moves position
            // and reports the units it crossed.
            moved = Narrow(MoveByUnits(model, reading, position, count));
        }
        // Whatever the count, the range ends up as the whole unit at the reached position.
        const auto [from, to] = UnitAround(model, reading, position);
        start_ = from;
        end_ = to;
        *result = moved;
        return S_OK;
    });
}

HRESULT UiaTextRange::MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit,
                                         int count, int* result) {
    if (!result) return E_POINTER;
    *result = 0;
    view::ReadingUnit reading;
    if (!UnitOf(unit, reading)) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        view::ViewModel& model = view.Model();
        start_ = Clamped(model, start_);
        end_ = Clamped(model, end_);
        const bool atStart = endpoint == TextPatternRangeEndpoint_Start;
        int64_t& moving = atStart ? start_ : end_;
        *result = Narrow(MoveByUnits(model, reading, moving, count));
        // An endpoint that passes the other one takes it along.
        if (start_ > end_) (atStart ? end_ : start_) = moving;
        return S_OK;
    });
}

HRESULT UiaTextRange::MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                          ITextRangeProvider* target,
                                          TextPatternRangeEndpoint targetEndpoint) {
    // No pointer argument to check here; a null, foreign or other-provider target is E_INVALIDARG.
    const UiaTextRange* other = Of(target);
    if (!other || other->provider_ != provider_) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        const view::ViewModel& model = view.Model();
        const bool atStart = endpoint == TextPatternRangeEndpoint_Start;
        const int64_t to = Clamped(
            model, targetEndpoint == TextPatternRangeEndpoint_Start ? other->start_ : other->end_);
        start_ = Clamped(model, start_);
        end_ = Clamped(model, end_);
        (atStart ? start_ : end_) = to;
        if (start_ > end_) (atStart ? end_ : start_) = to;
        return S_OK;
    });
}

// ---- reading -----------------------------------------------------------------------------------

HRESULT UiaTextRange::FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL,
                                    ITextRangeProvider** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return provider_->WithView([&](MessageView&) {
        // One format throughout: every character is read-only, and nothing else is told.
        if (attribute == kUiaIsReadOnlyAttributeId && value.vt == VT_BOOL &&
            value.boolVal == VARIANT_TRUE) {
            *result = new UiaTextRange(provider_, start_, end_);
        }
        return S_OK;
    });
}

HRESULT UiaTextRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                               ITextRangeProvider** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // An empty search string is rejected before the view is touched.
    if (!text || SysStringLen(text) == 0) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        const std::u16string_view wanted(reinterpret_cast<const char16_t*>(text),
                                         SysStringLen(text));
        // The search is limited to start_..end_, and a match's two positions become a new range;
        // no match leaves the result null with S_OK.
        if (const auto found = view::FindText(view.Model(), start_, end_, wanted, backward != FALSE,
                                              ignoreCase != FALSE)) {
            *result = new UiaTextRange(provider_, found->first, found->second);
        }
        return S_OK;
    });
}

HRESULT UiaTextRange::GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) {
    if (!result) return E_POINTER;
    VariantInit(result);
    return provider_->WithView([&](MessageView&) -> HRESULT {
        if (attribute == kUiaIsReadOnlyAttributeId) {
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        }
        // Attributes other than read-only report the UIA reserved not-supported object, or
        // E_NOTIMPL when the Uia() table lacks that function.
        const auto notSupported = Uia().getReservedNotSupportedValue;
        if (!notSupported) return E_NOTIMPL;
        result->vt = VT_UNKNOWN;
        return notSupported(&result->punkVal);
    });
}

HRESULT UiaTextRange::GetBoundingRectangles(SAFEARRAY** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return provider_->WithView([&](MessageView& view) {
        // The view's boxes (viewport coordinates, device-independent pixels) that show the range.
        const std::vector<view::ViewBox> boxes = RangeBoxes(view.Model(), start_, end_);
        // In the screen's pixels, cut to the view.
        const double scale = provider_->Scale();
        const POINT origin = provider_->ClientOrigin();
        RECT client{};
        GetClientRect(provider_->Window(), &client);
        // Flat list of four doubles per box: screen left, screen top, width, height.
        std::vector<double> edges;
        for (const view::ViewBox& box : boxes) {
            // Example: box x 10, y 5, width 40, height 20 at scale 1.5 gives 15, 7.5, 75, 37.5; a
            // 60-pixel-wide client cuts the right to 60, and origin (200, 100) yields 215, 107.5,
            // 45, 30.
            const double left = std::max(box.x * scale, 0.0);
            const double top = std::max(box.y * scale, 0.0);
            const double right =
                std::min((box.x + box.width) * scale, static_cast<double>(client.right));
            const double bottom =
                std::min((box.y + box.height) * scale, static_cast<double>(client.bottom));
            // Boxes of no height or lying wholly outside the client are dropped, while a
            // zero-width box such as a caret passes because right equal to left is kept.
            if (box.height <= 0 || right < left || bottom <= top) continue;
            edges.insert(edges.end(),
                         {origin.x + left, origin.y + top, right - left, bottom - top});
        }
        *result = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(edges.size()));
        if (!*result) return E_OUTOFMEMORY;
        for (LONG i = 0; i < static_cast<LONG>(edges.size()); ++i) {
            SafeArrayPutElement(*result, &i, &edges[static_cast<size_t>(i)]);
        }
        return S_OK;
    });
}

HRESULT UiaTextRange::GetEnclosingElement(IRawElementProviderSimple** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return provider_->WithView([&](MessageView&) {
        *result = provider_;
        provider_->AddRef();
        return S_OK;
    });
}

HRESULT UiaTextRange::GetText(int maxLength, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // A maxLength of -1 is accepted and passed through like any other; anything smaller is
    // invalid.
    if (maxLength < -1) return E_INVALIDARG;
    return provider_->WithView([&](MessageView& view) {
        const std::u16string text = CrLfText(view.Model(), start_, end_, maxLength);
        *result = SysAllocStringLen(reinterpret_cast<const wchar_t*>(text.data()),
                                    static_cast<UINT>(text.size()));
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT UiaTextRange::GetChildren(SAFEARRAY** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return provider_->WithView([&](MessageView&) {
        *result = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

// ---- acting ------------------------------------------------------------------------------------

HRESULT UiaTextRange::Select() {
    return provider_->WithView([&](MessageView& view) {
        const view::ViewModel& model = view.Model();
        const int64_t head = model.store.Head();
        // The view selects by offsets from the store's head: with Head 1000 and a range of
        // 1010..1020 it is given 10 and 20.
        view.Select(Clamped(model, start_) - head, Clamped(model, end_) - head);
        return S_OK;
    });
}

HRESULT UiaTextRange::AddToSelection() {
    // One selection at a time (SupportedTextSelection_Single).
    return provider_->WithView(
        [](MessageView&) { return static_cast<HRESULT>(UIA_E_INVALIDOPERATION); });
}

HRESULT UiaTextRange::RemoveFromSelection() {
    return provider_->WithView(
        [](MessageView&) { return static_cast<HRESULT>(UIA_E_INVALIDOPERATION); });
}

HRESULT UiaTextRange::ScrollIntoView(BOOL alignToTop) {
    return provider_->WithView([&](MessageView& view) {
        // The model's scroll position is set first, and view.Apply follows so the view acts on
        // that change.
        view::ScrollIntoView(view.Model(), start_, end_, alignToTop != FALSE);
        view.Apply();
        return S_OK;
    });
}
