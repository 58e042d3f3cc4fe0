#include "platform/gui/win32/view_automation.h"

#include "platform/gui/win32/main_thread_call.h"
#include "platform/gui/win32/message_view.h"
#include "platform/gui/win32/uia_provider.h"
#include "view/view_model.h"

ViewAutomation::ViewAutomation(MessageView* view) : view_(view) {}

ViewAutomation::~ViewAutomation() { Destroyed(); }

std::optional<LRESULT> ViewAutomation::Answer(WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(lParam) != UiaRootObjectId) return std::nullopt;
    const auto answer = Uia().returnRawElementProvider;
    IRawElementProviderSimple* element = Element();
    if (!answer || !element) {
        if (element) element->Release();
        return std::nullopt;
    }
    const LRESULT result = answer(view_->Window(), wParam, lParam, element);
    element->Release();
    return result;
}

IRawElementProviderSimple* ViewAutomation::Element() {
    if (!provider_) {
        if (!Uia().returnRawElementProvider || !view_->Window()) return nullptr;
        // The main thread becomes a single-threaded apartment, so that COM brings the element's
        // calls here (ProviderOptions_UseComThreading); it stays one for the process's life.
        // Should it be a multithreaded one already, or a call come on another thread all the
        // same, the element brings the call here itself.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        PrepareMainThreadCalls();
        provider_ = new UiaViewProvider(view_, view_->Window());
        // What changed before a client asked is no news to it.
        TakeAccessChanges(view_->Model());
    }
    provider_->AddRef();
    return provider_;
}

void ViewAutomation::Notify() {
    if (!provider_) return;
    const view::AccessChanges changes = TakeAccessChanges(view_->Model());
    const bool text = changes.removed > 0 || changes.insertedFrom >= 0;
    // The caret is an empty selection: its moves are selection changes too.
    const bool selection = changes.caretMoved;
    textNotices_ += text ? 1 : 0;
    selectionNotices_ += selection ? 1 : 0;
    const UiaCore& uia = Uia();
    if (!uia.raiseAutomationEvent || !uia.clientsAreListening || !uia.clientsAreListening()) {
        return;
    }
    auto* element = static_cast<IRawElementProviderSimple*>(provider_);
    if (text) uia.raiseAutomationEvent(element, kUiaTextChangedEventId);
    if (selection) uia.raiseAutomationEvent(element, kUiaTextSelectionChangedEventId);
}

void ViewAutomation::Destroyed() {
    if (!provider_) return;
    provider_->Disconnect();
    const UiaCore& uia = Uia();
    // The system drops what it holds for the window and tells clients that hold the element.
    if (uia.returnRawElementProvider) uia.returnRawElementProvider(view_->Window(), 0, 0, nullptr);
    if (uia.disconnectProvider) uia.disconnectProvider(provider_);
    provider_->Release();
    provider_ = nullptr;
}
