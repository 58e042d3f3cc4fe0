// The message view's element for UI Automation: a read-only document named "Messages" with the
// text pattern, whose ranges (uia_text_range.h) read the view's model. Its bounds, focus and
// place among the windows come from the system's provider for the view's window (the host),
// and the buttons and the main window keep their own.
//
// Document, not Edit: Edit is for text that the user types, and a reader announces it as a
// field to type in; a read-only view of many lines is what the system's rich-text controls
// report as a document, and every character of it says it is read-only (the IsReadOnly
// attribute).
//
// COM counts the references; a client may hold the element after the view is gone, and then
// every call answers UIA_E_ELEMENTNOTAVAILABLE. The element asks to be called by COM's rules
// (ProviderOptions_UseComThreading) and lives on the main thread, made a single-threaded
// apartment, so calls come there; a call that comes on another thread all the same is run on
// the main thread (main_thread_call.h) before it touches the view. Reference counting: any
// thread; everything else: see each method.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/gui/win32/uia_api.h"

class MessageView;

class UiaViewProvider final : public IRawElementProviderSimple, public ITextProvider {
  public:
    // For view, whose window is hwnd; with one reference, for the caller. Main thread.
    UiaViewProvider(MessageView* view, HWND hwnd);

    // The view's window is going: from now on every call answers UIA_E_ELEMENTNOTAVAILABLE.
    // Main thread.
    void Disconnect();

    // Runs call with the view on the main thread, or answers UIA_E_ELEMENTNOTAVAILABLE when the
    // view is gone. Any thread.
    HRESULT WithView(const std::function<HRESULT(MessageView&)>& call);

    // Conversions between the view's coordinates (device-independent pixels) and the screen's
    // pixels. Main thread, with the view there.
    double Scale() const;
    POINT ClientOrigin() const;
    HWND Window() const { return hwnd_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override;

    // ITextProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) override;
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) override;
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                             ITextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* kind) override;

  private:
    ~UiaViewProvider() = default;

    std::atomic<ULONG> references_{1};
    MessageView* view_;  // null once the window is gone; main thread
    HWND hwnd_;
};
