#!/usr/bin/env python3
"""Writes fixtures/transient_constants.txt: the values the transient shaper
derives from its parameters, for a table of settings at 44.1, 48 and 96 kHz,
as a module of the grid and as a band of the multiband shaper with and
without "SampleRateIndependent".

The values are worked out here from the shaper's own rules, independently
of the C++ code (fs the sample rate, R the resolution in seconds, A and S the
attack and sustain gains in dB, ln the natural logarithm):

  - windowed first stage: mode 1; windowed second stage: mode not 0;
  - stage lengths max(0.01, R) fs and R fs samples;
  - la = A ln(10)/20, ls likewise, ga = e^la, gs = e^ls; the attack (sustain)
    is active when |ga - 1| (|gs - 1|) is above 1e-5; while it is active the
    curve's scales are 20/ln(10) / A and la, otherwise they keep their
    previous values ("keep");
  - q = fs / 44100 (as fs times 2.2675736961451248e-05) outside a band or
    with "SampleRateIndependent", else 1;
  - the ratio law (level independent): with m = R^2 the ceiling
    X = t m + r + o R and the floor Y = ((G m + B) m + W) m +
    ((F m + C1) m + C2) R + E from the mode's constants (modes other than
    0 and 1 take row 2); a ceiling of exactly 1 is taken as the next number
    above 1; attack factor la / ln X, sustain factor ls / ln Y, sensitivity q;
  - the difference law: ceiling 2, attack factor ga - 1, sustain factor
    gs - 1, sensitivity (190000 R + 1000) q, the floor keeps its value;
  - the compensation gain e^(-max(0, A) ln(10)/20) with compensation on,
    output 0 or 1 and the difference law, else 1.

Layout ('#' lines are comments), one pair of lines per case, the cases of
one sample rate and context run in order on one module:
  case <fs> <band> <sampleRateIndependent> <mode> <R> <A> <S> <levelIndependent> <compensation> <output>
  expect <windowedPower> <windowedLevel> <powerLength> <levelLength> <levelIndependent> <attackActive>
         <sustainActive> <attackFactor> <sustainFactor> <attackCeiling> <sustainFloor> <sensitivity>
         <transformInputScale> <transformOutputScale> <compensationGain>          (one line)

    /usr/bin/python3 tests/effects/transient/make_transient_constants.py
With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.
"""

import os
import sys

import numpy as np
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "transient_constants.txt")

DB_TO_LOG = 0.11512925464970228
LOG_TO_DB = 8.685889638065037
PER_TUNING_RATE = 2.2675736961451248e-05

# Ceiling: (t as a polynomial in m highest first, r, o as a polynomial in m).
CEILING = {
    0: ((331.173365235, 9.37643475737), 1.01383853161,
        (-532.265251458, -79.8131046854, -0.550222025209)),
    1: ((6571.60321045, 1110.73858786, 9.19609538838), 1.01040297688,
        (-4340.17949486, -139.423931897, -0.354776623542)),
    2: ((4592.37656403, 932.040928364, 10.8554312624), 1.01378988172,
        (-3286.96379471, -134.714037359, -0.517792563827)),
}
# Floor: G, B, W, F, C1, C2, E.
FLOOR = {
    0: (-703.826320648, -138.577492714, -1.50928714871, 494.689760208, 19.7308468223, 0.0607091718703,
        0.998810668773),
    1: (-916.120204926, -231.350283623, -3.32735918462, 725.929710388, 37.8014712334, 0.150869262463,
        0.996798548839),
    2: (-404.95287323, -90.1898536682, -1.14724302292, 302.063596725, 13.7801002264, 0.0516155718942,
        0.998816677024),
}

# Where the "Approximated" ceiling is exactly 1 (it falls through 1 near
# 0.19696 s).
UNIT_CEILING_RESOLUTION = 0.19695843334717256


