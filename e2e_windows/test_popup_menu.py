"""The view's popup menu under Wine: copying through the clipboard that Wine shares with X, and
the server's address box."""

import fcntl
import re
import socket
import struct

from case import WindowsProgramTest
from desktop import holds_for, wait_until
from program import display_line

WATCH = 0.5  # How long something that must not happen is watched for.
SIOCGIFADDR = 0x8915  # The ioctl that gives an interface's IPv4 address.


def default_route_address():
    """The IPv4 address of the interface that carries the default route, or None."""
    with open("/proc/net/route") as table:
        routes = [line.split() for line in table.readlines()[1:]]
    defaults = [r for r in routes if len(r) > 7 and r[1] == "00000000" and r[7] == "00000000"
                and int(r[3], 16) & 1]
    if not defaults:
        return None
    name = min(defaults, key=lambda r: int(r[6]))[0]
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            answer = fcntl.ioctl(probe.fileno(), SIOCGIFADDR,
                                 struct.pack("256s", name.encode()[:15]))
        except OSError:
            return None
    return socket.inet_ntoa(answer[20:24])


class PopupMenuTest(WindowsProgramTest):
    def test_copy_selected_text_reaches_the_x_clipboard(self):
        self.start()
        self.connect().send(b"first line\nsecond line\n")
        expected = display_line("127.0.0.2", "first line") + \
            display_line("127.0.0.2", "second line")
        self.program.wait_shown(lambda text: text == expected)
        desktop = self.program.desktop

        def copy(*keys):
            def select_and_copy():
                self.program.click_text()
                desktop.key(*keys)
                self.program.open_menu()
                self.program.choose(1)
            return select_and_copy

        # One row: no line break to convert.
        self.assertEqual(self.program.clipboard_after(copy("ctrl+Home", "shift+End")),
                         display_line("127.0.0.2", "first line").rstrip("\n"))
        # Every row: the program puts CR LF on the Windows clipboard; Wine hands X the text
        # with its line breaks as line feeds.
        self.assertEqual(self.program.clipboard_after(copy("ctrl+a")), expected)

        # Without the menu: moving with Shift selects, Ctrl+C copies.
        def keys_only():
            self.program.click_text()
            desktop.key("ctrl+End", "shift+Up", "ctrl+c")

        self.assertEqual(self.program.clipboard_after(keys_only),
                         display_line("127.0.0.2", "second line"))

    def test_menu_opens_only_over_the_view_and_escape_dismisses_it(self):
        self.start()
        _, _, exit_ = self.program.gadgets()
        self.program.activate()
        self.program.desktop.xdotool("mousemove", *self.program.middle(exit_["rect"]))
        self.program.desktop.press(3)
        self.program.desktop.release(3)
        holds_for(lambda: not self.program.menus(), WATCH,
                  "no menu after a right-click on a button")

        self.program.open_menu()
        self.program.desktop.key("Escape")
        wait_until(lambda: not self.program.menus(), 5, "menu closes on Escape")
        holds_for(lambda: self.program.running() and not self.program.boxes(), WATCH,
                  "nothing happens after the menu was dismissed")

    def test_server_ip_box_with_the_network_address(self):
        self.start()
        client = self.connect()
        client.send(b"before the box\n")
        self.program.wait_shown(lambda text: "before the box" in text)

        self.program.open_menu()
        self.program.choose(2)
        box = self.program.wait_box()
        text = self.program.box_text(box)
        self.assertRegex(text, r"^\d{1,3}(\.\d{1,3}){3}$")
        self.assertTrue(all(0 <= int(part) <= 255 for part in re.findall(r"\d+", text)))
        expected = default_route_address()
        if expected is not None:
            self.assertEqual(text, expected)
        self.assertEqual(box["owner"], self.program.hwnd, "the main window owns the box")
        self.assertTrue(box["topmost"], "the box stays above other windows")
        self.program.desktop.screenshot(self.artifact("windows-address-box.png"))

        # The main window is blocked while the box is open: a line waits for OK.
        client.send(b"while the box is open\n")
        holds_for(lambda: "while the box is open" not in self.program.shown_text(), WATCH,
                  "no line shown while the box is open")
        self.program.close_box(box)
        self.program.wait_shown(lambda text: text == display_line("127.0.0.2", "before the box")
                                + display_line("127.0.0.2", "while the box is open"))
