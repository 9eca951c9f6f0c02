#!/usr/bin/env python3
"""Writes fixtures/follower_levels.txt: the level the dynamics follower gives
for one detector signal under a table of settings.

The follower is modelled here sample by sample from its definition: the
detection stage (moving mean square over a window, one-pole mean square or
none, optionally held by a decaying peak), the square root, the true peak hold
as the plain maximum of the last hold + 1 values, and the attack/release
stage with its eight step curves, the release-time laws recomputed every 16th
sample, the floor and the cap at 1.0. Buffers are single precision as in the
block (detection results, roots, logarithms), the running values double.
The custom curves are flat at 1.0 (the follower's default curves).

    python3 tests/audio/dynamics/gen_follower_fixtures.py
With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.

Layout ('#' lines are comments):
  blocks <sizes>                              (once; the last size repeats)
  in <n detector values>                      (once)
  case <name> <sampleRate> <attack> <floor> <release> <releaseMin>
       <autoReleaseSpeed> <threshold> <rmsLength> <peakHold> <trueRMS>
       <trueHold> <limitLevel> <releaseTimeMode> <attackMode> <releaseMode>
  out <n levels>                              (after each case line)
"""

import math
import os
import sys

import numpy as np
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "follower_levels.txt")

f32 = np.float32
RATE = 8000.0
N = 640
# The block sizes the signal is processed in (the last one repeats): a
# single sample, block edges, and blocks longer than the follower's scratch.
BLOCKS = [1, 63, 256, 320]

SLOWEST, SLOW, MEDIUM, FAST, FASTEST, EXTREME, CUSTOM, CUSTOM_LOG = range(8)
MANUAL, AUTOMATIC, AUTOMATIC_FAST, LINEAR1, LINEAR2, OPTO = range(6)


def detector_signal():
    """Squared detector values: silence, a noisy burst, a gap, a loud part
    above full scale, a quiet part, silence and a tone burst."""
    rng = np.random.default_rng(20240611)
    a = np.zeros(N)
    a[40:200] = 0.8 * (0.6 + 0.4 * rng.random(160))
    a[320:400] = 1.4 * (0.8 + 0.2 * rng.random(80))
    a[400:480] = 0.2 * (0.5 + 0.5 * rng.random(80))
    t = np.arange(560, N)
    a[560:N] = 0.9 * np.abs(np.sin(2 * math.pi * 300.0 * t / RATE))
    return (a * a).astype(f32)


def coef(seconds, rate):
    t = seconds * rate
    return math.exp(-1.0 / t) if abs(t) >= 1e-10 else 0.0


def coef_samples(t):
    return math.exp(-1.0 / t) if abs(t) >= 1e-10 else 0.0


def round_half_away(x):
    return int(math.copysign(math.floor(abs(x) + 0.5), x))


# --- the attack/release steps: (previous y, value v, coefficient a, ln v, L) -> (y, L)


def linear(y, v, a, lv, L):
    return v + (y - v) * a, L


def sqrt_step(y, v, a, lv, L):
    return (math.sqrt(v) + (math.sqrt(y) - math.sqrt(v)) * a) ** 2, L


def sqr_step(y, v, a, lv, L):
    return math.sqrt(v * v + (y * y - v * v) * a), L


def logarithmic(y, v, a, lv, L):
    L = lv + (L - lv) * a
    return math.exp(L), L


def towards(k):
    def step(lv, L):
        L = L + (lv - L) * k
        return math.exp(L), L

    return step


def distance_linear_attack(y, v, a, lv, L):
    return towards(min((0.9 - y + v) * (1 - a), 1.0))(lv, L)


def distance_sqr_attack(y, v, a, lv, L):
    return towards(min(((v - y) * 4 + 0.9) * (1 - a), 1.0))(lv, L)


def distance_linear_release(y, v, a, lv, L):
    return towards(min((y + 0.9 - v) * (1 - a), 1.0))(lv, L)


def distance_sqr_release(y, v, a, lv, L):
    return towards(min(max((y - v) * 2.1 + 0.7, 0.9) ** 2 * (1 - a), 1.0))(lv, L)


FLAT = 1.0  # the default custom curve's value everywhere


def custom_k(a):
    return min((FLAT * FLAT + 1e-10) * (1 - a), 1.0)


def custom_attack(y, v, a, lv, L):
    return y + custom_k(a) * (v - y), L


def custom_attack_log(y, v, a, lv, L):
    return towards(custom_k(a))(lv, L)


def custom_release(y, v, a, lv, L):
    return y - custom_k(a) * (y - v), L


def custom_release_log(y, v, a, lv, L):
    return towards(custom_k(a))(lv, L)


