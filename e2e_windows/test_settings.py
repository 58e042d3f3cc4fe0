"""The settings file in the prefix's %APPDATA%\\Harkenwire: read at start (place, size,
maximized), written at exit with CR LF, and missing or blocked."""

import os

from case import WindowsProgramTest
from clients import port_is_free
from desktop import Rect, wait_until
from program import settings_bytes

DEFAULT_PORT = 8088


class SettingsTest(WindowsProgramTest):
    def wait_default_port_free(self):
        """Without a file to read, the port is the default one, which this test cannot choose:
        waits a little for anyone else's use of it to end."""
        try:
            wait_until(lambda: port_is_free(DEFAULT_PORT), 10, f"port {DEFAULT_PORT} free")
        except AssertionError:
            self.skipTest(f"port {DEFAULT_PORT} is in use on this machine")
        self.port = DEFAULT_PORT

    def test_place_and_size_read_at_start_and_a_move_written_at_exit(self):
        window = self.start(settings_bytes(self.port, 100, 50, 500, 400, 0))
        self.assertEqual(Rect(*window["rect"]), Rect(100, 50, 500, 400))
        self.assertFalse(window["maximized"])

        # The user drags the title bar; the window is saved where it went.
        frame = self.desktop.geometry(self.desktop.frame_of(self.program.x_window))
        self.program.activate()
        top = self.desktop.frame_extents(self.program.x_window)[2]
        grip = (frame.x + frame.width // 2, frame.y + top // 2)
        self.desktop.drag(grip, (grip[0] + 150, grip[1] + 80))
        wait_until(lambda: self.program.main_window()["rect"][:2] == [250, 130], 5,
                   "window moved by the drag")
        window, saved = self.exit_and_read()
        self.assertEqual(saved, settings_bytes(self.port, 250, 130, 500, 400, 0))

        # A second round trip without touching the window changes nothing.
        self.program.start()
        self.assertEqual(Rect(*self.program.wait_main_window()["rect"]),
                         Rect(250, 130, 500, 400))
        self.assertEqual(self.exit_and_read()[1], saved)

    def test_maximized_window_reopens_maximized(self):
        window = self.start(settings_bytes(self.port, 100, 50, 500, 400, 1))
        self.assertTrue(window["maximized"])
        window, saved = self.exit_and_read()
        self.assertTrue(window["maximized"])
        self.assertEqual(saved, settings_bytes(self.port, *window["rect"], 1))

        self.program.start()
        reopened = self.program.wait_main_window()
        self.assertTrue(reopened["maximized"])
        self.assertEqual(reopened["rect"], window["rect"])
        self.assertEqual(self.exit_and_read()[1], saved)

    def test_no_file_gives_the_default_window_and_port(self):
        self.wait_default_port_free()
        window = self.start(settings=False)
        self.assertEqual(Rect(*window["rect"]), Rect(320, 200, 480, 640))
        self.assertFalse(window["maximized"])
        self.assertTrue(os.path.isdir(self.program.settings_folder),
                        "the settings folder is made at start")
        _, saved = self.exit_and_read()
        self.assertEqual(saved, settings_bytes(DEFAULT_PORT, 320, 200, 480, 640, 0))

    def test_file_where_the_folder_belongs_sends_the_settings_to_the_drive_root(self):
        # The program runs from C:\users\NAME, so the root is C:\.
        program = self.program
        fallback = os.path.join(self.prefix.path, "drive_c", "Harkenwire.txt")
        self.addCleanup(lambda: os.path.exists(fallback) and os.remove(fallback))
        program.write_settings(None)
        os.rmdir(program.settings_folder)
        with open(program.settings_folder, "wb") as blocker:
            blocker.write(b"not a folder\r\n")
        with open(fallback, "wb") as settings:
            settings.write(settings_bytes(self.port, 100, 50, 500, 400, 0))
        program.start()
        self.assertEqual(Rect(*program.wait_main_window()["rect"]), Rect(100, 50, 500, 400))
        window, _ = self.exit_and_read()
        with open(fallback, "rb") as settings:
            self.assertEqual(settings.read(), settings_bytes(self.port, *window["rect"], 0))
        with open(program.settings_folder, "rb") as blocker:
            self.assertEqual(blocker.read(), b"not a folder\r\n", "the blocking file is kept")

    def test_folder_where_the_file_belongs_leaves_nothing_written(self):
        self.wait_default_port_free()
        self.program.write_settings(None)
        os.mkdir(self.program.settings_path)
        self.program.start()
        self.program.wait_main_window()
        self.exit_and_read()
        self.assertTrue(os.path.isdir(self.program.settings_path), "the folder is left alone")
        self.assertEqual(os.listdir(self.program.settings_path), [])
        self.assertFalse(os.path.exists(os.path.join(self.prefix.path, "drive_c",
                                                     "Harkenwire.txt")))
