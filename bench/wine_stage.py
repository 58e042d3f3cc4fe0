"""Wine's figures for `make bench`: harkenwire.exe under Wine, measured from outside.

    wine_stage.py --wine LOADER --program harkenwire.exe --probe harkenwire_view_probe.exe
                  --work FOLDER RESULTS

The program runs in a Wine prefix of its own (made in FOLDER) on a private X desktop, as the
end-to-end suite's Windows driver runs it (../e2e/windows). Clients on the Linux side send
4,000,000 lines of 40 bytes as fast as the program takes them, shared by 1 and then by 8
senders; then one more line from another client goes behind them, and the view probe reads the
view's text (WM_GETTEXT) until that line is shown. Appends to RESULTS, one "name value" a line:

  wine_e2e_N_lines_per_s     lines over the time from the first byte sent to that line shown
                             (the middle of the read that found it: a read takes 0.2 to 1 s,
                             which is why the run is long)
  wine_e2e_N_complete        1 when the program took every sender's lines to its end
  wine_display_limit_lines_per_s
                             the 8-sender run's lines over its main thread's CPU time (less what
                             the probe's reads cost it): what the main thread could show if it
                             did nothing else, as the Linux display limit measures it with the
                             main thread alone
  wine_e2e_8_main_cpu_us_per_line
  wine_idle_cpu_percent      the program's CPU over IDLE_SECONDS with its window open and nothing
                             arriving, all its threads (Wine's own among them)
  wine_idle_wakes_per_s      how often its threads were scheduled meanwhile
  wine_rss_idle_mb           its resident size then
  wine_rss_full_mb           its resident size once the 8-sender run is shown, the view full

These are Wine's figures on this machine, through Wine's own window system and wineserver; they
are not what Windows would give.
"""

import argparse
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "e2e"))
sys.dont_write_bytecode = True

from harness.clients import Client, free_port  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.formats import settings_bytes  # noqa: E402
from windows.driver import WindowsProgram  # noqa: E402
from windows.probe import Probe  # noqa: E402
from windows.wine import WinePrefix  # noqa: E402

TOTAL_LINES = 4_000_000
LINE_BYTES = 40
SHOWN_TIMEOUT = 120
READ_TIMEOUT = 60
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SETTLE_SECONDS = 2
IDLE_SECONDS = 10


END_OF_RUN = "end of the run"


def lines_of(sender, count):
    """count lines of LINE_BYTES bytes, each with its sender and number."""
    return b"".join(b"%02d %0*d\n" % (sender, LINE_BYTES - 4, number) for number in range(count))


def main_thread_cpu_seconds(pid):
    """The CPU time of the process's first thread, which Wine runs the program's main thread
    on."""
    with open(f"/proc/{pid}/task/{pid}/stat", "rb") as stat:
        fields = stat.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def threads_usage(pid):
    """(CPU nanoseconds, times scheduled) summed over the process's threads, from schedstat."""
    cpu, runs = 0, 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                running, _, scheduled = (int(field) for field in schedstat.read().split())
        except (OSError, ValueError):
            continue  # A thread that ended meanwhile.
        cpu += running
        runs += scheduled
    return cpu, runs


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def idle_figures(pid):
    """The program left alone with its window open: CPU share, wake-ups a second, RSS."""
    time.sleep(SETTLE_SECONDS)
    cpu_before, runs_before = threads_usage(pid)
    began = time.monotonic()
    time.sleep(IDLE_SECONDS)
    cpu_after, runs_after = threads_usage(pid)
    elapsed = time.monotonic() - began
    return {
        "wine_idle_cpu_percent": 100 * (cpu_after - cpu_before) / 1e9 / elapsed,
        "wine_idle_wakes_per_s": (runs_after - runs_before) / elapsed,
        "wine_rss_idle_mb": resident_mib(pid),
    }


def run(program, port, senders):
    """One run; returns (lines per second, complete, main thread's CPU seconds).

    Each sender ends its connection once its lines are sent; the program closes it once it
    has queued every line. Then one more line, from a client of its own, goes behind all of
    them in the queue, which is shown in order: once the view shows it, it has shown the run.
    """
    per_sender = TOTAL_LINES // senders
    data = [lines_of(sender, per_sender) for sender in range(senders)]
    clients = [Client(port, f"127.0.0.{10 + sender}") for sender in range(senders)]
    closer = Client(port, "127.0.0.9")
    for client in clients:
        client.sock.settimeout(SHOWN_TIMEOUT)  # For the whole of a sendall.
    cpu_before = main_thread_cpu_seconds(program.pid)
    began = time.monotonic()
    threads = [threading.Thread(target=client.send, args=(chunk,), daemon=True)
               for client, chunk in zip(clients, data)]
    for thread in threads:
        thread.start()
    complete = True
    for client, thread in zip(clients, threads):
        thread.join(SHOWN_TIMEOUT)
        try:
            client.half_close()
            client.wait_closed_by_peer(SHOWN_TIMEOUT)
        except (OSError, AssertionError):
            complete = False
    closer.send(f"{END_OF_RUN}\n".encode())
    text, shown_at, reads = "", None, 0
    while time.monotonic() < began + SHOWN_TIMEOUT:
        read_began = time.monotonic()
        text = program.probe.view_text(program.hwnd, timeout=READ_TIMEOUT) or ""
        reads += 1
        if f"\t{END_OF_RUN}\r\n" in text:
            shown_at = (read_began + time.monotonic()) / 2
            break
    cpu = main_thread_cpu_seconds(program.pid) - cpu_before
    # Handing the probe megabytes of text costs the main thread too: two more reads of the
    # same text, with nothing else to do, say how much, and that is taken out.
    idle = main_thread_cpu_seconds(program.pid)
    for _ in range(2):
        program.probe.view_text(program.hwnd, timeout=READ_TIMEOUT)
    cpu -= reads * (main_thread_cpu_seconds(program.pid) - idle) / 2
    for client in clients + [closer]:
        client.close()
    if shown_at is None:
        return 0.0, False, cpu
    return TOTAL_LINES / (shown_at - began), complete, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wine", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("results")
    args = parser.parse_args()

    prefix = WinePrefix(args.work, args.wine)
    prefix.make()
    desktop = Desktop()
    figures = {}
    try:
        desktop.start()
        probe = Probe(prefix, os.path.abspath(args.probe), prefix.env(desktop.env()))
        for senders in (1, 8):
            program = WindowsProgram(desktop, prefix, probe, os.path.abspath(args.program))
            port = free_port()
            program.write_settings(settings_bytes(port))
            program.start()
            program.wait_main_window()
            try:
                if senders == 1:
                    figures.update(idle_figures(program.pid))
                rate, complete, cpu = run(program, port, senders)
                if senders == 8:
                    figures["wine_rss_full_mb"] = resident_mib(program.pid)
            finally:
                program.stop()
            figures[f"wine_e2e_{senders}_lines_per_s"] = rate
            figures[f"wine_e2e_{senders}_complete"] = 1 if complete else 0
            if senders == 8 and cpu > 0:
                figures["wine_display_limit_lines_per_s"] = TOTAL_LINES / cpu
                figures["wine_e2e_8_main_cpu_us_per_line"] = cpu * 1e6 / TOTAL_LINES
            print(f"   {senders} sender(s): {rate:,.0f} lines/s"
                  f"{'' if complete else ' (INCOMPLETE)'}, main thread {cpu:.2f} s CPU")
    finally:
        prefix.stop()
        desktop.stop()
        prefix.remove()
    with open(args.results, "a") as results:
        for name, value in figures.items():
            results.write(f"{name} {value:.6g}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
