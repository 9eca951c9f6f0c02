#!/usr/bin/env python3
"""Writes the expected host-automation layout of a signal generator's
parameter extension, typed from its parameter tables independently of the C++
code:

  fixtures/oscillator_layout.txt
    "case" <TAB> name                     starts a case
    entry name <TAB> version <TAB> host-visible (0/1) <TAB> minimum <TAB>
          maximum <TAB> default ("model": the bound value when declared)

An entry name is the section joined with " - " and the parameter's name, the
section of the whole extension being "Mod 1 - Shape". The envelopes carry no
point parameters in these cases. Cases:

  all       every switch and option on, both host-visible flags on
  second    as all, with the oscillator's second-table switch set
  lfo       as an LFO sets it up: version 5, generator, envelope and shape
            visibility options off, both host-visible flags off
  basic     the advanced set absent: the four basic parameters only

Python 3 standard library only; deterministic. With --check nothing is
written: the exit status says whether the committed fixture is what the
script writes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "oscillator_layout.txt")
S = "Mod 1 - Shape"


def join(section, name):
    return section + " - " + name if section else name


def layout(version, host, advanced_host, generator, envelope_visible, shape_visible, second, advanced_set):
    del envelope_visible  # no point parameters in these cases
    out = []

    def add(section, name, v, visible, lo, hi, default):
        out.append((join(section, name), max(v, version), 1 if visible else 0, lo, hi, default))

    for name in ("Shape", "Custom morph", "Step sequencer", "Smoothness"):
        lo, hi, d = (0, 15, 5) if name == "Shape" else (0, 1, 0)
        add(S, name, 0, host, lo, hi, d)
    if not advanced_set:
        return out
    add(S, "Custom sample", 130300, False, 0, 1, "model")
    steps = S + " - Step sequencer"
    for i in range(1, 33):
        add(steps, "Value %d" % i, 78, advanced_host, -1, 1, 0)
    for i in range(1, 33):
        add(steps, "Shape %d" % i, 78, advanced_host, 0, 36, 0)
    transformations = S + " - Transformations"
    for name in ("Phase", "Skew", "Full skew", "Halve"):
        add(transformations, name, 78, advanced_host, -1, 1, "model")
    add(transformations, "Invert", 150000, advanced_host, 0, 1, 0)
    shape_host = advanced_host and shape_visible
    harmonics = S + " - Shape harmonics"
    for i in range(1, 8):
        add(harmonics, "Level %d" % i, 78, shape_host, -1, 1, "model")
        add(harmonics, "Phase %d" % i, 78, shape_host, 0, 1, 0)
    post = S + " - Shape post-processing"
    add(post, "Scale", 110500, shape_host, 0, 10, "model")
    add(post, "Offset", 110500, shape_host, -1, 1, "model")
    if not generator:
        return out
    g = 78 if second else 90000
    gen = S + " - Generator"
    add(gen, "Harmonicity", g, advanced_host, -1, 1, "model")
    add(gen, "Slope", g, advanced_host, -1, 1, "model")
    for name in ("Fullness", "Fundamental minimum", "Sample ratio"):
        add(gen, name, g, advanced_host, 0, 1, 0)
    pp = S + " - Post-processor"
    add(pp, "Sharpen", g, advanced_host, -1, 1, "model")
    for name in ("Noise", "Clean", "Compress", "Harmonize"):
        add(pp, name, g, advanced_host, 0, 1, 0)
    hs = S + " - Harmonics"
    for i in range(1, 65):
        add(hs, "Level %d" % i, g, advanced_host, 0, 1, 0)
        add(hs, "Phase %d" % i, g, advanced_host, 0, 1, 0)
    return out


CASES = [
    ("all", layout(0, True, True, True, True, True, False, True)),
    ("second", layout(0, True, True, True, True, True, True, True)),
    ("lfo", layout(5, False, False, False, False, False, False, True)),
    ("basic", layout(0, True, True, True, True, True, False, False)),
]


def render():
    assert len(CASES[0][1]) == 228, len(CASES[0][1])
    assert len(CASES[2][1]) == 4 + 1 + 64 + 5 + 14 + 2
    lines = []
    for name, entries in CASES:
        lines.append("case\t" + name)
        for e in entries:
            lines.append("\t".join(str(x) for x in e))
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv:
        with open(FIXTURE, encoding="utf-8") as f:
            return 0 if f.read() == text else 1
    with open(FIXTURE, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
