#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/scratch.h"
#include "platform/testing/user_folder_redirect.h"
#include "platform/user_folder.h"

namespace {

namespace fs = std::filesystem;

// Returns the path's characters as Text: UTF-16, as the system gives them.
Text PathText(const fs::path& path) {
    const std::wstring wide = path.wstring();
    return TextFromWide(wide.c_str());
}

TEST(UserFolder, IsTheRoamingApplicationDataFolder) {
    const char* appData = std::getenv("APPDATA");  // Set by Windows for every user's session.
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(UserConfigFolder(), PathText(appData));
}

TEST(UserFolder, FollowsTheUsersChoiceMakesTheFolderAndKeepsUtf16) {
    const ScratchFolder scratch;
    const fs::path cases[] = {
        fs::path(scratch.path()) / "Roaming",
        fs::path(scratch.path()) / L"\u0141\u00f3d\u017a" /
            L"\u65e5\u672c",  // Parents missing too.
    };
    for (const fs::path& folder : cases) {
        SCOPED_TRACE(testing::Message() << folder);
        const UserFolderRedirect redirect(folder);
        EXPECT_EQ(UserConfigFolder(), PathText(folder));
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

}  // namespace
