"""harkenwire.exe under Wine on a Desktop, as a user sees and handles it.

WinHarkenwire starts the program in the suite's prefix, reads what its windows show through
the view probe (a Windows program that asks the windows themselves: WM_GETTEXT and the window
rectangles), clicks and types with xdotool on the X windows that Wine makes of them, and reads
the settings file in the prefix's %APPDATA%. Every wait has a deadline.
"""

import json
import os
import shutil
import signal
import subprocess
import uuid

from desktop import Rect, StepTimeout, wait_stable, wait_until

TITLE = "Harkenwire"
MENU_CLASS = "#32768"
BOX_CLASS = "#32770"
START_TIMEOUT = 30
EXIT_TIMEOUT = 10
PROBE_TIMEOUT = 30


def display_line(sender, message):
    """What the view shows for one received line."""
    return f"[From {sender}]\t{message}\n"


def settings_bytes(port, x=320, y=200, width=480, height=640, maximized=0, extra=()):
    """A settings file: one number a line, every line ending CR LF; `extra` lines follow."""
    lines = [port, x, y, width, height, maximized, *extra]
    return b"".join(f"{line}\r\n".encode() for line in lines)


def rect(values):
    return Rect(*values)


class Probe:
    """The view probe, run in the suite's prefix on the suite's display."""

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

    def shortcut_target(self, path):
        out = self.run("shortcut", path)
        return None if out is None else out.decode().strip()

    def version(self, path):
        out = self.run("version", path)
        return None if out is None else json.loads(out)


