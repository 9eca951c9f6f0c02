#!/usr/bin/env python3
"""Writes the expected numbers of the ADSR envelope model, computed from the
envelope rules independently of the C++ code:

  fixtures/adsr_expectations.txt, one record per line, fields split by TAB:
    quantize  <mode> <seconds> <tempo> <expected seconds>
    bounds    <case> <S0> <S1> <S2> <S3> <S4> <S5>
    points    <case> <x0> <y0> <x1> <y1> ...
    step      <sync index> <tempo> <sample rate> <cycles per sample>
    trace     <scenario> <op> <argument> <argument> <expected level or ->

Cases set the settings that differ from the defaults ("name=value,...").
Traces run over curves with curvature 0 and no smoothing, so the reference
curve is the straight line between the stage points. The documented examples
are asserted before anything is written.

Python 3 standard library only; deterministic. With --check nothing is written:
the exit status says whether the committed fixture is what the script writes.
"""

import math
import os
import sys
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "adsr_expectations.txt")

DEFAULTS = {
    "Delay": 0.0, "Attack": 0.01, "Hold": 0.0, "Decay": 0.01, "Release": 0.05, "TremoloFadeIn": 0.0,
    "Sustain": 0.5, "Smoothing": 0.0, "HoldLevel": 1.0, "Tremolo": 0.0, "AttackShape": 0.0,
    "DecayShape": 0.0, "ReleaseShape": 0.0, "TremoloRate": math.log10(6.0),
}
SYNC_NAMES = ["Off", "Straight", "Straight & Triplets (4)", "Straight & Triplets (8)",
              "Straight & Triplets (16)", "1/16", "1/8", "1/4"]
LENGTH_VALUES = [0.03125, 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0]


def power_of_two(t, unit):
    if not t > 0.0:
        return 0.0
    m = unit
    while t < m:
        m *= 0.5
    while t - 1e-10 > m:
        m *= 2.0
    return m


def quantize(mode, t, tempo):
    if mode == 0:
        return t
    beat = 60.0 / tempo
    if mode == 1:
        return power_of_two(t, beat)
    if mode in (2, 3, 4):
        tri = beat * 4.0 / 3.0 / (1 << (mode - 2))
        if t > tri + 1e-10:
            return power_of_two(t, beat)
        if t - 1e-10 > tri / 2.0:
            return tri
        return power_of_two(t, tri / 2.0)
    grid = {5: beat / 4.0, 6: beat / 2.0, 7: beat}[mode]
    return math.ceil(t / grid) * grid


def settings(case):
    p = dict(DEFAULTS)
    sync = 0
    if case != "defaults":
        for item in case.split(","):
            key, value = item.split("=")
            if key == "sync":
                sync = int(value)
            else:
                p[key] = float(value)
    return p, sync


def bounds(p, sync, sr, tempo=120.0):
    q = lambda t: quantize(sync, t, tempo)
    s0 = q(p["Delay"]) * sr
    s1 = s0 + q(p["Attack"]) * sr
    hold = max(q(p["Attack"]) * sr * 0.001, q(p["Hold"]) * sr) if p["Hold"] > 1e-10 else 0.0
    s2 = s1 + hold
    s3 = max(s2 + q(p["Decay"]) * sr, 1.0)
    s4 = s3 + q(0.05) * sr
    s5 = s4 + q(p["Release"]) * sr
    return [s0, s1, s2, s3, s4, s5]


def points(p, b):
    s0, s1, s2, s3, s4, s5 = b
    out = [(0.0, 0.0)]
    if s0 > 0.0:
        out.append((s0, 0.0))
    out.append((s1, 1.0))
    if s1 < s2 - 1e-10:
        out.append((s2, p["HoldLevel"]))
    if abs(p["Sustain"] - 1.0) >= 1e-10 or abs(p["HoldLevel"] - 1.0) >= 1e-10:
        out.append((s3, p["Sustain"]))
    out.append((s4 - 1e-10, p["Sustain"]))
    if p["Sustain"] < 1e-5:
        out.append((s4, 0.5))
    out.append((s5, 0.0))
    return out


