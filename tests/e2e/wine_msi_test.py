#!/usr/bin/env python3
"""The MSI as an administrator deploys it, under Wine: installed silently (msiexec /i /qn) in a
32-bit prefix that reports Windows 7 SP1 and in a 64-bit one; the installed files are the zip's;
the Start-menu shortcut and the Programs and Features entry carry the edition's texts; the same
MSI again adds no second copy; a newer version replaces it in place, under one entry; removal
(msiexec /x /qn) leaves nothing of the tool. Then the installed program runs the whole repair
end to end, as the unzipped one does (tests/e2e/wine_end_to_end_test.py).
A machine without Wine or the desktop tools fails the test: it is never skipped."""
import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from famenu_e2e.editions import edition_of
from famenu_e2e.wine import WINESERVER, WinePrefix, missing_tools, unzip_package
from wine_end_to_end_test import WineEndToEndTest

DELIVERABLE = "famenu-repair-12"
WINDOW_TITLE = "ZorvikERP－固定资产菜单修复工具"
FOLDER_TITLE = "固定资产菜单修复工具"
UNINSTALL = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
UNINSTALL_32 = r"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
TIMEOUT = 300


def unescape_registry_text(text):
    """A string of Wine's system.reg: \\\\ and \\" for themselves, \\xNNNN (up to four digits, padded
    when a hexadecimal digit follows) for a character beyond ASCII."""
    return re.sub(r'\\(\\|"|x[0-9a-fA-F]{1,4})',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1).startswith("x") else m.group(1), text)


def uninstall_entries(prefix, view):
    """Product code -> {value name: text} of every uninstall key in one registry view."""
    subprocess.run([WINESERVER, "-w"], env=prefix.env, check=True, timeout=TIMEOUT)  # the hive is written
    entries, current = {}, None
    with open(os.path.join(prefix.path, "system.reg"), encoding="ascii", errors="replace") as hive:
        for line in hive:
            if line.startswith("["):
                key = line[1:line.rindex("]")]
                current = entries.setdefault(key[len(view):], {}) if key.startswith(view) else None
            elif current is not None and line.startswith('"'):
                match = re.match(r'"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$', line.rstrip("\n"))
                if match:
                    current[unescape_registry_text(match.group(1))] = unescape_registry_text(match.group(2))
    return entries


def msi_property(msi, name):
    output = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, capture_output=True,
                            env=dict(os.environ, LC_ALL="zh_CN.UTF-8")).stdout.decode("utf-8")
    return next(line.split("\t")[1] for line in output.split("\r\n") if line.startswith(name + "\t"))


class WinePrefixPaths:
    """Where a 32-bit program's installer puts things in one prefix."""

    def __init__(self, prefix):
        self.prefix = prefix
        program_files = "Program Files (x86)" if prefix.arch == "win64" else "Program Files"
        self.program_files = os.path.join(prefix.path, "drive_c", program_files)
        self.view = UNINSTALL_32 if prefix.arch == "win64" else UNINSTALL

    def shortcuts(self, name):
        found = []
        for base, dirs, files in os.walk(os.path.join(self.prefix.path, "drive_c")):
            found += [os.path.join(base, f) for f in files if f == name + ".lnk"]
        return found


def msiexec(prefix, action, msi):
    windows_path = "Z:" + msi.replace("/", "\\")
    return subprocess.run([prefix.wine, "msiexec", action, windows_path, "/qn"], env=prefix.env,
                          capture_output=True, timeout=TIMEOUT).returncode


