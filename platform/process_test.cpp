#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/testing/child_process.h"
#include "platform/testing/idle_reader.h"
#include "platform/thread.h"

namespace {

// A child reports what ran on its standard output; the test program itself reports nothing.
void Report(const char* text) {
    if (ChildPart() != nullptr) WriteStandardOutput(text);
}

// Would report if static destructors ran at the end of the child.
struct ReportsDestruction {
    ~ReportsDestruction() { Report("[destructor]"); }
} reportsDestruction;

void ReportEndHandler() { Report("[end handler]"); }
void ReportAtExit() { Report("[atexit handler]"); }

// Reports whether a socket can be made, which needs the sockets layer started where the system
// has one to start.
void ReportSockets() {
    Socket* probe = CreateTcpSocket();
    Report(probe != nullptr ? "[sockets]" : "[no sockets]");
    FreeSocket(probe);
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

// Keeps writing to a stream of the C library, so that its lock is often held.
void* WriteForever(void* stream) {
    for (;;) std::fprintf(static_cast<FILE*>(stream), "a line of no interest\n");
}

// The child's part: ends the way part says, with a line left in stdout's buffer.
void RunAsChild(const std::string& part) {
    static char buffer[256];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (part == "busy") {
        FILE* sink = std::fopen(NullDevice(), "w");
        for (int i = 0; i < 2; ++i) CreateThread(StartShortThreads, nullptr);
        for (int i = 0; i < 2; ++i) CreateThread(WriteForever, sink);
        Delay(20);
        EndProcess();
    }
    AtProcessEnd(ReportEndHandler);
    std::atexit(ReportAtExit);
    std::printf("[buffered output]");
    if (part == "reader") {
        // Registered before InitProcess, so they run after anything that it registers.
        AtProcessEnd(ReportSockets);
        AtProcessEnd(ReportIdleConnection);
        InitProcess();
        if (!LeaveAReaderWaiting(Report)) Report("[no connection]");
        EndProcess();
    }
    if (part == "main") EndProcess();
    CreateThread(EndFromThread, nullptr);
    if (part == "two") CreateThread(EndFromThread, nullptr);
    // The main thread stays busy, as the window system's thread does, until the end.
    for (;;) Delay(60'000);
}

const bool child = [] {
    if (ChildPart() != nullptr) RunAsChild(ChildPart());
    return false;
}();

TEST(Process, EndExitsWithZeroRunsEndHandlersAndFlushesButNoDestructors) {
    for (const char* part : {"main", "one", "two"}) {
        SCOPED_TRACE(part);
        std::string report;
        ASSERT_TRUE(ExitedWithZero(RunChild(part, report))) << report;
        EXPECT_NE(report.find("[buffered output]"), std::string::npos) << report;
        EXPECT_NE(report.find("[end handler]"), std::string::npos) << report;
        EXPECT_EQ(report.find("[destructor]"), std::string::npos) << report;
        EXPECT_EQ(report.find("[atexit handler]"), std::string::npos) << report;
    }
}

TEST(Process, EndClosesNoSocketUnderItsReaderAndKeepsTheSocketsLayer) {
    std::string report;
    ASSERT_TRUE(ExitedWithZero(RunChild("reader", report))) << report;
    EXPECT_EQ(report, "[buffered output][connection open][sockets][end handler]");
}

TEST(Process, EndsWithZeroWhileThreadsAreEnding) {
    for (int run = 0; run < 10; ++run) {
        std::string report;
        ASSERT_TRUE(ExitedWithZero(RunChild("busy", report))) << "child " << run << ": " << report;
    }
}

}  // namespace
