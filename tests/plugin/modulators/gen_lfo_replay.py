#!/usr/bin/env python3
"""Replays scripted sub-blocks of one LFO per mode from the published rules,
independently of the C++ code, and writes the value of every sub-block:

  fixtures/lfo_replay.txt, one record per line, fields split by TAB:
    <scenario> <sub-block> <value> [<more values>]

The C++ test (MLFOReplayTest.cpp) sets up the same scenarios and compares
within 1e-6. Every scenario runs at 48 kHz from a freshly initialised LFO
(phase 1, follower value 0, random clock 0) with the new-LFO settings
except where the scenario says otherwise; "project" is off in all modes, so
a mode's value m in 0..1 becomes clamp(2 m - 1, -1, 1), and no LFO
modulation is mixed in.

  normal_1hz         Normal, 1 Hz, sub-blocks of 32: the sine shape read at
                     frac(phase), phase += 32 / 48000 after each read.
  single_shot_end_1, MIDI reset with single shot, 10 Hz, the phase reset to
  single_shot_end_0  0 first: min(phase, end), end 1 with "SingleShotReset"
                     on, 8191/8192 with it off.
  steps_005          Random "Steps", smoothness 0.05, sub-blocks of 1024: the
                     clock x advances by n / (R / 2) after each read, the
                     value is Q(noise(floor x)) on five levels.
  wrap_65            Random "Smooth", smoothness 1, each target different,
                     65 targets with range mode 1 (target = v / 2 + 1/2):
                     targets 0, 1, 63, 64 (64 takes the value of 0).
  law_<L>_<min>_<max> Envelope, one channel, an instant follower (attack,
                     release, RMS length, hold 0), DC blocks of 32 at the
                     listed amplitudes: the sub-block maps the level of the
                     previous one by law L and the dB window min .. max
                     (top max(max, min + 1)).
  direct_midpoint    Envelope, "Direct", two channels with ramps: the
                     midpoint of the previous block's samples.
  maximize           Envelope, "Linear", maximize, two channels: power 1 / 2
                     when the sum of squares reaches 0.025, else 0.
  transient_basic,   Envelope, "Linear", an instant follower, one channel of
  transient_enhanced DC steps, transient modulation 1 with "Basic" (the
                     level becomes the transient measure m) and 0.5 with
                     "Enhanced" (the level blended with level x m in the log
                     domain): two running windows of 0.05 s, the ratio of
                     the second window's mean to its previous one, scaled
                     by R / 44100 and normalised by h = 0.003914884068869563;
                     the level is squared after the follower.
  pitch_points       The pitch detector's length for a rate and "FFT size":
                     the power of two nearest to rint(R 2^E / 48000).
  start_single,      MIDI Envelope (no audio input) with notes before the
  start_legato       sub-blocks of 480 samples; the ADSR model of
                     gen_adsr_expectations.py at attack 0.02, decay 0.01,
                     sustain 1, release 0.2, immediate release off.

numpy and the standard library; deterministic. With --check nothing is
written: the exit status says whether the committed fixture is what the
script writes.
"""

import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_adsr_expectations as adsr  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "lfo_replay.txt")
R = 48000.0
f32 = np.float32

# The sine shape, 8192 points in single precision and a guard point.
TABLE = np.sin(2.0 * np.pi * np.arange(8193) / 8192.0).astype(np.float32)
TABLE[8192] = TABLE[0]


def read_shape(p):
    """Linear interpolation in single precision between table points."""
    scaled = 8192.0 * p
    whole = math.trunc(scaled)
    i = int(whole) % 8192
    f = f32(scaled - whole)
    return float(TABLE[i] + (TABLE[i + 1] - TABLE[i]) * f)


def bipolar(m):
    return max(-1.0, min(2.0 * m - 1.0, 1.0))


def noise(a):
    h = (a * 0x7F902C850237D73D) % 2 ** 64
    return ((h ^ (h >> 19) ^ (h >> 37)) & 0xFFFF) / 65535.0


