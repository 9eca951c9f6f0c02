#!/usr/bin/env python3
"""Checks the pipeline scenarios that RenderScenarios.WriteForChecker wrote
against closed forms, independently of the plug-in's code.

Usage: python3 check_render.py <directory>   (exit 1 on the first mismatch)

Each scenario is <name>.f32 (channel after channel, float32) and a line of
manifest.txt: name, kind, channels, frames, key=value pairs.
"""
import os
import sys

import numpy as np


def load(directory, name, channels, frames):
    data = np.fromfile(os.path.join(directory, name + ".f32"), dtype="<f4")
    assert data.size == channels * frames, f"{name}: {data.size} values, expected {channels * frames}"
    return data.reshape(channels, frames).astype(np.float64)


def delayed(x, d):
    return np.concatenate([np.zeros(d), x[: x.size - d]])


def check_impulse(name, ch, keys):
    latency = int(keys["latency"])
    factor = int(keys["factor"])
    # A mono input feeds both channels; a stereo input only the left here.
    for c in range(2 if int(keys["inputs"]) == 1 else 1):
        peak = int(np.argmax(np.abs(ch[c])))
        tolerance = 0 if factor == 1 else 1
        assert abs(peak - latency) <= tolerance, f"{name} channel {c}: peak at {peak}, latency {latency}"
    if factor == 1:
        assert np.allclose(ch[0][latency], 1.0), name
    if int(keys["inputs"]) == 2:
        assert np.max(np.abs(ch[1])) < 1e-6, f"{name}: the silent right input leaves sound"


def check_crossfade(name, ch, keys):
    rate = float(keys["rate"])
    length = int(round(0.05 * rate))
    expected = np.clip(1.0 - np.arange(ch.shape[1]) / length, 0.0, 1.0)
    error = np.max(np.abs(ch[0] - expected))
    assert error < 1e-4, f"{name}: largest deviation from the 50 ms line {error}"


def check_mode(name, ch, keys):
    mode = int(keys["mode"])
    d = int(keys["latency"])
    left, right = ch[0], ch[1]
    mid, side = (left + right) * 0.5, (left - right) * 0.5
    expected = {
        0: (left, right), 1: (left, right), 2: (left, right), 3: (left, right), 4: (left, right),
        5: (left, right), 6: (left, -right), 7: (left, 0 * right), 8: (0 * left, right),
        9: (mid, mid), 10: (side, -side),
    }[mode]
    for c in range(2):
        error = np.max(np.abs(ch[2 + c] - delayed(expected[c], d)))
        assert error < 1e-6, f"{name} channel {c}: deviation {error}"


def check_surround(name, ch, keys):
    d = int(keys["latency"])
    n = int(keys["channels"])
    for c in range(n):
        error = np.max(np.abs(ch[n + c] - delayed(ch[c], d)))
        assert error < 1e-6, f"{name} channel {c}: deviation {error}"


def check_sleep(name, ch, keys):
    rate = float(keys["rate"])
    block = int(keys["block"])
    loud = int(keys["loud_blocks"])
    silence = int(keys["silence_samples"])
    asleep = ch[0]
    # Two seconds and the plug-in's own silence after the last loud block,
    # counted from the first silent block, then the block that ends it.
    needed = int(round(2 * rate)) + silence
    first = loud + int(np.ceil(needed / block)) - 1
    assert not asleep[:first].any(), f"{name}: asleep before block {first}"
    assert asleep[first] == 1.0, f"{name}: awake at block {first}"


def check_cuts(name, ch, keys):
    block = int(keys["block"])
    size = int(keys["size"])
    event = int(keys["event"])
    starts, lengths = [], []
    s = 0
    while s < block:
        e = min(s + size, block)
        if s < event < e:
            e = event
        starts.append(s)
        lengths.append(e - s)
        s = e
    assert list(ch[0].astype(int)) == starts, f"{name}: starts {list(ch[0].astype(int))}"
    assert list(ch[1].astype(int)) == lengths, f"{name}: lengths {list(ch[1].astype(int))}"


def check_busy(name, ch, keys):
    assert np.array_equal(ch[0], ch[2]) and np.array_equal(ch[1], ch[3]), f"{name}: the dry input does not pass"


def check_transport(name, ch, keys):
    rate = float(keys["rate"])
    block = int(keys["block"])
    step_off = float(keys["tempo_off"]) * block / (rate * 60.0)
    off = np.arange(ch.shape[1]) * step_off
    assert np.allclose(ch[0], off, atol=1e-5), f"{name}: position without a host transport"
    on = float(keys["start_on"]) + np.arange(ch.shape[1]) * float(keys["step_on"])
    assert np.allclose(ch[1], on, atol=1e-5), f"{name}: position with a host transport"


CHECKS = {
    "impulse": check_impulse, "crossfade": check_crossfade, "mode": check_mode, "surround": check_surround,
    "sleep": check_sleep, "cuts": check_cuts, "busy": check_busy, "transport": check_transport,
}


def main():
    directory = sys.argv[1]
    count = 0
    with open(os.path.join(directory, "manifest.txt"), encoding="utf-8") as manifest:
        for line in manifest:
            fields = line.rstrip("\n").split("\t")
            name, kind, channels, frames = fields[0], fields[1], int(fields[2]), int(fields[3])
            keys = dict(item.split("=") for item in fields[4].split()) if len(fields) > 4 else {}
            CHECKS[kind](name, load(directory, name, channels, frames), keys)
            count += 1
    assert count >= 40, f"only {count} scenarios"
    print(f"{count} scenarios match their closed forms")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as error:
        print(error, file=sys.stderr)
        sys.exit(1)
