#!/usr/bin/env python3
"""Writes the expectations of the stepped parameter kinds, built from their rules
independently of the C++ code:

  fixtures/midi_controller_names.txt  index <TAB> name, the 151 MIDI controller
                                      names built from their naming rules
  fixtures/random_draws.txt           seed <TAB> minimum <TAB> maximum <TAB> draws...:
                                      the integers a randomised integer parameter
                                      takes on successive drand48 steps

Python 3 standard library only; deterministic. With --check nothing is written:
the exit status says whether the committed fixtures are what the script writes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")

CONTROLLERS = {
    0: "Bank select", 1: "Modulation wheel", 2: "Breath controller", 4: "Foot controller",
    5: "Glide time", 6: "Data entry", 7: "Volume", 8: "Balance", 10: "Panorama",
    11: "Expression", 12: "Effect 1", 13: "Effect 2",
    64: "Sustain", 65: "Portamento", 66: "Sostenuto", 67: "Soft pedal", 68: "Legato", 69: "Hold 2",
    70: "Sound variation", 71: "Resonance", 72: "Release time", 73: "Attack time", 74: "Cut-off",
    91: "Reverb", 92: "Tremolo", 93: "Chorus", 94: "Detune", 95: "Phaser",
    120: "All sound off", 121: "All controllers off", 122: "Local control", 123: "All notes off",
    124: "off", 125: "on", 126: "Mono on", 127: "Poly on",
}
SPECIAL = ["Aftertouch", "Pitch-bend", "Velocity (on & off)", "Velocity (on)", "Note on/off",
           "Note index", "Note index (on)"]


def group_of(i):
    if i <= 13:
        return "Global"
    if i <= 31:
        return "User"
    if i <= 63:
        return "X"
    if i <= 69:
        return "Pedals"
    if i <= 90:
        return "Synth"
    if i <= 95:
        return "Effects"
    if i <= 119:
        return "Utility"
    return "Action"


def controller_name(i):
    if i >= 135:
        return "Main %d" % (i - 134)
    if i >= 128:
        return "Special " + SPECIAL[i - 128]
    name = "%s %03d" % (group_of(i), i)
    if i in CONTROLLERS:
        name += " " + CONTROLLERS[i]
    elif 16 <= i <= 21:
        name += " Knob %d" % (i - 15)
    elif 22 <= i <= 31:
        name += " Ctrl %d" % (i - 21)
    elif 75 <= i <= 79:
        name += " Control %d" % (i - 74)
    elif 80 <= i <= 90:
        name += " Tone %d" % (i - 79)
    return name


def controller_names():
    return "".join("%d\t%s\n" % (i, controller_name(i)) for i in range(151))


def drand48_draws(seed, minimum, maximum, count):
    state = seed & ((1 << 48) - 1)
    out = []
    for _ in range(count):
        state = (state * 25214903917 + 11) % (1 << 48)
        bits = (state >> 16) & 0xFFFFFFFF
        out.append(minimum + bits % (maximum - minimum + 1))
    return out


def random_draws():
    lines = []
    for seed, minimum, maximum in [(0, 0, 10), (1, -5, 5), (123456789, 1, 1000), (2**47 + 3, 0, 1),
                                   (987654321, -2147483648, 2147483647)]:
        draws = drand48_draws(seed, minimum, maximum, 8)
        lines.append("\t".join(str(v) for v in [seed, minimum, maximum] + draws) + "\n")
    return "".join(lines)


def main():
    outputs = {
        "midi_controller_names.txt": controller_names(),
        "random_draws.txt": random_draws(),
    }
    check = "--check" in sys.argv[1:]
    stale = []
    for name, text in outputs.items():
        path = os.path.join(FIXTURES, name)
        if check:
            try:
                with open(path, encoding="utf-8", newline="") as existing:
                    if existing.read() != text:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        os.makedirs(FIXTURES, exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    for name in stale:
        print("fixture out of date: " + name + " (run gen_stepped_expectations.py)")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