class WinHarkenwire:
    """One copy of harkenwire.exe in the suite's prefix."""

    def __init__(self, desktop, prefix, probe, binary):
        self.desktop = desktop
        self.prefix = prefix
        self.probe = probe
        self.binary = binary
        self.settings_folder = os.path.join(prefix.appdata(), "Harkenwire")
        self.settings_path = os.path.join(self.settings_folder, "Harkenwire.txt")
        self.process = None
        self.hwnd = None  # The main window's handle, once found.
        self.x_window = None  # The X window that Wine made of it.
        self.probe_timeout = PROBE_TIMEOUT

    # ---- settings file ----------------------------------------------------------------------

    def write_settings(self, data):
        """Writes the settings file; None removes it (and the folder's other files)."""
        if os.path.isfile(self.settings_folder) or os.path.islink(self.settings_folder):
            os.remove(self.settings_folder)
        os.makedirs(self.settings_folder, exist_ok=True)
        for name in os.listdir(self.settings_folder):
            path = os.path.join(self.settings_folder, name)
            if os.path.isdir(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        if data is not None:
            with open(self.settings_path, "wb") as settings:
                settings.write(data)

    def read_settings(self):
        try:
            with open(self.settings_path, "rb") as settings:
                return settings.read()
        except (FileNotFoundError, NotADirectoryError, IsADirectoryError):
            return None

    # ---- process ----------------------------------------------------------------------------

    def start(self, binary=None):
        """Starts the program (or another executable of it); does not wait for its window.

        It runs in the user's profile folder, so that its current drive is C: and a settings
        file that falls back to the drive's root folder stays inside the prefix."""
        env = self.prefix.env(self.desktop.env())
        self.process = self.desktop.spawn([self.prefix.loader, binary or self.binary], env=env,
                                          cwd=self.prefix.user_folder(),
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        self.hwnd = self.x_window = None
        return self

    @property
    def pid(self):
        """The Unix process id, which is also the Windows process's: Wine runs it in place."""
        return self.process.pid

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise StepTimeout(f"program still running after {timeout:g} s") from None

    def stop(self):
        if not self.running():
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=5)

    def check_running(self):
        if not self.running():
            raise AssertionError(f"program ended with status {self.process.returncode}")

    # ---- windows ----------------------------------------------------------------------------

    def x_windows(self):
        """The program's visible X windows captioned exactly "Harkenwire"."""
        return self.desktop.windows_of(self.pid, f"^{TITLE}$")

    def main_window(self):
        """The main window as the probe describes it, or None once it is gone."""
        for window in self.probe.windows():
            if window["hwnd"] == self.hwnd:
                return window
        return None

    def wait_main_window(self, timeout=START_TIMEOUT, others=()):
        """Waits until the main window is shown, framed on X and at rest; returns its
        description.

        `others`: handles of main windows of other copies, which are not this one's."""

        def find():
            self.check_running()
            mains = [w for w in self.probe.windows()
                     if w["caption"] == TITLE and w["class"] not in (BOX_CLASS, MENU_CLASS)
                     and w["hwnd"] not in others and len(w["children"]) >= 3]
            return mains[0] if len(mains) == 1 else None

        self.hwnd = wait_until(find, timeout, "main window appears", interval=0.2)["hwnd"]
        x_windows = wait_until(self.x_windows, timeout, "main window on X")
        self.x_window = x_windows[0]
        wait_until(lambda: self.desktop.frame_extents(self.x_window), timeout,
                   "window manager frames the main window")
        return self.wait_steady()

    def wait_steady(self, timeout=10):
        """The main window's description once its rectangle is unchanged over a few polls."""
        wait_stable(lambda: (lambda w: w and (w["rect"], w["maximized"]))(self.main_window()),
                    timeout, "main window rectangle")
        return self.main_window()

    def window_rect(self):
        return rect(self.main_window()["rect"])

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

    def activate(self):
        self.desktop.activate(self.x_window)

    # ---- the view ---------------------------------------------------------------------------

    def shown_text(self):
        """The view's text, its line breaks given as line feeds whatever the view gives."""
        text = self.probe.view_text(self.hwnd, timeout=self.probe_timeout)
        if text is None:
            raise AssertionError("the view's text could not be read")
        return text.replace("\r\n", "\n")

    def wait_shown(self, check, timeout=10, what="the view shows the lines"):
        state = {}

        def read():
            self.check_running()
            state["text"] = self.shown_text()
            return check(state["text"])

        try:
            wait_until(read, timeout, what, interval=0.1)
        except StepTimeout as error:
            shown = state.get("text")
            if shown is not None and len(shown) > 2000:
                shown = f"{shown[:1000]!r} ... {shown[-1000:]!r}"
            raise StepTimeout(f"{error}; it shows {shown!r}") from None
        return state["text"]

    # ---- mouse and keyboard -----------------------------------------------------------------

    def click_at(self, x, y, button=1):
        """Clicks at a point on the screen (Wine's screen is the X screen)."""
        self.desktop.xdotool("mousemove", x, y, "click", button)

    @staticmethod
    def middle(values):
        r = rect(values)
        return r.x + r.width // 2, r.y + r.height // 2

    def press_button(self, name):
        _, clear, exit_ = self.gadgets()
        button = clear if name == "Clear messages" else exit_
        self.activate()
        self.click_at(*self.middle(button["rect"]))

    def text_point(self):
        view = rect(self.gadgets()[0]["rect"])
        return view.x + view.width // 2, view.y + view.height // 3

    def click_text(self):
        self.activate()
        self.click_at(*self.text_point())

    def click_close_box(self):
        """Clicks the close box, the rightmost button of the window manager's title bar."""
        _, right, top, _ = self.desktop.frame_extents(self.x_window)
        frame = self.desktop.geometry(self.desktop.frame_of(self.x_window))
        self.activate()
        self.desktop.xdotool("mousemove", frame.x + frame.width - right - top // 2,
                             frame.y + top // 2, "click", 1)

    def request_close(self):
        """Posts the main window WM_CLOSE, as the system's close command does: for a window
        off the screen, which no click reaches."""
        if self.probe.run("close", str(self.hwnd)) is None:
            raise AssertionError("the main window is gone")

    # ---- popup menu and boxes ---------------------------------------------------------------

    def menus(self):
        return [w for w in self.probe.windows() if w["class"] == MENU_CLASS]

    def open_menu(self, point=None):
        """Presses and releases the right button over the view; returns the menu."""
        self.activate()
        x, y = point or self.text_point()
        self.desktop.xdotool("mousemove", x, y)
        self.desktop.press(3)
        self.desktop.release(3)
        return wait_until(self.menus, 5, "popup menu opens")[0]

    def choose(self, position):
        """Chooses the open menu's item at `position` (1 is the first) with Down and Return."""
        self.desktop.key(*["Down"] * position, "Return")
        wait_until(lambda: not self.menus(), 5, "popup menu closes")

    def boxes(self):
        """Every message box captioned "Harkenwire", whichever copy shows it."""
        return [w for w in self.probe.windows() if w["class"] == BOX_CLASS]

    def wait_box(self, timeout=10):
        def find():
            boxes = self.boxes()
            return boxes[0] if boxes else None

        return wait_until(find, timeout, "message box appears", interval=0.2)

    @staticmethod
    def box_text(box):
        """The box's text: its one static child that holds text (the icon is another)."""
        texts = [c["text"] for c in box["children"] if c["class"].lower() == "static"
                 and c["text"]]
        if len(texts) != 1:
            raise AssertionError(f"expected one text in the box, found {box['children']}")
        return texts[0]

    def close_box(self, box):
        """Clicks the box's OK button; waits until the box is gone."""
        buttons = [c for c in box["children"] if c["class"].lower() == "button"]
        if [b["text"] for b in buttons] != ["OK"]:
            raise AssertionError(f"expected an OK button alone, found {buttons}")
        self.click_at(*self.middle(buttons[0]["rect"]))
        wait_until(lambda: all(b["hwnd"] != box["hwnd"] for b in self.boxes()), 5,
                   "message box closes")

    def clipboard_after(self, action, timeout=5):
        """Runs action() and returns the clipboard text that the program put there.

        The clipboard first holds a unique text of ours, so a copy that did not happen cannot
        pass for one. Wine answers for the clipboard from a process of its own, and the helper
        that held our text is not always told that it lost it, so the text itself is watched.
        """
        token = f"e2e-clipboard-{uuid.uuid4().hex}"
        owner = self.desktop.own_clipboard(token)
        try:
            action()
            return wait_until(lambda: (lambda text: text if text not in (None, token) else None)(
                self.desktop.clipboard()), timeout, "program takes the clipboard")
        finally:
            owner.terminate()
            owner.wait(5)

    def screenshot(self, path):
        window = self.main_window()
        if window is not None:
            self.desktop.screenshot(path, rect(window["rect"]))
