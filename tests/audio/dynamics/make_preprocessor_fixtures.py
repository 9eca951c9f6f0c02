#!/usr/bin/env python3
"""Writes fixtures/preprocessor_stages.txt: the side-chain preprocessor's
output for one test signal under a table of stage combinations.

Every section is designed here on its own terms: the analog prototype of the
audio-EQ cookbook (corner at 1 rad/s), its corner pre-warped to the digital
design frequency and mapped with scipy.signal.bilinear; the result is run
with scipy.signal.lfilter in double precision. What the preprocessor adds is
written down from its rules:

  - psychoacoustic weighting: high-pass 10^1.973123 Hz Q 0.273167, low shelf
    10^1.347759 Hz -17.494531 dB Q 0.457839, peak 10^3.137128 Hz -3 dB
    Q 2.248291, high shelf 10^3.805944 Hz +13.152 dB Q 0.41, in series; a
    band above half the sample rate passes the signal unchanged;
  - K-weighting: high shelf +4 dB 1501.5 Hz Q 0.7072, then high-pass
    38.05 Hz Q 0.5 whose numerator is scaled by 1.0049859725991726;
  - low-pass at the maximum frequency (its Q "SideChainResonance") only with
    the side chain enabled, |fmax - 20000| >= 1 and fmax <= 0.499 fs;
    high-pass at the minimum frequency (Q "SideChainMaxQ") only with the side
    chain enabled, |20 - fmin| >= 1 and fmin <= 0.499 fs;
  - three-phase magnitude: two chains of four all-passes designed at 44100 Hz
    whatever the running rate, A and B, then
    (|A| + |B| + |(A + B) r| + |(A - B) r|) s with r = 0.70710677,
    s = 0.35355339, in single precision;
  - gain: the signal times the gain when the gain is not 1.

The signal is rounded to single precision after every stage, as the
preprocessor writes it to its float output.

Layout ('#' lines are comments):
  block sizes in which the test feeds the signal
  the input signal (single-precision values)
  per case: a '#' name line, a settings line
    sampleRate enabled minF maxF lowPassQ highPassQ gain psycho kWeighting threePhase allow
  and a line with the expected output.

With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/audio/dynamics/make_preprocessor_fixtures.py
"""
import io
import math
import os
import sys

import numpy as np
from scipy import signal
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "preprocessor_stages.txt")

BLOCKS = [1, 63, 1050, 86]
LENGTH = sum(BLOCKS)

PSYCHO = [
    ("highpass", 1.973123, 0.0, 0.273167),
    ("lowshelf", 1.347759, -17.494531, 0.457839),
    ("peak", 3.137128, -3.0, 2.248291),
    ("highshelf", 3.805944, 13.152, 0.41),
]

# Phase-difference network, (frequency Hz, Q) at 44100 Hz: chain A, chain B.
CHAIN_A = [(11629.519168, 0.089854), (13678.52373, 0.282245), (10391.091572, 0.365443), (72.411621, 0.289566)]
CHAIN_B = [(14284.124297, 0.186869), (16529.744963, 0.106929), (15265.468762, 0.432385), (222.787805, 0.342432)]


