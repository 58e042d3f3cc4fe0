"""Desktop sessions: X where an X display is reachable, Wayland only where none is."""

from harness.case import ProgramTest
from harness.desktop import wait_until
from harness.formats import TITLE, settings_bytes
from linux.accessibility import accessible_tree, find_nodes, press_accessible
from linux.weston import Weston


class SessionTest(ProgramTest):
    def start_weston(self):
        weston = Weston(self.desktop).start()
        self.addCleanup(weston.end)
        return weston

    def exit_through_accessibility(self):
        """Presses Exit as a screen reader would, the one way in on any window system, and
        returns the saved settings once the program has ended."""
        def on_bus():
            self.assertTrue(self.program.running(), self.program.log())
            try:
                tree = accessible_tree(self.desktop, self.program.pid)
            except AssertionError:
                return None  # The accessibility bus is still starting.
            return find_nodes(tree, "push button", "Exit")

        wait_until(on_bus, self.program.start_timeout, "Exit on the accessibility bus")
        press_accessible(self.desktop, self.program.pid, "Exit")
        self.assertEqual(self.program.wait_exit(), 0)
        return self.program.read_settings()

    def test_xwayland_beside_wayland_goes_through_x(self):
        weston = self.start_weston()
        self.program.write_settings(settings_bytes(self.port, 100, 50, 480, 640, 0))
        self.program.start(**weston.session_env(with_x=True))
        windows = wait_until(lambda: self.program.running() and
                             weston.x_windows(self.program.pid, f"^{TITLE}$"),
                             self.program.start_timeout, "main window on XWayland")
        self.assertEqual(len(windows), 1, "one main window, an X client")
        shown_at = weston.x_position(windows[0])

        weston.close_x_window(windows[0])
        self.assertEqual(self.program.wait_exit(), 0)
        saved = self.program.read_settings()
        lines = saved.split(b"\r\n")
        self.assertEqual(len(lines), 7, saved)
        self.assertEqual(lines[3:5], [b"480", b"640"], saved)
        # Weston's own X window manager puts a new window where it likes; under X the program
        # still knows its place, so the file holds the place asked for or the one X reports.
        # Under a window manager that honours the place, it holds exactly (test_geometry).
        self.assertIn((int(lines[1]), int(lines[2])), {(100, 50), shown_at}, saved)

    def test_wayland_alone_writes_back_the_place_it_read(self):
        weston = self.start_weston()
        for maximized in (0, 1):
            with self.subTest(maximized=maximized):
                if maximized:
                    self.new_program()
                self.program.write_settings(settings_bytes(self.port, 100, 50, 480, 640,
                                                           maximized))
                self.program.start(**weston.session_env(with_x=False))
                saved = self.exit_through_accessibility()
                self.assertEqual(weston.x_windows(self.program.pid, f"^{TITLE}$"), [],
                                 "not through X")
                lines = saved.split(b"\r\n")
                self.assertEqual(len(lines), 7, saved)
                self.assertEqual(lines[1:3], [b"100", b"50"], "the place as read")
                self.assertEqual(lines[5], str(maximized).encode(), saved)
                if not maximized:
                    self.assertEqual(saved, settings_bytes(self.port, 100, 50, 480, 640, 0))