# mode -> (attack step, log domain), (release step, log domain)
MODES = {
    SLOWEST: ((logarithmic, True), (sqr_step, False)),
    SLOW: ((sqrt_step, False), (linear, False)),
    MEDIUM: ((distance_linear_attack, True), (sqrt_step, False)),
    FAST: ((linear, False), (logarithmic, True)),
    FASTEST: ((sqr_step, False), (distance_linear_release, True)),
    EXTREME: ((distance_sqr_attack, True), (distance_sqr_release, True)),
    CUSTOM: ((custom_attack, False), (custom_release, False)),
    CUSTOM_LOG: ((custom_attack_log, True), (custom_release_log, True)),
}


class ReleaseTime:
    """The release-time law: every 16th sample a new coefficient from the
    level; Manual keeps the coefficient it starts with."""

    def __init__(self, s, rate):
        self.mode = s["rtmode"]
        self.rate = rate
        self.release = s["release"]
        self.threshold = s["threshold"]
        self.minimum = max(s["attack"], 0.001, s["releaseMin"])
        self.speed = s["speed"]
        self.span = max(1 - self.threshold, 1e-10)
        self.counter = 0
        self.time = 0.0  # adaptive release time, samples

    def start_coefficient(self):
        return coef(self.release, self.rate) if self.mode == MANUAL else 0.0

    def next(self, r, y):
        if self.mode == MANUAL:
            return r
        self.counter += 1
        if self.counter < 16:
            return r
        self.counter = 0
        thr = self.threshold
        if self.mode == AUTOMATIC:
            if y > thr:
                self.time = min(self.time + (y - thr) * 16 * self.speed, self.release * self.rate)
            else:
                self.time = max(self.time + (thr - y) * 16 * self.speed, self.minimum * self.rate)
            return coef_samples(self.time)
        if self.mode == AUTOMATIC_FAST:
            if y > thr:
                self.time = min(self.time + 16 * self.speed, self.release * self.rate)
            else:
                self.time = max(self.time - 16 * self.speed, self.minimum * self.rate)
            return coef_samples(self.time)
        if self.mode == LINEAR1:
            extra = math.sqrt((y - thr) / self.span) * max(0.0, self.release - self.minimum) if y > thr else 0.0
            return coef_samples((extra + self.minimum) * self.rate)
        # Linear 2 runs from the minimum at the threshold to the release time
        # at full scale, Opto from the release time to the minimum.
        if self.mode == LINEAR2:
            at_threshold, slope = self.minimum, (self.release - self.minimum) / self.span
        else:
            at_threshold, slope = self.release, (self.minimum - self.release) / self.span
        if abs(thr) < 1e-10:
            seconds = min(y, 1.0) * slope + at_threshold
        else:
            seconds = max(at_threshold + (min(y - thr, 1.0) * slope if y > thr else 0.0), 0.0001)
        return coef_samples(seconds * self.rate)


def block_starts(n):
    starts, at, k = set(), 0, 0
    while at < n:
        starts.add(at)
        at += BLOCKS[k]
        k = min(k + 1, len(BLOCKS) - 1)
    return starts


def detect(x, s, rate):
    """The detection stage on the squared values; float32 results."""
    n = len(x)
    out = np.zeros(n, dtype=f32)
    rms = s["rms"] * rate
    hold = round_half_away(s["hold"] * rate)
    true_hold = s["trueHold"] and hold > 1
    decaying = hold > 0 and not true_hold
    decay = coef(s["hold"], rate)
    window = abs(rms) >= 1e-10
    if window and s["trueRMS"]:
        length = max(1, int(rms))
        mean = [float(sum(float(v) for v in x[max(0, i - length + 1) : i + 1])) / length for i in range(n)]
    if not window:
        if not decaying:
            return x.copy()
        y = 0.0
        for i in range(n):
            y = max(y * decay, float(x[i]))
            out[i] = y
        return out
    if s["trueRMS"]:
        if not decaying:
            return np.array([max(m, 0.0) for m in mean], dtype=f32)
        y = 0.0
        for i in range(n):
            y = max(y * decay, 0.0, mean[i])
            out[i] = y
        return out
    g = math.exp(-1.0 / rms)
    y = 0.0
    if decaying:
        scaled = (x * f32(1 - g)).astype(f32)
        for i in range(n):
            y = max(y * decay, g * y + float(scaled[i]))
            out[i] = y
        return out
    for i in range(n):
        y = (1 - g) * float(x[i]) + g * y
        out[i] = y
    return out


