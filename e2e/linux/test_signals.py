"""The signals by which a session or a terminal asks the program to end, and a second Ctrl+C
while the exit waits."""

import signal
import time

from harness.case import EXIT_SLACK, ProgramTest, report
from harness.formats import EXIT_WAIT, settings_bytes

# The signals that ask the program to end: the session's end or a service manager, Ctrl+C in a
# terminal, and the terminal going away.
close_signals = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]


class SignalTest(ProgramTest):
    def test_signals_end_the_program_as_exit_does(self):
        for number in close_signals:
            with self.subTest(number.name):
                self.new_program()
                window = self.start()
                began = time.monotonic()
                self.program.process.send_signal(number)
                self.assertEqual(self.program.wait_exit(EXIT_SLACK), 0)
                report(f"{number.name}: ended {time.monotonic() - began:.2f} s after it")
                self.assertEqual(self.program.read_settings(),
                                 settings_bytes(self.port, *window, 0))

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
