#!/usr/bin/env python3
"""Acoustic checks of the shipped product's default patch, rendered through
the built bundle as a VST 3 host loads it (product_render, built with the
tests).

    product_acoustics.py check --renderer PATH --bundle DIR.vst3 [--workdir DIR]
        renders the cases, checks them and prints 'N passed, M failed'
    product_acoustics.py measure --renderer PATH --bundle DIR.vst3
        prints every measure as JSON, without checking

Levels. White noise (the renderer's own, rebuilt here from its generator)
at -15 dBFS peak, one second, in each case of the table below. With the
input delayed by the reported latency, d, and the wet signal of the
defaults, w (the render with "Dry" 0 and "Link D/W" off), every render is
fitted by least squares as a d + b w: a is the dry gain, b w the wet part.
The expected gains come from the equal-power rule (the reverb module's own
dry/wet law, sin and cos of a quarter turn) scaled so that the middle gives
-6 dB: a control at x gives the gain sin(x pi/2)/sqrt 2, and "Link D/W"
drives "Dry" with 1 - "Wet", so that dry and wet power add up to the same
at every value. "Wet" 1 gives at most unity, 6 dB at most above the
default. At the defaults the output is within 3 dB of the input and the wet
part within 3 dB of the dry part.

The wet impulse response. An impulse on the left input alone and one on the
right alone, with "Dry" 0 and "Link D/W" off; their sum is the response to
a centred (mono) impulse. Measured from the reported latency on:
- the tail energy (after 50 ms) of the far channel within 3 dB of the near
  channel's, both ways;
- the inter-aural cross-correlation of the tail (the largest normalised
  cross-correlation within 1 ms of lag) at most 0.3, for both one-sided
  responses and the centred one;
- of the centred response, with the decay curve from Schroeder's backward
  integration started where the response first comes within 20 dB of its
  peak (ISO 3382): T30 (fitted from -5 to -35 dB) from 1.5 to 2.5 s
  broadband, EDT (0 to -10 dB) at least 0.6 x T30, the octave bands' T30
  from 250 Hz to 4 kHz within a factor 2 of each other and shorter at 8 kHz
  than at 1 kHz (the dampening); the normalised echo density of Abel and
  Huang (../../effects/reverb_network/acoustics.py) held at 0.9 within
  0.15 s of the onset on both channels. Exponentially decaying Gaussian
  noise, the ideal diffuse tail, holds from the start under the same
  measure, and its EDT is its T30, so that the measures themselves are
  sound.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "effects", "reverb_network"))
import acoustics  # noqa: E402  (the shared measures)

RATE = 48000
NOISE_DB = -15.0
NOISE_SECONDS = 1.0
IMPULSE_SECONDS = 3.0
# Far below the limiter's ceiling, which a full-scale impulse's early
# reflections would reach.
IMPULSE_DB = -30.0
# The published controls by position.
WET, LINK_DW, DRY = 0, 1, 2

T30_RANGE = (1.5, 2.5)
EDT_SHARE = 0.6
HELD_WITHIN = 0.15
BAND_SPREAD = 2.0
TAIL_FROM = 0.05
IACC_LIMIT = 0.3
SIDES_DB = 3.0
LEVEL_DB = 3.0
GAIN_TOLERANCE_DB = 0.05


def law(x):
    """The gain of "Wet" or "Dry" at a control value x."""
    return math.sin(x * math.pi / 2) / math.sqrt(2)


# The level cases: name, host values, the expected dry and wet gains and
# their tolerance in dB. "Link D/W" is on unless a case turns it off; the
# control's curve meets the rule exactly at eighths of the range and within
# half a decibel between them.
LEVEL_CASES = [
    ("defaults", {}, law(0.5), law(0.5), 0.05),
    ("Wet 0", {LINK_DW: 0, WET: 0}, law(0.5), 0.0, 0.05),
    ("Wet 1", {LINK_DW: 0, WET: 1}, law(0.5), law(1.0), 0.05),
    ("Dry 0", {LINK_DW: 0, DRY: 0}, 0.0, law(0.5), 0.05),
    ("Link D/W, Wet 0", {WET: 0}, law(1.0), 0.0, 0.05),
    ("Link D/W, Wet 0.25", {WET: 0.25}, law(0.75), law(0.25), 0.05),
    ("Link D/W, Wet 0.9", {WET: 0.9}, law(0.1), law(0.9), 0.5),
]
WET_REFERENCE = "Dry 0"


def render(renderer, bundle, workdir, name, seconds, values, **options):
    path = os.path.join(workdir, name.replace(" ", "_").replace("/", "") + ".wav")
    command = [renderer, "--bundle", bundle, "--out", path, "--rate", str(RATE), "--seconds", str(seconds)]
    for key, value in options.items():
        command += ["--" + key.replace("_", "-"), str(value)]
    command += [f"{key}={value}" for key, value in values.items()]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{name}: {result.stderr.strip()}")
    latency = int(result.stdout.split("latency ")[1].split()[0])
    rate, channels = acoustics.read(path)
    os.remove(path)
    return np.array(channels), latency


def renderer_noise(seconds, db):
    """The renderer's noise input: one second of a linear congruential
    generator's white noise, the second channel continuing the first's
    sequence, scaled to a peak level."""
    frames = int(seconds * RATE)
    burst = min(frames, RATE)
    state = 1
    values = np.empty(2 * burst, dtype=np.uint32)
    for i in range(2 * burst):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        values[i] = state >> 8
    x = (values.astype(np.float32) / np.float32(8388608.0) - np.float32(1.0)) * np.float32(10 ** (db / 20))
    signal = np.zeros((2, frames))
    signal[0, :burst] = x[:burst]
    signal[1, :burst] = x[burst:]
    return signal


def delayed(x, samples):
    y = np.zeros_like(x)
    y[:, samples:] = x[:, :x.shape[1] - samples]
    return y


def db(ratio):
    return 10 * math.log10(ratio) if ratio > 0 else float("-inf")


def energy(x):
    return float(np.sum(np.asarray(x, dtype=np.float64) ** 2))


def measure_levels(renderer, bundle, workdir):
    noise = renderer_noise(NOISE_SECONDS, NOISE_DB)
    outputs, latency = {}, None
    for name, values, *_ in LEVEL_CASES:
        outputs[name], latency = render(renderer, bundle, workdir, name, NOISE_SECONDS, values, input="noise",
                                        input_db=NOISE_DB)
    dry = delayed(noise, latency)
    wet = outputs[WET_REFERENCE]
    # After the first blocks, where a changed gain ramps.
    span = slice(latency + 1024, dry.shape[1])
    steady = slice(RATE // 2, dry.shape[1])
    d, w = dry[:, span].ravel(), wet[:, span].ravel()
    basis = np.stack([d, w], axis=1)
    cases = {}
    for name, *_ in LEVEL_CASES:
        y = outputs[name]
        (a, b), *_ = np.linalg.lstsq(basis, y[:, span].ravel(), rcond=None)
        residual = y[:, span].ravel() - a * d - b * w
        cases[name] = {
            "dryGain": float(a),
            "wetGain": float(b * law(0.5)),
            "residualDb": db(energy(residual) / energy(y[:, span])) if energy(y[:, span]) > 0 else float("-inf"),
            "outputToInputDb": db(energy(y[:, steady]) / energy(noise[:, steady])),
            "wetToDryDb": db(energy(b * wet[:, steady]) / energy(a * dry[:, steady])) if a > 0 else float("inf"),
        }
    return {"latency": latency, "cases": cases}


def iacc(left, right, max_lag):
    """The largest normalised cross-correlation within max_lag samples."""
    norm = math.sqrt(energy(left) * energy(right))
    if norm == 0:
        return float("nan")
    n = len(left)
    best = 0.0
    for lag in range(-max_lag, max_lag + 1):
        if lag >= 0:
            c = float(np.dot(left[lag:], right[:n - lag]))
        else:
            c = float(np.dot(left[:n + lag], right[-lag:]))
        best = max(best, abs(c) / norm)
    return best


def decay_curve(x):
    edc = np.cumsum((x * x)[::-1])[::-1]
    return 10 * np.log10(np.maximum(edc / edc[0], 1e-300))


def decay_time(level, rate, top, bottom):
    """Seconds to fall by 60 dB, from a line fitted to the decay curve
    between two levels (dB)."""
    start = int(np.argmax(level <= top))
    end = int(np.argmax(level <= bottom))
    if end <= start + 2:
        return float("nan")
    t = np.arange(start, end) / rate
    slope, _ = np.polyfit(t, level[start:end], 1)
    return -60.0 / slope if slope < 0 else float("inf")


def iso_onset(x):
    """The first sample within 20 dB of the peak."""
    a = np.abs(x)
    return int(np.argmax(a >= 0.1 * a.max())) if a.max() > 0 else 0


def decay_measures(channels, rate):
    """T30 and EDT broadband (means over the channels) and T30 per octave
    band, every curve started at the channel's onset."""
    t30, edt, bands = [], [], {}
    for x in channels:
        start = iso_onset(x)
        level = decay_curve(x[start:])
        t30.append(decay_time(level, rate, -5, -35))
        edt.append(decay_time(level, rate, 0, -10))
        for centre in acoustics.BANDS:
            filtered = acoustics.band(x, rate, centre)
            if filtered is not None:
                bands.setdefault(str(centre), []).append(
                    decay_time(decay_curve(filtered[start:]), rate, -5, -35))
    return {"t30": float(np.mean(t30)), "edt": float(np.mean(edt)),
            "bandT30": {k: float(np.mean(v)) for k, v in bands.items()}}


