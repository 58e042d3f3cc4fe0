#include "platform/testing/process_ids.h"

#include <windows.h>

int32_t OwnProcessId() { return static_cast<int32_t>(GetCurrentProcessId()); }

// Process ids are multiples of 4, far below this one.
int32_t ImpossibleProcessId() { return 99'999'997; }

// A copy of this program, made suspended so that it never runs, and ended with the object.
OtherProcess::OtherProcess() {
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process)) {
        return;
    }
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    id_ = static_cast<int32_t>(process.dwProcessId);
}

OtherProcess::~OtherProcess() {
    if (process_ == nullptr) return;
    TerminateProcess(process_, 0);
    CloseHandle(process_);
}
