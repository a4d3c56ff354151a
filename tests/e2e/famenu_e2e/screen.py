"""What the program shows, read through the accessibility bus, and the user's keys and
clicks, sent to the X server with xdotool.

There is no window manager: a window gets the keyboard only when it is given the X
input focus (xdotool windowfocus), and clicks go to whatever window is on top at that
point. Window titles are the accessible names of the top-level windows."""
import os
import re
import subprocess
from dataclasses import dataclass

from .processes import wait_until

_MESSAGE_ROLE = "alert"  # what Qt makes of a QMessageBox
_ERE_SPECIALS = re.compile(r"([.\[\]()*+?{}|^$\\])")


class Element:
    """One widget as the accessibility bus describes it."""

    def __init__(self, accessible):
        self._accessible = accessible

    @property
    def role(self):
        return self._accessible.get_role_name()

    @property
    def name(self):
        return self._accessible.get_name() or ""

    @property
    def text(self):
        """The text of an edit box; the name of anything else."""
        from gi.repository import Atspi
        if "Text" in self._accessible.get_interfaces():
            return Atspi.Text.get_text(self._accessible, 0, -1)
        return self.name

    def has_state(self, state_name):
        from gi.repository import Atspi
        return self._accessible.get_state_set().contains(getattr(Atspi.StateType, state_name))

    @property
    def showing(self):
        try:
            return self.has_state("SHOWING") and not self.has_state("DEFUNCT")
        except Exception:  # the widget is gone: the bus answers with an error
            return False

    @property
    def box(self):
        """(x, y, width, height) on the screen."""
        from gi.repository import Atspi
        box = Atspi.Component.get_extents(self._accessible, Atspi.CoordType.SCREEN)
        return box.x, box.y, box.width, box.height

    @property
    def centre(self):
        x, y, width, height = self.box
        if width <= 0 or height <= 0:
            raise RuntimeError(f"{self.role} {self.name!r} has no place on the screen")
        return x + width // 2, y + height // 2

    def children(self):
        count = self._accessible.get_child_count()
        return [Element(self._accessible.get_child_at_index(i)) for i in range(count)]

    def descendants(self):
        for child in self.children():
            yield child
            yield from child.descendants()

    def find_all(self, role, name=None):
        return [e for e in self.descendants() if e.role == role and (name is None or e.name == name)]

    def find(self, role, name=None, starts_with=None):
        for element in self.descendants():
            if element.role != role:
                continue
            if name is not None and element.name != name:
                continue
            if starts_with is not None and not element.name.startswith(starts_with):
                continue
            return element
        raise LookupError(f"no {role} {name or starts_with or ''!r} in {self.role} {self.name!r}")

    def combo_entries(self):
        """The entries of a drop-down list, in order."""
        return [item.name for item in self.find_all("list item")]


@dataclass
class Message:
    """A message box as the user sees it."""
    text: str
    details: str  # the text behind its details button, if it has one
    window: Element


class Screen:
    def __init__(self, desktop, timeout=30):
        self.env = desktop.env
        self.timeout = timeout
        # The bindings read the session bus and the display from the environment once.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = desktop.env[name]
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self._atspi = Atspi
        self._program = None
        self._application = None

    def watch(self, program):
        """From now on, windows are those of program."""
        self._program = program
        self._application = None

    # Reading ------------------------------------------------------------------------

    def _find_application(self):
        desktop = self._atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            try:
                if application is not None and application.get_process_id() == self._program.pid:
                    # Every read goes to the program: nothing stale from a cache.
                    application.set_cache_mask(self._atspi.Cache.NONE)
                    return application
            except Exception:
                continue
        return None

    def windows(self):
        """The program's shown top-level windows, oldest first."""
        if not self._program.running():
            raise RuntimeError("the program has ended; its output:\n" + self._program.output())
        if self._application is None:
            self._application = self._find_application()
            if self._application is None:
                return []
        try:
            shown = [w for w in Element(self._application).children() if w.showing]
        except Exception:
            self._application = None  # it may have just left the bus and come back
            return []
        return shown

    def window(self, title, timeout=None):
        """Waits for a shown top-level window with this title."""
        def find():
            for window in reversed(self.windows()):
                if window.name == title:
                    return window
            return None
        return wait_until(find, timeout or self.timeout, f"the window {title!r}", interval=0.05)

    def message(self, title=None, timeout=None):
        """Waits for a message box (of this title) and reads it."""
        def find():
            for window in reversed(self.windows()):
                if window.role == _MESSAGE_ROLE and (title is None or window.name == title):
                    return window
            return None
        window = wait_until(find, timeout or self.timeout, f"a message box {title or ''!r}", interval=0.05)
        labels = [label.name for label in window.find_all("label") if label.name]
        details = [box.text for box in window.find_all("text")]
        return Message(text="\n".join(labels), details="\n".join(details), window=window)

    def wait_gone(self, window, timeout=None):
        try:
            name = window.name
        except Exception:  # gone, with the whole program
            return
        wait_until(lambda: not window.showing, timeout or self.timeout, f"{name!r} to close")

    # Acting -------------------------------------------------------------------------

    def _xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def x_window(self, window):
        """The X window id of a top-level window, found by its title."""
        pattern = "^" + _ERE_SPECIALS.sub(r"\\\1", window.name) + "$"
        ids = self._xdotool("search", "--onlyvisible", "--pid", str(self._program.pid), "--name", pattern).split()
        if not ids:
            raise LookupError(f"no X window titled {window.name!r}")
        return ids[-1]

    def focus(self, window):
        """Gives window the X input focus, which is what a window manager would do on a click."""
        self._xdotool("windowfocus", "--sync", self.x_window(window))

    def click(self, element):
        x, y = element.centre
        self._xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def keys(self, window, *keys):
        self.focus(window)
        self._xdotool("key", "--delay", "20", *keys)

    def type_text(self, window, text):
        self.focus(window)
        self._xdotool("type", "--delay", "20", text)

    def answer(self, message, button_prefix):
        """Clicks the message box's button that starts with button_prefix and waits until the box is gone."""
        self.click(message.window.find("push button", starts_with=button_prefix))
        self.wait_gone(message.window)
