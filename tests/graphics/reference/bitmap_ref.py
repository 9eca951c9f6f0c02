#!/usr/bin/env python3
"""The expected bytes of the bitmap samplers, the Copy stretch and rotation,
the half-size reduction, the resize, FixZeroAlpha and the four colour
adjustments, written from the operations' steps with numpy alone (never from
the C++ code), on seeded random images of 1 x 1 up to 37 x 23 pixels with
areas of alpha 0, of middle alpha and of alpha 255.

The rules, as the steps state them (integer arithmetic unless said; shifts
and divisions truncate, the signed ones toward zero; "f32" is single
precision, every operation rounded to f32 in the order written):
  mix(a, b, w)   a at w = 0, b at w = 255, else (b * w + a * (255 - w)) >> 8,
                 per channel including A.
  GetItemf       ix = trunc(x), then 0 below 0, then at most W - 2 (W >= 2);
                 wx = rint(255 * (x - ix)) mod 256 (f32, ties to even); the
                 same for y. top = mix(p(ix, iy), p(ix + 1, iy), wx) for
                 W >= 2, else p(ix, iy); bottom = mix(p(ix, iy + 1),
                 p(ix + 1, iy + 1), wx) for H >= 2, else p(ix, iy); result
                 mix(top, bottom, wy). A 1-pixel-wide image reads its one
                 column (ix = 0) and is not mixed across (bottom
                 p(0, iy + 1) when H >= 2): the sample never leaves the image.
  GetItemfCubic  four columns trunc(x) - 1 .. + 2 and rows likewise, clamped
                 to the image; t = x - trunc(x) clamped to [0, 1]; the
                 Catmull-Rom line C in f32 along each row, each result 0 at
                 or below 0 (and NaN), 255 at or above 255, else truncated;
                 then C down the four row results, made a byte the same way.
  Stretch        the Copy stretch in f32: the steps h = (s2 -
                 s1) / (d2 - d1), their inverses, the clip cut, a negative
                 source start moving the destination start by trunc(s1 / h),
                 the source edge (never past the clip or the destination),
                 quality 0 forced for a source below 2 pixels, positions
                 s1 + (x - x1) * h held to at most W - 1 (H - 1), so that
                 no sample leaves the source; nearest rounds (ties to even)
                 and clamps to the image; each pixel becomes the sample with
                 A = ((A + 1) * opacity) >> 8.
  Rotation       s = sin(angle), c = cos(angle) as f32; the drawn area is
                 dest cut to the clip; u = (x - dest.x1) * (sx2 - sx1) *
                 (1 / (dest.x2 - dest.x1)) + (sx1 - cx) with cx = (sx1 +
                 sx2) / 2, v likewise; X = u * c - v * s + cx, Y = u * s +
                 v * c + cy; where X and Y lie in the source rectangle cut
                 to [0, W - 1] x [0, H - 1] the pixel becomes GetItemf(X, Y)
                 (the nearest pixel for a source below 2 pixels) with A as
                 for the stretch.
  and CreateHalfSized, CreateSized, FixZeroAlpha, AdjustContrastBrightness,
  AdjustHSV, ChangeSaturation and InvertBrightness as their functions below.

The file (little-endian): b"DCBITMP1", u32 record count, then each record:
  u32 kind, f64 params[16], u32 image count, the images (u32 width,
  u32 height, width * height * 4 bytes R, G, B, A), u32 float count, the
  f32 values, and the expected image. Kinds and their params, images and
  floats are listed with KIND below.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/bitmap_ref.py --output FILE
The build writes the file into the build tree for the C++ test. With --check
nothing is written: the exit status says whether the bytes are those whose
SHA-256 is committed beside this script (bitmap_ref.sha256).
"""
import math
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from colorops import get_hsv, set_hsv, tdiv  # noqa: E402
from reference_support import image_bytes, random_bytes, random_words, record_file  # noqa: E402

SEED = 0xB17A9

f32 = np.float32

