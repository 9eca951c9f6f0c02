#!/usr/bin/python3
"""The worked values of the saturation curves (soft and clipping) and their
anti-aliased cases, from the curves' closed forms alone (not from the C++ code): the
shaper's fields as its set-up rounds them to float32, the curve and the
antiderivatives in float64. Writes ../fixtures/wide_saturation_worked.txt:

    plain <mode> <threshold> <normalise> <knee> <fold> <x> <y>
        the plain routine of (knee, fold) for the mode, mix 1, no even term:
        y the closed form s at x rounded to float32, through the output
        stage x + (s - x) in float32
    aa <mode> <normalise> <n> <x_1 .. x_n> <y_1 .. y_n>
        the anti-aliased routine from a zeroed state, mix 1, no even term:
        the quotient of the antiderivative between consecutive arguments, or
        where the argument moves by 1e-10 or less the curve at the midpoint
        (the quotient's limit), times the gain
    held <mode> <n> <y_1 .. y_n>
        the same sequence under the former rule that held the last quotient
        (for the record: a sample followed by silence sat at the quotient)

Run: python3 tests/audio/kernels/wide/saturation_reference.py
With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.
"""

import math
import os
import sys

import numpy as np

sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "wide_saturation_worked.txt")

f32 = np.float32

# curve -> (input factor, output factor, p(t) in float64)
CURVES = {
    0: (f32(1.5707964), f32(0.63661975), math.sin),
    1: (f32(1.1941919), f32(0.83738637), lambda t: t - 0.15 * t * t - 0.15 * t ** 3),
    2: (f32(1.0), f32(0.5), lambda t: 1.0 - (t - 1.0) ** 2),
    3: (f32(1.0), f32(1.0), None),  # Soft 4: d / (1 + (I d)^2), no output scale
    4: (f32(3.1415927), f32(0.31830987), math.tanh),
    5: (f32(3.0), f32(0.33333334), lambda t: t * (t * t + 27) / (9 * t * t + 27)),
    6: (f32(6.2831855), f32(0.15915494), math.atan),
}


def continued(K, F, slope):
    """The straight continuation of F beyond t = K: its slope there and the
    offset that meets F at K, as (slope, offset)."""
    return slope, F(K) - slope * K


def clip2_F(t):
    """The antiderivative of the rational curve, 0 at 0."""
    return t * t / 18 + 4.0 / 3.0 * (math.log(9 * t * t + 27) - math.log(27))


def clip3_F(t):
    a = abs(t)
    return a * math.atan(a) - 0.5 * math.log(1 + t * t)


CLIP1 = continued(math.pi, lambda t: math.log(math.cosh(abs(t))), math.tanh(math.pi))
CLIP2 = continued(3.0, clip2_F, 1.0)
CLIP3 = continued(2 * math.pi, clip3_F, math.atan(2 * math.pi))

# curve -> (K, F inside, F outside of |t|, curve bound, end slope, curve)
AA = {
    0: (1.5707963267948966, lambda t: 1 - math.cos(t), lambda a: a - 0.5707963267948966,
        1.5707963267948966, 1.0, math.sin),
    1: (1.1941918983186133, lambda t: 0.5 * t * t - 0.05 * abs(t) ** 3 - 0.0375 * t ** 4,
        lambda a: 0.7248232177119183 * a - 0.31394781631824953,
        1.1941918983186133, 0.7248232177119183, lambda m: m - 0.15 * m * abs(m) - 0.15 * m ** 3),
    2: (1.0, lambda t: t * t - abs(t) ** 3 / 3.0, lambda a: a - 0.33333333333333326,
        1.0, 1.0, lambda m: 2 * m - m * abs(m)),
    3: (1.0, lambda t: 0.5 * math.log(1 + t * t), lambda a: 0.5 * a - 0.15342640972002736,
        1.0, 0.5, lambda m: m / (1 + m * m)),
    4: (math.pi, lambda t: math.log(math.cosh(abs(t))), lambda a: CLIP1[0] * a + CLIP1[1],
        math.pi, CLIP1[0], math.tanh),
    5: (3.0, clip2_F, lambda a: CLIP2[0] * a + CLIP2[1], 3.0, CLIP2[0], CURVES[5][2]),
    6: (2 * math.pi, clip3_F, lambda a: CLIP3[0] * a + CLIP3[1], 2 * math.pi, CLIP3[0], math.atan),
}


class Fields:
    """The fields the set-up stores, rounded as it rounds them."""

    def __init__(self, mode, threshold, normalise, antialias):
        self.curve = {7: 1, 8: 6}.get(mode, mode)
        self.h = f32(threshold)
        if threshold <= 1e-8:
            I = S = FS = f32(1)
        else:
            D = f32(1) if threshold >= 0.9999999999 else f32(1.0 / (1.0 - threshold))
            I, FS, S = D, min(f32(100000), D), f32(1.0 - threshold)
        cin, cout, _ = CURVES[self.curve]
        self.I, self.S, self.FS = f32(I * cin), f32(S * cout), FS
        end = f32(self.shape(float(f32(1.0 - threshold))))
        if normalise:
            self.g, self.ceiling = f32(f32(1) / f32(self.h + end)), f32(1)
        else:
            self.g, self.ceiling = f32(1), f32(self.h + end)
        if antialias:
            self.g = f32(self.g * self.S)

    def shape(self, d):
        """S p(I d) in float64 ("Soft 4": d / (1 + (I d)^2))."""
        if self.curve == 3:
            t = float(self.I) * d
            return d / (1 + t * t)
        return float(self.S) * CURVES[self.curve][2](float(self.I) * d)


