#!/usr/bin/env bash
# Checks the layout of every C++ file (clang-format, .clang-format: the whole tree is kept
# formatted), the lock annotations of the whole tree (clang's -Wthread-safety,
# scripts/check_thread_safety.py) and the static checks of .clang-tidy on the lines that a change
# adds or edits (with the default build's compile commands).
# Usage: scripts/lint.sh [base-commit]
# Without a base it compares with the merge base of main, or on main itself with the previous
# commit. When neither can be found (a shallow clone, a single commit) the static checks are
# skipped: a check that cannot tell what changed must not hold old lines to rules they never met.
set -euo pipefail
cd "$(dirname "$0")/.."

# KUV_LINT_JOBS caps the processes every stage runs at once (a shared machine); all cores otherwise.
jobs="${KUV_LINT_JOBS:-$(nproc)}"
status=0
# Layout: the whole tree, a second or two.
layout="$(git ls-files '*.cpp' '*.h' '*.inc' | xargs -P "$jobs" -n 50 clang-format-14 --dry-run -style=file 2>&1 || true)"
if [ -n "$layout" ]; then
  echo "$layout" | head -60
  echo "lint: files above differ from .clang-format (fix: git ls-files '*.cpp' '*.h' '*.inc' | xargs clang-format-14 -i)" >&2
  status=1
else
  echo "lint: every C++ file follows .clang-format"
fi

base="${1:-}"
if [ -z "$base" ]; then
  head="$(git rev-parse -q --verify HEAD 2>/dev/null || true)"
  for ref in main origin/main; do
    main="$(git rev-parse -q --verify "$ref^{commit}" 2>/dev/null || true)"
    [ -n "$main" ] || continue
    if [ "$main" != "$head" ]; then
      base="$(git merge-base HEAD "$main" 2>/dev/null || true)"
    fi
    break
  done
  if [ -z "$base" ] && [ "$(git rev-parse --is-shallow-repository 2>/dev/null)" != "true" ]; then
    base="$(git rev-parse -q --verify 'HEAD~1^{commit}' 2>/dev/null || true)"
  fi
fi

# Lock discipline: clang's -Wthread-safety over the translation units of the tree (the unity units
# of the default preset's compile commands, parsed only), so platform/Mutex.h's annotations, which
# compile to nothing under g++, are held in every change. A unit's analysis changes only with the
# files it includes: with a base and the default build's recorded dependencies (build/default, as
# CI's first stage leaves it), only the units that include a file changed since the base are
# analysed; otherwise all of them (a few minutes on two cores).
threads="build/lint-threads"
if [ ! -f "$threads/compile_commands.json" ] || [ CMakeLists.txt -nt "$threads/compile_commands.json" ]; then
  cmake --preset default -B "$threads" >/dev/null
else
  cmake "$threads" >/dev/null  # picks up added and removed files
fi
since=()
if [ -n "$base" ]; then
  mapfile -t touched < <(git diff --name-only --no-renames "$base" -- ':!build/')
  since=(--changed-since-build build/default)
  [ ${#touched[@]} -gt 0 ] && since+=("${touched[@]}") || since+=(/dev/null)
fi
if ! python3 scripts/check_thread_safety.py "$threads" "$jobs" "${since[@]}"; then
  echo "lint: clang's thread-safety analysis reports the units above" >&2
  status=1
fi

if [ -z "$base" ]; then
  echo "lint: no base commit to compare with; static checks skipped"
  exit $status
fi

mapfile -t files < <(git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.h' '*.inc' ':!build/')
if [ ${#files[@]} -eq 0 ]; then
  echo "lint: no C++ file changed since $(git rev-parse --short "$base")"
  exit $status
fi
echo "lint: ${#files[@]} changed file(s) since $(git rev-parse --short "$base")"
# The static checks are for one change; a merge of whole branches is checked branch by branch.
max_files="${KUV_LINT_MAX_FILES:-80}"
if [ ${#files[@]} -gt "$max_files" ]; then
  echo "lint: more than $max_files files changed; static checks skipped (set KUV_LINT_MAX_FILES to check them all)"
  exit $status
fi

# clang-tidy reads the default preset's compile commands from a folder of its own, configured
# without precompiled headers (clang cannot read g++'s) and without unity builds (each file keeps
# its own compile command); g++-only warning options are ignored.
build="build/lint"
if [ ! -f "$build/compile_commands.json" ] || grep -q '"file": ".*unity_[0-9]*_cxx.cxx"' "$build/compile_commands.json"; then
  cmake --preset default -B "$build" -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DKUV_UNITY=OFF >/dev/null
else
  cmake "$build" >/dev/null  # picks up added and removed files
fi
tidy="$(git diff -U0 --no-color "$base" -- "${files[@]}" |
  clang-tidy-diff-14.py -p1 -path "$build" -quiet -j "$jobs" -clang-tidy-binary clang-tidy-14 \
    -extra-arg=-Wno-unknown-warning-option 2>&1 || true)"
if grep -qE '(warning|error): ' <<<"$tidy"; then
  echo "$tidy"
  echo "lint: clang-tidy reports the changed lines above" >&2
  status=1
fi
[ $status -eq 0 ] && echo "lint: changed lines pass"
exit $status