def quantise(r, s):
    q = max(np.rint(100 * s), 2) - 1
    return float(np.rint(r * q) / q)


def smooth(p0, p1, p2, p3, t, s):
    m1, m2 = (p2 - p0) / 2, (p3 - p1) / 2
    h00, h10, h01, h11 = 2 * t ** 3 - 3 * t ** 2 + 1, t ** 3 - 2 * t ** 2 + t, -2 * t ** 3 + 3 * t ** 2, t ** 3 - t ** 2
    c = h00 * p1 + h10 * m1 + h01 * p2 + h11 * m2
    line = p1 + (p2 - p1) * t
    return max(0.0, line + (c - line) * s)


def law(kind, x, lmin, lmax):
    top = max(lmax, lmin + 1.0)
    lo, hi = 10 ** (lmin / 20.0), 10 ** (top / 20.0)
    if kind == 0:
        return float(np.clip((x - lo) / (hi - lo), 0, 1))
    if kind == 1:
        return math.sqrt(float(np.clip((x - lo) / (hi - lo), 0, 1)))
    if kind == 2:
        return float(np.clip((20 * math.log10(min(max(x, lo), hi)) - lmin) / (top - lmin), 0, 1))
    return float(np.clip((x + lo) / (hi + lo), 0, 1))


def normal(frequency, blocks, n):
    phase, rows = 1.0, []
    for k in range(blocks):
        rows.append([read_shape(phase - math.floor(phase))])
        phase += n * (frequency / R)
    return rows


def single_shot(end):
    phase, rows = 0.0, []
    for k in range(200):
        rows.append([read_shape(max(0.0, min(phase, end)))])
        phase += 32 * (10.0 / R)
    return rows


def steps():
    clock, rows = 0.0, []
    for k in range(600):
        q = math.floor(max(0.0, clock))
        clock += 1024 / (R / 2.0)
        rows.append([bipolar(quantise(noise(q), 0.05))])
    return rows


def wrap():
    clock, rows = 0.0, []
    for k in range(100):
        x = max(0.0, clock)
        q = math.floor(x)
        t = x - q
        clock += 1024 / (R / 2.0)
        v = []
        for j in range(64):
            a = [(q + i + 256 * j) % 2 ** 64 for i in range(4)]
            v.append(bipolar(smooth(noise(a[0]), noise(a[1]), noise(a[2]), noise(a[3]), t, 1.0)))
        rows.append([0.5 * v[target % 64] + 0.5 for target in (0, 1, 63, 64)])
    return rows


AMPLITUDES = [0.0, 0.001, 0.0032, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9, 1.0,
              0.015, 0.0005, 0.25, 0.0105, 0.011, 0.0112]


def instant_level(samples_per_channel):
    """Sum of squares over channels, / channel count, square root; single
    precision as the detector's buffers."""
    c = len(samples_per_channel)
    power = np.zeros(len(samples_per_channel[0]), dtype=np.float32)
    for ch in samples_per_channel:
        a = np.asarray(ch, dtype=np.float32)
        power = (power + a * a).astype(np.float32)
    power = (power * f32(1.0 / c)).astype(np.float32)
    return float(np.sqrt(power)[-1])


def follower_laws(kind, lmin, lmax):
    mapped, rows = 0.0, []
    for a in AMPLITUDES:
        rows.append([bipolar(mapped)])
        mapped = law(kind, instant_level([[a] * 32]), lmin, lmax)
    return rows


def direct_blocks():
    """Per block: two channels, each a ramp from lo to hi over 32 samples."""
    return [((-0.3, 0.2), (0.1, 0.4)), ((0.0, 0.5), (0.05, 0.6)), ((-1.0, -0.5), (-0.8, -0.2)),
            ((0.2, 0.2), (0.2, 0.2)), ((-0.1, 0.9), (0.3, 1.0)), ((0.0, 0.01), (0.0, 0.02))]


