#!/usr/bin/env python3
"""Writes the expected mapping of a parameter link, built from the link's range
rules independently of the C++ code:

  fixtures/link_mapping.txt  mode <TAB> value <TAB> range <TAB> max <TAB> invert
                             <TAB> input <TAB> result (repr of a double)

The grid covers every range mode (5 stands for any unknown mode), ends inside
and at the edges of 0..1, and inputs across 0..1. The documented examples are
asserted before anything is written.

Python 3 standard library only; deterministic. With --check nothing is written:
the exit status says whether the committed fixture is what the script writes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "link_mapping.txt")


def map_value(mode, a, w, m, invert, u):
    x = 2.0 * u - 1.0
    if invert:
        x = -x
    p = x * 0.5 + 0.5
    if mode == 0:
        r = a + x * min(1.0 - a, a, w * 0.5)
    elif mode == 1:
        r = x * (w * 0.5) + max(min(1.0 - w * 0.5, a), w * 0.5)
    elif mode == 2:
        r = a + min(w, 1.0 - a) * p
    elif mode == 3:
        r = a - min(w, a) * p
    elif mode == 4:
        r = a + (m - a) * p
    else:
        r = a
    return min(max(r, 0.0), 1.0)


def check_examples():
    def span(mode, a, w, m, invert):
        return map_value(mode, a, w, m, invert, 0.0), map_value(mode, a, w, m, invert, 1.0)

    def close(got, want):
        return all(abs(g - e) < 1e-12 for g, e in zip(got, want))

    assert close(span(0, 0.9, 0.4, 1.0, False), (0.8, 1.0))
    assert close(span(1, 0.9, 0.4, 1.0, False), (0.6, 1.0))
    assert abs(map_value(1, 0.9, 0.4, 1.0, False, 0.5) - 0.8) < 1e-12
    assert close(span(4, 0.7, 1.0, 0.2, False), (0.7, 0.2))
    assert close(span(4, 0.7, 1.0, 0.2, True), (0.2, 0.7))


def lines():
    out = []
    for mode in range(6):
        for a in (0.0, 0.2, 0.7, 0.9, 1.0):
            for w in (0.0, 0.4, 1.0):
                for m in (0.2, 1.0):
                    for invert in (0, 1):
                        for u in (0.0, 0.25, 0.5, 0.75, 1.0):
                            r = map_value(mode, a, w, m, invert, u)
                            out.append("%d\t%r\t%r\t%r\t%d\t%r\t%r\n" % (mode, a, w, m, invert, u, r))
    return "".join(out)


def main():
    check_examples()
    text = lines()
    if "--check" in sys.argv[1:]:
        try:
            with open(FIXTURE) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print("fixtures/link_mapping.txt is not what gen_link_mapping.py writes")
        return 0 if same else 1
    with open(FIXTURE, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
