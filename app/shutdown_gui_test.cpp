// The exit sequence, each run in a child process since it ends the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/gui/text_area.h"
#include "platform/process.h"
#include "platform/testing/scratch.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/user_folder_redirect.h"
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

// Matches what Report wrote: the text and the listener's state exactly, and an elapsed time in
// [minMs, maxMs]. (A matcher rather than a regular expression: Windows' GoogleTest has only the
// simple ones.)
class ReportIs : public testing::MatcherInterface<const std::string&> {
  public:
    ReportIs(std::string start, uint32_t minMs, uint32_t maxMs)
        : start_(std::move(start)), minMs_(minMs), maxMs_(maxMs) {}

    bool MatchAndExplain(const std::string& output,
                         testing::MatchResultListener* listener) const override {
        const size_t at = output.find(start_);
        if (at == std::string::npos) return false;
        const unsigned long elapsed =
            std::strtoul(output.c_str() + at + start_.size(), nullptr, 10);
        *listener << "elapsed " << elapsed << " ms";
        return elapsed >= minMs_ && elapsed <= maxMs_;
    }
    void DescribeTo(std::ostream* out) const override {
        *out << "has \"" << start_ << "\" then " << minMs_ << " to " << maxMs_ << " ms";
    }

  private:
    std::string start_;
    uint32_t minMs_;
    uint32_t maxMs_;
};

// A deadline generous enough for a loaded machine.
constexpr uint32_t kDeadlineMs = 59'999;

testing::Matcher<const std::string&> Reported(const std::string& start, uint32_t minMs) {
    return testing::MakeMatcher(new ReportIs(start, minMs, kDeadlineMs));
}

// Set in the environment of the child that runs the exit sequence. The child runs the test
// again from its start, and ends the way the program does, without destructors: it uses the
// folder that the test has redirected the user's folder to, and makes and changes nothing that
// would need undoing.
constexpr char kChildVariable[] = "HARKENWIRE_SHUTDOWN_CHILD";

class ShutdownTest : public testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (std::getenv(kChildVariable) != nullptr) return;
        home_ = std::make_unique<ScratchFolder>();
        std::filesystem::create_directory(home_->path() + "/Harkenwire");
        // Seven lines: the six that a save writes show that it happened.
        ASSERT_TRUE(
            WriteFileBytes(settingsFile(), "0\r\n10\r\n20\r\n400\r\n300\r\n0\r\nextra\r\n"));
        redirect_ = std::make_unique<UserFolderRedirect>(home_->path());
        SetEnvironment(kChildVariable, "1");
    }

    void TearDown() override {
        SetEnvironment(kChildVariable, nullptr);
        redirect_.reset();
    }

    std::string settingsFile() const { return home_->path() + "/Harkenwire/Harkenwire.txt"; }

    // The lines of the settings file.
    size_t SavedLines() const {
        const std::string saved = ReadFileBytes(settingsFile());
        return static_cast<size_t>(std::count(saved.begin(), saved.end(), '\n'));
    }

    // In the child: opens the window as start-up does, then runs the exit sequence.
    // With an idle client, a connection thread waits for a line that never comes, so the
    // listener cannot finish its final wait.
    void OpenAndShutDown(bool idleClient) {
        if (!OpenMainWindow()) std::abort();
        AddText(textArea, u"before");
        if (!WaitUntil([] { return ListeningPort() != 0; }, 5000)) std::abort();
        if (idleClient) {
            client_ = std::make_unique<LoopbackClient>(ListeningPort());
            const bool accepted = WaitUntil([] { return ConnectionCount() > 0; }, 5000);
            if (!client_->Connected() || !accepted) std::abort();
        }
        AtProcessEnd(Report);
        shutdownStart = MilliSecs();
        Shutdown();
    }

    // The parent's; the child has none.
    std::unique_ptr<ScratchFolder> home_;
    std::unique_ptr<UserFolderRedirect> redirect_;
    std::unique_ptr<LoopbackClient> client_;  // The child's, open until the process ends.
};

TEST_F(ShutdownTest, WithoutConnectionsEndsAsSoonAsTheListenerHasWithStatusZero) {
    // The wait ends because the listener has ended, not at the bound.
    EXPECT_EXIT(OpenAndShutDown(false), testing::ExitedWithCode(0),
                Reported("text=<before\nExiting...\n> listener=ended elapsed=", 0));
    EXPECT_EQ(ReadFileBytes(settingsFile()).substr(0, 3), "0\r\n");
    EXPECT_EQ(SavedLines(), 6u);
}

TEST_F(ShutdownTest, AnIdleConnectionDelaysTheEndByTheBoundOnly) {
    // The listener still waits for the idle connection when the bound ends the wait.
    EXPECT_EXIT(OpenAndShutDown(true), testing::ExitedWithCode(0),
                Reported("text=<before\nExiting...\n> listener=running elapsed=", kExitWaitMs));
    // The settings are saved all the same.
    EXPECT_EQ(SavedLines(), 6u);
}

}  // namespace
