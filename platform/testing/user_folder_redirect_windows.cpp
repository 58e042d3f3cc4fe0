// The folder is the user's roaming application-data folder, which the shell reads from the
// user's "User Shell Folders" registry key; the value is rewritten there for the while. (The
// shell's own call for it, SHSetKnownFolderPath, is missing from Wine.)
#include "platform/testing/user_folder_redirect.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t kAppData[] = L"AppData";

// Returns the value as stored (variables not expanded); false when there is none.
bool ReadFolderValue(std::wstring& value) {
    DWORD size = 0;
    constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, kAppData, kFlags, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, kAppData, kFlags, nullptr, buffer.data(),
                     &size) != ERROR_SUCCESS) {
        return false;
    }
    value = buffer.data();
    return true;
}

void WriteFolderValue(const std::wstring& value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, kAppData, REG_EXPAND_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

UserFolderRedirect::UserFolderRedirect(const std::filesystem::path& folder) {
    std::wstring saved;
    hadSaved_ = ReadFolderValue(saved);
    saved_ = saved;
    WriteFolderValue(std::filesystem::path(folder).make_preferred().wstring());
}

UserFolderRedirect::~UserFolderRedirect() {
    if (hadSaved_) {
        WriteFolderValue(saved_.wstring());
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, kAppData);
    }
}