def prototype(kind, gain, q):
    """Analog numerator and denominator in s, highest power first."""
    A = 10.0 ** (gain / 40.0)
    if kind == "lowpass":
        return [0.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == "highpass":
        return [1.0, 0.0, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == "peak":
        return [1.0, A / q, 1.0], [1.0, 1.0 / (A * q), 1.0]
    if kind == "allpass":
        return [1.0, -1.0 / q, 1.0], [1.0, 1.0 / q, 1.0]
    r = math.sqrt(A) / q
    if kind == "lowshelf":
        return [A, A * r, A * A], [A, r, 1.0]
    if kind == "highshelf":
        return [A * A, A * r, A], [1.0, r, A]
    raise ValueError(kind)


def section(kind, gain, frequency, rate, q):
    """Digital (b, a) with a[0] = 1; the corner lands on frequency."""
    frequency = min(max(frequency, 1e-6 * rate), 0.499 * rate)
    q = min(max(q, 1e-3), 1e3)
    warped = 2.0 * rate * math.tan(math.pi * frequency / rate)
    num, den = prototype(kind, gain, q)
    # s -> s / warped
    scale = [1.0 / warped ** 2, 1.0 / warped, 1.0]
    b, a = signal.bilinear([c * k for c, k in zip(num, scale)], [c * k for c, k in zip(den, scale)], fs=rate)
    return np.asarray(b) / a[0], np.asarray(a) / a[0]


def cascade(sections, x):
    y = np.asarray(x, dtype=np.float64)
    for b, a in sections:
        y = signal.lfilter(b, a, y)
    return y.astype(np.float32)


def test_signal():
    rng = np.random.default_rng(20240611)
    t = np.arange(LENGTH)
    x = (0.4 * np.sin(2 * np.pi * 0.0011 * t) + 0.25 * np.sin(2 * np.pi * 0.031 * t + 0.3) +
         0.15 * np.sin(2 * np.pi * 0.19 * t) + 0.1 * np.clip(rng.standard_normal(LENGTH), -3, 3))
    x[LENGTH // 2] += 0.8
    return x.astype(np.float32)


def preprocess(x, c):
    rate = c["rate"]
    y = x.copy()
    if c["psycho"]:
        bank = [section(kind, g, 10.0 ** lf, rate, q) for kind, lf, g, q in PSYCHO if 10.0 ** lf <= 0.5 * rate]
        y = cascade(bank, y)
    if c["k"]:
        shelf = section("highshelf", 4.0, 1501.5, rate, 0.7072)
        b, a = section("highpass", 0.0, 38.05, rate, 0.5)
        y = cascade([shelf, (b * 1.0049859725991726, a)], y)
    if c["enabled"]:
        fmax, fmin = c["maxF"], c["minF"]
        if abs(fmax - 20000.0) >= 1.0 and fmax <= 0.499 * rate:
            y = cascade([section("lowpass", 0.0, fmax, rate, c["lpQ"])], y)
        if abs(20.0 - fmin) >= 1.0 and fmin <= 0.499 * rate:
            y = cascade([section("highpass", 0.0, fmin, rate, c["hpQ"])], y)
    if c["three"] and c["allow"]:
        chain_a, chain_b = y, y
        for f, q in CHAIN_A:
            chain_a = cascade([section("allpass", 0.0, f, 44100.0, q)], chain_a)
        for f, q in CHAIN_B:
            chain_b = cascade([section("allpass", 0.0, f, 44100.0, q)], chain_b)
        r = np.float32(0.70710677)
        s = np.float32(0.35355339)
        y = ((np.abs(chain_a) + np.abs(chain_b) + np.abs((chain_a + chain_b) * r) + np.abs((chain_a - chain_b) * r)) *
             s).astype(np.float32)
    if abs(c["gain"] - 1.0) >= 1e-10:
        y = (y * np.float32(c["gain"])).astype(np.float32)
    return y


def case(name, rate, enabled=0, minF=20.0, maxF=20000.0, lpQ=0.7071067811865476, hpQ=0.5, gain=1.0, psycho=0, k=0,
         three=0, allow=1):
    return dict(name=name, rate=rate, enabled=enabled, minF=minF, maxF=maxF, lpQ=lpQ, hpQ=hpQ, gain=gain,
                psycho=psycho, k=k, three=three, allow=allow)


CASES = [
    case("psychoacoustic bank at 48000 Hz", 48000.0, psycho=1),
    case("psychoacoustic bank at 12000 Hz: the high shelf lies above half the rate", 12000.0, psycho=1),
    case("K-weighting at 48000 Hz", 48000.0, k=1),
    case("K-weighting at 44100 Hz", 44100.0, k=1),
    case("low-pass and high-pass", 44100.0, enabled=1, minF=200.0, maxF=3000.0, lpQ=2.0, hpQ=0.8),
    case("limits within 1 Hz of their defaults stay off", 44100.0, enabled=1, minF=20.5, maxF=19999.5, gain=0.5),
    case("limits off while the side chain is disabled", 44100.0, enabled=0, minF=200.0, maxF=3000.0),
    case("high-pass above 0.499 of the rate stays off", 44100.0, enabled=1, minF=30000.0, maxF=5000.0),
    case("low-pass just below 0.499 of the rate", 44100.0, enabled=1, maxF=22000.0, lpQ=0.9),
    case("low-pass above 0.499 of the rate stays off", 32000.0, enabled=1, maxF=22000.0, lpQ=0.9),
    case("three-phase magnitude at 44100 Hz", 44100.0, three=1),
    case("three-phase magnitude at 96000 Hz", 96000.0, three=1),
    case("three-phase magnitude not allowed by the caller", 44100.0, three=1, allow=0),
    case("every stage and a gain", 48000.0, enabled=1, minF=60.0, maxF=8000.0, lpQ=1.3, hpQ=0.6, gain=2.5, psycho=1,
         k=1, three=1),
    case("gain alone", 44100.0, gain=0.25),
]


def number(v):
    return repr(float(v))


def write(out):
    x = test_signal()
    out.write("# Written by make_preprocessor_fixtures.py; see there for the layout.\n")
    out.write(" ".join(str(b) for b in BLOCKS) + "\n")
    out.write(" ".join(number(v) for v in x) + "\n")
    for c in CASES:
        y = preprocess(x, c)
        out.write("# %s\n" % c["name"])
        out.write(" ".join(number(c[key]) for key in ("rate", "enabled", "minF", "maxF", "lpQ", "hpQ", "gain",
                                                     "psycho", "k", "three", "allow")) + "\n")
        out.write(" ".join("%.9g" % v for v in y) + "\n")


def main():
    buffer = io.StringIO()
    write(buffer)
    text = buffer.getvalue()
    return write_or_check(FIXTURE, text)


if __name__ == "__main__":
    sys.exit(main())
