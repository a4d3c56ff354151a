#!/usr/bin/env python3
"""Every .exe and .dll of the Windows packages loads on Windows 7 SP1, 32- and 64-bit.

Running under Wine proves nothing here: Wine exports every function whatever Windows
version it reports. The proof is in each file's headers and import tables:
- a 32-bit image (PE32, i386) whose operating-system and subsystem versions are at most 6.1;
- every DLL it imports is in the package or one that Windows 7 SP1 has (WINDOWS7_DLLS);
- every function it imports from Windows, by name or by ordinal, ordinary or delay-loaded,
  is on the list of those checked against Windows 7 SP1 (windows7_imports.py): a new
  import fails until someone has checked it and added it with where that fact comes from;
- every file asks for address-space randomisation, with the relocations that make it
  possible, and for no execution from data pages; the programs also for the whole 4 GB on
  64-bit Windows.
The same checks run on probes made here to break them, so the test shows it can fail."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from dataclasses import dataclass, field

from windows7_imports import WINDOWS7_IMPORTS

WINDOWS7 = (6, 1)

# The system DLLs that a Windows 7 SP1 installation has, with where that fact comes from
# ("docs": the "Requirements" table of the named function's page on learn.microsoft.com
# gives the DLL and a minimum client of Windows 7 or earlier).
WINDOWS7_DLLS = {
    "advapi32.dll": "docs: RegOpenKeyExW, Windows 2000 Professional",
    "d3d11.dll": "docs: D3D11CreateDevice, Windows 7 (and Vista SP2 with the Platform Update)",
    "dxgi.dll": "docs: CreateDXGIFactory1, Windows 7 (CreateDXGIFactory2 is refused below)",
    "dwmapi.dll": "docs: DwmIsCompositionEnabled, Windows Vista",
    "gdi32.dll": "docs: CreateFontIndirectW, Windows 2000 Professional",
    "imm32.dll": "docs: ImmGetContext, Windows 2000 Professional",
    "kernel32.dll": "docs: CreateFileW, Windows XP",
    "mpr.dll": "docs: WNetGetUniversalNameW, Windows 2000 Professional",
    "msvcrt.dll": "the C runtime every Windows since Windows 2000 carries in system32 (MinGW's target)",
    "netapi32.dll": "docs: NetApiBufferFree, Windows 2000 Professional",
    "odbc32.dll": "docs: SQLDriverConnectW, the ODBC driver manager of every Windows since Windows 2000",
    "ole32.dll": "docs: CoInitializeEx, Windows 2000 Professional",
    "oleaut32.dll": "docs: SysAllocString, Windows 2000 Professional",
    "shell32.dll": "docs: SHGetKnownFolderPath, Windows Vista",
    "user32.dll": "docs: CreateWindowExW, Windows 2000 Professional",
    "userenv.dll": "docs: GetUserProfileDirectoryW, Windows 2000 Professional",
    "uxtheme.dll": "docs: OpenThemeData, Windows XP",
    "version.dll": "docs: GetFileVersionInfoW, Windows 2000 Professional",
    "winmm.dll": "docs: timeBeginPeriod, Windows 2000 Professional",
    "ws2_32.dll": "docs: WSAStartup, Windows 2000 Professional",
    "wtsapi32.dll": "docs: WTSRegisterSessionNotification, Windows XP",
}

# Functions of the DLLs above that came after Windows 7, with the version that brought them
# (docs: "Minimum supported client" on each function's page). A program importing one of
# them stops on Windows 7 before its first window with "The procedure entry point ... could
# not be located".
LATER_FUNCTIONS = {
    "AddDllDirectory": "Windows 8 (Windows 7 only with update KB2533623)",
    "AdjustWindowRectExForDpi": "Windows 10 1607",
    "CreateDXGIFactory2": "Windows 8.1",
    "CreateFile2": "Windows 8",
    "CreateFileMappingFromApp": "Windows 10",
    "EnableMouseInPointer": "Windows 8",
    "EnableNonClientDpiScaling": "Windows 10 1607",
    "GetCurrentPackageFullName": "Windows 8",
    "GetCurrentPackageId": "Windows 8",
    "GetDpiForMonitor": "Windows 8.1",
    "GetDpiForSystem": "Windows 10 1607",
    "GetDpiForWindow": "Windows 10 1607",
    "GetOverlappedResultEx": "Windows 8",
    "GetPointerFrameInfo": "Windows 8",
    "GetPointerInfo": "Windows 8",
    "GetPointerPenInfo": "Windows 8",
    "GetPointerType": "Windows 8",
    "GetProcessDpiAwareness": "Windows 8.1",
    "GetSystemMetricsForDpi": "Windows 10 1607",
    "GetSystemTimePreciseAsFileTime": "Windows 8",
    "GetThreadDescription": "Windows 10 1607",
    "InitializeSynchronizationBarrier": "Windows 8",
    "MapViewOfFileFromApp": "Windows 10",
    "PrefetchVirtualMemory": "Windows 8",
    "RegisterPointerInputTarget": "Windows 8",
    "RegisterSuspendResumeNotification": "Windows 8",
    "RemoveDllDirectory": "Windows 8 (Windows 7 only with update KB2533623)",
    "SetDefaultDllDirectories": "Windows 8 (Windows 7 only with update KB2533623)",
    "SetProcessDpiAwareness": "Windows 8.1",
    "SetProcessDpiAwarenessContext": "Windows 10 1703",
    "SetThreadDescription": "Windows 10 1607",
    "SetThreadDpiAwarenessContext": "Windows 10 1607",
    "SystemParametersInfoForDpi": "Windows 10 1607",
    "UnregisterSuspendResumeNotification": "Windows 8",
    "VirtualAllocFromApp": "Windows 10",
    "WaitOnAddress": "Windows 8",
    "WakeByAddressAll": "Windows 8",
    "WakeByAddressSingle": "Windows 8",
}

IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
IMAGE_FILE_RELOCS_STRIPPED = 0x1
IMAGE_FILE_LARGE_ADDRESS_AWARE = 0x20
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x40
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x100
DELAY_DESCRIPTOR_RVA_BASED = 0x1


@dataclass
class PeImage:
    machine: int
    magic: int
    characteristics: int
    dll_characteristics: int
    os_version: tuple
    subsystem_version: tuple
    has_relocations: bool
    imports: dict = field(default_factory=dict)  # DLL name as written -> names, "#N" for an ordinal
    delay_imports: dict = field(default_factory=dict)  # the same, loaded on first call


def read_pe(path):
    """The headers and the import tables (ordinary and delay-loaded) of a PE file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ":
        raise ValueError(f"{path}: not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: no PE signature")
    machine, sections, _, _, _, optional_size, characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    os_version = struct.unpack_from("<HH", data, optional + 40)
    subsystem_version = struct.unpack_from("<HH", data, optional + 48)
    dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
    pe32 = magic == PE32_MAGIC
    directories = optional + (96 if pe32 else 112)
    section_table = optional + optional_size
    spans = [struct.unpack_from("<IIII", data, section_table + 40 * i + 8) for i in range(sections)]

    def directory(index):
        return struct.unpack_from("<II", data, directories + 8 * index)

    def offset(rva):
        for virtual_size, virtual_address, raw_size, raw_pointer in spans:
            if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
                return raw_pointer + rva - virtual_address
        raise ValueError(f"{path}: address {rva:#x} is in no section")

    def text(rva):
        start = offset(rva)
        return data[start:data.index(b"\0", start)].decode("ascii")

    def names(table_rva):
        width, ordinal_flag = (4, 1 << 31) if pe32 else (8, 1 << 63)
        found, at = [], offset(table_rva)
        while True:
            entry = int.from_bytes(data[at:at + width], "little")
            if entry == 0:
                return found
            found.append(f"#{entry & 0xFFFF}" if entry & ordinal_flag else text((entry & 0x7FFFFFFF) + 2))
            at += width

    relocation_rva, relocation_size = directory(5)
    image = PeImage(machine, magic, characteristics, dll_characteristics, os_version, subsystem_version,
                    has_relocations=relocation_rva != 0 and relocation_size != 0)
    import_rva = directory(1)[0]
    if import_rva:
        at = offset(import_rva)
        while True:
            lookup, _, _, name, address = struct.unpack_from("<IIIII", data, at)
            if name == 0:
                break
            image.imports.setdefault(text(name), []).extend(names(lookup or address))
            at += 20
    for name, lookup in delay_descriptors(data, directory(13)[0], offset, text, names):
        image.delay_imports.setdefault(name, []).extend(lookup)
    return image


