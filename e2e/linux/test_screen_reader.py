"""What a blind user hears from the Orca screen reader in the message view: new lines spoken
as they come and counted during a flood, never "blank" for the caret that follows the end, the
line the caret moves to when a move clears a selection, and the way out with the keyboard."""

import re
import time

from harness.case import ProgramTest
from harness.formats import display_line
from linux.screen_reader import ScreenReader

SENDER = "127.0.0.2"
COUNT = re.compile(r"^(\d+) new lines?\b")


def bare(text):
    """An utterance without the full stop Orca ends a phrase with."""
    return text.strip().rstrip(".").strip()


class ScreenReaderTest(ProgramTest):
    @classmethod
    def setUpClass(cls):
        cls.reader = ScreenReader(cls.desktop).start()

    @classmethod
    def tearDownClass(cls):
        cls.reader.stop()

    def start_in_view(self):
        """Starts the program and clicks into the text area; returns once Orca has read the
        area out, description too (as the window first shows, or on the click)."""
        since = time.monotonic()
        self.start()
        self.program.click_text()
        self.reader.wait_said(lambda text: "Messages" in text, since,
                              what="Orca reads the focused text area")
        return self.reader.wait_said(lambda text: "Ctrl+Tab" in text, since,
                                     what="Orca reads the text area's description")

    def send_paced(self, client, lines, per_second):
        """Sends lines at a steady rate, ten at a time above 100 a second."""
        batch = 10 if per_second > 100 else 1
        start = time.monotonic()
        for first in range(0, len(lines), batch):
            time.sleep(max(0.0, start + first / per_second - time.monotonic()))
            client.send(b"".join(line.encode() + b"\n" for line in lines[first:first + batch]))

    def test_new_lines_are_spoken_at_a_calm_pace_and_counted_in_a_flood(self):
        self.start_in_view()
        client = self.connect(SENDER)

        since = time.monotonic()
        calm = [f"calm line {i}" for i in range(5)]
        self.send_paced(client, calm, 1)
        for line in calm:
            self.reader.wait_said(lambda text, line=line: line in text and "new line" not in text,
                                  since, what=f"Orca speaks {line!r}")
        told = [text for text in self.reader.texts(since) if "calm line" in text]
        self.assertEqual(len(told), len(calm), f"one utterance a line: {told}")
        self.assertTrue(all(SENDER in text for text in told), f"with the sender: {told}")

        # Once the user has moved the caret, each line used to move it to the empty last line,
        # which Orca read out as "blank".
        self.reader.press("Up")
        self.reader.wait_said(lambda text: "calm line 3" in text, since, what="Up reads a line")
        time.sleep(1)

        since = time.monotonic()
        flood = [f"flood {i}" for i in range(2000)]
        self.send_paced(client, flood, 1000)
        everything = "".join(display_line(SENDER, line) for line in calm + flood)
        self.program.wait_shown(lambda text: text == everything, timeout=20)
        # The last count comes at most three seconds after the one before.
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline and self.heard(since) < len(flood):
            time.sleep(0.1)
        said = self.reader.texts(since)
        self.assertEqual(self.heard(since), len(flood), f"every line told or counted: {said}")
        self.assertLessEqual(len(said), 4, f"a few counts, not a line each: {said}")
        self.assertNotIn("blank", [bare(text).lower() for text in said])

    def heard(self, since):
        """How many flood lines Orca told or counted since then."""
        lines = 0
        for text in self.reader.texts(since):
            counted = COUNT.match(bare(text))
            lines += int(counted.group(1)) if counted else text.count("flood ")
        return lines

    def test_moves_that_clear_a_selection_read_the_line_and_ctrl_tab_leaves(self):
        self.start_in_view()
        since = time.monotonic()
        client = self.connect(SENDER)
        lines = ["first", "second", "third"]
        client.send(b"".join(line.encode() + b"\n" for line in lines))
        self.program.wait_shown(lambda text: text.count("\n") == len(lines))
        self.reader.wait_said(lambda text: "3 new lines" in text, since, what="Orca counts")
        description = self.program.gadgets()[0]["description"]
        self.assertIn("Ctrl+Tab", description)

        since = time.monotonic()
        self.reader.press("ctrl+End")
        self.reader.press("shift+Up")
        self.reader.wait_said(lambda text: bare(text) == "selected", since,
                              what="Orca says the line is selected")
        since = time.monotonic()
        self.reader.press("Up")
        self.reader.wait_said(lambda text: "second" in text, since,
                              what="Up with a selection reads the line it moves to")

        since = time.monotonic()
        self.reader.press("ctrl+Tab")
        self.reader.wait_said(lambda text: "Clear messages" in text, since,
                              what="Ctrl+Tab leaves for the button")
