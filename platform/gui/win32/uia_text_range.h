// A stretch of the message view's text for UI Automation's text pattern: two positions in the
// view's model, absolute as the model counts them (view/view_model.h), so that a range a client
// holds keeps to its text while older text is trimmed away; a position that went with the
// trimmed text reads as the oldest character held. Units (view_units.h): a character; a word
// as Ctrl+Right steps over it; a line is a row on screen, as the text wraps; a paragraph is a
// line up to its line break; a page is the view's rows; format is the whole text, which has
// one format throughout. Text comes with each line break as carriage return and line feed, as
// WM_GETTEXT gives it; rectangles are the screen's pixels, one per row on screen, within the
// view.
//
// Every call runs on the main thread (UiaViewProvider::WithView) and answers
// UIA_E_ELEMENTNOTAVAILABLE once the view is gone. Reference counting: any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/gui/win32/uia_api.h"

class UiaViewProvider;

class UiaTextRange final : public ITextRangeProvider {
  public:
    // A range of provider's view from start to end (absolute positions), with one reference.
    UiaTextRange(UiaViewProvider* provider, int64_t start, int64_t end);

    // The range behind a text range that a client hands back, when it is one of ours; null
    // otherwise. No reference is added.
    static UiaTextRange* Of(ITextRangeProvider* range);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextRangeProvider
    HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) override;
    HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                               ITextRangeProvider* target,
                                               TextPatternRangeEndpoint targetEndpoint,
                                               int* result) override;
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) override;
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL backward,
                                            ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                       ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute,
                                                VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) override;
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) override;
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* result) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit,
                                                 int count, int* result) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                  ITextRangeProvider* target,
                                                  TextPatternRangeEndpoint targetEndpoint) override;
    HRESULT STDMETHODCALLTYPE Select() override;
    HRESULT STDMETHODCALLTYPE AddToSelection() override;
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override;
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override;
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) override;

  private:
    ~UiaTextRange();

    std::atomic<ULONG> references_{1};
    UiaViewProvider* provider_;  // holds a reference
    // Main thread.
    int64_t start_;
    int64_t end_;
};
