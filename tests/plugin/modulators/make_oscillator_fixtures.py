#!/usr/bin/env python3
"""Writes MOscillatorFixtures.inc: the signal generator's shared tables and
render cases, computed independently from their formulas.

Tables: the 16 built-in shapes (8192 samples), the hard rectangle and the
37 step shapes (1024 samples), each computed in double precision and rounded
to float32; the fixture keeps every table at a fixed set of sample indexes.

Render cases: a built-in shape warped, smoothed or given harmonic copies,
computed in double precision from the float32 table (Normalize off, so the
values are the renderer's before any scaling), kept at the same indexes.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/plugin/modulators/make_oscillator_fixtures.py [--check]
"""
import math
import os
import sys

import numpy as np
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import fixture_file  # noqa: E402

N = 8192
S = 1024
IDX = sorted(set(list(range(0, N, 97)) + [1, 2, 15, 16, 17, 1023, 1024, 2047, 2048, 2049, 4095, 4096, 4097,
                                           6144, 8175, 8176, 8190, 8191]))
SIDX = sorted(set(list(range(0, S, 31)) + [1, 511, 512, 1022, 1023]))


def quarter(f):
    s = np.zeros(N)
    for i in range(1, N // 4 + 1):
        v = f(i / 2048.0)
        s[i] = s[N // 2 - i] = v
        s[N // 2 + i] = s[N - i] = -v
    return s


def essentials():
    t = 2 * np.pi * np.arange(N) / N
    j = np.arange(N)
    sp = lambda e: (lambda x: math.sin(math.pi * x / 2) ** e)
    tabs = [None] * 16
    tabs[0] = quarter(lambda x: x ** 4)
    tabs[1] = quarter(lambda x: x)
    tabs[2] = quarter(sp(8))
    tabs[3] = quarter(sp(4))
    tabs[4] = quarter(sp(2))
    tabs[5] = quarter(lambda x: math.sin(math.pi * x / 2))
    tabs[6] = 0.5 * np.sin(t) + 0.3 * np.sin(2 * t) + 0.1 * np.sin(4 * t)
    tabs[7] = tabs[6].astype(np.float32).astype(np.float64) + 0.05 * np.sin(8 * t) + 0.02 * np.sin(16 * t)
    d = 0.3 * np.sin(t) + 0.2 * (np.sin(1.1 * t) + np.sin(1.2 * t) + np.sin(1.3 * t)) + 0.1 * np.sin(1.4 * t)
    for c in range(1024):
        d[c] *= c / 1023.0
        d[N - 1 - c] *= c / 1023.0
    tabs[8] = d
    tabs[9] = quarter(sp(0.5))
    tabs[10] = quarter(sp(0.2))
    r = np.where(j < N // 2, 1.0, -1.0)
    for c in range(16):
        r[c] = r[N // 2 - 1 - c] = c / 15.0
        r[N // 2 + c] = r[N - 1 - c] = -c / 15.0
    tabs[11] = r
    tabs[12] = np.clip(2 - j / 2048.0, -1, 1)
    tabs[13] = 1 - j / 4096.0
    state = 0
    noise = np.zeros(N)
    mess = np.zeros(N)
    for k in range(N):
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        v = ((state >> 16) & 0x7FFF) % 32767
        noise[k] = v * 2 / 32767.0 - 1
        h = ((k * 0x4246859A) & 0xFFFFFFFF) ^ 0xCCDD1122
        mess[k] = (h % 1000000) * 0.000002 - 1
    tabs[14] = noise
    tabs[15] = mess
    hfo = np.where(j < N // 2, 1.0, -1.0)
    return [x.astype(np.float32) for x in tabs], hfo.astype(np.float32)


def steps():
    x = np.arange(S) / 1023.0
    c = np.arange(S)
    q = [None] * 37
    q[0] = np.ones(S)
    q[1] = x
    q[3] = x ** 2
    q[5] = x ** 4
    q[7] = x ** 0.5
    q[9] = x ** 0.25
    q[11] = 0.5 - 0.5 * np.cos(np.pi * x)
    q[13] = (0.5 + 0.5 * np.sin(np.pi * x)) ** 8
    q[15] = np.where(c < 512, 0.0, 1.0)
    for u in range(1, 16, 2):
        q[u + 1] = q[u][::-1]
    q[17] = 1 - np.abs(2 * x - 1)
    q[18] = np.abs(2 * x - 1)
    q[19] = 0.5 - 0.5 * np.cos(2 * np.pi * x)
    q[20] = 1 - q[19]
    for g, e in enumerate((1.6, 0.625)):
        q[21 + 4 * g] = x ** e
        for n in (2, 3, 4):
            q[21 + 4 * g + n - 1] = (0.8 + 0.2 * x) * np.mod(n * x, 1.0) ** e
        for k in range(4):
            q[29 + 4 * g + k] = q[21 + 4 * g + k][::-1]
    return [v.astype(np.float32) for v in q]


def lerp(b, x):
    x = max(x, 0.0)
    j = int(math.floor(x))
    f = x - j
    j %= N
    return float(b[j]) + (float(b[(j + 1) % N]) - float(b[j])) * f


def skew(w, sk):
    k = 3.0 ** sk
    out = np.zeros(N)
    for i in range(N):
        u = i / (N - 1)
        y = (2 * k - 2) * u ** 3 + (3 - 3 * k) * u ** 2 + k * u
        out[i] = lerp(w, y * (N - 1))
    return out


def full_skew(w, fs):
    e = 10.0 ** abs(fs)
    out = np.zeros(N)
    for i in range(N):
        u = i / (N - 1)
        x = u ** e * (N - 1) if fs > 0 else (N - 1) - (1 - u) ** e * (N - 1)
        out[i] = lerp(w, x)
    return out


def halve(w, h):
    off = int(math.trunc(h * 4094))
    H = N // 2
    out = np.zeros(N)

    def half(src, x):
        j = int(x)
        j1 = min(j + 1, H - 1)
        return float(src[j]) + (float(src[j1]) - float(src[j])) * (x - j)

    first, second = w[:H], w[H:]
    out[0] = first[0]
    for k in range(1, H - 1 + off):
        out[k] = half(first, k * (H - 1) / (H - 1 + off))
    out[H - 1 + off] = first[H - 1]
    out[H + off] = second[0]
    k = 1
    while H + off + k < N - 1:
        out[H + off + k] = half(second, k * (H - 1) / (H - 1 - off))
        k += 1
    out[N - 1] = second[H - 1]
    return out


def smooth(w, smoothness):
    width = min(max(smoothness * 256, 1.0), 256.0)
    r = int(math.ceil(width))
    m = np.arange(-r, r + 1)
    k = np.exp(-(2 * m / width) ** 2)
    k /= k.sum()
    out = np.zeros(N)
    for tap, d in zip(k, m):
        out += tap * np.roll(w.astype(np.float64), -d)
    return out


def copies(w, level, n, phase):
    b = w.astype(np.float64)
    out = b.copy()
    ph = math.fmod(phase, 1.0)
    x0 = ph * N
    j0 = int(math.trunc(x0))
    r = x0 - j0
    for i in range(N):
        mm = (j0 + i * n) % N
        out[i] += level * (b[mm] + (b[(mm + 1) % N] - b[mm]) * r)
    return out


def cases(tabs):
    # name, shape position, setter (C++), expected
    return [
        ("Skew", 1, "set.skew = 0.5;", skew(tabs[1], 0.5)),
        ("FullSkewNegative", 13, "set.fullSkew = -0.3;", full_skew(tabs[13], -0.3)),
        ("FullSkewPositive", 5, "set.fullSkew = 0.4;", full_skew(tabs[5], 0.4)),
        ("Halve", 5, "set.halve = 0.25;", halve(tabs[5], 0.25)),
        ("HalveNegative", 1, "set.halve = -0.5;", halve(tabs[1], -0.5)),
        ("SmoothFFT", 11, "set.smoothness = 1.0;", smooth(tabs[11], 1.0)),
        ("SmoothDirect", 11, "set.smoothness = 0.1;", smooth(tabs[11], 0.1)),
        ("HarmonicCopy", 5, "set.harmonicLevels[1] = 0.5; set.harmonicPhases[1] = 0.1;",
         copies(tabs[5], 0.5, 3, 0.1)),
    ]


def literal(v):
    return float(np.float32(v)).hex() + "f"


def render():
    tabs, hfo = essentials()
    q = steps()
    lines = ["// Written by make_oscillator_fixtures.py; do not edit.",
             "static const int TableIndexes[] = {%s};" % ", ".join(map(str, IDX)),
             "static const int StepIndexes[] = {%s};" % ", ".join(map(str, SIDX)),
             "static const float EssentialValues[16][%d] = {" % len(IDX)]
    for t in tabs:
        lines.append("    {%s}," % ", ".join(literal(t[i]) for i in IDX))
    lines.append("};")
    lines.append("static const float RectangleHFOValues[] = {%s};" % ", ".join(literal(hfo[i]) for i in IDX))
    lines.append("static const float StepValues[37][%d] = {" % len(SIDX))
    for t in q:
        lines.append("    {%s}," % ", ".join(literal(t[i]) for i in SIDX))
    lines.append("};")
    lines.append("struct RenderCase { const char* name; double position; void (*set)(MOscillator::ParameterSetNormal& set); float values[%d]; };" % len(IDX))
    lines.append("static const RenderCase RenderCases[] = {")
    for name, pos, setter, exp in cases(tabs):
        lines.append("    {\"%s\", %r, [](MOscillator::ParameterSetNormal& set) { %s }, {%s}}," %
                     (name, float(pos), setter, ", ".join(literal(exp[i]) for i in IDX)))
    lines.append("};")
    return "\n".join(lines) + "\n"


def write_or_check(name, text):
    """Writes the fixture file beside this script, or with --check compares."""
    return fixture_file.write_or_check(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), text)


def main():
    return write_or_check("MOscillatorFixtures.inc", render())


if __name__ == "__main__":
    sys.exit(main())
