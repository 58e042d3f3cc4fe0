// What the message view does for UI Automation: it answers WM_GETOBJECT with its element
// (uia_provider.h), made when a client first asks, and tells listening clients what changed
// when the view's model asks for a notice: the text (UIA_Text_TextChangedEventId) and the caret
// or the selection (UIA_Text_TextSelectionChangedEventId). Until a client asks, nothing is made;
// while none listens, nothing is raised. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gui/win32/windows_api.h"

class MessageView;
class UiaViewProvider;
struct IRawElementProviderSimple;

class ViewAutomation {
  public:
    explicit ViewAutomation(MessageView* view);
    ~ViewAutomation();
    ViewAutomation(const ViewAutomation&) = delete;
    ViewAutomation& operator=(const ViewAutomation&) = delete;

    // WM_GETOBJECT: the element, as the message's answer, for UiaRootObjectId; nothing for
    // other objects, which the caller leaves to the system.
    std::optional<LRESULT> Answer(WPARAM wParam, LPARAM lParam);

    // Tells listening clients what changed since they last heard.
    void Notify();

    // The view's window is being destroyed: the element answers that it is gone from now on,
    // and the system lets go of it.
    void Destroyed();

    // The element, made if need be, with a reference for the caller; null when the system has
    // no UI Automation.
    IRawElementProviderSimple* Element();

    // How many text-changed and selection-changed notices were due, for tests: each was raised
    // if a client listened then.
    int64_t TextNotices() const { return textNotices_; }
    int64_t SelectionNotices() const { return selectionNotices_; }

  private:
    MessageView* view_;
    UiaViewProvider* provider_ = nullptr;  // holds a reference
    int64_t textNotices_ = 0;
    int64_t selectionNotices_ = 0;
};
