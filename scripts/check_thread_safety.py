#!/usr/bin/env python3
"""Runs clang's lock-discipline analysis (-Wthread-safety) over every translation unit of a build.

Reads the build's compile_commands.json (the default preset's: g++, unity units, so every library,
test suite, peer, benchmark, fuzz target and program is parsed once per unit) and runs each
command again with clang++-14 -fsyntax-only and the thread-safety warnings as errors. Other
warnings are left to the builds; g++-only options are dropped. platform/Mutex.h's annotations
(GUARDED_BY, REQUIRES, ...) compile to nothing under g++, so this is where they are checked.

Usage: check_thread_safety.py <build-dir> [jobs]
Exit status 1, and clang's report, when any unit fails the analysis.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

CLANG = os.environ.get("KUV_CLANGXX", "clang++-14")
ANALYSIS = ["-fsyntax-only", "-Wthread-safety", "-Werror=thread-safety", "-Wno-unknown-warning-option"]


def clang_command(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    out = [CLANG]
    skip_next = False
    for a in args[1:]:
        if skip_next:
            skip_next = False
            continue
        if a == "-o":
            skip_next = True
            continue
        # Warnings are the builds' business; code generation and dependency output are not needed.
        if a.startswith("-W") or a in ("-c", "-g", "-g1") or a.startswith("-M") or a.startswith("-f") and "sanitize" in a:
            if a in ("-MF", "-MT", "-MQ"):
                skip_next = True
            continue
        out.append(a)
    return out + ANALYSIS


def run(entry):
    cmd = clang_command(entry)
    r = subprocess.run(cmd, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], r.returncode, r.stderr


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if e["file"].endswith((".cpp", ".cxx", ".cc"))]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, code, err in pool.map(run, entries):
            if code != 0:
                failed += 1
                print(err.rstrip())
                print(f"thread-safety: {name} fails the analysis", file=sys.stderr)
    print(f"thread-safety: {len(entries) - failed} of {len(entries)} units pass clang's -Wthread-safety")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
