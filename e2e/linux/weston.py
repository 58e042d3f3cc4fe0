"""A headless Wayland compositor with XWayland beside it, as on a Wayland desktop session.

Weston is started through a Desktop, so that the desktop's stop() ends it should a test not;
end() ends it and what it started (XWayland, its helpers) by process id. Its own runtime folder
holds the Wayland socket; XWayland's display number comes from its log.
"""

import os
import re
import subprocess
import sys
import unittest

from harness.desktop import StepTimeout, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SOCKET = "wayland-e2e"
START_TIMEOUT = 15


class Weston:
    def __init__(self, desktop, size=(1600, 1200)):
        self.desktop = desktop
        self.size = size
        self.runtime_dir = os.path.join(desktop.root_dir, f"weston-{os.urandom(4).hex()}")
        os.mkdir(self.runtime_dir, 0o700)
        self.log_path = os.path.join(self.runtime_dir, "weston.log")
        self.process = None
        self.display = None  # XWayland's X display, such as ":1".

    def start(self):
        """Starts the compositor; returns self once its socket and XWayland's display are
        there. Skips the test when weston cannot start at all here."""
        env = self.desktop.env(XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("DISPLAY", None)  # Else weston would open a window on the X desktop.
        width, height = self.size
        try:
            self.process = self.desktop.spawn(
                ["weston", "--backend=headless-backend.so", "--xwayland", f"--socket={SOCKET}",
                 "--idle-time=0", f"--width={width}", f"--height={height}",
                 f"--log={self.log_path}"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except FileNotFoundError:
            raise unittest.SkipTest("weston is not installed") from None

        def ready():
            if self.process.poll() is not None:
                raise unittest.SkipTest(f"weston cannot start here: {self.log_tail()}")
            match = re.search(r"xserver listening on display (:\d+)", self.log())
            socket_there = os.path.exists(os.path.join(self.runtime_dir, SOCKET))
            return match.group(1) if match and socket_there else None

        try:
            self.display = wait_until(ready, START_TIMEOUT, "weston with XWayland ready")
        except StepTimeout:
            self.end()
            raise unittest.SkipTest(f"weston did not start: {self.log_tail()}") from None
        return self

    def end(self):
        if self.process is not None:
            self.desktop.end(self.process)
            self.process = None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def log_tail(self):
        return " | ".join(self.log().strip().splitlines()[-3:]) or "no log"

    def session_env(self, with_x=True):
        """What a program in this Wayland session finds in its environment: the compositor,
        XWayland's display unless with_x is false, and no platform named for Qt."""
        return {"WAYLAND_DISPLAY": SOCKET, "XDG_RUNTIME_DIR": self.runtime_dir,
                "XDG_SESSION_TYPE": "wayland", "DISPLAY": self.display if with_x else None,
                "QT_QPA_PLATFORM": None}

    def xdotool(self, *args):
        """Runs xdotool on XWayland; returns its standard output, or raises AssertionError."""
        env = self.desktop.env(DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir)
        try:
            done = subprocess.run(["xdotool", *map(str, args)], env=env, capture_output=True,
                                  timeout=10)
        except subprocess.TimeoutExpired:
            raise StepTimeout("xdotool on XWayland: no answer within 10 s") from None
        if done.returncode != 0:
            raise AssertionError(f"xdotool {args} failed: {done.stderr.decode().strip()}")
        return done.stdout.decode()

    def close_x_window(self, window):
        """Asks the window to close, as a close box does."""
        env = self.desktop.env(DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir)
        subprocess.run([sys.executable, os.path.join(HERE, "x_close.py"), str(window)], env=env,
                       timeout=10, check=True)

    def x_position(self, window):
        """The window's (x, y) on XWayland's screen."""
        out = self.xdotool("getwindowgeometry", window)
        x, y = out.split("Position:", 1)[1].split()[0].split(",")
        return int(x), int(y)

    def x_windows(self, pid, name):
        """The visible X windows of a process on XWayland whose name matches."""
        try:
            out = self.xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", name)
        except AssertionError:
            return []  # xdotool fails when it finds nothing.
        return [int(line) for line in out.split()]
