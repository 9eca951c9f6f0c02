#!/usr/bin/env python3
"""Writes the expected analog drift of a modulated parameter, built from the
drift rules independently of the C++ code:

  fixtures/modulation_drift.txt
    "case" <TAB> name <TAB> seed <TAB> drift amount <TAB> speed <TAB> rate
           <TAB> samples <TAB> every
    "value" <TAB> sample index <TAB> offset (repr of a float32 as double)
    "state" <TAB> the voice's random state after the case (decimal)

A voice's drift state starts with four drand48 draws of the voice's seed; the
Catmull-Rom segment between the middle two control values is walked with the
phase step 2 * 2^(4 speed - 1) / rate, and every time the phase reaches 1 a new
control value is drawn. The offset is (y - 0.5) * 2 * amount with y limited to
0..1, in single precision as the matrix computes it.

numpy only; deterministic. With --check nothing is written: the exit status
says whether the committed fixture is what the script writes.
"""

import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "modulation_drift.txt")

MASK = (1 << 48) - 1
f = np.float32


class Drand48:
    def __init__(self, seed):
        self.x = seed & MASK

    def draw(self):
        self.x = (self.x * 0x5DEECE66D + 11) & MASK
        u = self.x >> 16
        if u == 0xFFFFFFFF:
            u = 0
        return u * 2.0 ** -32


def drift(seed, amount, speed, rate, samples):
    rng = Drand48(seed)
    p = [f(rng.draw()) for _ in range(4)]
    step = 2.0 * 2.0 ** (4.0 * speed - 1.0) / rate
    phase = 0.0
    scale = f(2.0 * amount)
    out = np.zeros(samples, dtype=np.float32)
    for i in range(samples):
        if phase >= 1.0:
            phase -= np.floor(phase)
            p = [p[1], p[2], p[3], f(rng.draw())]
        p0, p1, p2, p3 = p
        t = f(phase)
        inner = f(0.5) * (f(3.0) * p1 - p0 - f(3.0) * p2 + p3)
        y = p1 + t * (f(0.5) * (p2 - p0) + t * (p0 - f(2.5) * p1 + f(2.0) * p2 - f(0.5) * p3 + t * inner))
        y = min(max(y, f(0.0)), f(1.0))
        out[i] = (y - f(0.5)) * scale
        phase += step
    return out, rng.x


CASES = [
    # name, seed, amount, speed, rate, samples, every
    ("medium", 0x1234ABCD5678, 0.4, 0.5, 48000.0, 30000, 100),
    ("slow", 0x0BADC0FFEE42, 0.25, 0.0, 48000.0, 100000, 1000),
]


def render():
    lines = []
    for name, seed, amount, speed, rate, samples, every in CASES:
        out, state = drift(seed, amount, speed, rate, samples)
        assert np.all(np.abs(out) <= amount + 1e-7)
        lines.append("case\t%s\t%d\t%r\t%r\t%r\t%d\t%d" % (name, seed, amount, speed, rate, samples, every))
        for i in range(0, samples, every):
            lines.append("value\t%d\t%r" % (i, float(out[i])))
        lines.append("state\t%d" % state)
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        with open(FIXTURE, encoding="utf-8") as f_in:
            return 0 if f_in.read() == text else 1
    with open(FIXTURE, "w", encoding="utf-8") as f_out:
        f_out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
