"""A saved place that leaves too little of the window on the screen to reach: the window opens
on the screen instead, the settings file is left as it was, and the exit writes where the
window really was. A place with enough of the window on the screen is used as saved."""

from harness.case import ProgramTest
from harness.desktop import Rect
from harness.formats import settings_bytes

WIDTH, HEIGHT = 480, 640

# (what, saved x and y, where the window opens, whether the program moved it) on the private
# desktop's 1600 x 1200 screen.
cases = [
    ("where an unplugged screen right of and below this one was", (2500, 1200), (1120, 560),
     True),
    ("far above and left of the screen", (-3000, -2000), (0, 0), True),
    ("50 pixels of its width on the screen", (1550, 300), (1120, 300), True),
    ("150 pixels of its width on the screen, as saved", (1450, 300), (1450, 300), False),
    ("its top 100 pixels on the screen, as saved", (300, 1100), (300, 1100), False),
]


class FarPlaceTest(ProgramTest):
    def test_a_window_saved_out_of_reach_opens_on_the_screen(self):
        self.assertEqual(self.desktop.size, (1600, 1200))
        own_window_manager = self.program.window_manager_is_the_systems
        # Under Wine the window at the screen's edge may be a pixel off, for the frame.
        slack = 0 if own_window_manager else 1
        for what, place, opened, moved in cases:
            with self.subTest(what):
                if not moved and not own_window_manager:
                    # That window manager pulls a window that sticks out inside the screen.
                    self.skipTest("a place as saved tells of the program only under the "
                                  "system's own window manager")
                self.new_program()
                saved = settings_bytes(self.port, *place, WIDTH, HEIGHT, 0)
                window = self.start(saved)
                self.assertLessEqual(abs(window.x - opened[0]), slack, window)
                self.assertLessEqual(abs(window.y - opened[1]), slack, window)
                self.assertEqual((window.width, window.height), (WIDTH, HEIGHT))
                self.assertEqual(self.program.read_settings(), saved, "the file untouched")
                if place == cases[0][1]:
                    self.desktop.screenshot(self.artifact("far-place-moved-onto-the-screen.png"))
                self.program.request_close()
                self.assertEqual(self.program.wait_exit(), 0)
                self.assertEqual(self.program.read_settings(),
                                 settings_bytes(self.port, *window, 0))
