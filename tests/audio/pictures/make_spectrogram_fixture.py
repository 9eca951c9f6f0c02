#!/usr/bin/env python3
"""Writes fixtures/spectrogram.txt: the RGBA pixels of a small spectrogram
picture computed independently with numpy (FFT by numpy.fft, the log-scale
band mapping, levels and palette by their definitions).

Signal: 0.5 sin(2 pi 440 t) + 0.05 sin(2 pi 3000 t) + 0.005 sin(2 pi 9000 t)
+ a decaying chirp, 16384 samples at 48 kHz. Picture: 5 columns (time along
x) by 64 rows, floor -100 dB, ceiling -20 dB, first sample 0, last 16383.
One line per column: 64 x 4 bytes from the bottom row (lowest band) up.
Run: python3 make_spectrogram_fixture.py > fixtures/spectrogram.txt
"""
import math
import numpy as np

RATE, LENGTH, COLUMNS, ROWS = 48000, 16384, 5, 64
FLOOR, CEILING = -100.0, -20.0
PALETTE = [(0, 0, 0, 0), (20, 60, 120, 255), (190, 110, 0, 255), (255, 190, 0, 255), (255, 255, 255, 255)]
BANDS = 1024


def signal():
    t = np.arange(LENGTH) / RATE
    chirp = 0.2 * np.exp(-t * 30) * np.sin(2 * np.pi * (200 * t + 4000 * t * t))
    x = 0.5 * np.sin(2 * np.pi * 440 * t) + 0.05 * np.sin(2 * np.pi * 3000 * t) + 0.005 * np.sin(2 * np.pi * 9000 * t)
    return (x + chirp).astype(np.float32)


def fft_size(rate):
    target = int(math.floor(rate * 0.08533333333333333 + 0.5))
    c = 1
    while c < target:
        c *= 2
    return c if abs(c - target) < abs(c // 2 - target) else c // 2


def band_mapping(n):
    lo, hi = math.log10(20.0), math.log10(20000.0)
    freqs = [np.float32(10 ** (lo + i * (hi - lo) / (BANDS - 1))) for i in range(BANDS)]
    top = 0.5 * RATE - 1
    bins_per_hz = 2.0 * (n // 2) / RATE
    pos = [np.float32(min(float(f), top) * bins_per_hz) for f in freqs]
    interpolated = BANDS
    for i in range(1, BANDS):
        if pos[i] > pos[i - 1] + np.float32(1.0):
            interpolated = i
            break
    source = int(pos[interpolated if interpolated < BANDS else BANDS - 1]) + 2
    return pos, interpolated, source


def bands_of(mags, pos, interpolated, source):
    v = np.log(mags[:source].astype(np.float64) + 1e-15)
    out = np.zeros(BANDS)
    for i in range(interpolated):
        p = float(pos[i])
        j = int(p)
        t = p - j
        f = v[j]
        g = v[j + 1] if j + 1 < source else f
        r = f + t * (g - f)
        if 0 < j < source - 2:
            l, m = v[j - 1], v[j + 2]
            if (f > g and f > l) or (f < g and g > m):
                r = f + t * ((g - l) / 2 + t * (l - 2.5 * f + 2 * g - 0.5 * m + t * (1.5 * (f - g) + 0.5 * (m - l))))
        out[i] = math.exp(r)
    for i in range(interpolated, BANDS):
        a, b = int(pos[i - 1]), int(pos[i])
        if a == b:
            break
        out[i] = mags[a:b].mean()
    return out


def main():
    x = signal()
    n = fft_size(RATE)
    w = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / (n - 1))
    pos, interpolated, source = band_mapping(n)
    lo, hi = math.exp(FLOOR * 0.11512925464970228), math.exp(CEILING * 0.11512925464970228)
    print(__doc__.strip().replace('\n', '\n# ').join(['# ', '']))
    for column in range(COLUMNS):
        centre = int(math.floor(column * (LENGTH - 1) / (COLUMNS - 1) + 0.5))
        frame = np.zeros(n)
        for s in range(n):
            at = centre - n // 2 + s
            if 0 <= at < LENGTH:
                frame[s] = x[at]
        spectrum = np.fft.rfft(frame * w)
        mags = np.abs(spectrum[: n // 2])
        mags[0] = math.hypot(spectrum[0].real, spectrum[n // 2].real)
        mags /= w.sum()
        levels = bands_of(mags, pos, interpolated, source)
        levels = np.clip(levels, lo, hi)
        levels = (20 * np.log10(np.maximum(levels, 1e-15)) - FLOOR) / (CEILING - FLOOR)
        row = []
        for j in range(ROWS):
            b = min(max(BANDS * j / ROWS, 0), BANDS - 1)
            k = int(b)
            nxt = levels[k + 1] if k + 1 < BANDS else levels[k]
            value = levels[k] + (nxt - levels[k]) * (b - k)
            v = min(max(value * 5, 0), 4)
            s = min(int(v), 3)
            t = int(math.floor((v - s) * 255 + 0.5))
            if t == 255:
                c = PALETTE[s + 1]
            elif t == 0:
                c = PALETTE[s]
            else:
                c = tuple((PALETTE[s + 1][q] * t + PALETTE[s][q] * (255 - t)) >> 8 for q in range(4))
            row.extend(c)
        print(' '.join(str(int(q)) for q in row))


if __name__ == '__main__':
    main()
