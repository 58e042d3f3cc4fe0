"""Load beside a normal sender: a burst of 3,000 peers, and a 50 MiB run without a line feed;
nothing is lost and nothing is held up."""

import re
import socket
import threading

from harness.case import ProgramTest
from harness.desktop import wait_until
from harness.formats import display_line

PEERS = 3000
SOURCES = 30  # Peers leave from 127.0.0.10 to 127.0.0.39, one address for every hundred.
RUN_BYTES = 50 * 1024 * 1024
CHUNK = bytes(ord("a") + i % 26 for i in range(26 * 2520))  # Just under 64 KiB of letters.
LETTERS = "abcdefghijklmnopqrstuvwxyz"
TALK_INTERVAL = 0.05
TALKER = "127.0.0.3"
# Generous bounds on a loaded machine, under Wine too, where a busy program may also answer
# the looks at its view late: they bound the test's time, and are not what it checks. How fast
# the program is, the benchmarks measure.
SHOWN_TIMEOUT = 90
RUN_TIMEOUT = 90


def talker_numbers(text):
    """The numbers of the talker's lines in the text, in the order shown."""
    return [int(n) for n in re.findall(rf"\[From {re.escape(TALKER)}\]\tshort (\d+)\n", text)]


class Talker:
    """A normal sender beside the load: one numbered line every TALK_INTERVAL seconds."""

    def __init__(self, client):
        self.client = client
        self.count = 0
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._talk, daemon=True)
        self.thread.start()

    def _talk(self):
        while not self.stopped.wait(TALK_INTERVAL):
            self.client.send(f"short {self.count}\n".encode())
            self.count += 1

    def stop(self):
        self.stopped.set()
        self.thread.join(5)


class LoadTest(ProgramTest):
    def wait_text(self, check, what):
        """Waits until check(text) holds; the text can be megabytes long, so a failure names
        only what was awaited."""
        state = {}

        def read():
            self.program.check_running()
            state["text"] = self.program.shown_text()
            return check(state["text"])

        wait_until(read, SHOWN_TIMEOUT, what, interval=0.5)
        return state["text"]

    def start_with_talker(self):
        self.start()
        self.program.probe_timeout = SHOWN_TIMEOUT
        talker = Talker(self.connect(TALKER))
        self.addCleanup(talker.stop)
        return talker

    def test_burst_of_3000_peers_beside_a_talker(self):
        talker = self.start_with_talker()
        self.wait_text(talker_numbers, "the talker's first line")

        # Every peer is connected before any of them sends, so that they are open together.
        peers = []
        try:
            for number in range(PEERS):
                peer = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                peers.append(peer)
                peer.settimeout(RUN_TIMEOUT)
                peer.bind((f"127.0.0.{10 + number // (PEERS // SOURCES)}", 0))
                peer.connect(("127.0.0.1", self.port))
            for number, peer in enumerate(peers):
                peer.sendall(f"peer {number}\n".encode())
        finally:
            for peer in peers:
                peer.close()
        talker.stop()
        talked = talker.count

        def complete(text):
            return text.count("\tpeer ") >= PEERS and \
                max(talker_numbers(text), default=-1) == talked - 1

        text = self.wait_text(complete, "every peer's line and every talker line")
        shown = re.findall(r"\[From (127\.0\.0\.\d+)\]\tpeer (\d+)\n", text)
        self.assertEqual(sorted(int(number) for _, number in shown), list(range(PEERS)),
                         "each peer's line once")
        for source, number in shown:
            self.assertEqual(source, f"127.0.0.{10 + int(number) // (PEERS // SOURCES)}")
        self.assertEqual(talker_numbers(text), list(range(talked)), "the talker's in order")

    def test_short_lines_and_clicks_get_through_beside_a_50_mib_run(self):
        talker = self.start_with_talker()
        runner = self.connect("127.0.0.2")
        runner.sock.settimeout(RUN_TIMEOUT)
        outcome = {}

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

        sending = threading.Thread(target=send_run, daemon=True)
        sending.start()
        # While the run streams in, the talker's lines appear.
        self.wait_text(talker_numbers, "a short line appears beside the run")

        # The run ends with its client's close, once the program has taken every byte of it.
        sending.join(RUN_TIMEOUT)
        self.assertFalse(sending.is_alive(), "the program did not take the whole run")
        self.assertEqual(outcome, {"sent": RUN_BYTES})
        runner.half_close()
        runner.wait_closed_by_peer(RUN_TIMEOUT)

        # A short line sent after that comes after the whole run; then a click still works.
        after_run = talker.count
        self.wait_text(lambda text: max(talker_numbers(text), default=-1) > after_run,
                       "short lines appear after the run")
        self.program.press_button("Clear messages")
        self.wait_text(lambda text: LETTERS not in text and talker_numbers(text),
                       "Clear messages takes the run away and short lines follow")

        talker.stop()
        last = display_line(TALKER, "last short line")
        talker.client.send(b"last short line\n")
        self.wait_text(lambda text: text.endswith(last), "the last short line appears")
        self.assertTrue(self.program.running())