def linear(pts, x):
    if x < pts[0][0]:
        return pts[0][1]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x0 <= x < x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return pts[-1][1]


class Voice:
    """The running envelope without tremolo (depth 0)."""

    def __init__(self, b, pts, immediate_release):
        self.b, self.pts, self.immediate_release = b, pts, immediate_release
        self.time, self.released, self.pending, self.finished = -1e50, False, False, False
        self.countdown, self.scale = 1e50, 1.0

    def get(self, dt):
        s0, s1, s2, s3, s4, s5 = self.b
        if self.time < 0.0:
            self.time += dt
            return 0.0
        v = linear(self.pts, self.time)
        if self.released:
            self.time += dt
            return self.scale * v
        if self.time < s3:
            self.time = min(self.time + dt, s4)
        if self.pending:
            self.countdown -= dt
            if not self.countdown >= 0.0:
                self.released, self.time = True, s4
                u = linear(self.pts, s4)
                self.scale = v / u if u > 1e-5 else 1.0
        return v

    def start(self, offset):
        s0, s1, s2, s3, s4, s5 = self.b
        p = self.time
        if s0 >= 1.0 or self.finished or p <= -1e10 or p >= s5:
            g = -offset
        elif p >= s2:
            g = s0 + (s1 - s0) * self.get(0.0)
        else:
            g = max(-offset, p)
        self.released = self.pending = self.finished = False
        self.countdown, self.scale, self.time = 1e50, 1.0, g

    def stop(self, offset, immediate):
        s3, s5 = self.b[3], self.b[5]
        if self.released or self.pending or self.finished:
            return
        if self.time <= -1e10 or self.time >= s5:
            self.finished = True
            return
        self.pending = True
        self.countdown = offset if immediate and self.immediate_release else offset + max(0.0, s3 - self.time)


# Scenarios at 1000 Hz (times in samples = milliseconds); each is a case
# and a list of operations: ("start", offset), ("stop", offset, immediate),
# ("get", dt), ("time",) reads the position.
SR = 1000.0
SCENARIOS = {
    "fresh": ("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.6", [
        ("start", 0), ("time",), ("get", 0), ("get", 50), ("get", 50), ("get", 50), ("get", 50), ("get", 500),
        ("time",), ("get", 10), ("time",)]),
    "delayed": ("Delay=0.05,Attack=0.1,Decay=0.1,Release=0.2", [
        ("start", 3), ("time",), ("get", 2), ("get", 2), ("time",), ("get", 50), ("get", 100), ("start", 4),
        ("time",)]),
    "restart in attack": ("Attack=0.1,Decay=0.1,Release=0.2", [
        ("start", 0), ("get", 30), ("get", 10), ("start", 5), ("time",), ("get", 0)]),
    "restart in sustain": ("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.4", [
        ("start", 0), ("get", 150), ("get", 100), ("get", 100), ("start", 7), ("time",), ("get", 0), ("get", 20)]),
    "restart in release": ("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.4", [
        ("start", 0), ("get", 300), ("get", 1), ("stop", 0, 1), ("get", 1), ("get", 50), ("get", 50), ("start", 0),
        ("time",), ("get", 0)]),
    "release scale": ("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.8", [
        ("start", 0), ("get", 50), ("stop", 0, 1), ("get", 10), ("get", 10), ("get", 10), ("get", 100)]),
    "stop waits for decay": ("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.5", [
        ("start", 0), ("get", 100), ("stop", 5, 0), ("get", 60), ("get", 60), ("get", 0), ("get", 20),
        ("stop", 0, 1), ("get", 20)]),
    "stop twice": ("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.5", [
        ("start", 0), ("get", 300), ("stop", 10, 1), ("stop", 0, 1), ("get", 5), ("get", 5), ("get", 1),
        ("get", 1)]),
    "stop after end": ("Attack=0.01,Decay=0.01,Release=0.01", [
        ("start", 0), ("get", 10), ("get", 10), ("get", 30), ("stop", 0, 1), ("get", 10), ("get", 100),
        ("stop", 0, 1), ("get", 1), ("start", 2), ("time",)]),
    "immediate release off": ("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.5,immediate=0", [
        ("start", 0), ("get", 100), ("stop", 0, 1), ("get", 50), ("get", 60), ("get", 1), ("get", 1)]),
}


