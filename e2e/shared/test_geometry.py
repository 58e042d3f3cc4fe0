"""The window comes back where the user left it: moved, resized or maximized, by the user or by
the file; no drift; and numbers beyond the window system's range brought into it."""

from harness.case import ProgramTest
from harness.desktop import Rect
from harness.formats import settings_bytes


class GeometryTest(ProgramTest):
    def test_moved_and_resized_window_reopens_there(self):
        start = self.start(settings_bytes(self.port, 100, 50, 500, 400, 0))
        self.assertEqual(start, Rect(100, 50, 500, 400), "place and size read at start")
        self.assertFalse(self.program.maximized())
        self.assert_layout()
        moved = self.program.move_by(150, 80)
        self.assertEqual(moved, Rect(250, 130, 500, 400))
        # An odd width, which the two buttons cannot share equally.
        resized = self.program.resize_by(101, 60)
        self.assertEqual(resized, Rect(250, 130, 601, 460))
        self.assert_layout(resized=True)

        saved, reopened = self.restart()
        self.assertEqual(saved, settings_bytes(self.port, *resized, 0))
        self.assertEqual(reopened, resized)
        self.assert_layout(resized=True)

        # A second round trip without touching the window changes nothing.
        saved_again, reopened_again = self.restart()
        self.assertEqual(saved_again, saved)
        self.assertEqual(reopened_again, resized)

    def test_maximized_window_reopens_maximized(self):
        # (how the window came to be maximized, the window in the file it starts with, what
        # then maximizes it)
        cases = [
            ("by the user", (320, 200, 480, 640, 0), lambda: self.program.maximize()),
            ("in the file", (100, 50, 500, 400, 1), lambda: self.program.wait_steady()),
        ]
        for how, window, maximize in cases:
            with self.subTest(how):
                self.new_program()
                self.start(settings_bytes(self.port, *window))
                maximized = maximize()
                self.assertTrue(self.program.maximized(), "maximized")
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
        # (what, the rectangle asked for, where the window goes)
        cases = [
            ("a size near 2^31", (10, 10, huge, huge), (10, 10)),
            ("a place near 2^31", (huge, -huge, 480, 640), (32767, -32767)),
        ]
        for what, asked, place in cases:
            with self.subTest(what):
                self.new_program()
                on_screen = place[0] < screen_width
                window = self.start(settings_bytes(self.port, *asked, 0), on_screen)
                self.assertLessEqual(window.width, screen_width)
                self.assertLessEqual(window.height, screen_height)
                # The window still closes on request, and the file holds numbers in range.
                self.program.request_close()
                self.assertEqual(self.program.wait_exit(), 0)
                saved = self.program.read_settings()
                numbers = [int(line) for line in saved.split(b"\r\n")[:-1]]
                self.assertEqual(len(numbers), 6, saved)
                # A window on the screen stays where it was put.
                if on_screen and self.program.window_manager_is_the_systems:
                    self.assertEqual(tuple(numbers[1:3]), place)
                self.assertTrue(all(abs(value) <= 32767 for value in numbers[1:3]), saved)
                self.assertLessEqual(numbers[3], screen_width)
                self.assertLessEqual(numbers[4], screen_height)
