"""Without any display: one line on standard error and exit status 0."""

import os

from harness.case import ProgramTest


class NoDisplayTest(ProgramTest):
    def test_without_any_display_one_line_and_status_0(self):
        # Neither an X display nor a Wayland compositor: the environment of a service or a
        # console login. Each case names what is there, which cannot be reached. The displays are
        # local only: ":31999" would also be tried on TCP port 37999, which the system may have
        # handed to another test's listener, one that never answers.
        cases = {
            "nothing set": {},
            "a DISPLAY without a server": {"DISPLAY": "unix:31999"},
            "a Wayland socket name without a compositor": {"WAYLAND_DISPLAY": "wayland-31999"},
            "X asked for by name, without a server": {"QT_QPA_PLATFORM": "xcb",
                                                      "DISPLAY": "unix:31999"},
        }
        for what, extra in cases.items():
            with self.subTest(what):
                done = self.program.run_without_desktop(**extra)
                self.assertEqual(done.returncode, 0, done.stderr)
                lines = done.stderr.decode(errors="replace").splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("no display could be opened", lines[0])
                self.assertEqual([name for name in os.listdir(self.program.home)
                                  if name.startswith("core")], [], "no core file")
