"""The Windows program under Wine on the private desktop, seen and driven from outside.

Nothing inside a Wine window is on the accessibility bus, so the driver reads what X
offers (window titles, places and sizes) and acts as a user does: clicks at a control's
place and keys to the focused window. A control's place is its box in twips from the
window's layout, at the 96 dpi Wine reports: 15 twips to the pixel. Without a window
manager an X window is exactly the window's client area."""
import os
import re
import shutil
import subprocess
import tempfile
import zipfile

from .processes import wait_until

# The 32-bit loader, in a 32-bit prefix: the program is 32-bit, and the machines it is for
# are often 32-bit Windows 7.
WINE = "/usr/lib/wine/wine"
WINE64 = "/usr/lib/wine/wine64"  # for a 64-bit prefix (the installer's tests)
WINESERVER = "/usr/lib/wine/wineserver"
# What Windows 7 SP1 answers to "ver".
WINDOWS7_VERSION = "6.1.7601"
TWIPS_PER_PIXEL = 15
# The user's locale of the suite's administrators: code page 936, dates as 2008/4/15.
LOCALE = "zh_CN.UTF-8"

# Wine has no SimSun or SimHei; a Chinese Windows has. Mapped in the prefix, as a
# machine's font settings would, so the program itself maps nothing.
FONT_REPLACEMENTS = {
    "宋体": "AR PL UMing CN", "SimSun": "AR PL UMing CN", "新宋体": "AR PL UMing CN", "NSimSun": "AR PL UMing CN",
    "黑体": "WenQuanYi Zen Hei", "SimHei": "WenQuanYi Zen Hei",
}


def missing_tools():
    return [tool for tool in (WINE, WINESERVER) if not os.path.exists(tool)] + \
           [tool for tool in ("Xvfb", "xdotool", "import") if shutil.which(tool) is None]


def unzip_package(zip_path, into):
    """The package as an administrator unzips it; the folder holding the executable."""
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into)
        folders = {name.split("/", 1)[0] for name in archive.namelist()}
    if len(folders) != 1:
        raise RuntimeError(f"{zip_path} should hold one folder, holds {sorted(folders)}")
    return os.path.join(into, folders.pop())


class WinePrefix:
    """A 32-bit prefix of the test's own that reports Windows 7 SP1, made once: fonts
    mapped, and the suite's edition registered as its 32-bit installer leaves it (or
    nothing registered). With arch "win64" a 64-bit one, for the installer's tests."""

    def __init__(self, folder, env, source_dir, registered_edition, arch="win32"):
        self.path = tempfile.mkdtemp(prefix="wineprefix-", dir=folder)
        os.rmdir(self.path)  # Wine makes a 32-bit prefix only where no folder is yet
        self.arch, self.wine = arch, WINE if arch == "win32" else WINE64
        self.env = dict(env, WINEPREFIX=self.path, WINEARCH=arch, WINEDEBUG="-all", LC_ALL=LOCALE)
        self._run(self.wine, "wineboot", "-i")
        self._reg_add(r"HKCU\Software\Wine", "Version", "win7")
        version = subprocess.run([self.wine, "cmd", "/c", "ver"], env=self.env, check=True, capture_output=True,
                                 text=True, timeout=120).stdout
        if WINDOWS7_VERSION not in version:
            raise RuntimeError(f"the prefix should report Windows 7 SP1 ({WINDOWS7_VERSION}), reports {version!r}")
        for name, face in FONT_REPLACEMENTS.items():
            self._reg_add(r"HKCU\Software\Wine\Fonts\Replacements", name, face)
        if registered_edition is not None:
            keys = subprocess.run(
                ["bash", os.path.join(source_dir, "scripts", "make-wine-prefix.sh"), "--list-keys",
                 registered_edition], check=True, capture_output=True, text=True).stdout.split()
            view = ("/reg:32",) if arch == "win64" else ()  # where the suite's 32-bit installer writes
            for key in keys:
                self._reg_add("HKLM\\" + key, "DisplayName", f"W7 {registered_edition}", *view)
        self._run(WINESERVER, "-w")

    def _reg_add(self, key, name, data, *options):
        self._run(self.wine, "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", data, *options, "/f")

    def _run(self, *argv):
        subprocess.run(argv, env=self.env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120)


