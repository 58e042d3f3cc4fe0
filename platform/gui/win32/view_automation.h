// What the message view does for UI Automation: it answers WM_GETOBJECT with its element
// (uia_provider.h), made when a client first asks, and tells listening clients what changed
// when the view's model asks for a notice: the text (UIA_Text_TextChangedEventId) and the
// user's moves of the caret or the selection (UIA_Text_TextSelectionChangedEventId), which are
// told at once. While the view has the focus, new lines are announced with notification events,
// as view_announcer.h decides. Until a client asks, nothing is made; while none listens,
// nothing is raised. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gui/win32/windows_api.h"
#include "view/view_announcer.h"

class MessageView;
class UiaViewProvider;
struct IRawElementProviderSimple;
struct UiaCore;

class ViewAutomation {
  public:
    explicit ViewAutomation(MessageView* view);
    ~ViewAutomation();
    ViewAutomation(const ViewAutomation&) = delete;
    ViewAutomation& operator=(const ViewAutomation&) = delete;

    // WM_GETOBJECT: the element, as the message's answer, for UiaRootObjectId; nothing for
    // other objects, which the caller leaves to the system.
    std::optional<LRESULT> Answer(WPARAM wParam, LPARAM lParam);

    // Tells listening clients what changed since they last heard. The view calls it when the
    // model asks for a notice, and at once when the user moved the caret or the selection, before
    // an append can move the caret on.
    void Notify();

    // The view's text was replaced: what it holds now is not announced.
    void Replaced();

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
    // How many announcements of new lines were due, raised if a client listened then.
    int64_t Announcements() const { return announcements_; }

    // Whether UI Automation's clients listen to events.
    bool ClientsListen() const;

    // For tests: the core's functions to call instead of the system's.
    void UseCore(const UiaCore& core) { core_ = &core; }

  private:
    static void CALLBACK AnnouncementDue(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
    void AnnounceLines();

    MessageView* view_;
    UiaViewProvider* provider_ = nullptr;  // holds a reference
    int64_t textNotices_ = 0;
    int64_t selectionNotices_ = 0;
    int64_t announcements_ = 0;
    const UiaCore* core_;
    view::Announcer announcer_;
};