def follow(x, s, rate):
    hold = round_half_away(s["hold"] * rate)
    levels = np.sqrt(detect(x, s, rate)).astype(f32)
    if s["trueHold"] and hold > 1:
        w = hold + 1
        levels = np.array([levels[max(0, i - w + 1) : i + 1].max() for i in range(len(levels))], dtype=f32)
    (attack, attack_log), _ = MODES[s["attackMode"]]
    _, (release, release_log) = MODES[s["releaseMode"]]
    any_log = attack_log or release_log
    logs = np.log(levels + f32(1e-15)).astype(f32)
    a = coef(s["attack"], rate)
    law = ReleaseTime(s, rate)
    r = law.start_coefficient()
    y = 0.0
    L = 0.0
    out = np.zeros(len(x), dtype=f32)
    starts = block_starts(len(x))
    for i in range(len(x)):
        # The log accumulator is not kept between blocks: each block starts
        # it from the level.
        if i in starts:
            L = math.log(y + 1e-15)
        v = float(levels[i])
        lv = float(logs[i])
        if y >= v:
            y, L = release(y, v, r, lv, L)
            took_log = release_log
        else:
            y, L = attack(y, v, a, lv, L)
            took_log = attack_log
        bounded = y
        if s["floor"] > 1e-5:
            bounded = max(y, s["floor"])
        elif s["limit"]:
            bounded = min(y, 1.0)
        # After a linear-domain step, or when the bound moved the level, the
        # accumulator restarts from the bounded level.
        if any_log and (not took_log or bounded != y):
            L = math.log(bounded + 1e-15)
        y = bounded
        r = law.next(r, y)
        out[i] = y
    return out


DEFAULTS = dict(attack=0.001, floor=0.0, release=0.01, releaseMin=0.0, speed=0.1, threshold=0.3, rms=0.0,
                hold=0.0, trueRMS=1, trueHold=1, limit=0, rtmode=MANUAL, attackMode=FAST, releaseMode=FAST)


def case(name, **changes):
    s = dict(DEFAULTS)
    s.update(changes)
    return name, s


AUTO = dict(release=0.05, releaseMin=0.002, threshold=0.3)
CASES = [
    case("Default"),
    case("AttackZero", attack=0.0),
    case("SlowAttackAndRelease", attack=0.004, release=0.02),
] + [case("Mode%d" % m, attack=0.003, release=0.015, attackMode=m, releaseMode=m) for m in range(8)] + [
    case("SlowestAttackFastestRelease", attack=0.003, release=0.015, attackMode=SLOWEST, releaseMode=FASTEST),
    case("CustomAttackMediumRelease", attack=0.003, release=0.015, attackMode=CUSTOM, releaseMode=MEDIUM),
    case("Automatic", rtmode=AUTOMATIC, speed=10.0, **AUTO),
    case("AutomaticSlowSpeed", rtmode=AUTOMATIC, speed=0.1, **AUTO),
    case("AutomaticFast", rtmode=AUTOMATIC_FAST, speed=5.0, **AUTO),
    case("Linear1", rtmode=LINEAR1, **AUTO),
    case("Linear2", rtmode=LINEAR2, **AUTO),
    case("Linear2ThresholdZero", rtmode=LINEAR2, release=0.05, releaseMin=0.002, threshold=0.0),
    case("Opto", rtmode=OPTO, **AUTO),
    case("OptoThresholdZero", rtmode=OPTO, release=0.05, releaseMin=0.002, threshold=0.0),
    case("Linear2LogModes", rtmode=LINEAR2, attackMode=EXTREME, releaseMode=CUSTOM_LOG, **AUTO),
    case("TrueRMSWindow", rms=0.004),
    case("TrueRMSWindowFraction", rms=0.00401, attack=0.0),
    case("OnePoleWindow", rms=0.004, trueRMS=0),
    case("DecayingPeak", hold=0.003, trueHold=0),
    case("DecayingPeakTrueRMS", hold=0.003, trueHold=0, rms=0.004),
    case("DecayingPeakOnePole", hold=0.003, trueHold=0, rms=0.004, trueRMS=0),
    case("HoldOfOneSampleDecays", hold=0.000125, trueHold=1),
    case("TrueHold", hold=0.003, trueHold=1, attack=0.0, release=0.0),
    case("TrueHoldSmoothed", hold=0.003, trueHold=1, rms=0.002),
    case("FloorIgnoresLimit", floor=0.01, limit=1),
    case("LimitLevel", limit=1),
    case("LimitLevelLogAttack", limit=1, attackMode=SLOWEST, releaseMode=EXTREME, attack=0.002),
    case("FloorLogModes", floor=0.05, attackMode=MEDIUM, releaseMode=FAST),
]


def write(out):
    x = detector_signal()
    out.write("# dynamics follower levels; written by gen_follower_fixtures.py\n")
    out.write("blocks " + " ".join(str(b) for b in BLOCKS) + "\n")
    out.write("in " + " ".join("%.9g" % float(v) for v in x) + "\n")
    for name, s in CASES:
        fields = [RATE, s["attack"], s["floor"], s["release"], s["releaseMin"], s["speed"], s["threshold"],
                  s["rms"], s["hold"], s["trueRMS"], s["trueHold"], s["limit"], s["rtmode"], s["attackMode"],
                  s["releaseMode"]]
        out.write("case %s %s\n" % (name, " ".join(repr(float(f)) if isinstance(f, float) else str(f)
                                                   for f in fields)))
        y = follow(x, s, RATE)
        out.write("out " + " ".join("%.9g" % float(v) for v in y) + "\n")


def main():
    import io

    buffer = io.StringIO()
    write(buffer)
    text = buffer.getvalue()
    return write_or_check(FIXTURE, text)


if __name__ == "__main__":
    sys.exit(main())
