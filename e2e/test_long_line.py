"""A client that sends a very long run without a line feed does not hold up the others."""

import re
import threading

from case import ProgramTest
from desktop import wait_until
from program import display_line

RUN_BYTES = 50 * 1024 * 1024
CHUNK = bytes(ord("a") + i % 26 for i in range(26 * 2520))  # Just under 64 KiB of letters.
LETTERS = "abcdefghijklmnopqrstuvwxyz"
TALK_INTERVAL = 0.05
# Generous: while the run streams in, a busy program may answer accessibility late and take
# the run at its own pace. These bound the test's time; they are not what it checks.
PROBE_TIMEOUT = 50
SHOWN_TIMEOUT = 50
RUN_TIMEOUT = 50
TALKER = "127.0.0.3"


def talker_numbers(text):
    """The numbers of the talker's lines in the text."""
    return [int(n) for n in re.findall(rf"\[From {re.escape(TALKER)}\]\tshort (\d+)\n", text)]


class LongLineTest(ProgramTest):
    def wait_text(self, check, what):
        """Waits until check(text) holds for the text area's text; the text can be megabytes
        long, so a failure names only what was awaited."""

        def read():
            self.assertTrue(self.program.running(), "the program ended")
            return check(self.program.shown_text())

        wait_until(read, SHOWN_TIMEOUT, what, interval=0.1)

    def test_short_lines_and_clicks_get_through_beside_a_50_mib_run(self):
        self.start()
        self.program.probe_timeout = PROBE_TIMEOUT
        runner, talker = self.connect("127.0.0.2"), self.connect(TALKER)
        runner.sock.settimeout(RUN_TIMEOUT)
        outcome = {}
        talked = {"count": 0}
        stop_talking = threading.Event()

        def send_run():
            try:
                sent = 0
                while sent < RUN_BYTES:
                    piece = CHUNK[:RUN_BYTES - sent]
                    runner.send(piece)
                    sent += len(piece)
                outcome["sent"] = sent
            except OSError as error:
                outcome["error"] = error

        def talk():
            while not stop_talking.wait(TALK_INTERVAL):
                talker.send(f"short {talked['count']}\n".encode())
                talked["count"] += 1

        sending = threading.Thread(target=send_run, daemon=True)
        talking = threading.Thread(target=talk, daemon=True)
        self.addCleanup(stop_talking.set)
        sending.start()
        talking.start()

        # While the run streams in, the other client's lines appear.
        self.wait_text(lambda text: talker_numbers(text), "a short line appears beside the run")

        # The run ends with its client's close, once the program has taken every byte of it.
        sending.join(RUN_TIMEOUT)
        self.assertFalse(sending.is_alive(), "the program did not take the whole run")
        self.assertEqual(outcome, {"sent": RUN_BYTES})
        runner.half_close()
        runner.wait_closed_by_peer(RUN_TIMEOUT)

        # A short line sent after that comes after the whole run; then a click still works.
        after_run = talked["count"]
        self.wait_text(lambda text: max(talker_numbers(text), default=-1) > after_run,
                       "short lines appear after the run")
        self.program.press_button("Clear messages")
        self.wait_text(lambda text: LETTERS not in text and talker_numbers(text),
                       "Clear messages takes the run away and short lines follow")

        stop_talking.set()
        talking.join(5)
        last = display_line(TALKER, "last short line")
        talker.send(b"last short line\n")
        self.wait_text(lambda text: text.endswith(last), "the last short line appears")
        self.assertTrue(self.program.running())
