/*
 * Answers WM_GETOBJECT for a window's menu bar with an IAccessible object of its own.
 * AnswerMenuBarObject makes a MenuBarAccessible holding one reference, hands it to
 * LresultFromObject and then drops that reference, so the client's references keep it alive. The
 * object reports the bar as CHILDID_SELF and its single item as child 1. It stores only the window
 * handle and a reference count. Roles, states, places and focus are read from the window and its
 * menu on each call, and most queries first check that the window and its menu still exist.
 */
#include "platform/gui/win32/menu_bar_accessible.h"

#include <ole2.h>
#include <oleacc.h>

#include <atomic>

#include "platform/gui/gadgets.h"

namespace {

// The bar is CHILDID_SELF; its one item, child 1.
constexpr LONG kItem = 1;

// Only VT_I4 child ids are recognized; callers answer any other variant, or any other id, with
// E_INVALIDARG.
bool IsBar(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
bool IsItem(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == kItem; }

// Always returns S_OK, so callers can return its result directly.
HRESULT Fill(VARIANT* out, LONG value) {
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

// Created with one reference. The private destructor means it ends only through Release.
class MenuBarAccessible final : public IAccessible {
  public:
    explicit MenuBarAccessible(HWND window) : window_(window) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        // IUnknown and IDispatch are answered with the same pointer, since IAccessible derives
        // from IDispatch. Any other interface gets null and E_NOINTERFACE.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // left is taken before the delete, so the object is not touched after it is gone.
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: no type information; clients call the methods below directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible: the tree.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        // The parent is the system's standard object for the window itself.
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW),
                                          __uuidof(IDispatch), reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // The item is no object of its own, only a child id.
        return IsItem(child) ? S_FALSE : E_INVALIDARG;
    }

    // What each one is.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Only the item gets a name; the bar's name, like the texts below, is none (S_FALSE).
        return Named(child, name, IsItem(child) ? kEmptyMenuItemName : nullptr);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Named(child, value, nullptr);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return Named(child, description, nullptr);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return Named(child, help, nullptr);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Named(child, shortcut, nullptr);
    }
    // It does nothing.
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Named(child, action, nullptr);
    }
    // There is no help topic; the out values are cleared to null and -1 when given.
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = -1;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        VariantInit(role);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (IsBar(child)) return Fill(role, ROLE_SYSTEM_MENUBAR);
        if (IsItem(child)) return Fill(role, ROLE_SYSTEM_MENUITEM);
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        VariantInit(state);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (!IsBar(child) && !IsItem(child)) return E_INVALIDARG;
        // Bar and item are invisible exactly when the window is.
        LONG flags = IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE;
        if (IsItem(child)) {
            flags |= STATE_SYSTEM_FOCUSABLE;
            // The item is focused and hot-tracked only while the menu's first entry carries
            // MF_HILITE.
            if (Highlighted()) flags |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED;
        }
        return Fill(state, flags);
    }

    // Focus and selection: the item has the focus while the keyboard's menu mode highlights it.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        // S_FALSE with an empty variant means nothing inside this object has the focus.
        return Highlighted() ? Fill(focus, kItem) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        // There is never a selection, whether or not the window is alive.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }

    // Places, in screen pixels, as the system lays the bar out.
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* width, long* height,
                                          VARIANT child) override {
        if (!x || !y || !width || !height) return E_POINTER;
        *x = *y = *width = *height = 0;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (!IsBar(child) && !IsItem(child)) return E_INVALIDARG;
        // child.lVal is 0 for the bar or 1 for the item, which GetMenuBarInfo reads as the whole
        // bar or its first item.
        const RECT place = Place(child.lVal);
        *x = place.left;
        *y = place.top;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        VariantInit(hit);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        const POINT point{x, y};
        // The item is tested first because it lies inside the bar: a point on the item gives 1, a
        // point elsewhere on the bar gives 0, and a point outside both gives S_FALSE.
        for (const LONG child : {kItem, static_cast<LONG>(CHILDID_SELF)}) {
            const RECT place = Place(child);
            if (PtInRect(&place, point)) return Fill(hit, child);
        }
        return S_FALSE;
    }
    // From the bar to its item and back; the item has no siblings. Beyond the bar is its
    // parent's to tell.
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        VariantInit(end);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (!IsBar(start) && !IsItem(start)) return E_INVALIDARG;
        // Both first and last child of the bar lead to the item. Every other move, including next
        // or previous from the item, gives S_FALSE.
        if (IsBar(start) && (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD)) {
            return Fill(end, kItem);
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    ~MenuBarAccessible() = default;

    // A client may hold the object after the window is gone.
    bool Alive() const { return IsWindow(window_) && GetMenu(window_); }

    bool Highlighted() const {
        // Position 0 is the bar's single item.
        return (GetMenuState(GetMenu(window_), 0, MF_BYPOSITION) & MF_HILITE) != 0;
    }

    RECT Place(LONG child) const {
        MENUBARINFO info{};
        info.cbSize = sizeof(info);
        // On failure the rectangle is empty, so accLocation reports zeros with S_OK and accHitTest
        // matches nothing.
        if (!GetMenuBarInfo(window_, static_cast<LONG>(OBJID_MENU), child, &info)) return {};
        return info.rcBar;
    }

    // A text of the bar or its item: text, or none (S_FALSE).
    HRESULT Named(const VARIANT& child, BSTR* out, const char16_t* text) const {
        // The checks go in order: out pointer, then liveness, then child id, and only then the
        // text.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (!IsBar(child) && !IsItem(child)) return E_INVALIDARG;
        if (!text) return S_FALSE;
        *out = SysAllocString(reinterpret_cast<const wchar_t*>(text));
        // The client owns the BSTR and frees it.
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Starts at 1 for the creator, which releases it in AnswerMenuBarObject.
    std::atomic<ULONG> references_{1};
    HWND window_;
};

}  // namespace

std::optional<LRESULT> AnswerMenuBarObject(HWND window, WPARAM wParam, LPARAM lParam) {
    // Object ids travel in lParam as signed 32-bit values, so both sides are compared as LONG. A
    // request such as OBJID_CLIENT, or any request on a window without a menu, is left to the
    // system.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_MENU) || !GetMenu(window)) {
        return std::nullopt;
    }
    // COM carries the object to the client, and brings the client's calls to this thread: the
    // main thread becomes a single-threaded apartment and stays one for the process's life, as
    // for UI Automation (view_automation.h).
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* object = new MenuBarAccessible(window);
    // LresultFromObject takes its own reference for the client and turns the WM_GETOBJECT wParam
    // into the message's answer.
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, object);
    // Drops the creator's reference; from here on, only the client's references keep the object
    // alive.
    object->Release();
    // A failure comes as a negative HRESULT: the system answers instead.
    if (answer < 0) return std::nullopt;
    return answer;
}
