#!/usr/bin/env python3
"""Writes the expected rates, increments and positions of the host tempo
sync, computed from the note tables independently of the C++ code:

  fixtures/host_sync.txt, fields split by TAB:
    rate      <length> <type> <count or 0: not used> <modify or 0: not used> <cycles per whole note>
    process   <length> <type> <phase> <tempo> <position> <playing> <sample rate>
              <increment or -> <position or ->   ("-": left untouched)

The documented examples are asserted before anything is written.

Python 3 standard library only; deterministic. With --check nothing is written:
the exit status says whether the committed fixture is what the script writes.
"""

import os
import sys
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "host_sync.txt")

LENGTHS = [2.0 ** (k - 7) for k in range(15)]  # "128" .. "1 / 128"
TYPES = [1.0, 1.5, 4.0 / 3.0, 1.25]


def rate(length, kind, count, modify):
    r = LENGTHS[length] * TYPES[kind]
    if count:
        r = r / count
    if modify:
        r = r / modify
    return r


def process(r, phase, tempo, position, playing, sr):
    if tempo < 0 or sr < 1:
        return None, None
    inc = tempo * r / (sr * 240.0)
    if not playing or position < 0:
        return inc, None
    return inc, phase + position * 0.25 * r


def check_examples():
    assert process(rate(9, 0, 0, 0), 0.25, 120.0, -1, False, 48000.0)[0] == 1.0 / 24000.0
    assert rate(9, 1, 0, 0) == 6.0 and abs(rate(9, 2, 0, 0) - 16.0 / 3.0) < 1e-15 and rate(9, 3, 0, 0) == 5.0
    assert rate(11, 0, 4, 0) == 4.0
    assert process(4.0, 0.25, 120.0, 6.0, True, 48000.0)[1] == 6.25


def fmt(x):
    return "-" if x is None else repr(float(x))


def lines():
    out = []
    for length in range(15):
        for kind in range(4):
            for count, modify in ((0, 0), (4, 0), (1, 1.25), (3, 0.5)):
                out.append("\t".join(["rate", str(length), str(kind), str(count), repr(float(modify)),
                                      fmt(rate(length, kind, count, modify))]))
    for length, kind, phase in ((9, 0, 0.25), (11, 1, 0.0), (4, 2, 0.75)):
        for tempo in (-1.0, 0.0, 93.5, 120.0):
            for position, playing in ((6.0, True), (6.0, False), (-2.0, True), (13.25, True)):
                for sr in (0.5, 44100.0, 48000.0):
                    inc, pos = process(rate(length, kind, 0, 0), phase, tempo, position, playing, sr)
                    out.append("\t".join(["process", str(length), str(kind), repr(phase), repr(tempo),
                                          repr(position), "1" if playing else "0", repr(sr), fmt(inc), fmt(pos)]))
    return out


def main():
    check_examples()
    text = "\n".join(lines()) + "\n"
    return write_or_check(FIXTURE, text)


if __name__ == "__main__":
    sys.exit(main())
