#!/usr/bin/env python3
"""Expected pixels of a button without background over a plain colour,
from the button's highlight rules:

  c, A       the style's "shape" colour and its alpha.
  pressed    c becomes its contrast (m = max(R, G, B): m = 0 white, m >= 128
             black, else each of R, G, B times 255 / m, integer division);
             a = ((A + 1) pressed alpha) >> 8, then (a 230 + 230) >> 8;
             nothing at all with pressed alpha 0.
  hovered    a = ((A + 1) 30) >> 8.
  otherwise  a = 0.
  then       a = ((a + 1) highlight alpha) >> 8; nothing when a is 0 or the
             highlight alpha is 0; the whole button filled with c at alpha a,
             AlphaBlend: k = ((a + 1) 255) >> 8, each of R, G, B
             d -> d at k = 0, x at k = 255, else (d (255 - k) + x k) >> 8.

One line per case: shape R G B A, pressed alpha, highlight alpha, state
(0 plain, 1 hovered, 2 pressed), background R G B, expected R G B.
"""
import argparse

import numpy as np

SHAPES = [(40, 20, 0, 255), (200, 10, 10, 255), (0, 0, 0, 255), (100, 60, 127, 90)]
ALPHAS = [(255, 255), (0, 255), (255, 0), (128, 200)]
BACKGROUND = (30, 90, 150)


def contrast(c):
    r, g, b = c[:3]
    m = max(r, g, b)
    if m == 0:
        return (255, 255, 255)
    if m >= 128:
        return (0, 0, 0)
    return (r * 255 // m, g * 255 // m, b * 255 // m)


def expected(shape, pressed_alpha, highlight_alpha, state):
    bg = np.array(BACKGROUND, dtype=np.int64)
    if highlight_alpha == 0:
        return bg
    colour = shape[:3]
    big_a = shape[3]
    if state == 2:
        if pressed_alpha == 0:
            return bg
        colour = contrast(shape)
        a = ((big_a + 1) * pressed_alpha) >> 8
        a = (a * 230 + 230) >> 8
    elif state == 1:
        a = ((big_a + 1) * 30) >> 8
    else:
        a = 0
    a = ((a + 1) * highlight_alpha) >> 8
    if a == 0:
        return bg
    k = ((a + 1) * 255) >> 8
    x = np.array(colour, dtype=np.int64)
    if k == 255:
        return x
    return (bg * (255 - k) + x * k) >> 8


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    lines = []
    for shape in SHAPES:
        for pressed_alpha, highlight_alpha in ALPHAS:
            for state in (0, 1, 2):
                e = expected(shape, pressed_alpha, highlight_alpha, state)
                values = list(shape) + [pressed_alpha, highlight_alpha, state] + list(BACKGROUND) + [int(v) for v in e]
                lines.append(" ".join(str(v) for v in values))
    with open(args.output, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
