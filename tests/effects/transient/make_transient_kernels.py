#!/usr/bin/env python3
"""Writes fixtures/transient_kernels.txt: what the transient shaper's block
kernel writes for every one of its 216 flag combinations, and what whole
blocks (detector, kernel, output gain) write for a few settings, over one
two-channel signal table (silence, a step, bursts; a sine sweep with a
moving amplitude).

The model is written from the shaper's rules, independently of the C++
code. The derived constants come from make_transient_constants.py (the
module's settings at 4 kHz, so that the 5 ms stages are 40 and 20 samples
long and the table stays short). Per channel and sample, in double
precision over single-precision buffers:

  - first stage: a one-pole smoother s = w p + b s (b = e^(-1/N), w = 1 - b,
    N the stage length) with R = sqrt(s), or a window over the last N
    powers (ring of floats, running sum in double, mean = sum / N) with
    R = sqrt(max(mean, 0));
  - second stage: the smoother over R, or a window over float(R); the level
    E = max(level, 1e-8); the previous level P starts from the stored
    state, floored the same way;
  - difference law: o = (E - P) k; attack o >= 0: g = 1 + min(o, 1) PA;
    sustain g = max(0, 1 - o PS) (the gain stops at 0);
  - ratio law: r = E / P, u = (r - 1) k + 1; attack r > 1:
    g = min(u, U)^PA, or with the curve exp(T(ln min(u, U) PA TIS) TOS),
    T the piecewise-linear curve through the points below; sustain
    g = max(u, M)^PS; an inactive side has g = 1;
  - outputs: "Normal" x g, "Difference" (g - 1) x, "Transients" x min(o, 1)
    (difference law) or x (min(u, U) - 1) / (U - 1) on attacks and 0
    (ratio law), all rounded to float;
  - saturation ("Normal"): an attack sample puts float(g - 1) x (the
    difference law's g - 1 as min(o, 1) PA) into the attack part and x into
    the dry part and writes 0; after the channel the attack part goes
    through the anti-aliased "Clip 2" curve (t = 3 x, antiderivative
    t^2/18 - 4.394449155 + 4/3 ln(9 t^2 + 27) for |x| <= 1, else
    |t| - 0.651607518834374, divided differences over steps above 1e-10,
    scaled by the normalised output gain, blended by the amount) and
    output = (dry + saturated) + output, in float;
  - the detector of a whole block: x^2, or linked by the amount L over N
    channels: L < 1e-5 own squares; L > 0.99999 the mean (sum of squares
    times float(1/N)); otherwise float((1 - L) + L/N) x_c^2 plus
    float(L/N) x_k^2 for every other channel in channel order;
  - the output gain: float(e^(dB ln 10 / 20) float(compensation)) times
    every sample.

Layout ('#' lines are comments):
  settings <fs> <resolution> <attack dB> <sustain dB> <saturation>
  curve <x0> <y0> <x1> <y1> ...
  input <channel> <samples...>
  kernel <OutputMode> <Saturate> <LevelIndependent> <WindowedPower> <WindowedLevel> <Transform>
         <AttackActive> <SustainActive> <output id>          (one line)
  block <name> <output id> <key>=<value>...
  output <id> <channel> <samples...>

    /usr/bin/python3 tests/effects/transient/make_transient_kernels.py
With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.
"""

import math
import os
import sys

import numpy as np
sys.dont_write_bytecode = True  # the source tree stays free of byte code
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
sys.path.insert(0, HERE)
from fixture_file import write_or_check  # noqa: E402
from make_transient_constants import derive, DB_TO_LOG  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "transient_kernels.txt")

FS = 4000.0
RESOLUTION = 0.005
ATTACK = 6.0
SUSTAIN = -6.0
SATURATION = 0.6
CURVE = [(0.0, 0.0), (0.4, 0.7), (1.0, 1.0)]
LENGTH = 160
f32 = np.float32


def signals():
    i = np.arange(LENGTH, dtype=np.float64)
    a = np.zeros(LENGTH)
    a[16:56] = 0.5
    for k in range(3):
        start = 80 + 26 * k
        j = np.arange(12, dtype=np.float64)
        a[start:start + 12] = 0.8 * np.sin(2.0 * np.pi * 500.0 * j / FS + 0.3)
    frequency = 100.0 + 1400.0 * i / LENGTH
    phase = 2.0 * np.pi * np.cumsum(frequency) / FS
    envelope = 0.05 + 0.85 * (0.5 - 0.5 * np.cos(2.0 * np.pi * i / 80.0))
    b = envelope * np.sin(phase)
    return [a.astype(np.float32), b.astype(np.float32)]


def curve(s):
    points = CURVE
    if s < points[0][0]:
        return points[0][1]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if s < x1:
            return y0 + (s - x0) * (y1 - y0) / (x1 - x0)
    return points[-1][1]


