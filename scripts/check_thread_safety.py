#!/usr/bin/env python3
"""Runs clang's lock-discipline analysis (-Wthread-safety) over every translation unit of a build.

Reads the build's compile_commands.json (the default preset's: g++, unity units, so every library,
test suite, peer, benchmark, fuzz target and program is parsed once per unit) and runs each
command again with clang++-14 -fsyntax-only and the thread-safety warnings as errors. Other
warnings are left to the builds; g++-only options are dropped. platform/Mutex.h's annotations
(GUARDED_BY, REQUIRES, ...) compile to nothing under g++, so this is where they are checked.

Usage: check_thread_safety.py <build-dir> [jobs] [--changed-since-build <default-build-dir> FILE...]
With --changed-since-build only the units that include one of FILEs (the files a change touched)
are analysed: a unit's analysis can change only with what it includes. Which files each unit
includes is read from the dependencies ninja recorded when it built the other build directory
(the default preset's, same layout of units); without them every unit is analysed.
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


def output_of(entry):
    """The object a compile command writes (relative to its build directory)."""
    if entry.get("output"):
        return entry["output"]
    args = entry.get("arguments") or shlex.split(entry["command"])
    return args[args.index("-o") + 1] if "-o" in args[:-1] else None


def run(entry):
    cmd = clang_command(entry)
    r = subprocess.run(cmd, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], r.returncode, r.stderr


def objects_including(deps_build, files):
    """The objects (paths relative to deps_build) whose recorded dependencies name one of `files`,
    or None when that cannot be told: ninja has no record there, a build file changed (flags may
    have), or a changed source or header is in no unit's record (new since that build)."""
    if any(os.path.basename(f) in ("CMakeLists.txt", "CMakePresets.json") or f.endswith(".cmake")
           or f.endswith("check_thread_safety.py") for f in files):
        return None
    if not os.path.exists(os.path.join(deps_build, ".ninja_deps")):
        return None
    r = subprocess.run(["ninja", "-C", deps_build, "-t", "deps"], capture_output=True, text=True)
    if r.returncode != 0:
        return None
    wanted = {os.path.realpath(f) for f in files}
    found, seen, current = set(), set(), None
    for line in r.stdout.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            current = line.split(":", 1)[0]
            continue
        path = os.path.realpath(os.path.join(deps_build, line.strip()))
        if current and path in wanted:
            found.add(current)
            seen.add(path)
    sources = {f for f in wanted if f.endswith((".cpp", ".cxx", ".cc", ".h", ".inc")) and os.path.exists(f)}
    if sources - seen:
        return None
    return found


def main():
    args = sys.argv[1:]
    changed = None
    if "--changed-since-build" in args:
        i = args.index("--changed-since-build")
        changed = args[i + 1:]
        args = args[:i]
    if len(args) < 1 or changed is not None and len(changed) < 1:
        print(__doc__, file=sys.stderr)
        return 2
    build = args[0]
    jobs = int(args[1]) if len(args) > 1 else os.cpu_count() or 2
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if e["file"].endswith((".cpp", ".cxx", ".cc"))]
    if changed is not None:
        objects = objects_including(changed[0], changed[1:])
        if objects is None:
            print(f"thread-safety: no dependencies recorded in {changed[0]}; every unit is analysed")
        else:
            kept = [e for e in entries if output_of(e) in objects]
            print(f"thread-safety: {len(kept)} of {len(entries)} units include a changed file")
            entries = kept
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
