// The system's requests to end the program, as the main window sees them: the first signal is
// one close request of the window; later ones (other than a second SIGINT, which ends the
// process and is tested end to end) add nothing.
#include "platform/gui/close_request.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/gui/events.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/gui/testing/event_wait.h"

namespace {

constexpr int kSettleMs = 2000;
// Long enough for a posted request to reach the main thread's queue many times over.
constexpr int kQuietMs = 300;

TEST(CloseRequestTest, FirstSignalIsOneCloseRequestOfTheWindowAndLaterOnesAddNothing) {
    Gadget* window = CreateWindow(u"Harkenwire", 10, 10, 300, 200);
    ASSERT_TRUE(TakeCloseRequests(window));
    DropEvents();

    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    ASSERT_EQ(WaitEventOfKind(WindowClose, kSettleMs), WindowClose);
    EXPECT_EQ(EventSource(), window);
    EXPECT_EQ(EventData(), 0);
    EXPECT_TRUE(GadgetWidget(window)->isVisible());

    ASSERT_EQ(kill(getpid(), SIGHUP), 0);
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    EXPECT_EQ(WaitEventOfKind(WindowClose, kQuietMs), 0);
}

}  // namespace
