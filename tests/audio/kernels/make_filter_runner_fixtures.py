#!/usr/bin/env python3
"""Writes MFilterRunnerFixtures.inc: what the filter runners must compute,
from scipy.signal alone (never from the C++ code).

  - nine second-order sections designed with scipy.signal (Butterworth,
    peaking, notch, and one first-order section), as b0, b1, b2 and the
    feedback coefficients f1 = -a1, f2 = -a2 that the runners add;
  - a test signal of 603 samples (two chunks of 256, then 88, then a tail of
    3 for the vector cascade), given as float32 values so that the float and
    double runners see the same input;
  - the cascades of the first k sections for k = 1 .. 9 (scipy.signal.sosfilt),
    which a run of the single-section runner section after section must also
    give;
  - the fourth-order section of each consecutive pair (numpy.polymul of the
    numerators and of the denominators);
  - a first-order smoother y = g x + b s from a non-zero state (lfilter with
    its initial condition);
  - the saturating runner, whose recursion has no scipy form, computed by a
    plain loop over its definition for three amounts on a resonant section
    driven hard enough to reach the curve's linear branch.

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/audio/kernels/make_filter_runner_fixtures.py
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
OUTPUT = os.path.join(HERE, "MFilterRunnerFixtures.inc")
RATE = 48000.0
LENGTH = 603


def sections():
    """(b, a) pairs with a[0] = 1, three coefficients each."""
    out = []
    for freq, btype in ((900.0, "lowpass"), (3000.0, "highpass"), (12000.0, "lowpass")):
        b, a = signal.butter(2, freq, btype=btype, fs=RATE)
        out.append((b, a))
    b, a = signal.iirpeak(2500.0, 4.0, fs=RATE)
    out.append((b, a))
    b, a = signal.iirnotch(7000.0, 2.0, fs=RATE)
    out.append((b, a))
    b, a = signal.butter(1, 5000.0, fs=RATE)  # first order: b2 = a2 = 0
    out.append((np.append(b, 0.0), np.append(a, 0.0)))
    b, a = signal.butter(2, 150.0, btype="highpass", fs=RATE)
    out.append((b, a))
    b, a = signal.iirpeak(600.0, 1.5, fs=RATE)
    out.append((b, a))
    b, a = signal.butter(2, 18000.0, fs=RATE)
    out.append((b, a))
    return [(np.asarray(b, float) / a[0], np.asarray(a, float) / a[0]) for b, a in out]


def test_signal():
    n = np.arange(LENGTH)
    x = 0.6 * np.sin(2 * math.pi * 440.0 * n / RATE) + 0.3 * np.sin(2 * math.pi * 9100.0 * n / RATE + 0.3)
    x[17] += 0.9  # a click
    x[300:310] = 0.0
    rng = np.random.default_rng(20240611)
    x += 0.05 * rng.standard_normal(LENGTH)
    return x.astype(np.float32).astype(float)


def saturation_curve(y):
    c1, c2, c3 = 0.9987566805102688, 0.04239076087833382, -0.5168815521901706
    c4, c5, c6 = 0.3059115174837643, -0.07531478194505326, 0.006991251452063807
    u = abs(y)
    if u < 2.65:
        s = c1 * u + u * u * ((c4 + c5 * u + c6 * u * u) * u * u + (c2 + c3 * u))
    else:
        s = 0.9461024711289657 + 0.016643047382363805 * u
    return math.copysign(s, y) if y != 0.0 else 0.0


def saturating(b, a, x, amount):
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for v in x:
        y = b[0] * v + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        y = min(max(y, -100000.0), 100000.0)
        out.append(y)
        held = y + (saturation_curve(y) - y) * amount
        x2, x1, y2, y1 = x1, v, y1, held
    return out


def fmt(values):
    return ", ".join(repr(float(v)) for v in values)


def render():
    secs = sections()
    x = test_signal()
    lines = ["// Written by make_filter_runner_fixtures.py; do not edit."]
    lines.append("static constexpr int RunnerLength = %d;" % LENGTH)
    lines.append("static constexpr int RunnerSections = %d;" % len(secs))
    lines.append("// b0, b1, b2, f1, f2 of each section.")
    lines.append("static const double RunnerCoefficients[%d][5] = {" % len(secs))
    for b, a in secs:
        lines.append("    {%s}," % fmt([b[0], b[1], b[2], -a[1], -a[2]]))
    lines.append("};")
    lines.append("static const double RunnerInput[%d] = {%s};" % (LENGTH, fmt(x)))
    lines.append("// Row k: the first k + 1 sections in series.")
    lines.append("static const double RunnerCascade[%d][%d] = {" % (len(secs), LENGTH))
    for k in range(1, len(secs) + 1):
        sos = np.array([np.concatenate([b, a]) for b, a in secs[:k]])
        lines.append("    {%s}," % fmt(signal.sosfilt(sos, x)))
    lines.append("};")
    lines.append("// Sections (k, k + 1) fused: B0 .. B4, A1 .. A4 (feedback added).")
    lines.append("static const double RunnerFused[%d][9] = {" % (len(secs) - 1))
    for k in range(len(secs) - 1):
        (b, a), (d, c) = secs[k], secs[k + 1]
        num = np.polymul(b, d)
        den = np.polymul(a, c)
        lines.append("    {%s}," % fmt(list(num) + list(-den[1:])))
    lines.append("};")
    gain, feedback, state = 0.0625, 0.9375, 0.75
    y, _ = signal.lfilter([gain], [1.0, -feedback], x, zi=[feedback * state])
    lines.append("// First order: gain, feedback, starting state, outputs.")
    lines.append("static const double RunnerOrder1[3] = {%s};" % fmt([gain, feedback, state]))
    lines.append("static const double RunnerOrder1Output[%d] = {%s};" % (LENGTH, fmt(y)))
    b, a = signal.iirpeak(1000.0, 8.0, fs=RATE)
    b = 6.0 * b / a[0]
    a = a / a[0]
    lines.append("// Saturating runner on 30 times the input: the section, then amounts 0, 0.5 and 1.")
    lines.append("static const double RunnerSaturatingSection[5] = {%s};" % fmt([b[0], b[1], b[2], -a[1], -a[2]]))
    lines.append("static const double RunnerSaturatingAmounts[3] = {0.0, 0.5, 1.0};")
    lines.append("static const double RunnerSaturating[3][%d] = {" % LENGTH)
    for amount in (0.0, 0.5, 1.0):
        lines.append("    {%s}," % fmt(saturating(b, a, 30.0 * x, amount)))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    text = render()
    return write_or_check(OUTPUT, text)


if __name__ == "__main__":
    sys.exit(main())
