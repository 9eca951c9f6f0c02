#!/usr/bin/env python3
"""Expected hashes of the parameter registry, computed independently.

Writes fixtures/registry_hashes.txt, one case per line, fields separated by
tabs:

  jenkins <identifier> <hash as 8 hex digits>
      Jenkins' one-at-a-time hash over the identifier's bytes with only the
      letters A-Z folded to a-z, as the registry's identifier map buckets it.

  names <hash as upper-case hex> <identifier> [<identifier> ...]
      The MD5 digest over the host identifiers of the host-visible records
      concatenated in order (no separators), as upper-case hexadecimal: the
      parameter-names hash reported to hosts.

Run: python3 gen_registry_hashes.py        (writes the fixture)
     python3 gen_registry_hashes.py --check (exit 1 when the committed
                                             fixture differs)
"""
import hashlib
import os
import sys

IDENTIFIERS = [
    "",
    "Gain",
    "gain",
    "GAIN",
    "Band 1 - Gain",
    "Modulators - Mod 2 - Rate",
    "Oversampling (normal)",
    "HQ oversampling",
    "a",
    "Zz09 -_",
]

NAME_LISTS = [
    [],
    ["Gain"],
    ["Gain", "Band 1 - Mix"],
    ["Gain", "Band 1 - Mix", "Band 2 - Mix"],
    ["Gain", "Band 1 - Mixer", "Band 2 - Mix"],
]


def jenkins(text):
    h = 0
    for b in text.encode("ascii"):
        if ord("A") <= b <= ord("Z"):
            b += 32
        h = (h + b) & 0xFFFFFFFF
        h = (h + (h << 10)) & 0xFFFFFFFF
        h ^= h >> 6
    h = (h + (h << 3)) & 0xFFFFFFFF
    h ^= h >> 11
    h = (h + (h << 15)) & 0xFFFFFFFF
    return h


def main():
    lines = []
    for identifier in IDENTIFIERS:
        lines.append("jenkins\t%s\t%08x" % (identifier, jenkins(identifier)))
    for names in NAME_LISTS:
        digest = hashlib.md5("".join(names).encode("ascii")).hexdigest().upper()
        lines.append("\t".join(["names", digest] + names))
    text = "\n".join(lines) + "\n"
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "fixtures", "registry_hashes.txt")
    if "--check" in sys.argv[1:]:
        with open(path, encoding="ascii", newline="") as committed:
            if committed.read() != text:
                print("%s differs from what this script writes" % path)
                return 1
        return 0
    with open(path, "w", newline="\n") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
