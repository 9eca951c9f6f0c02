#!/usr/bin/env python3
"""The expected pictures of the textured style's painters, worked out with
numpy from the painting rules themselves (never from the C++ code), with
the style XML, the solid test images and the paint call of every scene.

    painter_reference.py --output FILE

Each scene is one control painter, loaded from its XML over hand-made images
(solid regions, so that a stretched region keeps its colour within 8 and
every placement shows), painted once into an opaque target by
ControlPainter::Paint. What the scenes hold the painters to:

  state      disabled -> "disabled", else "normal", at "Disabledalpha";
             clicked -> "clickedhl" (highlighted), else "clicked", else the
             focus rules; focused -> "focusedhl" (highlighted), else
             "focused", else the plain rules; highlighted -> "hl", else
             "normal"; the opacity follows the state bits alone.
  image      one image, or the first in list order whose "minw" and "minh"
             fit the rectangle; none fits: only the rectangle.
  opacity    of the images ((alpha + 1) x state alpha) >> 8; of the
             rectangle's colours ((A + 1) x state alpha) >> 8.
  placement  stretch 0: centred at its own size ((free + 1) / 2); a
             filmstrip (square frames stacked down, frame = round((frames -
             1) x value), halves to even; shorter than one frame: the whole
             bitmap); an arc of the frame between base + start x travel and
             base + value x travel (travel = 2 pi - 2 base; measured from
             straight down, clockwise, about the centre of the rectangle),
             or the whole frame when value > 0.9999 and start < 0.0001; or
             a nine-slice: corners 1:1 while two fit, else scaled by s =
             min(1, (w - 1) / 2c, (h - 1) / 2c), edges and centre by their
             fill (Stretch, HPattern repeated across from the piece's left,
             VPattern repeated down from its top, Pattern both ways,
             Disabled not painted).
  rectangle  fill and outline after the images, moved and inset; a
             gradient's second colour moves the largest channel M by
             "gradient" toward the middle (down from 128 on, else up),
             every channel scaled by it; "Vertical" rows run from the fill
             to it (t = 255 i / span, each byte (b t + a (255 - t) + 127) /
             255), "Vertical double" back again after the middle row; "op"
             Copy over images blends a fill that is not opaque.
  pixels     AlphaBlend moves R, G, B toward the colour with weight k: d at
             k = 0, the colour at 255, else (d (255 - k) + x k) >> 8; A
             stays. A blit's k is ((source A + 1) x opacity) >> 8, a fill's
             ((A + 1) x 255) >> 8. Copy writes (R, G, B, k) for a fill and
             the source pixel for a blit.

The file (little-endian): b"DCPAINT1", u32 scene count, then each scene:
  text name, text XML (each u32 length and UTF-8 bytes), u32 image count
  and each image (text name, u32 width, u32 height, RGBA bytes), i32 target
  width and height, 4 bytes background, i32 rect x1 y1 x2 y2, i32 state,
  i32 stretch, f64 value (NaN: no filmstrip), f64 arc start, i32 paint as
  arc, f64 base angle, u32 control colour word (0: none), i32 tolerance,
  then the expected target (width x height RGBA bytes).
"""
import argparse
import math
import struct
import sys

import numpy as np

BACKGROUND = (30, 30, 30, 255)
ENABLED, FOCUSED, HIGHLIGHTED, PRESSED = 1, 2, 4, 8


def mix(d, x, k):
    """One channel moved toward x with weight k, exact at both ends."""
    if k == 0:
        return d
    if k == 255:
        return x
    return (d * (255 - k) + x * k) >> 8


def blend(target, x, y, rgba, k):
    """AlphaBlend of colour rgba at weight k into one pixel (A stays)."""
    for c in range(3):
        target[y, x, c] = mix(int(target[y, x, c]), int(rgba[c]), k)


