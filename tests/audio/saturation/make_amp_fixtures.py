#!/usr/bin/python3
"""Expected outputs of the amplifier model, written from its description:
the saturation curve of make_saturation_fixtures.py, the Chebyshev
harmonics in float32, the hard clip, the make-up gain, and Butterworth
filters designed by scipy (20 Hz fourth-order high-pass; 16th-order low-pass
at min(rate / 2, 20 kHz) at 8 times the rate around the non-linear part).
Writes fixtures/amp.txt:

    in <n values>
    case <type> <drive> <character> <oversample> <sample rate>
    out <n values>

Run from this folder: /usr/bin/python3 make_amp_fixtures.py
"""
import math
import numpy as np
from scipy import signal

from make_saturation_fixtures import Sat, f32

RATE = 48000.0
N = 400


def harmonics(x, weights, gain=1.0):
    x = np.asarray(x, dtype=np.float32)
    w = [np.float32(v) for v in weights]
    a = (x * np.float32(gain)).astype(np.float32)
    acc = (a * w[0]).astype(np.float32)
    c = np.clip(a, np.float32(-1), np.float32(1)).astype(np.float32)
    x2 = (np.float32(2) * c).astype(np.float32)
    p = (x2 * c).astype(np.float32)
    acc = (acc + p * w[1]).astype(np.float32)
    older, old = c, (p - np.float32(1)).astype(np.float32)
    for k in range(3, 6):
        t = ((x2 * old).astype(np.float32) - older).astype(np.float32)
        term = t if k % 2 else (t - np.float32(1)).astype(np.float32)
        acc = (acc + (term * w[k - 1]).astype(np.float32)).astype(np.float32)
        older, old = old, t
    return acc


def amp(x, kind, drive, character, oversample, rate):
    v = drive * drive
    sat = Sat(5 if kind == 0 else 6, 0.0, 1, 1)
    weights = [1.0, 0.0, -character * v, 0.0, (1.2 if kind == 2 else 1.0) * v]
    p = 17.5264136643 * v ** 3 - 46.6135516388 * v ** 2 + 47.040933354 * v + 0.0649834137338
    q = -0.00296672684567 * v ** 2 + 0.036371507976 * v + 1.07280905924
    makeup = f32(math.exp(-0.11512925464970228 * p * (character * q + 1 - character)))
    dc = signal.butter(4, 20.0, "highpass", fs=rate, output="sos")
    aa = signal.butter(16, min(0.5 * rate, 20000.0), "lowpass", fs=8 * rate, output="sos")
    x = np.asarray(x, dtype=np.float32)
    if oversample:
        work = np.zeros(8 * len(x), dtype=np.float32)
        work[::8] = (x * np.float32(8)).astype(np.float32)
        work = signal.sosfilt(aa, work.astype(np.float64)).astype(np.float32)
    else:
        work = x.copy()
    amount, even = f32(v), f32(2 * character + 1)
    work = np.array([sat.sample(s, amount, even) for s in work], dtype=np.float32)
    work = harmonics(work, weights)
    if kind == 2:
        work = np.clip(work, np.float32(-1), np.float32(1))
    if oversample:
        work = signal.sosfilt(aa, work.astype(np.float64)).astype(np.float32)[::8]
    work = (work * makeup).astype(np.float32)
    return signal.sosfilt(dc, work.astype(np.float64)).astype(np.float32)


def main():
    t = np.arange(N) / RATE
    x = (0.8 * np.sin(2 * np.pi * 440 * t) + 0.3 * np.sin(2 * np.pi * 3100 * t) + 0.1).astype(np.float32)
    lines = ["in " + " ".join("%.9g" % v for v in x)]
    for kind, drive, character, oversample in ((0, 0.5, 0.0, 0), (1, 0.8, 0.5, 0), (2, 1.0, 1.0, 0),
                                               (0, 0.7, 0.3, 1), (2, 0.9, 0.2, 1)):
        y = amp(x, kind, drive, character, oversample, RATE)
        lines.append(f"case {kind} {drive!r} {character!r} {oversample} {RATE!r}")
        lines.append("out " + " ".join("%.9g" % v for v in y))
    with open("fixtures/amp.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