def delay_descriptors(data, directory_rva, offset, text, names):
    """The delay-loaded DLLs and their functions. GNU ld leaves the delay-import directory
    empty (an import library from dlltool --output-delaylib brings its descriptors as
    data, and its own helper reads them), so the descriptors are also looked for in the
    whole image: attributes 1 (addresses relative), then the relative addresses of the
    DLL's name, its handle, its address table and its name table; only one whose name is
    a DLL's and whose name table reads counts."""
    found = {}

    def descriptor(at):
        attributes, name, handle, address_table, name_table = struct.unpack_from("<IIIII", data, at)
        if attributes != DELAY_DESCRIPTOR_RVA_BASED or 0 in (name, handle, address_table, name_table):
            return None
        try:
            dll = text(name)
            if not dll.lower().endswith(".dll") or not dll.isprintable():
                return None
            functions = names(name_table)
        except (ValueError, UnicodeDecodeError, IndexError):
            return None
        return (dll, functions) if functions and all(f.isprintable() for f in functions) else None

    if directory_rva:
        at = offset(directory_rva)
        while (entry := descriptor(at)) is not None:
            found[at] = entry
            at += 32
    at = data.find(b"\x01\0\0\0")
    while at != -1 and at + 32 <= len(data):
        if at % 4 == 0 and at not in found and (entry := descriptor(at)) is not None:
            found[at] = entry
        at = data.find(b"\x01\0\0\0", at + 1)
    return list(found.values())


