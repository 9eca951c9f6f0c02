#!/usr/bin/env python3
"""Generates the upper halves of the 8-bit code pages served by the table codecs.

Writes framework/kernel/text/MCodePages.cpp (the records: names and the characters
of bytes 0x80 to 0xFF) and tests/kernel/fixtures/codepages_python.txt (what
Python's own codecs say for every upper-half byte, without our deviations),
which the unit tests compare the compiled tables with.

Python 3 standard library only. Run from anywhere:
    python3 tools/gen_codepages.py
"""

import codecs
import os
import sys

REPLACEMENT = 0xFFFD

# Records in the order the codecs number them: accepted names (the first is the
# name a codec reports), the Python codec of the published table, and the
# positions where our table deliberately differs from it.
RECORDS = [
    (["KOI8-R"], "koi8_r", {}),
    (["KOI8-U", "KOI8-RU"], "koi8_u", {}),
    (["ISO-8859-2", "latin2", "iso-ir-101"], "iso8859_2", {}),
    (["ISO-8859-3", "latin3", "iso-ir-109"], "iso8859_3", {}),
    (["ISO-8859-4", "latin4", "iso-ir-110"], "iso8859_4", {}),
    (["ISO-8859-5", "cyrillic", "iso-ir-144"], "iso8859_5", {}),
    (["ISO-8859-6", "ISO-8859-6-I", "ECMA-114", "ASMO-708", "arabic", "iso-ir-127"], "iso8859_6", {}),
    # The older edition of Greek: no euro, drachma or ypogegrammeni.
    (["ISO-8859-7", "ECMA-118", "greek", "iso-ir-126"], "iso8859_7",
     {0xA4: REPLACEMENT, 0xA5: REPLACEMENT, 0xAA: REPLACEMENT}),
    # The older edition of Hebrew: overline at 0xAF, no direction marks.
    (["ISO-8859-8", "ISO 8859-8-I", "iso-ir-138", "hebrew"], "iso8859_8",
     {0xAF: 0x203E, 0xFD: REPLACEMENT, 0xFE: REPLACEMENT}),
    (["ISO-8859-9", "iso-ir-148", "latin5"], "iso8859_9", {}),
    (["ISO-8859-10", "iso-ir-157", "latin6", "ISO-8859-10:1992"], "iso8859_10", {}),
    (["ISO-8859-13"], "iso8859_13", {}),
    (["ISO-8859-14", "iso-ir-199", "latin8", "iso-celtic"], "iso8859_14", {}),
    (["ISO-8859-16", "iso-ir-226", "latin10"], "iso8859_16", {}),
    (["IBM850", "CP850"], "cp850", {}),
    (["IBM874", "CP874"], "cp874", {}),
    (["IBM866", "CP866"], "cp866", {}),
    (["windows-1250", "CP1250"], "cp1250", {}),
    (["windows-1251", "CP1251"], "cp1251", {}),
    (["windows-1252", "CP1252", "ISO-8859-1"], "cp1252", {}),
    (["windows-1253", "CP1253"], "cp1253", {}),
    (["windows-1254", "CP1254"], "cp1254", {}),
    (["windows-1255", "CP1255"], "cp1255", {}),
    (["windows-1256", "CP1256"], "cp1256", {}),
    (["windows-1257", "CP1257"], "cp1257", {}),
    (["windows-1258", "CP1258"], "cp1258", {}),
    (["Apple Roman"], "mac_roman", {}),
    # The C1 range is left undefined rather than mapped to control codes.
    (["roman8", "hp-roman8"], "hp_roman8", {b: REPLACEMENT for b in range(0x80, 0xA0)}),
]

MAX_NAMES = 7


def python_unit(codec, byte):
    """The character Python's codec gives for one byte, U+FFFD where undefined."""
    text = bytes([byte]).decode(codec, errors="replace")
    if len(text) != 1 or ord(text) > 0xFFFF:
        raise SystemExit(f"{codec}: byte {byte:#04x} is not one 16-bit unit")
    return ord(text)


def table_of(codec, overrides):
    return [overrides.get(b, python_unit(codec, b)) for b in range(0x80, 0x100)]


def c_string(text):
    if any(ord(c) < 0x20 or ord(c) > 0x7E or c in '"\\' for c in text):
        raise SystemExit(f"name {text!r} needs escaping")
    return f'"{text}"'


def write_sources(path):
    out = []
    out.append("// GENERATED FILE - do not edit. Made by tools/gen_codepages.py from the\n")
    out.append("// code-page tables of Python's codecs module; run the script to remake it.\n")
    out.append("//\n")
    out.append("// The records of the table codecs: the accepted names of each code page\n")
    out.append("// (the first is the one a codec reports) and the characters of the bytes\n")
    out.append("// 0x80 to 0xFF, U+FFFD where the code page leaves a byte undefined.\n\n")
    out.append('#include "text/MEncoding.h"\n\n')
    out.append(f"MEncoding::EncodingTable MEncoding::EncodingTables[{len(RECORDS)}] = {{\n")
    for index, (names, codec, overrides) in enumerate(RECORDS):
        if len(names) >= MAX_NAMES:
            raise SystemExit(f"record {index} has too many names")
        table = table_of(codec, overrides)
        slots = [c_string(n) for n in names] + ["nullptr"] * (MAX_NAMES - len(names))
        out.append(f"    // {index}: {names[0]} ({codec})\n")
        out.append("    {{" + ", ".join(slots) + "},\n")
        out.append("     {\n")
        for row in range(0, 128, 8):
            units = ", ".join(f"0x{u:04X}" for u in table[row:row + 8])
            out.append(f"         {units}, // 0x{0x80 + row:02X}\n")
        out.append("     },\n     {}},\n")
    out.append("};\n")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("".join(out))


def write_fixture(path):
    out = []
    out.append("# GENERATED FILE - do not edit. Made by tools/gen_codepages.py.\n")
    out.append("# What Python's codecs give for each upper-half byte of each record,\n")
    out.append("# U+FFFD where the codec has no character; no deviations applied.\n")
    out.append("# Columns: record, python codec, byte, unit (hexadecimal).\n")
    for index, (names, codec, _overrides) in enumerate(RECORDS):
        for byte in range(0x80, 0x100):
            # Decoded here on purpose, not through table_of(), so the fixture
            # does not share the generator's override logic.
            text = bytes([byte]).decode(codec, errors="replace")
            out.append(f"{index} {codec} {byte:02X} {ord(text):04X}\n")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("".join(out))


def check_names():
    """Names are looked up ignoring letter case; each must name one table."""
    seen = {}
    for index, (names, _codec, _overrides) in enumerate(RECORDS):
        for name in names:
            key = name.lower()
            if key in seen or key in ("utf8", "utf-8", "utf16", "utf-16", ""):
                raise SystemExit(f"name {name!r} of record {index} is taken")
            seen[key] = index


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for _names, codec, _overrides in RECORDS:
        codecs.lookup(codec)
    check_names()
    write_sources(os.path.join(root, "framework", "kernel", "text", "MCodePages.cpp"))
    write_fixture(os.path.join(root, "tests", "kernel", "fixtures", "codepages_python.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
