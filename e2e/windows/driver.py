"""The Windows driver: harkenwire.exe under Wine on the desktop's X server, read through the
view probe.

WindowsProgram starts the program in the suite's Wine prefix, reads what its windows show
through the probe (a Windows program that asks the windows themselves: WM_GETTEXT and the window
rectangles), and clicks and types on the X windows that Wine makes of them. System is what a
run of the suite needs on Windows: the prefix, made and removed by runs of their own, the
probe, and for the install round trip the installer.
"""

import argparse
import os
import sys
import tempfile
import uuid

from harness.desktop import Rect, wait_until
from harness.formats import TITLE
from harness.program import Program
from windows.probe import Probe
from windows.wine import WinePrefix

MENU_CLASS = "#32768"
BOX_CLASS = "#32770"


class WindowsProgram(Program):
    """One copy of harkenwire.exe in the suite's prefix."""

    start_timeout = 30
    exit_timeout = 10
    probe_timeout = 30
    # As an edit control gives its text.
    line_break = "\r\n"
    # Here a window manager of X's stands in for Windows' own: it draws the title bars in its
    # own way and moves a window too large for the screen into it.
    window_manager_is_the_systems = False

    def __init__(self, desktop, prefix, probe, binary):
        self.prefix = prefix
        self.probe = probe
        self.binary = binary
        logs = os.path.join(prefix.root, "logs")
        os.makedirs(logs, exist_ok=True)
        handle, log_path = tempfile.mkstemp(prefix="program-", suffix=".log", dir=logs)
        os.close(handle)
        super().__init__(desktop, os.path.join(prefix.appdata(), TITLE), log_path)
        self.hwnd = None  # The main window's handle, once found.

    # ---- process ----------------------------------------------------------------------------

    def start(self, binary=None):
        """Starts the program (or another executable of it); does not wait for its window.

        It runs in the user's profile folder, so that its current drive is C: and a settings
        file that falls back to the drive's root folder stays inside the prefix. Wine's own
        error messages go to its log with its output, so that a start that fails in Wine's
        loader, before the program runs, says why."""
        self.hwnd = None
        return self.spawn([self.prefix.loader, binary or self.binary],
                          self.prefix.env(self.desktop.env(), WINEDEBUG="-all,err+all"),
                          self.prefix.user_folder())

    def request_close(self):
        """Posts the main window WM_CLOSE, as the system's close command does."""
        if self.probe.run("close", str(self.hwnd)) is None:
            raise AssertionError("the main window is gone")

    # ---- windows ----------------------------------------------------------------------------

    def main_window(self):
        """The main window as the probe describes it, or None once it is gone."""
        for window in self.probe.windows():
            if window["hwnd"] == self.hwnd:
                return window
        return None

    def wait_main_window(self, timeout=None):
        timeout = self.start_timeout if timeout is None else timeout

        def find():
            self.check_running()
            mains = [w for w in self.probe.windows()
                     if w["caption"] == TITLE and w["class"] not in (BOX_CLASS, MENU_CLASS)
                     and len(w["children"]) >= 3]
            return mains[0] if len(mains) == 1 else None

        self.hwnd = wait_until(find, timeout, "main window appears", interval=0.2)["hwnd"]
        self.wait_x_window(timeout)
        return self.wait_steady()

    def window_state(self):
        window = self.main_window()
        return window and (Rect(*window["rect"]), window["maximized"])

    def main_window_handle(self):
        return None if self.main_window() is None else self.hwnd

    def client_rect(self):
        return Rect(*self.main_window()["client"])

    # ---- gadgets ----------------------------------------------------------------------------

    def gadgets(self):
        """(view, "Clear messages", "Exit") of the main window, as the probe describes them."""
        window = self.main_window()
        if window is None:
            raise AssertionError("the main window is gone")
        buttons = {c["text"]: c for c in window["children"] if c["class"].lower() == "button"}
        views = [c for c in window["children"] if c["class"].lower() != "button"]
        if len(views) != 1 or set(buttons) != {"Clear messages", "Exit"}:
            raise AssertionError(f"unexpected children: {window['children']}")
        return views[0], buttons["Clear messages"], buttons["Exit"]

    def gadget_rects(self):
        return tuple(Rect(*gadget["rect"]) for gadget in self.gadgets())

    def view_text(self):
        text = self.probe.view_text(self.hwnd, timeout=self.probe_timeout)
        if text is None:
            # Say which: the program ended, its window went, or the window did not answer.
            if not self.running():
                state = f"the program had ended with status {self.process.returncode}"
            elif self.main_window() is None:
                state = "the program runs, its main window is gone"
            else:
                state = f"the main window is there: {self.main_window()}"
            raise AssertionError(f"the view's text could not be read; {state}")
        return text

    @staticmethod
    def middle(rect):
        return rect.x + rect.width // 2, rect.y + rect.height // 2

    def button_point(self, name):
        _, clear, exit_ = self.gadget_rects()
        return self.middle(clear if name == "Clear messages" else exit_)

    def text_point(self):
        view = self.gadget_rects()[0]
        return view.x + view.width // 2, view.y + view.height // 3

    def clipboard_after(self, action, timeout=5):
        """Runs action() and returns the text that the program's copy gave the X clipboard.

        The clipboard first holds a unique text of our own, so a copy that did not happen cannot
        pass for one. It is copied in as a Windows program copies, so that Wine owns the X
        clipboard throughout: an X program owning it instead would have Wine take its text in
        from its own clipboard thread, which could come after the program's copy and undo it.
        """
        token = f"e2e-clipboard-{uuid.uuid4().hex}"
        self.probe.set_clipboard(token)
        wait_until(lambda: self.desktop.clipboard() == token, timeout,
                   "Wine gives the test's text to X")
        action()
        return wait_until(lambda: (lambda text: text if text not in (None, token) else None)(
            self.desktop.clipboard()), timeout, "program takes the clipboard")

    # ---- popup menu and boxes ---------------------------------------------------------------

    def menus(self):
        return [w for w in self.probe.windows() if w["class"] == MENU_CLASS]

    def boxes(self):
        """Every message box captioned "Harkenwire", whichever copy shows it."""
        return [w for w in self.probe.windows() if w["class"] == BOX_CLASS]

    def box_text(self, box):
        """The box's text: its one static child that holds text (the icon is another)."""
        texts = [c["text"] for c in box["children"] if c["class"].lower() == "static"
                 and c["text"]]
        if len(texts) != 1:
            raise AssertionError(f"expected one text in the box, found {box['children']}")
        return texts[0]

    def outer_rect(self, box_or_menu):
        return Rect(*box_or_menu["rect"])

    def box_owned(self, box):
        return box["owner"] == self.hwnd

    def box_on_top(self, box):
        return box["topmost"]

    def close_box(self, box):
        """Clicks the box's OK button; waits until the box is gone."""
        buttons = [c for c in box["children"] if c["class"].lower() == "button"]
        if [b["text"] for b in buttons] != ["OK"]:
            raise AssertionError(f"expected an OK button alone, found {buttons}")
        self.click_at(*self.middle(Rect(*buttons[0]["rect"])))
        wait_until(lambda: all(b["hwnd"] != box["hwnd"] for b in self.boxes()), 5,
                   "message box closes")


