#!/usr/bin/env python3
"""Checks that every quoted #include of our code names a file its target may use, and that every
library a library of src/ declares is one some file of it includes.

Reads the manifest that CMake writes (build/<preset>/layers.json, see cmake/Layers.cmake): every
library, peer library, test suite, benchmark and program with its folders, its sources and the
targets it links. A file belongs to the target that compiles it, or that compiles the source of
the same name next to it, or else to the target owning the nearest folder. A file of target T may
include files of T, of the targets T links (followed through their links), and of the targets
owning other sources compiled into T. Includes of outside libraries (not under the source tree)
are not checked.

Usage: check_includes.py <layers.json>      exit status 1 and one line per fault when any
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
CODE_EXTENSIONS = ('.cpp', '.cc', '.c', '.h', '.hpp', '.inc')
SEARCH_FROM_ROOT = ('', 'src', 'tests')  # where "<folder>/<file>.h" may start


class Layers:
    def __init__(self, manifest):
        self.root = os.path.realpath(manifest['root'])
        self.targets = manifest['targets']
        self.source_owner = {}
        self.stem_owner = {}
        for name, t in self.targets.items():
            for src in t['sources']:
                path = os.path.realpath(src)
                self.source_owner.setdefault(path, []).append(name)
                self.stem_owner.setdefault(os.path.splitext(path)[0], []).append(name)
        self.dirs = []  # (folder, recursive, target), deepest first
        for name, t in self.targets.items():
            for d in t['dirs']:
                self.dirs.append((os.path.realpath(d), t['recursive'], name))
        self.dirs.sort(key=lambda e: -len(e[0]))

    def folder_owner(self, path):
        folder = os.path.dirname(path)
        for d, recursive, name in self.dirs:
            if folder == d or (recursive and folder.startswith(d + os.sep)):
                return name
        return None

    def owner(self, path):
        """The target compiling the file (or its source of the same name); when several do,
        the one owning its folder; else the folder's owner."""
        path = os.path.realpath(path)
        by_folder = self.folder_owner(path)
        compiled_by = self.source_owner.get(path) or self.stem_owner.get(os.path.splitext(path)[0])
        if not compiled_by:
            return by_folder
        return by_folder if by_folder in compiled_by else compiled_by[0]

    def allowed(self, target):
        seen = {target}
        todo = [target]
        while todo:
            for dep in self.targets[todo.pop()]['deps']:
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        for src in self.targets[target]['sources']:
            other = self.owner(src)
            if other:
                seen.add(other)
        return seen

    def resolve(self, including, name):
        candidates = [os.path.join(os.path.dirname(including), name)]
        candidates += [os.path.join(self.root, base, name) for base in SEARCH_FROM_ROOT]
        for c in candidates:
            if os.path.isfile(c):
                return os.path.realpath(c)
        return None

    def files(self):
        """Every file of our code that some target owns, with its owner."""
        seen = set()
        for src in self.source_owner:
            seen.add(src)
        for d, recursive, _ in self.dirs:
            for folder, subdirs, names in os.walk(d):
                for n in names:
                    if n.endswith(CODE_EXTENSIONS):
                        seen.add(os.path.realpath(os.path.join(folder, n)))
                if not recursive:
                    subdirs[:] = []
        for path in sorted(seen):
            owner = self.owner(path)
            if owner and os.path.isfile(path):
                yield path, owner

    def faults(self):
        allowed = {}
        used = {}  # target -> the targets whose files its files include
        for path, owner in self.files():
            if owner not in allowed:
                allowed[owner] = self.allowed(owner)
                used[owner] = set()
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            for line_no, name in _includes(text):
                target = self.resolve(path, name)
                if target is None or not target.startswith(self.root + os.sep):
                    continue
                target_owner = self.owner(target)
                if target_owner is not None:
                    used[owner].add(target_owner)
                if target_owner is None or target_owner in allowed[owner]:
                    continue
                rel = os.path.relpath(path, self.root)
                yield (f'{rel}:{line_no}: "{name}" belongs to {target_owner}, '
                       f'which {owner} does not link')
        # A library of src/ that declares a library no file of it includes has a link the layers
        # do not need: it lets the library include that one later without anybody deciding it
        # should. (Programs, suites and benchmarks link libraries to run them, not to include them.)
        src = os.path.join(self.root, 'src') + os.sep
        for owner in sorted(used):
            if not any(os.path.realpath(d).startswith(src) for d in self.targets[owner]['dirs']):
                continue
            for dep in self.targets[owner]['deps']:
                if dep not in used[owner]:
                    yield f'{owner} declares {dep}, which no file of {owner} includes'


def _includes(text):
    for m in INCLUDE.finditer(text):
        yield text.count('\n', 0, m.start()) + 1, m.group(1)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(argv[1], encoding='utf-8') as f:
        layers = Layers(json.load(f))
    faults = list(layers.faults())
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} fault(s): an include outside the declared dependencies (declare the '
              'library in CMake or move the code) or a declared library nothing includes (drop it)',
              file=sys.stderr)
        return 1
    print(f'includes of {len(layers.targets)} targets follow their declared dependencies, '
          'each of which is used')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
