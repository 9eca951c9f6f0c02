#!/usr/bin/env python3
"""Expected tab rectangles of a tab set with three tabs of natural widths
30, 45 and 20, left size L = 5, right size R = 7, overlap O = 3
(step = L + R - O), from the geometry rules:

  fit all, vertical   h = cb - ct + 1; tab p is (cl, ct + h p / n, cr,
                      ct + h (p + 1) / n).
  fit all, equal      W = (cr - R) - (L + cl) + (1 - n) step, a = W p / n,
                      b = W (p + 1) / n; (cl + step p + a, ct,
                      cl + L + R + step p + b, cb).
  fit all             extra = (cr - cl) - sum(step + w); shares dealt left
                      to right, share_k = extra_k / (n - k); a = sum over
                      k < p of (share_k + w_k); (cl + step p + a, ct,
                      cl + L + R + step p + a + share_p + w_p, cb).
  scrolling           x = cl + sum over k < p of (step + w_k); left =
                      x - offset; (left, ct, left + w_p + L + R - 1, cb).
  ensure visible      the offset pulled back so that the last tab ends at
                      cr, then moved so that tab p lies inside (cl .. cr):
                      left-aligned when it sticks out on the left, else
                      right-aligned when it fits, else left-aligned; never
                      below 0.
  minimal width       fit all (L + R) n + (1 - n) O + sum(w), equal
                      (max(w) + L + R) n - (n - 1) O, scrolling max(w) + L + R.

Integer divisions truncate toward zero. One line per rectangle:
"mode offset p x1 y1 x2 y2", and "min mode width" per minimal width.
Client rectangles: (0, 0, 159, 19) for the fit-all rows, (0, 0, 119, 59)
for the vertical row, (10, 0, 109, 19) for the scrolling row (120 pixels
with 10-pixel scroll buttons).
"""
import argparse

import numpy as np

WIDTHS = np.array([30, 45, 20], dtype=np.int64)
L, R, O = 5, 7, 3
STEP = L + R - O
N = len(WIDTHS)


def tdiv(a, b):
    q = abs(int(a)) // abs(int(b))
    return q if (a >= 0) == (b > 0) else -q


def vertical(cl, ct, cr, cb):
    h = cb - ct + 1
    return [(cl, ct + tdiv(h * p, N), cr, ct + tdiv(h * (p + 1), N)) for p in range(N)]


def equal(cl, ct, cr, cb):
    w = (cr - R) - (L + cl) + (1 - N) * STEP
    rows = []
    for p in range(N):
        a, b = tdiv(w * p, N), tdiv(w * (p + 1), N)
        rows.append((cl + STEP * p + a, ct, cl + L + R + STEP * p + b, cb))
    return rows


def proportional(cl, ct, cr, cb):
    extra = (cr - cl) - int(np.sum(STEP + WIDTHS))
    shares = []
    for k in range(N):
        share = tdiv(extra, N - k)
        shares.append(share)
        extra -= share
    shares = np.array(shares, dtype=np.int64)
    before = np.concatenate(([0], np.cumsum(shares + WIDTHS)[:-1]))
    return [(cl + STEP * p + int(before[p]), ct, cl + L + R + STEP * p + int(before[p] + shares[p] + WIDTHS[p]), cb)
            for p in range(N)]


def scrolling(cl, ct, cr, cb, offset):
    x = cl + np.concatenate(([0], np.cumsum(STEP + WIDTHS)[:-1]))
    return [(int(x[p]) - offset, ct, int(x[p]) - offset + int(WIDTHS[p]) + L + R - 1, cb) for p in range(N)]


def ensure_visible(cl, ct, cr, cb, offset, p):
    last = scrolling(cl, ct, cr, cb, offset)[-1]
    if last[2] < cr:
        offset += last[2] - cr
    r = scrolling(cl, ct, cr, cb, offset)[p]
    if r[0] < cl:
        offset += r[0] - cl
    elif r[2] > cr:
        offset += r[2] - cr if cr - cl + 1 > r[2] - r[0] + 1 else r[0] - cl
    return max(offset, 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    lines = []
    for mode, rects in (("fitall", proportional(0, 0, 159, 19)), ("equal", equal(0, 0, 159, 19)),
                        ("vertical", vertical(0, 0, 119, 59)), ("scroll", scrolling(10, 0, 109, 19, 0))):
        lines += ["%s 0 %d %d %d %d %d" % ((mode, p) + r) for p, r in enumerate(rects)]
    offset = 0
    for p in (2, 1, 0):
        offset = ensure_visible(10, 0, 109, 19, offset, p)
        lines += ["show%d %d %d %d %d %d %d" % ((p, offset, q) + r)
                  for q, r in enumerate(scrolling(10, 0, 109, 19, offset))]
    lines.append("min fitall %d" % ((L + R) * N + (1 - N) * O + int(np.sum(WIDTHS))))
    lines.append("min equal %d" % ((int(np.max(WIDTHS)) + L + R) * N - (N - 1) * O))
    lines.append("min scroll %d" % (int(np.max(WIDTHS)) + L + R))
    with open(args.output, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