class WineProgram:
    """One run of the executable under Wine. Wine's loader reports every DLL it loads,
    so the run also tells where each one came from."""

    def __init__(self, processes, executable, desktop_env, prefix, folder):
        env = dict(prefix.env, DISPLAY=desktop_env["DISPLAY"], HOME=desktop_env["HOME"],
                   WINEDEBUG="-all,+loaddll")
        for name in ("QT_QPA_PLATFORM", "QT_PLUGIN_PATH", "WINEPATH", "WINEDLLPATH"):
            env.pop(name, None)
        descriptor, self.output_file = tempfile.mkstemp(prefix="wine-program-", suffix=".out", dir=folder)
        with os.fdopen(descriptor, "wb") as output:
            self.process = processes.start([WINE, executable], env=env, stdout=output, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_for_exit(self, timeout):
        wait_until(lambda: not self.running(), timeout, "the program to end")
        return self.process.returncode

    def loaded_dlls(self):
        """(Windows path, "native" or "builtin") of every DLL loaded so far."""
        loaded = []
        with open(self.output_file, encoding="utf-8", errors="replace") as output:
            for line in output:
                if ":loaddll:" not in line or " Loaded L\"" not in line:
                    continue
                path = unescape_wine_text(line.split(' Loaded L"', 1)[1].split('"', 1)[0])
                loaded.append((path, line.rstrip().rsplit(": ", 1)[-1]))
        return loaded


def unescape_wine_text(text):
    """A wide string as Wine's debug output writes it: a backslash doubled, a character
    beyond ASCII as a backslash and four hexadecimal digits."""
    return re.sub(r"\\(\\|[0-9a-fA-F]{4})",
                  lambda m: "\\" if m.group(1) == "\\" else chr(int(m.group(1), 16)), text)


class XWindow:
    def __init__(self, desktop, window_id, title):
        self.desktop, self.id, self.title = desktop, window_id, title

    def geometry(self):
        """(x, y, width, height) on the screen."""
        values = dict(line.split("=", 1) for line in
                      self.desktop.xdotool("getwindowgeometry", "--shell", self.id).splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def size(self):
        return self.geometry()[2:]

    def click(self, twips_box):
        """A left click in the middle of the control laid out at twips_box (x, y, width, height)."""
        x, y, width, height = twips_box
        self.desktop.xdotool("mousemove", "--window", self.id, str(round((x + width / 2) / TWIPS_PER_PIXEL)),
                             str(round((y + height / 2) / TWIPS_PER_PIXEL)), "click", "1")

    def double_click(self, twips_box):
        x, y, width, height = twips_box
        self.desktop.xdotool("mousemove", "--window", self.id, str(round((x + width / 2) / TWIPS_PER_PIXEL)),
                             str(round((y + height / 2) / TWIPS_PER_PIXEL)), "click", "--repeat", "2",
                             "--delay", "80", "1")

    def keys(self, *keys):
        self.desktop.xdotool("windowfocus", "--sync", self.id)
        self.desktop.xdotool("key", "--delay", "40", *keys)

    def type_text(self, text):
        self.desktop.xdotool("windowfocus", "--sync", self.id)
        self.desktop.xdotool("type", "--delay", "40", text)

    def copy_text(self, twips_box):
        """The text of the selectable label laid out at twips_box, through the clipboard: a
        click into it, Ctrl+A, Ctrl+C, and the X clipboard that Wine hands it to."""
        self.click(twips_box)
        self.keys("ctrl+a", "ctrl+c")
        # Wine takes the X clipboard as it handles the keys, a moment after they were sent.
        def clipboard():
            result = subprocess.run(["xclip", "-selection", "clipboard", "-out"], env=self.desktop.env,
                                    capture_output=True, text=True, timeout=30)
            return result.stdout if result.returncode == 0 else ""

        return wait_until(clipboard, 10, "the label's text on the X clipboard", interval=0.2)

    def picture(self, path):
        subprocess.run(["import", "-window", self.id, path], env=self.desktop.env, check=True, timeout=30)


class WineDesktop:
    """The X side of the private desktop: the visible top-level windows and their titles."""

    def __init__(self, desktop, timeout=60):
        self.env = desktop.env
        self.timeout = timeout

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self):
        """Every visible window with a title, in the order X stacks them."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=self.env,
                                capture_output=True, text=True, timeout=30)
        found = []
        for window_id in result.stdout.split():
            try:
                title = self.xdotool("getwindowname", window_id).rstrip("\n")
            except RuntimeError:
                continue  # gone in the meantime
            if title:
                found.append(XWindow(self, window_id, title))
        return found

    def titles(self):
        return [w.title for w in self.windows()]

    def window(self, title, timeout=None):
        """The one visible window of this title, once it is there."""
        def find():
            matching = [w for w in self.windows() if w.title == title]
            return matching[0] if len(matching) == 1 else None
        return wait_until(find, timeout or self.timeout, f"the window {title!r}", interval=0.1)

    def wait_gone(self, window, timeout=None):
        wait_until(lambda: window.id not in [w.id for w in self.windows()], timeout or self.timeout,
                   f"the window {window.title!r} to go", interval=0.1)

    def answer_message(self, title):
        """Answers the next message box of this title with Enter (its default button: 确定 or 是)."""
        message = self.window(title)
        message.keys("Return")
        self.wait_gone(message)
        return message
