#include <gtest/gtest.h>
#include <winsock2.h>
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
#include <windows.h>
// windows.h maps CreateMutex to CreateMutexW; thread.h's is the program's own.
#undef CreateMutex

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process.h"
#include "platform/testing/idle_reader.h"
#include "platform/thread.h"

namespace {

// Set in the environment of a child: how the child ends. The child is this test program again,
// which does its part during static initialisation and never reaches the tests.
constexpr char kChildVariable[] = "HARKENWIRE_END_CHILD";

void Report(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
              &written, nullptr);
}

// Would report if static destructors ran at the end of the child.
struct ReportsDestruction {
    ~ReportsDestruction() { Report("[destructor]"); }
} reportsDestruction;

void ReportEndHandler() { Report("[end handler]"); }
void ReportAtExit() { Report("[atexit handler]"); }

// Reports whether a socket can be made, which needs the sockets layer started.
void ReportSockets() {
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    Report(probe != INVALID_SOCKET ? "[sockets]" : "[no sockets]");
    if (probe != INVALID_SOCKET) closesocket(probe);
}

// Reports whether the idle connection's socket (idle_reader.h) is still the system's.
void ReportIdleConnection() { Report(IdleConnectionState()); }

void* EndFromThread(void*) { EndProcess(); }

void* ReturnAtOnce(void*) { return nullptr; }

// Keeps starting threads that end at once, so that some thread is always ending.
void* StartShortThreads(void*) {
    for (;;) {
        Thread* thread = CreateThread(ReturnAtOnce, nullptr);
        if (thread != nullptr) ReleaseThread(thread);
    }
}

// Keeps writing to a stream of the C runtime, so that its lock is often held.
void* WriteForever(void* stream) {
    for (;;) std::fprintf(static_cast<FILE*>(stream), "a line of no interest\n");
}

// The child's part: ends the way the variable says, with a line left in stdout's buffer.
void RunAsChild(const std::string& caller) {
    static char buffer[256];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (caller == "init") {
        // Registered first, so they run last: after anything that InitProcess registers.
        AtProcessEnd(ReportSockets);
        AtProcessEnd(ReportIdleConnection);
        ReportSockets();
        InitProcess();
        ReportSockets();
        if (!LeaveAReaderWaiting(Report)) Report("[no connection]");
        EndProcess();
    }
    if (caller == "busy") {
        FILE* sink = std::fopen("NUL", "w");
        for (int i = 0; i < 2; ++i) CreateThread(StartShortThreads, nullptr);
        for (int i = 0; i < 2; ++i) CreateThread(WriteForever, sink);
        Sleep(20);
        EndProcess();
    }
    AtProcessEnd(ReportEndHandler);
    std::atexit(ReportAtExit);
    std::printf("[buffered output]");
    if (caller == "main") EndProcess();
    CreateThread(EndFromThread, nullptr);
    if (caller == "two") CreateThread(EndFromThread, nullptr);
    // The main thread stays busy, as the window system's thread does, until the end.
    for (;;) Sleep(INFINITE);
}

const bool child = [] {
    const char* caller = std::getenv(kChildVariable);
    if (caller != nullptr) RunAsChild(caller);
    return false;
}();

// Runs this program as a child that ends the way caller says, and returns its exit code; what
// the child reported is put in report.
DWORD RunEndInChild(const char* caller, std::string& report) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return ~0u;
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
    SetEnvironmentVariableA(kChildVariable, caller);
    const BOOL started = CreateProcessW(program, nullptr, nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    SetEnvironmentVariableA(kChildVariable, nullptr);
    CloseHandle(writeEnd);
    DWORD code = ~0u;
    if (started) {
        if (WaitForSingleObject(process.hProcess, 10'000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    char chunk[256];
    DWORD received = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &received, nullptr) && received > 0) {
        report.append(chunk, received);
    }
    CloseHandle(readEnd);
    return code;
}

TEST(Process, EndExitsWithZeroRunsEndHandlersAndFlushesButNoDestructors) {
    for (const char* caller : {"main", "one", "two"}) {
        SCOPED_TRACE(caller);
        std::string report;
        EXPECT_EQ(RunEndInChild(caller, report), 0u);
        EXPECT_NE(report.find("[buffered output]"), std::string::npos) << report;
        EXPECT_NE(report.find("[end handler]"), std::string::npos) << report;
        EXPECT_EQ(report.find("[destructor]"), std::string::npos) << report;
        EXPECT_EQ(report.find("[atexit handler]"), std::string::npos) << report;
    }
}

TEST(Process, InitStartsTheSocketsLayerAndTheEndClosesNoSocketUnderItsReader) {
    std::string report;
    EXPECT_EQ(RunEndInChild("init", report), 0u);
    EXPECT_EQ(report, "[no sockets][sockets][connection open][sockets]");
}

TEST(Process, EndsWithZeroWhileThreadsAreEnding) {
    for (int child = 0; child < 10; ++child) {
        std::string report;
        ASSERT_EQ(RunEndInChild("busy", report), 0u) << "child " << child << ": " << report;
    }
}

}  // namespace
