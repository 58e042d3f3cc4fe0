/*
 * Does the same on Windows: the executable is started again with the part in its environment and
 * both output streams sent into an anonymous pipe, then waited for at most 10 s before the pipe is
 * read to its end.
 */
#include "platform/testing/child_process.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kPartVariable[] = "HARKENWIRE_CHILD_PART";

}  // namespace

const char* ChildPart() { return std::getenv(kPartVariable); }

ChildEnd RunChild(const char* part, std::string& output) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return {};
    // Only the write end is inherited by the child; the read end stays with this process.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // The child inherits this process's environment as it is at the start.
    SetEnvironmentVariableA(kPartVariable, part);
    const BOOL started = CreateProcessW(program, nullptr, nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The variable is removed once the child has its copy, so this process and later children go
    // on without it.
    SetEnvironmentVariableA(kPartVariable, nullptr);
    // With the parent's write end closed, ReadFile fails or returns nothing once the child's copy
    // is gone, which ends the loop below.
    CloseHandle(writeEnd);

    ChildEnd end;
    if (started) {
        if (WaitForSingleObject(process.hProcess, 10'000) == WAIT_OBJECT_0) {
            DWORD code = 0;
            end.exited = GetExitCodeProcess(process.hProcess, &code) != 0;
            end.code = static_cast<int>(code);
        } else {
            // A terminated child keeps exited false and code -1, which ExitedWithZero reports as
            // not ending in time.
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    char chunk[256];
    DWORD received = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &received, nullptr) && received > 0) {
        output.append(chunk, received);
    }
    CloseHandle(readEnd);
    return end;
}

void WriteStandardOutput(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
              &written, nullptr);
}

const char* NullDevice() { return "NUL"; }
