#!/usr/bin/env python3
"""The sample level analyzer's expected points, with the WAV files they
come from.

Writes beside the output 16-bit PCM WAV files of fixed signals (a beating
tone, silence, a stereo file with a silent first channel, a long file at
8 kHz and a short one at 4 kHz) and, per case, the points the analyzer
must make over an envelope with X range 0 .. 2 and Y range -1 .. 1:

  s, e = round(start R), round(end R), each limited to 0 .. L - 1
  n = max(1, round(detail R))
  interval k begins at s + k n and takes the largest |sample| of the first
  channel over min(n, L - begin) samples; the last is the first k with
  s + (k + 1) n >= e; no points when e <= s
  x_k = 0 + k n (2 - 0) / (e - s), y_k = A_k (1 - (-1)) / max(P, 1e-10) - 1

Output (text): "case <name> <file> <start> <end> <detail> <count>", then
one line "x y" per point, the values as repr doubles."""
import argparse
import os
import wave

import numpy as np

MIN_X, MAX_X, MIN_Y, MAX_Y = 0.0, 2.0, -1.0, 1.0


def write_wav(path, rate, channels):
    data = np.stack(channels, axis=1).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def tone(rate, seconds):
    t = np.arange(int(rate * seconds)) / rate
    level = 0.55 + 0.45 * np.sin(2 * np.pi * 1.5 * t) * np.cos(2 * np.pi * 0.37 * t)
    return np.round(32000 * level * np.sin(2 * np.pi * 220.5 * t)).astype(np.int16)


def analyse(samples, rate, start, end, detail):
    first = samples.astype(np.float64) / 32768.0
    length = len(first)

    def index(seconds):
        return int(min(max(round(seconds * rate), 0), length - 1))

    s, e = index(start), index(end)
    if e <= s:
        return []
    n = max(1, int(round(detail * rate)))
    levels = []
    k = 0
    while True:
        begin = s + k * n
        count = min(n, length - begin)
        levels.append(float(np.max(np.abs(first[begin:begin + count]))) if count >= 1 else 0.0)
        if s + (k + 1) * n >= e:
            break
        k += 1
    peak = max(max(levels), 1e-10)
    return [(MIN_X + k * n * (MAX_X - MIN_X) * (1.0 / (e - s)), a * (MAX_Y - MIN_Y) * (1.0 / peak) + MIN_Y)
            for k, a in enumerate(levels)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    folder = os.path.dirname(os.path.abspath(args.output))
    one = tone(44100, 1.0)
    long_tone = tone(8000, 10.0)
    files = {
        "sample_level_tone.wav": (44100, [one]),
        "sample_level_long.wav": (8000, [long_tone]),
        "sample_level_silence.wav": (44100, [np.zeros(44100, np.int16)]),
        "sample_level_stereo.wav": (44100, [np.zeros(44100, np.int16), one]),
        "sample_level_4k.wav": (4000, [tone(4000, 1.0)]),
    }
    for name, (rate, channels) in files.items():
        write_wav(os.path.join(folder, name), rate, channels)
    cases = [
        ("one_second", "sample_level_tone.wav", 0.0, 1.0, 0.01),
        ("later_part", "sample_level_tone.wav", 0.25, 0.8, 0.0375),
        ("first_second_of_ten", "sample_level_long.wav", 0.0, 1.0, 0.01),
        ("start_beyond_end", "sample_level_tone.wav", 0.8, 0.5, 0.01),
        ("silence", "sample_level_silence.wav", 0.0, 1.0, 0.01),
        ("silent_first_channel", "sample_level_stereo.wav", 0.0, 1.0, 0.01),
        ("finest_at_4k", "sample_level_4k.wav", 0.0, 1.0, 0.0001),
    ]
    with open(args.output, "w") as out:
        for name, file, start, end, detail in cases:
            rate, channels = files[file]
            points = analyse(channels[0], rate, start, end, detail)
            out.write(f"case {name} {file} {start!r} {end!r} {detail!r} {len(points)}\n")
            for x, y in points:
                out.write(f"{x!r} {y!r}\n")


if __name__ == "__main__":
    main()
