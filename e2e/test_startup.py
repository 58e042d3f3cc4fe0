"""Start-up with no settings file: the default window, its caption, its icon and its layout."""

import os

from case import ProgramTest
from clients import port_is_free
from desktop import Rect, wait_until
from program import settings_bytes

DEFAULT_PORT = 8088


class FirstStartTest(ProgramTest):
    def test_default_window_and_first_save(self):
        # Without a settings file the program listens on its default port, which this test
        # cannot choose; wait a little for anyone else's use of it to end.
        try:
            wait_until(lambda: port_is_free(DEFAULT_PORT), 10, f"port {DEFAULT_PORT} free")
        except AssertionError:
            self.skipTest(f"port {DEFAULT_PORT} is in use on this machine")
        self.port = DEFAULT_PORT

        frame = self.start(settings=False)
        self.assertEqual(frame, Rect(320, 200, 480, 640), "outer frame")
        desktop = self.program.desktop
        self.assertEqual(desktop.window_property(self.program.window, "_NET_WM_NAME"),
                         '"Harkenwire"')
        self.assertLessEqual({(16, 16), (32, 32), (48, 48)},
                             set(desktop.icon_sizes(self.program.window)),
                             "the program's icon, in the sizes title bars and task lists use")
        self.assertFalse({"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} &
                         desktop.window_states(self.program.window), "not maximized")
        self.assertEqual(self.program.boxes(), [], "no message box at start-up")
        self.assert_layout()

        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(), 0)
        self.assertEqual(self.program.read_settings(),
                         settings_bytes(DEFAULT_PORT, 320, 200, 480, 640, 0))


class NoDisplayTest(ProgramTest):
    def test_without_any_display_one_line_and_status_0(self):
        # Neither an X display nor a Wayland compositor: the environment of a service or a
        # console login. Each case names what is there, which cannot be reached.
        cases = {
            "nothing set": {},
            "a DISPLAY without a server": {"DISPLAY": ":31999"},
            "a Wayland socket name without a compositor": {"WAYLAND_DISPLAY": "wayland-31999"},
            "X asked for by name, without a server": {"QT_QPA_PLATFORM": "xcb",
                                                      "DISPLAY": ":31999"},
        }
        for what, extra in cases.items():
            with self.subTest(what):
                done = self.program.run_without_desktop(**extra)
                self.assertEqual(done.returncode, 0, done.stderr)
                lines = done.stderr.decode(errors="replace").splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("no display could be opened", lines[0])
                self.assertEqual([name for name in os.listdir(self.program.home)
                                  if name.startswith("core")], [], "no core file")
