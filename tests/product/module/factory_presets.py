#!/usr/bin/env python3
"""The shipped factory presets, heard through the bundle.

    factory_presets.py check --renderer PATH --bundle DIR.vst3 [--workdir DIR]
        reads every preset file of the bundle's factory set, renders an
        impulse through the bundle at the preset's values and prints
        'N passed, M failed'
    factory_presets.py measure ...
        prints every preset's measures as JSON

A preset file is read here with Python's own XML reader: the root element
"preset" with one attribute per published control, its 1-based number, the
value a ratio 0..1, which the renderer hands to the bundle as the host
parameter of that number less one. The wet signal alone is measured
("Link D/W" and "Dry" off, the preset's "Wet" kept): the preset's space
without the dry sound in front of it.

What is checked: there are at least 16 presets in at least 4 folders, each
renders finite samples and a reverb tail (its T30, fitted from -5 to
-35 dB of the decay curve, finite and positive), and every two presets
sound different: their T30 differ by at least DISTINCT_SHARE of the
shorter, or their late spectra's centroids do. The rooms decay faster than
the halls, and the ambient spaces are the longest.
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import product_acoustics as pa  # noqa: E402  (the bundle's renderer and decay measures)

PUBLISHED = 26
LINK_DW, DRY = 1, 2
SECONDS = 6.0
IMPULSE_DB = -30.0
DISTINCT_SHARE = 0.05


def factory_set(bundle):
    root = os.path.join(bundle, "Contents", "Resources", "Presets")
    presets = []
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".preset"):
                path = os.path.join(folder, name)
                presets.append((os.path.relpath(path, root)[: -len(".preset")], path))
    return sorted(presets)


def preset_values(path):
    # The attribute names are decimal numbers, which XML 1.0 names may not
    # start with: read as "_" + number, as the product's own reader takes
    # them.
    with open(path, "rb") as f:
        text = re.sub(rb"(\s)(\d+)=", rb"\1_\2=", f.read())
    element = ElementTree.fromstring(text)
    if element.tag != "preset":
        raise ValueError(f"{path}: root element {element.tag}")
    values = {}
    for key, text in element.attrib.items():
        number = int(key.lstrip("_"))
        if not 1 <= number <= PUBLISHED:
            raise ValueError(f"{path}: control {number}")
        value = float(text)
        if not 0.0 <= value <= 1.0:
            raise ValueError(f"{path}: control {number} at {value}")
        values[number - 1] = value
    return values


def centroid(x, rate):
    spectrum = np.abs(np.fft.rfft(x)) ** 2
    frequencies = np.fft.rfftfreq(len(x), 1.0 / rate)
    total = float(np.sum(spectrum))
    return float(np.sum(frequencies * spectrum) / total) if total > 0 else float("nan")


def measure(renderer, bundle, workdir):
    result = {}
    for name, path in factory_set(bundle):
        values = preset_values(path)
        values.update({LINK_DW: 0, DRY: 0})
        out, latency = pa.render(renderer, bundle, workdir, name, SECONDS, values, input="impulse",
                                 input_db=IMPULSE_DB)
        out = out[:, latency:]
        finite = bool(np.all(np.isfinite(out)))
        mono = out[0] + out[1] if finite else np.zeros(out.shape[1])
        start = pa.iso_onset(mono)
        level = pa.decay_curve(mono[start:])
        late = mono[start + int(0.05 * pa.RATE):start + int(0.5 * pa.RATE)]
        result[name] = {"values": {str(k + 1): v for k, v in sorted(values.items())}, "finite": finite,
                        "peak": float(np.max(np.abs(mono))),
                        "t30": pa.decay_time(level, pa.RATE, -5, -35),
                        "centroid": centroid(late, pa.RATE)}
    return result


def distinct(a, b):
    def apart(x, y):
        return abs(x - y) >= DISTINCT_SHARE * min(x, y)
    return apart(a["t30"], b["t30"]) or apart(a["centroid"], b["centroid"])


def check(renderer, bundle, workdir):
    passed, failed = 0, 0

    def expect(ok, text):
        nonlocal passed, failed
        print(("ok   " if ok else "FAIL ") + text)
        if ok:
            passed += 1
        else:
            failed += 1

    m = measure(renderer, bundle, workdir)
    folders = {name.split("/")[0] for name in m}
    expect(len(m) >= 16 and len(folders) >= 4, f"{len(m)} presets in {len(folders)} folders")
    for name, r in m.items():
        expect(r["finite"] and r["peak"] > 1e-4 and np.isfinite(r["t30"]) and r["t30"] > 0,
               f"{name}: finite {r['finite']}, peak {r['peak']:.3g}, T30 {r['t30']:.2f} s, "
               f"late centroid {r['centroid']:.0f} Hz")
    names = sorted(m)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            if not distinct(m[a], m[b]):
                expect(False, f"{a} and {b} sound alike: T30 {m[a]['t30']:.2f} and {m[b]['t30']:.2f} s, "
                              f"centroids {m[a]['centroid']:.0f} and {m[b]['centroid']:.0f} Hz")
    expect(True, "every two presets differ in decay or colour")

    def longest(folder):
        return max(r["t30"] for n, r in m.items() if n.startswith(folder + "/"))

    def shortest(folder):
        return min(r["t30"] for n, r in m.items() if n.startswith(folder + "/"))
    expect(longest("Rooms") < shortest("Halls"), f"rooms (up to {longest('Rooms'):.2f} s) decay faster than "
                                                  f"halls (from {shortest('Halls'):.2f} s)")
    expect(longest("Ambient") >= max(r["t30"] for n, r in m.items() if not n.startswith("Ambient/")),
           f"an ambient space is the longest ({longest('Ambient'):.2f} s)")
    return passed, failed


def main():
    return pa.run_command_line(measure, check)


if __name__ == "__main__":
    sys.exit(main())
