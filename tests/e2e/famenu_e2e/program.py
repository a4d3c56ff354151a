"""One run of an edition's executable on the private desktop."""
import os
import subprocess
import tempfile

from .processes import wait_until


def write_wine_prefix(source_dir, folder, edition_name):
    """A Wine-style prefix in which edition_name is registered as installed; None: an empty one."""
    prefix = tempfile.mkdtemp(prefix="wineprefix-", dir=folder)
    if edition_name is not None:
        subprocess.run(["bash", os.path.join(source_dir, "scripts", "make-wine-prefix.sh"), prefix, edition_name],
                       check=True)
    return prefix


class Program:
    def __init__(self, processes, executable, desktop_env, folder, wine_prefix):
        env = dict(desktop_env)
        env.update({
            "WINEPREFIX": wine_prefix,
            # Qt puts every widget on the accessibility bus, where the driver reads the windows.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        descriptor, self.output_file = tempfile.mkstemp(prefix="program-", suffix=".out", dir=folder)
        with os.fdopen(descriptor, "wb") as output:
            self.process = processes.start([executable], env=env, stdout=output, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_for_exit(self, timeout):
        """The exit code once the process has ended."""
        wait_until(lambda: not self.running(), timeout, "the program to end")
        return self.process.returncode

    def peak_rss_kib(self):
        """VmHWM: the most resident memory the process has had so far."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmHWM in /proc")

    def output(self):
        with open(self.output_file, errors="replace") as output:
            return output.read()
