#!/usr/bin/env python3
"""Render checks of the dynamics module, through dynamics_module_render.

    dynamics_renders.py check --renderer PATH

Each case renders the full module with a few parameter values and measures
the output WAV file (32-bit float) in plain Python:

- a compressor at a -20 dB threshold and 4:1 (no knee, peak detection)
  turns a 0 dBFS 1 kHz sine into one that settles at -15 dBFS within 0.1 dB;
- a gate (Processor 1 off) at -30 dB with a 10 dB size closes at -40 dB
  onto its bottom: a -60 dBFS tone comes out attenuated by the gate's range,
  from the closing point down to the bottom level (bottom 0.01, that is
  -80 dB: 40 dB; bottom 0.001, -120 dB: 80 dB), within 0.5 dB, while a
  -20 dBFS tone above the threshold passes within 0.1 dB;
- the latency the module reports and the delay of an impulse are the
  look-ahead in samples (5 ms: 240 at 48 kHz, 221 at 44.1 kHz, rounded
  half away from zero), and 0 with every section off.

Exit status 0 when every check holds, 1 otherwise.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile


def read_wav(path):
    """The channels of a 32-bit float WAV file, as lists."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    channels = 1
    position = 12
    while position + 8 <= len(data):
        chunk = data[position:position + 4]
        size = struct.unpack_from("<I", data, position + 4)[0]
        if chunk == b"fmt ":
            kind, channels = struct.unpack_from("<HH", data, position + 8)
            if kind != 3:
                raise ValueError(path + " is not a float WAV file")
        elif chunk == b"data":
            count = size // 4
            samples = struct.unpack_from("<%df" % count, data, position + 8)
            return [list(samples[c::channels]) for c in range(channels)]
        position += 8 + size + (size & 1)
    raise ValueError(path + " has no data")


def render(renderer, workdir, name, values, rate=48000, seconds=1.0, signal="sine", **tone):
    """Renders a case; the left channel and the latency the module reported."""
    path = os.path.join(workdir, name + ".wav")
    command = [renderer, "--out", path, "--rate", str(rate), "--seconds", str(seconds), "--input", signal]
    command += ["@%s=%r" % (key, value) for key, value in tone.items()]
    command += ["%s=%r" % (key, value) for key, value in values.items()]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(command), result.stderr.strip()))
    latency = None
    for line in result.stdout.splitlines():
        if line.startswith("latency "):
            latency = int(line.split()[1])
    return read_wav(path)[0], latency


def peak_db(x, start, end):
    peak = max(abs(v) for v in x[start:end])
    return 20.0 * math.log10(peak) if peak > 0 else -math.inf


def onset(x):
    """The first sample above a thousandth of the peak."""
    peak = max(abs(v) for v in x)
    return next(i for i, v in enumerate(x) if abs(v) > 1e-3 * peak) if peak > 0 else 0


def level(decibels):
    """The volume-parameter value of a level: its square is the amplitude."""
    return math.sqrt(10.0 ** (decibels / 20.0))


PEAK_DETECTION = {"RMSLength": 0.0, "PeakHold": 0.01}


def check_compressor(checks, renderer, workdir):
    values = dict(PEAK_DETECTION, threshold1=level(-20.0), ratio1=4.0, kneesize1=0.0)
    y, _ = render(renderer, workdir, "compressor", values, db=0.0, hz=1000.0)
    settled = peak_db(y, 38400, 48000)
    checks.append(("compressor 4:1 at -20 dB settles at -15 dBFS", abs(settled + 15.0) <= 0.1,
                   "%.4f dBFS" % settled))


def check_gate(checks, renderer, workdir):
    threshold, size = -30.0, 10.0
    for bottom in (0.01, 0.001):
        values = dict(PEAK_DETECTION, Processor1=0, Gate=1, gatethreshold=level(threshold), gatesize=size,
                      gateknee=0.0, gatebottom=bottom)
        bottom_db = 20.0 * math.log10(bottom * bottom)
        attenuation = (threshold - size) - bottom_db
        y, _ = render(renderer, workdir, "gate_closed_%g" % bottom, values, db=-60.0, hz=1000.0)
        out = peak_db(y, 38400, 48000)
        checks.append(("gate (bottom %g) attenuates a -60 dBFS tone by %g dB" % (bottom, attenuation),
                       abs(out - (-60.0 - attenuation)) <= 0.5, "%.4f dBFS" % out))
        y, _ = render(renderer, workdir, "gate_open_%g" % bottom, values, db=-20.0, hz=1000.0)
        out = peak_db(y, 38400, 48000)
        checks.append(("gate (bottom %g) passes a -20 dBFS tone" % bottom, abs(out + 20.0) <= 0.1,
                       "%.4f dBFS" % out))


def check_latency(checks, renderer, workdir):
    for rate, expected in ((48000, 240), (44100, 221)):
        y, latency = render(renderer, workdir, "lookahead_%d" % rate, {"LookAhead": 0.005}, rate=rate,
                            seconds=0.1, signal="impulse")
        checks.append(("5 ms look-ahead at %d Hz reports %d samples" % (rate, expected), latency == expected,
                       "latency %s" % latency))
        checks.append(("5 ms look-ahead at %d Hz delays the impulse by %d" % (rate, expected), onset(y) == expected,
                       "onset %d" % onset(y)))
    y, latency = render(renderer, workdir, "all_off", {"LookAhead": 0.005, "Processor1": 0}, seconds=0.1,
                        signal="impulse")
    checks.append(("every section off: latency 0", latency == 0, "latency %s" % latency))
    checks.append(("every section off: the impulse is not delayed", onset(y) == 0 and abs(y[0] - 1.0) < 1e-6,
                   "onset %d, first %g" % (onset(y), y[0])))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["check"])
    parser.add_argument("--renderer", required=True)
    args = parser.parse_args()
    checks = []
    with tempfile.TemporaryDirectory() as workdir:
        check_compressor(checks, args.renderer, workdir)
        check_gate(checks, args.renderer, workdir)
        check_latency(checks, args.renderer, workdir)
    failed = 0
    for name, ok, detail in checks:
        print("%s  %s (%s)" % ("ok  " if ok else "FAIL", name, detail))
        failed += 0 if ok else 1
    print("%d of %d checks hold" % (len(checks) - failed, len(checks)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
