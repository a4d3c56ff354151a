#!/usr/bin/env python3
"""Runs clang-tidy (.clang-tidy) over the project's own C++ files of a build and fails on any finding.

    scripts/check-tidy.py BUILD_DIR

BUILD_DIR needs compile_commands.json (the project's CMake writes it). A file found clean is
remembered in ${FAMENU_CACHE_DIR:-~/.cache/famenu}/clang-tidy under a key made of clang-tidy's
version, .clang-tidy, the file's compile command, the file and the project's headers it
includes (from the build's dependency file), so a later run checks again only what could
have changed.
"""
import concurrent.futures
import hashlib
import json
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def cache_dir() -> pathlib.Path:
    base = os.environ.get("FAMENU_CACHE_DIR") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "famenu")
    return pathlib.Path(base) / "clang-tidy"


def tracked_files(*patterns: str) -> list[pathlib.Path]:
    out = subprocess.run(["git", "ls-files", *patterns], cwd=ROOT, check=True,
                         capture_output=True, text=True).stdout
    return [ROOT / line for line in out.splitlines()]


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = pathlib.Path(sys.argv[1]).resolve()
    commands = json.loads((build / "compile_commands.json").read_text())
    sources = {p.resolve() for p in tracked_files("*.cpp")}
    entries = [e for e in commands if pathlib.Path(e["directory"], e["file"]).resolve() in sources]
    if not entries:
        print(f"tidy: no project file in {build}/compile_commands.json", file=sys.stderr)
        return 1

    common = hashlib.sha256()
    common.update(subprocess.run(["clang-tidy", "--version"], check=True, capture_output=True).stdout)
    common.update((ROOT / ".clang-tidy").read_bytes())
    all_headers = sorted(tracked_files("*.h"))

    def project_headers(entry: dict) -> list[pathlib.Path]:
        # The compiler's dependency file beside the object; without one, every header counts.
        args = entry["command"].split()
        depfile = pathlib.Path(entry["directory"], args[args.index("-o") + 1] + ".d") if "-o" in args else None
        if depfile is None or not depfile.exists():
            return all_headers
        names = depfile.read_text().replace("\\\n", " ").split()[1:]
        paths = {pathlib.Path(entry["directory"], n).resolve() for n in names}
        return sorted(p for p in paths if p.suffix == ".h" and p.is_relative_to(ROOT))

    def key(entry: dict) -> str:
        h = common.copy()
        # Relative to the clone, so that a clone elsewhere finds the same keys.
        h.update(json.dumps(entry, sort_keys=True).replace(str(ROOT), "@ROOT@").encode())
        h.update(pathlib.Path(entry["directory"], entry["file"]).read_bytes())
        for header in project_headers(entry):
            h.update(str(header.relative_to(ROOT)).encode() + b"\0" + header.read_bytes())
        return h.hexdigest()

    cache = cache_dir()
    cache.mkdir(parents=True, exist_ok=True)
    pending = [(e, key(e)) for e in entries]
    pending = [(e, k) for e, k in pending if not (cache / k).exists()]
    print(f"tidy: {len(entries)} files, {len(entries) - len(pending)} known clean, checking {len(pending)}",
          flush=True)

    def check(item):
        entry, k = item
        path = pathlib.Path(entry["directory"], entry["file"])
        run = subprocess.run(["clang-tidy", "-p", str(build), "--quiet", str(path)],
                             capture_output=True, text=True)
        if run.returncode == 0 and "warning:" not in run.stdout and "error:" not in run.stdout:
            (cache / k).touch()
            return None
        return f"{path.relative_to(ROOT)}:\n{run.stdout}{run.stderr}"

    findings = []
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        for result in pool.map(check, pending):
            if result:
                findings.append(result)
                print(result, file=sys.stderr, flush=True)
    if findings:
        print(f"tidy: findings in {len(findings)} files", file=sys.stderr)
        return 1
    print("tidy: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