def windows7_problems(path, package_dlls, program=False):
    """Why the file would not load on Windows 7 SP1 (32- or 64-bit), one line each."""
    image = read_pe(path)
    problems = []
    if image.machine != IMAGE_FILE_MACHINE_I386 or image.magic != PE32_MAGIC:
        problems.append(f"not a 32-bit image (machine {image.machine:#x}, magic {image.magic:#x})")
    for what, version in (("operating-system", image.os_version), ("subsystem", image.subsystem_version)):
        if version > WINDOWS7:
            problems.append(f"{what} version {version[0]}.{version[1]} is above Windows 7's 6.1")
    for table, how in ((image.imports, ""), (image.delay_imports, " (delay-loaded)")):
        for dll, functions in sorted(table.items()):
            key = dll.lower()
            if key in package_dlls:
                continue
            if key not in WINDOWS7_DLLS:
                problems.append(f"imports {dll}{how}, which is neither in the package nor part of Windows 7 SP1")
                continue
            checked = WINDOWS7_IMPORTS.get(key, {})
            for function in functions:
                what = f"ordinal {function[1:]}" if function.startswith("#") else function
                if function in LATER_FUNCTIONS:
                    problems.append(f"imports {what} from {dll}{how}, which came with {LATER_FUNCTIONS[function]}")
                elif function not in checked:
                    problems.append(f"imports {what} from {dll}{how}, which is not on the list of functions "
                                    "checked against Windows 7 SP1 (windows7_imports.py)")
    wanted = [(image.dll_characteristics, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "--dynamicbase"),
              (image.dll_characteristics, IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "--nxcompat")]
    if program:
        wanted.append((image.characteristics, IMAGE_FILE_LARGE_ADDRESS_AWARE, "--large-address-aware"))
    problems += [f"not linked with {flag}" for bits, flag_bit, flag in wanted if not bits & flag_bit]
    # Without relocations Windows cannot move the image, whatever its flag asks.
    if not image.has_relocations or image.characteristics & IMAGE_FILE_RELOCS_STRIPPED:
        problems.append("has no relocations, so Windows cannot place it at a random address")
    return problems


