#!/usr/bin/python3
"""Writes the expected host list of an LFO and the reference values of its
pure helpers (noise, follower laws, step quantisation, smooth curve), each
from the rules as published, independently of the C++ code.

    gen_lfo_expectations.py          rewrite the fixtures next to this file
    gen_lfo_expectations.py --check  fail when a fixture differs
"""
import math
import os
import sys

import numpy as np

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")

# (section, names, n, condition, kind); kind: "max" = max(b, n), "base" = b,
# "direct" = set directly, "ext" = registered by an extension of its own.
ROWS = [
    ("main", ["Enabled"], None, "always", "base"),
    ("main", ["<proxies>"], None, "proxies", "proxies"),
    ("main", ["Frequency"], 0, "always", "base"),
    ("main", ["Synchronization"], 110000, "always", "max"),
    ("main", ["Length"], 75, "always", "max"),
    ("main", ["Type"], 75, "always", "max"),
    ("main", ["Phase"], 75, "always", "max"),
    ("main", ["Count"], 100200, "always", "count"),
    ("main", ["MIDI reset parameter"], 120000, "always", "max"),
    ("shape", ["<shape>"], None, "always", "ext"),
    ("main", ["Side-chain"], 120000, "inputs", "max"),
    ("follower", ["LFO modulation"], 10, "inputs", "max"),
    ("follower", ["Attack", "Release"], 5, "inputs", "max"),
    ("follower", ["Hold", "RMS length"], 62, "inputs", "max"),
    ("follower", ["Delay"], 100300, "inputs", "max"),
    ("follower", ["Phase", "Interval size", "Threshold"], 5, "inputs", "max"),
    ("follower", ["Level min", "Level max"], 9, "inputs", "max"),
    ("follower", ["Bandpass min", "Bandpass max", "Bandpass Q"], 6, "inputs", "max"),
    ("main", ["Pitch modulation", "Transient modulation"], 90000, "inputs", "max"),
    ("envelope", ["LFO modulation"], 10, "always", "max"),
    ("envelope", ["Trigger"], 140000, "always", "max"),
    ("envelope", ["Threshold on", "Threshold off"], 5, "inputs", "max"),
    ("envelope", ["Detector Attack", "Detector Release", "Detector Hold"], 90000, "inputs", "max"),
    ("envelope", ["RMS length"], 5, "inputs", "max"),
    ("envelope", ["Bandpass min", "Bandpass max", "Bandpass Q"], 90000, "inputs", "max"),
    ("envelope", ["Phase", "Interval size"], 5, "always", "max"),
    ("envelope", ["<adsr>"], None, "always", "ext"),
    ("randomizer", ["LFO modulation", "Speed", "Smoothness", "Phase", "Interval size"], 10, "always", "max"),
    ("pitch", ["LFO modulation", "Shift octaves", "Shift semitones", "Shift cents", "Min frequency",
               "Max frequency"], 50, "inputs", "max"),
    ("pitch", ["Min recognized frequency", "Max recognized frequency"], 54, "inputs", "max"),
    ("pitch", ["Stabilization"], 55, "inputs", "max"),
    ("pitch", ["Speed"], 74, "inputs", "max"),
    ("pitch", ["Threshold", "Detection accuracy"], 51, "inputs", "max"),
    ("pitch", ["FFT size"], 150000, "inputs", "max"),
    ("pitch", ["Auto-tune speed", "Auto-tune depth"], 50, "inputs", "max"),
]
SECTIONS = {"main": "", "shape": "Shape", "follower": "Follower", "envelope": "Envelope",
            "randomizer": "Randomizer", "pitch": "Pitch"}


def host_list(lfo, base, inputs, proxies):
    main = "Modulators - Mod %d" % (lfo + 1)
    out = []
    for section, names, n, condition, kind in ROWS:
        if condition == "inputs" and not inputs:
            continue
        if condition == "proxies" and not proxies:
            continue
        prefix = main if section == "main" else main + " - " + SECTIONS[section]
        if kind == "proxies":
            for s in range(8):
                for k, word in enumerate(["Value", "MaxValue", "Range"]):
                    number = (base if k != 1 else max(base, 3)) if s == 0 else max(base, 71)
                    out.append(("row", "%s - Parameter %d %s" % (prefix, s + 1, word), number))
            continue
        for name in names:
            if kind == "ext":
                out.append(("ext", "%s - %s" % (prefix, name), -1 if n is None else max(base, n)))
            elif kind == "count":
                # replaces any larger number: max(b, n) exactly
                out.append(("row", "%s - %s" % (prefix, name), max(base, n)))
            elif kind == "base":
                out.append(("row", "%s - %s" % (prefix, name), base))
            else:
                out.append(("row", "%s - %s" % (prefix, name), max(base, n)))
    return out


