#!/usr/bin/env python3
"""Acoustic measures of reverb impulse responses, and the acoustic checks of
the reverb network's node kinds.

    acoustics.py analyse FILE.wav [--late SECONDS]
        prints the measures of one response as JSON
    acoustics.py check --renderer PATH --suite combs|networks [--workdir DIR]
        renders the suite's networks with the renderer built with the tests,
        checks their measures and prints 'N passed, M failed'

Measures: RT60 per octave band from 125 Hz to 8 kHz (backward integration of
the band's energy, line fitted from -5 to -35 dB), the normalised echo
density over time (20 ms Hann windows) and the time it first reaches 0.9,
the time from the onset after which it holds at 0.9 or more (its 50 ms
moving mean, through the first second: single 20 ms windows of ideal
diffuse noise dip below 0.9 now and then), the inter-channel correlation of
the late part, the spectral flatness and
peak-to-median ratio of the late part's spectrum, the DC share (mean over
RMS) and the count of subnormal samples. The reference reverb the checks
report against is exponentially decaying Gaussian noise, independent per
channel, whose decay is the requested length: the ideal diffuse tail.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal
from scipy.io import wavfile
from scipy.special import erfc

BANDS = [125, 250, 500, 1000, 2000, 4000, 8000]
SMALLEST_NORMAL = np.finfo(np.float32).tiny


def read(path):
    rate, data = wavfile.read(path)
    data = np.asarray(data, dtype=np.float64)
    if data.ndim == 1:
        data = data[:, None]
    return rate, data.T


def band(x, rate, centre):
    low, high = centre / math.sqrt(2), centre * math.sqrt(2)
    if high >= 0.45 * rate:
        return None
    sos = signal.butter(4, [low, high], btype="bandpass", fs=rate, output="sos")
    return signal.sosfilt(sos, x)


def rt60(x, rate):
    energy = x * x
    edc = np.cumsum(energy[::-1])[::-1]
    if edc[0] <= 0:
        return float("nan")
    level = 10 * np.log10(np.maximum(edc / edc[0], 1e-300))
    start = np.argmax(level <= -5)
    end = np.argmax(level <= -35)
    if end <= start + 2:
        return float("nan")
    t = np.arange(start, end) / rate
    slope, _ = np.polyfit(t, level[start:end], 1)
    return -60.0 / slope if slope < 0 else float("inf")


def echo_density(x, rate, window=0.02, hop=0.001):
    n = int(window * rate) | 1
    w = np.hanning(n)
    w /= w.sum()
    step = max(1, int(hop * rate))
    norm = erfc(1 / math.sqrt(2))
    starts = np.arange(0, len(x) - n, step)
    times = (starts + n // 2) / rate
    values = np.zeros(len(starts))
    windows = np.lib.stride_tricks.sliding_window_view(x, n) if len(x) >= n else None
    # The windows a block at a time, one row each: a row's sums add its
    # samples as the sum of that window alone adds them.
    for first in range(0, len(starts), 1024):
        seg = windows[starts[first:first + 1024]]
        sd = np.sqrt(np.sum(w * seg * seg, axis=1))
        counted = np.sum(w * (np.abs(seg) > sd[:, None]), axis=1) / norm
        values[first:first + 1024] = np.where(sd == 0, 0.0, counted)
    return times, values


def first_reaching(times, values, level=0.9):
    above = np.nonzero(values >= level)[0]
    return float(times[above[0]]) if len(above) else float("nan")


def onset(x):
    """The first sample above a thousandth of the peak."""
    peak = float(np.max(np.abs(x))) if len(x) else 0.0
    return int(np.argmax(np.abs(x) > 1e-3 * peak)) if peak > 0 else 0


def echo_density_held(x, rate, level=0.9, smooth=0.05, span=1.0):
    """Seconds from the onset after which the echo density, smoothed by a
    moving mean of `smooth` seconds, stays at `level` or more until `span`
    seconds; nan when it never does."""
    start = onset(x)
    times, values = echo_density(x[start:start + int((span + smooth) * rate)], rate)
    k = max(1, int(round(smooth / 0.001)))
    if len(values) < k:
        return float("nan")
    smoothed = np.convolve(values, np.ones(k) / k, mode="valid")
    centres = times[k // 2:k // 2 + len(smoothed)]
    keep = centres <= span
    smoothed, centres = smoothed[keep], centres[keep]
    below = np.nonzero(smoothed < level)[0]
    if len(below) == 0:
        return 0.0
    return float(centres[below[-1] + 1]) if below[-1] + 1 < len(centres) else float("nan")


def late_spectrum(x, rate):
    _, power = signal.welch(x, fs=rate, nperseg=min(4096, len(x)))
    power = power[1:]
    power = power[power > 0]
    flatness = float(np.exp(np.mean(np.log(power))) / np.mean(power))
    peak = float(10 * np.log10(np.max(power) / np.median(power)))
    return flatness, peak


class Measures(dict):
    """The measures of one rendering, each group computed when first read:
    a check that reads only the DC share or the subnormal count of a long
    tail does not filter it into octave bands or slide the echo-density
    window over it. Reading a key, or all of them (everything), gives the
    values a full computation gives."""

    def __init__(self, rate, channels, late):
        super().__init__(rate=int(rate), channels=len(channels))
        self._rate = rate
        self._signals = channels
        self._start = int(late * rate)
        self._groups = {"rt60": self._rt60, "echoDensity09": self._echo, "echoDensityHeld09": self._echo,
                        "flatness": self._spectrum, "peakToMedianDb": self._spectrum, "dc": self._levels,
                        "subnormals": self._levels, "finite": self._levels,
                        "interChannelCorrelation": self._correlation}
        self._done = set()

    def __missing__(self, key):
        group = self._groups.get(key)
        if group is None or group in self._done:
            raise KeyError(key)
        self._done.add(group)
        group()
        return dict.__getitem__(self, key)

    def get(self, key, default=None):
        try:
            return self[key]
        except KeyError:
            return default

    def everything(self):
        """All measures, in the order of the groups above."""
        whole = {"rate": self["rate"], "channels": self["channels"]}
        for key in self._groups:
            value = self.get(key)
            if value is not None:
                whole[key] = value
        return whole

    def _rt60(self):
        bands = {}
        for centre in BANDS:
            values = []
            for x in self._signals:
                filtered = band(x, self._rate, centre)
                if filtered is not None:
                    values.append(rt60(filtered, self._rate))
            if values:
                bands[str(centre)] = float(np.mean(values))
        self["rt60"] = bands

    def _echo(self):
        self["echoDensity09"] = []
        self["echoDensityHeld09"] = []
        for x in self._signals:
            times, values = echo_density(x, self._rate)
            self["echoDensity09"].append(first_reaching(times, values))
            self["echoDensityHeld09"].append(echo_density_held(x, self._rate))

    def _spectrum(self):
        self["flatness"] = []
        self["peakToMedianDb"] = []
        for x in self._signals:
            flatness, peak = late_spectrum(x[self._start:], self._rate)
            self["flatness"].append(flatness)
            self["peakToMedianDb"].append(peak)

    def _levels(self):
        self["finite"] = bool(np.all(np.isfinite(self._signals)))
        self["dc"] = []
        self["subnormals"] = 0
        for x in self._signals:
            rms = math.sqrt(float(np.mean(x * x)))
            self["dc"].append(abs(float(np.mean(x))) / rms if rms > 0 else 0.0)
            a = np.abs(x)
            self["subnormals"] += int(np.count_nonzero((a > 0) & (a < SMALLEST_NORMAL)))

    def _correlation(self):
        channels, start = self._signals, self._start
        if len(channels) >= 2 and len(channels[0]) > start + 1:
            c = np.corrcoef(channels[0][start:], channels[1][start:])[0, 1]
            self["interChannelCorrelation"] = float(c)


def measures(rate, channels, late=0.1):
    return Measures(rate, channels, late)


def reference(rate, seconds, length, channels=2, seed=7):
    rng = np.random.default_rng(seed)
    t = np.arange(int(seconds * rate)) / rate
    decay = np.exp(t * math.log(0.001) / length)
    return [rng.standard_normal(len(t)) * decay for _ in range(channels)]


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAILED: " + what)


def render(renderer, workdir, name, text, **options):
    path = os.path.join(workdir, name + ".wav")
    command = [renderer, "--text", text, "--out", path]
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        if value is True:
            command.append(flag)
        else:
            command += [flag, str(value)]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        return None, result.stderr.strip()
    return path, ""


def check_decay(checks, renderer, workdir, name, text, rate, length, bands, tolerance=0.10, **options):
    path, error = render(renderer, workdir, name, text, rate=rate, length=length, seconds=2.2 * length, **options)
    checks.expect(path is not None, f"{name}: renders ({error})")
    if path is None:
        return None
    m = measures(*read(path))
    checks.expect(m["finite"], f"{name}: finite")
    for centre in bands:
        value = m["rt60"].get(str(centre), float("nan"))
        checks.expect(abs(value - length) <= tolerance * length,
                      f"{name}: RT60 at {centre} Hz is {value:.3f} s, wanted {length} s within 10 %")
    return m


def report(name, m):
    reached = [t for t in m["echoDensity09"] if not math.isnan(t)]
    density = f"{np.mean(reached) * 1000:7.1f} ms" if reached else "  never  "
    held = m.get("echoDensityHeld09", [])
    holds = f"{max(held) * 1000:7.1f} ms" if held and not any(math.isnan(t) for t in held) else "  never  "
    print(f"{name:28s} ED 0.9 at {density}, held from {holds}  "
          f"IC {m.get('interChannelCorrelation', float('nan')):+.3f}  "
          f"flatness {np.mean(m['flatness']):.3f}  peak/median {np.mean(m['peakToMedianDb']):5.1f} dB")


def suite_combs(checks, renderer, workdir):
    # Loops of delays only: every loop gets exactly exp(D ln 0.001 / (length fs)).
    cases = [("parallel-combs", "p[8c]", 4),
             ("nested-combs", "p[4cn[d(3)];4xn[d(5)];2cnb[d(2)];2cni[d(1);d(4)]]", 4),
             ("serial-tap-feedback", "p[2stfb[d(2);d(3);d(5)]]", 4)]
    for name, text, complexity in cases:
        m = check_decay(checks, renderer, workdir, name, text, 48000, 1.0, BANDS, complexity=complexity)
        if m:
            report(name, m)
    for name, text in [("combs-noise", "p[8c]"), ("nested-noise", "p[4cn[d(3)];4xnb[d(5)]]")]:
        path, error = render(renderer, workdir, name, text, rate=48000, length=1.0, seconds=3, input="noise")
        checks.expect(path is not None, f"{name}: renders ({error})")
        if path:
            m = measures(*read(path))
            checks.expect(m["finite"], f"{name}: finite")
            checks.expect(max(m["dc"]) < 0.02, f"{name}: DC share {max(m['dc']):.4f} below 0.02")
    path, error = render(renderer, workdir, "long-tail", "p[8c;4cn[d(3)]]", rate=48000, length=1.0, seconds=30,
                         ftz=True)
    checks.expect(path is not None, f"long-tail: renders ({error})")
    if path:
        m = measures(*read(path))
        checks.expect(m["subnormals"] == 0, f"long-tail: {m['subnormals']} subnormal samples over 30 s")


def suite_networks(checks, renderer, workdir):
    bands = [250, 500, 1000, 2000, 4000]
    cases = [("ring-4", "r", 4), ("ring-8", "r", 8), ("ring-32", "r", 32), ("four-lines", "fdn4", 4),
             ("dense-16", "fdn(16)", 4), ("circular-4", "cc[#s;#s]", 4)]
    for rate in (44100, 48000, 96000):
        for name, text, complexity in cases:
            m = check_decay(checks, renderer, workdir, f"{name}-{rate}", text, rate, 1.0, bands,
                            complexity=complexity)
            if m and rate == 48000:
                report(name, m)
    ref = reference(48000, 2.2, 1.0)
    report("reference (decaying noise)", measures(48000, ref))
    # High dampening: the bands above the shelf decay faster.
    path, error = render(renderer, workdir, "ring-damped", "r", rate=48000, length=1.0, seconds=2.2, complexity=8,
                         damp_high="2000,-3,0.7,1")
    checks.expect(path is not None, f"ring-damped: renders ({error})")
    if path:
        m = measures(*read(path))
        low, high = m["rt60"]["250"], m["rt60"]["4000"]
        checks.expect(high < 0.8 * low, f"ring-damped: RT60 4 kHz {high:.3f} s below 0.8 x 250 Hz {low:.3f} s")
        checks.expect(abs(low - 1.0) <= 0.15, f"ring-damped: RT60 250 Hz {low:.3f} s near 1 s")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    a = sub.add_parser("analyse")
    a.add_argument("file")
    a.add_argument("--late", type=float, default=0.1)
    c = sub.add_parser("check")
    c.add_argument("--renderer", required=True)
    c.add_argument("--suite", choices=["combs", "networks"], required=True)
    c.add_argument("--workdir")
    args = parser.parse_args()
    if args.command == "analyse":
        rate, channels = read(args.file)
        print(json.dumps(measures(rate, channels, args.late).everything(), indent=1))
        return 0
    checks = Checks()
    with tempfile.TemporaryDirectory() as temporary:
        workdir = args.workdir or temporary
        {"combs": suite_combs, "networks": suite_networks}[args.suite](checks, args.renderer, workdir)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
