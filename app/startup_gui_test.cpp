// Start-up from a settings file whose window is too low for the button row: the gadgets' layout
// starts from the rectangles that start-up worked out, so they fit once the window is larger.
// Start-up runs once for the whole file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_window.h"
#include "app/startup.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/rect.h"
#include "platform/testing/scratch.h"
#include "platform/testing/user_folder_redirect.h"
#include "platform/testing/wait_until.h"
#include "receiver/quit_flag.h"

namespace {

TEST(StartUp, AClientAreaLowerThanTheButtonRowLaysOutRightOnceEnlarged) {
    ScratchFolder home;
    const std::string folder = home.path() + "/Harkenwire";
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(WriteFileBytes(folder + "/Harkenwire.txt", "0\r\n20\r\n20\r\n300\r\n50\r\n0\r\n"));
    const UserFolderRedirect redirect(home.path());
    ASSERT_TRUE(OpenMainWindow());
    ASSERT_LT(ClientHeight(window), 40) << "the case needs a client area under 40 pixels high";
    const int32_t w0 = ClientWidth(window);

    for (const int32_t height : {400, 100, 300}) {
        ResizeWindow(window, 300, height);
        const int32_t w = ClientWidth(window);
        const int32_t h = ClientHeight(window);
        SCOPED_TRACE(testing::Message() << "client area " << w << " x " << h);
        ASSERT_GE(h, 40);
        const int32_t split = w * (w0 / 2) / w0;
        EXPECT_EQ(Placed(textArea), (Rect{0, 0, w, h - 40}));
        EXPECT_EQ(Placed(clearButton), (Rect{0, h - 40, split, 40}));
        EXPECT_EQ(Placed(exitButton), (Rect{split, h - 40, w - w0 % 2 - split, 40}));
    }

    // The listener that start-up began ends first, so that the end of the test program tears
    // nothing down under it.
    QuitFlag(1);
    EXPECT_TRUE(WaitUntil([] { return !ThreadRunning(serverThread); }, 10'000));
}

}  // namespace
