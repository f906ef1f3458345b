#!/usr/bin/env python3
"""The recharge entry rule is written in one place: dataservice/RechargeEntry.cpp compares the
user's isIAPPage with "0"; every screen asks it (rechargeFirstScreenFor, rechargeOpensModeChooser,
RechargeRoute::entryFor) instead of comparing the flag itself. Prints each other comparison.
Usage: check_entry_rule.py <source tree>"""
import pathlib
import re
import sys

HOME = pathlib.Path("src/dataservice/RechargeEntry.cpp")
# isIAPPage compared with a text, either way round.
COMPARISON = re.compile(r'isIAPPage\s*[!=]=\s*"|"[^"]*"\s*[!=]=\s*[\w.>()-]*isIAPPage\b')


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h") or path.relative_to(root) == HOME:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if COMPARISON.search(line):
                found.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
    for line in found:
        print(line)
    if found:
        print("check_entry_rule: ask rechargeFirstScreenFor (dataservice/RechargeEntry.h) instead", file=sys.stderr)
        return 1
    print("check_entry_rule: the recharge entry rule is written once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
