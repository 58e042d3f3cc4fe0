"""The ways out: "Exit", the close box and the close shortcut, with a client left idle; the
signals by which a session or a terminal asks the program to end; and a second Ctrl+C."""

import os
import signal
import sys
import time

from case import ProgramTest
from program import settings_bytes

EXIT_WAIT = 3.0  # The program waits this long for its connections before it gives up.
# Beyond the wait: writing the settings and ending the process. A deadline generous enough for
# a loaded machine; how long an exit takes is reported, and measured by the benchmarks.
SLACK = 30.0


def report(line):
    print(f"\n  {line}", end=" ", file=sys.stderr, flush=True)


def press_exit(program):
    program.press_button("Exit")


def click_close_box(program):
    # The close box is the rightmost button of the title bar.
    _, right, top, _ = program.desktop.frame_extents(program.window)
    frame = program.frame_rect()
    program.activate()
    program.desktop.xdotool("mousemove", "--window", program.frame,
                            frame.width - right - top // 2, top // 2, "click", 1)


def press_close_shortcut(program):
    program.activate()
    program.desktop.key("alt+F4")


# (how the user asks to leave, what does it)
cases = [
    ("Exit button", press_exit),
    ("close box", click_close_box),
    ("close shortcut", press_close_shortcut),
]


# The signals that ask the program to end: the session's end or a service manager, Ctrl+C in a
# terminal, and the terminal going away.
close_signals = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]


class ExitTest(ProgramTest):
    def test_exit_with_an_idle_client(self):
        for how, leave in cases:
            with self.subTest(how):
                self.new_program()
                frame = self.start()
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
                                 settings_bytes(self.port, *frame, 0))

    def test_exit_right_away_without_clients(self):
        frame = self.start()
        began = time.monotonic()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(SLACK), 0)
        report(f"ended {time.monotonic() - began:.2f} s after the request")
        self.assertEqual(self.program.read_settings(),
                         settings_bytes(self.port, *frame, 0))

    def test_save_removes_what_a_killed_save_left_behind(self):
        folder = os.path.dirname(self.program.settings_path)
        os.makedirs(folder, exist_ok=True)
        # A save killed midway leaves its temporary file; no process has an id this high.
        stale = os.path.join(folder, "Harkenwire.txt.99999999-0.tmp")
        with open(stale, "wb") as partial:
            partial.write(b"8088\r\n1")
        frame = self.start()
        self.program.press_button("Exit")
        self.assertEqual(self.program.wait_exit(SLACK), 0)
        self.assertEqual(self.program.read_settings(), settings_bytes(self.port, *frame, 0))
        self.assertEqual(sorted(os.listdir(folder)), ["Harkenwire.txt"])

    def test_signals_end_the_program_as_exit_does(self):
        for number in close_signals:
            with self.subTest(number.name):
                self.new_program()
                frame = self.start()
                began = time.monotonic()
                self.program.process.send_signal(number)
                self.assertEqual(self.program.wait_exit(SLACK), 0)
                report(f"{number.name}: ended {time.monotonic() - began:.2f} s after it")
                self.assertEqual(self.program.read_settings(),
                                 settings_bytes(self.port, *frame, 0))

    def test_second_interrupt_ends_the_waiting_exit_at_once(self):
        # A save would write the six lines alone; the seventh shows that none happened.
        unsaved = settings_bytes(self.port, extra=("not saved",))
        self.start(unsaved)
        idle = self.connect()
        idle.send(b"hello\npartial line, never ended")
        self.program.wait_shown(lambda text: "hello" in text)
        self.program.process.send_signal(signal.SIGINT)
        # The idle client holds the exit in its wait.
        self.program.wait_shown(lambda text: text.endswith("\nExiting...\n"),
                                timeout=EXIT_WAIT, what="exit notice")
        began = time.monotonic()
        self.program.process.send_signal(signal.SIGINT)
        self.assertEqual(self.program.wait_exit(EXIT_WAIT), -signal.SIGINT)
        report(f"ended {time.monotonic() - began:.2f} s after the second SIGINT")
        self.assertEqual(self.program.read_settings(), unsaved)
