"""A Wine prefix of the suite's own: made once per run in the build folder, used by every test.

The prefix gets a home folder of its own, so that the folders Wine links into the user's home
(Desktop, Documents...) point there and never at the real one, and Wine's menu builder is off,
so that installing a shortcut writes nothing outside the prefix. Every Wine process started
here is ended by `stop()`, through this prefix's wineserver only.
"""

import os
import shutil
import subprocess
import tempfile
import time

from harness.desktop import StepTimeout

# Quiet, and no offer to download .NET or the HTML engine, which this program does not use.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
BOOT_TIMEOUT = 120
COMMAND_TIMEOUT = 60
READY_MARK = "harkenwire-prefix-ready"
# How long the suite's server stays after the last Wine process of the prefix has ended: longer
# than any pause between one program or probe and the next, short enough that a server left by
# a run that was killed goes by itself.
SERVER_PERSISTENCE = 60


class WinePrefix:
    """A 64-bit Wine prefix at `root`/prefix, with its home at `root`/home; `loader` is the
    program that runs Windows programs (Debian's wine64, or the wine script)."""

    def __init__(self, root, loader="wine"):
        self.loader = loader
        self.root = os.path.abspath(root)
        self.path = os.path.join(self.root, "prefix")
        self.home = os.path.join(self.root, "home")

    # ---- life cycle -------------------------------------------------------------------------

    def make(self):
        """Makes the prefix afresh; returns the seconds it took."""
        self.remove()
        os.makedirs(self.home)
        began = time.monotonic()
        try:
            subprocess.run([self.loader, "wineboot", "--init"], env=self.env(DISPLAY=None),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=BOOT_TIMEOUT, check=True,
                           start_new_session=True)
            # wineboot returns before the server has written the registry to disk.
            subprocess.run(["wineserver", "--wait"], env=self.env(), timeout=BOOT_TIMEOUT,
                           check=True)
        except subprocess.TimeoutExpired:
            self.stop()
            raise StepTimeout(f"wineboot: no prefix within {BOOT_TIMEOUT} s") from None
        with open(os.path.join(self.path, READY_MARK), "w"):
            pass
        return time.monotonic() - began

    def ready(self):
        return os.path.exists(os.path.join(self.path, READY_MARK))

    def remove(self):
        self.stop()
        # rmtree removes symbolic links without following them (z: points at /).
        shutil.rmtree(self.root, ignore_errors=True)

    def keep_server(self):
        """Starts this prefix's wineserver for the run, to stay SERVER_PERSISTENCE seconds after
        its last process; does nothing when one runs already.

        Otherwise every Wine process that finds no server starts one, and Debian's starts with
        -p0, ending the moment its last process does: a run of short-lived processes (the
        probe, a program per test) then starts and ends a server again and again, and each
        process that starts as a server is ending races that end.
        """
        subprocess.run(["wineserver", f"--persistent={SERVER_PERSISTENCE}"], env=self.env(),
                       timeout=COMMAND_TIMEOUT, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def stop(self):
        """Ends every Wine process of this prefix, and its server."""
        if os.path.isdir(self.path):
            subprocess.run(["wineserver", "--kill"], env=self.env(), timeout=COMMAND_TIMEOUT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # ---- environment and paths --------------------------------------------------------------

    def env(self, base=None, **extra):
        """`base` (default: a minimal environment) with this prefix's Wine settings and `extra`
        added; a value of None removes a variable."""
        env = dict(base) if base is not None else {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        env.update(WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES,
                   HOME=self.home)
        env.update(extra)
        return {key: value for key, value in env.items() if value is not None}

    def user_folder(self):
        """The Unix path of the Windows user's profile folder (C:\\users\\NAME)."""
        users = os.path.join(self.path, "drive_c", "users")
        names = [name for name in os.listdir(users) if name != "Public"]
        if len(names) != 1:
            raise AssertionError(f"expected one user in the prefix, found {names}")
        return os.path.join(users, names[0])

    def appdata(self):
        """The Unix path of the user's roaming application-data folder (%APPDATA%)."""
        return os.path.join(self.user_folder(), "AppData", "Roaming")

    def unix_path(self, windows_path):
        """The Unix path of a path on drive C:."""
        drive, _, rest = windows_path.partition(":")
        if drive.upper() != "C":
            raise AssertionError(f"not on drive C: {windows_path}")
        return os.path.join(self.path, "drive_c", *[p for p in rest.split("\\") if p])

    # ---- running Windows programs to their end ----------------------------------------------

    def run(self, argv, env, timeout=COMMAND_TIMEOUT, check=True):
        """Runs a Windows program to its end under this prefix; returns the CompletedProcess
        with its output as bytes.

        The output goes through files, not pipes: a Windows program may be the one that starts
        Wine's own services for the prefix, which inherit its output and live on, so a pipe
        would not see its end until they go.
        """
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.Popen([self.loader, *argv], env=env, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=err, start_new_session=True)
            try:
                status = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise StepTimeout(f"wine {argv}: did not end within {timeout:g} s") from None
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(argv, status, out.read(), err.read())
        if check and done.returncode != 0:
            raise AssertionError(f"wine {argv} failed ({done.returncode}): "
                                 f"{done.stderr.decode(errors='replace').strip()}")
        return done

    def registry_values(self, key, env):
        """The values under a registry key as {name: (type, data)}, or None without the key."""
        done = self.run(["reg", "query", key], env, check=False)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.decode("utf-8", errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
        return values
