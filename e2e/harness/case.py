"""The base of every end-to-end test: a fresh program, a port of its own, clients, artifacts."""

import os
import sys
import unittest

from harness.clients import Client, free_port, hold_port, port_is_free
from harness.desktop import wait_until
from harness.formats import DEFAULT_PORT, display_line, settings_bytes

BUTTON_HEIGHT = 40
# Beyond the exit's wait: writing the settings and ending the process. A deadline generous
# enough for a loaded machine, under Wine too; how long an exit takes is reported, and measured
# by the benchmarks.
EXIT_SLACK = 30.0
# How long a test waits for another run's test to let go of the default port: such a test
# takes well under a minute.
PORT_HOLD_TIMEOUT = 120.0


def report(line):
    """Shows a figure beside the test's name in the run's output."""
    print(f"\n  {line}", end=" ", file=sys.stderr, flush=True)


class ProgramTest(unittest.TestCase):
    """Each test gets a program, of the run's system, whose settings file names a free port."""

    # Set by run.py before the tests run.
    system = None  # The run's System (linux/driver.py or windows/driver.py).
    desktop = None  # The Desktop all tests share.
    artifacts = None  # Folder for screenshots.

    def setUp(self):
        self.program = None
        self.clients = []
        self.new_program()

    def new_program(self):
        """Gives the test a fresh program, not yet started, and a free port for it; a copy that
        the test started before is ended first, so that its window is not taken for the new
        one's."""
        if self.program is not None:
            self.program.stop()
        self.program = self.another_program()
        self.port = free_port()
        return self.program

    def another_program(self):
        """A copy of the program beside the test's own, ended with the test."""
        program = self.system.new_program(self.desktop)
        self.addCleanup(program.stop)
        return program

    def use_default_port(self):
        """Without a settings file the program listens on its default port, which the test
        cannot choose: takes it from other runs of these suites on the machine for the rest of
        the test, waits a little for anyone else's use of it to end, and makes it the test's
        port."""
        held = hold_port(DEFAULT_PORT, PORT_HOLD_TIMEOUT)
        self.addCleanup(held.close)
        # Cleanups run last first: the program lets go of the port before the test does.
        self.addCleanup(self.program.stop)
        try:
            wait_until(lambda: port_is_free(DEFAULT_PORT), 10, f"port {DEFAULT_PORT} free")
        except AssertionError:
            self.skipTest(f"port {DEFAULT_PORT} is in use on this machine")
        self.port = DEFAULT_PORT

    def start(self, settings=None, **options):
        """Writes the settings file, starts the program (with the driver's options) and returns
        its main window's outer Rect once it has settled. `settings`: the file's bytes; None
        for this test's port and the default window; False for no file at all."""
        if settings is None:
            settings = settings_bytes(self.port)
        self.program.write_settings(settings if settings is not False else None)
        self.program.start(**options)
        return self.program.wait_main_window()

    def restart(self):
        """Exits through "Exit" and starts again with the file saved; returns (the saved
        bytes, the window's Rect)."""
        _, saved = self.exit_and_read()
        self.program.start()
        return saved, self.program.wait_main_window()

    def exit_and_read(self):
        """Exits through "Exit"; returns the window's Rect just before and the saved bytes."""
        window = self.program.wait_steady()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(), 0)
        return window, self.program.read_settings()

    def connect(self, source="127.0.0.2"):
        client = Client(self.port, source)
        self.clients.append(client)
        self.addCleanup(client.close)
        return client

    def close_clients(self):
        """Closes every client of the test, so that an exit need not wait for them."""
        for client in self.clients:
            client.close()

    def show(self, messages, sender="127.0.0.2"):
        """Sends messages as lines from a client of their own and waits until the view shows
        them, and nothing else; returns the text."""
        client = self.connect(sender)
        client.send(b"".join(message.encode("latin-1") + b"\n" for message in messages))
        expected = "".join(display_line(sender, message) for message in messages)
        return self.program.wait_shown(lambda text: text == expected)

    def assert_layout(self, resized=False):
        """The view fills the client area above a 40-pixel row of two buttons that meet and
        share the width: equally at the start-up size, within a pixel at any size once
        `resized`."""
        client = self.program.client_rect()
        view, clear, exit_ = self.program.gadget_rects()
        self.assertEqual((view.x, view.y, view.width), (client.x, client.y, client.width),
                         "view at the top, as wide as the client area")
        for button in (clear, exit_):
            self.assertEqual(button.height, BUTTON_HEIGHT, "button height")
            self.assertEqual(button.y, view.y + view.height, "button row under the view")
            self.assertEqual(button.y + button.height, client.y + client.height,
                             "button row at the bottom")
        self.assertEqual(clear.x, client.x, "Clear messages at the left")
        self.assertEqual(exit_.x, clear.x + clear.width, "Exit meets Clear messages")
        # At a width the two cannot share equally, a pixel goes to one of them or is left over
        # at the right.
        slack = 1 if resized else 0
        self.assertLessEqual(abs(exit_.width - clear.width), slack, "buttons share the width")
        self.assertLessEqual(abs(client.x + client.width - (exit_.x + exit_.width)), slack,
                             "Exit reaches the right edge")

    def artifact(self, name):
        """Path of a file in the artifacts folder."""
        os.makedirs(self.artifacts, exist_ok=True)
        return os.path.join(self.artifacts, name)
