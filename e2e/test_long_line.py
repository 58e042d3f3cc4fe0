"""A peer sending one very long line without a terminator beside a peer sending short lines."""

import threading

from case import ProgramTest
from desktop import wait_until
from program import display_line

LIMIT = 4_194_304  # Characters the text area holds.
LONG_BYTES = 50 * 1024 * 1024
CHUNK = 1024 * 1024


def long_chunk(index):
    """The index-th MiB of the long line: letters that say where in the line they are."""
    letter = ord("a") + index % 26
    return bytes([letter]) * (CHUNK - 8) + f"{index:07d}|".encode()


class LongLineTest(ProgramTest):
    def wait_text(self, check, what, timeout=60):
        """The text area's text once check(text) holds; failures name only `what`, since the
        text is megabytes long."""
        state = {}

        def read():
            state["text"] = self.program.shown_text() or ""
            return check(state["text"])

        wait_until(read, timeout, what, interval=0.2)
        return state["text"]

    def test_short_lines_show_while_a_long_line_streams_in(self):
        self.start()
        long_client = self.connect("127.0.0.2")
        short_client = self.connect("127.0.0.3")
        long_client.sock.settimeout(60)
        sending = threading.Thread(
            target=lambda: [long_client.send(long_chunk(i)) for i in range(LONG_BYTES // CHUNK)],
            daemon=True)
        sending.start()
        for count in range(1, 6):
            short_client.send(f"short {count}\n".encode())
        sending.join(60)
        self.assertFalse(sending.is_alive(), "the long line was not taken in within 60 s")

        # Its close ends the long line; the area keeps the newest characters, and the short
        # peer's next line comes after them.
        long_client.half_close()
        last = long_chunk(LONG_BYTES // CHUNK - 1).decode()
        self.wait_text(lambda text: text.endswith(last[-1000:] + "\n"), "the long line's end")
        short_client.send(b"short last\n")
        text = self.wait_text(lambda text: text.endswith(display_line("127.0.0.3", "short last")),
                              "the short peer's last line")
        self.assertLessEqual(len(text), LIMIT)
        self.assertGreater(len(text), LIMIT // 2)
        self.assertIn(last[-1000:] + "\n", text)

        # The window still answers: "Clear messages" empties the area.
        self.program.press_button("Clear messages")
        self.wait_text(lambda text: text == "", "the area emptied", timeout=10)
