"""Runs end-to-end tests against the finished program on a private desktop, on one system.

    run.py linux --program BUILD/app/harkenwire --artifacts DIR [TEST ...]
    run.py windows --work BUILD/e2e-windows --make-prefix
    run.py windows --work BUILD/e2e-windows --program harkenwire.exe
           --probe harkenwire_view_probe.exe [--installer setup.exe] --artifacts DIR [TEST ...]
    run.py windows --work BUILD/e2e-windows --remove-prefix

The first word names the system and so the driver (linux/driver.py, windows/driver.py); under
Wine the suite's prefix is made before the tests and removed after them by runs of their own.
TEST is a module (shared.test_exit, linux.test_view), a class or a single test; without one,
every module of shared/ and of the system's folder runs. The whole run has a deadline (--limit),
after which it stops, ends every process it started and fails. On a failing test the screen and
the program's output are kept in the artifacts folder under failures/.
"""

import argparse
import importlib
import os
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # Keep the source folders clean.

from harness.case import ProgramTest  # noqa: E402
from harness.desktop import Desktop  # noqa: E402

SYSTEMS = ("linux", "windows")


class SuiteTimeout(KeyboardInterrupt):
    """The run's deadline passed. A KeyboardInterrupt, so that unittest lets it through."""


class KeepingResult(unittest.TextTestResult):
    """Saves a screenshot and the program's output when a test fails or errs.

    unittest reports a failure as it happens, before the test's clean-ups stop the program, so
    the screen still shows what went wrong.
    """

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
        program = getattr(test, "program", None)
        if program is None:
            return
        folder = os.path.join(ProgramTest.artifacts, "failures")
        os.makedirs(folder, exist_ok=True)
        base = os.path.join(folder, (name or test.id()).replace("/", "-"))
        try:
            ProgramTest.desktop.screenshot(base + ".png")
        except AssertionError as error:
            print(f"(no screenshot: {error})", file=sys.stderr)
        with open(base + ".log", "w") as log:
            log.write(program.log())


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    systems = parser.add_subparsers(dest="system", required=True)
    for name in SYSTEMS:
        parser_of_system = systems.add_parser(name)
        importlib.import_module(f"{name}.driver").System.add_arguments(parser_of_system)
        parser_of_system.add_argument("--artifacts", default=f"e2e-{name}-screenshots",
                                      help="folder for screenshots")
        parser_of_system.add_argument("--limit", type=float, default=280,
                                      help="seconds for the whole run")
        parser_of_system.add_argument("tests", nargs="*", help="modules, classes or tests")
    return parser.parse_args()


def run_tests(args, system):
    loader = unittest.TestLoader()
    if args.tests:
        suite = loader.loadTestsFromNames(args.tests)
    else:
        suite = unittest.TestSuite(
            loader.discover(os.path.join(HERE, folder), pattern="test_*.py", top_level_dir=HERE)
            for folder in ("shared", args.system))

    ProgramTest.system = system
    ProgramTest.artifacts = os.path.abspath(args.artifacts)
    started = time.monotonic()
    desktop = Desktop()
    try:
        ProgramTest.desktop = desktop.start()
        system.start(desktop)
        runner = unittest.TextTestRunner(verbosity=2, resultclass=KeepingResult)
        result = runner.run(suite)
    except KeyboardInterrupt as stop:
        print(f"stopped: {stop}", file=sys.stderr)
        return 1
    finally:
        # Nothing may cut the clean-up short.
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        system.stop()
        desktop.stop()
    print(f"{system.title}: {time.monotonic() - started:.1f} s including the desktop")
    return 0 if result.wasSuccessful() else 1


def main():
    args = arguments()

    def out_of_time(*_):
        raise SuiteTimeout(f"the run took longer than {args.limit:g} s")

    def terminated(*_):
        raise KeyboardInterrupt("terminated")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, terminated)
    signal.setitimer(signal.ITIMER_REAL, args.limit)

    system = importlib.import_module(f"{args.system}.driver").System(args)
    status = system.prepare()
    if status is not None:
        return status
    return run_tests(args, system)


if __name__ == "__main__":
    sys.exit(main())
