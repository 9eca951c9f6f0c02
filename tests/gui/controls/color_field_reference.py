#!/usr/bin/env python3
"""Expected pictures of the colour editor's HSV field in strip mode 0 (the
strip shows the hue): pixel (x, 255 - y) of the 256 x 256 field is the
colour of hue h, saturation x and value y, for the hues of 0, 120 and 240
degrees (as bytes of a 256-step circle, rounded).

The conversion is the textbook one in floating point: H = 6 h / 256,
sector i = floor(H), f = H - i, S = s / 255, V = v / 255,
p = V (1 - S), q = V (1 - S f), t = V (1 - S (1 - f)), each channel
truncated to a byte after scaling by 255. The byte arithmetic of the
framework may differ from it by 1 per channel.

The file: per hue one byte h, then 256 x 256 RGB bytes, rows top first.
"""
import argparse

import numpy as np


def field(hue):
    s = np.arange(256, dtype=np.float64)[np.newaxis, :] / 255.0
    v = (255 - np.arange(256, dtype=np.float64))[:, np.newaxis] / 255.0
    s = np.broadcast_to(s, (256, 256))
    v = np.broadcast_to(v, (256, 256))
    h6 = 6.0 * hue / 256.0
    i = int(np.floor(h6))
    f = h6 - i
    p = v * (1.0 - s)
    q = v * (1.0 - s * f)
    t = v * (1.0 - s * (1.0 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    rgb = np.stack([r, g, b], axis=-1)
    return np.floor(rgb * 255.0 + 1e-9).astype(np.uint8)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "wb") as out:
        for degrees in (0, 120, 240):
            hue = int(round(degrees * 256 / 360)) % 256
            out.write(bytes([hue]))
            out.write(field(hue).tobytes())


if __name__ == "__main__":
    main()