def fixtures():
    files = {}
    lines = []
    for lfo, base, inputs, proxies in [(0, 0, True, False), (0, 0, False, False), (0, 90000, True, False),
                                        (1, 0, True, True), (0, 90000, False, True)]:
        lines.append("case %d %d %d %d" % (lfo, base, int(inputs), int(proxies)))
        for tag, name, number in host_list(lfo, base, inputs, proxies):
            lines.append("%s\t%s\t%d" % (tag, name, number))
    files["lfo_host_lists.txt"] = "\n".join(lines) + "\n"

    # noise(a) = ((h ^ h >> 19 ^ h >> 37) & 0xFFFF) / 65535, h = a * K mod 2^64
    K = 0x7F902C850237D73D
    rows = []
    for a in [0, 1, 2, 3, 255, 256, 257, 1000, 2**31 - 1, 2**40 + 7, 2**64 - 1]:
        h = (a * K) % 2**64
        rows.append("noise\t%d\t%.17g" % (a, ((h ^ (h >> 19) ^ (h >> 37)) & 0xFFFF) / 65535.0))
    # follower laws over a level grid
    for law in range(4):
        for lmin, lmax in [(-50.0, 0.0), (-40.0, -60.0), (-120.0, -20.0)]:
            top = max(lmax, lmin + 1.0)
            lo, hi = 10 ** (lmin / 20.0), 10 ** (top / 20.0)
            for x in [0.0, 1e-7, 0.001, 0.0031622776601683794, 0.01, 0.1, 0.5, 1.0, 2.0]:
                if law == 0:
                    y = np.clip((x - lo) / (hi - lo), 0, 1)
                elif law == 1:
                    y = math.sqrt(np.clip((x - lo) / (hi - lo), 0, 1))
                elif law == 2:
                    y = np.clip((20 * math.log10(min(max(x, lo), hi)) - lmin) / (top - lmin), 0, 1)
                else:
                    y = np.clip((x + lo) / (hi + lo), 0, 1)
                rows.append("law\t%d %.17g %.17g %.17g\t%.17g" % (law, lmin, lmax, x, y))
    # steps: Q = max(round(100 s), 2) - 1 (ties to even), r := round(r Q) / Q
    for s in [0.05, 0.0, 0.5, 0.99]:
        q = max(np.rint(100 * s), 2) - 1
        for r in [0.0, 0.1, 0.126, 0.4, 0.63, 0.875, 1.0]:
            rows.append("steps\t%.17g %.17g\t%.17g" % (s, r, np.rint(r * q) / q))
    # Catmull-Rom through p0..p3 between p1 and p2, blended with the line
    for p in [(0.1, 0.5, 0.9, 0.2), (1.0, 0.0, 1.0, 0.0), (0.3, 0.3, 0.3, 0.3)]:
        for t in [0.0, 0.25, 0.5, 0.75]:
            for s in [0.0, 0.5, 1.0]:
                p0, p1, p2, p3 = p
                m1, m2 = (p2 - p0) / 2, (p3 - p1) / 2
                h00, h10, h01, h11 = 2*t**3 - 3*t**2 + 1, t**3 - 2*t**2 + t, -2*t**3 + 3*t**2, t**3 - t**2
                c = h00 * p1 + h10 * m1 + h01 * p2 + h11 * m2
                line = p1 + (p2 - p1) * t
                rows.append("smooth\t%.17g %.17g %.17g %.17g %.17g %.17g\t%.17g"
                            % (p0, p1, p2, p3, t, s, max(0.0, line + (c - line) * s)))
    # pitch detector length: g = rint(R 2^E / 48000), the nearer power of two
    for rate in [32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 22050.0]:
        for e in [8, 12, 14, 20, 3]:
            ee = min(14, max(8, e))
            g = np.rint(rate * 2 ** ee / 48000.0)
            h = 1
            while h < g:
                h *= 2
            m = g if g < 3 else (h if abs(h - g) < abs(h / 2 - g) else h / 2)
            rows.append("fft\t%.17g %d\t%d" % (rate, e, m))
    for acc in [0.0, 0.5, 0.8, 1.0]:
        rows.append("overlap\t%.17g\t%.17g" % (acc, 0.995 - 0.295 * (1 - acc) ** 2))
    for f, lo, hi, shift, level in [(440.0, math.log10(20), math.log10(20000), 0.0, 0),
                                    (440.0, math.log10(20), math.log10(20000), 0.0, 1),
                                    (220.0, 2.0, 3.0, 1.0, 0), (100.0, 2.0, 2.0, 0.0, 0),
                                    (5.0, 2.0, 3.0, 0.0, 1), (30000.0, 2.0, 3.0, 0.0, 1)]:
        if hi <= lo + 1e-10:
            lo, hi = 1.3010299956639813, 4.301029995663981
        F = f * 2 ** shift
        if level:
            b = 10 ** lo
            t = max(b + 1e-5, 10 ** hi)
            y = float(np.clip((F - b) * 0.9998999834060669 / (t - b) + 9.999999747378752e-05, 0, 1))
        else:
            y = 2 * float(np.clip((math.log10(F) - lo) / (hi - lo), 0, 1)) - 1
        rows.append("pitch\t%.17g %.17g %.17g %.17g %d\t%.17g" % (f, lo, hi, shift, level, y))
    files["lfo_helpers.txt"] = "\n".join(rows) + "\n"
    return files


def main():
    check = "--check" in sys.argv
    bad = 0
    for name, text in fixtures().items():
        path = os.path.join(HERE, name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    print("differs:", name)
                    bad = 1
        else:
            with open(path, "w") as f:
                f.write(text)
    return bad


if __name__ == "__main__":
    sys.exit(main())
