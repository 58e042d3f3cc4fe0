#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testing/file_test_folder.h"

namespace {

namespace fs = std::filesystem;

// A process other than this one that runs for as long as the test: a copy of this program,
// made suspended so that it never runs, and ended when the test is done.
class OtherProcess {
  public:
    OtherProcess() {
        wchar_t self[MAX_PATH];
        if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (CreateProcessW(self, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                           nullptr, &startup, &process_)) {
            CloseHandle(process_.hThread);
        }
    }
    ~OtherProcess() {
        if (process_.hProcess == nullptr) return;
        TerminateProcess(process_.hProcess, 0);
        CloseHandle(process_.hProcess);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // 0 when it could not be started.
    DWORD Id() const { return process_.dwProcessId; }

  private:
    PROCESS_INFORMATION process_{};
};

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

TEST_F(FileTest, AReplacementRemovesTheTemporaryFilesOfProcessesThatNoLongerRun) {
    // Process ids are multiples of 4 far below this one.
    const std::string gone = "settings.99999997-";
    const OtherProcess otherProcess;
    const DWORD other = otherProcess.Id();
    ASSERT_NE(other, 0u);
    const std::string running = "settings." + std::to_string(other) + "-";
    const std::string mine = "settings." + std::to_string(GetCurrentProcessId()) + "-";
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {gone + "0.tmp", false},
        {gone + "17.tmp", false},
        {running + "0.tmp", true},  // May still be written.
        {mine + "250.tmp", true},
        {"other.99999997-0.tmp", true},  // Another file's.
        {"settings.99999997.tmp", true},
        {"settings.x99999997-0.tmp", true},
        {"settings.99999997-0.tmp.old", true},
        {"settings.-0.tmp", true},
    };
    Write("settings", "old");
    for (const auto& c : cases) Write(c.name, "partial");

    FileStream* stream = OpenReplacement(PathText("settings"));
    ASSERT_NE(stream, nullptr);
    WriteLine(stream, u"new");
    ASSERT_TRUE(CommitReplacement(stream));

    for (const auto& c : cases) EXPECT_EQ(fs::exists(Path(c.name)), c.stays) << c.name;
    EXPECT_EQ(Read("settings"), "new\r\n");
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
