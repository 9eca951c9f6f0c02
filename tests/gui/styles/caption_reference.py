#!/usr/bin/env python3
"""The expected pictures of a captioned panel's background and caption band,
worked out with numpy from the band's painting rules on the pixel rules of
painter_reference.py (never from the C++ code).

    caption_reference.py --output FILE

A panel of 40 x 30 pixels on an opaque background is painted by its
caption-capable painter: a body (a blue rectangle) and a normal caption
descriptor whose band (captionimageheight 10) is a red rectangle with a
green outline. The rules the scenes hold the band to:

  over the body      the body paints the whole rectangle, then the band
                     painter paints under a clip of the band's rows (0 to
                     h - 1): laid out 257 rows tall with "painthighcaption"
                     (its lower outline never shows), else fitted to the
                     band (its lower outline on row h - 1).
  under the body     with "backgroundundercaption" the band paints rows 0
                     to h - 1 and the body rows h to the bottom; a collapsed
                     panel paints no body.

The file (little-endian): b"DCCAPT01", u32 scene count, then each scene:
text name and text XML (u32 length, UTF-8 bytes), i32 collapsed, i32 width
and height, then the expected target (width x height RGBA bytes).
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import painter_reference as pr  # noqa: E402

WIDTH, HEIGHT, BAND = 40, 30, 10
BODY = (0, 0, 200, 255)
FILL = (200, 0, 0, 255)
OUTLINE = (0, 200, 0, 255)


def xml(band_attributes):
    return ("<window><image cornertype='Normal' gradient='0' color='0000C8'/>"
            "<normalcaption cornertype='Normal' gradient='0' color='C80000' rectanglecolor='00C800'"
            " captionheight='14' captionimageheight='%d' %s/></window>" % (BAND, band_attributes))


def clipped(target, rows, paint):
    """paint into a copy of target, keeping only rows (first, last) of it."""
    first, last = rows
    scratch = target.copy()
    paint(scratch)
    target[first:last + 1] = scratch[first:last + 1]


def band(target, rect):
    pr.fill_rect(target, rect, FILL)
    pr.outline_rect(target, rect, OUTLINE)


def scenes():
    out = []
    # The band over the body, laid out tall and cut at the band.
    t = pr.new_target(WIDTH, HEIGHT)
    pr.fill_rect(t, (0, 0, WIDTH - 1, HEIGHT - 1), BODY)
    tall = pr.new_target(WIDTH, 257)
    tall[:HEIGHT] = t
    band(tall, (0, 0, WIDTH - 1, 256))
    t[:BAND] = tall[:BAND]
    out.append(("high caption", xml(""), 0, t))

    # Fitted to the band: its lower outline on the last band row.
    t = pr.new_target(WIDTH, HEIGHT)
    pr.fill_rect(t, (0, 0, WIDTH - 1, HEIGHT - 1), BODY)
    clipped(t, (0, BAND - 1), lambda s: band(s, (0, 0, WIDTH - 1, BAND - 1)))
    out.append(("fitted caption", xml("painthighcaption='0'"), 0, t))

    # The band by itself above the body.
    t = pr.new_target(WIDTH, HEIGHT)
    band(t, (0, 0, WIDTH - 1, BAND - 1))
    pr.fill_rect(t, (0, BAND, WIDTH - 1, HEIGHT - 1), BODY)
    out.append(("band under body", xml("backgroundundercaption='1'"), 0, t))

    # Collapsed: the band alone.
    t = pr.new_target(WIDTH, HEIGHT)
    band(t, (0, 0, WIDTH - 1, BAND - 1))
    out.append(("collapsed", xml("backgroundundercaption='1'"), 1, t))
    return out


def text(value):
    data = value.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def write(path):
    items = scenes()
    with open(path, "wb") as f:
        f.write(b"DCCAPT01" + struct.pack("<I", len(items)))
        for name, source, collapsed, target in items:
            f.write(text(name) + text(source))
            f.write(struct.pack("<iii", collapsed, WIDTH, HEIGHT))
            f.write(target.astype("uint8").tobytes())


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    args = parser.parse_args(argv)
    write(args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
