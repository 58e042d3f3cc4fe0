"""The cost of a screen reader following the stream, for `make bench`: the real program on a
private X desktop with the Orca screen reader attached, measured from outside.

    screen_reader_stage.py --program harkenwire RESULTS

Orca runs as the end-to-end suite runs it (../e2e/linux/screen_reader.py: its speech goes to a file,
no speech server), and the program's text area has the keyboard focus, as a user following the
stream would leave it. One client sends lines of 40 bytes at 10 and then at 1,000 lines a
second, each rate for SECONDS; the CPU time of the program's process and of Orca's over that
time, as a share of one core, are appended to RESULTS, one "name value" a line:

  reader_N_program_cpu_percent   the program (every thread)
  reader_N_orca_cpu_percent      Orca
  reader_N_utterances_per_s      what Orca said in that time, per second
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.dont_write_bytecode = True

from harness.clients import Client, free_port  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.formats import settings_bytes  # noqa: E402
from linux.driver import LinuxProgram  # noqa: E402
from linux.screen_reader import ScreenReader  # noqa: E402

RATES = (10, 1000)
SECONDS = 10
LINE_BYTES = 40
SETTLE = 2
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The CPU time of a process, every thread, so far."""
    with open(f"/proc/{pid}/stat", "rb") as stat:
        fields = stat.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def send_paced(client, per_second, seconds):
    """Sends numbered lines at a steady rate, ten at a time above 100 a second."""
    batch = 10 if per_second > 100 else 1
    start = time.monotonic()
    for first in range(0, per_second * seconds, batch):
        time.sleep(max(0.0, start + first / per_second - time.monotonic()))
        client.send(b"".join(b"%0*d\n" % (LINE_BYTES - 1, n) for n in range(first, first + batch)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("results")
    args = parser.parse_args()

    desktop = Desktop().start()
    figures = {}
    try:
        program = LinuxProgram(desktop, os.path.abspath(args.program))
        port = free_port()
        program.write_settings(settings_bytes(port))
        program.start()
        program.wait_main_window()
        reader = ScreenReader(desktop).start()
        since = time.monotonic()
        program.click_text()
        reader.wait_said(lambda text: "Messages" in text, since, what="Orca reads the text area")
        client = Client(port)
        for rate in RATES:
            time.sleep(SETTLE)
            program_before, orca_before = cpu_seconds(program.pid), cpu_seconds(reader.pid)
            start = time.monotonic()
            send_paced(client, rate, SECONDS)
            took = time.monotonic() - start
            figures[f"reader_{rate}_program_cpu_percent"] = \
                100 * (cpu_seconds(program.pid) - program_before) / took
            figures[f"reader_{rate}_orca_cpu_percent"] = \
                100 * (cpu_seconds(reader.pid) - orca_before) / took
            figures[f"reader_{rate}_utterances_per_s"] = len(reader.texts(start)) / took
        client.close()
        reader.stop()
    finally:
        desktop.stop()
    with open(args.results, "a") as results:
        for name, value in figures.items():
            results.write(f"{name} {value:.6g}\n")
    for name, value in figures.items():
        print(f"   {name} {value:.3g}")


if __name__ == "__main__":
    main()