def measure_impulses(renderer, bundle, workdir):
    wet_only = {LINK_DW: 0, DRY: 0}
    sides, latency = [], None
    for channel in (0, 1):
        out, latency = render(renderer, bundle, workdir, f"impulse-{channel}", IMPULSE_SECONDS, wet_only,
                              input="impulse", input_db=IMPULSE_DB, only_channel=channel)
        sides.append(out[:, latency:])
    tail = int(TAIL_FROM * RATE)
    lag = int(0.001 * RATE)
    centred = sides[0] + sides[1]
    result = {"latency": latency, "finite": bool(np.all(np.isfinite(centred)))}
    for name, channel, response in (("left", 0, sides[0]), ("right", 1, sides[1])):
        near, far = response[channel, tail:], response[1 - channel, tail:]
        result[name] = {"farToNearDb": db(energy(far) / energy(near)) if energy(near) > 0 else float("nan"),
                        "iacc": iacc(response[0, tail:], response[1, tail:], lag)}
    result["centred"] = {"iacc": iacc(centred[0, tail:], centred[1, tail:], lag),
                         "echoDensityHeld09": [acoustics.echo_density_held(x, RATE) for x in centred]}
    result["centred"].update(decay_measures(centred, RATE))
    return result


def measure_reference():
    """The measures of the ideal diffuse tail, exponentially decaying
    Gaussian noise with a decay time of 2 s."""
    reference = np.array(acoustics.reference(RATE, 2.5, 2.0, seed=3))
    m = decay_measures(reference, RATE)
    m["echoDensityHeld09"] = [acoustics.echo_density_held(x, RATE) for x in reference]
    return m


