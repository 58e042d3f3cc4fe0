"""The main window as the desktop shows it: caption, icon, version, and the layout of the view
above two buttons that share the width, at the start-up size and after a resize."""

from case import WindowsProgramTest
from desktop import Rect, wait_until
from program import settings_bytes

BUTTON_HEIGHT = 40  # At the 96 dots per inch of Wine's default desktop.


class WindowTest(WindowsProgramTest):
    def assert_layout(self, resized=False):
        window = self.program.main_window()
        client = Rect(*window["client"])
        view, clear, exit_ = (Rect(*gadget["rect"]) for gadget in self.program.gadgets())
        self.assertEqual((view.x, view.y, view.width), (client.x, client.y, client.width))
        for button in (clear, exit_):
            self.assertEqual(button.height, BUTTON_HEIGHT, "button height")
            self.assertEqual(button.y, view.y + view.height, "button row under the view")
            self.assertEqual(button.y + button.height, client.y + client.height,
                             "button row at the bottom")
        self.assertEqual(clear.x, client.x, "Clear messages at the left")
        self.assertEqual(exit_.x, clear.x + clear.width, "Exit meets Clear messages")
        self.assertLessEqual(abs(exit_.width - clear.width), 1 if resized else 0,
                             "buttons share the width")
        self.assertEqual(exit_.x + exit_.width, client.x + client.width,
                         "Exit reaches the right edge")

    def test_caption_icon_version_and_layout(self):
        window = self.start(settings_bytes(self.port, 100, 50, 480, 640, 0))
        self.assertEqual(window["caption"], "Harkenwire")
        self.assertEqual(self.desktop.window_property(self.program.x_window, "_NET_WM_NAME"),
                         '"Harkenwire"')
        self.assertTrue(self.desktop.icon_sizes(self.program.x_window),
                        "the desktop gets the icon for the title bar and the task list")
        version = self.probe.version(self.binary)
        self.assertEqual(version["ProductName"], "Harkenwire")
        self.assertEqual(version["ProductVersion"], self.version)
        self.assertEqual(version["OriginalFilename"], "harkenwire.exe")
        self.assertEqual(self.program.boxes(), [], "no message box at start-up")
        self.assert_layout()

        # The user drags the frame's bottom right corner.
        frame = self.desktop.geometry(self.desktop.frame_of(self.program.x_window))
        corner = (frame.x + frame.width - 2, frame.y + frame.height - 2)
        self.program.activate()
        self.desktop.drag(corner, (corner[0] + 101, corner[1] + 60))
        wait_until(lambda: self.program.main_window()["rect"][2:] == [581, 700], 5,
                   "window resized by the drag")
        self.program.wait_steady()
        self.assert_layout(resized=True)
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(), 0)
        self.assertEqual(self.program.read_settings(),
                         settings_bytes(self.port, 100, 50, 581, 700, 0))