def triangle(v):
    n = math.floor(v)
    r = v - n
    return 1 - r if int(n) % 2 else r


def plain(fields, knee, fold, x):
    u, h, g = abs(x), float(fields.h), float(fields.g)
    if not knee and not fold:
        s = float(fields.ceiling) if u >= 1 else g * fields.shape(u)
    elif knee and not fold:
        s = g * u if u < h else float(fields.ceiling) if u >= 1 else g * (h + fields.shape(u - h))
    elif not knee:
        s = g * fields.shape(triangle(u) if u > 1 else u)
    else:
        v = u - h if u <= 1 else triangle((u - h) * float(fields.FS)) * (1 - h)
        s = g * u if u < h else g * (h + fields.shape(v))
    return mixed(x, f32(-s if x < 0 else s))


def mixed(x, s):
    """The output stage at mix 1 without the even term: x + (s - x) in float32."""
    x = f32(x)
    return f32(x + f32(s - x))


def antialiased(curve, gain, xs, midpoint=True):
    K, inside, outside, bound, end, slope = AA[curve]
    pt = pF = py = 0.0
    ys = []
    for x in xs:
        t = K * float(f32(x))
        F = inside(t) if abs(x) <= 1 else outside(abs(t))
        if abs(t - pt) > 1e-10:
            y = (F - pF) / (t - pt)
        elif midpoint:
            m = (t + pt) / 2
            y = slope(m) if abs(m) <= bound else math.copysign(end, m)
        else:
            y = py
        pt, pF, py = t, F, y
        ys.append(mixed(x, f32(f32(y) * gain)))
    return ys


def text(values):
    return " ".join("%.9g" % float(v) for v in values)


def main():
    lines = []
    # (mode, threshold, normalise, knee, fold, inputs)
    cases = []
    for mode in (0, 1, 2, 3):
        cases.append((mode, 0.0, 1, 0, 0, [0.5, -0.5, 0.25, 0.9, 0.999, 1.0, -1.0, 3.0, 0.0]))
        cases.append((mode, 0.5, 1, 1, 0, [0.25, 0.5, 0.75, -0.75, 1.0, 2.0]))
        cases.append((mode, 0.0, 1, 0, 1, [0.5, 1.5, 2.0, 3.0, 1.0, -1.5]))
        cases.append((mode, 0.5, 1, 1, 1, [0.25, 0.75, 1.25, 1.5, 2.5]))
        cases.append((mode, 0.3, 0, 1, 0, [0.2, 0.6, 1.0, -2.0]))
    cases.append((7, 0.0, 1, 0, 1, [0.5, 1.5, 2.0, 1.0, 3.0]))
    for mode in (4, 5, 6):
        cases.append((mode, 0.0, 1, 0, 0, [0.25, 0.5, -0.5, 0.999, 0.9999999, 1.0, -1.0, 3.0, 1000.0, 0.0]))
        cases.append((mode, 0.5, 1, 1, 0, [0.25, 0.5, 0.75, -0.75, 1.0, 2.0]))
        cases.append((mode, 0.0, 1, 0, 1, [0.5, 1.5, 2.0, 3.0, 1.0, -1.5]))
        cases.append((mode, 0.5, 1, 1, 1, [0.25, 0.75, 1.25, 1.5, 2.5]))
        cases.append((mode, 0.3, 0, 1, 0, [0.2, 0.6, 1.0, -2.0]))
    cases.append((8, 0.0, 1, 0, 1, [0.5, 1.5, 2.0, 1.0, 3.0]))
    for mode, threshold, normalise, knee, fold, xs in cases:
        fields = Fields(mode, threshold, normalise, 0)
        for x in xs:
            lines.append(f"plain {mode} {threshold!r} {normalise} {knee} {fold} {x!r} "
                         + text([plain(fields, knee, fold, x)]))
    sequence = [0.5, 0.5, 0.0, 0.0, 0.3, 2.0, 3.0, 3.0, -0.25, 1.0]
    for mode in (0, 1, 2, 3, 4, 5, 6):
        for normalise in (1, 0):
            gain = Fields(mode, 0.0, normalise, 1).g
            ys = antialiased(mode, gain, sequence)
            lines.append(f"aa {mode} {normalise} {len(sequence)} " + text(sequence) + " " + text(ys))
        gain = Fields(mode, 0.0, 1, 1).g
        lines.append(f"held {mode} {len(sequence)} " + text(antialiased(mode, gain, sequence, midpoint=False)))
    # The clipping curves' own cases: from silence to 0.5, a jump from -1000
    # to +1000 (both on the continuation: quotient 0), 1000 held (the
    # continuation's slope), a sample of 0.25 and back to silence.
    clips = [0.5, 0.0, -1000.0, 1000.0, 1000.0, 0.25, 0.0, 0.0, 1.0, 1.0]
    for mode in (4, 5, 6):
        gain = Fields(mode, 0.0, 1, 1).g
        lines.append(f"aa {mode} 1 {len(clips)} " + text(clips) + " " + text(antialiased(mode, gain, clips)))
    return write_or_check(FIXTURE, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
