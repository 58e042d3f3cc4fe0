// The program's window as start-up makes it, and the message view's commands on it. Start-up
// runs once for the whole file, from a settings file that asks for a free port and an odd width.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/messages.h"
#include "app/startup.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/text_area.h"
#include "platform/interface_address.h"
#include "platform/resolver.h"
#include "platform/testing/scratch.h"
#include "platform/testing/user_folder_redirect.h"
#include "platform/testing/wait_until.h"
#include "receiver/incoming.h"
#include "receiver/quit_flag.h"

namespace {

// The saved outer size, as the fixture's settings file below holds it; the width is odd so that
// the layout test can get the odd client width it asserts on.
constexpr int32_t kWidth = 481;
constexpr int32_t kHeight = 600;

class MainWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Static, so the folder stays for the rest of the process, as the window and listener that
        // start-up made do.
        static ScratchFolder home;
        const std::string folder = home.path() + "/Harkenwire";
        std::filesystem::create_directory(folder);
        // Port 0, x 30, y 40, width 481, height 600 and not maximized, each line ended by CR LF as
        // a save writes it.
        ASSERT_TRUE(
            WriteFileBytes(folder + "/Harkenwire.txt", "0\r\n30\r\n40\r\n481\r\n600\r\n0\r\n"));
        // The redirect comes before start-up so that the settings start-up loads are the ones just
        // written.
        redirect_ = std::make_unique<UserFolderRedirect>(home.path());
        ASSERT_TRUE(OpenMainWindow());
    }
    // The listener that start-up began ends first, so that the end of the test program tears
    // nothing down under it.
    static void TearDownTestSuite() {
        QuitFlag(1);
        EXPECT_TRUE(WaitUntil([] { return !ThreadRunning(serverThread); }, 10'000));
        // The user's folder is given back only after the wait for the listener.
        redirect_.reset();
    }

    // Only the view is emptied; records still queued stay queued.
    void SetUp() override { ClearMessages(); }

    // Queues a record of one line as a connection thread would.
    static void Queue(int32_t ip, const std::string& message) {
        // Each entry of ends is the offset where a line of text ends; one entry at the text's size
        // makes the whole message a single line.
        Incoming record{ip, message, {static_cast<uint32_t>(message.size())}};
        AddIncoming(record);
    }

    static std::unique_ptr<UserFolderRedirect> redirect_;
};

std::unique_ptr<UserFolderRedirect> MainWindowTest::redirect_;

struct Rectangle {
    int32_t x, y, width, height;
    bool operator==(const Rectangle&) const = default;
};

Rectangle GadgetRectangle(Gadget* gadget) {
    return {GadgetX(gadget), GadgetY(gadget), GadgetWidth(gadget), GadgetHeight(gadget)};
}

// GoogleTest finds this by argument lookup and uses it to print a Rectangle when a comparison
// fails.
void PrintTo(const Rectangle& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

TEST_F(MainWindowTest, OpensAtTheSavedRectangle) {
    EXPECT_EQ(WindowX(window), 30);
    EXPECT_EQ(WindowY(window), 40);
    EXPECT_EQ(WindowWidth(window), kWidth);
    EXPECT_EQ(WindowHeight(window), kHeight);
    EXPECT_EQ(WindowMaximized(window), 0);
}

TEST_F(MainWindowTest, PlacesTheTextAreaAboveTwoButtons) {
    const int32_t w = ClientWidth(window);
    const int32_t h = ClientHeight(window);
    // With a client width of 465, for example, both buttons are 232 wide and the exit button
    // starts at 232, so column 464 is left uncovered.
    ASSERT_EQ(w % 2, 1) << "the fixture wants an odd client width";
    // 40 is the button row's height; the text area takes everything above it.
    EXPECT_EQ(GadgetRectangle(textArea), (Rectangle{0, 0, w, h - 40}));
    EXPECT_EQ(GadgetRectangle(clearButton), (Rectangle{0, h - 40, w / 2, 40}));
    // Each button is w / 2 wide: with an odd width the rightmost column stays uncovered.
    EXPECT_EQ(GadgetRectangle(exitButton), (Rectangle{w / 2, h - 40, w / 2, 40}));
}

TEST_F(MainWindowTest, ShowIncomingAppendsQueuedRecordsInOrder) {
    // 10 goes in the top octet and 7 in the lowest, so the sender shows as 10.0.0.7.
    const int32_t first = (10 << 24) | 7;
    // The top bit is set, so as an int32_t this is negative; the dotted form reads it unsigned,
    // giving 192.168.1.20.
    const int32_t second = static_cast<int32_t>(0xC0A80114u);
    Queue(first, "one");
    Queue(second, "two\tcolumns");
    Queue(first, "thr\xE9\xFF");  // Bytes above 127 are the characters of the same code.

    // Three short records are far below a quarter of kDrainChars, so the drain reports kSome
    // rather than kBehind.
    EXPECT_EQ(ShowIncoming(), Drained::kSome);

    EXPECT_EQ(TextAreaText(textArea),
              u"[From 10.0.0.7]\tone\n[From 192.168.1.20]\ttwo\tcolumns\n[From "
              u"10.0.0.7]\tthr\u00E9\u00FF\n");
    // Once everything is drained, the queue's record count and its cost are both back to zero.
    const IncomingLoad load = IncomingLoadNow();
    EXPECT_EQ(load.records, 0u);
    EXPECT_EQ(load.cost, 0);
}

TEST_F(MainWindowTest, EveryLineOfARecordIsShownWithItsSender) {
    // The two-byte UTF-8 case is not decoded: each byte becomes the character of the same code.
    const struct {
        std::vector<std::string> lines;  // One record's, from 10.0.0.7.
        std::u16string shown;
    } cases[] = {
        {{"abc"}, u"[From 10.0.0.7]\tabc\n"},  // 20 characters.
        // Tabs inside the message stay as they are; only one is added after the bracket.
        {{"a\tb\t"}, u"[From 10.0.0.7]\ta\tb\t\n"},
        {{"\xC3\xA9"}, u"[From 10.0.0.7]\t\u00C3\u00A9\n"},
        {{"one", "two", std::string(300, 'l')},
         u"[From 10.0.0.7]\tone\n[From 10.0.0.7]\ttwo\n[From 10.0.0.7]\t" +
             std::u16string(300, u'l') + u"\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty view, so the comparison sees only that case's lines.
        ClearMessages();
        Incoming record{(10 << 24) | 7, {}, {}};
        // For {"one", "two", 300 l's}, text becomes "onetwo" followed by the l's, and ends becomes
        // {3, 6, 306}: three lines, each shown with its own prefix.
        for (const std::string& line : c.lines) {
            record.text += line;
            record.ends.push_back(static_cast<uint32_t>(record.text.size()));
        }
        AddIncoming(record);
        EXPECT_EQ(ShowIncoming(), Drained::kSome);
        EXPECT_EQ(TextAreaText(textArea), c.shown) << c.lines.front();
    }
}

// Text already in the view stays as it is when the drain finds nothing.
TEST_F(MainWindowTest, ShowIncomingOverAnEmptyQueueChangesNothing) {
    AddText(textArea, u"kept\n");
    EXPECT_EQ(ShowIncoming(), Drained::kNothing);
    EXPECT_EQ(TextAreaText(textArea), u"kept\n");
}

TEST_F(MainWindowTest, ALongBacklogIsShownOverSeveralTicks) {
    const std::string line(1000, 'x');
    // kDrainChars is 2'097'152, so this queues 2097 + 10 = 2107 lines of 1000 characters, about
    // ten more than one drain's bound takes.
    const int lines = static_cast<int>(kDrainChars / 1000) + 10;
    for (int i = 0; i < lines; ++i) Queue(1, line);

    // The first drain takes far more than a quarter of the bound, so it reports kBehind and leaves
    // the last few records queued.
    EXPECT_EQ(ShowIncoming(), Drained::kBehind);
    const size_t left = IncomingLoadNow().records;
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, 20u);

    // The second drain takes only about ten thousand characters, so it reports kSome.
    EXPECT_EQ(ShowIncoming(), Drained::kSome);
    const Text shown = TextAreaText(textArea);
    // Each record is one line, so the view holds one line feed per queued record.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), u'\n'), lines);
}

TEST_F(MainWindowTest, ClearEmptiesTheViewButNotTheQueue) {
    AddText(textArea, u"old\n");
    Queue(1, "waiting");

    ClearMessages();
    EXPECT_EQ(TextAreaText(textArea), u"");

    ShowIncoming();
    // Sender 1 has only its lowest octet set, so it shows as 0.0.0.1.
    EXPECT_EQ(TextAreaText(textArea), u"[From 0.0.0.1]\twaiting\n");
}

TEST_F(MainWindowTest, ServerIpIsADottedAddress) {
    const Text address = ServerIP();
    int dots = 0;
    for (char16_t c : address) {
        if (c == u'.') {
            ++dots;
        } else {
            EXPECT_TRUE(c >= u'0' && c <= u'9') << "unexpected character " << int(c);
        }
    }
    EXPECT_EQ(dots, 3);
}

TEST_F(MainWindowTest, ServerIpIsTheNetworkAddressWhenTheNameGivesLoopback) {
    // The same chain of lookups that ServerIP makes; when it gives an address that is not
    // local-only, ServerIP returns that address, and there is nothing here to check.
    const int32_t resolved = HostIp(HostName(HostIp(u"127.0.0.1", 0)), 0);
    if (!IsLocalOnlyIp(resolved)) GTEST_SKIP() << "the loopback's name resolves elsewhere here";
    if (NetworkIp() == 0) GTEST_SKIP() << "this machine has no usable IPv4 interface";
    EXPECT_EQ(ServerIP(), DottedIp(NetworkIp()));
    EXPECT_NE(ServerIP().substr(0, 4), u"127.");
}

TEST_F(MainWindowTest, AnEmptyTickKeepsTheSelectionAndALineDropsIt) {
    AddText(textArea, u"first line\nsecond line\n");
    // Start 6, length 4 selects "line" in "first line".
    SelectText(textArea, 6, 4);

    HandleEvent(TimerTick);
    EXPECT_EQ(SelectedText(textArea), u"line");

    Queue(1, "new");
    // Appending the queued line drops the selection.
    HandleEvent(TimerTick);
    EXPECT_EQ(SelectedText(textArea), u"");
}

// The shown records kept for reuse tell whether a tick took the moment as quiet: the release
// that a quiet moment brings frees them.
TEST_F(MainWindowTest, OnlyAWholePeriodWithNothingIsAQuietMoment) {
    enum Tick { kLine, kEmpty };
    const struct {
        const char* name;
        std::vector<Tick> ticks;
        bool released;
    } cases[] = {
        {"one empty tick after lines", {kLine, kEmpty}, false},
        {"two empty ticks after lines", {kLine, kEmpty, kEmpty}, true},
        {"lines between empty ticks", {kLine, kEmpty, kLine, kEmpty}, false},
        {"lines, then two empty ticks", {kEmpty, kLine, kEmpty, kEmpty}, true},
    };
    // lastTickEmpty carries over from case to case; a line tick sets it false, so each result
    // depends only on the ticks after a case's last line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Tick tick : c.ticks) {
            if (tick == kLine) Queue(1, "line");
            HandleEvent(TimerTick);
        }
        // ReleaseShownMemory begins by freeing the spare records, so no spares left means the tick
        // took the moment as quiet.
        EXPECT_EQ(IncomingLoadNow().spares == 0, c.released);
        // Frees any spares left, so the next case starts with none.
        FreeSpareIncoming();
    }
}