def ramp(lo, hi):
    return (np.float32(lo) + (np.float32(hi) - np.float32(lo)) * np.arange(32, dtype=np.float32) / np.float32(31)
            ).astype(np.float32)


def direct():
    mapped, rows = 0.0, []
    for (a, b) in direct_blocks():
        rows.append([bipolar(mapped)])
        x = np.concatenate([ramp(*a), ramp(*b)])
        mid = 0.5 * (float(x.min()) + float(x.max()))
        mapped = law(3, mid, -50.0, 0.0)
    return rows


MAXIMIZE_BLOCKS = [(0.12, 0.11), (0.11, 0.11), (0.8, 0.0), (0.0, 0.1), (0.2, 0.2), (0.0, 0.0), (0.16, 0.0)]


def maximize():
    mapped, rows = 0.0, []
    threshold = f32(0.025)
    for a, b in MAXIMIZE_BLOCKS:
        rows.append([bipolar(mapped)])
        power = f32(f32(a) * f32(a)) + f32(f32(b) * f32(b))
        hit = f32(0.0) if power < threshold else f32(1.0)
        level = float(np.sqrt(f32(hit * f32(0.5))))
        mapped = law(0, level, -50.0, 0.0)
    return rows


TRANSIENT_STEPS = [0.0, 0.1, 0.1, 0.5, 0.5, 0.5, 0.05, 0.05, 0.3, 0.3, 0.3, 0.3, 1.0, 0.02, 0.02, 0.02, 0.6]


def normaliser(d):
    d2 = d * d
    return (((6571.60321045 * d2 + 1110.73858786) * d2 + 9.19609538838) * d2 + 0.01040297688 +
            ((-4340.17949486 * d2 - 139.423931897) * d2 - 0.354776623542) * d)


def transient(mode, amount, n=480):
    """Blocks of n samples at the listed DC levels; mode "Basic" or
    "Enhanced", amount the transient modulation."""
    length = int(0.05 * R)
    ring1, ring2 = np.zeros(length, dtype=np.float32), np.zeros(length, dtype=np.float32)
    p1 = p2 = 0
    s1 = s2 = 0.0
    scale = 1.0 / length
    rate_scale = R * 2.2675736961451248e-05
    h = normaliser(0.05)
    mapped, rows = 0.0, []
    for a in TRANSIENT_STEPS:
        rows.append([bipolar(mapped)])
        a32 = f32(a)
        level = f32(f32(a32 * a32) * f32(1.0))
        levels = np.full(n, level, dtype=np.float32)
        w = np.zeros(n, dtype=np.float32)
        for i in range(n):
            v = float(levels[i])
            s1 = s1 + v - float(ring1[p1])
            ring1[p1] = f32(v)
            p1 = (p1 + 1) % length
            mean = s1 * scale
            r = f32(math.sqrt(mean if mean > 0.0 else 0.0))
            nxt = s2 + float(r) - float(ring2[p2])
            ring2[p2] = r
            p2 = (p2 + 1) % length
            ratio = max(nxt * scale, 1e-8) / max(s2 * scale, 1e-8)
            ratio = max(ratio, 1.0 / ratio)
            m = min((ratio - 1.0) * rate_scale, h) / h
            w[i] = f32(v * m if mode == "Enhanced" else m)
            s2 = nxt
        if amount == 1.0:
            levels = np.maximum(w, f32(1e-4))
        else:
            levels = np.maximum(levels, f32(1e-4))
            logs = np.log(levels).astype(np.float32)
            wl = np.log(np.maximum(w, f32(1e-4))).astype(np.float32)
            logs = (logs * f32(1.0 - amount) + f32(0.0)).astype(np.float32)
            logs = (logs + wl * f32(amount)).astype(np.float32)
            levels = np.exp(logs).astype(np.float32)
        # The instant follower gives the root; squared again afterwards.
        out = np.sqrt(levels).astype(np.float32)
        out = (out * out).astype(np.float32)
        mapped = law(0, float(out[-1]), -50.0, 0.0)
    return rows


