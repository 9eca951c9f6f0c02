#!/usr/bin/env python3
"""Independent model of the reverb network's settings generator.

Writes fixtures/generator_golden.txt: for a table of generator settings and
requirement counts, the seed, delays, input and output coefficients and decay
factor of channels 0-3, each channel derived from the one before. The C++
test reads the file and must agree bit for bit.

    generator_oracle.py           rewrite the fixture
    generator_oracle.py --check   fail when the fixture differs
"""
import bisect
import functools
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "generator_golden.txt")
CHANNELS = 4


def first_primes(count):
    limit = 104730
    sieve = bytearray([1]) * limit
    sieve[0] = sieve[1] = 0
    for i in range(2, int(limit ** 0.5) + 1):
        if sieve[i]:
            sieve[i * i::i] = bytearray(len(range(i * i, limit, i)))
    primes = [i for i in range(limit) if sieve[i]]
    return primes[:count]


PRIMES = first_primes(10000)
assert PRIMES[1228] == 9973 and PRIMES[1229] == 10007 and PRIMES[9999] == 104729


class Draws:
    """The 48-bit linear congruential generator (drand48's constants)."""

    def __init__(self, state):
        self.state = state

    def raw(self):
        self.state = (self.state * 0x5DEECE66D + 11) % (1 << 48)
        x = (self.state >> 16) & 0xFFFFFFFF
        return 0 if x == 0xFFFFFFFF else x

    def unit(self):
        return self.raw() * 2.3283064370807974e-10

    def signed(self):
        return self.raw() * 4.656612874161595e-10 - 1.0


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def snap(h):
    if h > 10006:
        return h
    if h <= 2:
        return 2
    if h >= 9974:
        return 10007
    return PRIMES[bisect.bisect_left(PRIMES[:1229], h)]


def check_no_near_ties(values, key):
    keys = sorted(key(v) for v in values)
    for a, b in zip(keys, keys[1:]):
        if 0 < b - a <= 1e-10:
            raise SystemExit("near tie in a sorted list: the case is ambiguous, choose another")


def order(values, m, by_magnitude):
    if m == 0:
        return list(values)
    key = (lambda v: abs(v)) if by_magnitude else (lambda v: v)
    if by_magnitude:
        check_no_near_ties(values, key)

    def up(a, b):
        d = key(a) - key(b)
        return 1 if d > 1e-10 else (-1 if d < -1e-10 else 0)

    ascending = m <= 4
    sets = m if ascending else m - 4
    cmp = up if ascending else (lambda a, b: up(b, a))
    s = sorted(values, key=functools.cmp_to_key(cmp))
    n = len(s)
    d = n // sets
    if sets >= 2 and d >= 2:
        dealt = []
        for j in range(sets):
            dealt.extend(s[j + t * sets] for t in range(d))
        s = dealt + s[sets * d:]
    return s


def coefficients(g, k, prev, count, width, focus, m, constant):
    if count <= 0:
        return []
    if prev is not None and width < 1e-10:
        return list(prev)
    rng = Draws(((g["seed"] & 0xFFFFFFFF) ^ k ^ constant) & 0xFFFFFFFF)
    e = 2.0 ** focus
    out = []
    for _ in range(count):
        v = rng.signed()
        c = v ** e if v > 0 else -((-v) ** e)
        out.append(f32(max(-1.0, min(1.0, c))))
    out = order(out, m, True)
    if prev is not None and width < 0.9999999999:
        out = [f32((c - p) * width + p) for c, p in zip(out, prev)]
    return out


def delays(g, k, prev, n):
    if n <= 0:
        return []
    w = g["delayWidth"] ** 2
    e = 2.0 ** g["delayFocus"]
    rng = Draws((k ^ (g["seed"] & 0xFFFFFFFF)) & 0xFFFFFFFF)
    if prev is not None and w < 0.9999999999 and not g["channelsUnrelated"]:
        return [snap(round(2.0 ** (w * rng.signed()) * p)) for p in prev]
    scale = 1.0 if g["fixed48kHz"] else g["sampleRate"] * 2.0833333333333333e-05
    scale *= 2 * g["size"] + 0.05
    low = int(g["delayMin"] * 1229)
    high = int(g["delayMax"] * 1229)
    out = []
    for i in range(n):
        u = rng.unit()
        f = low + round(u ** e * (high - low))
        if i > 0 and f <= 9998:
            while f < 9999 and PRIMES[f] in out:
                f += 1
        q = PRIMES[f]
        out.append(snap(round(q * scale)) if abs(scale - 1) >= 1e-10 else q)
    out = order(out, g["delayOrder"], False)
    if prev is not None and w < 0.9999999999:
        out = [snap(round((d - p) * w + p)) for d, p in zip(out, prev)]
    return out