def horner(coefficients, x):
    value = np.float64(0.0)
    for i, c in enumerate(coefficients):
        value = np.float64(c) if i == 0 else value * x + np.float64(c)
    return value


def ceiling(mode, R):
    t, r, o = CEILING[mode if mode in (0, 1) else 2]
    R = np.float64(R)
    m = R * R
    return horner(t, m) * m + np.float64(r) + horner(o, m) * R


def floor(mode, R):
    G, B, W, F, C1, C2, E = (np.float64(v) for v in FLOOR[mode if mode in (0, 1) else 2])
    R = np.float64(R)
    m = R * R
    return ((G * m + B) * m + W) * m + ((F * m + C1) * m + C2) * R + E


def derive(fs, band, sri, mode, R, A, S, li, agc, out):
    fs = np.float64(fs)
    R = np.float64(R)
    la = np.float64(A) * DB_TO_LOG
    ls = np.float64(S) * DB_TO_LOG
    ga = np.exp(la)
    gs = np.exp(ls)
    attack_active = abs(ga - 1.0) > 1e-5
    sustain_active = abs(gs - 1.0) > 1e-5
    q = fs * PER_TUNING_RATE if (not band or sri) else np.float64(1.0)
    v = {
        "wp": int(mode == 1),
        "wl": int(mode != 0),
        "psl": max(np.float64(0.01), R) * fs,
        "lsl": R * fs,
        "lia": int(li),
        "aa": int(attack_active),
        "sa": int(sustain_active),
        "tis": LOG_TO_DB / np.float64(A) if attack_active else None,
        "tos": la if attack_active else None,
    }
    if li:
        X = ceiling(mode, R)
        if X == 1.0:
            X = np.nextafter(np.float64(1.0), np.float64(2.0))
        Y = floor(mode, R)
        v.update(ac=X, af=la / np.log(X), sfl=Y, sf=ls / np.log(Y), sens=q)
    else:
        v.update(ac=np.float64(2.0), af=ga - 1.0, sf=gs - 1.0, sfl=None,
                 sens=(R * 190000.0 + 1000.0) * q)
    compensated = agc and out <= 1 and not li
    v["comp"] = np.exp(-max(0.0, A) * DB_TO_LOG) if compensated else np.float64(1.0)
    return v


def number(x):
    return "keep" if x is None else repr(float(x))


def main():
    pairs = [(6.0, 6.0), (0.0, 0.0), (24.0, -24.0), (-6.0, 3.0), (0.0, -12.0), (12.0, 0.0), (-24.0, 24.0),
             (0.5, -0.5)]
    switches = [(1, 0), (1, 1), (1, 2), (0, 0), (1, 0), (0, 2), (1, 1)]
    lines = ["# Derived values of the transient shaper; written by make_transient_constants.py."]
    index = 0
    for fs in (44100.0, 48000.0, 96000.0):
        for band, sri in ((0, 0), (1, 0), (1, 1)):
            for mode in (0, 1, 2):
                for R in (0.0, 0.005, 0.02, 0.2, UNIT_CEILING_RESOLUTION):
                    for li in (1, 0):
                        A, S = pairs[index % len(pairs)]
                        agc, out = switches[index % len(switches)]
                        index += 1
                        v = derive(fs, band, sri, mode, R, A, S, li, agc, out)
                        lines.append("case %s %d %d %d %r %r %r %d %d %d" % (repr(fs), band, sri, mode, R, A, S,
                                                                           li, agc, out))
                        fields = [str(v["wp"]), str(v["wl"]), number(v["psl"]), number(v["lsl"]),
                                  str(v["lia"]), str(v["aa"]), str(v["sa"]), number(v["af"]), number(v["sf"]),
                                  number(v["ac"]), number(v["sfl"]), number(v["sens"]), number(v["tis"]),
                                  number(v["tos"]), number(v["comp"])]
                        lines.append("expect " + " ".join(fields))
    return write_or_check(FIXTURE, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
