"""Child processes that end when the driver is done with them, also when it fails or is killed."""
import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36
_libc = ctypes.CDLL(None, use_errno=True)
# Helpers that a started process leaves behind (those of the accessibility bus) become
# the driver's children when their parent ends, so that they can be ended and reaped.
_libc.prctl(_PR_SET_CHILD_SUBREAPER, 1)

_running = set()  # pids of every started process not yet stopped


def _die_with_parent():
    # If the driver is killed (a ctest time-out), the kernel ends its children too.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Processes:
    """Starts processes, each in a process group of its own, and stops them all on close()."""

    def __init__(self):
        self._started = []

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, preexec_fn=_die_with_parent, start_new_session=True, **kwargs)
        self._started.append(process)
        _running.add(process.pid)
        return process

    def stop(self, process, grace_seconds=3.0):
        """SIGTERM to the process's group, SIGKILL if it is still there after the grace time."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=grace_seconds)
                break
            except subprocess.TimeoutExpired:
                continue
        try:
            os.killpg(process.pid, signal.SIGKILL)  # what is left of its group
        except ProcessLookupError:
            pass
        for stream in (process.stdout, process.stderr):
            if stream is not None:
                stream.close()
        _running.discard(process.pid)

    def close(self):
        while self._started:
            self.stop(self._started.pop())
        if not _running:  # orphans may still serve a running process until then
            _end_orphans()


def _end_orphans():
    """Ends and reaps the driver's children that it did not start itself."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in _running:
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        if parent != os.getpid():
            continue
        try:
            os.kill(int(entry), signal.SIGKILL)
            os.waitpid(int(entry), 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def wait_until(condition, timeout, what, interval=0.02):
    """Polls condition until it returns something true, which is returned; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)
