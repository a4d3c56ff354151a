#!/usr/bin/env python3
"""The MSIs read back with msiinfo, table by table, so a mistake in the installer shows
without Windows or Wine.

Without --dist: scripts/windows-msi.py on a small folder made here, for the codes (fixed per
edition, new per version, the same for the same build). With --dist: every edition's MSI
against its zip: the File table holds exactly the zip's files, each in a component of its
own in the right folder; the folder, the shortcut and the Programs and Features texts name
the edition; the Upgrade table finds earlier versions of that edition only."""
import argparse
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAKE_MSI = os.path.join(ROOT, "scripts", "windows-msi.py")
WINDOW_TITLE = "ZorvikERP－固定资产菜单修复工具"
FOLDER_TITLE = "固定资产菜单修复工具"


def table(msi, name):
    """The rows of one table as dictionaries by column name (msiinfo's idt export)."""
    output = subprocess.run(["msiinfo", "export", msi, name], check=True, capture_output=True,
                            env=dict(os.environ, LC_ALL="zh_CN.UTF-8")).stdout.decode("utf-8")
    lines = output.split("\r\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def properties(msi):
    return {row["Property"]: row["Value"] for row in table(msi, "Property")}


def summary_revision(msi):
    output = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True, text=True).stdout
    return next(line.split(": ", 1)[1] for line in output.splitlines() if line.startswith("Revision number"))


def make_msi(folder, version, output, edition="W7.12"):
    subprocess.run([sys.executable, MAKE_MSI, "--folder", folder, "--edition", edition, "--version", version,
                    "--publisher", "示例软件有限公司", "--output", output], check=True)
    return output


class InstallerCodesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="famenu-msi-")
        cls.addClassCleanup(cls.work.cleanup)
        cls.folder = os.path.join(cls.work.name, "famenu-repair-12")
        for relative, content in (("famenu-repair-12.exe", b"MZ program"), ("Qt5Core.dll", b"MZ core"),
                                  ("platforms/qwindows.dll", b"MZ platform"), ("说明.txt", b"note")):
            path = os.path.join(cls.folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(content)

    def build(self, name, version):
        return make_msi(self.folder, version, os.path.join(self.work.name, name))

    def test_a_new_version_keeps_the_upgrade_code_and_gets_a_product_code_of_its_own(self):
        old, new = properties(self.build("old.msi", "1.0.0")), properties(self.build("new.msi", "1.0.1"))
        self.assertEqual(old["UpgradeCode"], new["UpgradeCode"])
        self.assertNotEqual(old["ProductCode"], new["ProductCode"])
        self.assertEqual(new["ProductVersion"], "1.0.1")

    def test_the_same_build_again_is_the_same_product_and_package(self):
        first, second = self.build("first.msi", "1.0.0"), self.build("second.msi", "1.0.0")
        self.assertEqual(properties(first)["ProductCode"], properties(second)["ProductCode"])
        self.assertEqual(summary_revision(first), summary_revision(second))

    def test_components_keep_their_codes_across_versions(self):
        old = {row["Component"]: row["ComponentId"] for row in table(self.build("c-old.msi", "1.0.0"), "Component")}
        new = {row["Component"]: row["ComponentId"] for row in table(self.build("c-new.msi", "2.0.0"), "Component")}
        self.assertEqual(old, new)

    def test_a_file_name_beyond_ascii_is_kept(self):
        names = {row["FileName"] for row in table(self.build("names.msi", "1.0.0"), "File")}
        self.assertEqual(names, {"famenu-repair-12.exe", "Qt5Core.dll", "qwindows.dll", "说明.txt"})

    def test_a_publisher_outside_the_chinese_code_page_is_refused_with_its_name(self):
        run = subprocess.run([sys.executable, MAKE_MSI, "--folder", self.folder, "--edition", "W7.12", "--version",
                              "1.0.0", "--publisher", "Société 😀", "--output", os.path.join(self.work.name, "x.msi")],
                             capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("publisher 'Société 😀' holds '😀'", run.stderr)


class PackageInstallersTest(unittest.TestCase):
    dist = editions = publisher = None  # from the command line

    def test_each_installer_matches_its_zip_and_names_its_edition(self):
        upgrade_codes, product_codes = set(), set()
        for deliverable, edition in self.editions:
            with self.subTest(edition=edition):
                msi = os.path.join(self.dist, f"{deliverable}-windows.msi")
                with zipfile.ZipFile(os.path.join(self.dist, f"{deliverable}-windows.zip")) as archive:
                    zipped = {info.filename.split("/", 1)[1]: info.file_size for info in archive.infolist()
                              if not info.is_dir()}
                title = f"{WINDOW_TITLE} {edition}"
                directories = {row["Directory"]: row for row in table(msi, "Directory")}
                components = {row["Component"]: row for row in table(msi, "Component")}

                def path_of(directory):
                    row = directories[directory]
                    return "" if directory == "INSTALLDIR" else path_of(row["Directory_Parent"]) + row["DefaultDir"] + "/"

                files = table(msi, "File")
                installed = {path_of(components[row["Component_"]]["Directory_"]) + row["FileName"]: int(row["FileSize"])
                             for row in files}
                self.assertEqual(installed, zipped)
                self.assertEqual(len({row["Component_"] for row in files}), len(files), "a component per file")
                for row in files:
                    self.assertEqual(components[row["Component_"]]["KeyPath"], row["File"])

                self.assertEqual(directories["INSTALLDIR"]["Directory_Parent"], "ProgramFilesFolder")
                self.assertEqual(directories["INSTALLDIR"]["DefaultDir"], f"{FOLDER_TITLE} {edition}")
                [shortcut] = table(msi, "Shortcut")
                program = next(row for row in files if row["FileName"] == f"{deliverable}.exe")
                self.assertEqual((shortcut["Name"], shortcut["Directory_"], shortcut["Component_"]),
                                 (title, "ProgramMenuFolder", program["Component_"]))

                values = properties(msi)
                self.assertEqual((values["ProductName"], values["Manufacturer"], values["ALLUSERS"]),
                                 (title, self.publisher, "1"))
                upgrades = table(msi, "Upgrade")
                self.assertEqual({row["UpgradeCode"] for row in upgrades}, {values["UpgradeCode"]})
                self.assertIn({"VersionMax": values["ProductVersion"], "Attributes": "1",
                               "ActionProperty": "WIX_UPGRADE_DETECTED"},
                              [{key: row[key] for key in ("VersionMax", "Attributes", "ActionProperty")}
                               for row in upgrades])
                sequence = {row["Action"] for row in table(msi, "InstallExecuteSequence")}
                self.assertTrue({"FindRelatedProducts", "RemoveExistingProducts"} <= sequence)
                upgrade_codes.add(values["UpgradeCode"])
                product_codes.add(values["ProductCode"])
        self.assertEqual((len(upgrade_codes), len(product_codes)), (7, 7), "codes of each edition's own")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", help="the folder of the packages (scripts/package-windows.sh)")
    parser.add_argument("--editions", help="famenu-editions' table: NAME<TAB>EDITION<TAB>NUMBER per line, in a file")
    parser.add_argument("--publisher", help="the company of the deployment settings the packages were built with")
    args = parser.parse_args()
    cases = [InstallerCodesTest]
    if args.dist:
        PackageInstallersTest.dist = os.path.abspath(args.dist)
        with open(args.editions, encoding="utf-8") as table_file:
            PackageInstallersTest.editions = [tuple(line.rstrip("\r\n").split("\t")[:2]) for line in table_file
                                              if line.strip()]
        PackageInstallersTest.publisher = args.publisher
        cases.append(PackageInstallersTest)
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case) for case in cases)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1


if __name__ == "__main__":
    sys.exit(main())
