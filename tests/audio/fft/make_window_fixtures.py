#!/usr/bin/env python3
"""Writes fixtures/windows.txt: reference window tables for the window tests.

Each line is "<type> <N> <v0> ... <vN-1>". The symmetric shapes come from
scipy.signal.windows (Hamming as the general Hamming with alpha 0.53836,
Gauss with a standard deviation of (N-1)/5); the shapes scipy defines
otherwise are written from their formulas with numpy: the cosine window over
N - 1, Lanczos without the factor pi in the sinc argument, and Kaiser centred
on N/2 and scaled by N, with numpy's own Bessel function I0.
"""
import os
import numpy as np
from scipy.signal import windows

def kaiser(n, attenuation=170.0):
    beta = 0.1102 * (attenuation - 8.7) if attenuation >= 20 else 0.0
    i = np.arange(n)
    r = np.clip(1 - ((2 * i - n) / n) ** 2, 0, None)
    return np.i0(beta * np.sqrt(r)) / np.i0(beta)

def lanczos(n):
    x = 2 * np.arange(n) / (n - 1) - 1
    out = np.ones(n)
    nz = np.abs(x) >= 1e-10
    out[nz] = np.sin(x[nz]) / x[nz]
    return out

SHAPES = {
    0: lambda n: np.ones(n),
    1: lambda n: windows.general_hamming(n, 0.53836, sym=True),
    2: lambda n: windows.hann(n, sym=True),
    3: lambda n: windows.blackman(n, sym=True),
    4: lambda n: np.sin(np.pi * np.arange(n) / (n - 1)),
    5: lanczos,
    6: lambda n: windows.bartlett(n, sym=True),
    7: lambda n: windows.gaussian(n, (n - 1) / 5, sym=True),
    8: kaiser,
}

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = []
    for n in (8, 15, 64):
        for t, shape in SHAPES.items():
            values = shape(n)
            lines.append(" ".join([str(t), str(n)] + ["%.9g" % v for v in values]))
    with open(os.path.join(here, "fixtures", "windows.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")

if __name__ == "__main__":
    main()
