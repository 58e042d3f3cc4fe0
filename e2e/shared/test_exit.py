"""The ways out: "Exit", the close box and the close shortcut, each with a client left idle; an
exit without clients; and a save that clears away what a killed one left."""

import os
import time

from harness.case import EXIT_SLACK, ProgramTest, report
from harness.formats import EXIT_WAIT, settings_bytes

# (how the user asks to leave, what does it)
cases = [
    ("Exit button", lambda program: program.press_button("Exit")),
    ("close box", lambda program: program.click_close_box()),
    ("close shortcut", lambda program: program.press_close_shortcut()),
]


class ExitTest(ProgramTest):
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
                deadline = began + EXIT_WAIT + EXIT_SLACK
                self.assertEqual(self.program.wait_exit(deadline - time.monotonic()), 0)
                report(f"{how}: ended {time.monotonic() - began:.2f} s after the request")
                idle.wait_closed_by_peer()
                self.assertEqual(self.program.read_settings(),
                                 settings_bytes(self.port, *window, 0))

    def test_exit_right_away_without_clients(self):
        window = self.start()
        began = time.monotonic()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(EXIT_SLACK), 0)
        report(f"ended {time.monotonic() - began:.2f} s after the request")
        self.assertEqual(self.program.read_settings(), settings_bytes(self.port, *window, 0))

    def test_save_removes_what_a_killed_save_left_behind(self):
        self.program.write_settings(settings_bytes(self.port))
        # A save killed midway leaves its temporary file; no process has an id this high.
        stale = os.path.join(self.program.settings_folder, "Harkenwire.txt.99999999-0.tmp")
        with open(stale, "wb") as partial:
            partial.write(b"8088\r\n1")
        window = self.program.start().wait_main_window()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(EXIT_SLACK), 0)
        self.assertEqual(self.program.read_settings(), settings_bytes(self.port, *window, 0))
        self.assertEqual(sorted(os.listdir(self.program.settings_folder)), ["Harkenwire.txt"])
