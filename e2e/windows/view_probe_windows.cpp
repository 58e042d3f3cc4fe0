// harkenwire_view_probe: what a user's tools see of a running Harkenwire from outside, through
// the system's own messages, for the end-to-end suite under Wine. It runs as a process of its
// own in the program's prefix; the program carries nothing for it.
//
//   windows            JSON: every visible top-level window captioned "Harkenwire" (main windows
//                      and message boxes) and every visible popup menu, with rectangles, the
//                      maximized state, the restore rectangle, the owner, and the children
//                      (class, text unless it is the long one of the view, rectangle)
//   text HWND          the text of the view in the main window HWND, as UTF-8, read with
//                      WM_GETTEXTLENGTH and WM_GETTEXT as screen readers of old do
//   close HWND         posts WM_CLOSE to the window HWND, as the system's close command does; for
//                      a window off the screen, which no click reaches
//   shortcut PATH      the target of the shell link PATH
//   version PATH       JSON: the version resource of the executable PATH
//   set-clipboard TEXT puts TEXT on the clipboard as Unicode text, as a Windows program copies
//
// Rectangles are [x, y, width, height] in screen pixels. Every message to another process has a
// time-out, so a program that stops answering costs one bounded wait. Exit status 0 when the
// answer was written, 1 when the window, file or resource is not there, 2 on bad usage.
// windows.h first: the other system headers build on it.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The view may be busy taking in a flood, so its text may come late; a button that does not
// answer soon is listed without its text, and the caller asks again.
constexpr UINT kTextTimeoutMs = 20'000;
constexpr UINT kListTimeoutMs = 2'000;
constexpr const wchar_t* kTitle = L"Harkenwire";
constexpr const wchar_t* kMenuClass = L"#32768";

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// Raw bytes to standard output: no conversion of line ends by the C library.
void Write(const std::string& bytes) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(out, bytes.data() + done, chunk, &written, nullptr)) return;
        done += written;
    }
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (unsigned char c : Utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Json(const RECT& r) {
    char out[64];
    std::snprintf(out, sizeof out, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    return out;
}

std::string Json(bool value) { return value ? "true" : "false"; }

std::string JsonHandle(const void* handle) {
    return std::to_string(reinterpret_cast<uintptr_t>(handle));
}

// Appends a name and its JSON value to an object or a list being built, after a comma unless
// it is the first; a list's items have no name.
void Add(std::string& out, const char* name, const std::string& value) {
    if (out.size() > 1) out += ',';
    if (name) {
        out += '"';
        out += name;
        out += "\":";
    }
    out += value;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// The window's text through WM_GETTEXTLENGTH and WM_GETTEXT; false when it does not answer
// within timeoutMs. A program that has not taken its messages for a few seconds is waited for
// like any other, not given up on at once as hung: on a loaded machine a busy program's thread
// can wait that long for a processor, and the callers' limits are what bound the wait.
bool TextOf(HWND window, std::wstring& text, UINT timeoutMs) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ERRORONEXIT, timeoutMs,
                             &length)) {
        return false;
    }
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                             reinterpret_cast<LPARAM>(buffer.data()), SMTO_ERRORONEXIT, timeoutMs,
                             &copied)) {
        return false;
    }
    text.assign(buffer.data(), std::min<size_t>(copied, length));
    return true;
}

bool IsButton(HWND window) { return _wcsicmp(ClassOf(window).c_str(), L"Button") == 0; }

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// The view: the one direct child of the main window that is not a push button.
HWND ViewOf(HWND main) {
    for (HWND child : ChildrenOf(main)) {
        if (!IsButton(child)) return child;
    }
    return nullptr;
}

std::string DescribeChild(HWND child, bool isView) {
    RECT rect{};
    GetWindowRect(child, &rect);
    std::wstring text;
    if (!isView) TextOf(child, text, kListTimeoutMs);
    std::string out = "{";
    Add(out, "hwnd", JsonHandle(child));
    Add(out, "class", Json(ClassOf(child)));
    Add(out, "text", Json(text));
    Add(out, "visible", Json(IsWindowVisible(child) != FALSE));
    Add(out, "rect", Json(rect));
    return out + '}';
}

