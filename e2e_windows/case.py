"""The base of every test of the suite: a fresh copy of the program, a port of its own."""

import os
import unittest

from clients import Client, free_port
from program import WinHarkenwire, settings_bytes


class WindowsProgramTest(unittest.TestCase):
    """Each test gets a program whose settings file names a free port."""

    # Set by run.py before the tests run.
    desktop = None  # The Desktop all tests share.
    prefix = None  # The WinePrefix all tests share.
    probe = None  # The view probe in that prefix.
    binary = None  # Unix path of harkenwire.exe.
    version = None  # The version it was built as.
    installer = None  # Unix path of the installer, when the run has one.
    artifacts = None  # Folder for screenshots.

    def setUp(self):
        self.new_program()

    def new_program(self):
        """Gives the test a fresh program, not yet started, and a free port for it; a copy that
        the test started before is ended first, so that its window is not taken for the new
        one's."""
        if getattr(self, "program", None) is not None:
            self.program.stop()
        self.program = WinHarkenwire(self.desktop, self.prefix, self.probe, self.binary)
        self.addCleanup(self.program.stop)
        self.port = free_port()
        return self.program

    def start(self, settings=None):
        """Writes the settings file (None: this test's port and the default window; False:
        no file at all), starts the program and returns its main window once settled."""
        if settings is None:
            settings = settings_bytes(self.port)
        self.program.write_settings(settings if settings is not False else None)
        self.program.start()
        return self.program.wait_main_window()

    def exit_and_read(self):
        """Exits through "Exit"; returns the window just before and the saved bytes."""
        window = self.program.wait_steady()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(), 0)
        return window, self.program.read_settings()

    def connect(self, source="127.0.0.2"):
        client = Client(self.port, source)
        self.addCleanup(client.close)
        return client

    def artifact(self, name):
        os.makedirs(self.artifacts, exist_ok=True)
        return os.path.join(self.artifacts, name)