def generate(g, counts):
    delay_count, input_count, output_count = counts
    channels = []
    prev = None
    for ch in range(CHANNELS):
        k = 1024 * ch
        seed = ((k if g["channelSeedsUnrelated"] else 0) ^ (g["seed"] & 0xFFFFFFFF) ^ 0x0AAAAAAA) & 0xFFFFFFFF
        ins = coefficients(g, k, prev and prev["inputs"], input_count, g["inputWidth"], g["inputFocus"],
                           g["inputOrder"], 0x07777777)
        outs = coefficients(g, k, prev and prev["outputs"], output_count, g["outputWidth"], g["outputFocus"],
                            g["outputOrder"], 0x03333333)
        dls = delays(g, k, prev and prev["delays"], delay_count)
        decay = -6.907755278982137 / max(g["sampleRate"] * g["length"], 1.0)
        prev = {"seed": seed, "inputs": ins, "outputs": outs, "delays": dls, "decay": decay}
        channels.append(prev)
    return channels


BASE = {
    "channelsUnrelated": False, "channelSeedsUnrelated": False, "fixed48kHz": False, "complexity": 4,
    "length": 2.5, "sampleRate": 48000.0, "channels": CHANNELS, "size": 0.475, "seed": 12345,
    "delayFocus": 0.0, "inputFocus": 0.0, "outputFocus": 0.0, "delayWidth": 0.3, "inputWidth": 0.4,
    "outputWidth": 0.6, "delayMin": 0.05, "delayMax": 0.5, "delayOrder": 0, "inputOrder": 0, "outputOrder": 0,
}


def case(name, counts, **changes):
    g = dict(BASE)
    g.update(changes)
    return name, g, counts


CASES = [
    case("scale one at 48 kHz", (24, 12, 10)),
    case("44.1 kHz with focus", (16, 9, 11), sampleRate=44100.0, size=0.5, seed=-1, delayFocus=-1.0,
         inputFocus=1.0, outputFocus=-0.5, delayWidth=0.5, inputWidth=0.0, outputWidth=1.0),
    case("unrelated channels and seeds", (20, 8, 8), channelsUnrelated=True, channelSeedsUnrelated=True,
         sampleRate=96000.0, delayWidth=0.7, seed=987654321),
    case("fixed 48 kHz large room", (12, 6, 6), fixed48kHz=True, sampleRate=88200.0, size=1.0, seed=7,
         delayMin=0.0, delayMax=1.0, delayWidth=1.0, inputWidth=1.0, outputWidth=0.999),
    case("narrow range forces the walk", (40, 4, 4), delayMin=0.2, delayMax=0.22, seed=2024, length=0.01),
    case("tiny rescale", (10, 5, 5), sampleRate=48000.0, size=0.47500000001, seed=31337),
] + [
    case("orders %d %d %d" % (m, (m + 3) % 9, (m + 6) % 9), (13, 14, 17), seed=1000 + m, sampleRate=32000.0,
         delayOrder=m, inputOrder=(m + 3) % 9, outputOrder=(m + 6) % 9, delayWidth=0.45,
         channelsUnrelated=(m % 2 == 1))
    for m in range(9)
]


def f32_hex(x):
    return "%08x" % struct.unpack("<I", struct.pack("<f", x))[0]


def render():
    lines = ["# Written by generator_oracle.py; do not edit."]
    for name, g, counts in CASES:
        lines.append("case " + name)
        lines.append("settings " + " ".join("%s=%s" % (key, repr(int(v) if isinstance(v, bool) else v))
                                             for key, v in g.items()))
        lines.append("counts %d %d %d" % counts)
        for ch, c in enumerate(generate(g, counts)):
            lines.append("channel %d seed %d decay %r" % (ch, c["seed"], c["decay"]))
            lines.append("delays " + " ".join(str(d) for d in c["delays"]))
            lines.append("inputs " + " ".join(f32_hex(v) for v in c["inputs"]))
            lines.append("outputs " + " ".join(f32_hex(v) for v in c["outputs"]))
    lines.append("end")
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv:
        with open(FIXTURE) as f:
            if f.read() != text:
                print("fixtures/generator_golden.txt is not what generator_oracle.py writes")
                return 1
        print("1 passed, 0 failed")
        return 0
    with open(FIXTURE, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
