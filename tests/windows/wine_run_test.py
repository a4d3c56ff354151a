#!/usr/bin/env python3
"""cmake/wine-run.sh, which runs every Windows test under Wine, judged with a stub Wine.

Wine's host process now and then dies in glibc's teardown (status 127, the dl-fini.c
assertion) after the program ended. The script may run the program once more only when
that run printed no verdict: a printed failure stays a failure, and every such run is
listed (FAMENU_WINE_RERUNS) with the program's name."""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "wine-run.sh")
TEARDOWN = "Inconsistency detected by ld.so: dl-fini.c: 88: _dl_fini: Assertion `i < nloaded' failed!\n"
PASSED = "[==========] 2 tests ran.\r\n[  PASSED  ] 2 tests.\r\n"
FAILED = "[==========] 2 tests ran.\r\n[  PASSED  ] 1 test.\r\n[  FAILED  ] 1 test, listed below:\r\n" \
         "[  FAILED  ] Suite.Case\r\n"

# Run N of the program prints files runN.out and runN.err and ends with runN.status;
# "cmd /c exit", which the script starts first, does nothing.
STUB_WINE = """#!/bin/bash
[[ $1 == cmd ]] && exit 0
n=$(( $(cat "$STUB/runs" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$STUB/runs"
cat "$STUB/run$n.out"
cat "$STUB/run$n.err" >&2
exit "$(cat "$STUB/run$n.status")"
"""
STUB_COMPILER = "#!/bin/bash\necho /nonexistent/runtime.dll\n"


def write_program(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class WineRunJudgesTeardownFailures(unittest.TestCase):
    def run_script(self, runs, with_list=True):
        """Runs wine-run.sh on a stub whose runs are (stdout, stderr, status); returns the
        script's exit status, its stdout, how often the program ran and the listed lines."""
        with tempfile.TemporaryDirectory() as stub:
            write_program(os.path.join(stub, "wine64"), STUB_WINE)
            write_program(os.path.join(stub, "i686-w64-mingw32-g++-posix"), STUB_COMPILER)
            os.mkdir(os.path.join(stub, "prefix"))
            open(os.path.join(stub, "prefix", "system.reg"), "w").close()
            for n, (out, err, status) in enumerate(runs, start=1):
                for suffix, text in (("out", out), ("err", err), ("status", str(status))):
                    with open(os.path.join(stub, f"run{n}.{suffix}"), "w") as f:
                        f.write(text)
            reruns = os.path.join(stub, "reruns")
            env = dict(os.environ, STUB=stub, FAMENU_WINE_DIR=stub, PATH=stub + os.pathsep + os.environ["PATH"])
            if with_list:
                env["FAMENU_WINE_RERUNS"] = reruns
            result = subprocess.run(["bash", SCRIPT, os.path.join(stub, "prefix"), os.path.join(stub, "db_tests.exe"),
                                     "--gtest_filter=Suite.*"], env=env, capture_output=True, text=True)
            with open(os.path.join(stub, "runs")) as f:
                ran = int(f.read())
            listed = []
            if os.path.exists(reruns):
                with open(reruns) as f:
                    listed = f.read().splitlines()
            return result.returncode, result.stdout, ran, listed

    def test_each_outcome_of_a_first_run(self):
        # (what the first runs did, exit status, runs, printed output, the line listed or None)
        cases = [
            ("a printed failure stays one", [(FAILED, TEARDOWN, 127)], 1, 1, FAILED,
             "db_tests.exe --gtest_filter=Suite.*: it printed a failure, which stands"),
            ("a printed pass stands", [(PASSED, TEARDOWN, 127)], 0, 1, PASSED,
             "db_tests.exe --gtest_filter=Suite.*: it printed that every case passed, which stands"),
            ("no verdict: run once more, its verdict counts", [("", TEARDOWN, 127), (FAILED, "", 1)], 1, 2, FAILED,
             "db_tests.exe --gtest_filter=Suite.*: it printed no verdict: running it once more"),
            ("no verdict twice: the failure stays", [("", TEARDOWN, 127), ("", TEARDOWN, 127)], 127, 2, "",
             "db_tests.exe --gtest_filter=Suite.*: it printed no verdict: running it once more"),
            ("a status of 127 without the assertion is never run again", [(PASSED, "", 127)], 127, 1, PASSED, None),
            ("an ordinary failure is not run again", [(FAILED, "", 1)], 1, 1, FAILED, None),
            ("an ordinary pass", [(PASSED, "", 0)], 0, 1, PASSED, None),
        ]
        for name, runs, status, ran, output, line in cases:
            with self.subTest(name):
                got_status, got_output, got_ran, listed = self.run_script(runs)
                self.assertEqual(got_status, status)
                self.assertEqual(got_ran, ran)
                self.assertEqual(got_output, output.replace("\r", ""), "the program's output once, in LF")
                self.assertEqual(listed, [line] if line else [])

    def test_without_a_list_the_judgement_is_the_same(self):
        status, _, ran, _ = self.run_script([(FAILED, TEARDOWN, 127)], with_list=False)
        self.assertEqual((status, ran), (1, 1))


if __name__ == "__main__":
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() and not result.skipped else 1)
