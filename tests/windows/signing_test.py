#!/usr/bin/env python3
"""Authenticode signatures of the Windows packages, made with a throw-away key in a software
token (tests/windows/make_signing_key.sh) and read back with osslsigncode against its
certificate.

Without --dist: scripts/sign-windows.sh on programs built here (a token, a PKCS#12 file, a
wrong PIN, no key). With --dist and --key-dir (the key the packages were signed with): every
.exe and .dll in every zip and every MSI verifies, and a wrong PIN leaves dist/ as it was."""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIGN = os.path.join(ROOT, "scripts", "sign-windows.sh")
MODULE = "/usr/lib/softhsm/libsofthsm2.so"
KEY = "pkcs11:token=famenu-test;object=signer"
PIN = "4711"  # make_signing_key.sh's


def make_key(folder):
    subprocess.run(["bash", os.path.join(ROOT, "tests", "windows", "make_signing_key.sh"), folder], check=True)
    return folder


def verify(path, cert):
    """osslsigncode's verdict on one file: (passed, its report)."""
    run = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path], capture_output=True, text=True)
    return run.returncode == 0, run.stdout + run.stderr


def digest(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def spoil(path):
    """One byte changed in the middle of the file, as a virus or a careless patch would."""
    with open(path, "r+b") as data:
        data.seek(os.path.getsize(path) // 2)
        byte = data.read(1)
        data.seek(-1, os.SEEK_CUR)
        data.write(bytes([byte[0] ^ 0xFF]))


def wrapped(folder, command, script):
    """A folder for the front of PATH whose `command` runs `script` (bash, with $count its
    how-many-th call and $real the real command) before the real one."""
    real = shutil.which(command)
    path = os.path.join(folder, command)
    with open(path, "w") as out:
        out.write("#!/bin/bash\n"
                  f'count=$(( $(cat "{path}.count" 2>/dev/null || echo 0) + 1 )); echo $count >"{path}.count"\n'
                  f"real={real}\n{script}\n")
    os.chmod(path, 0o755)
    return folder


def interrupting(folder, command, call):
    """`command` sends the script that runs it a SIGTERM on its call-th run, as a Ctrl+C or a
    shutdown would, then runs."""
    return wrapped(folder, command, f'(( count == {call} )) && kill -TERM $PPID\nexec "$real" "$@"')


class SignWindowsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="famenu-signing-")
        cls.addClassCleanup(shutil.rmtree, cls.work)
        cls.key_dir = make_key(os.path.join(cls.work, "key"))
        cls.cert = os.path.join(cls.key_dir, "cert.pem")
        cls.env = dict(os.environ, SOFTHSM2_CONF=os.path.join(cls.key_dir, "softhsm2.conf"), FAMENU_SIGNING_PIN=PIN)
        cls.probes = {}
        for name, code in (("probe.exe", "int main(void) { return 0; }"),
                           ("other.dll", "int __declspec(dllexport) f(void) { return 1; }")):
            source = os.path.join(cls.work, name + ".c")
            with open(source, "w") as out:
                out.write(code)
            target = os.path.join(cls.work, name)
            shared = ["-shared"] if name.endswith(".dll") else []
            subprocess.run(["i686-w64-mingw32-gcc", *shared, "-o", target, source], check=True)
            cls.probes[name] = target
        # No image at all: its signature cannot be made.
        cls.probes["readme.exe"] = os.path.join(cls.work, "readme.exe")
        with open(cls.probes["readme.exe"], "w") as out:
            out.write("not a program\n")

    def copies(self, *names):
        """Fresh copies of the probes in a folder of the test's own; the same name twice, twice."""
        folder = tempfile.mkdtemp(dir=self.work)
        paths = []
        for index, name in enumerate(names):
            path = os.path.join(folder, f"{index}-{name}")
            with open(self.probes[name], "rb") as source, open(path, "wb") as target:
                target.write(source.read())
            paths.append(path)
        return paths

    def sign(self, paths, *key, pin=PIN):
        return subprocess.run(["bash", SIGN, *key, *paths], env=dict(self.env, FAMENU_SIGNING_PIN=pin),
                              capture_output=True, text=True)

    def token(self):
        return ("--pkcs11-module", MODULE, "--key", KEY, "--cert", self.cert)

    def test_every_file_signed_through_the_token_verifies_with_sha256(self):
        paths = self.copies("probe.exe", "other.dll", "probe.exe")
        run = self.sign(paths, *self.token())
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("3 files signed", run.stdout)
        for path in paths:
            passed, report = verify(path, self.cert)
            self.assertTrue(passed, report)
            self.assertIn("Message digest algorithm  : SHA256", report)
            self.assertIn("Number of verified signatures: 1", report)

    def test_a_file_changed_after_signing_fails_verification(self):
        paths = self.copies("probe.exe")
        self.assertEqual(self.sign(paths, *self.token()).returncode, 0)
        spoil(paths[0])
        passed, report = verify(paths[0], self.cert)
        self.assertFalse(passed, report)

    def test_a_wrong_pin_signs_nothing_and_changes_no_file(self):
        paths = self.copies("probe.exe", "other.dll")
        before = [digest(path) for path in paths]
        run = self.sign(paths, *self.token(), pin="1111")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("no file was changed", run.stderr)
        self.assertEqual([digest(path) for path in paths], before)
        self.assertEqual(sorted(os.listdir(os.path.dirname(paths[0]))), sorted(map(os.path.basename, paths)))

    def test_a_failure_on_a_later_file_leaves_the_files_before_it_unchanged_too(self):
        paths = self.copies("probe.exe", "other.dll", "readme.exe", "probe.exe")
        before = [digest(path) for path in paths]
        run = self.sign(paths, *self.token())
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("no file was changed", run.stderr)
        self.assertEqual([digest(path) for path in paths], before)
        self.assertEqual(sorted(os.listdir(os.path.dirname(paths[0]))), sorted(map(os.path.basename, paths)))

    def interrupted(self, command, call):
        """Three files signed while `command`'s call-th run interrupts the script: their digests
        before, the run, and whether each verifies after."""
        paths = self.copies("probe.exe", "other.dll", "probe.exe")
        before = [digest(path) for path in paths]
        bin_dir = interrupting(tempfile.mkdtemp(dir=self.work), command, call)
        run = subprocess.run(["bash", SIGN, *self.token(), *paths], capture_output=True, text=True,
                             env=dict(self.env, PATH=bin_dir + os.pathsep + os.environ["PATH"]))
        self.assertEqual(sorted(os.listdir(os.path.dirname(paths[0]))), sorted(map(os.path.basename, paths)),
                         "files left behind")
        return paths, before, run

    def test_an_interruption_before_the_swap_leaves_every_file_as_it_was(self):
        # The second signed copy being staged beside its file.
        paths, before, run = self.interrupted("cp", 2)
        self.assertNotEqual(run.returncode, 0, run.stdout)
        self.assertEqual([digest(path) for path in paths], before)

    def test_an_interruption_during_the_swap_leaves_every_file_signed(self):
        # The first signed copy put in place.
        paths, before, run = self.interrupted("mv", 1)
        for path in paths:
            passed, report = verify(path, self.cert)
            self.assertTrue(passed, f"{path}: {run.stderr}\n{report}")

    def test_without_a_key_nothing_is_signed_and_the_script_says_so(self):
        paths = self.copies("probe.exe")
        before = digest(paths[0])
        run = self.sign(paths)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("no signing key named; 1 files left unsigned", run.stdout)
        self.assertEqual(digest(paths[0]), before)

    def test_a_pkcs12_file_signs_too(self):
        paths = self.copies("other.dll")
        run = self.sign(paths, "--pkcs12", os.path.join(self.key_dir, "key.p12"))
        self.assertEqual(run.returncode, 0, run.stderr)
        passed, report = verify(paths[0], self.cert)
        self.assertTrue(passed, report)


class PackageSignaturesTest(unittest.TestCase):
    dist = key_dir = build = None  # from the command line

    def packages(self, suffix):
        found = sorted(os.path.join(self.dist, name) for name in os.listdir(self.dist) if name.endswith(suffix))
        self.assertEqual(len(found), 7, f"seven {suffix} files in {self.dist}")
        return found

    def test_every_program_dll_and_installer_of_every_package_verifies(self):
        cert = os.path.join(self.key_dir, "cert.pem")
        with tempfile.TemporaryDirectory() as folder:
            for package in self.packages("-windows.zip"):
                with zipfile.ZipFile(package) as archive:
                    images = [name for name in archive.namelist() if name.lower().endswith((".exe", ".dll"))]
                    self.assertGreater(len(images), 5, package)
                    for name in images:
                        passed, report = verify(archive.extract(name, folder), cert)
                        self.assertTrue(passed, f"{package}: {name}\n{report}")
            for installer in self.packages("-windows.msi"):
                passed, report = verify(installer, cert)
                self.assertTrue(passed, f"{installer}\n{report}")
            # And the check can fail: a spoiled copy of a signed installer does not verify.
            spoiled = os.path.join(folder, "spoiled.msi")
            with open(self.packages("-windows.msi")[0], "rb") as source, open(spoiled, "wb") as target:
                target.write(source.read())
            spoil(spoiled)
            self.assertFalse(verify(spoiled, cert)[0])

    def package(self, pin=None, path=None, terminal_input=None):
        """scripts/package-windows.sh signing with the test's key; FAMENU_SIGNING_PIN is `pin`
        (None: unset), `path` goes before PATH, `terminal_input` is typed on a terminal."""
        env = dict(os.environ, SOFTHSM2_CONF=os.path.join(self.key_dir, "softhsm2.conf"))
        env.pop("FAMENU_SIGNING_PIN", None)
        if pin is not None:
            env["FAMENU_SIGNING_PIN"] = pin
        if path is not None:
            env["PATH"] = path + os.pathsep + env["PATH"]
        command = ["bash", os.path.join(ROOT, "scripts", "package-windows.sh"), "--pkcs11-module", MODULE,
                   "--key", KEY, "--cert", os.path.join(self.key_dir, "cert.pem"), self.build]
        if terminal_input is None:
            return subprocess.run(command, env=env, capture_output=True, text=True, cwd=ROOT)
        main, terminal = os.openpty()
        try:
            os.write(main, terminal_input.encode())
            return subprocess.run(command, env=env, stdin=terminal, capture_output=True, text=True, cwd=ROOT)
        finally:
            os.close(main)
            os.close(terminal)

    def dist_digests(self):
        return {name: digest(os.path.join(self.dist, name)) for name in os.listdir(self.dist)}

    def test_a_wrong_pin_leaves_dist_as_it_was(self):
        before = self.dist_digests()
        run = self.package(pin="1111")
        self.assertNotEqual(run.returncode, 0, run.stdout)
        self.assertIn("no file was changed", run.stderr)
        self.assertEqual(self.dist_digests(), before)

    def test_a_failing_find_fails_the_packaging_and_leaves_dist_as_it_was(self):
        # A find that lists what it can and fails on a folder it cannot read.
        before = self.dist_digests()
        with tempfile.TemporaryDirectory() as folder:
            fake = wrapped(folder, "find", '"$real" "$@"\n'
                           'if [[ " $* " == *" -print0 "* ]]; then echo "find: a folder: Permission denied" >&2; exit 1; fi')
            run = self.package(pin=PIN, path=fake)
        self.assertNotEqual(run.returncode, 0, run.stdout)
        self.assertIn("package-windows: find", run.stderr)
        self.assertEqual(self.dist_digests(), before)

    def test_the_pin_typed_on_the_terminal_is_asked_once(self):
        # Typed twice ahead, so that a second question would be answered and counted.
        run = self.package(terminal_input=f"{PIN}\n{PIN}\n")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr.count("PIN or password of the signing key"), 1, run.stderr)
        for installer in self.packages("-windows.msi"):
            self.assertTrue(verify(installer, os.path.join(self.key_dir, "cert.pem"))[0], installer)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", help="the folder of the signed packages (scripts/package-windows.sh)")
    parser.add_argument("--key-dir", help="the key they were signed with (make_signing_key.sh)")
    parser.add_argument("--build", help="the Windows build they were made from")
    args = parser.parse_args()
    cases = [SignWindowsTest]
    if args.dist:
        PackageSignaturesTest.dist = os.path.abspath(args.dist)
        PackageSignaturesTest.key_dir = os.path.abspath(args.key_dir)
        PackageSignaturesTest.build = os.path.abspath(args.build)
        cases.append(PackageSignaturesTest)
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case) for case in cases)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1


if __name__ == "__main__":
    sys.exit(main())
