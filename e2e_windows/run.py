"""Runs the Windows end-to-end tests: harkenwire.exe under Wine on a private X desktop.

    run.py --work BUILD/e2e-windows --make-prefix
    run.py --work BUILD/e2e-windows --program harkenwire.exe --probe harkenwire_view_probe.exe
           [--installer setup.exe] --artifacts DIR [TEST ...]
    run.py --work BUILD/e2e-windows --remove-prefix

The first makes the suite's Wine prefix afresh in the work folder, the last removes it; ctest
runs them before and after the tests. TEST is a module (test_exit), a class or a single test;
without one every test_*.py beside this file runs. The desktop, the clients and the waits are
the Linux suite's (../e2e). The whole run has a deadline (--limit), after which it stops, ends
every process it started and fails. On a failing test the screen is kept in the artifacts
folder under failures/.
"""

import argparse
import os
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # Keep the source folders clean.

from case import WindowsProgramTest  # noqa: E402
from desktop import Desktop  # noqa: E402
from program import Probe  # noqa: E402
from wine import WinePrefix  # noqa: E402


class SuiteTimeout(KeyboardInterrupt):
    """The run's deadline passed. A KeyboardInterrupt, so that unittest lets it through."""


class KeepingResult(unittest.TextTestResult):
    """Saves a screenshot when a test fails, before its clean-ups stop the program."""

    def addFailure(self, test, err):
        self._keep(test)
        super().addFailure(test, err)

    def addError(self, test, err):
        self._keep(test)
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._keep(test, subtest.id())
        super().addSubTest(test, subtest, err)

    def _keep(self, test, name=None):
        if getattr(test, "program", None) is None:
            return
        folder = os.path.join(WindowsProgramTest.artifacts, "failures")
        os.makedirs(folder, exist_ok=True)
        base = os.path.join(folder, (name or test.id()).replace("/", "-"))
        try:
            WindowsProgramTest.desktop.screenshot(base + ".png")
        except AssertionError as error:
            print(f"(no screenshot: {error})", file=sys.stderr)


def run_tests(args, prefix):
    for path, what in ((args.program, "--program"), (args.probe, "--probe")):
        if not path or not os.path.isfile(path):
            print(f"{what}: not a file: {path}", file=sys.stderr)
            return 2
    if not prefix.ready():
        print(f"no prefix in {prefix.root}: run with --make-prefix first", file=sys.stderr)
        return 2

    loader = unittest.TestLoader()
    if args.tests:
        suite = loader.loadTestsFromNames(args.tests)
    else:
        suite = loader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)

    WindowsProgramTest.prefix = prefix
    WindowsProgramTest.binary = os.path.abspath(args.program)
    WindowsProgramTest.version = args.version
    WindowsProgramTest.installer = args.installer and os.path.abspath(args.installer)
    WindowsProgramTest.artifacts = os.path.abspath(args.artifacts)
    started = time.monotonic()
    desktop = Desktop()
    try:
        WindowsProgramTest.desktop = desktop.start()
        WindowsProgramTest.probe = Probe(prefix, os.path.abspath(args.probe),
                                         prefix.env(desktop.env()))
        runner = unittest.TextTestRunner(verbosity=2, resultclass=KeepingResult)
        result = runner.run(suite)
    except KeyboardInterrupt as stop:
        print(f"stopped: {stop}", file=sys.stderr)
        return 1
    finally:
        # Nothing may cut the clean-up short.
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        prefix.stop()
        desktop.stop()
    print(f"end-to-end run under Wine: {time.monotonic() - started:.1f} s including the desktop")
    return 0 if result.wasSuccessful() else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True, help="folder for the suite's Wine prefix")
    parser.add_argument("--make-prefix", action="store_true", help="make the prefix and end")
    parser.add_argument("--remove-prefix", action="store_true", help="remove it and end")
    parser.add_argument("--wine", default="wine", help="the loader of Windows programs")
    parser.add_argument("--program", help="harkenwire.exe")
    parser.add_argument("--probe", help="harkenwire_view_probe.exe")
    parser.add_argument("--version", help="the version the program was built as")
    parser.add_argument("--installer", help="the installer, for the install round trip")
    parser.add_argument("--artifacts", default="e2e-windows-screenshots",
                        help="folder for screenshots")
    parser.add_argument("--limit", type=float, default=280, help="seconds for the whole run")
    parser.add_argument("tests", nargs="*", help="modules, classes or tests to run")
    args = parser.parse_args()

    def out_of_time(*_):
        raise SuiteTimeout(f"the run took longer than {args.limit:g} s")

    def terminated(*_):
        raise KeyboardInterrupt("terminated")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, terminated)
    signal.setitimer(signal.ITIMER_REAL, args.limit)

    prefix = WinePrefix(args.work, args.wine)
    if args.remove_prefix:
        prefix.remove()
        return 0
    if args.make_prefix:
        print(f"Wine prefix made in {prefix.make():.1f} s: {prefix.path}")
        return 0
    return run_tests(args, prefix)


if __name__ == "__main__":
    sys.exit(main())
