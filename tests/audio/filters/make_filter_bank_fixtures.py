#!/usr/bin/env python3
"""Writes MFilterBankFixtures.inc: the magnitude responses that filter banks
must have, computed from the bank's rules with numpy and scipy alone (never
from the C++ code).

Each second-order section is the bilinear transform (scipy.signal.bilinear)
of its analog prototype from the audio-EQ cookbook with the corner
pre-warped onto the design frequency, inside the section's documented
limits (frequency 1e-6 .. 0.499 of the sample rate, Q 1e-3 .. 1e3, gain
within 72 dB). The Butterworth records are computed from their closed form
Q_j = 1 / (2 sin((2j + 1) pi / (4 (k + 1)))). On top of them this script
builds the bank set-ups as the bank's rules state them: the fractional-order
cascades with their blends of neighbouring records, the band shelves and
band passes, the slopes with their octave-spaced shelves and the correction
at 20 Hz or 20 kHz, and the difference (auto-listen) set-ups. For every case
the file holds the section count and the magnitude in dB of the cascade at
a fixed list of frequencies (linear, 0 below -100 dB).

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/audio/filters/make_filter_bank_fixtures.py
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
OUTPUT = os.path.join(HERE, "MFilterBankFixtures.inc")

FREQUENCIES = [20.0, 31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 12000.0, 16000.0, 20000.0]
RATES = [44100.0, 48000.0, 96000.0]

# Section kinds (the section types' numbers).
PEAK, LOWSHELF, HIGHSHELF, LOWPASS, HIGHPASS, BANDPASS, NOTCH, ALLPASS = 0, 2, 3, 4, 5, 8, 9, 10
HAS_GAIN = {PEAK, LOWSHELF, HIGHSHELF}
Q2 = 1.0 / math.sqrt(2.0)


def butterworth(k):
    return [1.0 / (2.0 * math.sin((2 * j + 1) * math.pi / (4.0 * (k + 1)))) for j in range(k + 1)]


def prototype(kind, gain, q):
    """Analog numerator and denominator in s (highest power first), corner 1 rad/s."""
    A = 10.0 ** (gain / 40.0)
    if kind == PEAK:
        return [1.0, A / q, 1.0], [1.0, 1.0 / (A * q), 1.0]
    if kind == LOWSHELF:
        r = math.sqrt(A) / q
        return [A, A * r, A * A], [A, r, 1.0]
    if kind == HIGHSHELF:
        r = math.sqrt(A) / q
        return [A * A, A * r, A], [1.0, r, A]
    if kind == LOWPASS:
        return [0.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == HIGHPASS:
        return [1.0, 0.0, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == BANDPASS:
        return [0.0, 1.0 / q, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == NOTCH:
        return [1.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == ALLPASS:
        return [1.0, -1.0 / q, 1.0], [1.0, 1.0 / q, 1.0]
    raise ValueError(kind)


class Section:
    def __init__(self, kind, gain, freq, rate, q, weight):
        gain = min(max(gain, -72.0), 72.0)
        freq = min(max(freq, 1e-6 * rate), 0.499 * rate)
        q = min(max(q, 1e-3), 1e3)
        bs, as_ = prototype(kind, gain, q)
        corner = 2.0 * rate * math.tan(math.pi * freq / rate)
        bs = [c / corner ** (2 - i) for i, c in enumerate(bs)]
        as_ = [c / corner ** (2 - i) for i, c in enumerate(as_)]
        bz, az = signal.bilinear(bs, as_, fs=rate)
        self.b = np.asarray(bz) / az[0]
        self.a = np.asarray(az) / az[0]
        self.kind = kind
        self.weight = weight

    def response(self, freq, rate):
        _, h = signal.freqz(self.b, self.a, worN=[2.0 * math.pi * freq / rate])
        return h[0]


class Bank:
    def __init__(self, rate):
        self.rate = rate
        self.sections = []

    def resonant(self, kind, gain, freq, q, weight):
        self.sections.append(Section(kind, gain, freq, self.rate, q, weight))

    def no_gain(self, kind, gain, freq, index, weight):
        qs = butterworth(min(max(index, 0), 9))
        m = len(qs)
        for j, q in enumerate(qs):
            if kind in HAS_GAIN:
                self.resonant(kind, gain / m, freq, q, weight / m if j == 0 else 0.0)
            else:
                self.resonant(kind, 0.0, freq, q, 0.0)

    def with_order(self, kind, gain, freq, q, index, weight):
        qs = butterworth(min(max(index, 0), 9))
        for j, rq in enumerate(qs):
            self.resonant(kind, gain, freq, q * qs[0] if j == 0 else rq, weight if j == 0 else 0.0)

    def fractional(self, kind, gain, freq, order, weight):
        order = min(max(order, 0.0), 10.0)
        n = int(order)
        f = order - n
        if n < 1:
            self.resonant(kind, gain, freq, 0.38 + (Q2 - 0.38) * f, weight)
        elif n <= 9 and kind in HAS_GAIN and abs(order - round(order)) > 1e-5:
            self.no_gain(kind, gain * (1.0 - f), freq, n - 1, weight * (1.0 - f))
            self.no_gain(kind, gain * f, freq, n, weight * f)
        else:
            self.no_gain(kind, gain, freq, n - 1, weight)

    def harmonics(self, kind, gain, weight, start, n):
        self.sections = []
        for i in range(n):
            self.resonant(kind, gain, start * 2.0 ** i, Q2, weight if i == 0 else 0.0)
            if start * 2.0 ** (i + 1) >= self.rate / 2.0:
                break

    def magnitude_db(self, freq):
        h = 1.0 + 0.0j
        for s in self.sections:
            h *= s.response(freq, self.rate)
        return 20.0 * math.log10(abs(h))

    def low_slope(self, gain, freq):
        n, s = 1, freq
        while s > 10.0:
            s /= 2.0
            n += 1
        k = 1.0 / (math.log2(freq) - math.log2(10.0 * math.sqrt(2.0)))
        self.harmonics(LOWSHELF, k * gain, k, s, n)
        if freq < 40.0:
            m = self.magnitude_db(20.0)
            if abs(m) >= 1e-10:
                self.harmonics(LOWSHELF, gain * (k * gain / m), k * gain / m, s, n)

    def high_slope(self, gain, freq):
        top = min(self.rate / 2.0, 44000.0)
        n = 1
        while freq * 2.0 ** n < top:
            n += 1
        if n == 1:
            self.resonant(HIGHSHELF, gain, freq, Q2, 1.0)
            return
        k = 1.0 / (math.log2(20000.0 * math.sqrt(2.0)) - math.log2(freq))
        self.harmonics(HIGHSHELF, k * gain, k, freq, n)
        if freq > 10000.0:
            m = self.magnitude_db(20000.0)
            if abs(m) >= 1e-10:
                self.harmonics(HIGHSHELF, gain * (k * gain / m), k * gain / m, freq, n)

    def initialize(self, kind, gain, freq, q, x, order):
        self.sections = []
        top = self.rate / 2.0 - 1.0
        wide = 10.0 * (1.0 - x) ** 2
        if kind == 0:
            self.resonant(PEAK, gain, freq, q, 1.0)
        elif kind in (2, 3):
            shelf_order = 10.0 * (1.0 - 0.7 * math.sqrt(x)) ** 2 if kind == 2 else order
            m = 8.0 ** x + 0.1
            self.fractional(HIGHSHELF, gain, min(freq / m, top), shelf_order, 1.0)
            self.fractional(HIGHSHELF, -gain, min(freq * m, top), shelf_order, -1.0)
        elif kind == 4:
            self.fractional(LOWSHELF, gain, freq, wide, 1.0)
        elif kind == 5:
            self.fractional(HIGHSHELF, gain, freq, wide, 1.0)
        elif kind == 6:
            self.low_slope(gain, freq)
        elif kind == 7:
            self.high_slope(gain, freq)
        elif kind == 8:
            self.fractional(LOWPASS, 0.0, freq, wide, 1.0)
        elif kind == 9:
            self.fractional(HIGHPASS, 0.0, freq, wide, 1.0)
        elif kind == 10:
            m = 8.0 ** x + 0.1
            self.fractional(HIGHPASS, 0.0, min(freq / m, top), order, 1.0)
            self.fractional(LOWPASS, 0.0, min(freq * m, top), order, 1.0)
        elif kind == 11:
            self.resonant(LOWSHELF, gain, freq, q, 1.0)
        elif kind == 12:
            self.resonant(HIGHSHELF, gain, freq, q, 1.0)
        elif kind == 13:
            self.with_order(LOWPASS, gain, freq, q, int(math.floor(order + 0.5)), 1.0)
        elif kind == 14:
            self.with_order(HIGHPASS, gain, freq, q, int(math.floor(order + 0.5)), 1.0)
        elif kind == 15:
            self.resonant(BANDPASS, gain, freq, q, 1.0)
        elif kind == 16:
            self.resonant(NOTCH, gain, freq, q, 1.0)
        elif kind == 17:
            self.with_order(ALLPASS, gain, freq, q, int(math.floor(order + 0.5)), 1.0)
        else:
            raise ValueError(kind)

    def scale_first(self, gain):
        self.sections[0].b = self.sections[0].b * 10.0 ** (gain / 20.0)

    def difference(self, kind, gain, freq, q, x, order, complement):
        self.sections = []
        top = self.rate / 2.0 - 1.0
        if kind in (0, 11, 12):
            boosted = 6.02059991327 if abs(gain) < 1e-10 else 20.0 * math.log10(10.0 ** (gain / 20.0) + 1.0)
            self.resonant({0: PEAK, 11: LOWSHELF, 12: HIGHSHELF}[kind], boosted, freq, q, 1.0)
            s = self.sections[0]
            s.b = s.b - s.a  # H - 1
        elif kind in (2, 3):
            pass_order = 10.0 * (1.0 - x) ** 2 if kind == 2 else order
            m = 8.0 ** x + 0.1
            self.fractional(HIGHPASS, 0.0, min(freq / m, top), pass_order, 1.0)
            self.fractional(LOWPASS, 0.0, min(freq * m, top), pass_order, 1.0)
            self.scale_first(gain)
        elif kind in (4, 5):
            self.fractional(LOWPASS if kind == 4 else HIGHPASS, 0.0, freq, 10.0 * (1.0 - x) ** 2, 1.0)
            self.scale_first(gain)
        elif kind in (6, 7):
            self.resonant(LOWPASS if kind == 6 else HIGHPASS, 0.0, freq, Q2, 1.0)
        elif kind in (8, 9, 13, 14):
            if complement:
                kind = {8: 9, 9: 8, 13: 14, 14: 13}[kind]
            self.initialize(kind, 0.0, freq, q, x, order)
        else:
            self.initialize(kind, 0.0, freq, q, x, order)


# type, gain dB, frequency Hz, Q, width ratio, order, difference, complement
CASES = [
    (0, 6.0, 1000.0, 2.0, 0.5, 5, 0, 0),
    (0, -12.0, 120.0, 8.0, 0.5, 5, 0, 0),
    (0, 0.0, 1000.0, 1.0, 0.5, 5, 0, 0),
    (2, 9.0, 1000.0, 1.0, 0.5, 5, 0, 0),
    (2, -6.0, 300.0, 1.0, 0.1, 5, 0, 0),
    (3, 6.0, 2000.0, 1.0, 0.3, 2.5, 0, 0),
    (3, -9.0, 500.0, 1.0, 0.7, 4, 0, 0),
    (3, 5.0, 1000.0, 1.0, 0.2, 9.5, 0, 0),
    (4, 6.0, 200.0, 1.0, 0.2, 5, 0, 0),
    (4, -8.0, 80.0, 1.0, 0.0, 5, 0, 0),
    (5, 5.0, 5000.0, 1.0, 0.5, 5, 0, 0),
    (5, -4.0, 8000.0, 1.0, 0.95, 5, 0, 0),
    (6, 6.0, 1000.0, 1.0, 0.5, 5, 0, 0),
    (6, -9.0, 30.0, 1.0, 0.5, 5, 0, 0),
    (6, 4.0, 200.0, 1.0, 0.5, 5, 0, 0),
    (7, 6.0, 1000.0, 1.0, 0.5, 5, 0, 0),
    (7, -5.0, 10500.0, 1.0, 0.5, 5, 0, 0),
    (7, 6.0, 15000.0, 1.0, 0.5, 5, 0, 0),
    (8, 0.0, 1000.0, 1.0, 0.5, 5, 0, 0),
    (9, 0.0, 300.0, 1.0, 0.3, 5, 0, 0),
    (10, 0.0, 1000.0, 1.0, 0.4, 3, 0, 0),
    (11, 6.0, 300.0, 0.7, 0.5, 5, 0, 0),
    (12, -6.0, 4000.0, 1.2, 0.5, 5, 0, 0),
    (13, 0.0, 2000.0, 1.0, 0.5, 5, 0, 0),
    (14, 0.0, 150.0, 0.8, 0.5, 2, 0, 0),
    (15, 0.0, 1000.0, 2.0, 0.5, 5, 0, 0),
    (16, 0.0, 1000.0, 4.0, 0.5, 5, 0, 0),
    (17, 0.0, 1000.0, 1.0, 0.5, 2, 0, 0),
    (0, 6.0, 1000.0, 1.0, 0.5, 5, 1, 1),
    (0, 0.0, 1000.0, 1.0, 0.5, 5, 1, 1),
    (11, -6.0, 200.0, 0.7, 0.5, 5, 1, 1),
    (12, 4.0, 5000.0, 1.0, 0.5, 5, 1, 1),
    (2, 6.0, 1000.0, 1.0, 0.5, 5, 1, 1),
    (3, -6.0, 1000.0, 1.0, 0.3, 3, 1, 1),
    (4, 6.0, 300.0, 1.0, 0.4, 5, 1, 1),
    (5, -3.0, 3000.0, 1.0, 0.6, 5, 1, 1),
    (6, 5.0, 200.0, 1.0, 0.5, 5, 1, 1),
    (7, 5.0, 5000.0, 1.0, 0.5, 5, 1, 1),
    (8, 0.0, 1000.0, 1.0, 0.5, 5, 1, 1),
    (13, 0.0, 1000.0, 1.0, 0.5, 3, 1, 1),
    (14, 0.0, 1000.0, 1.0, 0.5, 3, 1, 0),
    (10, 0.0, 2000.0, 1.0, 0.5, 2, 1, 1),
    (16, 0.0, 500.0, 3.0, 0.5, 5, 1, 1),
]


def main():
    lines = [
        "// Written by make_filter_bank_fixtures.py; do not edit.",
        "// type, gain, frequency, sample rate, Q, width ratio, order, difference set-up, complement,",
        "// section count, then the linear magnitude at FixtureFrequencies (0: below -100 dB).",
        "static const double FixtureFrequencies[%d] = {%s};" % (
            len(FREQUENCIES), ", ".join(repr(f) for f in FREQUENCIES)),
        "static const FilterBankFixture FilterBankFixtures[] = {",
    ]
    for rate in RATES:
        for kind, gain, freq, q, x, order, diff, complement in CASES:
            bank = Bank(rate)
            if diff:
                bank.difference(kind, gain, freq, q, x, order, complement)
            else:
                bank.initialize(kind, gain, freq, q, x, order)
            # Linear magnitudes: their relative rounding noise stays far below
            # the check's tolerance, where decibels near 0 would not; depths
            # below -100 dB are written as 0.
            magnitudes = []
            for f in FREQUENCIES:
                h = 1.0 + 0.0j
                for s in bank.sections:
                    h *= s.response(f, rate)
                magnitudes.append(abs(h) if abs(h) >= 1e-5 else 0.0)
            lines.append("    {%d, %r, %r, %r, %r, %r, %r, %d, %d, %d, {%s}}," % (
                kind, gain, freq, rate, q, x, float(order), diff, complement, len(bank.sections),
                ", ".join(repr(float(v)) for v in magnitudes)))
    lines.append("};")
    return write_or_check(OUTPUT, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
