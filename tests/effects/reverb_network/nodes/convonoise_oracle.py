#!/usr/bin/env python3
"""Independent model of the noise responses of the "convonoise" node.

For a table of cases (length, sample rate, decay shape, noise seed, the
low-pass and high-pass glide values) it builds each response straight from
its definition: the 48-bit congruential noise, the decay envelope
exp(ln(0.001) (i / N)^k), and the two gliding filters as textbook biquads
(low-pass and high-pass of the audio-EQ cookbook) redesigned every 256
samples, run sample by sample in double precision. The level gain the node
applies after the envelope is left out: the test compares the shapes, whose
ratio must be one constant. Writes fixtures/convonoise_responses.txt; run
with --check to verify the committed fixture against a fresh computation.
"""

import math
import sys
from pathlib import Path

import numpy as np

FIXTURE = Path(__file__).with_name("fixtures") / "convonoise_responses.txt"
MASK48 = (1 << 48) - 1
LN20000 = math.log(20000.0)
LN20 = math.log(20.0)


def noise(seed, count):
    state = seed
    out = []
    for _ in range(count):
        state = (state * 0x5DEECE66D + 11) & MASK48
        x = state >> 16
        if x == 0xFFFFFFFF:
            x = 0
        out.append(x * 4.656612874161595e-10 - 1.0)
    return out


def cookbook(kind, f, fs, q):
    f = min(max(f, 1e-6 * fs), 0.499 * fs)
    w = 2 * math.pi * f / fs
    c, s = math.cos(w), math.sin(w)
    alpha = s / (2 * q)
    if kind == "lp":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
    else:
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    a = [1 + alpha, -2 * c, 1 - alpha]
    return [v / a[0] for v in b], [a[1] / a[0], a[2] / a[0]]


def glide(x, kind, q, fs, frequency_at):
    y = np.array(x, dtype=np.float64)
    x1 = x2 = y1 = y2 = 0.0
    for off in range(0, len(y), 256):
        b, a = cookbook(kind, frequency_at(off), fs, q)
        for i in range(off, min(off + 256, len(y))):
            v = y[i]
            out = b[0] * v + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2
            x2, x1 = x1, v
            y2, y1 = y1, out
            y[i] = out
    return y


def response(n, fs, shape, seed, hf, hq, hc, lf, lq, lc):
    k = float(np.float32(2.0 ** (2 * shape)))
    r = noise(seed, n - 1)
    b = [0.0] + [math.exp(math.log(0.001) * (i / n) ** k) * r[i - 1] for i in range(1, n)]
    if hf < 19999.9999:
        start = math.log(min(20000.0, 0.499 * fs))
        p2 = float(np.float32(10.0 ** hc))
        d = start - math.log(hf)
        b = glide(b, "lp", hq, fs, lambda off: math.exp(start - (off / n) ** p2 * d))
    if lf > 20.0001:
        p3 = float(np.float32(10.0 ** lc))
        d = math.log(lf) - LN20
        b = glide(b, "hp", lq, fs, lambda off: math.exp((off / n) ** p3 * d + LN20))
    return list(b)


CASES = [
    # n, fs, shape, seed, high f, high Q, high curve, low f, low Q, low curve
    (3000, 48000.0, 0.0, 12345, 100000.0, 100000.0, 0.0, 0.0, 0.0, 0.0),
    (3000, 48000.0, 0.5, 777, 4000.0, 0.7, 0.0, 0.0, 0.0, 0.0),
    (2500, 44100.0, -0.5, 99, 3000.0, 0.5, 1.0, 300.0, 0.8, -0.5),
    (2000, 32000.0, 1.0, 4242, 6000.0, 0.4, 0.0, 100.0, 0.4, 0.0),
]


def render():
    lines = []
    for case in CASES:
        lines.append("case " + " ".join(repr(v) for v in case))
        lines.append(" ".join(f"{v:.9g}" for v in response(*case)))
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv:
        if FIXTURE.read_text() != text:
            print("0 passed, 1 failed: the fixture differs from the model")
            return 1
        print("1 passed, 0 failed")
        return 0
    FIXTURE.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
