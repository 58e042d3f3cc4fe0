/*
 * Tests the POSIX file layer on real files made through the FileTest fixture: what FileType and
 * OpenRead make of links and pipes, what a committed replacement holds and which mode it gets, and
 * that a write refused for size leaves the old file whole with no temporary beside it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testing/file_test_folder.h"

namespace {

namespace fs = std::filesystem;

TEST_F(FileTest, TypeTellsFilesFromFoldersAndOthers) {
    Write("file", "x");
    fs::create_directory(Path("folder"));
    fs::create_symlink(Path("file"), Path("link"));
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);

    EXPECT_EQ(FileType(PathText("missing")), FileNone);
    EXPECT_EQ(FileType(PathText("file")), FileRegular);
    EXPECT_EQ(FileType(PathText("folder")), FileFolder);
    // stat follows the link, so a link to a regular file counts as regular.
    EXPECT_EQ(FileType(PathText("link")), FileRegular);
    EXPECT_EQ(FileType(PathText("pipe")), FileNone);
    EXPECT_EQ(FileType(PathText("file/below")), FileNone);
}

TEST_F(FileTest, OpenReadRefusesWhatIsNoRegularFile) {
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);

    EXPECT_EQ(OpenRead(PathText("missing")), nullptr);
    EXPECT_EQ(OpenRead(PathText("folder")), nullptr);
    // O_NONBLOCK lets the open of a pipe with no writer return at once, and the fstat check then
    // turns it away.
    EXPECT_EQ(OpenRead(PathText("pipe")), nullptr);  // Refused at once, not waited on.
}

TEST_F(FileTest, CommitReplacesTheFileWithLowBytesAndCrLf) {
    Write("settings", "old content\r\n");
    // Only the folder's permissions decide a rename, so a read-only target is still replaced.
    fs::permissions(Path("settings"), fs::perms::owner_read);

    FileStream* stream = OpenReplacement(PathText("settings"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Read("settings"), "old content\r\n");  // Untouched until the commit.
    EXPECT_TRUE(WriteLine(stream, u"8088"));
    EXPECT_TRUE(WriteLine(stream, u""));
    // U+0141 keeps 0x41, "A", and U+00FF keeps 0xff, which gives the bytes expected below.
    EXPECT_TRUE(WriteLine(stream, u"\u0141\u00ff-"));  // Only the low byte of each character.
    ASSERT_TRUE(CommitReplacement(stream));

    EXPECT_EQ(Read("settings"), "8088\r\n\r\nA\xff-\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings"});
    // A fresh file, writable again, with the mode a newly created file gets.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(Path("settings")).permissions()), 0666 & ~mask);
}

// Lowers the process's file size limit for one test, so that writes fail as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);  // The write fails instead of killing us.
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

struct WriteFailureCase {
    const char* name;
    Text line;  // Written twice.
    bool lineRefused;
};

TEST_F(FileTest, WriteErrorsKeepTheOldFileWhole) {
    // With the limit at 8 bytes, two lines of 12 bytes stay in the stream's buffer, so WriteLine
    // reports success and the refusal first shows at CommitReplacement's flush; a line of 131074
    // bytes goes past the buffer, so fwrite itself meets the limit.
    const WriteFailureCase cases[] = {
        {"failure seen at the commit", u"0123456789", false},
        {"failure seen by WriteLine", Text(1 << 17, u'9'), true},
    };
    const std::string old = "8088\r\n100\r\n50\r\n480\r\n640\r\n0\r\n";
    for (const WriteFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("settings", old);
        bool allWritten = true;
        {
            const FileSizeLimit limit(8);
            FileStream* stream = OpenReplacement(PathText("settings"));
            ASSERT_NE(stream, nullptr);
            allWritten = WriteLine(stream, c.line);
            // allWritten stands last so that the second WriteLine runs even when the first has
            // failed.
            allWritten = WriteLine(stream, c.line) && allWritten;
            EXPECT_FALSE(CommitReplacement(stream));
        }
        EXPECT_EQ(allWritten, !c.lineRefused);
        EXPECT_EQ(Read("settings"), old);
        EXPECT_EQ(Names(), std::vector<std::string>{"settings"});
    }
}

}  // namespace