def fill_rect(target, rect, rgba, op="AlphaBlend"):
    x1, y1, x2, y2 = rect
    k = ((rgba[3] + 1) * 255) >> 8
    h, w = target.shape[:2]
    for y in range(max(y1, 0), min(y2, h - 1) + 1):
        for x in range(max(x1, 0), min(x2, w - 1) + 1):
            if op == "Copy":
                target[y, x] = (rgba[0], rgba[1], rgba[2], k)
            else:
                blend(target, x, y, rgba, k)


def outline_rect(target, rect, rgba):
    x1, y1, x2, y2 = rect
    k = ((rgba[3] + 1) * 255) >> 8
    pixels = {(x, y1) for x in range(x1, x2 + 1)} | {(x, y2) for x in range(x1, x2 + 1)}
    pixels |= {(x1, y) for y in range(y1, y2 + 1)} | {(x2, y) for y in range(y1, y2 + 1)}
    for x, y in pixels:
        blend(target, x, y, rgba, k)


def blit(target, dx, dy, source, opacity, op="AlphaBlend"):
    """Every pixel of source at (dx, dy) onward, unscaled."""
    h, w = source.shape[:2]
    for y in range(h):
        for x in range(w):
            s = source[y, x]
            if op == "Copy":
                target[dy + y, dx + x] = s
            else:
                blend(target, dx + x, dy + y, s, ((int(s[3]) + 1) * opacity) >> 8)


def solid(width, height, rgba):
    image = np.zeros((height, width, 4), dtype=np.uint8)
    image[:, :] = rgba
    return image


def new_target(width, height):
    return solid(width, height, BACKGROUND)


def scaled(alpha, opacity):
    return ((alpha + 1) * opacity) >> 8


