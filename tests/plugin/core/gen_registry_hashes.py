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

Run from this folder: python3 gen_registry_hashes.py
"""
import hashlib
import os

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
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "fixtures", "registry_hashes.txt"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
