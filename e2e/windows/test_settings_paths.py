"""The settings file in the prefix's %APPDATA%\\Harkenwire, blocked: a file where its folder
belongs sends it to the drive's root folder, a folder where it belongs leaves nothing written."""

import os

from harness.case import ProgramTest
from harness.desktop import Rect
from harness.formats import settings_bytes


class SettingsPathTest(ProgramTest):
    def test_file_where_the_folder_belongs_sends_the_settings_to_the_drive_root(self):
        # The program runs from C:\users\NAME, so the root is C:\.
        program = self.program
        fallback = os.path.join(self.system.prefix.path, "drive_c", "Harkenwire.txt")
        self.addCleanup(lambda: os.path.exists(fallback) and os.remove(fallback))
        program.write_settings(None)
        os.rmdir(program.settings_folder)
        with open(program.settings_folder, "wb") as blocker:
            blocker.write(b"not a folder\r\n")
        with open(fallback, "wb") as settings:
            settings.write(settings_bytes(self.port, 100, 50, 500, 400, 0))
        program.start()
        self.assertEqual(program.wait_main_window(), Rect(100, 50, 500, 400))
        window, _ = self.exit_and_read()
        with open(fallback, "rb") as settings:
            self.assertEqual(settings.read(), settings_bytes(self.port, *window, 0))
        with open(program.settings_folder, "rb") as blocker:
            self.assertEqual(blocker.read(), b"not a folder\r\n", "the blocking file is kept")

    def test_folder_where_the_file_belongs_leaves_nothing_written(self):
        self.use_default_port()
        self.program.write_settings(None)
        os.mkdir(self.program.settings_path)
        self.program.start()
        self.program.wait_main_window()
        self.exit_and_read()
        self.assertTrue(os.path.isdir(self.program.settings_path), "the folder is left alone")
        self.assertEqual(os.listdir(self.program.settings_path), [])
        self.assertFalse(os.path.exists(os.path.join(self.system.prefix.path, "drive_c",
                                                     "Harkenwire.txt")))