def gradient_partner(rgb, step):
    m = max(rgb)
    top = max(0, m - step) if m >= 128 else min(255, m + step)
    return tuple(top if m == 0 else c * top // m for c in rgb)


def gradient_rows(target, rect, a, b, double):
    """The drawer's row gradient from a to b (back again after the middle
    row for the double form), opaque colours copied row by row."""
    x1, y1, x2, y2 = rect

    def rows(first, last, c1, c2):
        span = max(1, last - first)
        for y in range(first, last + 1):
            t = (255 * (y - first)) // span
            colour = [((c2[i] * t + c1[i] * (255 - t) + 127) // 255) for i in range(4)]
            fill_rect(target, (x1, y, x2, y), colour)

    if double:
        m = (y1 + y2) // 2
        rows(y1, m, a, b)
        rows(m + 1, y2, b, a)
    else:
        rows(y1, y2, a, b)


SCENES = []


def scene(name, xml, images, target, rect, state, expected, stretch=1, value=float("nan"), start=0.0,
          arc=0, base=0.0, colour=0, tolerance=0):
    SCENES.append(dict(name=name, xml=xml, images=images, target=target, rect=rect, state=state,
                       stretch=stretch, value=value, start=start, arc=arc, base=base, colour=colour,
                       tolerance=tolerance, expected=expected))


# --- State choice and opacity ----------------------------------------------------

ALPHAS = ("normalalpha='250' HLalpha='200' Focusedalpha='180' FocusedHLalpha='160' Clickedalpha='140'"
          " ClickedHLalpha='120' Disabledalpha='100'")
COLOURS = {"normal": (200, 0, 0), "hl": (0, 200, 0), "focused": (0, 0, 200), "focusedhl": (200, 200, 0),
           "clicked": (0, 200, 200), "clickedhl": (200, 0, 200), "disabled": (100, 100, 100)}
STATE_ALPHA = {"normal": 250, "hl": 200, "focused": 180, "focusedhl": 160, "clicked": 140, "clickedhl": 120,
               "disabled": 100}


def state_xml(states):
    children = "".join("<%s color='%02X%02X%02X'/>" % ((s,) + COLOURS[s]) for s in states)
    return "<x cornertype='Normal' gradient='0' %s>%s</x>" % (ALPHAS, children)


def state_scene(name, states, state, painter, alpha_of):
    rect = (4, 4, 43, 27)
    target = new_target(48, 32)
    expected = target.copy()
    fill_rect(expected, rect, COLOURS[painter] + (scaled(255, STATE_ALPHA[alpha_of]),))
    scene(name, state_xml(states), [], target, rect, state, expected)


state_scene("disabled without a disabled painter: normal at Disabledalpha", ["normal", "focused"], 0,
            "normal", "disabled")
state_scene("clicked and highlighted with only clicked: clicked at ClickedHLalpha", ["normal", "clicked"],
            ENABLED | PRESSED | HIGHLIGHTED, "clicked", "clickedhl")
state_scene("focused and highlighted with only focused: focused at FocusedHLalpha", ["normal", "focused"],
            ENABLED | FOCUSED | HIGHLIGHTED, "focused", "focusedhl")
state_scene("clicked without clicked painters: the focus rules at Clickedalpha", ["normal", "focused"],
            ENABLED | FOCUSED | PRESSED, "focused", "clicked")
state_scene("highlighted without hl: normal at HLalpha", ["normal", "focused"], ENABLED | HIGHLIGHTED, "normal",
            "hl")
ALL = ["normal", "hl", "focused", "focusedhl", "clicked", "clickedhl", "disabled"]
state_scene("every state defined, all bits: clickedhl", ALL, 15, "clickedhl", "clickedhl")
state_scene("every state defined, disabled", ALL, 12, "disabled", "disabled")
state_scene("every state defined, enabled only: normal at normalalpha", ALL, ENABLED, "normal", "normal")

# --- Image choice -------------------------------------------------------------------

RED, GREEN, BLUE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)
CHOICE_XML = ("<x cornertype='Normal' gradient='0' color='00FF0080'><normal><image id='im40' minw='40'/>"
              "<image id='im10' minw='10'/></normal></x>")
CHOICE_IMAGES = [("im40", solid(16, 8, RED)), ("im10", solid(16, 8, BLUE))]
for rect, chosen, label in [((2, 2, 31, 17), BLUE, "30 wide: the second image"),
                            ((2, 2, 6, 17), None, "5 wide: no image, only the rectangle")]:
    target = new_target(48, 32)
    expected = target.copy()
    if chosen is not None:
        fill_rect(expected, rect, chosen)
    fill_rect(expected, rect, (0, 255, 0, 128))
    scene("images by minw 40 then 10, " + label, CHOICE_XML, CHOICE_IMAGES, target, rect, ENABLED, expected,
          tolerance=8)

# --- Nine-slice -----------------------------------------------------------------------

PALETTE = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255), (255, 0, 255, 255),
           (0, 255, 255, 255), (255, 128, 0, 255), (128, 0, 255, 255), (0, 128, 64, 255), (64, 64, 64, 255),
           (255, 255, 255, 255), (0, 0, 0, 255)]


def nine_slice_image():
    """12 x 12 with 3-pixel corners: solid corners, edges whose colour
    changes along their length (constant across), a checkered centre."""
    image = np.zeros((12, 12, 4), dtype=np.uint8)
    image[0:3, 0:3] = PALETTE[0]
    image[0:3, 9:12] = PALETTE[1]
    image[9:12, 0:3] = PALETTE[2]
    image[9:12, 9:12] = PALETTE[3]
    for i in range(6):
        image[0:3, 3 + i] = PALETTE[(4 + i) % 12]
        image[9:12, 3 + i] = PALETTE[(9 + i) % 12]
        image[3 + i, 0:3] = PALETTE[(6 + i) % 12]
        image[3 + i, 9:12] = PALETTE[(11 - i) % 12]
    for y in range(3, 9):
        for x in range(3, 9):
            image[y, x] = PALETTE[10] if (x + y) % 2 else PALETTE[11]
    return image


