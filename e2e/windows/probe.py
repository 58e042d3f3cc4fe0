"""The view probe (view_probe_windows.cpp), run in the suite's Wine prefix on the suite's
display: what a user's tools see of the program's windows, asked of the windows themselves."""

import json

PROBE_TIMEOUT = 30


class Probe:
    def __init__(self, prefix, executable, env):
        self.prefix = prefix
        self.executable = executable
        self.env = env

    def run(self, *args, timeout=PROBE_TIMEOUT):
        """The probe's output as bytes, or None when what it was asked about is not there."""
        done = self.prefix.run([self.executable, *args], self.env, timeout=timeout, check=False)
        if done.returncode == 1:
            return None
        if done.returncode != 0:
            raise AssertionError(f"probe {args}: status {done.returncode}: {done.stdout!r}")
        return done.stdout

    def windows(self):
        """Every visible top-level window captioned "Harkenwire", and every popup menu.

        A window may go while the probe describes it; the probe then fails and is asked again.
        """
        for _ in range(3):
            out = self.run("windows")
            if out is not None:
                return json.loads(out)
        raise AssertionError("the probe could not list the windows three times running")

    def view_text(self, hwnd, timeout=PROBE_TIMEOUT):
        """The view's text, line breaks as the view gives them; None without the window."""
        out = self.run("text", str(hwnd), timeout=timeout)
        return None if out is None else out.decode("utf-8", errors="surrogateescape")

    def set_clipboard(self, text):
        """Puts text on the Windows clipboard, as a Windows program copies."""
        if self.run("set-clipboard", text) is None:
            raise AssertionError("the probe could not put its text on the clipboard")

    def shortcut_target(self, path):
        out = self.run("shortcut", path)
        return None if out is None else out.decode().strip()

    def version(self, path):
        out = self.run("version", path)
        return None if out is None else json.loads(out)
