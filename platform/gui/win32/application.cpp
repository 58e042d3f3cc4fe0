// Process set-up for the window layer, the application icon, the message font, and the registry
// that owns every gadget.
#include <memory>
#include <unordered_map>

#include "platform/gui/gadget_registry.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_view.h"
#include "platform/process.h"

// After <windows.h>, which it needs.
#include <commctrl.h>

namespace {

// Everything the window layer makes lives here until the process ends.
struct Registry {
    GadgetRegistry<Gadget> kept;
    std::vector<std::unique_ptr<MessageView>> views;
    std::vector<std::unique_ptr<Timer>> timers;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    std::unordered_map<UINT, HFONT> fonts;  // The message font by dpi.
};

// Never destroyed: windows and fonts end with the process.
Registry& TheRegistry() {
    static Registry* const registry = new Registry;
    return *registry;
}

DWORD mainThreadId = 0;

}  // namespace

bool InitPlatform() {
    InitProcess();
    mainThreadId = GetCurrentThreadId();
    // The program's manifest asks for the same; a test executable without it gets it here.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return true;
}

void SetAppIcon(const Text&) {
    // The program's icon is the first icon among the executable's resources; the images that
    // other systems read from a folder are built into it.
    LPWSTR name = nullptr;
    EnumResourceNamesW(
        ModuleHandle(), RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR found, LONG_PTR first) -> BOOL {
            *reinterpret_cast<LPWSTR*>(first) = found;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&name));
    if (!name) return;
    Registry& registry = TheRegistry();
    registry.icon =
        static_cast<HICON>(LoadImageW(ModuleHandle(), name, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                      GetSystemMetrics(SM_CYICON), 0));
    registry.smallIcon = static_cast<HICON>(LoadImageW(ModuleHandle(), name, IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
}

HICON AppIcon(bool small) { return small ? TheRegistry().smallIcon : TheRegistry().icon; }

bool OnMainThread() { return GetCurrentThreadId() == mainThreadId; }

HINSTANCE ModuleHandle() { return GetModuleHandleW(nullptr); }

Gadget* KeepGadget(std::unique_ptr<Gadget> gadget) {
    return TheRegistry().kept.Keep(std::move(gadget));
}

MessageView* KeepView(std::unique_ptr<MessageView> view) {
    return TheRegistry().views.emplace_back(std::move(view)).get();
}

Timer* KeepTimer(std::unique_ptr<Timer> timer) {
    return TheRegistry().timers.emplace_back(std::move(timer)).get();
}

Gadget* MainWindowGadget() { return TheRegistry().kept.mainWindow; }

Gadget* GadgetOf(HWND hwnd) {
    for (const std::unique_ptr<Gadget>& gadget : TheRegistry().kept.gadgets) {
        if (gadget->hwnd == hwnd && hwnd) return gadget.get();
    }
    return nullptr;
}

void FlushAllTextAreas() {
    for (Gadget* area : TheRegistry().kept.textAreas) area->view->Flush();
}

HFONT MessageFont(UINT dpi) {
    HFONT& font = TheRegistry().fonts[dpi];
    if (!font) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                       dpi)) {
            font = CreateFontIndirectW(&metrics.lfMessageFont);
        }
        if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return font;
}

void ApplyMessageFont(Gadget* window) {
    const HFONT font = MessageFont(GetDpiForWindow(window->hwnd));
    for (Gadget* child : window->children) {
        SendMessageW(child->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}
