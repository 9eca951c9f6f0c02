#!/usr/bin/env python3
"""Acoustic checks of the late-reverb generators, rendered by the generator
renderer built with the tests (reverb_late_render) from parameter values.

    late_acoustics.py check --renderer PATH [--workdir DIR]
        renders the cases, checks them and prints 'N passed, M failed'

The measures (RT60 per octave band by backward integration, echo density,
inter-channel correlation, spectral flatness, DC share, subnormal count) are
those of the network checks (../reverb_network/acoustics.py); the reference
reported beside them is exponentially decaying Gaussian noise of the same
decay, the ideal diffuse tail.

Checks:
- without dampening, LR 1 "reverb" decays in Length (1, 2, 4, 8 s) within
  10 % in the octave bands from 250 Hz to 4 kHz, at 44.1, 48 and 96 kHz;
- with the default dampening (-3 dB shelves at 200 Hz and 8 kHz on every
  4th and 2nd line, which only add loss per pass) the decay at 1 and 2 kHz
  lies between 0.75 and 1.1 times Length and is shorter at 125 Hz and 8 kHz;
- every tail is finite, free of DC and (with flush-to-zero, as the pipeline
  runs) of subnormal samples.
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reverb_network"))
import acoustics  # noqa: E402  (the shared measures)

NO_DAMPENING = {"DampLowEnabledL": 0, "DampHighEnabledL": 0}


def render(renderer, workdir, name, rate, seconds, values, **options):
    path = os.path.join(workdir, name + ".wav")
    command = [renderer, "--out", path, "--rate", str(rate), "--seconds", str(seconds)]
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        command += [flag] if value is True else [flag, str(value)]
    command += [f"{key}={value}" for key, value in values.items()]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        return None, result.stderr.strip()
    return path, ""


def measure(checks, renderer, workdir, name, rate, seconds, values, **options):
    path, error = render(renderer, workdir, name, rate, seconds, values, **options)
    checks.expect(path is not None, f"{name}: renders ({error})")
    if path is None:
        return None
    m = acoustics.measures(*acoustics.read(path))
    checks.expect(m["finite"], f"{name}: finite")
    checks.expect(max(m["dc"]) < 0.02, f"{name}: DC share {max(m['dc']):.4f} below 0.02")
    os.remove(path)
    return m


def check(renderer, workdir):
    checks = acoustics.Checks()
    bands = [250, 500, 1000, 2000, 4000]
    for rate in (44100, 48000, 96000):
        for length in (1, 2, 4, 8):
            name = f"reverb-{length}s-{rate}"
            # The fit needs the band to fall by 35 dB: 0.6 x Length, with room.
            m = measure(checks, renderer, workdir, name, rate, 0.75 * length + 0.3,
                        dict(NO_DAMPENING, LengthL=length))
            if m is None:
                continue
            for centre in bands:
                value = m["rt60"].get(str(centre), float("nan"))
                checks.expect(abs(value - length) <= 0.10 * length,
                              f"{name}: RT60 at {centre} Hz is {value:.3f} s, wanted {length} s within 10 %")
            if rate == 48000:
                acoustics.report(name, m)
    for rate in (44100, 48000, 96000):
        for length in (1, 2):
            name = f"defaults-{length}s-{rate}"
            m = measure(checks, renderer, workdir, name, rate, 1.1 * length + 0.3, {"LengthL": length})
            if m is None:
                continue
            rt = m["rt60"]
            for centre in ("1000", "2000"):
                checks.expect(0.75 * length <= rt[centre] <= 1.1 * length,
                              f"{name}: RT60 at {centre} Hz is {rt[centre]:.3f} s, wanted 0.75 to 1.1 x {length} s")
            mid = min(rt["1000"], rt["2000"])
            for centre in ("125", "8000"):
                checks.expect(rt[centre] < mid,
                              f"{name}: RT60 at {centre} Hz {rt[centre]:.3f} s not below the middle {mid:.3f} s")
            if rate == 48000:
                acoustics.report(name, m)
    m = measure(checks, renderer, workdir, "defaults-long-tail", 48000, 20, {"LengthL": 1}, ftz=True)
    if m is not None:
        checks.expect(m["subnormals"] == 0, f"defaults-long-tail: {m['subnormals']} subnormal samples over 20 s")
    m = measure(checks, renderer, workdir, "defaults-noise", 48000, 4, {"LengthL": 1}, input="noise")
    ref = acoustics.reference(48000, 2.0, 2.0)
    acoustics.report("reference (decaying noise)", acoustics.measures(48000, ref))
    return checks


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("check")
    c.add_argument("--renderer", required=True)
    c.add_argument("--workdir")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as temporary:
        checks = check(args.renderer, args.workdir or temporary)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