class System:
    """A run under Wine. `--work` names the folder of the suite's prefix, which a run with
    `--make-prefix` makes afresh and one with `--remove-prefix` removes; the runs between
    them test `--program` with `--probe`, and the installer when given."""

    title = "end-to-end run under Wine"

    @staticmethod
    def add_arguments(parser):
        parser.add_argument("--work", required=True, help="folder for the suite's Wine prefix")
        parser.add_argument("--make-prefix", action="store_true", help="make the prefix and end")
        parser.add_argument("--remove-prefix", action="store_true", help="remove it and end")
        parser.add_argument("--wine", default="wine", help="the loader of Windows programs")
        parser.add_argument("--program", help="harkenwire.exe")
        parser.add_argument("--probe", help="harkenwire_view_probe.exe")
        parser.add_argument("--version", help="the version the program was built as")
        parser.add_argument("--installer", help="the installer, for the install round trip")

    def __init__(self, args: argparse.Namespace):
        self.args = args
        self.prefix = WinePrefix(args.work, args.wine)
        self.binary = args.program and os.path.abspath(args.program)
        self.version = args.version
        self.installer = args.installer and os.path.abspath(args.installer)
        self.probe = None  # Once the desktop runs.

    def prepare(self):
        """Makes or removes the prefix when asked to, and then ends; else checks what the
        tests need. Returns an exit status to end with, or None to go on."""
        if self.args.remove_prefix:
            self.prefix.remove()
            return 0
        if self.args.make_prefix:
            print(f"Wine prefix made in {self.prefix.make():.1f} s: {self.prefix.path}")
            return 0
        for path, what in ((self.args.program, "--program"), (self.args.probe, "--probe")):
            if not path or not os.path.isfile(path):
                print(f"{what}: not a file: {path}", file=sys.stderr)
                return 2
        if not self.prefix.ready():
            print(f"no prefix in {self.prefix.root}: run with --make-prefix first",
                  file=sys.stderr)
            return 2
        return None

    def start(self, desktop):
        self.prefix.keep_server()
        self.probe = Probe(self.prefix, os.path.abspath(self.args.probe),
                           self.prefix.env(desktop.env()))

    def stop(self):
        """Ends every Wine process of the prefix, and its server."""
        self.prefix.stop()

    def new_program(self, desktop):
        return WindowsProgram(desktop, self.prefix, self.probe, self.binary)