def run(name, case, ops):
    immediate_release = True
    if "immediate=0" in case:
        immediate_release = False
        case = case.replace(",immediate=0", "")
    p, sync = settings(case)
    b = bounds(p, sync, SR)
    voice = Voice(b, points(p, b), immediate_release)
    rows = []
    for op in ops:
        if op[0] == "get":
            rows.append((name, "get", op[1], 0, voice.get(float(op[1]))))
        elif op[0] == "start":
            voice.start(float(op[1]))
            rows.append((name, "start", op[1], 0, None))
        elif op[0] == "stop":
            voice.stop(float(op[1]), op[2])
            rows.append((name, "stop", op[1], op[2], None))
        else:
            rows.append((name, "time", 0, 0, voice.time))
    return case, immediate_release, rows


def check_examples():
    assert quantize(1, 0.3, 120.0) == 0.5
    assert quantize(1, 0.2, 120.0) == 0.25
    assert quantize(5, 0.3, 120.0) == 0.375
    assert bounds(dict(DEFAULTS), 0, 44100.0) == [0.0, 441.0, 441.0, 882.0, 3087.0, 5292.0]
    p, _ = settings("Attack=0,Decay=0")
    assert bounds(p, 0, 44100.0)[3] == 1.0
    # The release keeps the level reached: 0.6 at the switch over a curve
    # at 0.8 scales the release by 0.75.
    p, _ = settings("Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.8")
    b = bounds(p, 0, SR)
    v = Voice(b, points(p, b), True)
    v.start(0)
    v.get(60)
    v.stop(0, 1)
    assert abs(v.get(1) - 0.6) < 1e-12 and abs(v.scale - 0.75) < 1e-12


def fmt(x):
    return repr(float(x))


def lines():
    out = []
    for mode in range(8):
        for t in (0.0, 0.01, 0.2, 0.3, 0.45, 0.6, 1.0, 2.7):
            for tempo in (120.0, 90.0):
                out.append("\t".join(["quantize", str(mode), fmt(t), fmt(tempo), fmt(quantize(mode, t, tempo))]))
    cases = ["defaults", "Sustain=1,HoldLevel=1", "Sustain=0", "Attack=0,Decay=0", "Delay=0.02,Hold=0.03,HoldLevel=0.7",
             "Hold=1e-12", "Hold=0.000001", "Attack=0.3,Decay=0.2,sync=1", "Attack=0.3,sync=5", "Delay=0.1,sync=3"]
    for case in cases:
        p, sync = settings(case)
        b = bounds(p, sync, 44100.0)
        out.append("\t".join(["bounds", case] + [fmt(v) for v in b]))
        pts = points(p, b)
        out.append("\t".join(["points", case] + [fmt(c) for xy in pts for c in xy]))
    for index in (1, 15, 16, 24):
        for tempo in (120.0, 93.0):
            v = LENGTH_VALUES[(index - 1) // 2] * (1.5 if (index - 1) % 2 else 1.0)
            out.append("\t".join(["step", str(index), fmt(tempo), fmt(48000.0), fmt(v * tempo / (240.0 * 48000.0))]))
    for name, (case, ops) in SCENARIOS.items():
        case, immediate, rows = run(name, case, ops)
        out.append("\t".join(["scenario", name, case, "1" if immediate else "0"]))
        for row in rows:
            out.append("\t".join(["trace", row[0], row[1], fmt(row[2]), str(row[3]),
                                  "-" if row[4] is None else fmt(row[4])]))
    return out


def main():
    check_examples()
    text = "\n".join(lines()) + "\n"
    return write_or_check(FIXTURE, text)


if __name__ == "__main__":
    sys.exit(main())
