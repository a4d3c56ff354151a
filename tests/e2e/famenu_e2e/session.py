"""What the runs need, started in order and stopped in reverse.

SharedDesktop: the X server, the session bus and the screen reader. One per driver
process: the accessibility bindings attach to one bus for the life of the process.
Session: the stand-in with the sample data and the program runs of one test."""
import contextlib
import glob
import os
import tempfile

from .desktop import Desktop
from .editions import edition_of
from .processes import Processes
from .program import Program, write_wine_prefix
from .screen import Screen
from .standin import Standin
from .user import User


def sample_scripts(source_dir):
    """The sample data in the order it must run: the system database first."""
    folder = os.path.join(source_dir, "sample-data")
    first = os.path.join(folder, "qmsystem.sql")
    return [first] + sorted(p for p in glob.glob(os.path.join(folder, "*.sql")) if p != first)


class SharedDesktop(contextlib.ExitStack):
    def __enter__(self):
        super().__enter__()
        try:
            processes = Processes()
            self.callback(processes.close)
            self.desktop = Desktop(processes)
            self.callback(self.desktop.close)
            self.callback(processes.close)  # the processes end before their folder goes
            self.screen = Screen(self.desktop)
        except BaseException:
            self.close()
            raise
        return self


# As the tool's users' servers are installed: every message in Chinese, the numbers as ever.
CHINESE = "简体中文"


class Session(contextlib.ExitStack):
    def __init__(self, shared, program_path, standin_path, source_dir, sa_password="W7;e2e}", standin_port=0):
        super().__init__()
        self.desktop = shared.desktop
        self.screen = shared.screen
        self.user = User(self.screen)
        self.program_path = program_path
        self.edition = edition_of(program_path)
        self.standin_path = standin_path
        self.source_dir = source_dir
        self.sa_password = sa_password
        self.standin_port = standin_port
        self.processes = Processes()
        self.folder = tempfile.mkdtemp(prefix="session-", dir=self.desktop.folder)
        self.standin = None

    def __enter__(self):
        super().__enter__()
        self.callback(self.processes.close)
        try:
            self.standin = Standin(self.processes, self.standin_path, sample_scripts(self.source_dir),
                                   self.sa_password, self.folder, self.standin_port, language=CHINESE)
            self.callback(self.standin.stop)  # before the processes go: its exit status counts
        except BaseException:
            self.close()
            raise
        return self

    def start_program(self, registered=True):
        """The program with a registry in which its own edition is installed (False: nothing is)."""
        prefix = write_wine_prefix(self.source_dir, self.folder, self.edition if registered else None)
        program = Program(self.processes, self.program_path, self.desktop.env, self.folder, prefix)
        self.screen.watch(program)
        return program
