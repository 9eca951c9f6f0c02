#!/usr/bin/env python3
"""Writes MCrossoverFixtures.inc: the complex response of every band of the
IIR band splitter, from the transfer functions of its sections alone (never
from the C++ code).

For each slope (0 to 7), band count (1 to 6) and sample rate (44.1, 48 and
96 kHz) the splits are the first N - 1 of SPLITS. Every section is designed
here from its definition (the audio-EQ-cookbook low-pass, high-pass and
all-pass biquads with alpha = sin w / (2 Q), the one-pole types of the
first-order and 12 dB slopes, Butterworth Qs rounded to ten decimals), its
response taken with scipy.signal.freqz at the frequencies of GRID, and a
band's response is the product over its chain:

    6 dB/oct A, B   HP_0 ... HP_(b-1), then LP_b below the top band
    12 dB/oct       AP_0 ... AP_(b-2), HP_(b-1), LP_b ... LP_(N-2), odd bands negated
    24 to 120       AP_0 ... AP_(b-2), HP_(b-1) twice, LP_b ... LP_(N-2) twice each

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/audio/crossovers/make_crossover_fixtures.py
With --check nothing is written: the exit status says whether the committed
file is what the script writes.
"""
import math
import os
import sys

import numpy as np
from scipy import signal
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "MCrossoverFixtures.inc")
SPLITS = [400.0, 1500.0, 4000.0, 8000.0, 14000.0]
RATES = [44100.0, 48000.0, 96000.0]
GRID = [30.0, 150.0, 400.0, 900.0, 2200.0, 4000.0, 6500.0, 10000.0, 14000.0, 19000.0]


def butterworth_qs(n):
    return [round(1.0 / (2.0 * math.sin((2 * j + 1) * math.pi / (4 * n))), 10) for j in range(n)]


def cookbook(kind, f, fs, q):
    w = 2 * math.pi * f / fs
    c, a = math.cos(w), math.sin(w) / (2 * q)
    if kind == "lp":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
    elif kind == "hp":
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    else:
        b = [1 - a, -2 * c, 1 + a]
    return b, [1 + a, -2 * c, 1 - a]


def one_pole(kind, f, fs):
    w = 2 * math.pi * f / fs
    p = math.exp(-w)
    g, zero = 0.8848307453347383, 0.13015964383300485
    if kind in ("lp14", "hp15"):
        s, c = math.sin(w), math.cos(w)
        k = s / (1 + s + c)
        pole = (1 - s + c) / (1 + s + c)
        b = [k, k] if kind == "lp14" else [1 - k, -(pole + k)]
        return b, [1, -pole]
    if kind == "lp12":
        return [g * (1 - p), g * (1 - p) * zero], [1, -p]
    if kind == "hp13":
        return [0.11516925466526173 + g * p, -(p + g * (1 - p) * zero)], [1, -p]
    return [p, -1.0], [1, -p]  # ap11


def response(sections, fs):
    w = [2 * math.pi * f / fs for f in GRID]
    h = np.ones(len(GRID), dtype=complex)
    for b, a in sections:
        _, r = signal.freqz(b, a, worN=w)
        h *= r
    return h


def cascades(slope, f, fs):
    """(high-pass, low-pass, all-pass) of one split, each a list of sections."""
    if slope == 0:
        return [one_pole("hp15", f, fs)], [one_pole("lp14", f, fs)], []
    if slope == 1:
        return [one_pole("hp13", f, fs)], [one_pole("lp12", f, fs)], []
    if slope == 2:
        return [cookbook("hp", f, fs, 0.5)], [cookbook("lp", f, fs, 0.5)], [one_pole("ap11", f, fs)]
    qs = butterworth_qs(slope - 2)
    return ([cookbook("hp", f, fs, q) for q in qs], [cookbook("lp", f, fs, q) for q in qs],
            [cookbook("ap", f, fs, q) for q in qs])


def band_chain(slope, b, n, splits):
    hp = [s[0] for s in splits]
    lp = [s[1] for s in splits]
    ap = [s[2] for s in splits]
    chain = []
    if slope <= 1:
        for s in range(b):
            chain += hp[s]
        if b < n - 1:
            chain += lp[b]
        return chain, 1.0
    passes = 1 if slope == 2 else 2
    for s in range(b - 1):
        chain += ap[s]
    if b >= 1:
        chain += hp[b - 1] * passes
    for s in range(b, n - 1):
        chain += lp[s] * passes
    return chain, (-1.0 if slope == 2 and b % 2 == 1 else 1.0)


def render():
    lines = ["// Written by make_crossover_fixtures.py; do not edit."]
    lines.append("static const double CrossoverSplits[5] = {%s};" % ", ".join(repr(f) for f in SPLITS))
    lines.append("static const double CrossoverGrid[%d] = {%s};" % (len(GRID), ", ".join(repr(f) for f in GRID)))
    lines.append("// slope, bands, sample rate, then per band the response (re, im) at every grid frequency.")
    lines.append("static const CrossoverCase CrossoverCases[] = {")
    for slope in range(8):
        for n in range(1, 7):
            for fs in RATES:
                splits = [cascades(slope, f, fs) for f in SPLITS[: n - 1]]
                values = []
                for b in range(n):
                    chain, sign = band_chain(slope, b, n, splits)
                    h = sign * response(chain, fs)
                    for v in h:
                        values += [v.real, v.imag]
                lines.append("    {%d, %d, %r, {%s}}," % (slope, n, fs, ", ".join("%.12g" % v for v in values)))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    text = render()
    return write_or_check(OUTPUT, text)


if __name__ == "__main__":
    sys.exit(main())
