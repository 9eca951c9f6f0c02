#!/usr/bin/env python3
"""Writes MMathFixtures.inc: what the math module's 36 functions give on a
fixed block, from the functions' definitions alone (never from the C++ code),
in single precision as the module computes them:

     0 P                  12 second difference     24 e^x
     1 x + P              13 20 log10(max(x,1e-15)) 25 ln(x + 1e-15)
     2 x + (-P)           14 10^(x/20)             26 x + y
     3 x P                15 |x|                   27 x - y
     4 x (1/d(P))         16 x^2                   28 x y
     5 fmod(x, d(P))      17 sqrt(max(x, 0))       29 x / d(y)
     6 max(x, lo)         18 x^P                   30 fmod(x, d(y))
     7 min(x, hi)         19 sin x                 31 x^y
     8 max(min(x,hi),lo)  20 cos x                 32 max(x, y)
     9 -x                 21 tan x                 33 min(x, y)
    10 1/x                22 atan x                34 1 at each rising zero crossing
    11 x[i] - x[i-1]      23 tanh x                35 +-1 turning at each one

d(v) keeps v but holds its magnitude at 1e-10 or above (0 becomes +1e-10):
a negative divisor divides by itself. The reciprocal of function 4 is
formed in double precision from the double P. The zero-crossing functions
arm below -1e-8 and fire above +1e-8; the block starts from the state of a
set-up (not armed, switch 1, previous samples 0). A result that is not a
number is 0: the module flushes it. The output limit is off.

Also the loudness pre-filter's magnitude (the cookbook high shelf of +4 dB at
1501.5 Hz, Q 0.7072, then the high-pass at 38.05 Hz, Q 0.5, trimmed by
1.0049859725991726) at 100 Hz and 5 kHz at 48 kHz: the automatic gain
control with its pre-filter on brings a 5 kHz main sine to the level of a
100 Hz side chain of the same amplitude by their ratio.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/effects/utility/make_math_fixtures.py
With --check nothing is written: the exit status says whether the committed
file is what the script writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from portable_numpy import np  # noqa: E402

sys.dont_write_bytecode = True  # the source tree stays free of byte code
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "MMathFixtures.inc")

f32 = np.float32
X = np.array([-3.0, -1.5, -0.75, -0.25, -1e-9, 0.0, 1e-9, 0.1, 0.3, -0.2, 0.9, 1.25, 2.0, 2.5, -0.5, 7.0], dtype=f32)
Y = np.array([0.5, -2.0, 0.0, 1.5, 3.0, -0.5, 0.25, -1e-12, 2.0, 0.7, -1.25, 0.0, 1.0, -3.0, 0.4, 2.5], dtype=f32)
P = 1.5
LO = -0.5
HI = 0.8
H = f32(1e-8)


def bound(v, smallest):
    v = np.asarray(v)
    small = np.abs(v) < smallest
    return np.where(small, np.where(v < 0, -smallest, smallest), v).astype(v.dtype)


def functions():
    x, y = X, Y
    p = f32(P)
    one = f32(1)
    with np.errstate(all="ignore"):
        previous = np.concatenate(([f32(0)], x[:-1]))
        first = (x - previous).astype(f32)
        first_previous = np.concatenate(([f32(0)], first[:-1]))
        out = {
            0: np.full_like(x, p),
            1: x + p,
            2: x + (-p),
            3: x * p,
            4: x * f32(1.0 / float(bound(np.float64(P), 1e-10))),
            5: np.fmod(x, bound(p, f32(1e-10))),
            6: np.maximum(x, f32(LO)),
            7: np.minimum(x, f32(HI)),
            8: np.maximum(np.minimum(x, f32(HI)), f32(LO)),
            9: -x,
            10: one / x,
            11: first,
            12: (first - first_previous).astype(f32),
            13: np.log(np.maximum(x, f32(1e-15))) * f32(8.68588924407959),
            14: np.exp(x * f32(0.115129254758358)),
            15: np.abs(x),
            16: x * x,
            17: np.sqrt(np.maximum(x, f32(0))),
            18: np.power(x, p),
            19: np.sin(x),
            20: np.cos(x),
            21: np.tan(x),
            22: np.arctan(x),
            23: np.tanh(x),
            24: np.exp(x),
            25: np.log(x + f32(1e-15)),
            26: x + y,
            27: x - y,
            28: x * y,
            29: x / bound(y, f32(1e-10)),
            30: np.fmod(x, bound(y, f32(1e-10))),
            31: np.power(x, y),
            32: np.maximum(x, y),
            33: np.minimum(x, y),
        }
    armed = False
    detect = []
    for s in x:
        pulse = 0.0
        if s > H and armed:
            pulse = 1.0
            armed = False
        if s < -H:
            armed = True
        detect.append(pulse)
    out[34] = np.array(detect, dtype=f32)
    armed = False
    state = 1.0
    switch = []
    for s in x:
        if s > H and armed:
            state = -state
            armed = False
        if s < -H:
            armed = True
        switch.append(state)
    out[35] = np.array(switch, dtype=f32)
    for k in out:
        v = np.asarray(out[k], dtype=f32)
        out[k] = np.where(np.isnan(v), f32(0), v)
    return out


def cookbook_magnitude(f, fs=48000.0):
    z = np.exp(-1j * 2 * math.pi * f / fs)

    def response(b, a):
        return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)

    w0 = 2 * math.pi * 1501.5 / fs
    c, alpha = math.cos(w0), math.sin(w0) / (2 * 0.7072)
    A = 10 ** (4.0 / 40)
    beta = 2 * math.sqrt(A) * alpha
    shelf = response([A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c),
                      A * ((A + 1) + (A - 1) * c - beta)],
                     [(A + 1) - (A - 1) * c + beta, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - beta])
    w0 = 2 * math.pi * 38.05 / fs
    c, alpha = math.cos(w0), math.sin(w0) / (2 * 0.5)
    trim = 1.0049859725991726
    high = response([trim * (1 + c) / 2, -trim * (1 + c), trim * (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha])
    return abs(shelf * high)


def number(v):
    v = float(v)
    if math.isinf(v):
        return "INFINITY" if v > 0 else "-INFINITY"
    return repr(v)


def main():
    table = functions()
    lines = [
        "// Written by make_math_fixtures.py from the functions' definitions; do not edit.",
        "",
        "constexpr int MathBlock = %d;" % len(X),
        "constexpr double MathParameter = %s;" % number(P),
        "constexpr double MathMinimum = %s;" % number(LO),
        "constexpr double MathMaximum = %s;" % number(HI),
        "constexpr float MathMain[MathBlock] = {" + ", ".join(number(v) + "f" for v in X) + "};",
        "constexpr float MathSide[MathBlock] = {" + ", ".join(number(v) + "f" for v in Y) + "};",
        "// Function k's output on the block, k = 0 .. 35.",
        "constexpr double MathOutputs[36][MathBlock] = {",
    ]
    for k in range(36):
        lines.append("    {" + ", ".join(number(v) for v in table[k]) + "},")
    lines.append("};")
    lines.append("")
    lines.append("// |H(100 Hz)| / |H(5 kHz)| of the loudness pre-filter at 48 kHz.")
    lines.append("constexpr double PrefilterRatio100To5000 = %s;" % number(cookbook_magnitude(100.0) /
                                                                        cookbook_magnitude(5000.0)))
    return write_or_check(OUTPUT, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
