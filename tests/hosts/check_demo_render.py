#!/usr/bin/env python3
"""Checks the demo renderer against the test module, whose audio passes its
input through unchanged while it reports a latency of 64 samples and a tail
of 4410: the rendered file must be the renderer's own dry signal moved 64
samples earlier (the renderer compensates the reported latency), followed
by silence for the rest of the tail, in 16 and 24 bits. Files are read with
Python's own wave module, independently of the renderer's writer. Also: a
missing bundle and a wrong command line fail with their exit status.

Usage: check_demo_render.py RENDERER BUNDLE WORKDIR
"""
import os
import subprocess
import sys
import wave

import numpy as np

LATENCY = 64
TAIL = 4410
RATE = 44100
DRY_SECONDS = 3


def read(path, width):
    with wave.open(path, "rb") as f:
        assert f.getnchannels() == 2, f"{path}: {f.getnchannels()} channels"
        assert f.getframerate() == RATE, f"{path}: rate {f.getframerate()}"
        assert f.getsampwidth() == width, f"{path}: width {f.getsampwidth()}"
        assert f.getcomptype() == "NONE"
        raw = f.readframes(f.getnframes())
    if width == 2:
        samples = np.frombuffer(raw, dtype="<i2").astype(np.int64)
    else:
        b = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3).astype(np.int64)
        samples = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
        samples = np.where(samples >= 1 << 23, samples - (1 << 24), samples)
    return samples.reshape(-1, 2)


def main(argv):
    renderer, bundle, work = argv[1], argv[2], argv[3]
    os.makedirs(work, exist_ok=True)
    for bits in (16, 24):
        dry_path = os.path.join(work, f"dry{bits}.wav")
        wet_path = os.path.join(work, f"wet{bits}.wav")
        run = subprocess.run([renderer, "--bits", str(bits), "--dry", dry_path, bundle, wet_path],
                             capture_output=True, text=True, check=False)
        assert run.returncode == 0, f"exit {run.returncode}: {run.stderr}"
        assert "latency 64 compensated" in run.stdout, run.stdout
        dry = read(dry_path, bits // 8)
        wet = read(wet_path, bits // 8)
        full = (1 << (bits - 1)) - 1
        assert len(dry) == DRY_SECONDS * RATE, len(dry)
        assert len(wet) == len(dry) + TAIL, len(wet)
        peak = np.abs(dry).max() / full
        assert 0.49 < peak < 0.51, f"dry peak {peak}"
        assert np.abs(dry[:, 0] - dry[:, 1]).max() > 0, "the dry signal is not stereo"
        moved = dry[LATENCY:]
        assert np.array_equal(wet[: len(moved)], moved), "the render is not the dry signal, latency compensated"
        assert not wet[len(moved):].any(), "the tail of a pass-through is silent"
    missing = subprocess.run([renderer, os.path.join(work, "Nothing.vst3"), os.path.join(work, "x.wav")],
                             capture_output=True, text=True, check=False)
    assert missing.returncode == 1 and "no VST 3 bundle" in missing.stderr, missing
    assert not os.path.exists(os.path.join(work, "x.wav"))
    wrong = subprocess.run([renderer, "--bits", "8", bundle, os.path.join(work, "y.wav")],
                           capture_output=True, text=True, check=False)
    assert wrong.returncode == 2 and "16 or 24" in wrong.stderr, wrong
    print("demo render: 16 and 24 bits match the dry signal")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
