// Files over the W functions of Windows: paths go to the system as UTF-16, "/" turned into "\".
// A replacement is renamed over its file with MoveFileExW, which replaces atomically on the
// same volume and, with MOVEFILE_WRITE_THROUGH, returns only once the rename is on the disk.
#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_scan.h"
#include "platform/replacement_name.h"

namespace {

// How many bytes a reading stream takes from the file at a time.
constexpr DWORD kReadChunk = 4096;

// How many names a replacement tries before it gives up on finding an unused one.
constexpr int kReplacementNameAttempts = 100;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};

// Returns the path as the system takes it: the characters as UTF-16, every "/" turned into "\".
std::wstring SystemPath(const Text& path) {
    std::wstring wide = WideText(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

// Returns the folder part of path, up to its last "\" (the current folder when it has none).
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return L".";
    return path.substr(0, std::max<size_t>(slash, 1));
}

// Returns the name part of path, after its last "\".
std::wstring NameOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Returns whether the process with that id has ended or never was. A process that cannot be
// looked at for want of access is taken as running.
bool ProcessEnded(DWORD process) {
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    const FileHandle owned(handle);
    DWORD code = 0;
    return GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE;
}

// Removes the replacements of target left behind by processes that no longer run: a kill or a
// power cut between creating one and renaming it leaves it there, and nothing else would ever
// remove it. Those of running processes, this one's included, may still be in use.
void RemoveStaleReplacements(const std::wstring& target) {
    const std::wstring folder = FolderOf(target);
    const std::wstring base = NameOf(target);
    const Text baseText = TextFromWide(base.c_str());
    WIN32_FIND_DATAW entry{};
    const HANDLE found = FindFirstFileW((folder + L"\\" + base + L".*.tmp").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) return;
    const std::unique_ptr<void, FindCloser> listing(found);
    do {
        int32_t process = 0;
        if (!IsReplacementName(TextFromWide(entry.cFileName), baseText, process)) continue;
        const auto id = static_cast<DWORD>(process);
        if (id == GetCurrentProcessId() || !ProcessEnded(id)) continue;
        DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
    } while (FindNextFileW(found, &entry));
}

}  // namespace

struct FileStream {
    FileHandle file;
    bool failed = false;     // A read or write was refused.
    std::string unread;      // Reading only: bytes taken from the file and not yet scanned.
    size_t next = 0;         // Reading only: where in unread the next line starts.
    std::wstring target;     // Replacements only: the path that the new content replaces.
    std::wstring temporary;  // Replacements only: where the new content is written first.
};

FileKind FileType(const Text& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return FileNone;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileFolder : FileRegular;
}

bool MakeFolder(const Text& path) {
    CreateDirectoryW(SystemPath(path).c_str(), nullptr);
    return FileType(path) == FileFolder;
}

FileStream* OpenRead(const Text& path) {
    // Others may go on reading, writing or replacing the file meanwhile, as on other systems.
    const HANDLE handle = CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    FileHandle file(handle);
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a pipe or a device is refused.
    if (GetFileType(handle) != FILE_TYPE_DISK) return nullptr;
    auto stream = std::make_unique<FileStream>();
    stream->file = std::move(file);
    return stream.release();
}

Text ReadLine(FileStream* stream) {
    std::string line;
    for (;;) {
        if (stream->next == stream->unread.size()) {
            if (stream->failed) return Latin1Text(line);
            stream->unread.resize(kReadChunk);
            DWORD read = 0;
            if (!ReadFile(stream->file.get(), stream->unread.data(), kReadChunk, &read, nullptr)) {
                stream->failed = true;
                read = 0;
            }
            stream->unread.resize(read);
            stream->next = 0;
            if (stream->unread.empty())
                return Latin1Text(line);  // The end of the file ends the line.
        }
        const std::string_view rest = std::string_view(stream->unread).substr(stream->next);
        const LineScan scan = ScanLine(rest, line, std::numeric_limits<size_t>::max());
        stream->next += scan.consumed;
        if (scan.ended) return Latin1Text(line);
    }
}

void CloseFile(FileStream* stream) { std::unique_ptr<FileStream> owned(stream); }

FileStream* OpenReplacement(const Text& path) {
    if (FileType(path) == FileFolder) return nullptr;
    // Unique within this process by the counter, between processes by the process id; a name
    // left behind by a process that died mid-write is skipped.
    static std::atomic<uint32_t> serial{0};
    const std::wstring target = SystemPath(path);
    RemoveStaleReplacements(target);
    for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
        std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(serial.fetch_add(1)) + L".tmp";
        const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return nullptr;
        }
        auto stream = std::make_unique<FileStream>();
        stream->file.reset(handle);
        stream->target = target;
        stream->temporary = std::move(temporary);
        return stream.release();
    }
    return nullptr;
}

bool WriteLine(FileStream* stream, const Text& line) {
    std::string bytes = Latin1Bytes(line);
    bytes += "\r\n";
    // The lines are few and short; each goes to the system at once, so that a refusal is seen
    // by the line that met it.
    size_t written = 0;
    while (!stream->failed && written < bytes.size()) {
        DWORD step = 0;
        const auto size = static_cast<DWORD>(
            std::min<size_t>(bytes.size() - written, std::numeric_limits<DWORD>::max()));
        if (!WriteFile(stream->file.get(), bytes.data() + written, size, &step, nullptr) ||
            step == 0) {
            stream->failed = true;
        }
        written += step;
    }
    return !stream->failed;
}

bool CommitReplacement(FileStream* stream) {
    std::unique_ptr<FileStream> owned(stream);
    bool whole = !owned->failed && FlushFileBuffers(owned->file.get());
    whole = CloseHandle(owned->file.release()) && whole;
    if (whole) {
        // A read-only file refuses to be replaced on Windows; elsewhere the folder decides.
        // The bit goes for the rename and comes back if the rename fails.
        const DWORD attributes = GetFileAttributesW(owned->target.c_str());
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                              (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                              (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (readOnly) {
            SetFileAttributesW(owned->target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        }
        if (MoveFileExW(owned->temporary.c_str(), owned->target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        if (readOnly) SetFileAttributesW(owned->target.c_str(), attributes);
    }
    DeleteFileW(owned->temporary.c_str());
    return false;
}

void AbandonReplacement(FileStream* stream) {
    std::unique_ptr<FileStream> owned(stream);
    owned->file.reset();
    DeleteFileW(owned->temporary.c_str());
}
