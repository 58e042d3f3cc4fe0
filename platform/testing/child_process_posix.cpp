/*
 * Starts this program's own executable again as a child, with the part named in an environment
 * variable and its standard output and error both sent into a pipe, and reports how it ended.
 * RunChild waits for the child first, killing it after 10 s, then reads the pipe until every
 * writer has closed it.
 */
#include "platform/testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/testing/wait_until.h"

extern char** environ;

namespace {

constexpr char kPartVariable[] = "HARKENWIRE_CHILD_PART";

}  // namespace

const char* ChildPart() { return std::getenv(kPartVariable); }

ChildEnd RunChild(const char* part, std::string& output) {
    int channel[2];
    // Close-on-exec keeps the original pipe ends out of the child; the duplicates made on
    // descriptors 1 and 2 are not close-on-exec, so only they reach it.
    if (pipe2(channel, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDERR_FILENO);
    // This process's environment, and the part.
    const std::string partSetting = std::string(kPartVariable) + "=" + part;
    std::vector<char*> environment;
    for (char** setting = environ; *setting != nullptr; ++setting) environment.push_back(*setting);
    environment.push_back(const_cast<char*>(partSetting.c_str()));
    environment.push_back(nullptr);
    char name[] = "child";
    char* arguments[] = {name, nullptr};
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the read below would never see end of file.
    close(channel[1]);

    ChildEnd end;
    if (spawned == 0) {
        int status = 0;
        const bool ended =
            WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 10'000);
        if (!ended) {
            // A child that took too long is killed and reaped, leaving end as not exited with code
            // -1.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        } else if (WIFEXITED(status)) {
            end.exited = true;
            end.code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            end.code = WTERMSIG(status);
        }
    }
    char chunk[256];
    ssize_t received = 0;
    while ((received = read(channel[0], chunk, sizeof chunk)) > 0) output.append(chunk, received);
    close(channel[0]);
    return end;
}

void WriteStandardOutput(const char* text) {
    if (write(STDOUT_FILENO, text, std::strlen(text)) < 0) std::abort();
}

const char* NullDevice() { return "/dev/null"; }
