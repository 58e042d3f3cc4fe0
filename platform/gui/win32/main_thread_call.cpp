#include "platform/gui/win32/main_thread_call.h"

#include <atomic>

#include "platform/gui/win32/gadget.h"

namespace {

constexpr wchar_t kCallClass[] = L"HarkenwireMainThreadCalls";
constexpr UINT kCall = WM_APP + 1;

std::atomic<HWND> callWindow{nullptr};
std::atomic<int64_t> broughtOver{0};

LRESULT CALLBACK CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCall) {
        return (*reinterpret_cast<const std::function<HRESULT()>*>(lParam))();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

bool PrepareMainThreadCalls() {
    if (callWindow.load()) return true;
    WNDCLASSEXW callClass{};
    callClass.cbSize = sizeof(callClass);
    callClass.lpfnWndProc = CallProcedure;
    callClass.hInstance = ModuleHandle();
    callClass.lpszClassName = kCallClass;
    RegisterClassExW(&callClass);
    // A message-only window: never shown, never enumerated with the program's windows.
    callWindow = CreateWindowExW(0, kCallClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ModuleHandle(), nullptr);
    return callWindow.load() != nullptr;
}

HRESULT CallOnMainThread(const std::function<HRESULT()>& call, HRESULT fallback) {
    if (OnMainThread()) return call();
    ++broughtOver;
    HWND window = callWindow.load();
    if (!window) return fallback;
    // Without a time limit: a call given up on would still run later, with call long gone.
    return static_cast<HRESULT>(SendMessageW(window, kCall, 0, reinterpret_cast<LPARAM>(&call)));
}

int64_t CallsBroughtOver() { return broughtOver; }
