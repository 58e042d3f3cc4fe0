#include <gtest/gtest.h>
#include <winsock2.h>

#include <string>

#include "platform/process.h"
#include "platform/testing/child_process.h"

namespace {

// Reports whether a socket can be made, which needs Winsock started.
void ReportSockets() {
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    WriteStandardOutput(probe != INVALID_SOCKET ? "[sockets]" : "[no sockets]");
    if (probe != INVALID_SOCKET) closesocket(probe);
}

// The child's part, before the tests' main has prepared the process.
const bool child = [] {
    if (ChildPart() != nullptr) {
        ReportSockets();
        InitProcess();
        ReportSockets();
        EndProcess();
    }
    return false;
}();

TEST(Process, InitStartsTheSocketsLayer) {
    std::string report;
    ASSERT_TRUE(ExitedWithZero(RunChild("sockets", report))) << report;
    EXPECT_EQ(report, "[no sockets][sockets]");
}

}  // namespace
