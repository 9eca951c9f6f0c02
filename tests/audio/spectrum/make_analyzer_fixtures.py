#!/usr/bin/env python3
"""Writes MSpectralAnalyzerFixtures.inc: the analyzer's set-up numbers.

Worked out from the analyzer's rules, independently of its code:
- decimation: above 100 kHz D = floor(rate) // 50000, rounded up to a power
  of two from 150 kHz on, halved when rate / D falls below 50 kHz;
- window length: L20 = min(N, floor(0.02 fs)), L = floor((1 - t)^2 (N - L20))
  + L20 within [L20, N];
- stages: overlap length floor(N overlap) with the two low bits cleared,
  rate_s = (fs / 2^s) / ((1 - overlap) N) frames per second and
  count_s = max(1, floor(time rate_s)) frames;
- display axis: 1024 points 10^(log10 20 + i (log10 top - log10 20) / 1023)
  (rounded to float32) and their FFT bin positions
  min(f, fs / 2 - 1) * 2 floor(N / 2) / fs (rounded to float32).

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/audio/spectrum/make_analyzer_fixtures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from portable_numpy import np  # noqa: E402
from fixture_file import write_or_check  # noqa: E402

RATES = [22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 100000.0, 100001.0, 176400.0, 192000.0, 200000.0,
         352800.0, 384000.0, 768000.0]
# (rate, N, time resolution)
WINDOWS = [(48000.0, 4096, 0.5), (48000.0, 4096, 0.0), (48000.0, 4096, 1.0), (44100.0, 2048, 0.25),
           (96000.0, 8192, 0.75), (192000.0, 4096, 0.3), (22050.0, 256, 0.5), (48000.0, 512, 0.9)]
# (rate, N, overlap, time)
STAGES = [(48000.0, 4096, 0.75, 0.3), (44100.0, 2048, 0.5, 1.0), (96000.0, 4096, 0.0, 0.1),
          (192000.0, 8192, 0.875, 2.0), (48000.0, 1024, 0.3, 0.05)]
# (rate, N, top)
AXES = [(48000.0, 4096, 20000.0), (44100.0, 2048, 20000.0), (32000.0, 4096, 20000.0)]


def decimation(rate):
    if rate <= 100000.0:
        return 1
    whole = math.floor(rate)
    d = int(whole) // 50000
    if whole >= 150000:
        d = 1 << (d - 1).bit_length()
    if rate / d < 50000.0:
        d //= 2
    return max(d, 1)


def window_length(rate, n, t):
    fs = rate / decimation(rate)
    l20 = min(n, math.floor(0.02 * fs))
    length = math.floor((1.0 - t) ** 2 * (n - l20)) + l20
    return min(max(length, l20), n)


def stages(rate, n, overlap, time):
    fs = rate / decimation(rate)
    e = int(math.floor(n * overlap)) & ~3
    rates = [(fs / 2 ** s) / ((1.0 - overlap) * n) for s in range(5)]
    counts = [max(1, math.floor(time * r)) for r in rates]
    return e, rates, counts


def axis(rate, n, top):
    lo, hi = math.log10(20.0), math.log10(top)
    span = (hi - lo) / 1023
    f = np.array([10.0 ** (lo + i * span) for i in range(1024)]).astype(np.float32)
    limit = 0.5 * rate - 1
    scale = 2.0 * (n // 2) / rate
    p = np.array([min(float(v), limit) * scale for v in f]).astype(np.float32)
    return f, p


def number(v):
    return repr(float(v))


def main():
    lines = ["// Written by make_analyzer_fixtures.py; do not edit."]
    lines.append("// rate, decimation factor")
    lines.append("static const AnalyzerDecimationCase AnalyzerDecimationCases[] = {")
    for r in RATES:
        lines.append("    {%s, %d}," % (number(r), decimation(r)))
    lines.append("};")
    lines.append("// rate, FFT size, time resolution, window length")
    lines.append("static const AnalyzerWindowCase AnalyzerWindowCases[] = {")
    for r, n, t in WINDOWS:
        lines.append("    {%s, %d, %s, %d}," % (number(r), n, number(t), window_length(r, n, t)))
    lines.append("};")
    lines.append("// rate, FFT size, overlap, time, overlap length, frames per second and frames of each stage")
    lines.append("static const AnalyzerStageCase AnalyzerStageCases[] = {")
    for r, n, o, t in STAGES:
        e, rates, counts = stages(r, n, o, t)
        lines.append("    {%s, %d, %s, %s, %d, {%s}, {%s}}," % (number(r), n, number(o), number(t), e,
                                                          ", ".join(number(v) for v in rates),
                                                          ", ".join(str(c) for c in counts)))
    lines.append("};")
    for k, (r, n, top) in enumerate(AXES):
        f, p = axis(r, n, top)
        lines.append("static const float AnalyzerAxisFrequencies%d[1024] = {%s};" %
                     (k, ", ".join("%.9g" % v for v in f)))
        lines.append("static const float AnalyzerAxisPositions%d[1024] = {%s};" %
                     (k, ", ".join("%.9g" % v for v in p)))
    lines.append("// rate, FFT size, top frequency, frequencies, positions")
    lines.append("static const AnalyzerAxisCase AnalyzerAxisCases[] = {")
    for k, (r, n, top) in enumerate(AXES):
        lines.append("    {%s, %d, %s, AnalyzerAxisFrequencies%d, AnalyzerAxisPositions%d}," %
                     (number(r), n, number(top), k, k))
    lines.append("};")
    here = os.path.dirname(os.path.abspath(__file__))
    return write_or_check(os.path.join(here, "MSpectralAnalyzerFixtures.inc"), "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
