#!/usr/bin/env python3
"""The expected pictures of a knob skin and a horizontal tracker of the
textured style, worked out with numpy from the geometry rules themselves
(never from the C++ code), on the pixel rules of painter_reference.py, with
the skin or tracker XML, the hand-made images and the value of each scene.

    descriptor_reference.py --output FILE

What the scenes hold the two descriptors to:

  knob     s = the face strip's width (one "Oversampling", 100 %); the face
           square top = (H - s) / 2, left = (W - s) / 2, centre x
           (2 left + s - 1) / 2, centre y (top + bottom) / 2. Painted in
           order: the background over the square, the face frame round(
           (frames - 1) v) (halves to even), the arc of one frame between
           base + travel x origin and base + travel x v (travel = 2 pi -
           2 base; the whole frame for v 1 from origin 0), and the pointer
           at a = base - pi / 2 + travel v: dx = trunc(cos a x -(s / 2)),
           dy = trunc(sin a x -(s / 2)), x = cx - pw / 2 + round(dx x
           ratio), y = cy - ph / 2 + round(dy x ratio) (halves to even).
  tracker  the track inset by "bordersize" at both ends; the value range
           from its start + pointer width / 2 + "valuebordersize" to its end
           less the same; a single value v ends the selector at start +
           trunc((end - start - 1) v): the selector from the track's left
           end to there, the track to the right of it, then the pointer
           centred on it and across the track.

The file (little-endian): b"DCDESC01", u32 scene count, then each scene:
  text name, i32 kind (0 knob, 1 horizontal tracker), text XML (each text
  a u32 length and UTF-8 bytes), u32 image count and each image (text name,
  u32 width, u32 height, RGBA bytes), i32 target width and height, 4 bytes
  background, f64 value (NaN: the control has no value), f64 origin, then
  the expected target (width x height RGBA bytes).
"""
import argparse
import math
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import painter_reference as pixels  # noqa: E402  (the pixel rules of the painters)

BACKGROUND = pixels.BACKGROUND
SCENES = []


def scene(name, kind, xml, images, target, value, origin, expected):
    SCENES.append(dict(name=name, kind=kind, xml=xml, images=images, target=target, value=value, origin=origin,
                       expected=expected))


def round_half_even(x):
    """Python's round: to the nearest integer, halves to the even one."""
    return int(round(x))


def trunc(x):
    return int(math.trunc(x))


# --- The knob ------------------------------------------------------------------------------

FACE, FRAMES = 20, 11


def face_strip():
    """Eleven square frames: a disc of radius 8.5 in the frame's own colour,
    transparent outside it, so that the background shows in the corners."""
    image = np.zeros((FACE * FRAMES, FACE, 4), dtype=np.uint8)
    c = (FACE - 1) / 2.0
    for k in range(FRAMES):
        for y in range(FACE):
            for x in range(FACE):
                if (x - c) ** 2 + (y - c) ** 2 <= 8.5 ** 2:
                    image[k * FACE + y, x] = pixels.PALETTE[k % 12]
    return image


def ring():
    """The arc's one frame: a translucent ring between radii 6 and 9.5."""
    image = np.zeros((FACE, FACE, 4), dtype=np.uint8)
    c = (FACE - 1) / 2.0
    for y in range(FACE):
        for x in range(FACE):
            if 6.0 ** 2 <= (x - c) ** 2 + (y - c) ** 2 <= 9.5 ** 2:
                image[y, x] = (250, 250, 210, 200)
    return image


KNOB_XML = ("<knob hasbackground='1' hasarc='1' enablepointer='1'>"
            "<image cornertype='Normal'><normal><image id='face'/></normal></image>"
            "<imagebackground cornertype='Normal'><normal><image id='back'/></normal></imagebackground>"
            "<imagearc cornertype='Normal'><normal><image id='ring'/></normal></imagearc>"
            "<selector cornertype='Normal'><normal><image id='dot'/></normal></selector></knob>")
BASE = math.pi / 4
DOT = 4


def arc_sector(target, rect, frame, start, value, base):
    """painter_reference's arc: the frame's pixels whose angle about the
    rectangle's centre (from straight down, clockwise) lies in the sector."""
    travel = 2 * math.pi - 2 * base
    x1, y1, x2, y2 = rect
    if not (value <= 0.9999 or start >= 0.0001):
        pixels.blit(target, x1, y1, frame, 255)
        return
    a1, a2 = start * travel + base, value * travel + base
    low, high = min(a1, a2), max(a1, a2)
    cx, cy = (x1 + x2) / 2.0, (y1 + y2) / 2.0
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            dx, dy = x - cx, y - cy
            a = 0.0 if abs(dx) < 1e-10 and abs(dy) < 1e-10 else math.atan2(dy, dx)
            t = a + 3 * math.pi / 2
            if t > 2 * math.pi:
                t = a - math.pi / 2
            if low <= t <= high:
                s = frame[y - y1, x - x1]
                pixels.blend(target, x, y, s, ((int(s[3]) + 1) * 255) >> 8)


