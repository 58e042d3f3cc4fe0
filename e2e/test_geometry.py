"""The window comes back where the user left it: moved, resized or maximized; no drift."""

from case import ProgramTest
from desktop import Rect
from program import settings_bytes


class GeometryTest(ProgramTest):
    def restart(self):
        """Exits, starts again with the saved file; returns (saved bytes, new frame)."""
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(), 0)
        saved = self.program.read_settings()
        self.program.start()
        return saved, self.program.wait_main_window()

    def test_moved_and_resized_window_reopens_there(self):
        start = self.start(settings_bytes(self.port, 320, 200, 480, 640, 0))
        moved = self.program.move_by(150, 80)
        self.assertEqual(moved, Rect(start.x + 150, start.y + 80, start.width, start.height))
        resized = self.program.resize_by(100, 60)
        self.assertEqual(resized, Rect(moved.x, moved.y, moved.width + 100, moved.height + 60))
        self.assert_layout(resized=True)

        saved, reopened = self.restart()
        self.assertEqual(saved, settings_bytes(self.port, *resized, 0))
        self.assertEqual(reopened, resized)
        self.assert_layout()

        # A second round trip without touching the window changes nothing.
        saved_again, reopened_again = self.restart()
        self.assertEqual(saved_again, saved)
        self.assertEqual(reopened_again, resized)

    def test_maximized_window_reopens_maximized(self):
        self.start()
        maximized = self.program.maximize()
        self.assert_layout(resized=True)

        saved, reopened = self.restart()
        self.assertEqual(saved, settings_bytes(self.port, *maximized, 1))
        self.assertTrue(self.program.maximized(), "maximized again")
        self.assertEqual(reopened, maximized)
        self.assert_layout()

        saved_again, reopened_again = self.restart()
        self.assertEqual(saved_again, saved)
        self.assertEqual(reopened_again, maximized)

    def test_numbers_beyond_the_window_systems_range_are_brought_into_it(self):
        huge = 2147483000
        screen_width, screen_height = self.desktop.size
        cases = {
            "a size near 2^31": ((10, 10, huge, huge), (10, 10)),
            "a place near 2^31": ((huge, -huge, 480, 640), (32767, -32767)),
        }
        for what, (asked, place) in cases.items():
            with self.subTest(what):
                self.new_program()
                frame = self.start(settings_bytes(self.port, *asked, 0))
                self.assertLessEqual(frame.width, screen_width)
                self.assertLessEqual(frame.height, screen_height)
                # The window still closes on request, and the file holds numbers in range.
                self.program.request_close()
                self.assertEqual(self.program.wait_exit(), 0)
                saved = [int(line) for line in self.program.read_settings().split()]
                self.assertEqual(len(saved), 6)
                if place[0] < screen_width:  # A window on the screen stays where it was put.
                    self.assertEqual(tuple(saved[1:3]), place)
                # One put beyond it opened on it, where the user can reach it.
                self.assertTrue(saved[1] < screen_width and saved[1] + saved[3] > 0 and
                                saved[2] < screen_height and saved[2] + saved[4] > 0, saved)
                self.assertTrue(all(abs(value) <= 32767 for value in saved[1:3]), saved)
                self.assertLessEqual(saved[3], screen_width)
                self.assertLessEqual(saved[4], screen_height)
