#!/usr/bin/env python3
"""Writes the early-reflection taps of the default patch's three reverbs
into product/resources/CustomPluginSettings.xml.

A reverb module draws the start values of its taps (for each of its four
early generators, 2 channels x 64 taps of a time and a level) from the
process-wide generator, seeded by the clock. The product's stored state
holds only its published values, so taps that are not in the patch would
differ between instances and between sessions: a project would not play
what it played when it was saved. The patch carries them instead, drawn
once here by the module's own rule (time u / (2^32 - 1), level x^0.4 with
the sign of x for x = 2u / (2^32 - 1) - 1, u = 2^32 - 1 read as 0), from a
generator seeded per reverb and early generator, and stored as the module
stores them: the children "c0Time", "c0Level", "c1Time" and "c1Level" of
"ERTaps<g>", each 64 little-endian IEEE doubles in hexadecimal.

Running it again rewrites the same values (standard library only).

Usage: tools/gen_early_taps.py [settings path]
"""
import os
import random
import re
import struct
import sys

TAPS = 64
GENERATORS = 4
LAST = 4294967295
# The reverbs of the nested grid and the seed each draws its taps from (its
# late network's seed, so that the parallel reverbs differ here too).
REVERBS = {"Vastcave 5": 271828, "Vastcave 1": 314159, "Vastcave 6": 161803}
INDENT = " " * 12


def unit(u):
    return (0 if u == LAST else u) / LAST


def draw(seed):
    """times[c][t], levels[c][t] in the order the module draws them."""
    rng = random.Random(seed)
    times = [[0.0] * TAPS for _ in range(2)]
    levels = [[0.0] * TAPS for _ in range(2)]
    for c in range(2):
        for t in range(TAPS):
            times[c][t] = unit(rng.getrandbits(32))
            x = unit(rng.getrandbits(32)) * 2.0 - 1.0
            levels[c][t] = x**0.4 if x > 0.0 else -((-x) ** 0.4)
    return times, levels


def block(values):
    return "".join(struct.pack("<d", v).hex().upper() for v in values)


def taps_xml(seed):
    lines = []
    for g in range(GENERATORS):
        times, levels = draw(seed * 10 + g)
        lines.append(f"{INDENT}  <ERTaps{g}>")
        for c in range(2):
            lines.append(f"{INDENT}    <c{c}Time>{block(times[c])}</c{c}Time>")
            lines.append(f"{INDENT}    <c{c}Level>{block(levels[c])}</c{c}Level>")
        lines.append(f"{INDENT}  </ERTaps{g}>")
    return "\n".join(lines)


def rewrite(text):
    for name, seed in REVERBS.items():
        # The module's settings element, self-closed or holding children.
        pattern = re.compile(
            r'(<Plugin [^>]*FullName="' + re.escape(name) + r'"[^>]*>\s*<PluginSettings [^>]*?)'
            r"(/>|>.*?</PluginSettings>)",
            re.S,
        )
        match = pattern.search(text)
        if match is None:
            sys.exit(f"no settings of {name}")
        body = match.group(2)
        others = ""
        if body != "/>":
            # Keep any children but the taps.
            inner = body[1 : -len("</PluginSettings>")]
            inner = re.sub(r"\s*<ERTaps\d>.*?</ERTaps\d>", "", inner, flags=re.S)
            others = inner.rstrip()
        element = ">\n" + taps_xml(seed) + others + "\n" + INDENT + "</PluginSettings>"
        text = text[: match.start(2)] + element + text[match.end(2) :]
    return text


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "product", "resources", "CustomPluginSettings.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    updated = rewrite(text)
    if updated != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(updated)


if __name__ == "__main__":
    main()