def knob_scene(width, height, value):
    strip = face_strip()
    back = pixels.solid(FACE, FACE, (90, 90, 110, 255))
    arc = ring()
    dot = pixels.solid(DOT, DOT, (255, 40, 40, 255))
    v = 0.0 if math.isnan(value) else value
    s = FACE
    top = (height - s) // 2
    bottom = top + s - 1
    cy = (top + bottom) // 2
    left = (width - s) // 2
    cx = (2 * left + s - 1) // 2
    target = pixels.new_target(width, height)
    expected = target.copy()
    pixels.blit(expected, left, top, back, 255)
    index = pixels.filmstrip_frame(FACE, FACE * FRAMES, v)
    pixels.blit(expected, left, top, strip[index * FACE:(index + 1) * FACE], 255)
    arc_sector(expected, (left, top, left + s - 1, top + s - 1), arc, 0.0, v, BASE)
    travel = 2 * math.pi - 2 * BASE
    a = BASE - math.pi / 2 + travel * v
    dx = trunc(math.cos(a) * -float(s // 2))
    dy = trunc(math.sin(a) * -float(s // 2))
    x = cx - DOT // 2 + round_half_even(dx * 0.5)
    y = cy - DOT // 2 + round_half_even(dy * 0.5)
    pixels.blit(expected, x, y, dot, 255)
    label = "no value" if math.isnan(value) else "v %g" % value
    scene("knob %d x %d at %s: frame %d, pointer at (%d, %d)" % (width, height, label, index, x, y), 0, KNOB_XML,
          [("face", strip), ("back", back), ("ring", arc), ("dot", dot)], target, value, 0.0, expected)


for v in (0.0, 0.5, 1.0, float("nan")):
    knob_scene(48, 40, v)

# --- The horizontal tracker ------------------------------------------------------------------


def columns(width, height, first, step):
    """Each column its own opaque colour, so that any shift shows."""
    image = np.zeros((height, width, 4), dtype=np.uint8)
    for x in range(width):
        image[:, x] = (first[0] + step * x) % 256, first[1], (first[2] + 3 * x) % 256, 255
    return image


TRACKER_XML = ("<tracker bordersize='2' valuebordersize='1' enablepointer='1'>"
               "<image cornertype='Normal'><normal><image id='track'/></normal></image>"
               "<selector cornertype='Normal'><normal><image id='selector'/></normal></selector>"
               "<pointer cornertype='Normal'><normal><image id='thumb'/></normal></pointer></tracker>")


def tracker_scene(width, height, value):
    border, value_border, pw = 2, 1, 6
    x1, x2 = border, width - 1 - border
    track = columns(x2 - x1 + 1, height, (10, 60, 20), 2)
    selector = columns(x2 - x1 + 1, height, (200, 160, 0), 1)
    thumb = pixels.solid(pw, height, (240, 240, 240, 255))
    start = x1 + pw // 2 + value_border
    end = x2 - pw // 2 - value_border
    high = start + trunc((end - start - 1) * value)
    target = pixels.new_target(width, height)
    expected = target.copy()
    # The track right of the span, the selector over it (both laid out over
    # the whole track, each seen only through its part).
    pixels.blit(expected, high + 1, 0, track[:, high + 1 - x1:], 255)
    pixels.blit(expected, x1, 0, selector[:, :high + 1 - x1], 255)
    pixels.blit(expected, high - pw // 2, 0, thumb, 255)
    scene("tracker %d x %d at %g: selector %d to %d, pointer from %d" % (width, height, value, x1, high,
                                                                        high - pw // 2),
          1, TRACKER_XML, [("track", track), ("selector", selector), ("thumb", thumb)], target, value, 0.0, expected)


for v in (0.5, 1.0, 0.0):
    tracker_scene(64, 16, v)


# --- The file ------------------------------------------------------------------------------------


def text(value):
    data = value.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def write(path):
    out = bytearray(b"DCDESC01")
    out += struct.pack("<I", len(SCENES))
    for s in SCENES:
        out += text(s["name"]) + struct.pack("<i", s["kind"]) + text(s["xml"])
        out += struct.pack("<I", len(s["images"]))
        for name, image in s["images"]:
            out += text(name) + struct.pack("<II", image.shape[1], image.shape[0]) + image.tobytes()
        target = s["target"]
        out += struct.pack("<ii", target.shape[1], target.shape[0]) + bytes(BACKGROUND)
        out += struct.pack("<dd", s["value"], s["origin"])
        assert s["expected"].shape == target.shape
        out += s["expected"].astype(np.uint8).tobytes()
    with open(path, "wb") as f:
        f.write(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output", required=True)
    args = parser.parse_args(argv[1:])
    write(args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
