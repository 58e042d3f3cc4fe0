// Taking the system's requests to end the program, on whichever system is built: once, for a
// window. What a request then does is the system's own (close_request_host_gui_test on Linux,
// session_end_gui_test on Windows).
#include "platform/gui/close_request.h"

#include <gtest/gtest.h>

#include "platform/gui/gadgets.h"

namespace {

TEST(CloseRequestTest, TakenOnceForAWindowOnly) {
    EXPECT_FALSE(TakeCloseRequests(nullptr));
    Gadget* menu = CreateMenu(u"Clipboard", 0, nullptr);
    EXPECT_FALSE(TakeCloseRequests(menu));
    Gadget* window = CreateWindow(u"Harkenwire", 10, 10, 300, 200);
    ASSERT_TRUE(TakeCloseRequests(window));
    EXPECT_FALSE(TakeCloseRequests(window));
}

}  // namespace
