"""One copy of the program on a Desktop, as a user sees and handles it, on either system.

Program holds what the two systems share: the settings file, the process, the title bar and the
window manager's frame, clicks and keys, and the waits for what the view shows. A driver
(linux/driver.py, windows/driver.py) adds how its system starts the copy, finds its windows and
reads them: the abstract methods below. Every wait has a deadline (StepTimeout when it runs out).
"""

import abc
import os
import shutil
import signal
import subprocess

from harness.desktop import StepTimeout, wait_stable, wait_until
from harness.formats import TITLE

SETTINGS_FILE = f"{TITLE}.txt"


class Program(abc.ABC):
    """One run of the program whose settings file lives in `settings_folder` and whose output
    goes to `log_path`."""

    # How long the program may take to show its main window and to end after its exit; a
    # driver sets what its system needs.
    start_timeout = 20
    exit_timeout = 8
    # How long one look at the view may take: a program busy with a flood may answer late, and
    # a test that expects that may allow it more.
    probe_timeout = 15
    # What ends each row of the view's text as the system hands it to other programs.
    line_break = "\n"
    # Whether the desktop's window manager is the one users of the system have, so that what
    # it draws and where it places windows tells of the program; such a driver also gives a
    # box's X window (box_x_window).
    window_manager_is_the_systems = True
    # The sizes of the program's icon that the desktop gets for title bars and task lists.
    icon_sizes = {(16, 16), (32, 32)}

    def __init__(self, desktop, settings_folder, log_path):
        self.desktop = desktop
        self.settings_folder = settings_folder
        self.settings_path = os.path.join(settings_folder, SETTINGS_FILE)
        self.log_path = log_path
        self.process = None
        self.x_window = None  # The X window of the main window, once found,
        self.frame = None  # and the window manager's frame around it.

    # ---- the driver's part ------------------------------------------------------------------

    @abc.abstractmethod
    def start(self, **options):
        """Starts the program; returns self. Does not wait for its window."""

    @abc.abstractmethod
    def wait_main_window(self, timeout=None):
        """Waits until the main window is shown, framed on X and at rest; returns its outer
        Rect."""

    @abc.abstractmethod
    def window_state(self):
        """(the main window's outer Rect, whether it is maximized) as the program's system
        reports them, in one look; None once the window is gone."""

    @abc.abstractmethod
    def main_window_handle(self):
        """What names the main window on its system, as found anew; None once it is gone."""

    @abc.abstractmethod
    def client_rect(self):
        """The main window's client area, below any menu bar, in the pixels of gadget_rects."""

    @abc.abstractmethod
    def gadget_rects(self):
        """(view, "Clear messages", "Exit") as Rects, as the system reports them to tools."""

    @abc.abstractmethod
    def button_point(self, name):
        """A screen point in the middle of the button of that name."""

    @abc.abstractmethod
    def text_point(self):
        """A screen point well inside the view."""

    @abc.abstractmethod
    def view_text(self):
        """The view's whole text as the system hands it to other programs, its rows ending in
        `line_break`."""

    @abc.abstractmethod
    def request_close(self):
        """Asks the main window to close as the system's close command does, without the
        mouse: for a window off the screen, which no click reaches."""

    @abc.abstractmethod
    def menus(self):
        """The program's open popup menus."""

    @abc.abstractmethod
    def boxes(self):
        """The open message boxes captioned with the program's title."""

    @abc.abstractmethod
    def box_text(self, box):
        """The text of a message box."""

    @abc.abstractmethod
    def outer_rect(self, box_or_menu):
        """A box's or a menu's rectangle on the screen, with any frame around it."""

    @abc.abstractmethod
    def box_owned(self, box):
        """Whether the box belongs to the main window, rather than to no window."""

    @abc.abstractmethod
    def box_on_top(self, box):
        """Whether the box is kept above every other window."""

    @abc.abstractmethod
    def close_box(self, box):
        """Presses the box's OK button; waits until the box is gone."""

    # ---- settings file ----------------------------------------------------------------------

    def write_settings(self, data):
        """Writes the settings file in a folder of nothing else; None leaves the folder
        empty."""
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
        """The settings file's bytes, or None when there is none."""
        try:
            with open(self.settings_path, "rb") as settings:
                return settings.read()
        except (FileNotFoundError, NotADirectoryError, IsADirectoryError):
            return None

    # ---- process ----------------------------------------------------------------------------

    def spawn(self, argv, env, cwd):
        """Starts argv on the desktop, its output in the log; returns self."""
        with open(self.log_path, "ab") as log:
            self.process = self.desktop.spawn(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                              stdout=log, stderr=log)
        self.x_window = self.frame = None
        return self

    @property
    def pid(self):
        """The process id; under Wine the Unix one is also the Windows process's."""
        return self.process.pid

    def running(self):
        return self.process is not None and self.process.poll() is None

    def check_running(self):
        if not self.running():
            raise AssertionError(f"program ended with status {self.process.returncode}; "
                                 f"its output:\n{self.log()}")

    def wait_exit(self, timeout=None):
        """Waits for the process to end; returns its exit status."""
        timeout = self.exit_timeout if timeout is None else timeout
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise StepTimeout(f"program still running after {timeout:g} s") from None

    def stop(self):
        """Ends the program by its process id if it still runs."""
        if not self.running():
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=5)

    def log(self):
        try:
            with open(self.log_path, "rb") as log:
                return log.read().decode(errors="replace")
        except FileNotFoundError:
            return ""

    # ---- the main window and its frame ------------------------------------------------------

    def main_x_window(self):
        """The main window's X window: alone of the program's visible windows captioned with
        its title that is neither a dialog nor a menu. None when there is not just one."""
        mains = [w for w in self.desktop.windows_of(self.pid, f"^{TITLE}$")
                 if "DIALOG" not in self.desktop.window_types(w)
                 and not self.desktop.is_override_redirect(w)]
        return mains[0] if len(mains) == 1 else None

    def wait_x_window(self, timeout):
        """Waits until the main window is on X and framed; returns its X window."""

        def find():
            self.check_running()
            return self.main_x_window()

        self.x_window = wait_until(find, timeout, "main window on X")
        wait_until(lambda: self.desktop.frame_extents(self.x_window), timeout,
                   "window manager frames the main window")
        self.frame = self.desktop.frame_of(self.x_window)
        return self.x_window

    def window_rect(self):
        """The main window's outer Rect, or None once it is gone."""
        state = self.window_state()
        return state and state[0]

    def maximized(self):
        state = self.window_state()
        return bool(state and state[1])

    def wait_steady(self, timeout=10):
        """The main window's outer Rect once it and its maximized state are unchanged over a
        few polls."""
        return wait_stable(self.window_state, timeout, "main window rectangle")[0]

    def frame_rect(self):
        """The window manager's frame around the main window, as X reports it."""
        return self.desktop.geometry(self.frame)

    def activate(self):
        self.desktop.activate(self.x_window)

    def _title_point(self):
        """A screen point in the middle of the title bar."""
        frame = self.frame_rect()
        top = self.desktop.frame_extents(self.x_window)[2]
        return frame.x + frame.width // 2, frame.y + top // 2

    def move_by(self, dx, dy):
        """Drags the title bar by (dx, dy); returns the window's Rect once it has settled."""
        self.activate()
        x, y = self._title_point()
        return self._drag((x, y), (x + dx, y + dy))

    def resize_by(self, dx, dy):
        """Drags the frame's bottom right corner by (dx, dy); returns the settled Rect."""
        self.activate()
        frame = self.frame_rect()
        corner = (frame.x + frame.width - 2, frame.y + frame.height - 2)
        return self._drag(corner, (corner[0] + dx, corner[1] + dy))

    def _drag(self, start, end):
        """Drags from one screen point to another; returns the window's Rect once it has
        changed, which the system may tell the program only later, and settled."""
        before = self.window_rect()
        self.desktop.drag(start, end)
        wait_until(lambda: self.window_rect() != before, 5, "the drag reaches the window")
        return self.wait_steady()

    def maximize(self):
        """Double-clicks the title bar; returns the Rect once the window is maximized."""
        self.activate()
        self.desktop.xdotool("mousemove", *self._title_point(), "click", "--repeat", 2,
                             "--delay", 80, 1)
        wait_until(self.maximized, 5, "window maximized")
        return self.wait_steady()

    def click_close_box(self):
        """Clicks the close box, the rightmost button of the window manager's title bar."""
        _, right, top, _ = self.desktop.frame_extents(self.x_window)
        frame = self.frame_rect()
        self.activate()
        self.click_at(frame.x + frame.width - right - top // 2, frame.y + top // 2)

    def press_close_shortcut(self):
        self.activate()
        self.desktop.key("alt+F4")

    # ---- gadgets ----------------------------------------------------------------------------

    def click_at(self, x, y, button=1):
        """Clicks at a point on the screen."""
        self.desktop.xdotool("mousemove", x, y, "click", button)

    def press_button(self, name):
        self.activate()
        self.click_at(*self.button_point(name))

    def click_text(self):
        self.activate()
        self.click_at(*self.text_point())

    # ---- the view ---------------------------------------------------------------------------

    def shown_text(self):
        """The view's text, its rows ending in line feeds whatever the system gives."""
        return self.view_text().replace(self.line_break, "\n")

    def wait_shown(self, check, timeout=10, what="the view shows the lines", interval=0.1):
        """Waits until check(text) holds for the view's text; returns the text."""
        state = {}

        def read():
            self.check_running()
            state["text"] = self.shown_text()
            return check(state["text"])

        try:
            wait_until(read, timeout, what, interval=interval)
        except StepTimeout as error:
            shown = state.get("text")
            if shown is not None and len(shown) > 2000:
                shown = f"{shown[:1000]!r} ... {shown[-1000:]!r}"
            raise StepTimeout(f"{error}; it shows {shown!r}") from None
        return state["text"]

    def clipboard_after(self, action, timeout=5):
        """Runs action() and returns the clipboard text that the program put there."""
        return self.desktop.clipboard_after(action, timeout)

    def copied_text(self):
        """The view's whole text, copied out with Ctrl+A and Ctrl+C.

        The copy must replace a text of our own on the clipboard, so an empty view, whose copy
        puts nothing there, raises StepTimeout.
        """

        def copy_all():
            self.click_text()
            self.desktop.key("ctrl+a", "ctrl+c")

        return self.clipboard_after(copy_all)

    # ---- popup menu and boxes ---------------------------------------------------------------

    def right_click(self, point):
        """Presses and releases the right button at a screen point."""
        self.activate()
        self.desktop.xdotool("mousemove", *point)
        self.desktop.press(3)
        self.desktop.release(3)

    def open_menu(self, point=None):
        """Releases the right button over the view; returns the popup menu."""
        self.right_click(point or self.text_point())
        return wait_until(self.menus, 5, "popup menu opens")[0]

    def choose(self, position):
        """Chooses the open menu's item at `position` (1 is the first) with Down and Return."""
        self.desktop.key(*["Down"] * position, "Return")
        wait_until(lambda: not self.menus(), 5, "popup menu closes")

    def wait_box(self, timeout=10):
        """Waits for a message box; returns it."""

        def find():
            self.check_running()
            boxes = self.boxes()
            return boxes[0] if boxes else None

        return wait_until(find, timeout, "message box appears", interval=0.2)

    def screenshot(self, path, *boxes_and_menus):
        """Saves the main window's frame, with any boxes and menus given, as a PNG file."""
        rect = self.frame_rect()
        for other in boxes_and_menus:
            rect = rect.union(self.outer_rect(other))
        self.desktop.screenshot(path, rect)
