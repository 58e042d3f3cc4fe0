"""A sender that opens a connection per line, sending one line and closing before it opens the
next, sees its lines in the order it sent them: alone, and with seven others doing the same at
once. (A burst of 3,000 peers at once, every line shown once: test_load.)"""

import re
import socket
import threading

from harness.case import ProgramTest

CONNECTIONS = 200
SENDERS = 8
# Generous bounds on a loaded machine, under Wine too: they bound the test's time, and are not
# what it checks. How fast lines get through, the stress runs time.
CONNECT_TIMEOUT = 30
SHOWN_TIMEOUT = 90


def open_one_after_another(port, source, sender, failures):
    """Connections from source, one after another as fast as they can be made, each sending
    one line and closing before the next opens."""
    try:
        for step in range(CONNECTIONS):
            with socket.create_connection(("127.0.0.1", port), timeout=CONNECT_TIMEOUT,
                                          source_address=(source, 0)) as connection:
                connection.sendall(f"sender {sender} step {step}\n".encode())
    except OSError as error:
        failures.append(f"sender {sender}: {error}")


def steps_shown(text, senders):
    """Each sender's steps in the order shown, checking that each comes from its address."""
    shown = {sender: [] for sender in range(senders)}
    for source, sender, step in re.findall(
            r"\[From (127\.0\.0\.\d+)\]\tsender (\d+) step (\d+)\n", text):
        assert source == f"127.0.0.{2 + int(sender)}", (source, sender)
        shown[int(sender)].append(int(step))
    return shown


class AcceptOrderTest(ProgramTest):
    def test_connections_opened_one_after_another_show_their_lines_in_order(self):
        for senders in (1, SENDERS):
            with self.subTest(f"{senders} senders at once"):
                self.new_program()
                self.start()
                self.program.probe_timeout = SHOWN_TIMEOUT
                failures = []
                threads = [threading.Thread(target=open_one_after_another,
                                            args=(self.port, f"127.0.0.{2 + sender}", sender,
                                                  failures))
                           for sender in range(senders)]
                for thread in threads:
                    thread.start()
                for thread in threads:
                    thread.join(SHOWN_TIMEOUT)
                self.assertEqual(failures, [])
                text = self.program.wait_shown(
                    lambda text: text.count("\n") >= senders * CONNECTIONS, SHOWN_TIMEOUT,
                    "every line shown")
                for sender, steps in steps_shown(text, senders).items():
                    self.assertEqual(steps, list(range(CONNECTIONS)), f"sender {sender}")