std::string DescribeTopLevel(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HWND view = ViewOf(window);
    std::string children = "[";
    for (HWND child : ChildrenOf(window))
        Add(children, nullptr, DescribeChild(child, child == view));
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    std::string out = "{";
    Add(out, "hwnd", JsonHandle(window));
    Add(out, "pid", std::to_string(pid));
    Add(out, "class", Json(ClassOf(window)));
    Add(out, "caption", Json(std::wstring(caption)));
    Add(out, "rect", Json(rect));
    Add(out, "client", Json(client));
    Add(out, "normal", Json(placement.rcNormalPosition));
    Add(out, "maximized", Json(IsZoomed(window) != FALSE));
    Add(out, "topmost", Json((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0));
    Add(out, "owner", JsonHandle(GetWindow(window, GW_OWNER)));
    Add(out, "children", children + ']');
    return out + '}';
}

int ListWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            if (!IsWindowVisible(window)) return TRUE;
            wchar_t caption[64] = {};
            GetWindowTextW(window, caption, 64);
            if (wcscmp(caption, kTitle) == 0 || ClassOf(window) == kMenuClass) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    std::string out = "[";
    for (HWND window : found) Add(out, nullptr, DescribeTopLevel(window));
    Write(out + "]\n");
    return 0;
}

HWND HandleOf(const wchar_t* number) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(number, nullptr, 10)));
}

int ViewText(const wchar_t* handle) {
    HWND main = HandleOf(handle);
    HWND view = IsWindow(main) ? ViewOf(main) : nullptr;
    if (!view) return 1;
    std::wstring text;
    const ULONGLONG start = GetTickCount64();
    if (!TextOf(view, text, kTextTimeoutMs)) {
        // A view that is there but does not answer: say how soon the request gave up and why
        // (a timeout after the limit, or at once for a window the system takes for hung).
        const DWORD error = GetLastError();
        Write("the view did not answer: gave up after " + std::to_string(GetTickCount64() - start) +
              " ms, error " + std::to_string(error) + "\n");
        return 3;
    }
    Write(Utf8(text));
    return 0;
}

int Close(const wchar_t* handle) {
    HWND window = HandleOf(handle);
    return IsWindow(window) && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

int ShortcutTarget(const wchar_t* path) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return 1;
    }
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = {};
    bool read =
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path, STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0));
    if (file) file->Release();
    link->Release();
    if (!read) return 1;
    Write(Utf8(target) + "\n");
    return 0;
}

int VersionOf(const wchar_t* path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return 1;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data())) return 1;
    std::string out = "{";
    for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion",
                               L"FileDescription", L"CompanyName", L"OriginalFilename"}) {
        std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
        wchar_t* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value),
                            &length)) {
            query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
            if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value),
                                &length)) {
                continue;
            }
        }
        out += out.size() > 1 ? "," : "";
        out += Json(std::wstring(key));
        out += ':';
        out += Json(std::wstring(value, length > 0 ? wcsnlen(value, length) : 0));
    }
    Write(out + "}\n");
    return 0;
}

int SetClipboard(const wchar_t* text) {
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return 1;
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // Another program may hold the clipboard open for a moment.
    for (int tries = 0; tries < 100 && !OpenClipboard(nullptr); ++tries) Sleep(10);
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
        CloseClipboard();
        GlobalFree(memory);
        return 1;
    }
    CloseClipboard();
    Write("ok\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"windows" && argc == 2) return ListWindows();
    if (command == L"text" && argc == 3) return ViewText(argv[2]);
    if (command == L"close" && argc == 3) return Close(argv[2]);
    if (command == L"shortcut" && argc == 3) return ShortcutTarget(argv[2]);
    if (command == L"version" && argc == 3) return VersionOf(argv[2]);
    if (command == L"set-clipboard" && argc == 3) return SetClipboard(argv[2]);
    Write(
        "usage: harkenwire_view_probe windows | text HWND | close HWND | shortcut PATH | version "
        "PATH | set-clipboard TEXT\n");
    return 2;
}
