"""TCP clients on the loopback network, free ports for the program to listen on, and the
machine's own address on its network.

A client can leave from a loopback address of its own (127.0.0.2, 127.0.0.3, ...) so that the
program shows a different sender for each one.
"""

import fcntl
import os
import random
import socket
import struct
import tempfile
import time

from harness.desktop import StepTimeout

CONNECT_TIMEOUT = 10


def free_port():
    """A TCP port that nothing is bound to just now, on any interface.

    It comes from below the range that the system hands out to outgoing connections and to
    bind(0): a port of that range can be taken at any moment by any program's connection (the
    suites of others on the same machine make thousands), between this choice and the
    program's own bind, which then fails with "Couldn't bind to port".
    """
    first_ephemeral = ephemeral_ports()[0]
    for _ in range(100):
        port = random.randrange(max(1024, first_ephemeral - 16384), first_ephemeral)
        if port_is_free(port):
            return port
    raise AssertionError("no free port below the range for outgoing connections")


def ephemeral_ports():
    """The first and last port that the system gives outgoing connections."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as limits:
            first, last = (int(part) for part in limits.read().split())
        return first, last
    except (OSError, ValueError):
        return 32768, 60999


def port_is_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        try:
            probe.bind(("0.0.0.0", port))
        except OSError:
            return False
        return True


def hold_port(port, timeout):
    """Waits until no test of another run of these suites on this machine holds port, then holds
    it; returns the open lock file, whose closing lets go.

    A port that a test cannot choose (the program's default) is shared by every run on the
    machine: a developer's Linux and Windows suites, or a build beside CI, would otherwise start
    programs on it at once, and all but one of them would find it taken.
    """
    lock = open(os.path.join(tempfile.gettempdir(), f"harkenwire-e2e-port-{port}.lock"), "a")
    deadline = time.monotonic() + timeout
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return lock
        except BlockingIOError:
            if time.monotonic() > deadline:
                lock.close()
                raise StepTimeout(f"port {port}: another run held it for {timeout:g} s") from None
            time.sleep(0.2)


def occupy(port):
    """A socket listening on every interface on the port, so that nobody else can bind it."""
    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    holder.bind(("0.0.0.0", port))
    holder.listen(1)
    return holder


class Client:
    """One connection to 127.0.0.1:port from the given source address."""

    def __init__(self, port, source="127.0.0.2"):
        deadline = time.monotonic() + CONNECT_TIMEOUT
        while True:
            self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.sock.settimeout(5)
            self.sock.bind((source, 0))
            try:
                self.sock.connect(("127.0.0.1", port))
                return
            except ConnectionRefusedError:
                # The program's listener may not be bound yet.
                self.sock.close()
                if time.monotonic() > deadline:
                    raise StepTimeout(f"connect to port {port}: refused for "
                                      f"{CONNECT_TIMEOUT} s") from None
                time.sleep(0.05)

    def send(self, data):
        self.sock.sendall(data)

    def half_close(self):
        """Ends our sending side; the connection stays open for the program to close."""
        self.sock.shutdown(socket.SHUT_WR)

    def wait_closed_by_peer(self, timeout=5):
        """Waits until the program closes the connection; fails if it sends a byte first."""
        self.sock.settimeout(timeout)
        try:
            data = self.sock.recv(1)
        except ConnectionResetError:
            return
        except socket.timeout:
            raise StepTimeout(f"program did not close the connection within {timeout} s") \
                from None
        if data:
            raise AssertionError(f"program sent a byte: {data!r}")

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


SIOCGIFADDR = 0x8915  # The ioctl that gives an interface's IPv4 address.


def default_route_address():
    """The IPv4 address of the interface that carries the default route, or None."""
    with open("/proc/net/route") as table:
        routes = [line.split() for line in table.readlines()[1:]]
    defaults = [r for r in routes if len(r) > 7 and r[1] == "00000000" and r[7] == "00000000"
                and int(r[3], 16) & 1]
    if not defaults:
        return None
    name = min(defaults, key=lambda r: int(r[6]))[0]
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            answer = fcntl.ioctl(probe.fileno(), SIOCGIFADDR,
                                 struct.pack("256s", name.encode()[:15]))
        except OSError:
            return None
    return socket.inet_ntoa(answer[20:24])
