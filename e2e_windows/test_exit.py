"""The ways out, by real clicks on the Wine window: "Exit", the close box and Alt+F4, each with
a client left idle; the settings written at exit with CR LF."""

import os
import sys
import time

from case import WindowsProgramTest
from program import settings_bytes

EXIT_WAIT = 3.0  # The program waits this long for its connections before it gives up.
# Beyond the wait: writing the settings and ending the process, on a loaded machine under Wine.
# How long an exit takes is reported, not checked against a tight bound.
SLACK = 30.0


def report(line):
    print(f"\n  {line}", end=" ", file=sys.stderr, flush=True)


def press_close_shortcut(program):
    program.activate()
    program.desktop.key("alt+F4")


# (how the user asks to leave, what does it)
cases = [
    ("Exit button", lambda program: program.press_button("Exit")),
    ("close box", lambda program: program.click_close_box()),
    ("close shortcut", press_close_shortcut),
]


class ExitTest(WindowsProgramTest):
    def test_exit_with_an_idle_client(self):
        for how, leave in cases:
            with self.subTest(how):
                self.new_program()
                window = self.start()
                idle = self.connect()
                # A shown line proves the connection is being read; the unended one keeps
                # its reader waiting.
                idle.send(b"hello\npartial line, never ended")
                self.program.wait_shown(lambda text: "hello" in text)

                began = time.monotonic()
                leave(self.program)
                self.program.wait_shown(lambda text: text.endswith("\nExiting...\n"),
                                        timeout=EXIT_WAIT, what="exit notice")
                deadline = began + EXIT_WAIT + SLACK
                self.assertEqual(self.program.wait_exit(deadline - time.monotonic()), 0)
                report(f"{how}: ended {time.monotonic() - began:.2f} s after the request")
                idle.wait_closed_by_peer()
                self.assertEqual(self.program.read_settings(),
                                 settings_bytes(self.port, *window["rect"], 0))

    def test_exit_right_away_without_clients(self):
        window = self.start()
        began = time.monotonic()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(SLACK), 0)
        report(f"ended {time.monotonic() - began:.2f} s after the request")
        self.assertEqual(self.program.read_settings(),
                         settings_bytes(self.port, *window["rect"], 0))

    def test_save_removes_what_a_killed_save_left_behind(self):
        self.program.write_settings(settings_bytes(self.port))
        # A save killed midway leaves its temporary file; no process has an id this high.
        stale = os.path.join(self.program.settings_folder, "Harkenwire.txt.99999999-0.tmp")
        with open(stale, "wb") as partial:
            partial.write(b"8088\r\n1")
        self.program.start()
        window = self.program.wait_main_window()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(SLACK), 0)
        self.assertEqual(self.program.read_settings(),
                         settings_bytes(self.port, *window["rect"], 0))
        self.assertEqual(sorted(os.listdir(self.program.settings_folder)), ["Harkenwire.txt"])
