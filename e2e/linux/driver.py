"""The Linux driver: the harkenwire binary on the desktop's X server, read through accessibility.

LinuxProgram starts the binary with a home of its own, finds its windows on X, and reads its
view, its gadgets and its boxes as a screen reader does, over the accessibility bus. System is
what a run of the suite needs on Linux: the binary, and the accessibility bindings.
"""

import os
import subprocess
import sys
import tempfile

from harness.desktop import Rect, StepTimeout, wait_until
from harness.formats import TITLE
from harness.program import Program
from linux.accessibility import accessible_tree, find_nodes

HERE = os.path.dirname(os.path.abspath(__file__))


class LinuxProgram(Program):
    """One run of the program with a fresh home, runtime folder and settings folder."""

    icon_sizes = {(16, 16), (32, 32), (48, 48)}

    def __init__(self, desktop, binary):
        self.binary = binary
        self.home = tempfile.mkdtemp(prefix="home-", dir=desktop.root_dir)
        self.config_home = os.path.join(self.home, ".config")
        self.runtime_dir = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        super().__init__(desktop, os.path.join(self.config_home, TITLE),
                         os.path.join(self.home, "program.log"))
        self.scale = 1  # Screen pixels to one of the program's own.

    # ---- process ----------------------------------------------------------------------------

    def start(self, **extra_env):
        """Starts the program, with extra_env added to its environment (None removes a
        variable); returns self. Does not wait for its window."""
        env = self.desktop.env(HOME=self.home, XDG_CONFIG_HOME=self.config_home,
                               XDG_RUNTIME_DIR=self.runtime_dir, QT_QPA_PLATFORM="xcb",
                               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.update(extra_env)
        env = {key: value for key, value in env.items() if value is not None}
        self.scale = int(env.get("QT_SCALE_FACTOR", 1))
        return self.spawn([self.binary], env, self.home)

    def run_without_desktop(self, timeout=None, **extra_env):
        """Runs the program to its end with none of the desktop's displays in its environment
        (extra_env added); returns the CompletedProcess with its standard error."""
        timeout = self.start_timeout if timeout is None else timeout
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "XDG_CONFIG_HOME": self.config_home, "XDG_RUNTIME_DIR": self.runtime_dir,
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", **extra_env}
        try:
            return subprocess.run([self.binary], env=env, cwd=self.home, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=timeout, start_new_session=True)
        except subprocess.TimeoutExpired:
            raise StepTimeout(f"program still running after {timeout:g} s") from None

    def request_close(self):
        """Sends the main window the window manager's close request itself."""
        self.desktop.run([sys.executable, os.path.join(HERE, "x_close.py"), str(self.x_window)])

    # ---- windows ----------------------------------------------------------------------------

    def wait_main_window(self, timeout=None, on_screen=True):
        """Qt maps the main window wherever it is, so `on_screen` changes nothing here."""
        self.wait_x_window(self.start_timeout if timeout is None else timeout)
        return self.wait_steady()

    def window_state(self):
        """The frame's rectangle, and the window manager's word on the state."""
        rect = self.frame_rect()
        states = self.desktop.window_states(self.x_window)
        return rect and (rect, {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= states)

    def main_window_handle(self):
        return self.main_x_window()

    def client_rect(self):
        """The client X window's rectangle less the menu bar at its top, in the program's own
        pixels as accessibility reports the gadgets: at a scale factor, each is that many
        screen pixels wide."""
        window = Rect(*(value // self.scale for value in self.desktop.geometry(self.x_window)))
        bars = find_nodes(self.accessible(), "menu bar")
        if len(bars) != 1:
            raise AssertionError(f"expected one menu bar, found {len(bars)}")
        bar = bars[0]["extents"][3]
        return Rect(window.x, window.y + bar, window.width, window.height - bar)

    # ---- gadgets ----------------------------------------------------------------------------

    def accessible(self):
        """The program's accessible tree, waiting until it is on the accessibility bus."""
        return wait_until(lambda: accessible_tree(self.desktop, self.pid, self.probe_timeout),
                          self.probe_timeout, "program on the accessibility bus")

    def gadgets(self):
        """(view, "Clear messages", "Exit") as accessible nodes, found by name."""
        tree = self.accessible()

        def one(role, name):
            nodes = find_nodes(tree, role, name)
            if len(nodes) != 1:
                raise AssertionError(f"expected one {role} named {name!r}, found {len(nodes)}")
            return nodes[0]

        return one("text", "Messages"), one("push button", "Clear messages"), \
            one("push button", "Exit")

    def gadget_rects(self):
        return tuple(Rect(*node["extents"]) for node in self.gadgets())

    def view_text(self):
        return self.gadgets()[0]["text"]

    def text_point(self):
        window = self.desktop.geometry(self.x_window)
        return window.x + window.width // 2, window.y + window.height // 3

    def button_point(self, name):
        """From the client X window alone, the buttons' row being its bottom 40 pixels: one
        look at X instead of one at the accessibility bus, and right at any scale."""
        client = self.desktop.geometry(self.x_window)
        quarter = client.width // 4
        x = quarter if name == "Clear messages" else 3 * quarter
        return client.x + x, client.y + client.height - 20

    # ---- popup menu and boxes ---------------------------------------------------------------

    def menus(self):
        """The program's visible popup menus: its windows that bypass the window manager."""
        return [w for w in self.desktop.windows_of(self.pid)
                if self.desktop.is_override_redirect(w)]

    def boxes(self):
        return [w for w in self.desktop.windows_of(self.pid, f"^{TITLE}$")
                if "DIALOG" in self.desktop.window_types(w)]

    def box_text(self, box):
        """The label of the program's one open box, as accessibility reports it."""

        def read():
            alerts = find_nodes(self.accessible(), "alert")
            labels = [label["name"] for alert in alerts for label in find_nodes(alert, "label")
                      if label["name"]]
            return labels if alerts else None

        labels = wait_until(read, 10, "message box on the accessibility bus")
        if len(labels) != 1:
            raise AssertionError(f"expected one text in the box, found {labels!r}")
        return labels[0]

    def box_x_window(self, box):
        """The box's X window, which the window manager frames: the box itself."""
        return box

    def outer_rect(self, box_or_menu):
        return self.desktop.geometry(self.desktop.frame_of(box_or_menu))

    def box_owned(self, box):
        """Whether X is told that the box stands for the main window (WM_TRANSIENT_FOR)."""
        value = self.desktop.window_property(box, "WM_TRANSIENT_FOR") or ""
        try:
            return int(value.split("#", 1)[1].strip(), 16) == self.x_window
        except (IndexError, ValueError):
            return False

    def box_on_top(self, box):
        return "ABOVE" in self.desktop.window_states(box)

    def close_box(self, box):
        """Activates the box and presses OK with Return; waits until it is gone."""
        self.desktop.activate(box)
        self.desktop.key("Return")
        wait_until(lambda: box not in self.boxes(), 5, "message box closes")


class System:
    """A run on Linux: `--program` names the harkenwire binary."""

    title = "end-to-end run"

    @staticmethod
    def add_arguments(parser):
        parser.add_argument("--program", required=True, help="the harkenwire executable")

    def __init__(self, args):
        self.binary = os.path.abspath(args.program)

    def prepare(self):
        """Checks what the run needs; returns an exit status to end with, or None to go on."""
        try:
            import gi  # noqa: F401  The accessibility probe needs it.
        except ImportError:
            print(f"{sys.executable} lacks python3-gi; run this with the system's python3",
                  file=sys.stderr)
            return 2
        if not os.access(self.binary, os.X_OK):
            print(f"not an executable: {self.binary}", file=sys.stderr)
            return 2
        return None

    def start(self, desktop):
        """Nothing to start beside the desktop."""

    def stop(self):
        """Nothing to end beside the desktop."""

    def new_program(self, desktop):
        return LinuxProgram(desktop, self.binary)