class Smoother:
    def __init__(self, length):
        self.feedback = math.exp(-1.0 / length) if abs(length) >= 1e-10 else 0.0
        self.input = 1.0 - self.feedback if abs(length) >= 1e-10 else 1.0
        self.state = 0.0

    def step(self, v):
        self.state = self.input * v + self.feedback * self.state
        return self.state

    def current(self):
        return self.state


class Window:
    def __init__(self, length):
        self.length = max(1, int(length)) if length >= 1.0 else 1
        self.ring = [0.0] * self.length
        self.position = 0
        self.sum = 0.0
        self.scale = 1.0 / self.length

    def push(self, v):
        old = self.ring[self.position]
        self.ring[self.position] = v
        self.sum = (self.sum - old) + v
        self.position = (self.position + 1) % self.length
        return self.sum * self.scale

    def current(self):
        return self.sum * self.scale


class Clip2:
    """The anti-aliased, normalised "Clip 2" curve with its blend."""

    def __init__(self, amount):
        self.amount = float(f32(amount))
        input_scale = f32(1.0) * f32(3.0)
        output_scale = f32(1.0) * f32(0.33333334)
        t = input_scale * f32(1.0)
        t2 = t * t
        end = output_scale * (t * (t2 + f32(27.0)) / (f32(9.0) * t2 + f32(27.0)))
        self.gain = (f32(1.0) / (f32(0.0) + end)) * output_scale
        self.t = self.f = self.y = 0.0

    def run(self, samples):
        out = []
        for x in samples:
            t = 3.0 * x
            if abs(x) <= 1.0:
                f = t * t * 0.05555555555555555 - 4.394449155 + 1.3333333333333333 * math.log(9.0 * t * t + 27.0)
            else:
                f = abs(t) - 0.651607518834374
            step = t - self.t
            y = (f - self.f) / step if abs(step) > 1e-10 else self.y
            self.t, self.f, self.y = t, f, y
            s = f32(f32(y) * self.gain)
            d = f32(s - f32(x))
            out.append(float(f32(f32(x) + f32(f32(self.amount) * d))))
        return out


class Voice:
    def __init__(self, v, channels):
        self.power_smoothers = [Smoother(v["psl"]) for _ in range(channels)]
        self.level_smoothers = [Smoother(v["lsl"]) for _ in range(channels)]
        self.power_windows = [Window(v["psl"]) for _ in range(channels)]
        self.level_windows = [Window(v["lsl"]) for _ in range(channels)]
        self.saturators = [None] * channels


def kernel(flags, v, voice, inputs, detectors, amount):
    om, sat, li, wp, wl, tr, aa, sa = flags
    k = float(v["sens"])
    pa = float(v["af"])
    ps = float(v["sf"])
    ceiling = float(v["ac"])
    floor = float(v["sfl"]) if v["sfl"] is not None else 0.0
    curve_in = pa * float(v["tis"]) if v["tis"] is not None else 0.0
    curve_out = float(v["tos"]) if v["tos"] is not None else 0.0
    outputs = []
    for c, (x, power) in enumerate(zip(inputs, detectors)):
        first = voice.power_windows[c] if wp else voice.power_smoothers[c]
        second = voice.level_windows[c] if wl else voice.level_smoothers[c]
        previous = max(second.current(), 1e-8)
        y = [0.0] * len(x)
        attack = [0.0] * len(x)
        dry = [0.0] * len(x)
        for j in range(len(x)):
            p = float(power[j])
            amplitude = math.sqrt(max(first.push(p), 0.0)) if wp else math.sqrt(first.step(p))
            level = second.push(float(f32(amplitude))) if wl else second.step(amplitude)
            e = max(level, 1e-8)
            xs = float(x[j])
            split = None
            if not li:
                o = (e - previous) * k
                if om == 2:
                    y[j] = xs * min(o, 1.0)
                elif o >= 0.0:
                    added = min(o, 1.0) * pa
                    g = 1.0 + added
                    split = added
                else:
                    g = max(0.0, 1.0 - o * ps)
            else:
                r = e / previous
                u = (r - 1.0) * k + 1.0
                if r > 1.0:
                    if om == 2:
                        y[j] = xs * (min(u, ceiling) - 1.0) * (1.0 / (ceiling - 1.0))
                    else:
                        g = 1.0
                        if tr:
                            position = math.log(min(u, ceiling)) * curve_in
                            shape = curve(abs(position))
                            g = math.exp((shape if position >= 0.0 else -shape) * curve_out)
                        elif aa:
                            g = math.pow(min(u, ceiling), pa)
                        split = g - 1.0
                else:
                    if om == 2:
                        y[j] = 0.0
                    else:
                        g = math.pow(max(u, floor), ps) if sa else 1.0
            if om != 2:
                if split is not None and sat and om == 0:
                    attack[j] = float(f32(f32(split) * f32(xs)))
                    dry[j] = xs
                    y[j] = 0.0
                else:
                    y[j] = (g - 1.0) * xs if om == 1 else xs * g
            y[j] = float(f32(y[j]))
            previous = e
        if sat:
            if voice.saturators[c] is None:
                voice.saturators[c] = Clip2(amount)
            shaped = voice.saturators[c].run(attack)
            y = [float(f32(f32(f32(d) + f32(s)) + f32(o))) for d, s, o in zip(dry, shaped, y)]
        outputs.append(y)
    return outputs