def package_problems(folder):
    """The problems of every .exe and .dll in an unzipped package folder, by file."""
    files = []
    for base, _, names in os.walk(folder):
        files += [os.path.join(base, n) for n in names if n.lower().endswith((".exe", ".dll"))]
    # Windows finds a program's DLLs in the program's folder: only those count as shipped.
    shipped = {n.lower() for n in os.listdir(folder) if n.lower().endswith(".dll")}
    found = {}
    for path in sorted(files):
        program = path.lower().endswith(".exe")
        problems = windows7_problems(path, shipped, program=program)
        if problems:
            found[os.path.relpath(path, folder)] = problems
    return found, len(files)


class PackagesLoadOnWindows7(unittest.TestCase):
    packages = []  # from the command line

    def test_every_file_of_every_package_loads_on_windows7(self):
        self.assertTrue(self.packages, "no package given")
        for package in self.packages:
            with self.subTest(package=os.path.basename(package)), tempfile.TemporaryDirectory() as unzipped:
                with zipfile.ZipFile(package) as archive:
                    archive.extractall(unzipped)
                (folder,) = os.listdir(unzipped)
                found, checked = package_problems(os.path.join(unzipped, folder))
                self.assertGreaterEqual(checked, 8, "the program, Qt's DLLs and plugins, the runtime")
                self.assertEqual(found, {})


# A program of the kind the check exists for: it waits with WaitOnAddress (from the
# api-ms-win-core-synch-l1-2-0 API set, as Qt 6's Core does) and asks GetDpiForWindow
# (as Qt 6's windows platform does), and is marked for Windows 10.
PROBE_SOURCE = r"""
#include <windows.h>
#include <synchapi.h>
int main(void)
{
    LONG value = 0, undesired = 1;
    WaitOnAddress(&value, &undesired, sizeof value, 0);
    return (int)GetDpiForWindow(GetDesktopWindow());
}
"""


# Programs and DLLs that a Windows 7 SP1 loads, except for the one thing each is made to get
# wrong. The clean program does what the package's programs do at start-up.
CLEAN_SOURCE = r"""
#include <windows.h>
int main(void) { return (int)GetLastError(); }
"""
CLEAN_DLL_SOURCE = r"""
#include <windows.h>
__declspec(dllexport) DWORD probe(void) { return GetLastError(); }
"""
# Later functions that the old list of banned names did not know: only the allow-list finds them.
UNLISTED_SOURCE = r"""
#include <windows.h>
DPI_AWARENESS_CONTEXT WINAPI GetThreadDpiAwarenessContext(void);
UINT_PTR WINAPI SetCoalescableTimer(HWND, UINT_PTR, UINT, TIMERPROC, ULONG);
int main(void)
{
    SetCoalescableTimer(NULL, 0, 10, NULL, 0);
    return GetThreadDpiAwarenessContext() != NULL;
}
"""
# WSAStartup imported by its ordinal, 115, as an import library from a .def file can.
ORDINAL_DEF = "LIBRARY ws2_32.dll\nEXPORTS\nWSAStartup@8 @115 NONAME\n"
ORDINAL_SOURCE = r"""
#include <winsock2.h>
int main(void) { WSADATA data; return WSAStartup(MAKEWORD(2, 2), &data); }
"""
# GetDpiForWindow (Windows 10 1607) loaded on first call, through an import library that
# dlltool made with --output-delaylib: not in the ordinary import table at all.
DELAYED_DEF = "LIBRARY user32.dll\nEXPORTS\nGetDpiForWindow@4\n"
DELAYED_SOURCE = r"""
#include <windows.h>
int main(void) { return (int)GetDpiForWindow(NULL); }
"""


