#!/usr/bin/env python3
"""Writes MPhaseShifterFixtures.inc: the phase difference between the two
chains of the phase shifter's character 0, from its table of sections alone
(never from the C++ code).

Each section is the audio-EQ-cookbook all-pass biquad designed at the fixed
rate of 44100 Hz (w0 = 2 pi f0 / 44100, alpha = sin w0 / (2 Q),
b = [1 - alpha, -2 cos w0, 1 + alpha], a = [1 + alpha, -2 cos w0, 1 - alpha]);
chain A is the product of the sections at (11629.519168, 0.089854),
(13678.52373, 0.282245), (10391.091572, 0.365443), (72.411621, 0.289566),
chain B of those at (14284.124297, 0.186869), (16529.744963, 0.106929),
(15265.468762, 0.432385), (222.787805, 0.342432). The file holds
arg(H_B / H_A) in degrees for tones at a running rate: the sections keep
their 44.1 kHz design at every rate, so a tone f at a rate R sees the
responses at the digital frequency 2 pi f / R. It also holds the largest
distance from 90 degrees between 50 Hz and 19 kHz at 44.1 kHz.

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/audio/filters/make_phase_shifter_fixtures.py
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
OUTPUT = os.path.join(HERE, "MPhaseShifterFixtures.inc")
DESIGN_RATE = 44100.0
CHAIN_A = [(11629.519168, 0.089854), (13678.52373, 0.282245), (10391.091572, 0.365443), (72.411621, 0.289566)]
CHAIN_B = [(14284.124297, 0.186869), (16529.744963, 0.106929), (15265.468762, 0.432385), (222.787805, 0.342432)]
# (running rate, tone)
TONES = [(44100.0, 20.0), (44100.0, 50.0), (44100.0, 1000.0), (44100.0, 19000.0), (48000.0, 1000.0),
         (96000.0, 1000.0)]


def section(f0, q):
    w0 = 2 * math.pi * f0 / DESIGN_RATE
    alpha = math.sin(w0) / (2 * q)
    c = math.cos(w0)
    return [1 - alpha, -2 * c, 1 + alpha], [1 + alpha, -2 * c, 1 - alpha]


def chain(sections, w):
    h = np.ones_like(w, dtype=complex)
    for f0, q in sections:
        b, a = section(f0, q)
        h *= signal.freqz(b, a, worN=w)[1]
    return h


def difference_degrees(w):
    return np.degrees(np.angle(chain(CHAIN_B, w) / chain(CHAIN_A, w)))


def main():
    lines = [
        "// Written by make_phase_shifter_fixtures.py from the character 0 sections; do not edit.",
        "",
        "struct PhaseShifterTone",
        "{",
        "    double rate;",
        "    double frequency;",
        "    double differenceDegrees; // arg(H_B / H_A)",
        "};",
        "",
        "constexpr PhaseShifterTone PhaseShifterTones[] = {",
    ]
    for rate, f in TONES:
        d = difference_degrees(np.array([2 * math.pi * f / rate]))[0]
        lines.append("    {%s, %s, %s}," % (repr(rate), repr(f), repr(float(d))))
    lines.append("};")
    grid = np.geomspace(50.0, 19000.0, 2000)
    worst = float(np.max(np.abs(np.abs(difference_degrees(2 * math.pi * grid / DESIGN_RATE)) - 90.0)))
    lines.append("")
    lines.append("// The largest distance from 90 degrees, 50 Hz to 19 kHz at 44.1 kHz.")
    lines.append("constexpr double PhaseShifterWorstDeviation = %s;" % repr(worst))
    return write_or_check(OUTPUT, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
