"""The view's popup menu: copying a selection to the clipboard that other programs read, and
the server's address box."""

import re

from harness.case import ProgramTest
from harness.clients import default_route_address
from harness.desktop import holds_for, wait_until
from harness.formats import display_line

# How long something that must not happen is watched for.
WATCH = 0.5


class PopupMenuTest(ProgramTest):
    def test_copy_selected_text(self):
        self.start()
        expected = self.show(["first line", "second line"])
        desktop = self.program.desktop

        def copy(*keys, picture=None):
            def select_and_copy():
                self.program.click_text()
                desktop.key(*keys)
                menu = self.program.open_menu()
                if picture:
                    self.program.screenshot(self.artifact(picture), menu)
                self.program.choose(1)
            return select_and_copy

        # One row: no line break to convert.
        self.assertEqual(self.program.clipboard_after(copy("ctrl+Home", "shift+End",
                                                           picture="popup-menu.png")),
                         display_line("127.0.0.2", "first line").rstrip("\n"))
        # Every row: whatever line breaks the program's system puts on its clipboard, other
        # programs get line feeds.
        self.assertEqual(self.program.clipboard_after(copy("ctrl+a")), expected)

        # Without the menu: moving with Shift selects, Ctrl+C copies.
        def keys_only():
            self.program.click_text()
            desktop.key("ctrl+End", "shift+Up", "ctrl+c")

        self.assertEqual(self.program.clipboard_after(keys_only),
                         display_line("127.0.0.2", "second line"))

    def test_menu_opens_only_over_the_view_and_escape_dismisses_it(self):
        self.start()
        self.program.right_click(self.program.button_point("Exit"))
        holds_for(lambda: not self.program.menus(), WATCH,
                  "no menu after a right-click on a button")

        # Dismissed without a choice, the menu does nothing.
        self.program.open_menu()
        self.program.desktop.key("Escape")
        wait_until(lambda: not self.program.menus(), 5, "menu closes on Escape")
        holds_for(lambda: self.program.running() and not self.program.boxes(), WATCH,
                  "nothing happens after the menu was dismissed")

    def test_server_ip_box_holds_back_new_lines(self):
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
        self.assertTrue(self.program.box_owned(box), "the main window owns the box")
        self.assertTrue(self.program.box_on_top(box), "the box stays above other windows")
        self.program.screenshot(self.artifact("address-box.png"), box)
        # The caption whole, as wide as the same caption in the main window's title bar,
        # not cut to "H..." by a box too narrow for it.
        if self.program.window_manager_is_the_systems:
            desktop = self.program.desktop
            self.assertAlmostEqual(desktop.caption_width(self.program.box_x_window(box)),
                                   desktop.caption_width(self.program.x_window), delta=2)

        # The main window is blocked while the box is open: a line waits for OK.
        client.send(b"while the box is open\n")
        holds_for(lambda: "while the box is open" not in self.program.shown_text(), WATCH,
                  "no line shown while the box is open")

        self.program.close_box(box)
        expected = display_line("127.0.0.2", "before the box") + \
            display_line("127.0.0.2", "while the box is open")
        self.program.wait_shown(lambda text: text == expected)
        self.assertEqual(self.program.copied_text(), expected)

    def test_server_ip_is_the_network_address(self):
        expected = default_route_address()
        if expected is None:
            self.skipTest("this machine has no default route with an IPv4 address")
        self.start()
        self.program.open_menu()
        self.program.choose(2)
        box = self.program.wait_box()
        self.assertEqual(self.program.box_text(box), expected)
        self.program.close_box(box)