TEST_F(MainWindowTest, ClearMessagesButtonEmptiesTheView) {
    AddText(textArea, u"old\n");
    // Pending events are dropped first, so the action waited for comes from this click.
    DropEvents();
    ClickButton(clearButton);
    ASSERT_EQ(WaitEventOfKind(GadgetAction, 2000, clearButton), GadgetAction);
    HandleEvent(GadgetAction);
    EXPECT_EQ(TextAreaText(textArea), u"");
}

TEST_F(MainWindowTest, TheMenuCopiesTheSelection) {
    AddText(textArea, u"copy me please\n");
    // Start 5, length 2 selects "me"; the clipboard holds something else first, so a copy that
    // does nothing fails the check.
    SelectText(textArea, 5, 2);
    SetClipboardText(u"before");
    DropEvents();

    // A right click keeps the selection and opens the menu on release.
    RightClickTextArea(textArea, 5, 5);
    ASSERT_EQ(WaitEventOfKind(GadgetMenu, 2000), GadgetMenu);
    // Set before HandleEvent opens the popup; item 0 is "Copy selected text", the first item
    // start-up adds to the menu.
    ChooseInNextPopup(0);
    HandleEvent(GadgetMenu);
    ASSERT_EQ(WaitEventOfKind(MenuAction, 2000), MenuAction);
    HandleEvent(MenuAction);

    EXPECT_EQ(ClipboardText(), u"me");
}

}  // namespace
