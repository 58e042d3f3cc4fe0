"""Orca with its speech written to a file: `orca_speech.py SPOKEN [ORCA ARGUMENTS...]`.

Replaces Orca's speech functions with ones that write each utterance as a JSON line
{"t": monotonic seconds, "kind": "speak", "char" or "key", "text": ...} to SPOKEN, and never
starts a speech server: one that cannot play blocks Orca's main loop after its first utterance.
Everything else is /usr/bin/orca itself. With --debug-file, Orca's own trace goes to that file
line by line, so that it can be read while Orca runs.
"""

import json
import runpy
import sys
import threading
import time

ORCA = "/usr/bin/orca"


def main():
    spoken = open(sys.argv[1], "a", buffering=1, encoding="utf-8")
    lock = threading.Lock()

    def record(kind, text):
        with lock:
            spoken.write(json.dumps({"t": time.monotonic(), "kind": kind, "text": text}) + "\n")

    from orca import debug, speech

    speech.init = lambda: None
    speech._speak = lambda text, acss, interrupt: record("speak", text)
    speech.speakCharacter = lambda character, acss=None: record("char", character)
    speech.speakKeyEvent = lambda event, acss=None: record("key", event.getKeyName())

    arguments = sys.argv[2:]
    if "--debug-file" in arguments:
        # Orca's own option buffers the trace; line by line, it can be read while Orca runs.
        at = arguments.index("--debug-file")
        debug.debugFile = open(arguments[at + 1], "a", buffering=1, encoding="utf-8")
        debug.debugLevel = debug.LEVEL_INFO
        del arguments[at:at + 2]
    sys.argv = [ORCA, *arguments]
    runpy.run_path(ORCA, run_name="__main__")


if __name__ == "__main__":
    main()
