#!/usr/bin/env python3
"""Makes the objects of one wide build from those of another by renaming
their symbols: every name of the first build's suffix (a family routine
<family>_AVX2, a group mark <group>_Wide_AVX2, anything in the namespace
MWide_AVX2, and the sanitizers' names made from them) gets the second
build's suffix, in the mangled form as much as in the plain one. The two
builds compile the same sources with the same flags and differ in nothing
but those names, so the renamed objects are what a second compile would
give, at the cost of a symbol table rewrite instead of the compile.

  copy_wide_build.py <from suffix> <to suffix> <nm> <objcopy> <output folder> <objects>...

Each object (a ';'-separated list as CMake writes one) goes to the output
folder under its own file name. Fails when a renamed object still holds a
name of the first build, or when a new name does not demangle to the old
one with the suffix changed."""

import os
import re
import subprocess
import sys

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
LOCAL_TYPE = re.compile(r"\$_\d+\Z")


def rename(name, old, new):
    """name with every identifier that ends in old ending in new instead:
    in a mangled name each such <length><identifier> (and its length), in a
    plain one the identifier before any '.' suffix of a local copy."""
    if "_Z" in name:
        out = []
        i = 0
        while i < len(name):
            if name[i].isdigit() and (i == 0 or not name[i - 1].isdigit()):
                j = i
                while j < len(name) and name[j].isdigit():
                    j += 1
                n = int(name[i:j])
                identifier = name[j:j + n]
                # clang's names of unnamed local types ("$_16") are source
                # names whose digits must not be read as another length.
                if len(identifier) == n and LOCAL_TYPE.match(identifier):
                    out.append(name[i:j + n])
                    i = j + n
                    continue
                if n > len(old) and len(identifier) == n and identifier.endswith(old) and IDENTIFIER.match(identifier):
                    renamed = identifier[:-len(old)] + new
                    out.append(f"{len(renamed)}{renamed}")
                    i = j + n
                    continue
            out.append(name[i])
            i += 1
        return "".join(out)
    base, dot, rest = name.partition(".")
    if base.endswith(old):
        return base[:-len(old)] + new + dot + rest
    return name


def symbols(nm, path):
    listing = subprocess.run([nm, "-P", path], capture_output=True, text=True, check=True).stdout
    return sorted({line.split()[0] for line in listing.splitlines() if line.split()})


def sections(path):
    listing = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True, check=True).stdout
    found = re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", listing, re.M)
    return [name for name in found if not name.startswith(".rela")]


def demangle(names):
    if not names:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
    return out.splitlines()


def main():
    if len(sys.argv) < 7:
        print(__doc__)
        return 2
    old, new, nm, objcopy, folder = sys.argv[1:6]
    paths = [p for argument in sys.argv[6:] for p in argument.split(";") if p]
    os.makedirs(folder, exist_ok=True)
    problems = []
    for path in paths:
        target = os.path.join(folder, os.path.basename(path))
        names = symbols(nm, path)
        pairs = [(name, rename(name, old, new)) for name in names]
        pairs = [(a, b) for a, b in pairs if a != b]
        # The new names must say what the old ones said, with the new suffix.
        before = demangle([a for a, _ in pairs])
        after = demangle([b for _, b in pairs])
        # (Names that do not demangle, such as a sanitizer's or a function
        # name string's prefixed mangled name, are checked by the rename
        # itself: it changes length-prefixed identifiers only.)
        for (a, b), readable_a, readable_b in zip(pairs, before, after):
            if readable_a != a and readable_b != readable_a.replace(old, new):
                problems.append(f"{path}: {a} became {b}, which reads {readable_b}")
        table = target + ".symbols"
        with open(table, "w") as out:
            out.writelines(f"{a} {b}\n" for a, b in pairs)
        # The sections of inline functions and templates (COMDAT groups) are
        # named after their symbol: renamed alike (their relocations follow).
        renamed_sections = [f"--rename-section={a}={b}" for a in sections(path)
                            for b in [rename(a, old, new)] if a != b]
        subprocess.run([objcopy, f"--redefine-syms={table}", *renamed_sections, path, target + ".tmp"], check=True)
        os.replace(target + ".tmp", target)
        os.remove(table)
        # No name of the first build is left, mangled or plain.
        pattern = re.compile(re.escape(old) + r"(?![A-Za-z0-9_])")
        left = symbols(nm, target)
        for name, readable in zip(left, demangle(left)):
            if rename(name, old, new) != name or pattern.search(readable):
                problems.append(f"{target}: {readable} keeps the suffix {old}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
