"""The Orca screen reader on a Desktop, its speech written to a file instead of a speech server.

ScreenReader starts Orca through orca_speech.py, which writes each utterance as a JSON line
{"t": monotonic seconds, "kind": "speak", "char" or "key", "text": ...}; Orca's own trace goes
to a file beside the utterances, line by line. The monotonic clock is the machine's, so a
test's own times compare with the utterances'.
"""

import json
import os
import subprocess
import sys
import time

from harness.desktop import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
START_TIMEOUT = 30
KEY_HOLD = 0.15  # An instant press can reach Orca after the caret move that it caused.


class ScreenReader:
    """One run of Orca on the desktop; stop() ends it."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.spoken_path = os.path.join(desktop.root_dir, "orca-spoken.jsonl")
        self.trace_path = os.path.join(desktop.root_dir, "orca-trace.txt")
        self.process = None

    def start(self):
        """Starts Orca and waits until it has said that it runs; returns self."""
        for path in (self.spoken_path, self.trace_path):
            if os.path.exists(path):
                os.remove(path)
        self.process = self.desktop.spawn(
            [sys.executable, os.path.join(HERE, "orca_speech.py"), self.spoken_path,
             "--debug-file", self.trace_path], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wait_until(lambda: self.utterances() or self._ended(), START_TIMEOUT, "Orca speaks")
        if self._ended():
            raise AssertionError(f"Orca ended with status {self.process.returncode}")
        return self

    def _ended(self):
        return self.process.poll() is not None

    def stop(self):
        if self.process is not None:
            self.desktop.end(self.process)
            self.process = None

    @property
    def pid(self):
        return self.process.pid

    def utterances(self, since=0.0):
        """What Orca said from the monotonic time `since` on: a list of (time, text)."""
        try:
            with open(self.spoken_path, encoding="utf-8") as spoken:
                lines = spoken.readlines()
        except FileNotFoundError:
            return []
        said = []
        for line in lines:
            if line.endswith("\n"):  # A line still being written is not yet said.
                entry = json.loads(line)
                if entry["t"] >= since:
                    said.append((entry["t"], entry["text"]))
        return said

    def texts(self, since=0.0):
        return [text for _, text in self.utterances(since)]

    def wait_said(self, check, since, timeout=10, what="Orca says it"):
        """Waits until check(text) holds for something said since `since`; returns that text."""
        state = {}

        def find():
            said = self.texts(since)
            state["said"] = said
            return next((text for text in said if check(text)), None)

        try:
            return wait_until(find, timeout, what, interval=0.1)
        except AssertionError as error:
            raise AssertionError(f"{error}; Orca said {state.get('said')!r}") from None

    def press(self, key):
        """Presses a key (xdotool's name, with modifiers as shift+Up), holding it a moment."""
        self.desktop.xdotool("keydown", key)
        time.sleep(KEY_HOLD)
        self.desktop.xdotool("keyup", key)
