#!/usr/bin/env python3
"""The demo's screen on a machine without one (scripts/lib.sh start_private_display): the X
server lets in only holders of its cookie, and the VNC view of it asks for a password."""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = None  # from the command line


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class DemoScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="famenu-demo-screen-")
        cls.addClassCleanup(shutil.rmtree, cls.work)
        cls.port = free_port()
        started = subprocess.run(
            ["bash", "-c", 'source scripts/lib.sh && start_private_display "$1" "$2" && '
             'echo "$DISPLAY $XAUTHORITY $vnc_password $xvfb_pid $vnc_pid"', "-", cls.work, str(cls.port)],
            cwd=SOURCE_DIR, capture_output=True, text=True, check=True, timeout=60)
        cls.display, cls.xauthority, cls.password, *pids = started.stdout.split()
        for pid in pids:
            cls.addClassCleanup(os.kill, int(pid), signal.SIGTERM)

    def x_client(self, xauthority):
        return subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, timeout=30,
                              env=dict(os.environ, DISPLAY=self.display, XAUTHORITY=xauthority))

    def test_the_screen_lets_in_only_holders_of_its_cookie(self):
        self.assertEqual(self.x_client(self.xauthority).stdout.split(), ["1024", "768"])
        refused = self.x_client(os.devnull)
        self.assertNotEqual(refused.returncode, 0, refused.stdout)

    def test_the_vnc_view_asks_for_a_password(self):
        self.assertEqual(len(self.password), 8)
        deadline = time.monotonic() + 30
        while True:
            try:
                view = socket.create_connection(("127.0.0.1", self.port), timeout=10)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        with view:
            version = view.recv(12)
            self.assertTrue(version.startswith(b"RFB 003."), version)
            view.sendall(b"RFB 003.008\n")
            count = view.recv(1)[0]
            types = set(view.recv(count))
        # RFC 6143 7.1.2: 1 is no authentication, 2 the VNC password's challenge.
        self.assertEqual(types, {2})


def main():
    global SOURCE_DIR
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True)
    args, rest = parser.parse_known_args()
    SOURCE_DIR = args.source_dir
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
