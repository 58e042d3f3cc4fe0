// The current user's roaming application-data folder (%APPDATA%), from the shell's known
// folders; the path comes as UTF-16, which is what Text holds.
#include "platform/user_folder.h"

#include <windows.h>
// In this order: shlobj.h and knownfolders.h build on windows.h.
#include <knownfolders.h>
#include <shlobj.h>

Text UserConfigFolder() {
    PWSTR path = nullptr;
    // KF_FLAG_CREATE makes the folder when a new profile does not have it yet.
    const HRESULT result =
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path);
    Text folder = SUCCEEDED(result) ? TextFromWide(path) : Text();
    CoTaskMemFree(path);  // Freed whether or not the call succeeded, as the shell asks.
    return folder;
}