def measure(renderer, bundle, workdir):
    return {"levels": measure_levels(renderer, bundle, workdir),
            "impulses": measure_impulses(renderer, bundle, workdir), "reference": measure_reference()}


def check_reference(checks, ref):
    checks.expect(max(ref["echoDensityHeld09"]) <= 0.05,
                  f"reference noise: echo density held from {max(ref['echoDensityHeld09']):.3f} s, wanted 0.05 s")
    checks.expect(abs(ref["edt"] / ref["t30"] - 1) <= 0.1 and abs(ref["t30"] - 2.0) <= 0.1,
                  f"reference noise: EDT {ref['edt']:.3f} s, T30 {ref['t30']:.3f} s, wanted both 2 s")


def check_levels(checks, levels):
    for name, values, dry, wet, tolerance in LEVEL_CASES:
        c = levels[name]
        for what, got, wanted in (("dry", c["dryGain"], dry), ("wet", c["wetGain"], wet)):
            if wanted > 0:
                ok = got > 0 and abs(20 * math.log10(got / wanted)) <= tolerance
            else:
                ok = abs(got) <= 1e-3
            checks.expect(ok, f"{name}: {what} gain {got:.5f}, wanted {wanted:.5f}")
        checks.expect(c["residualDb"] <= -40,
                      f"{name}: the output is not the dry and the wet signal alone ({c['residualDb']:.1f} dB)")
        if LINK_DW not in values:
            power = c["dryGain"] ** 2 + c["wetGain"] ** 2
            checks.expect(abs(db(power / 0.5)) <= 0.2,
                          f"{name}: dry and wet power {db(power):.2f} dB, wanted {db(0.5):.2f} dB")
    default = levels["defaults"]
    checks.expect(abs(default["outputToInputDb"]) <= LEVEL_DB,
                  f"defaults: output {default['outputToInputDb']:+.2f} dB from the input, wanted within {LEVEL_DB} dB")
    checks.expect(abs(default["wetToDryDb"]) <= LEVEL_DB,
                  f"defaults: wet {default['wetToDryDb']:+.2f} dB from the dry part, wanted within {LEVEL_DB} dB")
    top = levels["Wet 1"]["wetGain"]
    checks.expect(top <= 1.0 and top <= 2 * default["wetGain"],
                  f"Wet 1: the wet gain {top:.4f} above unity or 6 dB above the default's")


