#!/usr/bin/env python3
"""Writes the expected texts, curve values and list mappings of the value objects.

The expectations come from the closed forms and the C printf formats the value texts
are defined by, computed independently of the C++ code:

  fixtures/value_texts.txt    kind <TAB> input <TAB> expected text (UTF-8)
  fixtures/value_curves.txt   curve <TAB> minimum <TAB> maximum <TAB> input <TAB> expected
  fixtures/list_mappings.txt  direction <TAB> item count <TAB> input <TAB> expected

Python 3 standard library only. Inputs and expected numbers are written with repr (shortest round trip). Python's
math.exp and math.log call the C library, so exponentials and logarithms match the
ones the C++ code calls. Run from anywhere; the output is deterministic:
    python3 tests/plugin/values/gen_value_expectations.py
With --check nothing is written: the exit status says whether the committed
fixtures are what the script writes.
"""

import math
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")

DEGREE = "\u00b0"
DECIBELS_PER_NEPER = 8.685889638065037  # 20 / ln 10
LN10_OVER_20 = 0.11512925464970228
LN10 = 2.302585092994046


def single(x):
    """x rounded to single precision (to nearest, ties to even) and widened back."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def fixed(x, decimals):
    """The fixed-point text of the kernel: 0 decimals rounds half to even as an
    integer; 1 to 9 decimals print magnitudes below 1e-6 as 0."""
    if decimals == 0:
        return str(round(x))
    if abs(x) < 1e-6:
        x = 0.0
    return "%.*f" % (decimals, x)


def general(x, digits):
    return "%.*g" % (digits, x)


def plus(x):
    return "+" if x > 1e-10 else ""


def percents(p):
    return fixed(p * 100, 1 if abs(p) >= 0.01 else 2) + "%"


def time_ms(t):
    a = abs(t)
    if a < 1e-10:
        return "0 ms"
    if a < 0.0001:
        return fixed(t * 1000, 3) + " ms"
    if a < 0.001:
        return fixed(t * 1000, 2) + " ms"
    if a < 0.01:
        return fixed(t * 1000, 1) + " ms"
    return "%d ms" % round(t * 1000)


def frequency(f):
    a = abs(f)
    if a < 9.9999e-6:
        return "0 Hz"
    if a >= 9999.9999999999:
        return fixed(f / 1000, 1) + " kHz"
    if a >= 999.9999999999:
        return "%d Hz" % round(f)
    if a >= 99.9999999999:
        return fixed(f, 1) + " Hz"
    if a >= 9.9999999999:
        return fixed(f, 2) + " Hz"
    if a >= 0.9999999999:
        return fixed(f, 3) + " Hz"
    return fixed(f, 4) + " Hz"


def volume(a):
    if not a >= 1e-10:
        return "silence"
    level = math.log(a) * DECIBELS_PER_NEPER
    return fixed(level, 1 if abs(level) >= 10 else 2) + " dB"


def panorama(p):
    p = single(p)
    if p >= 1e-10:
        return "%d%% right" % round(p * 100)
    if p <= -1e-10:
        return "%d%% left" % round(-p * 100)
    return "center"


def phase(t):
    if abs(t) >= 1e-10:
        return "%d%s (%s%%)" % (round(360 * t), DEGREE, fixed(t * 100, 1))
    return "0%s (0%%)" % DEGREE


def dry_wet(v):
    return "%d%% wet, %d%% dry" % (round(min(v, 1.0) * 100), round(min(2.0 - v, 1.0) * 100))


def gain(v):
    return plus(v) + fixed(v, 2) + " dB"


def pitch(v):
    if abs(v) < 1e-10:
        return "0"
    return plus(v) + fixed(v, 2)


def power_of_ten(v):
    return math.exp(v * LN10)


# --------------------------------------------------------------------------
# inputs

rng = random.Random(20240611)


def spread(count, low, high):
    """Log-uniform magnitudes with both signs."""
    out = []
    for _ in range(count):
        m = math.exp(rng.uniform(math.log(low), math.log(high)))
        out.append(m if rng.random() < 0.7 else -m)
    return out


EDGES = [0.0, 1e-12, 1e-11, 1e-10, 2e-10, 1e-9, 4e-7, 9.99e-7, 1e-6, 1.5e-6, 4e-5, 5.5e-5, 9.9e-5, 0.0001,
         0.00055, 0.00099, 0.001, 0.0025, 0.005, 0.0055, 0.00999, 0.01, 0.015, 0.0625, 0.1, 0.125, 0.25, 0.3,
         0.5, 0.75, 0.9999, 1.0, 1.5, 2.0, 2.5, 9.99995, 10.0, 12.5, 99.99995, 100.0, 440.0, 999.4999, 999.5,
         999.99999999995, 1000.0, 1500.0, 9999.95, 9999.99999999995, 12500.0, 20000.0, 123456.789]
VALUES = sorted(set(EDGES + [-x for x in EDGES if x != 0.0] + spread(300, 1e-12, 1e6)))
UNIT_VALUES = sorted(set([x for x in EDGES if x <= 2.5] + [-x for x in EDGES if 0 < x <= 2.5] +
                         spread(200, 1e-6, 2.5)))
RATIOS = sorted(set([0.0, 1e-10, 2e-10, 1e-6, 0.001, 0.01, 0.1, 0.25, 1 / 3, 0.5, 2 / 3, 0.75, 0.9, 0.99, 0.999,
                     0.9999, 1.0] + [rng.random() for _ in range(100)]))


def texts():
    rows = []

    def add(kind, inputs, function):
        for x in inputs:
            rows.append((kind, repr(float(x)), function(x)))

    add("double.storage", VALUES, lambda x: general(x, 10))
    add("double.display", VALUES, lambda x: fixed(x, 4))
    add("float.storage", VALUES, lambda x: fixed(single(x), 8))
    add("float.display", VALUES, lambda x: fixed(single(x), 4))
    add("percents", VALUES, percents)
    add("percentsf", VALUES, lambda x: percents(single(x)))
    add("drywet", UNIT_VALUES, dry_wet)
    add("degrees", VALUES, phase)
    add("double2", VALUES, lambda x: fixed(x, 2))
    add("double4", VALUES, lambda x: fixed(x, 4))
    add("gain", VALUES, gain)
    add("volume", [x for x in VALUES if x >= 0], volume)
    add("volumesqr", [x for x in VALUES if x >= 0], lambda x: volume(x * x))
    add("panorama", UNIT_VALUES, panorama)
    add("time", VALUES, time_ms)
    add("tempo", VALUES, lambda x: fixed(x, 4) + " bpm")
    add("frequency", VALUES, frequency)
    add("frequencylog", [x for x in VALUES if abs(x) < 300], lambda x: frequency(power_of_ten(x)))
    add("pitch", VALUES, pitch)

    integers = sorted(set([0, 1, 2, 3, 9, 10, 31, 32, 33, 100, 1000, 123456, 2147483646, -1, -2, -3, -31, -32,
                           -33, -1000, -2147483647] + [rng.randrange(-100000, 100000) for _ in range(60)]))
    add("intsigned", integers, lambda n: ("+" if n >= 1 else "") + str(int(n)))
    add("plus1", integers, lambda n: str(int(n) + 1))
    add("pow2", integers, lambda n: str(2 ** (int(n) % 32)))

    # Texts of ratios through curves: the text of minimum + span * curve(r).
    add("ratio.percents.power11.2", RATIOS, lambda r: percents(bipolar_back(r, 2)))
    add("ratio.time.power4", RATIOS, lambda r: time_ms(0.0 + 2.0 * power(r, 4)))
    add("ratio.frequency.log", RATIOS, lambda r: frequency(log_back(r, 20.0, 20000.0)))
    add("ratio.frequencylog", RATIOS,
        lambda r: frequency(power_of_ten(1.3010299956639813 + (4.301029995663981 - 1.3010299956639813) * r)))
    add("ratio.volumesqr.power2", RATIOS, lambda r: volume(power(r, 2) * power(r, 2)))
    return rows


# --------------------------------------------------------------------------
# curves


def power(x, n):
    if n == 2:
        return x * x
    s = x * x
    return s * s


def root(x, n):
    return math.sqrt(x) if n == 2 else math.sqrt(math.sqrt(x))


def bipolar_back(r, n):
    y = 2.0 * r - 1.0
    if y == 0.0:
        return 0.5
    m = power(abs(y), n)
    return 0.5 + 0.5 * m if y > 0 else 0.5 - 0.5 * m


def bipolar_root(x, n):
    y = 2.0 * x - 1.0
    if y == 0.0:
        return 0.5
    m = root(abs(y), n)
    return 0.5 + 0.5 * m if y > 0 else 0.5 - 0.5 * m


def log_back(r, low, high):
    a, b = math.log(low), math.log(high)
    return math.exp(a + r * (b - a))


def unit(x):
    return 0.0 if not x > 0 else (x if x < 1 else 1.0)


CURVES = {
    "power2": (lambda r: power(r, 2), lambda x: root(x, 2)),
    "power4": (lambda r: power(r, 4), lambda x: root(x, 4)),
    "power11.2": (lambda r: bipolar_back(r, 2), lambda x: bipolar_root(x, 2)),
    "power11.4": (lambda r: bipolar_back(r, 4), lambda x: bipolar_root(x, 4)),
    "sqr": (lambda r: r * r, lambda x: math.sqrt(x) if x > 0 else 0.0),
}

RANGES = [(0.0, 1.0), (0.0, 1000.0), (-1.0, 1.0), (20.0, 20000.0), (-24.0, 6.0)]
LOG_RANGES = [(20.0, 20000.0), (0.001, 10.0), (400.0, 480.0)]


def curves():
    rows = []
    for name, (back, forth) in CURVES.items():
        for low, high in RANGES:
            span = high - low
            for r in RATIOS:
                rows.append((name, low, high, r, low + span * back(r)))
            for r in RATIOS:
                v = low + span * r
                rows.append((name + ".inverse", low, high, v, forth(unit((v - low) / span))))
    for low, high in LOG_RANGES:
        a, b = math.log(low), math.log(high)
        for r in RATIOS + [-0.5, 1.5]:
            rows.append(("log", low, high, r, math.exp(a + r * (b - a))))
        for v in [low * 0.1, low, math.sqrt(low * high), high, high * 10] + [low + (high - low) * r for r in RATIOS]:
            rows.append(("log.inverse", low, high, v, (math.log(v) - a) / (b - a)))
    return rows


# --------------------------------------------------------------------------
# lists


def lists():
    rows = []
    for n in range(1, 8):
        ratios = set(RATIOS)
        for k in range(n + 1):
            ratios.add(k / n)  # cell boundaries: ties go to the even neighbour
        for r in sorted(ratios):
            j = round(n * r - 0.5)
            rows.append(("ratio", n, repr(r), str(max(0, min(j, n - 1)))))
        for k in range(n):
            rows.append(("index", n, str(k), repr(k / (n - 1) if n > 1 else 0.0)))
    return rows


def render(header, rows):
    lines = ["# Written by gen_value_expectations.py; do not edit.", "# " + header]
    for row in rows:
        lines.append("\t".join(c if isinstance(c, str) else repr(c) for c in row))
    return "\n".join(lines) + "\n"


def main():
    outputs = {
        "value_texts.txt": render("kind, input, expected text", texts()),
        "value_curves.txt": render("curve, minimum, maximum, input, expected", curves()),
        "list_mappings.txt": render("direction, item count, input, expected", lists()),
    }
    check = "--check" in sys.argv[1:]
    stale = []
    for name, text in outputs.items():
        path = os.path.join(FIXTURES, name)
        if check:
            try:
                with open(path, encoding="utf-8", newline="") as existing:
                    if existing.read() != text:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        os.makedirs(FIXTURES, exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    for name in stale:
        print("fixture out of date: " + name + " (run gen_value_expectations.py)")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
