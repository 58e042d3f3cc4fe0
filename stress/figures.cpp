#include "stress/figures.h"

#include <sys/resource.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Returns the first number on the line of the file at path that starts with key; 0 when there
// is none.
int64_t NumberAfter(const char* path, const std::string& key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream fields(line.substr(key.size()));
        int64_t number = 0;
        fields >> number;
        return number;
    }
    return 0;
}

std::mutex notesMutex;  // Guards notes.
std::vector<std::string> notes;

}  // namespace

// The soft limit is the first of the line's numbers.
int64_t OpenFilesLimit() { return NumberAfter("/proc/self/limits", "Max open files"); }

int64_t ResidentKiB() { return NumberAfter("/proc/self/status", "VmRSS:"); }

int64_t PeakResidentKiB() { return NumberAfter("/proc/self/status", "VmHWM:"); }

ThreadTimes ThisThreadTimes() {
    std::ifstream file("/proc/thread-self/schedstat");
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