def fit_axis(d1, d2, s1, s2, p):
    """The source position of destination p when s1..s2 is laid onto d1..d2
    (first and last onto first and last); step 0 for a one-pixel piece."""
    step = (s2 - s1) / (d2 - d1) if d2 != d1 else 0.0
    return s1 + (p - d1) * step


def paint_piece(target, dest, source, src, fill, opacity):
    """One piece of a nine-slice by its fill rule, for pieces whose stretched
    direction keeps the source pixel (1:1, or a piece one pixel thick)."""
    dx1, dy1, dx2, dy2 = dest
    sx1, sy1, sx2, sy2 = src
    if dx2 < dx1 or dy2 < dy1 or fill == "Disabled":
        return
    w, h = sx2 - sx1 + 1, sy2 - sy1 + 1
    for y in range(dy1, dy2 + 1):
        for x in range(dx1, dx2 + 1):
            if fill in ("HPattern", "Pattern"):
                sx = sx1 + (x - dx1) % w
            else:
                sx = int(round(fit_axis(dx1, dx2, sx1, sx2, x)))
            if fill in ("VPattern", "Pattern"):
                sy = sy1 + (y - dy1) % h
            else:
                sy = int(round(fit_axis(dy1, dy2, sy1, sy2, y)))
            s = source[sy, sx]
            blend(target, x, y, s, ((int(s[3]) + 1) * opacity) >> 8)