def check_sides(checks, imp):
    for name in ("left", "right"):
        s = imp[name]
        checks.expect(abs(s["farToNearDb"]) <= SIDES_DB,
                      f"{name} impulse: far tail {s['farToNearDb']:+.2f} dB from the near one, wanted within {SIDES_DB}")
        checks.expect(s["iacc"] <= IACC_LIMIT, f"{name} impulse: IACC {s['iacc']:.3f}, wanted {IACC_LIMIT} at most")
    c = imp["centred"]
    checks.expect(c["iacc"] <= IACC_LIMIT, f"centred impulse: IACC {c['iacc']:.3f}, wanted {IACC_LIMIT} at most")


def check_decay(checks, c):
    checks.expect(T30_RANGE[0] <= c["t30"] <= T30_RANGE[1],
                  f"T30 {c['t30']:.3f} s, wanted {T30_RANGE[0]} to {T30_RANGE[1]} s")
    checks.expect(c["edt"] >= EDT_SHARE * c["t30"], f"EDT {c['edt']:.3f} s below {EDT_SHARE} x T30 {c['t30']:.3f} s")
    for channel, t in enumerate(c["echoDensityHeld09"]):
        checks.expect(not math.isnan(t) and t <= HELD_WITHIN,
                      f"channel {channel}: echo density held at 0.9 from {t:.3f} s, wanted {HELD_WITHIN} s")
    bands = c["bandT30"]
    mid = [bands[str(f)] for f in (250, 500, 1000, 2000, 4000)]
    checks.expect(max(mid) <= BAND_SPREAD * min(mid),
                  "band T30 from 250 Hz to 4 kHz " + ", ".join(f"{v:.2f}" for v in mid) + f" s spread past {BAND_SPREAD}x")
    checks.expect(bands["8000"] < bands["1000"],
                  f"T30 at 8 kHz {bands['8000']:.3f} s not below 1 kHz {bands['1000']:.3f} s")


def check(renderer, bundle, workdir):
    checks = acoustics.Checks()
    m = measure(renderer, bundle, workdir)
    check_reference(checks, m["reference"])
    levels, imp = m["levels"]["cases"], m["impulses"]
    check_levels(checks, levels)
    checks.expect(imp["finite"], "impulses: finite")
    check_sides(checks, imp)
    c = imp["centred"]
    check_decay(checks, c)
    default = levels["defaults"]
    print(f"default patch: output {default['outputToInputDb']:+.2f} dB from the input, wet "
          f"{default['wetToDryDb']:+.2f} dB from dry; far sides {imp['left']['farToNearDb']:+.2f}, "
          f"{imp['right']['farToNearDb']:+.2f} dB; IACC {imp['left']['iacc']:.3f}, {imp['right']['iacc']:.3f}, "
          f"{c['iacc']:.3f}; T30 {c['t30']:.2f} s, EDT {c['edt']:.2f} s; bands "
          + " ".join(f"{k}:{v:.2f}" for k, v in c["bandT30"].items())
          + "; echo density held from " + ", ".join(f"{t * 1000:.0f}" for t in c["echoDensityHeld09"]) + " ms")
    return checks


def run_command_line(measure_fn, check_fn):
    """The command line of a render check: "measure" prints the measures as
    JSON, "check" runs the checks (check_fn gives passed and failed) and
    prints their closing line; both take --renderer, --bundle, --workdir."""
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    for name in ("check", "measure"):
        c = sub.add_parser(name)
        c.add_argument("--renderer", required=True)
        c.add_argument("--bundle", required=True)
        c.add_argument("--workdir")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as temporary:
        workdir = args.workdir or temporary
        if args.command == "measure":
            print(json.dumps(measure_fn(args.renderer, args.bundle, workdir), indent=1))
            return 0
        passed, failed = check_fn(args.renderer, args.bundle, workdir)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def main():
    def counted(renderer, bundle, workdir):
        checks = check(renderer, bundle, workdir)
        return checks.passed, checks.failed
    return run_command_line(measure, counted)


if __name__ == "__main__":
    sys.exit(main())
