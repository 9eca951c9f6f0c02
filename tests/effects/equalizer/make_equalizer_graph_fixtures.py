#!/usr/bin/env python3
"""Writes MEqualizerGraphFixtures.inc: the expected rows of the static
equalizer's response curve, painted one point per column of a field of
COLUMNS x ROWS pixels over log10 20 .. log10 20000 Hz and -24 .. 24 dB.

The sections of each band layout and their designs are those of
make_equalizer_response_fixtures.py (its own model of the section rules and
the cookbook biquads). A curve combines the sections' responses H_k at
f = 10^x: in series |prod H_k|, in parallel |sum H_k| divided by the section
count (averaged) or not (summed); at and above half the sample rate the
curve reads -200 dB. The value is clamped to -24 .. 24 dB and lands on the
row (ROWS - 1) (24 - v) / 48 below the field's top.

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/effects/equalizer/make_equalizer_graph_fixtures.py
With --check nothing is written: the exit status says whether the committed
file is what the script writes.
"""
import math
import os
import sys

import numpy as np
from scipy import signal

sys.dont_write_bytecode = True  # the source tree stays free of byte code
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402
import make_equalizer_response_fixtures as model  # noqa: E402

COLUMNS = 201
ROWS = 97
LOW = math.log10(20.0)
HIGH = math.log10(20000.0)
RANGE = 24.0

B = model.band
CASES = [
    ("serial at 48 kHz, a boost beyond the range", 48000.0, 0, [
        B(model.LOW_SHELF, 100.0, -6.0, 0.8),
        B(model.PEAK, 1000.0, 9.0, 1.0),
        B(model.HIGH_SHELF, 8000.0, 30.0, 0.7),
    ]),
    ("serial at 32 kHz, nothing above 16 kHz", 32000.0, 0, [
        B(model.PEAK, 2000.0, 6.0, 2.0),
        B(model.PEAK, 200.0, -10.0, 1.0),
    ]),
    ("parallel averaged at 48 kHz", 48000.0, 1, [
        B(model.PEAK, 500.0, 6.0, 1.0),
        B(model.PEAK, 4000.0, -8.0, 2.0),
    ]),
    ("parallel summed at 48 kHz", 48000.0, 2, [
        B(model.PEAK, 500.0, 6.0, 1.0),
        B(model.PEAK, 4000.0, -8.0, 2.0),
    ]),
]


def curve(rate, mode, bands):
    c = model.case("", rate, bands)
    secs = model.sections(c)
    x = LOW + np.arange(COLUMNS) * (HIGH - LOW) / (COLUMNS - 1)
    f = 10.0 ** x
    w = 2.0 * math.pi * f / rate
    parts = []
    for s in secs:
        b, a = model.design(s[0], s[1], s[2], rate, s[3])
        _, h = signal.freqz(b, a, worN=w)
        parts.append(h)
    if mode == 0:
        m = np.prod(np.abs(np.array(parts)), axis=0)
    else:
        m = np.abs(np.sum(np.array(parts), axis=0))
        if mode == 1:
            m = m / len(parts)
    db = 20.0 * np.log10(m)
    db = np.where(x >= math.log10(rate / 2.0), -200.0, db)
    v = np.clip(db, -RANGE, RANGE)
    return (ROWS - 1) * (RANGE - v) / (2.0 * RANGE), len(secs)


def text():
    lines = [
        "// Written by make_equalizer_graph_fixtures.py; do not edit.",
        "// Per case: name, sample rate, parallel mode (0 serial, 1 averaged, 2 summed), the bands",
        "// (type, Hz, gain dB, Q), the section count, and the curve's row below the field's top",
        "// at each of the %d columns of a field %d rows high." % (COLUMNS, ROWS),
        "static constexpr int GraphColumns = %d;" % COLUMNS,
        "static constexpr int GraphRows = %d;" % ROWS,
        "static const GraphCase GraphCases[] = {",
    ]
    for name, rate, mode, bands in CASES:
        rows, count = curve(rate, mode, bands)
        bs = ", ".join("{%d, %r, %r, %r}" % (b["kind"], b["hz"], b["gain"], b["q"]) for b in bands)
        lines.append("    {\"%s\", %r, %d, %d, {%s}, %d," % (name, rate, mode, len(bands), bs, count))
        lines.append("     {%s}}," % ", ".join("%.10f" % r for r in rows))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    return write_or_check(os.path.join(HERE, "MEqualizerGraphFixtures.inc"), text())


if __name__ == "__main__":
    sys.exit(main())
