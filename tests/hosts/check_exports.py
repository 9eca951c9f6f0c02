#!/usr/bin/env python3
"""Checks that a module exports exactly the given symbols.

    check_exports.py <module.so> <symbol>...

Reads the ELF dynamic symbol table itself (standard library only): every
defined global or weak symbol with default or protected visibility counts as
exported, whatever its type. Exit 0 when the sets are equal; the
differences are printed otherwise.
"""
import struct
import sys


def exported_symbols(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise SystemExit(f"{path}: not a 64-bit little-endian ELF file")
    (shoff,) = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = []
    for i in range(shnum):
        name, kind, _flags, _addr, offset, size, link, _info, _align, entsize = struct.unpack_from(
            "<IIQQQQIIQQ", data, shoff + i * shentsize)
        sections.append((kind, offset, size, link, entsize))
    names = set()
    for kind, offset, size, link, entsize in sections:
        if kind != 11:  # SHT_DYNSYM
            continue
        strings = sections[link][1]
        for at in range(offset, offset + size, entsize):
            st_name, st_info, st_other, st_shndx, _value, _size = struct.unpack_from("<IBBHQQ", data, at)
            binding = st_info >> 4
            visibility = st_other & 3
            if st_shndx == 0 or binding not in (1, 2) or visibility not in (0, 3):
                continue
            end = data.index(b"\0", strings + st_name)
            names.add(data[strings + st_name:end].decode("ascii"))
    return names


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    found = exported_symbols(argv[1])
    expected = set(argv[2:])
    if found == expected:
        return 0
    for name in sorted(found - expected):
        print(f"exported but not an entry point: {name}")
    for name in sorted(expected - found):
        print(f"entry point missing: {name}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
