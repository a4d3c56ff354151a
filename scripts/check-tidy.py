#!/usr/bin/env python3
"""Runs clang-tidy (.clang-tidy) over the project's own C++ files of a build and fails on any finding.

    scripts/check-tidy.py BUILD_DIR

BUILD_DIR needs compile_commands.json (the project's CMake writes it). For the Windows build
(build-win, mingw-w64) clang-tidy is told the target and the cross compiler's C++ headers, so
that it parses the Windows-only sources as that compiler does. A file found clean is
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
import shlex
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def cache_dir() -> pathlib.Path:
    base = os.environ.get("FAMENU_CACHE_DIR") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "famenu")
    return pathlib.Path(base) / "clang-tidy"


def tracked_files(*patterns: str) -> list[pathlib.Path]:
    out = subprocess.run(["git", "ls-files", *patterns], cwd=ROOT, check=True,
                         capture_output=True, text=True).stdout
    return [ROOT / line for line in out.splitlines()]


def cross_compiler_arguments(compiler: str) -> list[str]:
    """What clang needs to parse as the mingw-w64 compiler does: its target, and its own C++
    library (the posix threads variant) in place of the one clang would pick. The C headers
    clang finds itself; gcc's intrinsics headers would not parse with clang."""
    target = subprocess.run([compiler, "-dumpmachine"], check=True, capture_output=True, text=True).stdout.strip()
    search = subprocess.run([compiler, "-xc++", "-E", "-v", os.devnull], check=True, capture_output=True,
                            text=True).stderr.splitlines()
    start = search.index("#include <...> search starts here:") + 1
    dirs = [line.strip() for line in search[start:search.index("End of search list.")]]
    arguments = [f"--target={target}", "-nostdinc++"]
    for folder in dirs:
        if "/c++" in folder:
            arguments += ["-isystem", os.path.normpath(folder)]
    return arguments


def for_clang(commands: list[dict]) -> list[dict]:
    """The compile commands of a mingw-w64 build made readable for clang-tidy: the target and
    C++ headers added, the response files CMake uses for include folders spelt out."""
    adapted = []
    extra: dict[str, list[str]] = {}
    for entry in commands:
        arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        compiler = arguments[0]
        if "mingw32" not in pathlib.Path(compiler).name:
            adapted.append(entry)
            continue
        if compiler not in extra:
            extra[compiler] = cross_compiler_arguments(compiler)
        spelt = [compiler, *extra[compiler]]
        for argument in arguments[1:]:
            if argument.startswith("@"):
                spelt += shlex.split(pathlib.Path(entry["directory"], argument[1:]).read_text())
            else:
                spelt.append(argument)
        adapted.append({key: value for key, value in entry.items() if key != "arguments"} |
                       {"command": shlex.join(spelt)})
    return adapted


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = pathlib.Path(sys.argv[1]).resolve()
    commands = for_clang(json.loads((build / "compile_commands.json").read_text()))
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
        args = shlex.split(entry["command"])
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

    # clang-tidy reads the commands as adapted above, from a folder of their own.
    database = tempfile.TemporaryDirectory(prefix="famenu-tidy-")
    (pathlib.Path(database.name) / "compile_commands.json").write_text(json.dumps(commands))

    def check(item):
        entry, k = item
        path = pathlib.Path(entry["directory"], entry["file"])
        run = subprocess.run(["clang-tidy", "-p", database.name, "--quiet", str(path)],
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
