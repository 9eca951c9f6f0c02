#!/usr/bin/env python3
"""The rectangles at which the product editor places the controls of a GUI
definition, worked out with numpy from the layout rule (never from the C++
code), for the window widths of the X11 editor test.

    custom_editor_layout.py --definition FILE --output FILE

Design pixels are those of the background's largest variant (400 x 240
here). At a window width w the factor is s = w / 400; a control at "pos"
(x, y) of "size" (cw, ch) is placed at (rint(x s), rint(y s)) with the size
(rint(cw s), rint(ch s)), rint rounding halves to even. "pos" and "size" are
two integers separated by a comma, else by a semicolon; a number missing
from both readings is 0.

Output: one line per width and control, "width index x y w h".
"""
import argparse
import re
import xml.etree.ElementTree as ET

import numpy as np

DESIGN_WIDTH = 400
WIDTHS = [200, 400, 317]


def pair(text):
    for separator in (",", ";"):
        fields = text.split(separator)
        numbers = [re.match(r"-?\d+", f.strip()) for f in fields[:2]]
        if len(fields) >= 2 and all(numbers):
            return [int(n.group(0)) for n in numbers]
    first = re.match(r"-?\d+", text.strip())
    return [int(first.group(0)) if first else 0, 0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--definition", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    root = ET.parse(args.definition).getroot()
    controls = [(pair(c.get("pos", "")), pair(c.get("size", ""))) for c in root.findall("control")]
    lines = []
    for width in WIDTHS:
        s = width / DESIGN_WIDTH
        for index, (pos, size) in enumerate(controls):
            placed = np.rint(np.array(pos + size, dtype=np.float64) * s).astype(np.int64)
            lines.append(f"{width} {index} {' '.join(str(v) for v in placed)}")
    with open(args.output, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
