#!/usr/bin/env python3
"""Writes the expected outputs of the plug-in's block helpers from their formulas.

fixtures/block_helpers.txt holds one block per case:
    case <name>
    <channel index> <value> <value> ...     (one line per output channel)
The inputs are the same closed form on both sides: channel c, sample k holds
((37 k + 11 c + 5) mod 101) / 50 - 1 in single precision, and a destination
that is added into starts as 0.25 - ((13 k + 7 c) mod 29) / 58.

Arithmetic follows the helpers' rounding points with numpy float32: gain and
panorama ramps s + k i with s and i rounded to single precision, the balance
panorama law, dry/wet linear and equal power (sine and cosine in single
precision), the mix gains with the factor 0.70710677 and the stereo width
matrix. Run with /usr/bin/python3; --check compares with the committed file.
"""

import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures", "block_helpers.txt")
f32 = np.float32


def source(channels, count):
    k = np.arange(count)
    return [(((37 * k + 11 * c + 5) % 101) / 50.0 - 1.0).astype(f32) for c in range(channels)]


def added(channels, count):
    k = np.arange(count)
    return [(0.25 - ((13 * k + 7 * c) % 29) / 58.0).astype(f32) for c in range(channels)]


def ramp(start, step, count):
    """start + k step in double, rounded to single precision per sample."""
    return (float(f32(start)) + np.arange(count) * float(f32(step))).astype(f32)


def float_ramp(start, step, count):
    """start + k step formed in single precision (the panorama kernels)."""
    return (f32(start) + np.arange(count).astype(f32) * f32(step)).astype(f32)


def pan_law(l, r, g, p):
    out_l = np.where(p >= 0, l * ((f32(1) - p) * g), l * g + r * (-g * p)).astype(f32)
    out_r = np.where(p >= 0, l * (p * g) + r * g, r * ((f32(1) + p) * g)).astype(f32)
    return out_l, out_r


def cases():
    n = 64
    db6 = 10.0 ** (6.0 / 20.0)
    s = source(2, n)
    yield "gain_ramp_0_to_6dB", [x * ramp(1.0, (db6 - 1.0) / n, n) for x in s]
    d = added(1, n)
    yield "gain_ramp_add", [d[0] + source(1, n)[0] * ramp(0.5, 0.25 / n, n)]
    s6 = source(6, n)
    d6 = added(6, n)
    yield "gain_steady_add_6ch", [d6[c] + s6[c] * f32(0.5) for c in range(6)]
    yield "gain_unity_copies", source(2, n)
    yield "gain_zero_adds_nothing", added(2, n)

    # Pan 0.9 -> 1.5: the ramp is clamped to end at 1.
    p = float_ramp(0.9, min(1.0 - 0.9, 0.6) / n, n)
    g = np.full(n, f32(1))
    yield "pan_moving_clamped", list(pan_law(s[0], s[1], g, p))
    yield "pan_steady_balance", list(pan_law(s[0], s[1], g, np.full(n, f32(-0.5))))
    yield "pan_six_channels_is_gain", [x * f32(0.5) for x in s6]

    m = 600
    dry = source(2, m)
    wet = [x[::-1].copy() for x in source(2, m)]
    v = 0.2 + np.arange(m) * ((0.8 - 0.2) / m)
    wet_gain = v.astype(f32)
    dry_gain = (1.0 - v).astype(f32)
    yield "drywet_linear_moving", [w * wet_gain + x * dry_gain for w, x in zip(wet, dry)]
    angle = (v.astype(f32) * f32(math.pi / 2)).astype(f32)
    yield "drywet_equal_power_moving", [w * np.sin(angle) + x * np.cos(angle) for w, x in zip(wet, dry)]
    a = f32(0.3 * math.pi / 2)
    yield "drywet_equal_power_steady", [w * np.sin(a) + x * np.cos(a) for w, x in zip(wet, dry)]
    yield "drywet_dry_copies", [x.copy() for x in dry]

    out = source(2, n)
    prev = [x[::-1].copy() for x in source(2, n)]
    c = f32(0.70710677)
    yield "mix_equal_power_centre", [q * c + o * c for q, o in zip(prev, out)]
    xs = (0.5 + np.arange(n) * (1.0 / n)).astype(f32)
    gp = np.minimum(f32(2) - xs, f32(1))
    go = np.minimum(xs, f32(1))
    yield "mix_linear_moving", [gp * q + go * o for q, o in zip(prev, out)]

    w = f32(1.5)
    a = (f32(1) + w) * f32(0.5)
    b = (f32(1) - w) * f32(0.5)
    yield "width_steady", [s[0] * a + s[1] * b, s[0] * b + s[1] * a]


def render():
    lines = []
    for name, channels in cases():
        lines.append("case " + name)
        for c, values in enumerate(channels):
            lines.append(str(c) + " " + " ".join(repr(float(x)) for x in np.asarray(values, dtype=f32)))
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv:
        with open(OUT, encoding="utf-8") as f:
            return 0 if f.read() == text else 1
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