class MsiInstallTest(unittest.TestCase):
    dist = None  # from the command line

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="famenu-msi-wine-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        cls.env = dict(os.environ, HOME=cls.folder)
        cls.msi = os.path.join(cls.dist, f"{DELIVERABLE}-windows.msi")
        cls.package = unzip_package(os.path.join(cls.dist, f"{DELIVERABLE}-windows.zip"),
                                    os.path.join(cls.folder, "unzipped"))
        cls.edition = edition_of(cls.package)
        cls.title = f"{WINDOW_TITLE} {cls.edition}"
        cls.version = msi_property(cls.msi, "ProductVersion")
        major, minor, patch = cls.version.split(".")
        cls.newer_version = f"{major}.{minor}.{int(patch) + 1}"
        cls.newer_msi = os.path.join(cls.folder, "newer.msi")
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
            os.path.abspath(__file__)))), "scripts", "windows-msi.py"), "--folder", cls.package, "--edition",
            cls.edition, "--version", cls.newer_version, "--publisher", msi_property(cls.msi, "Manufacturer"),
            "--output", cls.newer_msi], check=True)

    def test_install_again_upgrade_and_remove_in_a_32_bit_windows_7_prefix(self):
        self.check_life_cycle(WinePrefix(self.folder, self.env, None, None, arch="win32"))

    def test_install_again_upgrade_and_remove_in_a_64_bit_prefix(self):
        self.check_life_cycle(WinePrefix(self.folder, self.env, None, None, arch="win64"))

    def entries_of_this_tool(self, paths):
        return {code: values for code, values in uninstall_entries(paths.prefix, paths.view).items()
                if values.get("DisplayName") == self.title}

    def assert_installed(self, paths, version):
        installed = os.path.join(paths.program_files, f"{FOLDER_TITLE} {self.edition}")
        self.assertEqual(sorted(os.listdir(installed)), sorted(os.listdir(self.package)))
        for base, dirs, files in os.walk(self.package):
            relative = os.path.relpath(base, self.package)
            match, mismatch, errors = filecmp.cmpfiles(base, os.path.join(installed, relative), files, shallow=False)
            self.assertEqual((mismatch, errors), ([], []), f"{relative}: the installed files differ from the zip's")
            self.assertEqual(sorted(os.listdir(os.path.join(installed, relative))), sorted(dirs + files))
        self.assertEqual(len(paths.shortcuts(self.title)), 1, "one Start-menu shortcut named for the edition")
        entries = self.entries_of_this_tool(paths)
        self.assertEqual(len(entries), 1, f"one Programs and Features entry: {entries}")
        [values] = entries.values()
        self.assertEqual((values.get("DisplayVersion"), values.get("Publisher")),
                         (version, msi_property(self.msi, "Manufacturer")))
        return installed

    def check_life_cycle(self, prefix):
        paths = WinePrefixPaths(prefix)
        self.assertEqual(msiexec(prefix, "/i", self.msi), 0)
        installed = self.assert_installed(paths, self.version)

        # The same MSI again: Windows' own maintenance of the installed copy, no second one.
        self.assertEqual(msiexec(prefix, "/i", self.msi), 0)
        self.assert_installed(paths, self.version)

        self.assertEqual(msiexec(prefix, "/i", self.newer_msi), 0)
        self.assert_installed(paths, self.newer_version)

        self.assertEqual(msiexec(prefix, "/x", self.newer_msi), 0)
        self.assertFalse(os.path.exists(installed), "the folder is gone")
        self.assertEqual(paths.shortcuts(self.title), [])
        self.assertEqual(self.entries_of_this_tool(paths), {})


class InstalledProgramEndToEndTest(WineEndToEndTest):
    """The repair of the unzipped program's test, by the program the MSI installed."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        msi = os.path.join(os.path.dirname(cls.package), f"{DELIVERABLE}-windows.msi")
        if msiexec(cls.registered, "/i", msi) != 0:
            raise RuntimeError(f"{msi} did not install")
        cls.installed_folder = f"{FOLDER_TITLE} {edition_of(cls.program_folder)}"
        cls.program_folder = os.path.join(WinePrefixPaths(cls.registered).program_files, cls.installed_folder)
        cls.executable = os.path.join(cls.program_folder, DELIVERABLE + ".exe")

    def program_folder_seen_by_windows(self):
        return f"C:\\Program Files\\{self.installed_folder}\\"  # a 32-bit prefix


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", required=True, help="the packages from scripts/package-windows.sh")
    parser.add_argument("--standin", required=True, help="the sqlserver-standin executable (Linux)")
    parser.add_argument("--source-dir", required=True, help="the project's folder (sample data, scripts)")
    args = parser.parse_args()
    missing = missing_tools() + [tool for tool in ("msiinfo", "wixl", "msibuild") if shutil.which(tool) is None]
    if missing:
        print("failed: this machine lacks " + ", ".join(missing))
        return 1
    MsiInstallTest.dist = os.path.abspath(args.dist)
    InstalledProgramEndToEndTest.package = os.path.join(os.path.abspath(args.dist), f"{DELIVERABLE}-windows.zip")
    InstalledProgramEndToEndTest.standin_path = os.path.abspath(args.standin)
    InstalledProgramEndToEndTest.source_dir = os.path.abspath(args.source_dir)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(MsiInstallTest)
    suite.addTest(InstalledProgramEndToEndTest("test_repair_from_the_welcome_window_to_exit"))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.testsRun:
        print("failed: no test ran")
    return 0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1


if __name__ == "__main__":
    sys.exit(main())
