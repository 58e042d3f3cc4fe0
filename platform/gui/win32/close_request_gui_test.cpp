// Taking the console's requests to end the program: once, for a window. (Wine delivers no
// console Ctrl+C to a program, so what a request does is checked on the session's end, in
// session_end_gui_test.)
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
