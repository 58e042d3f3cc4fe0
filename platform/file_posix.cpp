#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/file_system.h"

struct SystemFile {
    std::FILE* file;
};

void SystemFileCloser::operator()(SystemFile* file) const {
    std::fclose(file->file);
    delete file;
}

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};

// Returns the bytes the system is given for path: low bytes, every "\" turned into "/".
std::string SystemPath(const Text& path) {
    std::string bytes = Latin1Bytes(path);
    std::replace(bytes.begin(), bytes.end(), '\\', '/');
    return bytes;
}

// Syncs the folder that holds path, so that a rename inside it survives a power cut. Failure
// is ignored: the rename has happened either way.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

// Wraps an open descriptor as a stream of the given mode; closes it on failure.
SystemFileHandle WrapDescriptor(int descriptor, const char* mode) {
    std::FILE* file = fdopen(descriptor, mode);
    if (file == nullptr) {
        close(descriptor);
        return nullptr;
    }
    return SystemFileHandle(new SystemFile{file});
}

}  // namespace

FileKind FileType(const Text& path) {
    struct stat status {};
    if (stat(SystemPath(path).c_str(), &status) != 0) return FileNone;
    if (S_ISREG(status.st_mode)) return FileRegular;
    if (S_ISDIR(status.st_mode)) return FileFolder;
    return FileNone;
}

bool MakeFolder(const Text& path) {
    mkdir(SystemPath(path).c_str(), 0777);
    return FileType(path) == FileFolder;
}

FileStream* OpenRead(const Text& path) {
    // Non-blocking, so that a named pipe in the file's place is refused instead of waited on.
    const int descriptor = open(SystemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    SystemFileHandle file = WrapDescriptor(descriptor, "rb");
    if (!file) return nullptr;
    auto stream = std::make_unique<FileStream>();
    stream->file = std::move(file);
    return stream.release();
}

size_t ReadBytes(SystemFile& file, char* bytes, size_t size) {
    if (std::ferror(file.file)) return 0;
    return std::fread(bytes, 1, size, file.file);
}

Creation CreateNewFile(const Text& path, SystemFileHandle& file) {
    const std::string name = SystemPath(path);
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return errno == EEXIST ? Creation::NameTaken : Creation::Refused;
    file = WrapDescriptor(descriptor, "wb");
    if (file) return Creation::Made;
    unlink(name.c_str());
    return Creation::Refused;
}

std::vector<Text> FolderNames(const Text& folder) {
    std::vector<Text> names;
    const std::unique_ptr<DIR, FolderCloser> listing(opendir(SystemPath(folder).c_str()));
    if (!listing) return names;
    while (const dirent* entry = readdir(listing.get())) names.push_back(Latin1Text(entry->d_name));
    return names;
}

void RemoveFile(const Text& path) { unlink(SystemPath(path).c_str()); }

int32_t ThisProcessId() { return getpid(); }

bool ProcessEnded(int32_t process) { return kill(process, 0) != 0 && errno == ESRCH; }

bool WriteLine(FileStream* stream, const Text& line) {
    std::string bytes = Latin1Bytes(line);
    bytes += "\r\n";
    std::FILE* file = stream->file->file;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    return written == bytes.size() && !std::ferror(file);
}

bool CommitReplacement(FileStream* stream) {
    std::unique_ptr<FileStream> owned(stream);
    const std::unique_ptr<SystemFile> held(owned->file.release());
    std::FILE* file = held->file;
    bool whole = !std::ferror(file);
    whole = std::fflush(file) == 0 && whole;
    whole = whole && fsync(fileno(file)) == 0;
    whole = std::fclose(file) == 0 && whole;
    const std::string temporary = SystemPath(owned->temporary);
    const std::string target = SystemPath(owned->target);
    if (!whole || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(target);
    return true;
}
