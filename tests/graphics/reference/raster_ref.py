#!/usr/bin/env python3
"""The expected pixels of the software drawer's rectangle, fill, block
transfer, tiling and alpha-mask slots and of the line members, for every
colour operation, written from the families' steps with numpy alone (never
from the C++ code); the operations' pixel formulas are those of colorops.py.

Each scene draws into a 16 x 12 target whose columns 0-4 have alpha 0,
5-10 a middle alpha and 11-15 alpha 255 (random R, G, B, with black and
white pixels), under a clip rectangle that cuts it, from a 9 x 7 source
(rows of alpha 0, middle and 255) or a 10 x 8 mask (rows of coverage 0 and
255 among random ones).

The steps, as the families state them (integer arithmetic; the clip is
(max(0, x1), max(0, y1), min(x2, W - 1), min(y2, H - 1)) of the rectangle
set; shapes weigh k = ((A + 1) * c) >> 8 with the colour's A and the
coverage c, blits k = ((a + 1) * opacity) >> 8 with the source pixel's a):
  HLine(x1, y, x2)   nothing when y is outside the clip rows, else columns
                     max(min(x1, x2), cl) .. min(max(x1, x2), cr), left to
                     right, c = 255; VLine the transpose.
  Rectangle          the rectangle normalised; HLine(x1, y1, x2),
                     HLine(x1, y2, x2) and, when y2 - y1 >= 2,
                     VLine(x1, y1 + 1, y2 - 1), VLine(x2, y1 + 1, y2 - 1).
  FillRectangle      normalised; Copy, and AlphaBlend with A = 255, set all
                     four bytes of rect and clip to the colour; the others
                     combine those pixels row by row at c = 255.
  block clip         (dest, source size, point): nothing for an inverted
                     dest; a left edge left of the clip moves to it and the
                     point with it (the top alike); a negative point
                     coordinate moves the edge by its magnitude and becomes
                     0; right and bottom are cut to the clip; when
                     point.x + (x2 - x1) reaches the source width,
                     x2 = x1 + width - point.x - 1 (rows alike); nothing
                     when the result is empty.
  BitBlt             Copy copies all four bytes of the clipped block; the
                     others combine each pixel with the source pixel at
                     (point.x + x - x1, point.y + y - y1).
  PatBltFromRect     nothing for a source without pixels; the pattern is
                     the source rectangle cut to the source's pixels
                     (nothing when empty); dest is cut to the clip (nothing
                     when empty); pixel (x, y) takes the pattern pixel
                     (px1 + (x - ox) mod w, py1 + (y - oy) mod h), (ox, oy)
                     the unclipped dest's top-left corner.
  AlphaMask          the block clip with the mask's size; each pixel
                     combined with the colour at the coverage of its mask
                     byte, 0 included.
Every pixel visit of a family member is recorded for the AlphaBlend
scenes: (x, y, coverage, 0) for shapes and masks, (x, y, source x,
source y) for blits, in drawing order.

The file (little-endian): b"DCRASTR1", u32 record count, then each record:
  u32 kind, i32 op, i32 params[12], u8 colour[4] (for blits the opacity in
  colour[3]), u32 flags (1: the scene is on its family's contact sheet,
  2: visits follow), the target (u32 width, u32 height, RGBA bytes), the
  source (the same; a mask has one byte per pixel; 0 x 0 for none), the
  expected target, u32 visit count and the visits (4 x i32 each). Kinds and
  their params are listed with KIND below.

The contact sheets: for each family its sheet scene under the 26
operations, tiles in operation order, 7 to a row, 1 pixel apart on
transparent black. SHEETS gives their SHA-256 over the RGBA bytes (which
the C++ test holds its own sheets to), and the PNG files beside this
script hold them for looking at; --check also holds those files to the
sheets.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/raster_ref.py --output FILE
The build writes the file into the build tree for the C++ test. With --check
nothing is written: the exit status says whether the bytes are those whose
SHA-256 is committed beside this script (raster_ref.sha256) and whether the
PNG sheets match. --digest writes the digest and the PNG sheets.
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from colorops import combine, paint_visits  # noqa: E402
from reference_support import (banded_image, clip_of, counted, image_bytes, normalised, random_bytes,  # noqa: E402
                               record_file, sheet)

SEED = 0x5A57E

W, H = 16, 12
INT_MIN, INT_MAX = -(1 << 31), (1 << 31) - 1
COPY, ALPHA_BLEND = 12, 1

KIND = {
    # params: rect x1 y1 x2 y2, clip x1 y1 x2 y2
    "Rectangle": 1,
    "FillRectangle": 2,
    # params: dest x1 y1 x2 y2, point x y, clip x1 y1 x2 y2
    "BitBlt": 3,
    # params: dest x1 y1 x2 y2, source rect x1 y1 x2 y2, clip x1 y1 x2 y2
    "PatBlt": 4,
    # params: dest x1 y1 x2 y2, mask point x y, clip x1 y1 x2 y2
    "AlphaMask": 5,
    # params: x1 y x2 (HLine) or x y1 y2 (VLine), clip x1 y1 x2 y2
    "HLine": 6,
    "VLine": 7,
}
FAMILIES = ["Rectangle", "FillRectangle", "BitBlt", "PatBlt", "AlphaMask"]


# --- images -------------------------------------------------------------------

def target_image(seed):
    """The background: alpha 0, middle and 255 by columns."""
    img = banded_image(seed, W, H, 5, 11)
    img[3, 2, :3] = 0
    img[7, 8, :3] = 0
    img[5, 13, :3] = 255
    img[9, 3, :3] = 255
    img[1, 9, 1:3] = img[1, 9, 0]
    return img


def source_image(seed):
    """9 x 7: rows 0-1 alpha 0, 2-4 middle, 5-6 alpha 255."""
    img = random_bytes(seed, 9 * 7, 4).reshape(7, 9, 4)
    img[0:2, :, 3] = 0
    img[2:5, :, 3] = 1 + img[2:5, :, 3] % 254
    img[5:7, :, 3] = 255
    img[6, 4, :3] = 0
    return img


def mask_image(seed):
    """10 x 8 coverage with a row of 0 and a row of 255."""
    m = random_bytes(seed, 10 * 8, 1).reshape(8, 10)
    m[2, :] = 0
    m[5, :] = 255
    m[:, 7] = 0
    return m


# --- the pixel step -------------------------------------------------------------

# --- runs and rectangles ---------------------------------------------------------

def hline_pixels(clip, x1, y, x2):
    cl, ct, cr, cb = clip
    if y < ct or y > cb:
        return []
    return [(x, y) for x in range(max(min(x1, x2), cl), min(max(x1, x2), cr) + 1)]


def vline_pixels(clip, x, y1, y2):
    cl, ct, cr, cb = clip
    if x < cl or x > cr:
        return []
    return [(x, y) for y in range(max(min(y1, y2), ct), min(max(y1, y2), cb) + 1)]


def outline_runs(clip, rect):
    x1, y1, x2, y2 = normalised(rect)
    runs = [hline_pixels(clip, x1, y1, x2), hline_pixels(clip, x1, y2, x2)]
    if y2 - y1 >= 2:
        runs += [vline_pixels(clip, x1, y1 + 1, y2 - 1), vline_pixels(clip, x2, y1 + 1, y2 - 1)]
    return runs


def draw_runs(img, runs, color, op):
    paint_visits(img, [(x, y, 255) for run in runs for (x, y) in run], color, op)


def shape_visits(runs):
    return [(x, y, 255, 0) for run in runs for (x, y) in run]


def fill_pixels(clip, rect):
    x1, y1, x2, y2 = normalised(rect)
    cl, ct, cr, cb = clip
    return [(x, y) for y in range(max(y1, ct), min(y2, cb) + 1) for x in range(max(x1, cl), min(x2, cr) + 1)]


def fill(img, clip, rect, color, op):
    pixels = fill_pixels(clip, rect)
    if op == COPY or (op == ALPHA_BLEND and color[3] == 255):
        for (x, y) in pixels:
            img[y, x] = color
        return
    draw_runs(img, [pixels], color, op)


# --- block transfers --------------------------------------------------------------

def block_clip(clip, dest, sw, sh, point):
    """The clipped (x1, y1, x2, y2) and point, or None when nothing remains."""
    x1, y1, x2, y2 = dest
    if x2 < x1 or y2 < y1:
        return None
    px, py = point
    cl, ct, cr, cb = clip
    if x1 < cl:
        px += cl - x1
        x1 = cl
    if y1 < ct:
        py += ct - y1
        y1 = ct
    if px < 0:
        x1 -= px
        px = 0
    if py < 0:
        y1 -= py
        py = 0
    x2 = min(x2, cr)
    y2 = min(y2, cb)
    if px + (x2 - x1) >= sw:
        x2 = x1 + sw - px - 1
    if py + (y2 - y1) >= sh:
        y2 = y1 + sh - py - 1
    if x2 < x1 or y2 < y1:
        return None
    return (x1, y1, x2, y2), (px, py)


def block_grid(block):
    (x1, y1, x2, y2), (px, py) = block
    yy, xx = np.meshgrid(np.arange(y1, y2 + 1), np.arange(x1, x2 + 1), indexing="ij")
    xs, ys = xx.ravel(), yy.ravel()
    return xs, ys, px + (xs - x1), py + (ys - y1)


def bitblt(img, clip, dest, src, point, opacity, op):
    block = block_clip(clip, dest, src.shape[1], src.shape[0], point)
    visits = []
    if block is None:
        return visits
    xs, ys, sxs, sys_ = block_grid(block)
    visits = list(zip(xs.tolist(), ys.tolist(), sxs.tolist(), sys_.tolist()))
    s = src[sys_, sxs]
    if op == COPY:
        img[ys, xs] = s
    else:
        combine(img, ys, xs, s[:, :3], ((s[:, 3] + 1) * opacity) >> 8, op)
    return visits


def patblt(img, clip, dest, src, srect, opacity, op):
    sh, sw = src.shape[0], src.shape[1]
    if sw <= 0 or sh <= 0:
        return []
    ox, oy = dest[0], dest[1]
    px1, py1 = max(srect[0], 0), max(srect[1], 0)
    px2, py2 = min(srect[2], sw - 1), min(srect[3], sh - 1)
    if px2 < px1 or py2 < py1:
        return []
    x1, y1, x2, y2 = dest
    cl, ct, cr, cb = clip
    x1, y1, x2, y2 = max(x1, cl), max(y1, ct), min(x2, cr), min(y2, cb)
    if x2 < x1 or y2 < y1:
        return []
    w, h = px2 - px1 + 1, py2 - py1 + 1
    yy, xx = np.meshgrid(np.arange(y1, y2 + 1), np.arange(x1, x2 + 1), indexing="ij")
    xs, ys = xx.ravel(), yy.ravel()
    sxs = px1 + (xs - ox) % w
    sys_ = py1 + (ys - oy) % h
    s = src[sys_, sxs]
    combine(img, ys, xs, s[:, :3], ((s[:, 3] + 1) * opacity) >> 8, op)
    return list(zip(xs.tolist(), ys.tolist(), sxs.tolist(), sys_.tolist()))


def alpha_mask(img, clip, dest, mask, point, color, op):
    block = block_clip(clip, dest, mask.shape[1], mask.shape[0], point)
    if block is None:
        return []
    xs, ys, mxs, mys = block_grid(block)
    m = mask[mys, mxs]
    n = len(xs)
    combine(img, ys, xs, np.tile(np.array(color[:3]), (n, 1)), ((color[3] + 1) * m) >> 8, op)
    return list(zip(xs.tolist(), ys.tolist(), m.tolist(), [0] * n))


# --- records -------------------------------------------------------------------------

def record(kind, op, params, color, flags, target, source, expected, visits):
    p = list(params) + [0] * (12 - len(params))
    out = [struct.pack("<Ii", KIND[kind], op), struct.pack("<12i", *p), bytes(color),
           struct.pack("<I", flags | (2 if visits is not None else 0)),
           image_bytes(target), image_bytes(source), image_bytes(expected)]
    out.append(counted("<4i", visits or []))
    return b"".join(out)


class Scenes:
    def __init__(self):
        self.records = []
        self.sheets = {name: [] for name in FAMILIES}
        self.count = 0

    def target(self):
        self.count += 1
        return target_image(SEED + self.count)

    def add(self, kind, params, color, draw, source=None, sheet=False):
        """One record per operation 1..26; draw(img, op) returns the
        visits."""
        for op in range(1, 27):
            before = self.target()
            after = before.copy()
            visits = draw(after, op)
            self.records.append(record(kind, op, params, color, 1 if sheet else 0, before, source, after,
                                       visits if op == ALPHA_BLEND else None))
            if sheet:
                self.sheets[kind].append(after)


SHAPE_COLORS = [(200, 60, 120, 255), (30, 220, 90, 128), (90, 140, 250, 0), (250, 200, 10, 254)]
OPACITIES = [255, 128, 0]
FULL = (0, 0, W - 1, H - 1)


def rectangle_scenes(s):
    geometry = [
        ((2, 2, 12, 9), FULL),
        ((12, 9, 2, 2), FULL),
        ((0, 7, 9, 7), FULL),
        ((0, 7, 9, 8), FULL),
        ((3, 0, 3, 9), FULL),
        ((5, 5, 5, 5), FULL),
        ((-5, -5, 5, 5), (0, 0, 9, 9)),
        ((4, 1, 10, 6), (3, 2, 12, 8)),
        ((-3, -2, 20, 14), (2, 1, 13, 10)),
        ((20, 3, 25, 8), FULL),
        ((INT_MIN, 3, INT_MAX, 6), FULL),
        ((1, INT_MIN, 7, INT_MAX), (-4, -4, 30, 30)),
        ((2, 2, 12, 9), (5, 5, 4, 4)),
    ]
    for i, (rect, clip_set) in enumerate(geometry):
        clip = clip_of(clip_set, W, H)
        for j, color in enumerate(SHAPE_COLORS[:3]):
            def draw(img, op, rect=rect, clip=clip, color=color):
                runs = outline_runs(clip, rect)
                draw_runs(img, runs, color, op)
                return shape_visits(runs)
            s.add("Rectangle", list(rect) + list(clip_set), color, draw, sheet=(i == 0 and j == 1))


def fill_scenes(s):
    geometry = [
        ((1, 1, 14, 10), FULL),
        ((14, 10, 1, 1), FULL),
        ((-4, -3, 6, 5), (2, 1, 13, 10)),
        ((0, 0, 15, 11), (3, 3, 3, 3)),
        ((16, 0, 20, 11), FULL),
        ((INT_MIN, INT_MIN, INT_MAX, INT_MAX), (1, 2, 14, 9)),
        ((2, 2, 12, 9), (8, 2, 7, 9)),
    ]
    for i, (rect, clip_set) in enumerate(geometry):
        clip = clip_of(clip_set, W, H)
        for j, color in enumerate(SHAPE_COLORS):
            def draw(img, op, rect=rect, clip=clip, color=color):
                fill(img, clip, rect, color, op)
                return shape_visits([fill_pixels(clip, rect)])
            s.add("FillRectangle", list(rect) + list(clip_set), color, draw, sheet=(i == 0 and j == 1))


def bitblt_scenes(s):
    src = source_image(SEED + 1000)
    geometry = [
        ((3, 2, 14, 10), (0, 0), FULL),
        ((10, 3, 15, 11), (-3, 0), FULL),
        ((-2, -1, 8, 6), (1, 1), (1, 1, 12, 9)),
        ((2, 2, 10, 8), (5, 4), FULL),
        ((0, 0, 15, 11), (-4, -6), (3, -2, 40, 9)),
        ((2, 2, 10, 8), (9, 0), FULL),
        ((4, 4, 3, 8), (0, 0), FULL),
        ((100, 100, 110, 110), (0, 0), FULL),
        ((INT_MIN, INT_MIN, INT_MAX, INT_MAX), (0, 0), (2, 2, 12, 9)),
        ((INT_MIN, 1, 5, 9), (2, 1), FULL),
    ]
    for i, (dest, point, clip_set) in enumerate(geometry):
        clip = clip_of(clip_set, W, H)
        for j, opacity in enumerate(OPACITIES):
            def draw(img, op, dest=dest, point=point, clip=clip, opacity=opacity):
                return bitblt(img, clip, dest, src, point, opacity, op)
            s.add("BitBlt", list(dest) + list(point) + list(clip_set), (255, 255, 255, opacity), draw, src,
                  sheet=(i == 0 and j == 1))


def patblt_scenes(s):
    src = source_image(SEED + 2000)
    geometry = [
        ((0, 0, 15, 11), (2, 1, 5, 4), FULL),
        ((5, 5, 14, 5), (2, 0, 5, 6), FULL),
        ((5, 5, 14, 5), (2, 0, 5, 6), (7, 0, 15, 11)),
        ((-3, -2, 12, 9), (1, 1, 7, 5), (2, 1, 13, 10)),
        ((2, 3, 13, 9), (4, 3, 4, 3), FULL),
        ((1, 1, 14, 10), (-2, -1, 3, 2), FULL),
        ((1, 1, 14, 10), (6, 4, 12, 9), FULL),
        ((1, 1, 14, 10), (5, 2, 3, 4), FULL),
        ((1, 1, 14, 10), (10, 0, 12, 3), FULL),
        ((12, 9, 2, 2), (0, 0, 3, 3), FULL),
        ((INT_MIN, -7, INT_MAX, 20), (0, 2, 8, 6), (1, 1, 14, 10)),
    ]
    for i, (dest, srect, clip_set) in enumerate(geometry):
        clip = clip_of(clip_set, W, H)
        for j, opacity in enumerate(OPACITIES):
            def draw(img, op, dest=dest, srect=srect, clip=clip, opacity=opacity):
                return patblt(img, clip, dest, src, srect, opacity, op)
            s.add("PatBlt", list(dest) + list(srect) + list(clip_set), (255, 255, 255, opacity), draw, src,
                  sheet=(i == 0 and j == 1))


def mask_scenes(s):
    mask = mask_image(SEED + 3000)
    geometry = [
        ((2, 1, 13, 10), (0, 0), FULL),
        ((8, 2, 15, 9), (-2, 0), FULL),
        ((-3, -2, 9, 7), (1, 2), (1, 1, 12, 10)),
        ((0, 0, 15, 11), (6, 5), FULL),
        ((0, 0, 15, 11), (10, 0), FULL),
        ((20, 0, 30, 11), (0, 0), FULL),
        ((INT_MIN, INT_MIN, INT_MAX, INT_MAX), (0, 0), (2, 2, 12, 9)),
    ]
    for i, (dest, point, clip_set) in enumerate(geometry):
        clip = clip_of(clip_set, W, H)
        for j, color in enumerate(SHAPE_COLORS[:3]):
            def draw(img, op, dest=dest, point=point, clip=clip, color=color):
                return alpha_mask(img, clip, dest, mask, point, color, op)
            s.add("AlphaMask", list(dest) + list(point) + list(clip_set), color, draw, mask,
                  sheet=(i == 0 and j == 0))


def line_scenes(s):
    hlines = [((10, 5, 2), FULL), ((2, 5, 10), FULL), ((-4, 3, 30), (2, 0, 12, 11)), ((0, 12, 15), FULL),
              ((6, 4, 6), FULL), ((14, 2, 20), (0, 0, 13, 11))]
    vlines = [((5, 10, 2), FULL), ((5, 2, 10), FULL), ((3, -4, 30), (0, 2, 15, 9)), ((16, 0, 11), FULL),
              ((7, 6, 6), FULL)]
    for kind, table, pixels in (("HLine", hlines, hline_pixels), ("VLine", vlines, vline_pixels)):
        for args, clip_set in table:
            clip = clip_of(clip_set, W, H)
            for color in SHAPE_COLORS[:2]:
                def draw(img, op, args=args, clip=clip, color=color, pixels=pixels):
                    run = pixels(clip, *args)
                    draw_runs(img, [run], color, op)
                    return shape_visits([run])
                s.add(kind, list(args) + list(clip_set), color, draw)


def build():
    s = Scenes()
    rectangle_scenes(s)
    fill_scenes(s)
    bitblt_scenes(s)
    patblt_scenes(s)
    mask_scenes(s)
    line_scenes(s)
    data = record_file(b"DCRASTR1", s.records)
    sheets = {name: sheet(tiles) for name, tiles in s.sheets.items()}
    return data, sheets


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "raster reference bytes", build, "raster_sheets"))
