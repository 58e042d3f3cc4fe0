// The file layer's system half: what file_posix.cpp and file_windows.cpp give the half that is
// the same on every system (file.cpp), which reads lines, names replacements and clears away
// those left behind. Paths are Text, as file.h says. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/text.h"

// A file open on the system, as each system holds it.
struct SystemFile;
struct SystemFileCloser {
    void operator()(SystemFile* file) const;
};
using SystemFileHandle = std::unique_ptr<SystemFile, SystemFileCloser>;

struct FileStream {
    SystemFileHandle file;
    std::string unread;  // Reading only: bytes taken from the file and not yet scanned.
    size_t next = 0;     // Reading only: where in unread the next line starts.
    Text target;         // Replacements only: the path that the new content replaces.
    Text temporary;      // Replacements only: where the new content is written first.
};

// Reads up to size bytes from where the file stands into bytes and returns how many; 0 at the
// end of the file, and after a read error, this time and every time after it.
size_t ReadBytes(SystemFile& file, char* bytes, size_t size);

// What CreateNewFile found at the path.
enum class Creation { Made, NameTaken, Refused };

// Makes a new, empty file at path for writing, unless something is there already; gives the
// open file when made.
Creation CreateNewFile(const Text& path, SystemFileHandle& file);

// Returns the names in a folder ("." being the current one), none when it cannot be listed.
std::vector<Text> FolderNames(const Text& folder);

// Removes the file at path; failure is ignored.
void RemoveFile(const Text& path);

// The id of this process, and whether the process with that id has ended or never was (one
// that cannot be looked at for want of access is taken as running).
int32_t ThisProcessId();
bool ProcessEnded(int32_t process);
