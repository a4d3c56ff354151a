#!/usr/bin/env python3
"""Builds one edition's MSI from its package folder with wixl (msitools):
    windows-msi.py --folder DIR --edition NAME --version X.Y.Z --publisher TEXT --output FILE.msi
DIR is the folder the zip holds (named for the program, famenu-repair-<edition>); the MSI
installs exactly its files (scripts/windows-installer.wxs says where and how).

The codes: the upgrade code is fixed per edition (a name-based UUID of the program's name, so it
never changes), the product code per edition and version, each file's component per edition
and path (so an upgrade replaces a file in place), and the package code per product code and
content (so the same MSI built again is the same package to Windows, which then offers repair
or removal instead of a second copy).

wixl 0.101 writes texts beyond ASCII into the database in neither the code page it declares nor
one it can read back, so the installer is built with ASCII stand-ins, and msibuild then sets the
database to the Chinese code page (936) and writes the real texts."""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import uuid
from xml.sax.saxutils import quoteattr

# The namespace of every code made here; changing it would change every edition's upgrade code.
NAMESPACE = uuid.UUID("5d0e6c1a-3b8f-4f7e-9a52-7c1e2f8b4a60")
WINDOW_TITLE = "ZorvikERP－固定资产菜单修复工具"
FOLDER_TITLE = "固定资产菜单修复工具"
CODE_PAGE = "gbk"  # 936, what a Chinese Windows writes; every text must fit it
INSTALLER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "windows-installer.wxs")


def guid(namespace, name):
    return str(uuid.uuid5(namespace, name)).upper()


def codes(deliverable, version):
    upgrade = guid(NAMESPACE, deliverable)
    product = guid(uuid.UUID(upgrade), version)
    return upgrade, product


def sql_text(name, text):
    """A text as an SQL literal of msibuild; the database holds it in code page 936."""
    try:
        text.encode(CODE_PAGE)
    except UnicodeEncodeError as error:
        sys.exit(f"windows-msi: {name} {text!r} holds {error.object[error.start]!r}, which the "
                 "installer's Chinese code page (936) cannot hold")
    if "'" in text:
        sys.exit(f"windows-msi: {name} {text!r} holds an apostrophe, which msibuild cannot write")
    return f"'{text}'"


class Fragment:
    """The package's files (all but the program, which the template holds) as wixl XML, with
    ASCII stand-ins for names beyond ASCII and the updates that put the real names back."""

    def __init__(self, folder, deliverable, upgrade):
        self.folder, self.upgrade = folder, uuid.UUID(upgrade)
        self.program = deliverable + ".exe"
        self.updates, self.components, self.count = [], [], 0

    def name(self, table, key_column, name_column, key, name):
        if name.isascii():
            return name
        self.updates.append(f"UPDATE {table} SET {name_column}={sql_text('file name', name)} "
                            f"WHERE {key_column}='{key}'")
        return f"N{self.count}"

    def directory(self, relative, indent):
        lines = []
        path = os.path.join(self.folder, relative)
        for entry in sorted(os.listdir(path)):
            entry_relative = os.path.join(relative, entry) if relative else entry
            self.count += 1
            key = f"i{self.count}"
            if os.path.isdir(os.path.join(path, entry)):
                name = self.name("Directory", "Directory", "DefaultDir", key, entry)
                lines.append(f'{indent}<Directory Id="{key}" Name={quoteattr(name)}>')
                lines += self.directory(entry_relative, indent + "  ")
                lines.append(f"{indent}</Directory>")
            elif entry_relative != self.program:
                name = self.name("File", "File", "FileName", key, entry)
                component = guid(self.upgrade, entry_relative.replace(os.sep, "/"))
                source = entry_relative.replace(os.sep, "/")  # wixl runs in the folder
                lines.append(f'{indent}<Component Id="{key}" Guid="{component}">')
                lines.append(f'{indent}  <File Id="{key}" Name={quoteattr(name)} '
                             f'Source={quoteattr(source)} KeyPath="yes"/>')
                lines.append(f"{indent}</Component>")
                self.components.append(key)
        return lines

    def xml(self):
        tree = self.directory("", "      ")
        refs = "".join(f'\n      <ComponentRef Id="{key}"/>' for key in self.components)
        return ('<?xml version="1.0" encoding="utf-8"?>\n'
                '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">\n'
                '  <Fragment>\n    <DirectoryRef Id="INSTALLDIR">\n' + "\n".join(tree) +
                '\n    </DirectoryRef>\n  </Fragment>\n'
                f'  <Fragment>\n    <ComponentGroup Id="PackageFiles">{refs}\n    </ComponentGroup>\n'
                '  </Fragment>\n</Wix>\n')


def content_digest(folder):
    digest = hashlib.sha256()
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            digest.update(os.path.relpath(path, folder).encode() + b"\0")
            with open(path, "rb") as data:
                digest.update(hashlib.sha256(data.read()).digest())
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", required=True)
    parser.add_argument("--edition", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    deliverable = os.path.basename(folder)
    upgrade, product = codes(deliverable, args.version)
    title = f"{WINDOW_TITLE} {args.edition}"
    fragment = Fragment(folder, deliverable, upgrade)
    files_xml = fragment.xml()
    updates = [
        f"UPDATE Property SET Value={sql_text('product name', title)} WHERE Property='ProductName'",
        f"UPDATE Property SET Value={sql_text('publisher', args.publisher)} WHERE Property='Manufacturer'",
        f"UPDATE Directory SET DefaultDir={sql_text('folder', f'{FOLDER_TITLE} {args.edition}')} "
        "WHERE Directory='INSTALLDIR'",
        f"UPDATE Shortcut SET Name={sql_text('shortcut', title)} WHERE Shortcut='StartMenu'",
    ] + fragment.updates
    package = guid(uuid.UUID(product), content_digest(folder))

    with tempfile.TemporaryDirectory() as work:
        files_wxs = os.path.join(work, "files.wxs")
        with open(files_wxs, "w", encoding="utf-8") as out:
            out.write(files_xml)
        msi = os.path.join(work, "package.msi")
        defines = {"SourceDir": ".", "Deliverable": deliverable, "Version": args.version,
                   "ProductCode": product, "UpgradeCode": upgrade,
                   "ProgramComponent": guid(uuid.UUID(upgrade), deliverable + ".exe")}
        command = ["wixl", "--arch", "x86", "--output", msi]
        for name, value in defines.items():
            command += ["--define", f"{name}={value}"]
        subprocess.run(command + [INSTALLER, files_wxs], check=True, cwd=folder)
        codepage = os.path.join(work, "_ForceCodepage.idt")
        with open(codepage, "w", newline="") as out:
            out.write("\r\n\r\n936\t_ForceCodepage\r\n")
        command = ["msibuild", msi, "-i", codepage]
        for update in updates:
            command += ["-q", update]
        command += ["-s", deliverable, deliverable, "Intel;2052", "{" + package + "}"]
        subprocess.run(command, check=True)
        shutil.move(msi, args.output)


if __name__ == "__main__":
    main()
