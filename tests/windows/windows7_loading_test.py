#!/usr/bin/env python3
"""Every .exe and .dll of the Windows packages loads on Windows 7 SP1, 32- and 64-bit.

Running under Wine proves nothing here: Wine exports every function whatever Windows
version it reports. The proof is in each file's headers and import tables:
- a 32-bit image (PE32, i386) whose operating-system and subsystem versions are at most 6.1;
- every DLL it imports is in the package or one that Windows 7 SP1 has (WINDOWS7_DLLS);
- no function it imports from Windows came later than Windows 7 (LATER_FUNCTIONS);
- the programs ask for address-space randomisation, no execution from data pages, and the
  whole 4 GB on 64-bit Windows.
The same checks run on probes made here to break them, so the test shows it can fail."""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from dataclasses import dataclass, field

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
IMAGE_FILE_LARGE_ADDRESS_AWARE = 0x20
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x40
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x100


@dataclass
class PeImage:
    machine: int
    magic: int
    characteristics: int
    dll_characteristics: int
    os_version: tuple
    subsystem_version: tuple
    imports: dict = field(default_factory=dict)  # DLL name as written -> imported function names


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

    image = PeImage(machine, magic, characteristics, dll_characteristics, os_version, subsystem_version)
    import_rva = struct.unpack_from("<I", data, directories + 8 * 1)[0]
    if import_rva:
        at = offset(import_rva)
        while True:
            lookup, _, _, name, address = struct.unpack_from("<IIIII", data, at)
            if name == 0:
                break
            image.imports.setdefault(text(name), []).extend(names(lookup or address))
            at += 20
    delay_rva = struct.unpack_from("<I", data, directories + 8 * 13)[0]
    if delay_rva:
        at = offset(delay_rva)
        while True:
            _, name, _, _, lookup = struct.unpack_from("<IIIII", data, at)
            if name == 0:
                break
            image.imports.setdefault(text(name), []).extend(names(lookup))
            at += 32
    return image


def windows7_problems(path, package_dlls, program=False):
    """Why the file would not load on Windows 7 SP1 (32- or 64-bit), one line each."""
    image = read_pe(path)
    problems = []
    if image.machine != IMAGE_FILE_MACHINE_I386 or image.magic != PE32_MAGIC:
        problems.append(f"not a 32-bit image (machine {image.machine:#x}, magic {image.magic:#x})")
    for what, version in (("operating-system", image.os_version), ("subsystem", image.subsystem_version)):
        if version > WINDOWS7:
            problems.append(f"{what} version {version[0]}.{version[1]} is above Windows 7's 6.1")
    for dll, functions in sorted(image.imports.items()):
        key = dll.lower()
        if key in package_dlls:
            continue
        if key not in WINDOWS7_DLLS:
            problems.append(f"imports {dll}, which is neither in the package nor part of Windows 7 SP1")
            continue
        for function in functions:
            if function in LATER_FUNCTIONS:
                problems.append(f"imports {function} from {dll}, which came with {LATER_FUNCTIONS[function]}")
    if program:
        wanted = ((image.dll_characteristics, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "--dynamicbase"),
                  (image.dll_characteristics, IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "--nxcompat"),
                  (image.characteristics, IMAGE_FILE_LARGE_ADDRESS_AWARE, "--large-address-aware"))
        problems += [f"not linked with {flag}" for bits, flag_bit, flag in wanted if not bits & flag_bit]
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


class TheCheckCanFail(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="windows7-probe-")
        source = os.path.join(cls.folder, "probe.c")
        with open(source, "w") as f:
            f.write(PROBE_SOURCE)
        cls.newer = os.path.join(cls.folder, "newer.exe")
        subprocess.run(["i686-w64-mingw32-gcc", "-D_WIN32_WINNT=0x0A00", "-o", cls.newer, source,
                        "-lsynchronization", "-Wl,--major-os-version,10", "-Wl,--minor-os-version,0",
                        "-Wl,--major-subsystem-version,10", "-Wl,--minor-subsystem-version,0"], check=True)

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("packages", nargs="+", help="the zips made by scripts/package-windows.sh")
    args, unittest_args = parser.parse_known_args()
    PackagesLoadOnWindows7.packages = [os.path.abspath(p) for p in args.packages]
    result = unittest.main(argv=[sys.argv[0], "-v"] + unittest_args, exit=False).result
    return 0 if result.wasSuccessful() and not result.skipped else 1


if __name__ == "__main__":
    sys.exit(main())
