"""Start-up with no settings file: the default window and port, its caption, its icon and its
layout, and the first save."""

import os

from harness.case import ProgramTest
from harness.desktop import Rect
from harness.formats import DEFAULT_PORT, settings_bytes


class FirstStartTest(ProgramTest):
    def test_default_window_and_first_save(self):
        self.use_default_port()
        window = self.start(settings=False)
        self.assertEqual(window, Rect(320, 200, 480, 640), "outer rectangle")
        self.assertFalse(self.program.maximized(), "not maximized")
        self.assertTrue(os.path.isdir(self.program.settings_folder),
                        "the settings folder is made at start")
        desktop = self.program.desktop
        self.assertEqual(desktop.window_property(self.program.x_window, "_NET_WM_NAME"),
                         '"Harkenwire"')
        self.assertLessEqual(self.program.icon_sizes,
                             set(desktop.icon_sizes(self.program.x_window)),
                             "the program's icon, in the sizes title bars and task lists use")
        self.assertEqual(self.program.boxes(), [], "no message box at start-up")
        self.assert_layout()

        _, saved = self.exit_and_read()
        self.assertEqual(saved, settings_bytes(DEFAULT_PORT, 320, 200, 480, 640, 0))
