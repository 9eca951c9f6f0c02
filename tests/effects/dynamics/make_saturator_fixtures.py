#!/usr/bin/python3
"""Expected outputs of the saturator's block (without the compander), written
from the block's formulas alone, not from the C++ code:

  depth, drive and even amount ramp linearly across a block from the previous
  block's value when they changed (drive linear in amplitude, 10^(dB/20));
  u = drive * x; the shaper's output stage y = u + depth * ((s - u) +
  even * min(|s - u|, |s|)^2) over the curve s of the mode (the shaper model
  of the saturation fixtures, itself written from the curve formulas);
  the clamp to [-1, 1] when "Clip" is on, unless the block starts at depth 1
  with an even amount of at most 1e-5; mode 9 skips drive, shaper and clamp;
  the harmonics y = w1 a + w2 2c^2 + w3 T3(c) + w4 (T4(c) - 1) + w5 T5(c),
  a = gain * y, c = a held to [-1, 1], in single precision by the Chebyshev
  recurrence, with w1 = 1 and w2..w5 = H2..H5 times the block's starting
  depth; then the output gain.

Two channels, blocks of BLOCK samples; a case lists each block's settings
(the first block starts without ramps). Writes fixtures/saturator_blocks.txt:

    in0 <values> / in1 <values>        (once)
    case <label>
    block key=value ...                (per block)
    out0 <values> / out1 <values>      (after each block line)

Run from this folder: python3 make_saturator_fixtures.py [--check]
"""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from portable_numpy import np  # noqa: E402
from fixture_file import write_or_check  # noqa: E402

_source = importlib.util.spec_from_file_location(
    "saturation_model", os.path.join(HERE, "..", "..", "audio", "saturation", "make_saturation_fixtures.py"))
saturation_model = importlib.util.module_from_spec(_source)
_source.loader.exec_module(saturation_model)
Sat = saturation_model.Sat

f32 = np.float32
DB = 0.11512925464970228
BLOCK = 160
FIXTURE = os.path.join(HERE, "fixtures", "saturator_blocks.txt")

DEFAULTS = {
    "mode": 0, "threshold": 1e-40, "aa": 1, "clip": 1, "depth": 1.0, "gain": 0.0, "even": 0.5,
    "harm": 0, "hgain": 0.0, "h2": 0.0, "h3": 0.0, "h4": 0.0, "h5": 0.0, "out": 0.0,
}


def signals():
    n = 2 * BLOCK
    a = [f32(1.3 * math.sin(0.07 * i) + 0.25 * math.sin(0.31 * i + 0.2)) for i in range(n)]
    b = [f32(0.9 * math.cos(0.05 * i) * math.sin(0.011 * i + 0.4) - 0.1) for i in range(n)]
    return [a, b]


def harmonics(y, gain, w):
    order = 0
    for k in range(5, 0, -1):
        if abs(w[k - 1]) > 1e-8:
            order = k
            break
    if order == 0:
        return f32(0)
    wf = [f32(v) for v in w]
    g = f32(gain)
    if order == 1:
        return f32(y * f32(w[0] * gain))
    a = f32(y * g)
    acc = f32(a * wf[0])
    x = f32(min(max(a, f32(-1)), f32(1)))
    x2 = f32(f32(2) * x)
    t_old = x
    p = f32(x2 * x)
    acc = f32(acc + f32(p * wf[1]))
    t_cur = f32(p - f32(1))
    for k in range(3, order + 1):
        t_new = f32(f32(x2 * t_cur) - t_old)
        if k % 2:
            acc = f32(acc + f32(t_new * wf[k - 1]))
        else:
            acc = f32(acc + f32(f32(t_new - f32(1)) * wf[k - 1]))
        t_old, t_cur = t_cur, t_new
    return acc