class TheCheckCanFail(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="windows7-probe-")
        cls.newer = cls.build("newer.exe", PROBE_SOURCE, "-D_WIN32_WINNT=0x0A00", "-lsynchronization",
                              "-Wl,--major-os-version,10", "-Wl,--minor-os-version,0",
                              "-Wl,--major-subsystem-version,10", "-Wl,--minor-subsystem-version,0")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    @classmethod
    def build(cls, name, source, *options, folder=None):
        """Compiles source into folder (the probes' own by default) as name."""
        folder = folder or cls.folder
        os.makedirs(folder, exist_ok=True)
        source_file = os.path.join(cls.folder, name + ".c")
        with open(source_file, "w") as f:
            f.write(source)
        output = os.path.join(folder, name)
        shared = ["-shared"] if name.endswith(".dll") else []
        subprocess.run(["i686-w64-mingw32-gcc", *shared, "-o", output, source_file, *options], check=True)
        return output

    @classmethod
    def import_library(cls, name, definition, *options):
        """An import library made by dlltool from a .def file."""
        definition_file = os.path.join(cls.folder, name + ".def")
        with open(definition_file, "w") as f:
            f.write(definition)
        library = os.path.join(cls.folder, name)
        subprocess.run(["i686-w64-mingw32-dlltool", "-d", definition_file, "-k", *options], check=True)
        return library

    def test_a_program_made_for_windows10_fails_on_every_count(self):
        problems = windows7_problems(self.newer, set(), program=True)
        expected = [
            "operating-system version 10.0 is above Windows 7's 6.1",
            "subsystem version 10.0 is above Windows 7's 6.1",
            "imports GetDpiForWindow from USER32.dll, which came with Windows 10 1607",
            "imports api-ms-win-core-synch-l1-2-0.dll, which is neither in the package nor part of Windows 7 SP1",
            "not linked with --large-address-aware",
        ]
        for line in expected:
            self.assertIn(line, problems)

    def test_the_clean_probes_pass(self):
        program = self.build("clean.exe", CLEAN_SOURCE, "-Wl,--large-address-aware")
        library = self.build("clean.dll", CLEAN_DLL_SOURCE)
        self.assertEqual(windows7_problems(program, set(), program=True), [])
        self.assertEqual(windows7_problems(library, set()), [])

    def test_a_later_function_that_is_not_on_the_list_fails(self):
        program = self.build("unlisted.exe", UNLISTED_SOURCE, "-Wl,--large-address-aware")
        problems = windows7_problems(program, set(), program=True)
        for function in ("GetThreadDpiAwarenessContext", "SetCoalescableTimer"):
            self.assertIn(f"imports {function} from USER32.dll, which is not on the list of functions checked "
                          "against Windows 7 SP1 (windows7_imports.py)", problems)

    def test_an_import_by_ordinal_fails_unless_listed(self):
        library = self.import_library("libordinal.a", ORDINAL_DEF, "-l", os.path.join(self.folder, "libordinal.a"))
        program = self.build("ordinal.exe", ORDINAL_SOURCE, library, "-Wl,--large-address-aware")
        self.assertIn("#115", read_pe(program).imports["ws2_32.dll"])
        self.assertIn("imports ordinal 115 from ws2_32.dll, which is not on the list of functions checked "
                      "against Windows 7 SP1 (windows7_imports.py)", windows7_problems(program, set(), program=True))

    def test_a_delay_loaded_later_function_is_found(self):
        library = self.import_library("libdelayed.a", DELAYED_DEF, "-D", "user32.dll",
                                      "--output-delaylib", os.path.join(self.folder, "libdelayed.a"))
        program = self.build("delayed.exe", DELAYED_SOURCE, library, "-Wl,--large-address-aware")
        image = read_pe(program)
        self.assertNotIn("user32.dll", {dll.lower() for dll in image.imports}, "only delay-loaded")
        self.assertEqual(image.delay_imports, {"user32.dll": ["GetDpiForWindow"]})
        self.assertIn("imports GetDpiForWindow from user32.dll (delay-loaded), which came with Windows 10 1607",
                      windows7_problems(program, set(), program=True))

    def test_a_bad_dll_in_a_subfolder_of_the_package_is_found(self):
        package = os.path.join(self.folder, "package")
        self.build("famenu-probe.exe", CLEAN_SOURCE, "-Wl,--large-address-aware", folder=package)
        self.build("clean.dll", CLEAN_DLL_SOURCE, folder=package)
        self.build("bad.dll", UNLISTED_SOURCE.replace("int main(void)", "__declspec(dllexport) int probe(void)"),
                   folder=os.path.join(package, "platforms"))
        found, checked = package_problems(package)
        self.assertEqual(checked, 3)
        self.assertEqual(list(found), [os.path.join("platforms", "bad.dll")])

    def test_every_dll_asks_for_randomisation_and_no_execute_and_can_be_moved(self):
        cases = [
            ("without randomisation", ["-Wl,--disable-dynamicbase"], "not linked with --dynamicbase"),
            ("without no-execute", ["-Wl,--disable-nxcompat"], "not linked with --nxcompat"),
        ]
        for name, options, problem in cases:
            with self.subTest(name):
                library = self.build(name.replace(" ", "-") + ".dll", CLEAN_DLL_SOURCE, *options)
                self.assertEqual(windows7_problems(library, set()), [problem])
        # The flag alone, its relocation directory gone as a careless strip leaves it: Windows
        # loads such an image at its preferred address.
        with open(self.build("stripped.dll", CLEAN_DLL_SOURCE), "rb") as f:
            data = bytearray(f.read())
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        struct.pack_into("<II", data, pe + 24 + 96 + 8 * 5, 0, 0)
        stripped = os.path.join(self.folder, "stripped-relocations.dll")
        with open(stripped, "wb") as f:
            f.write(data)
        self.assertEqual(windows7_problems(stripped, set()),
                         ["has no relocations, so Windows cannot place it at a random address"])

    def test_a_dll_shipped_in_the_package_is_not_asked_of_windows(self):
        shipped = {"api-ms-win-core-synch-l1-2-0.dll"}
        problems = windows7_problems(self.newer, shipped, program=False)
        self.assertFalse([p for p in problems if "api-ms-win" in p], problems)

    def test_a_64bit_image_is_refused(self):
        with open(self.newer, "rb") as f:
            data = bytearray(f.read())
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        struct.pack_into("<H", data, pe + 4, 0x8664)  # the machine field of an x64 image
        x64 = os.path.join(self.folder, "x64.exe")
        with open(x64, "wb") as f:
            f.write(data)
        self.assertIn("not a 32-bit image (machine 0x8664, magic 0x10b)", windows7_problems(x64, set()))


class TheListsAgree(unittest.TestCase):
    def test_every_listed_function_is_of_a_windows7_dll_and_none_came_later(self):
        self.assertLessEqual(set(WINDOWS7_IMPORTS), set(WINDOWS7_DLLS))
        for dll, functions in WINDOWS7_IMPORTS.items():
            with self.subTest(dll):
                self.assertEqual(sorted(set(functions) & set(LATER_FUNCTIONS)), [])
                for function, source in functions.items():
                    self.assertRegex(source, r"^(symbols|docs|nt52|unverified): ", f"{function}: its source")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("packages", nargs="+", help="the zips made by scripts/package-windows.sh")
    args, unittest_args = parser.parse_known_args()
    PackagesLoadOnWindows7.packages = [os.path.abspath(p) for p in args.packages]
    result = unittest.main(argv=[sys.argv[0], "-v"] + unittest_args, exit=False).result
    return 0 if result.wasSuccessful() and not result.skipped else 1


if __name__ == "__main__":
    sys.exit(main())
