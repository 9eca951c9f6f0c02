#!/usr/bin/env python3
"""Turns any file into a C++ unit holding its bytes as a constant array.

    embed_bytes.py <input> <output.cpp> <symbol>

The unit defines `unsigned char const <symbol>[]` and `int const
<symbol>Size` (the real byte count; an empty file gives a one-byte array and
size 0). The output depends only on the input bytes and the symbol, and is
rewritten only when it changes, so builds stay reproducible and incremental.
Standard library only.
"""
import os
import re
import sys


def render(data: bytes, symbol: str, source: str) -> str:
    lines = [
        f"// Generated from {source} by tools/embed_bytes.py; do not edit.",
        f"extern unsigned char const {symbol}[];",
        f"extern int const {symbol}Size;",
        f"unsigned char const {symbol}[] = {{",
    ]
    body = data if data else b"\0"
    for start in range(0, len(body), 16):
        lines.append("    " + ", ".join(f"0x{b:02x}" for b in body[start:start + 16]) + ",")
    lines.append("};")
    lines.append(f"int const {symbol}Size = {len(data)};")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    source, output, symbol = argv[1], argv[2], argv[3]
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", symbol):
        sys.stderr.write(f"embed_bytes.py: not a C++ name: {symbol}\n")
        return 2
    with open(source, "rb") as f:
        data = f.read()
    if len(data) > 0x7FFFFFFF:
        sys.stderr.write("embed_bytes.py: input larger than 2 GB\n")
        return 1
    text = render(data, symbol, os.path.basename(source))
    if os.path.exists(output):
        with open(output, "r", encoding="ascii") as f:
            if f.read() == text:
                return 0
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
