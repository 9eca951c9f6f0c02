#!/usr/bin/env python3
"""The expected bytes of the 26 colour operations and of the byte and float
HSV conversions of MColor, written from the operations' formulas with numpy
alone (never from the C++ code).

Terms of the formulas: a pixel is four bytes R, G, B, A; d is a channel of
the destination pixel, s the same channel of the operand and k the weight
0..255, which a caller forms from an alpha a and a coverage or opacity c as
k = ((a + 1) * c) >> 8. mix(x) is d at k = 0, x at k = 255, otherwise
(d * (255 - k) + x * k) >> 8, on each of R, G, B with the destination's A
kept, unless an operation says otherwise. Integer arithmetic; shifts and
divisions truncate, the signed ones toward zero.

The file (little-endian) holds, in this order:
  header   b"DCCOLOP1", then u32 operations (26), weights (len(K)), grid
           pairs (65536), sample size (N), HSV sample size (N); the weights K
  grid     for each operation 1..26 and each k of K, for d = 0..255 (outer)
           and s = 0..255 (inner) the result pixel (4 bytes) of destination
           (d, s, 255 - d, (d + 3 s) & 255) and operand colour
           (s, d, 255 - s), with a = 255 and c = k; so each channel meets
           every pair (d, s) and the destination alpha takes every value
  sample   N inputs of 9 bytes (destination R, G, B, A; operand R, G, B; a;
           c), seeded, with greys, black and transparent destinations mixed
           in; then for each operation 1..26 the N result pixels
  GetHSV   N colours R, G, B (seeded, greys mixed in), then N triples h, s, v
  SetHSV   N byte triples h, s, v, then the N results R, G, B
  SetHSVf  N float32 triples h, s, v (seeded, with s = 0, hues outside
           [0, 1) and NaN mixed in), then the N results R, G, B of a colour
           that was (11, 22, 33, 44) before the call

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/colorops.py --output FILE
The build writes the file into the build tree for the C++ test. With --check
nothing is written: the exit status says whether the bytes are those whose
SHA-256 is committed beside this script (colorops.sha256), so the reference
never drifts between runs, machines or numpy versions.
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from reference_support import random_bytes, random_words  # noqa: E402

K = [0, 1, 127, 128, 254, 255]
N = 200000
SEED = 0x0C010F5

NAMES = [
    "AlphaBlend", "Combine", "Modulate", "Screen", "ModulateScreen", "ScreenModulate", "Color",
    "ColorWithSaturation", "ColorMulSaturation", "CopyS", "CopyV", "Copy", "Overlay", "Invert", "Add",
    "Subtract", "Average", "Min", "Max", "Lighten", "Darken", "Difference", "IncContrast", "DecContrast",
    "LightenByContrast", "DarkenByContrast",
]


def tdiv(a, b):
    """Signed integer division truncated toward zero."""
    q = np.abs(a) // np.abs(b)
    return np.where((a < 0) != (b < 0), -q, q)


def mix(d, x, k):
    return np.where(k == 0, d, np.where(k == 255, x, (d * (255 - k) + x * k) >> 8))


# --- byte HSV ---------------------------------------------------------------

def get_hsv(rgb):
    r, g, b = rgb[:, 0], rgb[:, 1], rgb[:, 2]
    mx = np.maximum(np.maximum(r, g), b)
    mn = np.minimum(np.minimum(r, g), b)
    d = mx - mn
    safe_d = np.where(d == 0, 1, d)
    safe_mx = np.where(mx == 0, 1, mx)
    s = np.where(d == 0, 0, d * 255 // safe_mx)
    h = np.where(r == mx, tdiv((g - b) * 255, 6 * safe_d),
                 np.where(g == mx, tdiv((b - r) * 255, 6 * safe_d) + 85, tdiv((r - g) * 255, 6 * safe_d) + 170))
    h = np.where(d == 0, 0, h) & 255
    return h, s, mx


def set_hsv(h, s, v):
    """R, G, B of the byte HSV (h, s, v)."""
    x = h * 6
    sector = x >> 8
    f = x & 255
    p = ((255 - s) * (v + 1)) >> 8
    q = ((255 - (((s + 1) * f) >> 8)) * (v + 1)) >> 8
    t = ((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8
    r = np.select([sector == 0, sector == 1, sector == 2, sector == 3, sector == 4], [v, q, p, p, t], v)
    g = np.select([sector == 0, sector == 1, sector == 2, sector == 3, sector == 4], [t, v, v, q, p], p)
    b = np.select([sector == 0, sector == 1, sector == 2, sector == 3, sector == 4], [p, p, t, v, v], q)
    grey = s == 0
    return np.where(grey, v, r), np.where(grey, v, g), np.where(grey, v, b)


def set_hsv_float(h, s, v, before):
    """R, G, B of the float HSV (h, s, v) in single precision; a colour of
    the bytes before where the hue lies outside [0, 1)."""
    f32 = np.float32
    with np.errstate(invalid="ignore"):
        inside = (h >= f32(0)) & (h < f32(1))
        hh = np.where(inside, h, f32(0)).astype(f32)
        x = (hh * f32(6)).astype(f32)
        sector = np.trunc(x).astype(np.int64)
        f = (x - sector.astype(f32)).astype(f32)
        one = f32(1)
        p = ((one - s) * v).astype(f32)
        q = ((one - f * s) * v).astype(f32)
        t = ((one - (one - f) * s) * v).astype(f32)
        r = np.select([sector == 0, sector == 1, sector == 2, sector == 3, sector == 4], [v, q, p, p, t], v)
        g = np.select([sector == 0, sector == 1, sector == 2, sector == 3, sector == 4], [t, v, v, q, p], p)
        b = np.select([sector == 0, sector == 1, sector == 2, sector == 3, sector == 4], [p, p, t, v, v], q)
        out = []
        grey = np.trunc((v * f32(255)).astype(f32)).astype(np.int64)
        for c, old in zip((r, g, b), before):
            rounded = np.rint((c.astype(f32) * f32(255)).astype(f32)).astype(np.int64)
            value = np.where(s == f32(0), grey, rounded)
            out.append(np.where(inside & (sector <= 5), value, old))
    return out


# --- the operations -----------------------------------------------------------

def per_channel(dest, src, k, rule):
    """Each of R, G, B by rule(d, s, k); A kept."""
    out = dest.copy()
    for c in range(3):
        out[:, c] = rule(dest[:, c], src[:, c], k)
    return out


def mixing(x_of):
    return lambda d, s, k: mix(d, x_of(d, s), k)


def mul(d, s):
    return ((d + 1) * s) >> 8


def scr(d, s):
    return 255 - (((256 - d) * (255 - s)) >> 8)


def rebuilt(dest, src, k, pick):
    """The HSV operations: x from SetHSV of the picked components, mixed."""
    hd, sd, vd = get_hsv(dest)
    hs, ss, vs = get_hsv(src)
    h, s, v = pick(hd, sd, vd, hs, ss, vs)
    xr, xg, xb = set_hsv(h, s, v)
    out = dest.copy()
    for c, x in enumerate((xr, xg, xb)):
        out[:, c] = mix(dest[:, c], x, k)
    return out


def whole(dest, src, k):
    """(s, k): the pixel replaced, alpha included."""
    out = dest.copy()
    out[:, :3] = src[:, :3]
    out[:, 3] = k
    return out


def value_scaled(dest, t):
    vd = np.maximum(np.maximum(dest[:, 0], dest[:, 1]), dest[:, 2])
    out = dest.copy()
    safe = np.where(vd == 0, 1, vd)
    for c in range(3):
        out[:, c] = np.where(vd == 0, t, dest[:, c] * t // safe)
    return out


def lighten(dest, src, k):
    vd = dest[:, :3].max(axis=1)
    vs = src[:, :3].max(axis=1)
    return value_scaled(dest, np.minimum(255, vd + ((k * (vs + 1)) >> 8)))


def darken(dest, src, k):
    vd = dest[:, :3].max(axis=1)
    vs = src[:, :3].max(axis=1)
    return value_scaled(dest, np.maximum(0, vd - ((k * (256 - vs)) >> 8)))


def overlay(dest, src, k):
    out = per_channel(dest, src, k, mixing(lambda d, s: s))
    out[:, 3] = np.minimum(255, dest[:, 3] + k)
    transparent = dest[:, 3] == 0
    return np.where(transparent[:, None], whole(dest, src, k), out)


def average(dest, src, k):
    out = per_channel(dest, src, k, mixing(lambda d, s: (d + s) >> 1))
    transparent = dest[:, 3] == 0
    return np.where(transparent[:, None], whole(dest, src, k), out)


def lighten_by_contrast(d, s, k):
    e = (k * (s + 1)) >> 8
    return np.where(e == 255, 255, np.minimum(255, d * 255 // np.where(e == 255, 1, 255 - e)))


def darken_by_contrast(d, s, k):
    e = (k * (256 - s)) >> 8
    return np.where(e == 255, 0, np.clip(tdiv((d - e) * 255, np.where(e == 255, 1, 255 - e)), 0, 255))


def channels(rule):
    return lambda dest, src, k: per_channel(dest, src, k, rule)


OPERATIONS = {
    "AlphaBlend": channels(mixing(lambda d, s: s)),
    "Combine": channels(mixing(lambda d, s: np.where(d < 128, 2 * mul(d, s), 255 - (((255 - s) * (512 - 2 * d)) >> 8)))),
    "Modulate": channels(mixing(mul)),
    "Screen": channels(mixing(scr)),
    "ModulateScreen": channels(mixing(lambda d, s: np.where(
        d == 0, mul(d, s), np.where(d == 255, scr(d, s), (mul(d, s) * (255 - d) + scr(d, s) * d) >> 8)))),
    "ScreenModulate": channels(mixing(lambda d, s: np.where(
        d == 0, scr(d, s), np.where(d == 255, mul(d, s), (mul(d, s) * d + scr(d, s) * (255 - d)) >> 8)))),
    "Color": lambda dest, src, k: rebuilt(dest, src, k, lambda hd, sd, vd, hs, ss, vs: (hs, sd, vd)),
    "ColorWithSaturation": lambda dest, src, k: rebuilt(dest, src, k, lambda hd, sd, vd, hs, ss, vs: (hs, ss, vd)),
    "ColorMulSaturation": lambda dest, src, k: rebuilt(
        dest, src, k, lambda hd, sd, vd, hs, ss, vs: (hs, ((ss + 1) * sd) >> 8, vd)),
    "CopyS": lambda dest, src, k: rebuilt(dest, src, k, lambda hd, sd, vd, hs, ss, vs: (hd, ss, vd)),
    "CopyV": lambda dest, src, k: rebuilt(dest, src, k, lambda hd, sd, vd, hs, ss, vs: (hd, sd, vs)),
    "Copy": whole,
    "Overlay": overlay,
    "Invert": channels(mixing(lambda d, s: 255 - d)),
    "Add": channels(lambda d, s, k: np.minimum(255, d + ((k * (s + 1)) >> 8))),
    "Subtract": channels(lambda d, s, k: np.maximum(0, d - ((k * (s + 1)) >> 8))),
    "Average": average,
    "Min": channels(mixing(np.minimum)),
    "Max": channels(mixing(np.maximum)),
    "Lighten": lighten,
    "Darken": darken,
    "Difference": channels(mixing(lambda d, s: np.maximum(0, s - d))),
    "IncContrast": channels(mixing(lambda d, s: 127 + np.clip(tdiv((4335 - 16 * s) * (d - 127), 255), -127, 128))),
    "DecContrast": channels(mixing(lambda d, s: 127 + tdiv((d - 127) * s, 255))),
    "LightenByContrast": channels(lighten_by_contrast),
    "DarkenByContrast": channels(darken_by_contrast),
}


# --- drawing with the operations (for the other reference scripts) -------------

def combine(img, ys, xs, src_rgb, k, op):
    """The pixels (ys, xs) of img, all distinct, combined by operation op
    (1 .. 26, in NAMES order) with operands src_rgb (n x 3) at weights k."""
    if len(ys) == 0:
        return
    img[ys, xs] = OPERATIONS[NAMES[op - 1]](img[ys, xs].copy(), src_rgb, k)


def paint_visits(img, visits, color, op):
    """A shape's visits (x, y, coverage) in order, each combined on its own
    with the colour at k = ((A + 1) * coverage) >> 8: layer n holds every
    pixel's n-th visit, and pixels are independent of one another."""
    seen = {}
    layers = []
    for (x, y, c) in visits:
        n = seen.get((x, y), 0)
        seen[(x, y)] = n + 1
        if n == len(layers):
            layers.append([])
        layers[n].append((x, y, c))
    for layer in layers:
        k = ((color[3] + 1) * np.array([v[2] for v in layer])) >> 8
        combine(img, np.array([v[1] for v in layer]), np.array([v[0] for v in layer]),
                np.tile(np.array(color[:3]), (len(layer), 1)), k, op)