def nine_slice(target, rect, source, corner, fills, opacity):
    hfill, vfill, fill = fills
    x1, y1, x2, y2 = rect
    bh, bw = source.shape[:2]
    sx1, sy1, sx2, sy2 = 0, 0, bw - 1, bh - 1
    cw, ch = min(corner[0], (bw - 1) // 2), min(corner[1], (bh - 1) // 2)
    if x2 - x1 + 1 >= 2 * cw and y2 - y1 + 1 >= 2 * ch:
        dw, dh = cw, ch
    else:
        s = 1.0
        if cw > 0:
            s = min(s, (x2 - x1) / (2 * cw))
        if ch > 0:
            s = min(s, (y2 - y1) / (2 * ch))
        dw, dh = int(cw * s), int(ch * s)
    pieces = []
    if dh > 0:
        pieces += [((x1 + dw, y1, x2 - dw, y1 + dh - 1), (sx1 + cw, sy1, sx2 - cw, sy1 + ch - 1), hfill),
                   ((x1 + dw, y2 - dh + 1, x2 - dw, y2), (sx1 + cw, sy2 - ch + 1, sx2 - cw, sy2), hfill)]
    if dh > 0 and dw > 0:
        pieces += [((x1, y1, x1 + dw - 1, y1 + dh - 1), (sx1, sy1, sx1 + cw - 1, sy1 + ch - 1), "Stretch"),
                   ((x1, y2 - dh + 1, x1 + dw - 1, y2), (sx1, sy2 - ch + 1, sx1 + cw - 1, sy2), "Stretch"),
                   ((x2 - dw + 1, y1, x2, y1 + dh - 1), (sx2 - cw + 1, sy1, sx2, sy1 + ch - 1), "Stretch"),
                   ((x2 - dw + 1, y2 - dh + 1, x2, y2), (sx2 - cw + 1, sy2 - ch + 1, sx2, sy2), "Stretch")]
    if dw > 0:
        pieces += [((x1, y1 + dh, x1 + dw - 1, y2 - dh), (sx1, sy1 + ch, sx1 + cw - 1, sy2 - ch), vfill),
                   ((x2 - dw + 1, y1 + dh, x2, y2 - dh), (sx2 - cw + 1, sy1 + ch, sx2, sy2 - ch), vfill)]
    pieces.append(((x1 + dw, y1 + dh, x2 - dw, y2 - dh), (sx1 + cw, sy1 + ch, sx2 - cw, sy2 - ch), fill))
    for dest, src, rule in pieces:
        paint_piece(target, dest, source, src, rule, opacity)


NINE = nine_slice_image()
for rect, fill, label in [((5, 3, 34, 24), "Pattern", "corners 1:1, edges and centre repeated"),
                          ((5, 3, 34, 24), "Disabled", "a disabled centre stays unpainted"),
                          ((5, 3, 8, 22), "Pattern", "4 wide: corners scaled to one pixel")]:
    xml = ("<x cornertype='Normal' gradient='0'><normal><image id='nine' hcorner='3' vcorner='3'"
           " hfill='HPattern' vfill='VPattern' fill='%s'/></normal></x>" % fill)
    target = new_target(48, 32)
    expected = target.copy()
    nine_slice(expected, rect, NINE, (3, 3), ("HPattern", "VPattern", fill), 255)
    scene("nine-slice, " + label, xml, [("nine", NINE)], target, rect, ENABLED, expected)

# --- Filmstrips and arcs ----------------------------------------------------------------


def strip(width, frames):
    image = np.zeros((width * frames, width, 4), dtype=np.uint8)
    for k in range(frames):
        image[k * width:(k + 1) * width] = PALETTE[k % 12]
    return image


def filmstrip_frame(width, height, value):
    frames = height // width
    index = 0
    if frames > 1:
        index = min(max(int(round(np.float64(frames - 1) * value)), 0), frames - 1)
    return index


STRIP_XML = "<x cornertype='Normal' gradient='0'><normal><image id='strip'/></normal></x>"
for width, frames, value in [(40, 10, 0.5), (20, 4, 0.5), (20, 4, 1.0), (20, 4, 0.0)]:
    image = strip(width, frames)
    index = filmstrip_frame(width, width * frames, value)
    rect = (0, 0, width - 1, width - 1)
    target = new_target(48, 40)
    expected = target.copy()
    blit(expected, 0, 0, image[index * width:(index + 1) * width], 255)
    scene("filmstrip %d x %d at %g: frame %d, rows %d to %d" % (width, width * frames, value, index, index * width,
                                                               index * width + width - 1),
          STRIP_XML, [("strip", image)], target, rect, ENABLED, expected, value=value)

short = np.zeros((20, 30, 4), dtype=np.uint8)
short[:, :15] = PALETTE[4]
short[:, 15:] = PALETTE[5]
target = new_target(48, 32)
expected = target.copy()
blit(expected, 0, 0, short, 255)
scene("a strip shorter than its width is one whole frame", STRIP_XML, [("strip", short)], target,
      (0, 0, 29, 19), ENABLED, expected, value=0.7)


def arc_scene(value, start, base):
    image = strip(40, 2)
    travel = 2 * math.pi - 2 * base
    index = filmstrip_frame(40, 80, value)
    frame = image[index * 40:(index + 1) * 40]
    target = new_target(40, 40)
    expected = target.copy()
    rect = (0, 0, 39, 39)
    if value <= 0.9999 or start >= 0.0001:
        a1, a2 = start * travel + base, value * travel + base
        low, high = min(a1, a2), max(a1, a2)
        cx, cy = (rect[0] + rect[2]) / 2.0, (rect[1] + rect[3]) / 2.0
        for y in range(40):
            for x in range(40):
                dx, dy = x - cx, y - cy
                a = 0.0 if abs(dx) < 1e-10 and abs(dy) < 1e-10 else math.atan2(dy, dx)
                t = a + 3 * math.pi / 2
                if t > 2 * math.pi:
                    t = a - math.pi / 2
                if low <= t <= high:
                    s = frame[y, x]
                    blend(expected, x, y, s, ((int(s[3]) + 1) * 255) >> 8)
        label = "the sector from %g to %g" % (a1, a2)
    else:
        blit(expected, 0, 0, frame, 255)
        label = "the whole last frame"
    scene("arc at %g from %g: %s" % (value, start, label), STRIP_XML, [("strip", image)], target, rect, ENABLED,
          expected, value=value, start=start, arc=1, base=base)


arc_scene(0.5, 0.0, 0.7)
arc_scene(0.3, 0.6, 0.7)
arc_scene(1.0, 0.0, 0.7)

# --- Rectangles over images, outlines and gradients -------------------------------------------

target = new_target(16, 16)
expected = target.copy()
blit(expected, 0, 0, solid(8, 8, (200, 0, 0, 255)), 255, op="Copy")
fill_rect(expected, (0, 0, 7, 7), (0, 200, 0, 128))
scene("op Copy with an image: a fill of alpha 128 is blended", "<x op='Copy' cornertype='Normal' gradient='0'"
      " color='00C80080'><normal><image id='red'/></normal></x>", [("red", solid(8, 8, (200, 0, 0, 255)))], target,
      (0, 0, 7, 7), ENABLED, expected)

target = new_target(16, 16)
expected = target.copy()
fill_rect(expected, (0, 0, 7, 7), (0, 200, 0, 128), op="Copy")
scene("op Copy without images: the fill is copied", "<x op='Copy' cornertype='Normal' gradient='0'"
      " color='00C80080'/>", [], target, (0, 0, 7, 7), ENABLED, expected)

target = new_target(32, 24)
expected = target.copy()
outline_rect(expected, (3, 3, 26, 20), (255, 255, 255, 255))
scene("an invisible fill leaves the outline", "<x cornertype='Normal' gradient='0' color='FF000000'"
      " rectanglecolor='FFFFFF' rectangleborderx='1' rectangleofsy='2'/>", [], target, (2, 1, 27, 18), ENABLED,
      expected)

for rgb, kind, double in [((200, 100, 0), "Vertical", False), ((0, 0, 0), "Vertical double", True)]:
    partner = gradient_partner(rgb, 16)
    target = new_target(48, 32)
    expected = target.copy()
    gradient_rows(expected, (2, 2, 45, 29), rgb + (255,), partner + (255,), double)
    scene("gradient 16 from %s to %s, %s" % (rgb, partner, kind),
          "<x cornertype='Normal' gradient='16' gradienttype='%s' color='%02X%02X%02X'/>" % ((kind,) + rgb), [],
          target, (2, 2, 45, 29), ENABLED, expected)

# --- Centred images and opacities ---------------------------------------------------------------

target = new_target(30, 20)
expected = target.copy()
blit(expected, 10, 7, solid(10, 6, PALETTE[4]), 255)
scene("stretch 0 centres the image at its own size", "<x cornertype='Normal'><normal><image id='small'/></normal></x>",
      [("small", solid(10, 6, PALETTE[4]))], target, (0, 0, 29, 19), ENABLED, expected, stretch=0)

target = new_target(16, 16)
expected = target.copy()
blit(expected, 0, 0, solid(8, 8, PALETTE[7]), scaled(200, 128))
scene("the image opacity is alpha times the state's", "<x alpha='200' HLalpha='128' cornertype='Normal'>"
      "<normal><image id='violet'/></normal></x>", [("violet", solid(8, 8, PALETTE[7]))], target, (0, 0, 7, 7),
      ENABLED | HIGHLIGHTED, expected)


# --- The file ---------------------------------------------------------------------------------


def text(value):
    data = value.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def write(path):
    out = bytearray(b"DCPAINT1")
    out += struct.pack("<I", len(SCENES))
    for s in SCENES:
        out += text(s["name"]) + text(s["xml"])
        out += struct.pack("<I", len(s["images"]))
        for name, image in s["images"]:
            out += text(name) + struct.pack("<II", image.shape[1], image.shape[0]) + image.tobytes()
        target = s["target"]
        out += struct.pack("<ii", target.shape[1], target.shape[0]) + bytes(BACKGROUND)
        out += struct.pack("<iiii", *s["rect"])
        out += struct.pack("<ii", s["state"], s["stretch"])
        out += struct.pack("<ddidIi", s["value"], s["start"], s["arc"], s["base"], s["colour"], s["tolerance"])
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
