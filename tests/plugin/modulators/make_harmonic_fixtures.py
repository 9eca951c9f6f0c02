#!/usr/bin/env python3
"""Writes MHarmonicFixtures.inc: the harmonic generator re-implemented with
Python integers for its random stream (the same draws in the same order)
and double precision for its levels, over a few settings and seeds.

Stream: s0 = 0xABCDEF12 * seed * (seed + 1) mod 2^64, each draw
s = s * 214013 + 2531011 mod 2^64, u = s / 2^64 (all ones read as 0).

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/plugin/modulators/make_harmonic_fixtures.py [--check]
"""
import math
import os
import sys

import numpy as np

M64 = (1 << 64) - 1
SEMITONE = [1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2]


class Stream:
    def __init__(self, seed):
        self.s = (0xABCDEF12 * seed * (seed + 1)) & M64

    def next(self):
        self.s = (self.s * 214013 + 2531011) & M64
        return self.s

    def uniform(self):
        v = self.next()
        return 0.0 if v == M64 else float(v) / 2.0 ** 64


def generate(seed, harmonicity=0.5, slope=-0.5, fullness=0.5, fundamental_minimum=0.75, sharpen=0.0, noise=0.0,
             clean=0.0, compress=0.0, harmonize=0.0):
    st = Stream(seed)
    m = [0.0] * 256
    p = [0.0] * 256
    q = (1 - fullness) ** 10
    gate = lambda u: min(max(u * (1 + 1200 * q) - 1000 * q, 0.0), 1.0)
    e = 10 * slope * slope
    m[0] = fundamental_minimum + (1 - fundamental_minimum) * st.uniform()
    for k in range(1, 256):
        p[k] = st.uniform()
        x = k + 1
        s = math.log(x) * 17.31234049066756
        n = math.floor(s + 0.5)
        h = max(SEMITONE[int(n) % 12] - (2 * (s - n)) ** 2, 0.0)
        H = harmonicity
        if H >= 0:
            z = 2 * H * h + (1 - 2 * H) if H < 0.5 else h ** (8 * H - 3)
        else:
            z = 2 * H * h + 1 if H > -0.5 else (1 - h) ** (-3 - 8 * H)
        G = gate(st.uniform())
        t = k / 256.0
        level = t ** e if slope >= 0 else (1 - t) ** e
        m[k] = level * G * z
    m = [float(np.float32(v)) for v in m]
    peak = max(m)
    if peak > 1e-10:
        m = [float(np.float32(v / peak)) for v in m]
    post = False
    if abs(sharpen) >= 1e-10:
        ex = 4.0 ** sharpen
        m = [max(v, 0.0) ** ex for v in m]
        post = True
    if noise > 0.00001:
        for k in range(1, 256):
            r = st.next() * 2.0 ** -63 - 1
            m[k] = min(max(m[k] + r * noise, 0.0), 1.0)
        post = True
    if clean > 0.00001:
        lo = 0.9 * clean
        m = [0.0 if v < lo else ((v - lo) * 9.999998 if v <= clean else v) for v in m]
        post = True
    if compress > 0.00001:
        v0 = 0.5 - 0.499 * compress
        m = [v * (1 - v0) / v0 if v < v0 else (v - v0) * v0 / (1 - v0) + (1 - v0) for v in m]
        post = True
    if harmonize > 0.00001:
        for i in range(127, -1, -1):
            t = m[i]
            if t < 0.00001:
                continue
            u = 2 * i + 2
            while True:
                t *= harmonize
                m[u - 1] += t
                if t < 0.00001 or u > 128:
                    break
                u *= 2
        post = True
    if post:
        m = [min(max(v, 0.0), 1.0) for v in m]
    return m, p


CASES = [
    ("Defaults", 1, "", {}),
    ("Seed7Full", 7, "set.fullness = 1.0; set.harmonicity = 0.0; set.slope = 0.0;",
     dict(fullness=1.0, harmonicity=0.0, slope=0.0)),
    ("Dissonant", 123456789, "set.harmonicity = -0.8; set.slope = 0.7; set.fullness = 0.2;",
     dict(harmonicity=-0.8, slope=0.7, fullness=0.2)),
    ("Consonant", 42, "set.harmonicity = 0.9; set.slope = -1.0; set.fullness = 0.9;",
     dict(harmonicity=0.9, slope=-1.0, fullness=0.9)),
    ("PostSteps", 99, "set.fullness = 0.8; set.sharpen = 0.3; set.noise = 0.1; set.compress = 0.4;",
     dict(fullness=0.8, sharpen=0.3, noise=0.1, compress=0.4)),
    ("CleanHarmonize", 5, "set.fullness = 0.7; set.clean = 0.2; set.harmonize = 0.5;",
     dict(fullness=0.7, clean=0.2, harmonize=0.5)),
    ("LargeSeed", 0xFFFFFFFF, "set.harmonicity = 0.3; set.sharpen = -0.6;", dict(harmonicity=0.3, sharpen=-0.6)),
]


def literal(v):
    return float(np.float32(v)).hex() + "f"


def render():
    lines = ["// Written by make_harmonic_fixtures.py; do not edit.",
             "struct HarmonicCase { const char* name; unsigned long long seed; "
             "void (*set)(MOscillator::ParameterSetHarmonics& set); float magnitudes[256]; float phases[256]; };",
             "static const HarmonicCase HarmonicCases[] = {"]
    for name, seed, setter, kw in CASES:
        m, p = generate(seed, **kw)
        lines.append("    {\"%s\", %dULL, [](MOscillator::ParameterSetHarmonics& set) { (void)set; %s },"
                     % (name, seed, setter))
        lines.append("     {%s}," % ", ".join(literal(v) for v in m))
        lines.append("     {%s}}," % ", ".join(literal(v) for v in p))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from make_oscillator_fixtures import write_or_check
    return write_or_check("MHarmonicFixtures.inc", render())


if __name__ == "__main__":
    sys.exit(main())
