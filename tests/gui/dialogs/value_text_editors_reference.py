#!/usr/bin/env python3
"""Expected numbers of the text-entry window's pickers, one case a line,
fields separated by tabs:

  note    text  tuning  frequency  key
          the field's text read as a number (a leading decimal number,
          "," as the point, 0 without one), times 1000 when it holds "kHz"
          in any case, clamped to 0.00001 .. 20000; the key
          69 + 12 log2(f / tuning), nearest with halves to even (numpy's
          rint), clamped to 0 .. 127
  key     key  tuning  text
          2^((key - 69) / 12) x tuning with four decimals
  octave  text  step  text
          the field's frequency doubled (step +1) or halved (-1)
  sync    index  tempo  text
          the note length index (0 = "1/128 T" .. 38 = "32 D"): v straight
          notes per whole note (128 halving down to 1/32, one v per group of
          three), v x 1.5 for a triplet, v x 2/3 for a dotted one;
          240000 / (v x tempo) ms with four decimals
"""
import argparse
import re

import numpy as np

NOTE_TEXTS = ["440", "1 kHz", "30000", "0", "-5", "abc", "27.5", "1,5KHZ", "261.6256", "8.1758", "12543.9", "466.1"]
TUNINGS = [440.0, 400.0, 432.0, 480.0]
KEYS = [0, 21, 60, 69, 70, 72, 108, 127]
OCTAVE_TEXTS = ["440", "1 kHz", "12000", "0"]
TEMPOS = [120.0, 93.5, 1.0]
VALUES = 128.0 / 2.0 ** np.arange(13)


def frequency(text):
    match = re.match(r"\s*([+-]?(\d+([.,]\d*)?|[.,]\d+))", text)
    value = float(match.group(1).replace(",", ".")) if match else 0.0
    if "khz" in text.lower():
        value *= 1000.0
    return float(np.clip(value, 0.00001, 20000.0))


def key_of(f, tuning):
    return int(np.clip(np.rint(69.0 + 12.0 * np.log2(f / tuning)), 0, 127))


def four(x):
    return f"{x:.4f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    rows = []
    for tuning in TUNINGS:
        for text in NOTE_TEXTS:
            f = frequency(text)
            rows.append(("note", text, repr(tuning), repr(f), str(key_of(f, tuning))))
        for key in KEYS:
            rows.append(("key", str(key), repr(tuning), four(2.0 ** ((key - 69) / 12.0) * tuning)))
    for text in OCTAVE_TEXTS:
        for step in (1, -1):
            rows.append(("octave", text, str(step), four(frequency(text) * (2.0 if step > 0 else 0.5))))
    for tempo in TEMPOS:
        for index in range(39):
            v = VALUES[index // 3] * (1.5, 1.0, 2.0 / 3.0)[index % 3]
            rows.append(("sync", str(index), repr(tempo), four(240000.0 / (v * tempo))))
    with open(args.output, "w") as out:
        for row in rows:
            out.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
