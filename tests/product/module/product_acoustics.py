#!/usr/bin/env python3
"""Acoustic checks of the shipped product's default patch, rendered through
the built bundle as a VST 3 host loads it (product_render, built with the
tests).

    product_acoustics.py check --renderer PATH --bundle DIR.vst3 [--workdir DIR]
        renders the cases, checks them and prints 'N passed, M failed'

The measures are those of the reverb network's checks
(../../effects/reverb_network/acoustics.py): RT60 by backward integration
(broadband and per octave band, fitted from -5 to -35 dB) and the normalised
echo density of Abel and Huang over 20 ms windows, with the time from the
onset after which its 50 ms moving mean holds at 0.9 or more through the
first second. Exponentially decaying Gaussian noise, the ideal diffuse tail,
holds from the start under the same measure.

Checks:
- the default patch's impulse response: finite; echo density held at 0.9
  within 0.3 s of the onset on both channels; broadband T30 from 1.2 to
  2.5 s; the decay shorter at 8 kHz than at 1 kHz (the dampening);
- the reference noise holds within 0.05 s, so that the measure itself is
  sound.
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "effects", "reverb_network"))
import acoustics  # noqa: E402  (the shared measures)

HELD_WITHIN = 0.3
T30_RANGE = (1.2, 2.5)


def render(renderer, bundle, workdir, name, seconds, values=None, **options):
    path = os.path.join(workdir, name + ".wav")
    command = [renderer, "--bundle", bundle, "--out", path, "--rate", "48000", "--seconds", str(seconds)]
    for key, value in options.items():
        command += ["--" + key.replace("_", "-"), str(value)]
    command += [f"{key}={value}" for key, value in (values or {}).items()]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        return None, result.stderr.strip()
    return path, ""


def check(renderer, bundle, workdir):
    checks = acoustics.Checks()
    for seed in range(3):
        reference = acoustics.reference(48000, 1.2, 1.6, seed=seed)
        held = max(acoustics.echo_density_held(x, 48000) for x in reference)
        checks.expect(held <= 0.05, f"reference noise {seed}: echo density held from {held:.3f} s, wanted 0.05 s")

    path, error = render(renderer, bundle, workdir, "default", 2.5)
    checks.expect(path is not None, f"default: renders ({error})")
    if path is None:
        return checks
    rate, channels = acoustics.read(path)
    m = acoustics.measures(rate, channels)
    checks.expect(m["finite"], "default: finite")
    held = m["echoDensityHeld09"]
    for c, t in enumerate(held):
        checks.expect(not math.isnan(t) and t <= HELD_WITHIN,
                      f"default: channel {c} echo density held at 0.9 from {t:.3f} s, wanted {HELD_WITHIN} s")
    t30 = float(np.mean([acoustics.rt60(x, rate) for x in channels]))
    checks.expect(T30_RANGE[0] <= t30 <= T30_RANGE[1],
                  f"default: broadband T30 {t30:.3f} s, wanted {T30_RANGE[0]} to {T30_RANGE[1]} s")
    rt = m["rt60"]
    checks.expect(rt["8000"] < rt["1000"], f"default: T30 at 8 kHz {rt['8000']:.3f} s not below 1 kHz {rt['1000']:.3f} s")
    print(f"default patch: T30 broadband {t30:.2f} s, bands "
          + " ".join(f"{k}:{v:.2f}" for k, v in rt.items())
          + f"; echo density 0.9 first at {np.mean(m['echoDensity09']) * 1000:.0f} ms, held from "
          + ", ".join(f"{t * 1000:.0f}" for t in held) + " ms")
    acoustics.report("default patch", m)
    os.remove(path)
    return checks


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("check")
    c.add_argument("--renderer", required=True)
    c.add_argument("--bundle", required=True)
    c.add_argument("--workdir")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as temporary:
        checks = check(args.renderer, args.bundle, args.workdir or temporary)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
