/*
 * Tests the file layer through file.h alone, on every system: MakeFolder and backslashed paths,
 * ReadLine's rules across chunk edges and past the end, and replacements that are made, abandoned,
 * refused, fail at the rename or clear away the stale temporaries of ended processes.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/file_test_folder.h"
#include "platform/testing/process_ids.h"

namespace {

namespace fs = std::filesystem;

TEST_F(FileTest, MakeFolderMakesOneFolderAndTurnsBackslashes) {
    Write("file", "x");
    fs::create_directory(Path("existing"));

    EXPECT_TRUE(MakeFolder(PathText("new")));
    EXPECT_TRUE(fs::is_directory(Path("new")));
    // The system refuses to make a folder that is there already, yet MakeFolder succeeds, since it
    // only checks the type afterwards.
    EXPECT_TRUE(MakeFolder(PathText("existing")));
    EXPECT_FALSE(MakeFolder(PathText("file")));
    // Only one level is made: with no parent the system refuses and nothing appears.
    EXPECT_FALSE(MakeFolder(PathText("no/parent")));
    EXPECT_FALSE(fs::exists(Path("no")));

    EXPECT_TRUE(MakeFolder(PathText("new") + u"\\inner"));
    EXPECT_TRUE(fs::is_directory(Path("new/inner")));
    EXPECT_EQ(FileType(PathText("new") + u"\\inner"), FileFolder);
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<Text> lines;  // The first lines read, in order.
};

TEST_F(FileTest, ReadLineFollowsTheReadingRules) {
    // "no length limit" puts 3 MiB, 768 chunks of 4096 bytes, in one line; in "CR LF split" the
    // 4095 digits and the CR fill the first chunk exactly and the LF opens the second, ending that
    // line without adding an empty one.
    const LinesCase cases[] = {
        {"CR LF and LF alone", "a\r\nb\nc", {u"a", u"b", u"c", u""}},
        {"CR anywhere is dropped", "1\r2\r\r\n\r", {u"12", u"", u""}},
        {"NUL ends a line", std::string("x\0y\n", 4), {u"x", u"y", u""}},
        {"empty file", "", {u"", u"", u""}},
        {"empty lines", "\n\n", {u"", u"", u""}},
        {"bytes are characters", "\xff\xe9\x80\n", {u"\u00ff\u00e9\u0080", u""}},
        {"no length limit", std::string(3 << 20, '7') + "\n8", {Text(3 << 20, u'7'), u"8", u""}},
        {"CR LF split between reads",
         std::string(4095, '5') + "\r\n6",
         {Text(4095, u'5'), u"6", u""}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("lines", c.bytes);
        FileStream* stream = OpenRead(PathText("lines"));
        ASSERT_NE(stream, nullptr);
        // Past the end each ReadLine returns empty Text, because every read of the file gives no
        // bytes; so the cases list more reads than lines.
        for (const Text& expected : c.lines) EXPECT_EQ(ReadLine(stream), expected);
        CloseFile(stream);
    }
}

TEST_F(FileTest, ReplacementMakesAMissingFileAndTurnsBackslashes) {
    fs::create_directory(Path("folder"));
    FileStream* stream = OpenReplacement(PathText("folder") + u"\\new");
    ASSERT_NE(stream, nullptr);
    WriteLine(stream, u"1");
    ASSERT_TRUE(CommitReplacement(stream));
    EXPECT_EQ(Read("folder/new"), "1\r\n");
}

TEST_F(FileTest, AbandonLeavesTheOldFile) {
    Write("settings", "old");
    FileStream* stream = OpenReplacement(PathText("settings"));
    ASSERT_NE(stream, nullptr);
    WriteLine(stream, u"new");
    AbandonReplacement(stream);
    EXPECT_EQ(Read("settings"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings"});
}

TEST_F(FileTest, NoReplacementOfAFolderOrInAMissingFolder) {
    fs::create_directory(Path("folder"));
    // FileType says folder, so nothing is opened; in a missing folder the create fails with no
    // name clash, so no other name is tried.
    EXPECT_EQ(OpenReplacement(PathText("folder")), nullptr);
    EXPECT_EQ(OpenReplacement(PathText("missing/file")), nullptr);
    EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(Path("folder")));
}

TEST_F(FileTest, AReplacementRemovesTheTemporaryFilesOfProcessesThatNoLongerRun) {
    const std::string impossible = std::to_string(ImpossibleProcessId());
    const std::string gone = "settings." + impossible + "-";
    const OtherProcess otherProcess;
    ASSERT_NE(otherProcess.Id(), 0);
    const std::string running = "settings." + std::to_string(otherProcess.Id()) + "-";
    const std::string mine = "settings." + std::to_string(OwnProcessId()) + "-";
    // Per these cases, only the target's name, a dot, a process id, a dash, a serial and ".tmp"
    // make a replacement name, removed only once its process has ended.
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {gone + "0.tmp", false},
        {gone + "17.tmp", false},
        {running + "0.tmp", true},  // May still be written.
        {mine + "250.tmp", true},
        {"other." + impossible + "-0.tmp", true},  // Another file's.
        {"settings." + impossible + ".tmp", true},
        {"settings.x" + impossible + "-0.tmp", true},
        {gone + "0.tmp.old", true},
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

TEST_F(FileTest, FailedRenameRemovesTheTemporary) {
    FileStream* stream = OpenReplacement(PathText("target"));
    ASSERT_NE(stream, nullptr);
    WriteLine(stream, u"1");
    fs::create_directory(Path("target"));  // A folder took the file's place meanwhile.
    // Renaming a file over a folder fails, so CommitReplacement returns false and deletes the
    // temporary, leaving only the folder.
    EXPECT_FALSE(CommitReplacement(stream));
    EXPECT_EQ(Names(), std::vector<std::string>{"target"});
    EXPECT_TRUE(fs::is_directory(Path("target")));
}

}  // namespace
