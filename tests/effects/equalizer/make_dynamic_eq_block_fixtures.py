#!/usr/bin/env python3
"""Writes MDynamicEqBlockFixtures.inc: what the dynamic equalizer module
renders for a table of settings, computed with numpy from the rules of its
block alone (never from the C++ code):

- input gain: the input times the gain's linear factor, rounded to float;
- one dynamic peak band at 1 kHz whose detector hears the whole spectrum of
  the signal so far: each channel's samples squared (float), linked (the
  sum, times 2/N unless N = 2), separate (2 x own) or partial (own weight
  2 x ((1 - L) + L/N), other weight 2 x L/N, each times the square of its
  link grid cell when the grid is on); a follower that responds at once
  (the square root); level gain; the shape ("Linear": minus the squared
  threshold, "Squared": the square root, minus the threshold,
  "Logarithmic": (ln(x + 1e-15) - theta) * (-1 / theta) within 0..1, theta
  the logarithm of the squared threshold); times the depth and clamped at
  it; plus the static gain; band gain and depth scaled by the dry/wet
  ratio;
- the peak section (cookbook biquad, Q = 20 - 19.95 * width^(1/4)) designed
  again on every sample for its gain, in double, its output rounded to
  float;
- soft saturation, its amount moving from the last block's to this one's
  over the block (the first soft curve, anti-aliased, even term 0.5; the
  curve's model is the saturation fixtures' own);
- output gain raised to the dry/wet ratio.

The input of channel c is a fixed pseudo-random sequence (an integer
generator, so that C++ makes the same floats) under a triangular swell.
Every case runs two blocks of 512 samples; the file holds every fourth
output sample of every channel.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/effects/equalizer/make_dynamic_eq_block_fixtures.py
With --check nothing is written: the exit status says whether the committed
file is what the script writes.
"""
import math
import os
import sys

import numpy as np

sys.dont_write_bytecode = True  # the source tree stays free of byte code
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "audio", "saturation"))
from fixture_file import write_or_check  # noqa: E402
from make_saturation_fixtures import Sat  # noqa: E402

OUTPUT = os.path.join(HERE, "MDynamicEqBlockFixtures.inc")
f32 = np.float32
RATE = 48000.0
BLOCK = 512
BLOCKS = 2
STRIDE = 4
FREQUENCY = 1000.0
WIDTH = 0.5
LINEAR, SQUARED, LOGARITHMIC = 0, 1, 2
DB = 0.11512925464970228  # ln 10 / 20


def signal(c, n):
    """Channel c's input: a linear congruential sequence in -1..1 under a
    triangular swell, exactly the same floats in C++."""
    amplitude = (0.4, 0.3, 0.25, 0.2)[c]
    state = 12345 + 977 * c
    out = []
    for i in range(n):
        state = (state * 1103515245 + 12345) % (1 << 31)
        noise = state / float(1 << 30) - 1.0
        swell = 0.25 + 0.75 * abs((i % 512) - 256) / 256.0
        out.append(f32(amplitude * swell * noise))
    return out


def peak(A, frequency, q):
    w = 2.0 * math.pi * frequency / RATE
    c, al = math.cos(w), math.sin(w) / (2.0 * q)
    a0 = 1 + al / A
    return ((1 + al * A) / a0, -2 * c / a0, (1 - al * A) / a0, -2 * c / a0, (1 - al / A) / a0)


class Case:
    def __init__(self, name, channels=2, shape=SQUARED, threshold=0.0, depth=-12.0, level_gain=0.0,
                 static_gain=0.0, link=1.0, grid=False, weights=((1.0, 1.0), (1.0, 1.0)), left=True,
                 right=True, input_gain=0.0, output_gain=0.0, dry_wet=1.0, saturation=(0.0, 0.0)):
        self.__dict__.update(locals())
        del self.__dict__["self"]


CASES = [
    Case("stereo, fully linked"),
    Case("separate, the grid ignored, right only", link=0.0, grid=True, weights=((1.0, 0.5), (0.5, 1.0)),
         left=False),
    Case("full link through the grid", grid=True, weights=((1.0, 0.5), (0.25, 1.0))),
    Case("four channels at half link", channels=4, link=0.5),
    Case("mono, the link ignored", channels=1, link=0.3),
    Case("linear above a threshold, level gain", shape=LINEAR, threshold=0.2, level_gain=6.0, static_gain=3.0),
    Case("logarithmic boost clamped", shape=LOGARITHMIC, threshold=0.05, depth=9.0),
    Case("globals: gains, dry/wet, saturation fading", input_gain=6.0, output_gain=4.0, dry_wet=0.5,
         static_gain=2.0, saturation=(0.5, 0.25)),
]


def threshold_of(case):
    t = case.threshold
    if case.shape == LINEAR:
        return f32(t * t)
    if case.shape == SQUARED:
        return f32(t)
    return f32(math.log(min(max(t * t, 1e-10), 0.99999)))


def gain_law(case, power, depth, limit):
    x = f32(np.sqrt(f32(power)))  # the follower, responding at once
    if abs(case.level_gain) >= 1e-10:
        x = f32(x * f32(10.0 ** (case.level_gain / 20.0)))
    theta = threshold_of(case)
    if case.shape == LINEAR:
        if theta > f32(1e-5):
            x = max(f32(x - theta), f32(0))
    elif case.shape == SQUARED:
        x = f32(np.sqrt(x))
        if theta > f32(1e-5):
            x = max(f32(x - theta), f32(0))
    else:
        scale = f32(f32(-1.0) / theta)
        x = min(max(f32(f32(np.log(f32(x + f32(1e-15)))) - theta) * scale, f32(0)), f32(1))
        x = f32(x)
    g = f32(x * f32(depth))
    return max(g, f32(limit)) if depth < 0 else min(g, f32(limit))


