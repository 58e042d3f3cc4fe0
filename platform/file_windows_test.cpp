#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testing/file_test_folder.h"

namespace {

namespace fs = std::filesystem;

TEST_F(FileTest, TypeTellsFilesFromFoldersAndDevices) {
    Write("file", "x");
    fs::create_directory(Path("folder"));

    EXPECT_EQ(FileType(PathText("missing")), FileNone);
    EXPECT_EQ(FileType(PathText("file")), FileRegular);
    EXPECT_EQ(FileType(PathText("folder")), FileFolder);
    EXPECT_EQ(FileType(PathText("file/below")), FileNone);
    EXPECT_EQ(FileType(PathText("folder") + u"\\"), FileFolder);
}

TEST_F(FileTest, OpenReadRefusesWhatIsNoRegularFile) {
    fs::create_directory(Path("folder"));

    EXPECT_EQ(OpenRead(PathText("missing")), nullptr);
    EXPECT_EQ(OpenRead(PathText("folder")), nullptr);
    EXPECT_EQ(OpenRead(u"NUL"), nullptr);  // A device, refused as a pipe is elsewhere.
}

TEST_F(FileTest, PathsAreUtf16) {
    // Neither name fits in 8 bits: the file layer gives the system the characters themselves.
    const Text folder = PathText("") + u"\u0141\u00f3d\u017a";
    ASSERT_TRUE(MakeFolder(folder));
    FileStream* stream = OpenReplacement(folder + u"\\\u65e5\u672c.txt");
    ASSERT_NE(stream, nullptr);
    WriteLine(stream, u"1");
    ASSERT_TRUE(CommitReplacement(stream));
    EXPECT_EQ(FileType(folder + u"\\\u65e5\u672c.txt"), FileRegular);
    EXPECT_TRUE(
        fs::is_regular_file(fs::path(Path("")) / L"\u0141\u00f3d\u017a" / L"\u65e5\u672c.txt"));
}

TEST_F(FileTest, CommitReplacesAReadOnlyFileWithLowBytesAndCrLf) {
    Write("settings", "old content\r\n");
    const std::wstring wide = fs::path(Path("settings")).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));

    FileStream* stream = OpenReplacement(PathText("settings"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Read("settings"), "old content\r\n");  // Untouched until the commit.
    EXPECT_TRUE(WriteLine(stream, u"8088"));
    EXPECT_TRUE(WriteLine(stream, u""));
    EXPECT_TRUE(WriteLine(stream, u"\u0141\u00ff-"));  // Only the low byte of each character.
    ASSERT_TRUE(CommitReplacement(stream));

    EXPECT_EQ(Read("settings"), "8088\r\n\r\nA\xff-\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings"});
    // A fresh file, writable again.
    EXPECT_EQ(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

// Windows does not rename over a file that is open: the old file stays whole, and nothing is
// left behind. (The program reads its file at start and writes it at exit, never both at once.)
TEST_F(FileTest, AFileOpenForReadingIsNotReplaced) {
    Write("settings", "old\r\n");
    FileStream* reading = OpenRead(PathText("settings"));
    ASSERT_NE(reading, nullptr);

    FileStream* stream = OpenReplacement(PathText("settings"));
    ASSERT_NE(stream, nullptr);
    WriteLine(stream, u"new");
    EXPECT_FALSE(CommitReplacement(stream));
    EXPECT_EQ(ReadLine(reading), u"old");
    CloseFile(reading);
    EXPECT_EQ(Read("settings"), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings"});
}

}  // namespace
