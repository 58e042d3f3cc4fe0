/*
 * Tests the window-system choice against fake probes, and the two real probes against missing and
 * live sockets. The table test gives ChooseWindowSystem probes that only read the current row's
 * flags, so each row is one path through it. The Wayland test binds a Unix socket in a scratch
 * folder and checks that a connection succeeds only while that socket listens.
 */
#include "platform/gui/qt/display.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/testing/scratch.h"

namespace {

// One row of the table: the QT_QPA_PLATFORM value, the answers of the X, Wayland and
// Wayland-plugin probes, and the expected choice. The platform is empty when the request is kept
// or no display is found.
struct ChoiceCase {
    const char* what;
    const char* requested;
    bool x;
    bool wayland;
    bool waylandPlugin;
    bool usable;
    const char* platform;
};

TEST(Display, XComesFirstThenWaylandElseNoDisplay) {
    const ChoiceCase cases[] = {
        {"X only", "", true, false, true, true, "xcb"},
        {"XWayland beside Wayland", "", true, true, true, true, "xcb"},
        {"Wayland without X", "", false, true, true, true, "wayland"},
        {"Wayland without its plugin", "", false, true, false, false, ""},
        {"nothing", "", false, false, true, false, ""},
        {"offscreen asked for", "offscreen", false, false, true, true, ""},
        {"offscreen asked for, X there too", "offscreen", true, true, true, true, ""},
        {"xcb asked for, X there", "xcb", true, false, true, true, ""},
        {"xcb asked for, no X", "xcb", false, true, true, false, ""},
        {"wayland asked for, no compositor", "wayland", true, false, true, false, ""},
        {"wayland-egl asked for", "wayland-egl", false, true, true, true, ""},
        {"a list, the second can start", "wayland;xcb", true, false, true, true, ""},
        {"a list, none can start", "wayland;xcb", false, false, true, false, ""},
        {"options after the name", "xcb:foo=1", true, false, true, true, ""},
        {"an empty entry", ";", false, false, true, false, ""},
    };
    // Trace of "a list, the second can start": "wayland" fails because wayland is false, ";" is
    // found, then "xcb" passes because x is true, giving {true, ""}. For ";", the first entry ""
    // cannot start, and neither can the empty rest that follows it.
    for (const ChoiceCase& c : cases) {
        // The plugin probe reports every platform but "wayland" as installed, so waylandPlugin is
        // the only way a row can lack a plugin.
        const DisplayProbes probes{
            [&] { return c.x; },
            [&] { return c.wayland; },
            [&](std::string_view name) { return name != "wayland" || c.waylandPlugin; },
        };
        const WindowSystemChoice choice = ChooseWindowSystem(c.requested, probes);
        EXPECT_EQ(choice.usable, c.usable) << c.what;
        EXPECT_EQ(choice.platform, c.platform) << c.what;
    }
}

TEST(Display, AnXDisplayWithoutServerIsNotReachable) {
    EXPECT_FALSE(XDisplayReachable(""));
    // Display numbers this high have no server; the socket does not exist. The "unix" form keeps
    // the library to the local socket: for ":31999" it would go on to TCP port 37999, a port the
    // system may have handed to another test's listener, and wait there for an answer forever.
    EXPECT_FALSE(XDisplayReachable("unix:31999"));
}

TEST(Display, AWaylandSocketIsReachableOnlyWhileSomeoneListens) {
    ScratchFolder runtime;
    // The folder is empty, so the connect fails for lack of a socket file.
    EXPECT_FALSE(WaylandDisplayReachable("wayland-7", runtime.path())) << "no socket";
    // A relative name with no runtime folder gives no path at all, so false comes back before any
    // socket is made.
    EXPECT_FALSE(WaylandDisplayReachable("wayland-7", "")) << "no runtime folder";

    const std::string path = runtime.path() + "/wayland-7";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // Binding creates the socket file at runtime/wayland-7, where the probe will look for
    // "wayland-7".
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Connecting to a Unix stream socket succeeds only once it listens; a bound socket alone
    // refuses.
    ASSERT_EQ(listen(listener, 4), 0);
    EXPECT_TRUE(WaylandDisplayReachable("wayland-7", runtime.path()));
    // An absolute name is used as it stands and the empty runtime folder is ignored.
    EXPECT_TRUE(WaylandDisplayReachable(path, "")) << "an absolute path";
    close(listener);
    // The socket file stays after close, but with no listener the connect is refused.
    EXPECT_FALSE(WaylandDisplayReachable("wayland-7", runtime.path())) << "nobody listens";
}

}  // namespace
