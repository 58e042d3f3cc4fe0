#include "platform/gui/win32/view_automation.h"

#include <algorithm>
#include <string>

#include "platform/gui/win32/main_thread_call.h"
#include "platform/gui/win32/message_view.h"
#include "platform/gui/win32/uia_provider.h"
#include "view/view_model.h"

ViewAutomation::ViewAutomation(MessageView* view) : view_(view), core_(&Uia()) {}

ViewAutomation::~ViewAutomation() { Destroyed(); }

std::optional<LRESULT> ViewAutomation::Answer(WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(lParam) != UiaRootObjectId) return std::nullopt;
    const auto answer = core_->returnRawElementProvider;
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
        if (!core_->returnRawElementProvider || !view_->Window()) return nullptr;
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

void ViewAutomation::Replaced() { Restart(announcer_, view_->Store()); }

bool ViewAutomation::ClientsListen() const {
    return core_->clientsAreListening && core_->clientsAreListening();
}

void ViewAutomation::Notify() {
    if (!provider_) return;
    const view::AccessChanges changes = TakeAccessChanges(view_->Model());
    const bool text = changes.removed > 0 || changes.insertedFrom >= 0;
    // The caret is an empty selection: its moves are selection changes too.
    const bool selection = changes.caretMoved || changes.selection;
    textNotices_ += text ? 1 : 0;
    selectionNotices_ += selection ? 1 : 0;
    if (core_->raiseAutomationEvent && ClientsListen()) {
        auto* element = static_cast<IRawElementProviderSimple*>(provider_);
        if (text) core_->raiseAutomationEvent(element, kUiaTextChangedEventId);
        if (selection) core_->raiseAutomationEvent(element, kUiaTextSelectionChangedEventId);
    }
    AnnounceLines();
}

void CALLBACK ViewAutomation::AnnouncementDue(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    reinterpret_cast<ViewAutomation*>(id)->AnnounceLines();
}

void ViewAutomation::AnnounceLines() {
    // Lines go by whether or not a client listens, so that none hears old news later.
    TakeLines(announcer_, view_->Store(), GetFocus() == view_->Window());
    const int64_t now = static_cast<int64_t>(GetTickCount64());
    if (const std::optional<std::u16string> told = Announce(announcer_, now)) {
        ++announcements_;
        if (core_->raiseNotificationEvent && ClientsListen()) {
            BSTR text = SysAllocStringLen(reinterpret_cast<const wchar_t*>(told->data()),
                                          static_cast<UINT>(told->size()));
            BSTR activity = SysAllocString(L"NewLines");
            if (text && activity) {
                core_->raiseNotificationEvent(static_cast<IRawElementProviderSimple*>(provider_),
                                              kUiaNotificationKindItemAdded,
                                              kUiaNotificationProcessingAll, text, activity);
            }
            SysFreeString(text);
            SysFreeString(activity);
        }
    }
    if (const std::optional<int64_t> due = DueMs(announcer_)) {
        // The timer names this object; its callback runs instead of the view's window procedure.
        SetTimer(view_->Window(), reinterpret_cast<UINT_PTR>(this),
                 static_cast<UINT>(std::clamp<int64_t>(*due - now, 0, view::kSummaryGapMs)),
                 AnnouncementDue);
    }
}

void ViewAutomation::Destroyed() {
    if (!provider_) return;
    KillTimer(view_->Window(), reinterpret_cast<UINT_PTR>(this));
    provider_->Disconnect();
    const UiaCore& uia = *core_;
    // The system drops what it holds for the window and tells clients that hold the element.
    if (uia.returnRawElementProvider) uia.returnRawElementProvider(view_->Window(), 0, 0, nullptr);
    if (uia.disconnectProvider) uia.disconnectProvider(provider_);
    provider_->Release();
    provider_ = nullptr;
}
