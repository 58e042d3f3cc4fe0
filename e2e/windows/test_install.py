"""The installer's round trip under Wine: a silent install for the current user and for all
users, the entry in the list of installed programs, the program started from its Start-menu
shortcut's target, and a silent uninstall that leaves the user's settings."""

import os
import re
import shlex

from harness.case import ProgramTest
from harness.desktop import wait_until
from harness.formats import settings_bytes

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Harkenwire"
SHORTCUT = r"Microsoft\Windows\Start Menu\Programs\Harkenwire.lnk"
UNINSTALL_TIMEOUT = 30

# (who for, the installer's options, the registry root of its entry, the root the other
# install mode would use, the Start-menu root: a folder under the user's or the common profile)
cases = [
    ("the current user", [], "HKCU", "HKLM", "user"),
    ("all users", ["/AllUsers"], "HKLM", "HKCU", "common"),
]


class InstallTest(ProgramTest):
    def setUp(self):
        self.installer = self.system.installer
        self.prefix = self.system.prefix
        self.probe = self.system.probe
        if not self.installer:
            self.skipTest("this run has no installer")
        super().setUp()

    def start_menu(self, which):
        if which == "user":
            return os.path.join(self.prefix.appdata(), *SHORTCUT.split("\\"))
        return os.path.join(self.prefix.path, "drive_c", "ProgramData", *SHORTCUT.split("\\"))

    def entry(self, root):
        return self.prefix.registry_values(rf"{root}\{UNINSTALL_KEY}", self.probe.env)

    def test_install_run_and_uninstall(self):
        version = re.fullmatch(r"harkenwire-(.+)-setup\.exe",
                               os.path.basename(self.installer)).group(1)
        self.assertEqual(self.probe.version(self.installer)["ProductVersion"], version)
        for who, options, root, other_root, menu in cases:
            with self.subTest(who):
                self.new_program()
                settings = settings_bytes(self.port, 100, 50, 480, 640, 0)
                self.program.write_settings(settings)
                self.prefix.run([self.installer, "/S", *options], self.probe.env, timeout=120)

                entry = self.entry(root)
                self.assertIsNotNone(entry, f"no entry under {root}")
                self.assertIsNone(self.entry(other_root), f"an entry under {other_root} too")
                folder = entry["InstallLocation"][1]
                program = folder + r"\harkenwire.exe"
                for text in ("LICENSE.txt", "THIRD-PARTY-NOTICES.txt"):
                    with open(self.prefix.unix_path(folder + "\\" + text), "rb") as f:
                        self.assertIn(b"\r\n", f.read(), text + " is installed, lines in CR LF")
                self.assertEqual(entry["DisplayName"], ("REG_SZ", "Harkenwire"))
                self.assertEqual(entry["DisplayVersion"], ("REG_SZ", version))
                self.assertEqual(entry["Publisher"][0], "REG_SZ")
                self.assertTrue(entry["Publisher"][1])
                self.assertEqual(entry["DisplayIcon"], ("REG_SZ", program + ",0"))
                self.assertEqual(entry["NoModify"], ("REG_DWORD", "0x1"))
                self.assertEqual(entry["NoRepair"], ("REG_DWORD", "0x1"))
                size_kib = int(entry["EstimatedSize"][1], 16)
                exe_kib = os.path.getsize(self.prefix.unix_path(program)) // 1024
                self.assertGreaterEqual(size_kib, exe_kib)
                self.assertLess(size_kib, exe_kib + 1024, "the size is about what was installed")
                quiet = shlex.split(entry["QuietUninstallString"][1])
                self.assertEqual(quiet[-1], "/S")
                self.assertEqual(shlex.split(entry["UninstallString"][1]), quiet[:-1])
                if root == "HKLM":
                    self.assertRegex(folder, r"(?i)^C:\\Program Files\\Harkenwire$")
                else:
                    self.assertRegex(folder, r"(?i)^C:\\users\\[^\\]+\\AppData\\Local\\"
                                     r"Programs\\Harkenwire$")

                # The program as the Start menu starts it.
                shortcut = self.start_menu(menu)
                self.assertTrue(os.path.isfile(shortcut), shortcut)
                target = self.probe.shortcut_target(self.windows_path(shortcut))
                self.assertEqual(target.lower(), program.lower())
                self.program.start(self.prefix.unix_path(target))
                window = self.program.wait_main_window()
                self.show(["from the installed copy"])
                self.close_clients()
                self.program.press_button("Exit")
                self.assertEqual(self.program.wait_exit(), 0)
                saved = self.program.read_settings()
                self.assertEqual(saved, settings_bytes(self.port, *window, 0))

                # The uninstaller copies itself away and runs from there, so its end is
                # awaited by what it removes.
                self.prefix.run(quiet, self.probe.env)
                installed = [self.prefix.unix_path(folder), shortcut]
                wait_until(lambda: not any(os.path.lexists(p) for p in installed)
                           and self.entry(root) is None, UNINSTALL_TIMEOUT,
                           "uninstaller removes the program, its shortcut and its entry")
                self.assertEqual(self.program.read_settings(), saved, "the settings stay")

    def windows_path(self, unix_path):
        drive_c = os.path.join(self.prefix.path, "drive_c")
        return "C:\\" + os.path.relpath(unix_path, drive_c).replace("/", "\\")
