// The exit sequence, each run in a child process since it ends the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/gui/text_area.h"
#include "platform/testing/scratch.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"
#include "receiver/listener.h"

namespace {

uint32_t shutdownStart = 0;

// Runs as the process ends: tells the parent what the text area held, whether the listener had
// ended, and how long the exit took.
void Report() {
    const bool listening = serverThread != nullptr && ThreadRunning(serverThread);
    std::fprintf(stderr, "text=<%s> listener=%s elapsed=%ums\n",
                 Latin1Bytes(TextAreaText(textArea)).c_str(), listening ? "running" : "ended",
                 static_cast<unsigned>(MilliSecs() - shutdownStart));
}

// Matches an elapsed time from the bound (3000 ms) to a deadline generous enough for a loaded
// machine (59,999 ms): the exit waited for the bound, however late it ended.
constexpr const char* kBoundToDeadline = "([3-9][0-9]{3}|[1-5][0-9]{4})ms";
// Matches any elapsed time up to the same deadline.
constexpr const char* kWithinDeadline = "([0-9]{1,4}|[1-5][0-9]{4})ms";

class ShutdownTest : public testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        std::filesystem::create_directory(home_.path() + "/Harkenwire");
        ASSERT_TRUE(WriteFileBytes(settingsFile(), "0\r\n10\r\n20\r\n400\r\n300\r\n0\r\n"));
    }

    std::string settingsFile() const { return home_.path() + "/Harkenwire/Harkenwire.txt"; }

    // In the child: opens the window as start-up does, then runs the exit sequence.
    // With an idle client, a connection thread waits for a line that never comes, so the
    // listener cannot finish its final wait.
    void OpenAndShutDown(bool idleClient) {
        SetEnvironment("XDG_CONFIG_HOME", home_.path().c_str());
        if (!OpenMainWindow()) std::abort();
        AddText(textArea, u"before");
        std::vector<int32_t> ports;
        if (!WaitUntil([&] { return !(ports = ListeningPorts()).empty(); }, 5000)) std::abort();
        if (idleClient) {
            client_ = std::make_unique<LoopbackClient>(ports[0]);
            const bool accepted = WaitUntil([] { return ConnectionCount() > 0; }, 5000);
            if (!client_->Connected() || !accepted) std::abort();
        }
        std::at_quick_exit(Report);
        shutdownStart = MilliSecs();
        Shutdown();
    }

    ScratchFolder home_;
    std::unique_ptr<LoopbackClient> client_;  // Open until the process ends.
};

TEST_F(ShutdownTest, WithoutConnectionsEndsAsSoonAsTheListenerHasWithStatusZero) {
    // The wait ends because the listener has ended, not at the bound.
    EXPECT_EXIT(
        OpenAndShutDown(false), testing::ExitedWithCode(0),
        std::string("text=<before\nExiting...\n> listener=ended elapsed=") + kWithinDeadline);
    EXPECT_EQ(ReadFileBytes(settingsFile()).substr(0, 3), "0\r\n");
}

TEST_F(ShutdownTest, AnIdleConnectionDelaysTheEndByTheBoundOnly) {
    // The listener still waits for the idle connection when the bound ends the wait.
    EXPECT_EXIT(
        OpenAndShutDown(true), testing::ExitedWithCode(0),
        std::string("text=<before\nExiting...\n> listener=running elapsed=") + kBoundToDeadline);
    // The settings are saved all the same.
    const std::string saved = ReadFileBytes(settingsFile());
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 6);
}

}  // namespace
