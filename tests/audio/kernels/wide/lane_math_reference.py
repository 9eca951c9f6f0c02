#!/usr/bin/env python3
"""The lane functions of the wide kernel builds against numpy's float64
values: 10^7 seeded points per function over its range, run through the
AVX2 build by wide_lane_math_tool (all in 8-lane blocks).

Bounds: exp and log within 4 ulp of the float result; sine and cosine
within 2e-6 for |x| <= 1e4; tanh and atan within 1e-6; pow within
1e-6 * (1 + |y ln x|) relative; the double sine and cosine within 2e-15 for
|x| <= 1e4; the double exponential and logarithm within 2 ulp (10^6 points).

Exits 77 (reported as skipped) when the processor lacks AVX2 and FMA."""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

POINTS = 10_000_000


def run(tool, function, values):
    with tempfile.TemporaryDirectory() as folder:
        source, results = os.path.join(folder, "in"), os.path.join(folder, "out")
        values.tofile(source)
        done = subprocess.run([tool, function, source, results], capture_output=True)
        if done.returncode == 77:
            print(done.stdout.decode().strip())
            sys.exit(77)
        if done.returncode != 0:
            sys.exit(f"{function}: the tool failed: {done.stderr.decode()}")
        return np.fromfile(results, dtype=values.dtype)


def ulps(values, reference):
    # In place where numpy allows: every fresh array of 10^7 doubles is
    # memory the system clears and maps in anew.
    spacing = reference.astype(np.float32)
    np.abs(spacing, out=spacing)
    np.spacing(spacing, out=spacing)
    error = values.astype(np.float64)
    error -= reference
    np.abs(error, out=error)
    error /= spacing
    return error


def absolute(values, reference):
    error = values.astype(np.float64)
    error -= reference
    return np.abs(error, out=error)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--points", type=int, default=POINTS)
    args = parser.parse_args()
    n = args.points
    rng = np.random.default_rng(20240611)
    failures = []

    def report(name, worst, bound, where):
        status = "ok" if worst <= bound else "FAILED"
        print(f"{name:5s} worst {worst:.3g} (bound {bound:g}) at {where!r}: {status}")
        if worst > bound:
            failures.append(name)

    cases = [
        ("exp", rng.uniform(-87.29, 87.29, n), np.exp, "ulps", 4.0),
        ("log", np.exp(rng.uniform(-87.0, 88.7, n)), np.log, "ulps", 4.0),
        ("sin", rng.uniform(-1e4, 1e4, n), np.sin, "absolute", 2e-6),
        ("cos", rng.uniform(-1e4, 1e4, n), np.cos, "absolute", 2e-6),
        ("tanh", rng.uniform(-20.0, 20.0, n), np.tanh, "absolute", 1e-6),
        ("atan", rng.choice([-1.0, 1.0], n) * 10.0 ** rng.uniform(-4.0, 4.0, n), np.arctan, "absolute", 1e-6),
    ]
    for name, points, function, kind, bound in cases:
        x = points.astype(np.float32)
        y = run(args.tool, name, x)
        reference = function(x.astype(np.float64))
        error = ulps(y, reference) if kind == "ulps" else absolute(y, reference)
        worst = int(np.argmax(error))
        report(name, float(error[worst]), bound, float(x[worst]))

    base = np.exp(rng.uniform(-7.0, 7.0, n)).astype(np.float32)
    exponent = rng.uniform(-10.0, 10.0, n).astype(np.float32)
    y = run(args.tool, "pow", np.concatenate([base, exponent]))
    b, k = base.astype(np.float64), exponent.astype(np.float64)
    reference = np.power(b, k)
    scaled = np.abs(y.astype(np.float64) - reference) / (reference * (1.0 + np.abs(k * np.log(b))))
    worst = int(np.argmax(scaled))
    report("pow", float(scaled[worst]) / 1e-6, 1.0, (float(base[worst]), float(exponent[worst])))

    # The double exponential and logarithm of the double exponential curves,
    # within 2 ulp of float64, on 10^6 points each.
    for name, points, function in (
        ("expd", rng.uniform(-708.0, 708.0, n // 10), np.exp),
        ("logd", 10.0 ** rng.uniform(-300.0, 300.0, n // 10), np.log),
    ):
        y = run(args.tool, name, points)
        reference = function(points)
        error = np.abs(y - reference) / np.spacing(np.abs(reference))
        worst = int(np.argmax(error))
        report(name, float(error[worst]), 2.0, float(points[worst]))

    for name, function in (("sind", np.sin), ("cosd", np.cos)):
        x = rng.uniform(-1e4, 1e4, n)
        y = run(args.tool, name, x)
        error = np.abs(y - function(x))
        worst = int(np.argmax(error))
        report(name, float(error[worst]), 2e-15, float(x[worst]))

    if failures:
        print("failed:", ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
