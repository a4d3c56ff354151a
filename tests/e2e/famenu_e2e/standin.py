"""The SQL Server stand-in as a separate process, its request log, and a second
client (isql through the same FreeTDS driver) to read the databases back."""
import json
import os
import re
import select
import subprocess
import threading
import time

_LISTENING = re.compile(r"^listening on (\S+):(\d+)$")


class Standin:
    def __init__(self, processes, executable, scripts, sa_password, folder, port=0, start_timeout=30,
                 language=None):
        """port 0: any free port. language: as --language takes it (us_english, 简体中文)."""
        self.sa_password = sa_password
        self.log_file = os.path.join(folder, "standin.log")
        argv = [executable, "--listen", f"127.0.0.1:{port}", "--sa-password", sa_password, "--log", self.log_file]
        for script in scripts:
            argv += ["--script", script]
        if language:
            argv += ["--language", language]
        self._process = processes.start(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.port = self._read_port(start_timeout)
        # The rest of its output is kept for stop(); read as it comes, so that a long report
        # never fills the pipe and stalls the stand-in.
        self._output = []
        self._reader = threading.Thread(target=self._keep_output, daemon=True)
        self._reader.start()

    def _keep_output(self):
        for line in iter(self._process.stdout.readline, b""):
            self._output.append(line.decode(errors="replace"))

    def stop(self, timeout=10):
        """Ends the stand-in as a user does (SIGTERM) and fails unless it exits with 0: a
        sanitizer report or a crash shows in its exit status, and its output says which."""
        if self._process.poll() is None:
            self._process.terminate()
        try:
            status = self._process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"the stand-in did not end within {timeout} s of SIGTERM") from None
        self._reader.join(timeout)
        if status != 0:
            raise RuntimeError(f"the stand-in ended with exit status {status}:\n" + "".join(self._output))

    def _read_port(self, timeout):
        deadline = time.monotonic() + timeout
        seen = []
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self._process.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            line = self._process.stdout.readline().decode(errors="replace")
            if not line:
                break
            seen.append(line)
            match = _LISTENING.match(line.strip())
            if match:
                return int(match.group(2))
        raise RuntimeError("the stand-in did not start listening:\n" + "".join(seen))

    @property
    def server_text(self):
        """The server box's text for this stand-in, as a user types it."""
        return f"127.0.0.1,{self.port}"

    def requests(self):
        """Every request logged so far: ("sql", text) for a batch, ("tm", kind) for a transaction request."""
        if not os.path.exists(self.log_file):
            return []
        with open(self.log_file, encoding="utf-8") as log:
            records = [json.loads(line) for line in log if line.strip()]
        return [("sql", r["sql"]) if "sql" in r else ("tm", r["tm"]) for r in records]

    def query(self, sql, database="master"):
        """Rows of sql as lists of texts, read through isql on a connection of its own."""
        # FreeTDS takes a braced value literally up to the first "};".
        connection = (f"DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={self.port};UID=sa;PWD={{{self.sa_password}}};"
                      f"DATABASE={database};TDS_Version=7.4;ClientCharset=UTF-8")
        result = subprocess.run(["isql", "-e", "-b", "-x0x09", "-k", connection], input=sql + "\n",
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise RuntimeError(f"isql failed on {sql!r}: {result.stdout}{result.stderr}")
        return [line.split("\t") for line in result.stdout.splitlines() if line]
