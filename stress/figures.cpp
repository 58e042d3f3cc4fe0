#include "stress/figures.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <mutex>
#include <sstream>

namespace {

// The whole text of a file of /proc, read through a descriptor opened on the first call and kept
// (in *descriptor): the figures are also taken while the descriptors scenario holds every other
// descriptor of the process, and an open then could take the one it frees for a peer of its own.
std::string ReadKept(int* descriptor, const char* path) {
    if (*descriptor < 0) *descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (*descriptor < 0) return {};
    char buffer[4096];
    const ssize_t read = ::pread(*descriptor, buffer, sizeof buffer, 0);
    return read > 0 ? std::string(buffer, static_cast<size_t>(read)) : std::string();
}

// The first number on the line of text that starts with key; 0 when there is none.
int64_t NumberAfterIn(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream fields(line.substr(key.size()));
        int64_t number = 0;
        fields >> number;
        return number;
    }
    return 0;
}

int64_t StatusNumber(const std::string& key) {
    static int status = -1;
    static std::mutex statusMutex;  // Guards status while it is first opened.
    const std::lock_guard lock(statusMutex);
    return NumberAfterIn(ReadKept(&status, "/proc/self/status"), key);
}

std::mutex notesMutex;  // Guards notes.
std::vector<std::string> notes;

}  // namespace

// The soft limit is the first of the line's numbers.
int64_t OpenFilesLimit() {
    static int limits = -1;
    return NumberAfterIn(ReadKept(&limits, "/proc/self/limits"), "Max open files");
}

int64_t ResidentKiB() { return StatusNumber("VmRSS:"); }

int64_t PeakResidentKiB() { return StatusNumber("VmHWM:"); }

ThreadTimes ThisThreadTimes() {
    thread_local int schedstat = -1;
    std::istringstream file(ReadKept(&schedstat, "/proc/thread-self/schedstat"));
    double ranNs = 0;
    double waitedNs = 0;
    if (!(file >> ranNs >> waitedNs)) return {};
    return {ranNs / 1e6, waitedNs / 1e6};
}

double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void AddNote(const std::string& note) {
    const std::lock_guard lock(notesMutex);
    notes.push_back(note);
}

std::vector<std::string> Notes() {
    const std::lock_guard lock(notesMutex);
    return notes;
}
