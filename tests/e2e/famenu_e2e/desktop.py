"""A private desktop for the program: an Xvfb server of its own, no window manager,
and a session bus on which the accessibility bus starts on demand."""
import os
import random
import select
import shutil
import subprocess
import tempfile
import time

SCREEN = "1024x768x24"
_AT_SPI_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


class Desktop:
    def __init__(self, processes, start_timeout=20):
        self._processes = processes
        self._home = tempfile.TemporaryDirectory(prefix="famenu-e2e-")
        self.display = self._start_x_server(start_timeout)
        runtime_dir = os.path.join(self._home.name, "runtime")
        os.mkdir(runtime_dir, 0o700)
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env.update({
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": runtime_dir,
            "HOME": self._home.name,  # no settings or caches from the machine's user
            "XDG_CONFIG_HOME": os.path.join(self._home.name, "config"),
        })
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_session_bus(start_timeout)

    @property
    def folder(self):
        """A scratch folder that is removed with the desktop."""
        return self._home.name

    def _start_x_server(self, timeout):
        # A random display number rather than the first free one, which other jobs on a
        # shared machine are likely to be trying at the same moment.
        for number in random.sample(range(100, 30000), 5):
            read_end, write_end = os.pipe()
            try:
                server = self._processes.start(
                    ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                     "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                os.close(write_end)
                write_end = -1
                reported = _read_line(read_end, timeout)
            finally:
                os.close(read_end)
                if write_end >= 0:
                    os.close(write_end)
            if reported == str(number):
                return f":{number}"
            self._processes.stop(server)  # the number was taken
        raise RuntimeError("Xvfb did not start on any of five displays")

    def _start_session_bus(self, timeout):
        bus = self._processes.start(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([bus.stdout], [], [], timeout)
        address = bus.stdout.readline().decode().strip() if ready else ""
        if not address:
            raise RuntimeError("dbus-daemon did not report an address")
        return address

    def close(self):
        self._home.cleanup()


def _read_line(fd, timeout):
    """One line from fd. The X server writes the number and the newline separately and
    dies if the pipe is closed between the two."""
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(fd, 64) if ready else b""
        if not chunk:
            break
        data += chunk
    return data.decode().strip()


def missing_tools():
    """What the desktop and the driver need but this machine lacks."""
    missing = [tool for tool in ("Xvfb", "xdotool", "dbus-daemon") if shutil.which(tool) is None]
    if not any(os.path.exists(path) for path in _AT_SPI_LAUNCHERS):
        missing.append("at-spi-bus-launcher (at-spi2-core)")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError):
        missing.append("the Atspi bindings (python3-gi, gir1.2-atspi-2.0)")
    return missing