def squares(inputs):
    return [[float(f32(f32(s) * f32(s))) for s in x] for x in inputs]


def linked_detector(sources, link):
    n = len(sources)
    if link < 1e-5 or n <= 1:
        return squares(sources)
    if link > 0.99999:
        mean = f32(1.0 / n)
        d = [f32(s) * f32(s) for s in sources[0]]
        for c in range(1, n):
            d = [f32(f32(f32(s) * f32(s)) + a) for s, a in zip(sources[c], d)]
        d = [float(f32(a * mean)) for a in d]
        return [d] * n
    share = link / n
    own = f32((1.0 - link) + share)
    cross = f32(share)
    out = []
    for c in range(n):
        d = [f32(f32(f32(s) * own) * f32(s)) for s in sources[c]]
        for kk in range(n):
            if kk != c:
                d = [f32(f32(f32(f32(s) * cross) * f32(s)) + a) for s, a in zip(sources[kk], d)]
        out.append([float(a) for a in d])
    return out


def mode_of(wp, wl):
    return 1 if wp else (2 if wl else 0)


def combinations():
    for om in range(3):
        for sat in range(2):
            for li in range(2):
                for wp, wl in ((0, 0), (1, 1), (0, 1)):
                    for tr, aa in ((0, 0), (0, 1), (1, 1)):
                        for sa in range(2):
                            yield (om, sat, li, wp, wl, tr, aa, sa)


# Whole blocks: detector link, side chain, saturation, the output gain.
BLOCKS = [
    ("HalfLinkedRatioLaw", dict(link=0.5, li=1, mode=1, attack=6.0, sustain=-6.0, output=0, saturation=0.0)),
    ("FullyLinkedDifferenceLaw", dict(link=1.0, li=0, mode=2, attack=6.0, sustain=-6.0, output=1, saturation=0.0)),
    ("SideChainSaturated", dict(link=0.0, li=1, mode=0, attack=9.0, sustain=-3.0, output=0, saturation=0.6,
                                sidechain=1)),
    ("CompensatedOutputGain", dict(link=0.25, li=0, mode=1, attack=6.0, sustain=3.0, output=0, saturation=0.0,
                                   compensation=1, gain=-3.0)),
]


def block(settings, inputs):
    li = settings["li"]
    mode = settings["mode"]
    v = derive(FS, 0, 0, mode, RESOLUTION, settings["attack"], settings["sustain"], li,
               settings.get("compensation", 0), settings["output"])
    flags = (settings["output"], int(f32(settings["saturation"]) > f32(1e-8)), li, int(mode == 1), int(mode != 0),
             0, int(v["aa"]), int(v["sa"]))
    sources = inputs[::-1] if settings.get("sidechain") else inputs
    detectors = linked_detector(sources, settings["link"])
    out = kernel(flags, v, Voice(v, len(inputs)), inputs, detectors, settings["saturation"])
    factor = f32(math.exp(settings.get("gain", 0.0) * DB_TO_LOG) * float(f32(v["comp"])))
    if abs(float(factor) - 1.0) >= 1e-10:
        out = [[float(f32(f32(s) * factor)) for s in y] for y in out]
    return out


def text(values):
    return " ".join(str(f32(s)) for s in values)


def main():
    inputs = signals()
    lines = ["# What the transient shaper's kernels and blocks write; written by make_transient_kernels.py.",
             "settings %r %r %r %r %r" % (FS, RESOLUTION, ATTACK, SUSTAIN, SATURATION),
             "curve " + " ".join("%r %r" % p for p in CURVE)]
    for c, x in enumerate(inputs):
        lines.append("input %d %s" % (c, text(x)))
    outputs = {}
    ordered = []

    def record(out):
        key = tuple(tuple(y) for y in out)
        if key not in outputs:
            outputs[key] = len(outputs)
            ordered.append(out)
        return outputs[key]

    detectors = squares(inputs)
    for flags in combinations():
        om, sat, li, wp, wl, tr, aa, sa = flags
        v = derive(FS, 0, 0, mode_of(wp, wl), RESOLUTION, ATTACK, SUSTAIN, li, 0, om)
        out = kernel(flags, v, Voice(v, len(inputs)), inputs, detectors, SATURATION)
        lines.append("kernel " + " ".join(str(f) for f in flags) + " %d" % record(out))
    for name, settings in BLOCKS:
        fields = " ".join("%s=%r" % item for item in sorted(settings.items()))
        lines.append("block %s %d %s" % (name, record(block(settings, inputs)), fields))
    for i, out in enumerate(ordered):
        for c, y in enumerate(out):
            lines.append("output %d %d %s" % (i, c, text(y)))
    return write_or_check(FIXTURE, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
