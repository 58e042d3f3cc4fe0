/*
 * Loads the automation core once and fills a UiaCore with its functions looked up by name; any
 * function the library lacks, or all of them when it cannot be loaded, stays null, so each caller
 * checks its pointer before calling.
 */
#include "platform/gui/win32/uia_api.h"

namespace {

template <class Function>
void Find(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

const UiaCore& Uia() {
    // A function-local static: the language runs this initializer once, even when several threads
    // make the first call together.
    static const UiaCore core = [] {
        UiaCore found;
        // Loaded by name from the system's folder, and kept for the process's life.
        HMODULE module =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) return found;
        Find(module, "UiaReturnRawElementProvider", found.returnRawElementProvider);
        Find(module, "UiaHostProviderFromHwnd", found.hostProviderFromHwnd);
        Find(module, "UiaRaiseAutomationEvent", found.raiseAutomationEvent);
        Find(module, "UiaGetReservedNotSupportedValue", found.getReservedNotSupportedValue);
        Find(module, "UiaClientsAreListening", found.clientsAreListening);
        Find(module, "UiaDisconnectProvider", found.disconnectProvider);
        Find(module, "UiaRaiseNotificationEvent", found.raiseNotificationEvent);
        return found;
    }();
    return core;
}
