"""A saved place that leaves too little of the window on the screen to reach: the window opens
on the screen instead, the settings file is left as it was, and the exit writes where the
window really was. (A place with enough of the window on the screen goes to the window system
as saved; under Wine the window manager then keeps a window that sticks out inside the screen,
so those places are checked on Linux, and the choice itself in window_limits_test.)"""

from case import WindowsProgramTest
from desktop import Rect
from program import settings_bytes

WIDTH, HEIGHT = 480, 640

# (what, saved x and y, where the window opens) on the private desktop's 1600 x 1200 screen.
cases = [
    ("where an unplugged screen right of and below this one was", (2500, 1200), (1120, 560)),
    ("far above and left of the screen", (-3000, -2000), (0, 0)),
    ("50 pixels of its width on the screen", (1550, 300), (1120, 300)),
]


class FarPlaceTest(WindowsProgramTest):
    def test_a_window_saved_out_of_reach_opens_on_the_screen(self):
        self.assertEqual(self.desktop.size, (1600, 1200))
        for what, place, opened in cases:
            with self.subTest(what):
                self.new_program()
                saved = settings_bytes(self.port, *place, WIDTH, HEIGHT, 0)
                window = self.start(saved)
                rect = Rect(*window["rect"])
                # Within the pixel that Wine's frame may cost at the screen's edge.
                self.assertLessEqual(abs(rect.x - opened[0]), 1, rect)
                self.assertLessEqual(abs(rect.y - opened[1]), 1, rect)
                self.assertEqual((rect.width, rect.height), (WIDTH, HEIGHT))
                self.assertEqual(self.program.read_settings(), saved, "the file untouched")
                if place == cases[0][1]:
                    self.desktop.screenshot(
                        self.artifact("windows-far-place-moved-onto-the-screen.png"))
                self.program.request_close()
                self.assertEqual(self.program.wait_exit(), 0)
                self.assertEqual(self.program.read_settings(),
                                 settings_bytes(self.port, *rect, 0))