KIND = {
    # images: source; floats: x0, y0, x1, y1, ...; expected: n x 1 samples
    "GetItemf": 1,
    "GetItemfCubic": 2,
    # params: dest x1 y1 x2 y2, sx1 sy1 sx2 sy2, quality, opacity, clip
    # x1 y1 x2 y2; images: target before, source; expected: target after
    "Stretch": 3,
    # params: dest x1 y1 x2 y2, sx1 sy1 sx2 sy2, angle, opacity, clip
    # x1 y1 x2 y2, sin, cos; images and expected as for Stretch
    "Rotated": 4,
    # images: source; expected: the result
    "HalfSized": 5,
    # params: width, height, quality; images: source; expected: the result
    "Sized": 6,
    "FixZeroAlpha": 7,
    # params: contrast, brightness
    "ContrastBrightness": 8,
    # params: hue, saturation, value
    "HSV": 9,
    # params: offset, factor
    "ChangeSaturation": 10,
    "InvertBrightness": 11,
}


# --- images -------------------------------------------------------------------

def make_image(seed, w, h):
    """Random colours over areas of alpha 0 (top-left), 255 (bottom-right)
    and middle values between, a few exact reds (255, 0, 0) and greys."""
    img = random_bytes(seed, w * h, 4).reshape(h, w, 4)
    ys, xs = np.mgrid[0:h, 0:w]
    zone = (xs * 3 // max(w, 1)) + (ys * 2 // max(h, 1))
    img[..., 3] = np.where(zone == 0, 0, np.where(zone >= 3, 255, img[..., 3] % 254 + 1))
    words = random_words(seed + 7, w * h).reshape(h, w)
    special = (words % np.uint64(11)).astype(np.int64)
    img[special == 0, :3] = [255, 0, 0]
    grey = special == 1
    img[grey, 1] = img[grey, 0]
    img[grey, 2] = img[grey, 0]
    # A few transparent pixels inside the visible areas.
    img[(special == 2) & (zone >= 2), 3] = 0
    return img.astype(np.int64)


SIZES = [(3, 3), (4, 4), (5, 3), (8, 6), (13, 7), (17, 11), (37, 23), (2, 9), (1, 6), (7, 1), (1, 1), (2, 2),
         (9, 9), (24, 16)]
IMAGES = [make_image(SEED + 100 * i, w, h) for i, (w, h) in enumerate(SIZES)]


def record(kind, params, images, floats, expected):
    p = list(params) + [0.0] * (16 - len(params))
    out = [struct.pack("<I", KIND[kind]), struct.pack("<16d", *[float(v) for v in p]),
           struct.pack("<I", len(images))]
    out += [image_bytes(i) for i in images]
    fl = np.asarray(floats, dtype="<f4")
    out.append(struct.pack("<I", len(fl)) + fl.tobytes())
    out.append(image_bytes(expected))
    return b"".join(out)


# --- arithmetic ---------------------------------------------------------------

def trunc_clamped(x):
    """trunc(x) within +-2^30; NaN gives 0 (int64 array)."""
    x = np.asarray(x, dtype=f32)
    # The bounds as np.clip takes them (a NaN stays NaN), without its checks
    # of the arguments, which cost more than the work on these short rows.
    with np.errstate(invalid="ignore"):
        t = np.trunc(np.minimum(np.maximum(x, f32(-2 ** 30)), f32(2 ** 30)))
    return np.where(np.isnan(t), f32(0), t).astype(np.int64)


def rint_int(x):
    return np.rint(np.asarray(x, dtype=f32)).astype(np.int64)


def weight(x, i):
    return rint_int(f32(255) * (np.asarray(x, dtype=f32) - i.astype(f32))) & 255


def mix(a, b, w):
    w = np.asarray(w)[..., None]
    return np.where(w == 0, a, np.where(w == 255, b, (b * w + a * (255 - w)) >> 8))


def bilinear(img, x, y):
    h, w = img.shape[:2]
    x = np.asarray(x, dtype=f32)
    y = np.asarray(y, dtype=f32)
    ix = np.minimum(np.maximum(trunc_clamped(x), 0), w - 2 if w >= 2 else 0)
    iy = np.minimum(np.maximum(trunc_clamped(y), 0), h - 2 if h >= 2 else 0)
    wx = weight(x, ix)
    wy = weight(y, iy)
    p00 = img[iy, ix]
    top = mix(p00, img[iy, ix + 1], wx) if w >= 2 else p00
    if h >= 2:
        bottom = mix(img[iy + 1, ix], img[iy + 1, ix + 1], wx) if w >= 2 else img[iy + 1, ix]
    else:
        bottom = p00
    return mix(top, bottom, wy)


def catmull_rom(p0, p1, p2, p3, t):
    return p1 + t * (f32(0.5) * (p2 - p0) + t * (p0 + f32(2) * p2 - f32(2.5) * p1 - f32(0.5) * p3 +
                                               f32(0.5) * t * (f32(3) * (p1 - p2) + p3 - p0)))


def cubic_byte(h):
    with np.errstate(invalid="ignore"):
        return np.where(h >= f32(255), 255, np.where(h > f32(0), np.trunc(np.nan_to_num(h)), 0)).astype(np.int64)


def taps(x, size):
    i = trunc_clamped(x)
    at = [np.clip(i - 1 + k, 0, size - 1) for k in range(4)]
    t = np.clip(np.asarray(x, dtype=f32) - i.astype(f32), f32(0), f32(1))
    return at, t


def bicubic(img, x, y):
    h, w = img.shape[:2]
    cols, tx = taps(x, w)
    rows, ty = taps(y, h)
    fimg = img.astype(f32)
    with np.errstate(invalid="ignore"):
        hs = []
        for r in rows:
            p = [fimg[r, c] for c in cols]
            hs.append(cubic_byte(catmull_rom(p[0], p[1], p[2], p[3], tx[..., None])).astype(f32))
        return cubic_byte(catmull_rom(hs[0], hs[1], hs[2], hs[3], ty[..., None]))


# --- the blits ----------------------------------------------------------------

def stretch_axis(d1, d2, c1, c2, s1, s2, size):
    """(first, last, start, step) of one axis; last < first draws nothing."""
    s1, s2 = f32(s1), f32(s2)
    step = f32(0) if d2 == d1 else f32(s2 - s1) / f32(d2 - d1)
    inverse = f32(0) if step == f32(0) else f32(1) / step
    first = d1
    if first < c1:
        s1 = f32(s1 + f32(c1 - first) * step)
        first = c1
    if d2 > c2:
        s2 = f32(s2 - f32(d2 - c2) * step)
    if s1 < f32(0):
        first -= int(trunc_clamped(f32(s1 * inverse)))
    s1 = max(s1, f32(0))
    last = min(d2, c2)
    if s2 >= f32(size):
        # The source ends first; never past the clip or the destination.
        last = min(last, first + int(trunc_clamped(f32((f32(size - 1) - s1) * inverse))))
    return first, last, s1, step


def copy_pixels(target, ys, xs, samples, opacity):
    out = samples.copy()
    out[..., 3] = ((samples[..., 3] + 1) * opacity) >> 8
    target[ys, xs] = out


def stretch(target, source, dest, src, quality, opacity, clip):
    target = target.copy()
    x1, y1, x2, y2 = dest
    sx1, sy1, sx2, sy2 = [f32(v) for v in src]
    if x2 < x1 or y2 < y1 or sx1 > sx2 or sy1 > sy2:
        return target
    h, w = source.shape[:2]
    fx, lx, ox, hx = stretch_axis(x1, x2, clip[0], clip[2], sx1, sx2, w)
    fy, ly, oy, hy = stretch_axis(y1, y2, clip[1], clip[3], sy1, sy2, h)
    if lx < fx or ly < fy:
        return target
    if w < 2 or h < 2:
        quality = 0
    if quality not in (0, 1, 2):
        return target
    # Positions held to the last column and row: no sample leaves the
    # source.
    xs = np.minimum(ox + np.arange(lx - fx + 1).astype(f32) * hx, f32(w - 1))
    ys = np.minimum(oy + np.arange(ly - fy + 1).astype(f32) * hy, f32(h - 1))
    gx, gy = np.meshgrid(xs, ys)
    if quality == 0:
        samples = source[np.clip(rint_int(gy), 0, h - 1), np.clip(rint_int(gx), 0, w - 1)]
    elif quality == 1:
        samples = bilinear(source, gx, gy)
    else:
        samples = bicubic(source, gx, gy)
    ty, tx = np.mgrid[fy:ly + 1, fx:lx + 1]
    copy_pixels(target, ty, tx, samples, opacity)
    return target


def sin_cos(angle):
    a = float(f32(angle))
    return f32(math.sin(a)), f32(math.cos(a))


def rotated(target, source, dest, src, angle, opacity, clip):
    target = target.copy()
    x1, y1, x2, y2 = dest
    ax1, ay1, ax2, ay2 = max(x1, clip[0]), max(y1, clip[1]), min(x2, clip[2]), min(y2, clip[3])
    if ax2 < ax1 or ay2 < ay1 or x2 == x1 or y2 == y1:
        return target
    sx1, sy1, sx2, sy2 = [f32(v) for v in src]
    h, w = source.shape[:2]
    # Only points inside the source rectangle cut to the source's pixels.
    in_x1, in_y1 = max(sx1, f32(0)), max(sy1, f32(0))
    in_x2, in_y2 = min(sx2, f32(w - 1)), min(sy2, f32(h - 1))
    if not (in_x1 <= in_x2 and in_y1 <= in_y2):
        return target
    s, c = sin_cos(angle)
    cx = f32(sx1 + sx2) / f32(2)
    cy = f32(sy1 + sy2) / f32(2)
    u0 = f32(sx1 - cx)
    v0 = f32(sy1 - cy)
    ty, tx = np.mgrid[ay1:ay2 + 1, ax1:ax2 + 1]
    u = (tx - x1).astype(f32) * f32(sx2 - sx1) * (f32(1) / f32(x2 - x1)) + u0
    v = (ty - y1).astype(f32) * f32(sy2 - sy1) * (f32(1) / f32(y2 - y1)) + v0
    X = u * c - v * s + cx
    Y = u * s + v * c + cy
    inside = (X >= in_x1) & (X <= in_x2) & (Y >= in_y1) & (Y <= in_y2)
    if inside.any():
        X, Y = X[inside], Y[inside]
        if w < 2 or h < 2:
            samples = source[np.clip(rint_int(Y), 0, h - 1), np.clip(rint_int(X), 0, w - 1)]
        else:
            samples = bilinear(source, X, Y)
        copy_pixels(target, ty[inside], tx[inside], samples, opacity)
    return target


# --- sizes ----------------------------------------------------------------------

def half_sized(img):
    h, w = img.shape[0] // 2, img.shape[1] // 2
    if w == 0 or h == 0:
        return np.zeros((0, 0, 4), dtype=np.int64)
    blocks = [img[0:2 * h:2, 0:2 * w:2], img[0:2 * h:2, 1:2 * w:2], img[1:2 * h:2, 0:2 * w:2],
              img[1:2 * h:2, 1:2 * w:2]]
    alphas = [b[..., 3] for b in blocks]
    total = sum(alphas)
    out = np.zeros((h, w, 4), dtype=np.int64)
    opaque = np.logical_and.reduce([a == 255 for a in alphas])
    safe = np.where(total == 0, 1, total)
    for ch in range(3):
        plain = sum(b[..., ch] for b in blocks) >> 2
        weighted = sum(a * b[..., ch] for a, b in zip(alphas, blocks)) // safe
        out[..., ch] = np.where(opaque, plain, np.where(total > 0, weighted, blocks[0][..., ch]))
    out[..., 3] = np.where(opaque, 255, total >> 2)
    return out


def sized(img, size, quality):
    h, w = img.shape[:2]
    if size == (w, h):
        return img.copy()
    if size == (w // 2, h // 2):
        return half_sized(img)
    if size[0] <= 0 or size[1] <= 0:
        return np.zeros((0, 0, 4), dtype=np.int64)
    if size[0] > w:
        quality = max(quality, 1)
    white = np.full((size[1], size[0], 4), 255, dtype=np.int64)
    return stretch(white, img, (0, 0, size[0] - 1, size[1] - 1), (0, 0, w - 1, h - 1), quality, 255,
                   (0, 0, size[0] - 1, size[1] - 1))


# --- FixZeroAlpha -------------------------------------------------------------

def fix_zero_alpha(img):
    h, w = img.shape[:2]
    p = [[list(map(int, img[y, x])) for x in range(w)] for y in range(h)]
    marker = [255, 0, 0, 0]
    for row in p:
        for i, px in enumerate(row):
            if px[3] == 0:
                row[i] = list(marker)
    order = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]
    work = []
    for x in range(w):
        for y in range(h):
            if p[y][x][3] != 0:
                continue
            best = None
            for dx, dy in order:
                nx, ny = x + dx, y + dy
                if 0 <= nx < w and 0 <= ny < h and p[ny][nx][3] > 0 and (best is None or p[ny][nx][3] > best[3]):
                    best = p[ny][nx]
            if best is None:
                continue
            rgb = [254, 0, 0] if best[:3] == [255, 0, 0] else best[:3]
            p[y][x] = rgb + [0]
            work.append((x, y))
    i = 0
    while i < len(work):
        x, y = work[i]
        q = list(p[y][x])
        for dx, dy in [(-1, -1), (-1, 1), (1, -1), (1, 1)]:
            nx, ny = x + dx, y + dy
            if 0 <= nx < w and 0 <= ny < h and p[ny][nx] == marker and len(work) < w * h:
                p[ny][nx] = list(q)
                work.append((nx, ny))
        i += 1
    return np.array(p, dtype=np.int64).reshape(h, w, 4)


# --- the adjustments ----------------------------------------------------------

def flat(img):
    return img.reshape(-1, 4)


def with_rgb(img, r, g, b):
    out = flat(img).copy()
    out[:, 0], out[:, 1], out[:, 2] = r, g, b
    return out.reshape(img.shape)


def contrast_brightness(img, contrast, brightness):
    c = int(np.rint(contrast * 255.0))
    b = int(np.rint(brightness * 255.0))
    if c == 255 and b == 0:
        return img.copy()
    out = img.copy()
    out[..., :3] = np.clip(tdiv((img[..., :3] - 127) * c, 255) + 127 + b, 0, 255)
    return out


def adjust_hsv(img, hue, saturation, value):
    dh, ds, dv = (int(np.rint(x * 255.0)) for x in (hue, saturation, value))
    if dh == 0 and ds == 0 and dv == 0:
        return img.copy()
    h, s, v = get_hsv(flat(img))
    return with_rgb(img, *set_hsv((h + dh) & 255, np.clip(tdiv((ds + 256) * s, 256), 0, 255), np.clip(v + dv, 0, 255)))


def change_saturation(img, offset, factor):
    h, s, v = get_hsv(flat(img))
    t = np.trunc(s.astype(f32) * f32(factor)).astype(np.int64)
    return with_rgb(img, *set_hsv(h, np.clip(offset + t, 0, 255), v))


def invert_brightness(img):
    px = flat(img)
    m = px[:, :3].max(axis=1)
    safe = np.where(m == 0, 1, m)
    return with_rgb(img, *[np.where(m == 0, 255, px[:, c] * (255 - m) // safe) for c in range(3)])


# --- the cases ----------------------------------------------------------------

def sample_points(seed, w, h, n):
    """Random points over [-1, w + 0.4] x [-1, h + 0.4], whole and half
    positions among them."""
    words = random_words(seed, 2 * n).reshape(n, 2)
    unit = (words >> np.uint64(40)).astype(np.float64) / float(1 << 24)
    pts = np.stack([unit[:, 0] * (w + 1.4) - 1.0, unit[:, 1] * (h + 1.4) - 1.0], axis=1).astype(f32)
    pts[::7] = np.round(pts[::7])
    pts[3::7] = np.floor(pts[3::7]) + f32(0.5)
    return pts


def sampler_records(out):
    for i, img in enumerate(IMAGES):
        h, w = img.shape[:2]
        pts = sample_points(SEED + 11 * i, w, h, 160)
        if i == 0:
            specials = [(f32(-5), f32(1)), (f32(2), f32(-5)), (f32(1e9), f32(0.25)), (f32("nan"), f32(1)),
                        (f32(1), f32("nan")), (f32(-0.5), f32(-0.5))]
            pts = np.concatenate([pts, np.array(specials, dtype=f32)])
        cubic = bicubic(img, pts[:, 0], pts[:, 1])
        out.append(record("GetItemfCubic", [], [img], pts.ravel(), cubic.reshape(1, -1, 4)))
        if i == 0:
            pts = pts[:-6]  # NaN and far positions leave the bilinear weight unspecified
        linear = bilinear(img, pts[:, 0], pts[:, 1])
        out.append(record("GetItemf", [], [img], pts.ravel(), linear.reshape(1, -1, 4)))


def target_image(seed, w, h):
    return random_bytes(seed, w * h, 4).reshape(h, w, 4).astype(np.int64)


# (target size, clip or None for the whole target, dest, source rectangle,
# source image, opacity)
STRETCHES = [
    ((30, 20), None, (2, 1, 27, 18), (0, 0, 12, 6), 4, 255),            # enlarge 13 x 7
    ((30, 20), None, (0, 0, 29, 19), (0.5, 0.25, 11.75, 6.5), 4, 255),  # fractional source
    ((12, 9), None, (1, 1, 10, 7), (0, 0, 36, 22), 6, 255),            # reduce 37 x 23
    ((20, 16), (3, 2, 15, 11), (-4, -3, 24, 19), (0, 0, 16, 10), 5, 200),  # clipped on four sides
    ((20, 16), None, (0, 0, 19, 15), (-3.5, -2.25, 8, 6), 3, 255),     # negative source start
    ((20, 16), None, (0, 0, 19, 15), (0, 0, 9.5, 7.5), 3, 255),        # source beyond its edge
    ((20, 16), (0, 0, 11, 9), (0, 0, 19, 15), (1, 1, 14, 9), 3, 128),  # beyond its edge and clipped
    ((10, 10), None, (4, 0, 4, 9), (2, 0, 6, 5), 3, 255),              # one column: step 0
    ((10, 10), None, (0, 5, 9, 5), (0, 3.25, 7, 3.25), 3, 255),        # one row
    ((10, 10), None, (0, 0, 9, 9), (5, 0, 2, 5), 3, 255),              # inverted source
    ((10, 10), (5, 5, 2, 2), (0, 0, 9, 9), (0, 0, 7, 5), 3, 255),      # empty clip
    ((16, 12), None, (1, 1, 14, 10), (0, 0, 0, 5), 8, 255),            # one-pixel-wide source
    ((16, 12), None, (0, 0, 15, 11), (0, 0, 6, 0), 9, 255),            # one-pixel-high source
    ((24, 24), None, (3, 3, 20, 20), (1, 1, 7, 7), 12, 77),            # low opacity
    ((18, 18), None, (0, 0, 17, 17), (0, 0, 1, 1), 11, 255),           # 2 x 2 source enlarged
    ((8, 8), None, (-20, -20, 30, 30), (0, 0, 23, 15), 13, 255),       # destination far outside
]


def blit_records(out):
    for n, (size, clip, dest, src, index, opacity) in enumerate(STRETCHES):
        clip = clip or (0, 0, size[0] - 1, size[1] - 1)
        target = target_image(SEED + 500 + n, *size)
        source = IMAGES[index]
        for quality in (0, 1, 2, 3):
            if quality == 3 and n not in (0, 11):
                continue
            expected = stretch(target, source, dest, src, quality, opacity, clip)
            params = list(dest) + [f32(v) for v in src] + [quality, opacity] + list(clip)
            out.append(record("Stretch", params, [target, source], [], expected))

    rotations = [
        ((20, 20), None, (0, 0, 19, 19), (0, 0, 12, 6), 0.0, 4, 255),
        ((20, 20), None, (0, 0, 19, 19), (0, 0, 12, 6), 0.3, 4, 255),
        ((24, 18), None, (2, 1, 21, 16), (1, 1, 15, 9), -1.1, 5, 255),
        ((24, 18), (4, 3, 17, 12), (2, 1, 21, 16), (1, 1, 15, 9), 2.5, 5, 180),
        ((16, 16), None, (0, 0, 15, 15), (0, 0, 8, 8), math.pi / 2, 12, 255),
        ((16, 16), None, (-5, -5, 20, 20), (-3, -2, 11, 10), 0.7, 12, 255),  # source rectangle past the image
        ((16, 16), None, (0, 0, 15, 15), (-0.5, 0, 0.5, 5), 0.2, 8, 255),      # one-pixel-wide source
        ((16, 16), None, (0, 0, 15, 15), (0, -0.5, 6, 0.5), -0.2, 9, 255),     # one-pixel-high source
        ((12, 12), None, (5, 0, 5, 11), (0, 0, 7, 5), 0.4, 3, 255),           # one-pixel-wide destination
        ((12, 12), None, (0, 0, 11, 11), (7, 0, 2, 5), 0.4, 3, 255),          # inverted source
        ((30, 30), None, (1, 2, 28, 27), (0, 0, 36, 22), 3.9, 6, 255),
    ]
    for n, (size, clip, dest, src, angle, index, opacity) in enumerate(rotations):
        clip = clip or (0, 0, size[0] - 1, size[1] - 1)
        target = target_image(SEED + 700 + n, *size)
        s, c = sin_cos(angle)
        expected = rotated(target, IMAGES[index], dest, src, angle, opacity, clip)
        params = list(dest) + [f32(v) for v in src] + [f32(angle), opacity] + list(clip) + [s, c]
        out.append(record("Rotated", params, [target, IMAGES[index]], [], expected))


def size_records(out):
    for img in IMAGES + [make_image(SEED + 900, 1, 5), make_image(SEED + 901, 6, 1)]:
        out.append(record("HalfSized", [], [img], [], half_sized(img)))
    cases = [(4, (13, 7), 2), (4, (6, 3), 2), (4, (26, 7), 0), (4, (20, 11), 2), (4, (8, 5), 0), (4, (8, 5), 1),
             (6, (10, 6), 2), (5, (5, 3), 0), (5, (0, 3), 1), (12, (1, 1), 1), (10, (3, 2), 0), (13, (40, 30), 0),
             (3, (9, 9), 7)]
    for index, size, quality in cases:
        img = IMAGES[index]
        out.append(record("Sized", [size[0], size[1], quality], [img], [], sized(img, size, quality)))


def adjustment_records(out):
    images = [IMAGES[i] for i in (0, 4, 6, 12)]
    for img in images + [make_image(SEED + 950, 3, 1)]:
        out.append(record("FixZeroAlpha", [], [img], [], fix_zero_alpha(img)))
    # A large transparent area that the spread fills diagonally.
    hollow = make_image(SEED + 951, 15, 12)
    hollow[2:11, 1:14, 3] = 0
    out.append(record("FixZeroAlpha", [], [hollow], [], fix_zero_alpha(hollow)))
    for img in images:
        for contrast, brightness in [(1.0, 0.0), (0.0, 0.0), (1.0, 1.0), (0.5, 0.1), (1.7, -0.3), (-0.6, 0.25),
                                     (1.5, 0.0), (3.0, -1.0)]:
            out.append(record("ContrastBrightness", [contrast, brightness], [img], [],
                              contrast_brightness(img, contrast, brightness)))
        for hsv in [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.1, -0.3, 0.2), (-0.25, 0.5, -0.1), (0.5, -1.0, 0.0),
                    (0.0, 2.0, 0.5)]:
            out.append(record("HSV", list(hsv), [img], [], adjust_hsv(img, *hsv)))
        for offset, factor in [(0, 1.0), (30, 0.5), (-20, 1.7), (300, 0.0), (0, -1.0), (10, 0.333)]:
            out.append(record("ChangeSaturation", [offset, f32(factor)], [img], [],
                              change_saturation(img, offset, factor)))
        out.append(record("InvertBrightness", [], [img], [], invert_brightness(img)))


def reference_bytes():
    out = []
    sampler_records(out)
    blit_records(out)
    size_records(out)
    adjustment_records(out)
    return record_file(b"DCBITMP1", out)


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "bitmap reference bytes", reference_bytes))
