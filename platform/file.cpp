// The part of the file layer that is the same on every system, over the system's half
// (file_system.h).
#include "platform/file.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string_view>

#include "platform/file_system.h"
#include "platform/line_scan.h"
#include "platform/replacement_name.h"

namespace {

// How many bytes a reading stream takes from the file at a time.
constexpr size_t kReadChunk = 4096;

// How many names a replacement tries before it gives up on finding an unused one.
constexpr int kReplacementNameAttempts = 100;

// Removes the replacements of path left behind by processes that no longer run: a kill or a
// power cut between creating one and renaming it leaves it there, and nothing else would ever
// remove it. Those of running processes, this one's included, may still be in use.
void RemoveStaleReplacements(const Text& path) {
    const size_t slash = path.find_last_of(u"/\\");
    const Text folder =
        slash == Text::npos ? Text(u".") : path.substr(0, std::max<size_t>(slash, 1));
    const Text beside = slash == Text::npos ? Text() : path.substr(0, slash + 1);
    const Text base = slash == Text::npos ? path : path.substr(slash + 1);
    for (const Text& name : FolderNames(folder)) {
        int32_t process = 0;
        if (!IsReplacementName(name, base, process)) continue;
        if (process == ThisProcessId() || !ProcessEnded(process)) continue;
        RemoveFile(beside + name);
    }
}

}  // namespace

Text ReadLine(FileStream* stream) {
    std::string line;
    for (;;) {
        if (stream->next == stream->unread.size()) {
            stream->unread.resize(kReadChunk);
            stream->unread.resize(ReadBytes(*stream->file, stream->unread.data(), kReadChunk));
            stream->next = 0;
            // The end of the file ends the line.
            if (stream->unread.empty()) return Latin1Text(line);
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
    RemoveStaleReplacements(path);
    for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
        Text temporary = ReplacementName(path, ThisProcessId(), serial.fetch_add(1));
        SystemFileHandle file;
        const Creation creation = CreateNewFile(temporary, file);
        if (creation == Creation::NameTaken) continue;
        if (creation == Creation::Refused) return nullptr;
        auto stream = std::make_unique<FileStream>();
        stream->file = std::move(file);
        stream->target = path;
        stream->temporary = std::move(temporary);
        return stream.release();
    }
    return nullptr;
}

void AbandonReplacement(FileStream* stream) {
    std::unique_ptr<FileStream> owned(stream);
    owned->file.reset();
    RemoveFile(owned->temporary);
}
