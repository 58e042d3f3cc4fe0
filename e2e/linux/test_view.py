"""What the user sees of the message view and reaches with the keyboard and mouse: every
character of wrapped lines on screen, rows for screen readers, the scroll bar by rows, autoscroll
while dragging, a way out with the keyboard, and what selections put on the clipboards."""

import time

from harness.case import ProgramTest
from harness.desktop import Rect, holds_for, wait_until
from harness.formats import display_line
from linux.accessibility import ask_text, find_nodes

SENDER = "127.0.0.2"
# Lines that wrap at the default window size, in the ways that once hid text.
WRAPPED = [
    "one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
    "x\ty\tz\tw\tv\tu\tt\ts\tr\tq\tp\to\tn\tm\tl\tk\tj\ti",
    "build #23 finished: 212 tests passed, 3 skipped, 0 failed in 299 ms\tstatus=ok",
    "GET /usr/local/share/doc/harkenwire/examples/a-very-long-hyphenated-file-name.txt",
    "".join(chr(c) for c in range(0xA0, 0x100)),
    "W" * 150,
]


class ViewTest(ProgramTest):
    def ask(self, *queries):
        answers = ask_text(self.desktop, self.program.pid, "Messages", list(queries))
        self.assertIsNotNone(answers, "the text area is on the accessibility bus")
        return answers

    def areas(self):
        """The text area's viewport and its vertical scroll bar, as screen rectangles."""
        text = self.program.gadgets()[0]
        bars = [Rect(*bar["extents"]) for bar in find_nodes(text, "scroll bar")
                if bar["extents"] and bar["extents"][2] > 0]
        self.assertEqual(len(bars), 1, "one scroll bar shows")
        return Rect(*text["extents"]), bars[0]

    def rows(self, length):
        """The rows of the text as a screen reader reads them by line: [(start, end)]."""
        rows = []
        while not rows or rows[-1][1] < length:
            start = rows[-1][1] if rows else 0
            _, first, end = self.ask(["line", start])[0]
            self.assertEqual(first, start, "rows follow one another")
            self.assertGreater(end, start)
            rows.append((first, end))
        return rows

    def test_every_character_of_wrapped_lines_lies_inside_the_text_area(self):
        self.start()
        text = self.show(WRAPPED)
        area, bar = self.areas()
        boxes = self.ask(["extents", 0, len(text)])[0]
        for offset, (x, y, width, height) in enumerate(boxes):
            where = f"character {offset} {text[offset]!r} at {x},{y} {width}x{height}"
            self.assertGreater(height, 0, where + " is on screen")
            self.assertGreaterEqual(x, area.x, where)
            self.assertLessEqual(x + width, bar.x, where + " is under the scroll bar")
            self.assertGreaterEqual(y, area.y, where)
            self.assertLessEqual(y + height, area.y + area.height, where)

    def test_screen_readers_read_by_rows(self):
        self.start()
        text = self.show(WRAPPED[:1] + ["a" * 3000])
        boxes = self.ask(["extents", 0, len(text)])[0]
        rows = self.rows(len(text))
        self.assertGreater(len(rows), len(WRAPPED[:1]) + 1, "the lines wrap")
        for start, end in rows:
            self.assertLess(end - start, 200, "a row, not the whole line")
            tops = {boxes[offset][1] for offset in range(start, end) if boxes[offset][3] > 0}
            self.assertLessEqual(len(tops), 1, f"row {start}..{end} is one row on screen")

    def test_groove_clicks_move_one_screen_of_rows_and_skip_none(self):
        self.start()
        text = self.show([f"{n:03} " + "word " * 30 for n in range(40)])
        rows = self.rows(len(text))
        area, bar = self.areas()
        self.program.click_text()
        self.program.desktop.key("ctrl+Home")
        seen = set()
        for _ in range(len(rows)):
            boxes = self.ask(*[["extents", start, start + 1] for start, _ in rows])
            shown = {index for index, [[x, y, w, h]] in enumerate(boxes)
                     if h > 0 and area.y <= y and y + h <= area.y + area.height}
            self.assertTrue(shown, "rows are on screen")
            if seen:
                self.assertIn(min(shown) - 1, seen, "the screen goes on from the one before")
            seen |= shown
            if len(rows) - 1 in shown:
                break
            # A click in the groove below the thumb, above the arrow.
            self.program.desktop.xdotool("mousemove", bar.x + bar.width // 2,
                                         bar.y + bar.height - 30, "click", 1)
            time.sleep(0.2)
        self.assertEqual(seen, set(range(len(rows))), "every row was on screen")

    def test_dragging_past_the_bottom_keeps_scrolling_while_the_pointer_is_held_still(self):
        self.start()
        text = self.show([f"line {n}" for n in range(300)])
        area, _ = self.areas()
        desktop = self.program.desktop
        self.program.click_text()
        desktop.key("ctrl+Home")
        desktop.xdotool("mousemove", area.x + 20, area.y + 10, "mousedown", 1)
        desktop.xdotool("mousemove", area.x + 20, area.y + area.height + 15)
        time.sleep(1.5)
        desktop.xdotool("mouseup", 1)
        selected = desktop.clipboard_after(lambda: desktop.key("ctrl+c"))
        self.assertGreater(selected.count("\n"), area.height // 14 + 10,
                           "the view went on scrolling past the first screen")
        self.assertTrue(text.startswith(selected[:5]) or selected in text)

    def test_ctrl_tab_leaves_the_text_and_tab_does_not(self):
        self.start()
        self.show(["a line"])
        desktop = self.program.desktop
        self.program.click_text()

        def focused():
            tree = self.program.accessible()
            return [node["name"] for node in find_nodes(tree)
                    if "focused" in node["states"] and node["role"] in ("text", "push button")]

        wait_until(lambda: focused() == ["Messages"], 5, "the text area has the focus")
        desktop.key("Tab")
        holds_for(lambda: focused() == ["Messages"], 0.5, "Tab stays in the text area")
        desktop.key("ctrl+Tab")
        wait_until(lambda: focused() == ["Clear messages"], 5, "Ctrl+Tab reaches the next gadget")
        desktop.key("space")
        self.program.wait_shown(lambda text: text == "", what="the keyboard pressed Clear messages")
        self.program.click_text()
        desktop.key("ctrl+shift+Tab")
        wait_until(lambda: focused() == ["Exit"], 5, "Ctrl+Shift+Tab goes the other way round")

    def test_keyboard_selections_reach_the_primary_selection(self):
        self.start()
        text = self.show(["first line", "second line"])
        desktop = self.program.desktop
        self.program.click_text()
        desktop.key("ctrl+a")
        wait_until(lambda: desktop.clipboard("primary") == text, 5, "Ctrl+A makes it primary")
        desktop.key("ctrl+End", "shift+Left", "shift+Left", "shift+Left")
        wait_until(lambda: desktop.clipboard("primary") == "ne\n", 5,
                   "Shift+Left makes it primary")

    def test_triple_click_selects_the_line_with_its_line_feed(self):
        self.start()
        self.show(["first line", "second line"])
        desktop = self.program.desktop
        x, y, _, height = self.ask(["extents", 0, 1])[0][0]

        def triple_click():
            self.program.activate()
            desktop.xdotool("mousemove", x + 3, y + height // 2, "click", "--repeat", 3,
                            "--delay", 80, 1)
            desktop.key("ctrl+c")

        self.assertEqual(desktop.clipboard_after(triple_click), display_line(SENDER, "first line"))

    def test_shift_end_on_a_row_broken_inside_a_word_takes_the_whole_row(self):
        self.start()
        run = "".join(chr(ord("a") + n % 26) for n in range(400))
        text = self.show(["first line", run])
        rows = self.rows(len(text))
        down = next(index for index, (start, end) in enumerate(rows)
                    if text[start - 1].isalpha() and end < len(text))
        start, end = rows[down]

        def select_row():
            self.program.click_text()
            self.program.desktop.key("ctrl+Home", *["Down"] * down, "Home", "shift+End",
                                     "ctrl+c")

        self.assertEqual(self.program.desktop.clipboard_after(select_row), text[start:end])
