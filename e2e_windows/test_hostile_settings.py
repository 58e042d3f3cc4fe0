"""Hostile settings files: odd lines, sizes of 0, byte-order marks, NUL bytes, extra lines and
numbers beyond the window system's range still open a window that works."""

from case import WindowsProgramTest
from desktop import Rect
from program import display_line, settings_bytes

PORT = "PORT"  # Stands for the test's port in the files below.

# (what, the file with PORT for the port, the window it opens: x, y, width, height)
hostile_files = [
    ("the port alone", b"PORT\r\n", (0, 0, 480, 640)),
    ("line feeds, spaces, trailing text and other bases",
     b"PORT\n  100abc\n\t50\n$1F4\n%110010000\n0\n", (100, 50, 500, 400)),
    ("a size of 0 takes the default size in place", b"PORT\r\n100\r\n50\r\n0\r\n300\r\n0\r\n",
     (100, 50, 480, 640)),
    ("a byte-order mark, a NUL byte, a lone sign and a spaced sign",
     b"PORT\r\n\xef\xbb\xbf100\r\n\x00\r\n-\r\n+ 5\r\n", (0, 0, 480, 640)),
    ("more than six lines", b"PORT\r\n100\r\n50\r\n500\r\n400\r\n0\r\n7\r\neight\r\n",
     (100, 50, 500, 400)),
]


class HostileSettingsTest(WindowsProgramTest):
    def file(self, template):
        return template.replace(PORT.encode(), str(self.port).encode())

    def test_hostile_files_open_a_window_that_works(self):
        for what, template, opened in hostile_files:
            with self.subTest(what):
                self.new_program()
                window = self.start(self.file(template))
                self.assertEqual(Rect(*window["rect"]), Rect(*opened))
                self.connect().send(b"still listening\n")
                self.program.wait_shown(
                    lambda text: text == display_line("127.0.0.2", "still listening"))
                _, saved = self.exit_and_read()
                self.assertEqual(saved, settings_bytes(self.port, *opened, 0))

    def test_numbers_beyond_the_window_systems_range_are_brought_into_it(self):
        huge = 2147483000
        width, height = self.desktop.size
        cases = {
            "a size near 2^31": (10, 10, huge, huge),
            "a place near 2^31": (huge, -huge, 480, 640),
        }
        for what, asked in cases.items():
            with self.subTest(what):
                self.new_program()
                window = self.start(settings_bytes(self.port, *asked, 0))
                self.assertLessEqual(window["rect"][2], width)
                self.assertLessEqual(window["rect"][3], height)
                # The window still closes on request, and the file holds numbers in range.
                self.program.request_close()
                self.assertEqual(self.program.wait_exit(), 0)
                saved = self.program.read_settings()
                numbers = [int(line) for line in saved.split(b"\r\n")[:-1]]
                self.assertEqual(len(numbers), 6, saved)
                self.assertTrue(all(abs(value) <= 32767 for value in numbers[1:3]), saved)
                self.assertLessEqual(numbers[3], width)
                self.assertLessEqual(numbers[4], height)
                # It opened on the screen, where the user can reach it.
                self.assertTrue(numbers[1] < width and numbers[1] + numbers[3] > 0 and
                                numbers[2] < height and numbers[2] + numbers[4] > 0, saved)