class Saturator:
    """The block of one saturator on two channels."""

    def __init__(self, first):
        self.values = dict(DEFAULTS)
        self.values.update(first)
        # The first block starts where it stands: nothing ramps.
        self.previous = {k: self.values[k] for k in ("depth", "gain", "even")}
        self.shapers = None
        self.config = None

    def block(self, changes, inputs, offset):
        v = self.values
        v.update(changes)
        saturate = v["mode"] != 9
        n = BLOCK

        def ramp(key, convert=lambda x: x, track=True):
            start, end = self.previous[key], v[key]
            moves = abs(end - start) >= 1e-10
            if track and moves:
                self.previous[key] = end
            if not moves:
                start = end
            s, e = convert(start), convert(end)
            return s, (e - s) / n if moves else 0.0, moves

        d0, dstep, dmoves = ramp("depth")
        g0, gstep, _ = ramp("gain", lambda x: math.exp(x * DB))
        e0, estep, emoves = ramp("even", track=saturate)
        if not saturate:
            e0, estep, emoves = v["even"], 0.0, False
        ramped = dmoves or emoves

        t = v["threshold"]
        config = (v["mode"], t * t, v["aa"])
        if saturate and config != self.config:
            self.shapers = [Sat(v["mode"], t * t, 1, v["aa"]) for _ in range(2)]
            self.config = config
        clamp = saturate and v["clip"] and not (abs(d0 - 1.0) <= 1e-10 and e0 <= 1e-5)
        weights = [1.0, v["h2"] * d0, v["h3"] * d0, v["h4"] * d0, v["h5"] * d0]
        hgain = math.exp(v["hgain"] * DB)
        out_gain = f32(math.exp(v["out"] * DB))

        outputs = []
        for c in range(2):
            ys = []
            for i in range(n):
                x = inputs[c][offset + i]
                if saturate:
                    if ramped:
                        u = f32(f32(g0 + i * gstep) * x)
                        amount, even = d0 + i * dstep, e0 + i * estep
                    else:
                        u = f32(f32(g0 + i * gstep) * x) if gstep != 0.0 else (
                            f32(f32(g0) * x) if abs(g0 - 1.0) >= 1e-10 else x)
                        amount, even = d0, e0
                    y = self.shapers[c].sample(u, amount, even)
                    if clamp:
                        y = f32(min(max(y, f32(-1)), f32(1)))
                else:
                    y = x
                if v["harm"]:
                    y = harmonics(y, hgain, weights)
                if abs(v["out"]) >= 1e-10:
                    y = f32(y * out_gain)
                ys.append(y)
            outputs.append(ys)
        return outputs


# label, first block's settings, second block's changes (None: one block)
CASES = [
    ("defaults: Soft 1, threshold 1e-40 as hardness 0, antialiased, even 0.5 clamped", {}, None),
    ("Soft 1 driven +6 dB at depth 1 without even harmonics", {"gain": 6.0, "even": 0.0, "aa": 0}, None),
    ("Clip 1 with a knee, depth 0.6, even 0.8", {"mode": 4, "threshold": 0.3, "depth": 0.6, "even": 0.8, "aa": 0},
     None),
    ("Soft 3 antialiased at -3 dB", {"mode": 2, "gain": -3.0, "even": 0.2}, None),
    ("Folder 1 at +12 dB without the clipper", {"mode": 7, "gain": 12.0, "even": 0.3, "clip": 0}, None),
    ("Clip 3 at depth 0.999 clamped", {"mode": 6, "gain": 9.0, "depth": 0.999, "even": 0.0, "aa": 0}, None),
    ("depth 0 passes the driven input and leaves the harmonics gain",
     {"mode": 1, "gain": 4.0, "depth": 0.0, "harm": 1, "hgain": 3.0, "h2": 0.5, "h3": -0.4, "clip": 0}, None),
    ("harmonics after Clip 1 at depth 0.7",
     {"mode": 4, "depth": 0.7, "harm": 1, "hgain": -2.0, "h2": 0.3, "h3": 0.2, "h4": -0.25, "h5": 0.15, "aa": 0},
     None),
    ("Disabled: neither drive, depth nor clamp, the harmonics still run",
     {"mode": 9, "gain": 12.0, "depth": 0.3, "harm": 1, "hgain": 2.0, "h3": 0.4, "h4": 0.2}, None),
    ("Disabled without harmonics passes the input, then the output gain",
     {"mode": 9, "gain": 12.0, "depth": 0.3, "out": -6.0}, None),
    ("depth, drive and even ramp across the second block",
     {"mode": 1, "depth": 0.4, "even": 0.0}, {"depth": 0.9, "gain": 6.0, "even": 1.5}),
    ("a drive ramp alone keeps the block routine",
     {"mode": 4, "aa": 0, "depth": 0.8}, {"gain": -5.0}),
    ("an even ramp from 0 at depth 1 decides the clamp at its start",
     {"mode": 0, "gain": 10.0, "even": 0.0, "aa": 0}, {"even": 2.0}),
    ("harmonic weights follow the depth at the block's start",
     {"mode": 5, "depth": 0.5, "harm": 1, "h2": 0.6, "h5": 0.3, "aa": 0}, {"depth": 1.0}),
    ("a mode change starts the new curve from silence", {"mode": 0, "gain": 3.0}, {"mode": 3}),
]


def fmt(values):
    return " ".join("%.9g" % float(x) for x in values)


def settings_text(values):
    return " ".join(f"{k}={values[k]!r}" for k in values)


def main():
    inputs = signals()
    lines = ["in0 " + fmt(inputs[0]), "in1 " + fmt(inputs[1])]
    for label, first, second in CASES:
        sat = Saturator(first)
        lines.append("case " + label)
        blocks = [(first, 0)] + ([(second, BLOCK)] if second is not None else [])
        for changes, offset in blocks:
            outputs = sat.block(changes if offset else {}, inputs, offset)
            lines.append("block " + settings_text(dict(DEFAULTS, **first) if not offset else changes))
            lines.append("out0 " + fmt(outputs[0]))
            lines.append("out1 " + fmt(outputs[1]))
    return write_or_check(FIXTURE, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
