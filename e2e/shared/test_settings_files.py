"""Hostile settings files: odd lines, sizes of 0, byte-order marks, NUL bytes and extra lines
still open a window that works, and the next save writes the file plainly."""

from harness.case import ProgramTest
from harness.desktop import Rect
from harness.formats import settings_bytes

PORT = b"PORT"  # Stands for the test's port in the files below.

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


class HostileSettingsTest(ProgramTest):
    def test_hostile_files_open_a_window_that_works(self):
        for what, template, opened in hostile_files:
            with self.subTest(what):
                self.new_program()
                window = self.start(template.replace(PORT, str(self.port).encode()))
                self.assertEqual(window, Rect(*opened))
                self.show(["still listening"])
                # Without a connection left open, which the exit would wait for.
                self.close_clients()
                _, saved = self.exit_and_read()
                self.assertEqual(saved, settings_bytes(self.port, *opened, 0))
