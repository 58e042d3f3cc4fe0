// Files over the W functions of Windows: paths go to the system as UTF-16, "/" turned into "\".
// A replacement is renamed over its file with MoveFileExW, which replaces atomically on the
// same volume and, with MOVEFILE_WRITE_THROUGH, returns only once the rename is on the disk.
#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "platform/file_system.h"

struct SystemFile {
    HANDLE handle;
    bool failed = false;  // A read or write was refused.
};

void SystemFileCloser::operator()(SystemFile* file) const {
    CloseHandle(file->handle);
    delete file;
}

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};

// Returns the path as the system takes it: the characters as UTF-16, every "/" turned into "\".
std::wstring SystemPath(const Text& path) {
    std::wstring wide = WideText(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

}  // namespace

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
    SystemFileHandle file(new SystemFile{handle});
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a pipe or a device is refused.
    if (GetFileType(handle) != FILE_TYPE_DISK) return nullptr;
    auto stream = std::make_unique<FileStream>();
    stream->file = std::move(file);
    return stream.release();
}

size_t ReadBytes(SystemFile& file, char* bytes, size_t size) {
    if (file.failed) return 0;
    const auto wanted = static_cast<DWORD>(std::min<size_t>(size, MAXDWORD));
    DWORD read = 0;
    if (!ReadFile(file.handle, bytes, wanted, &read, nullptr)) {
        file.failed = true;
        return 0;
    }
    return read;
}

Creation CreateNewFile(const Text& path, SystemFileHandle& file) {
    const HANDLE handle = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return taken ? Creation::NameTaken : Creation::Refused;
    }
    file.reset(new SystemFile{handle});
    return Creation::Made;
}

std::vector<Text> FolderNames(const Text& folder) {
    std::vector<Text> names;
    std::wstring pattern = SystemPath(folder);
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE found = FindFirstFileW(pattern.c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) return names;
    const std::unique_ptr<void, FindCloser> listing(found);
    do {
        names.push_back(TextFromWide(entry.cFileName));
    } while (FindNextFileW(found, &entry));
    return names;
}

void RemoveFile(const Text& path) { DeleteFileW(SystemPath(path).c_str()); }

int32_t ThisProcessId() { return static_cast<int32_t>(GetCurrentProcessId()); }

bool ProcessEnded(int32_t process) {
    const HANDLE handle =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    const std::unique_ptr<void, HandleCloser> owned(handle);
    DWORD code = 0;
    return GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE;
}

bool WriteLine(FileStream* stream, const Text& line) {
    std::string bytes = Latin1Bytes(line);
    bytes += "\r\n";
    // The lines are few and short; each goes to the system at once, so that a refusal is seen
    // by the line that met it.
    SystemFile& file = *stream->file;
    size_t written = 0;
    while (!file.failed && written < bytes.size()) {
        DWORD step = 0;
        const auto size = static_cast<DWORD>(
            std::min<size_t>(bytes.size() - written, std::numeric_limits<DWORD>::max()));
        if (!WriteFile(file.handle, bytes.data() + written, size, &step, nullptr) || step == 0) {
            file.failed = true;
        }
        written += step;
    }
    return !file.failed;
}

bool CommitReplacement(FileStream* stream) {
    std::unique_ptr<FileStream> owned(stream);
    const std::unique_ptr<SystemFile> file(owned->file.release());
    bool whole = !file->failed && FlushFileBuffers(file->handle);
    whole = CloseHandle(file->handle) && whole;
    const std::wstring temporary = SystemPath(owned->temporary);
    const std::wstring target = SystemPath(owned->target);
    if (whole) {
        // A read-only file refuses to be replaced on Windows; elsewhere the folder decides.
        // The bit goes for the rename and comes back if the rename fails.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                              (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                              (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (readOnly) SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        if (readOnly) SetFileAttributesW(target.c_str(), attributes);
    }
    DeleteFileW(temporary.c_str());
    return false;
}