def grid_weight(case, r, j):
    if not case.grid or r >= 2 or j >= 2:
        return f32(1)
    w = f32(case.weights[r][j])
    return f32(w * w)


def render(case):
    n = BLOCK * BLOCKS
    N = case.channels
    x = [signal(c, n) for c in range(N)]
    scale = float(f32(case.dry_wet))
    depth = case.depth * scale
    static = case.static_gain * scale
    q = 20.0 - 19.95 * WIDTH ** 0.25
    # The bank's gain exponent: half the section's weight (1) in float, times
    # ln 10 / 20, rounded to float.
    exponent = float(f32(float(f32(0.5)) * math.log(10.0) / 20.0))
    enabled = (case.left, case.right)
    on = [N != 2 or enabled[c & 1] for c in range(N)]
    linked = N < 2 or (not case.grid and abs(case.link - 1.0) < 1e-10)
    separate = not linked and abs(case.link) < 1e-10
    own = f32(2.0) * f32((1.0 - case.link) + case.link / N)
    other = f32(2.0) * f32(case.link / N)
    gin = f32(math.exp(case.input_gain * DB))
    gout = f32(math.exp(scale * math.log(math.exp(case.output_gain * DB))))
    memories = [[0.0, 0.0, 0.0, 0.0] for _ in range(N)]
    sats = [Sat(0, 0.0, 1, 1) for _ in range(N)]
    out = [[f32(0)] * n for _ in range(N)]
    previous = case.saturation[0]

    def step(c, v, g):
        b0, b1, b2, a1, a2 = peak(math.exp(float(g) * exponent), FREQUENCY, q)
        x1, x2, y1, y2 = memories[c]
        y = b0 * float(v) + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        memories[c] = [float(v), x1, y, y1]
        return f32(y)

    for block in range(BLOCKS):
        amount = case.saturation[min(block, 1)]
        start, slope = (previous, (amount - previous) / BLOCK) if abs(amount - previous) >= 1e-10 else (amount, 0.0)
        previous = amount
        for k in range(BLOCK):
            i = block * BLOCK + k
            s = [f32(x[c][i] * gin) if case.input_gain != 0.0 else x[c][i] for c in range(N)]
            d = [f32(v * v) for v in s]
            y = list(s)
            if linked:
                power = d[0]
                for c in range(1, N):
                    power = f32(power + d[c])
                if N != 2:
                    power = f32(power * f32(2.0 / N))
                g = f32(gain_law(case, power, depth, depth) + f32(static))
                for c in range(N):
                    if on[c]:
                        y[c] = step(c, s[c], g)
            else:
                for c in range(N):
                    if not on[c]:
                        continue
                    if separate:
                        power = f32(f32(2.0) * d[c])
                    else:
                        power = f32(d[c] * f32(own * grid_weight(case, c, c)))
                        for j in range(N):
                            if j != c:
                                power = f32(power + f32(d[j] * f32(other * grid_weight(case, c, j))))
                    g = f32(gain_law(case, power, depth, depth) + f32(static))
                    y[c] = step(c, s[c], g)
            for c in range(N):
                v = y[c]
                if start > 1e-10 or slope != 0.0:
                    a = start + k * slope
                    v = sats[c].sample(v, f32(a), f32(0.5))
                if case.output_gain != 0.0:
                    v = f32(v * gout)
                out[c][i] = v
    return q, out


def main():
    lines = ["// Generated by make_dynamic_eq_block_fixtures.py from the block's rules; do not edit.",
             "// name, channels, shape, threshold, depth, level gain, static gain, link, grid, weights,",
             "// left, right, input gain, output gain, dry/wet, saturation of both blocks, the section's",
             "// Q, every %d-th output sample of each channel in turn." % STRIDE,
             "constexpr int BlockFixtureBlock = %d;" % BLOCK,
             "constexpr int BlockFixtureBlocks = %d;" % BLOCKS,
             "constexpr int BlockFixtureStride = %d;" % STRIDE,
             "const BlockFixture BlockFixtures[] = {"]
    for case in CASES:
        q, out = render(case)
        samples = []
        for c in range(case.channels):
            samples += ["%.9g" % float(v) for v in out[c][::STRIDE]]
        w = case.weights
        lines.append("    {\"%s\", %d, %d, %r, %r, %r, %r, %r, %s, {{%r, %r}, {%r, %r}}, %s, %s, %r, %r, %r, {%r, %r}, %.17g,"
                     % (case.name, case.channels, case.shape, case.threshold, case.depth, case.level_gain,
                        case.static_gain, case.link, "true" if case.grid else "false", w[0][0], w[0][1], w[1][0],
                        w[1][1], "true" if case.left else "false", "true" if case.right else "false",
                        case.input_gain, case.output_gain, case.dry_wet, case.saturation[0], case.saturation[1],
                        q))
        for at in range(0, len(samples), 10):
            lines.append("     " + ("{" if at == 0 else " ") + ", ".join(samples[at:at + 10])
                         + ("}}," if at + 10 >= len(samples) else ","))
    lines.append("};")
    return write_or_check(OUTPUT, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