PITCH_CASES = [(32000.0, 12), (44100.0, 12), (48000.0, 12), (96000.0, 12), (48000.0, 8), (48000.0, 14),
               (44100.0, 10), (88200.0, 13), (192000.0, 14), (22050.0, 9)]


def pitch_points():
    rows = []
    for rate, e in PITCH_CASES:
        g = np.rint(rate * 2 ** e / 48000.0)
        h = 1
        while h < g:
            h *= 2
        m = g if g < 3 else (h if abs(h - g) < abs(h / 2 - g) else h / 2)
        rows.append([rate, e, m])
    return rows


# Notes before sub-blocks: (sub-block, on, notes held afterwards).
NOTES = [(2, True, 1), (5, True, 2), (8, False, 1), (40, False, 0)]


def envelope(action_on, action_off):
    p = dict(adsr.DEFAULTS)
    p.update({"Attack": 0.02, "Release": 0.2, "Sustain": 1.0})
    b = adsr.bounds(p, 0, R)
    voice = adsr.Voice(b, adsr.points(p, b), False)
    rows = []
    for k in range(80):
        for block, on, held in NOTES:
            if block != k:
                continue
            if on:
                if action_on == "Start single" and held == 1:
                    voice.start(0.0)
                elif action_on == "Start legato" and held > 1:
                    voice.start(0.0)
            else:
                if action_off == "Stop single" and held == 0:
                    voice.stop(0.0, 1)
                elif action_off == "Stop":
                    voice.stop(0.0, 1)
        e = min(max(voice.get(480.0), 0.0), 1.0)
        rows.append([bipolar(e)])
    return rows


def scenarios():
    out = [("normal_1hz", normal(1.0, 1600, 32)),
           ("single_shot_end_1", single_shot(1.0)),
           ("single_shot_end_0", single_shot(0.9998779296875)),
           ("steps_005", steps()),
           ("wrap_65", wrap())]
    for kind, name in [(0, "linear"), (1, "squared"), (2, "logarithmic")]:
        for lmin, lmax in [(-50.0, 0.0), (-40.0, -60.0)]:
            out.append(("law_%s_%d_%d" % (name, lmin, lmax), follower_laws(kind, lmin, lmax)))
    out += [("direct_midpoint", direct()), ("maximize", maximize()),
            ("transient_basic", transient("Basic", 1.0)), ("transient_enhanced", transient("Enhanced", 0.5)),
            ("pitch_points", pitch_points()),
            ("start_single", envelope("Start single", "Stop single")),
            ("start_legato", envelope("Start legato", "Stop"))]
    return out


def check_examples(rows):
    named = dict(rows)
    steps_levels = {round(r[0], 12) for r in named["steps_005"]}
    assert steps_levels <= {-1.0, -0.5, 0.0, 0.5, 1.0}, steps_levels
    assert len(steps_levels) >= 4
    # -40 / -60 dB: the top is -39 dB, so 0.0112 (-39 dB) and more give 1.
    assert law(2, 10 ** (-39 / 20.0), -40.0, -60.0) == 1.0
    assert [r[0] for r in named["maximize"]][1:3] == [bipolar(law(0, float(np.sqrt(f32(0.5))), -50.0, 0.0)),
                                                      -1.0]
    assert [r[2] for r in named["pitch_points"]][:4] == [2048, 4096, 4096, 8192]
    assert named["wrap_65"][0][3] == named["wrap_65"][0][0]


def text():
    rows = scenarios()
    check_examples(rows)
    lines = ["# Written by gen_lfo_replay.py; do not edit."]
    for name, values in rows:
        for k, v in enumerate(values):
            lines.append("%s\t%d\t%s" % (name, k, "\t".join("%.17g" % float(x) for x in v)))
    return "\n".join(lines) + "\n"


def main():
    out = text()
    if "--check" in sys.argv:
        with open(FIXTURE) as f:
            if f.read() != out:
                print("differs:", FIXTURE)
                return 1
        return 0
    with open(FIXTURE, "w") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