def pixels(array):
    assert array.min() >= 0 and array.max() <= 255
    return array.astype(np.uint8).tobytes()


def grid():
    d, s = np.meshgrid(np.arange(256), np.arange(256), indexing="ij")
    d, s = d.ravel(), s.ravel()
    dest = np.stack([d, s, 255 - d, (d + 3 * s) & 255], axis=1)
    src = np.stack([s, d, 255 - s], axis=1)
    return dest, src


def sample():
    raw = random_bytes(SEED, N, 9)
    i = np.arange(N)
    # Greys and black among the destinations and operands, transparent
    # destinations.
    raw[i % 16 == 1, 1] = raw[i % 16 == 1, 0]
    raw[i % 16 == 1, 2] = raw[i % 16 == 1, 0]
    raw[i % 16 == 2, 0:3] = 0
    raw[i % 16 == 3, 5] = raw[i % 16 == 3, 4]
    raw[i % 16 == 3, 6] = raw[i % 16 == 3, 4]
    raw[i % 16 == 4, 4:7] = 0
    raw[i % 16 == 5, 3] = 0
    raw[i % 16 == 6, 7:9] = 255
    return raw


def reference_bytes():
    out = [b"DCCOLOP1", struct.pack("<5I", len(NAMES), len(K), 65536, N, N), bytes(K)]

    dest, src = grid()
    for name in NAMES:
        for k in K:
            out.append(pixels(OPERATIONS[name](dest, src, np.full(len(dest), k))))

    raw = sample()
    out.append(pixels(raw))
    dest, src = raw[:, 0:4], raw[:, 4:7]
    k = ((raw[:, 7] + 1) * raw[:, 8]) >> 8
    for name in NAMES:
        out.append(pixels(OPERATIONS[name](dest, src, k)))

    rgb = random_bytes(SEED + 1, N, 3)
    rgb[::8, 1] = rgb[::8, 0]
    rgb[::8, 2] = rgb[::8, 0]
    out.append(pixels(rgb))
    out.append(pixels(np.stack(get_hsv(rgb), axis=1)))

    hsv = random_bytes(SEED + 2, N, 3)
    hsv[::8, 1] = 0
    out.append(pixels(hsv))
    out.append(pixels(np.stack(set_hsv(hsv[:, 0], hsv[:, 1], hsv[:, 2]), axis=1)))

    words = random_words(SEED + 3, 3 * N).reshape(N, 3)
    hsvf = ((words >> np.uint64(40)).astype(np.float64) / float(1 << 24)).astype(np.float32)
    hsvf[::8, 1] = 0.0
    specials = [-0.1, -1e-7, -0.0, 1.0, 1.5, float("nan"), 0.99999994, 1.0 / 6.0, 0.5, 5.0 / 6.0]
    for j, h in enumerate(specials):
        hsvf[16 * j + 3, 0] = h
    hsvf[5::64, 1] = 1.0
    hsvf[6::64, 2] = 1.0
    hsvf[7::64, 2] = 0.999
    out.append(hsvf.astype("<f4").tobytes())
    before = (np.full(N, 11), np.full(N, 22), np.full(N, 33))
    out.append(pixels(np.stack(set_hsv_float(hsvf[:, 0], hsvf[:, 1], hsvf[:, 2], before), axis=1)))
    return b"".join(out)


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "colorops reference bytes", reference_bytes))
