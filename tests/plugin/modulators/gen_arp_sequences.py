#!/usr/bin/env python3
"""Writes the MIDI that the arpeggiator must play for scripted scenarios,
from a sequencer written here from the step rules, independently of the C++
code:

  fixtures/arp_sequences.txt   one block per scenario:
      scenario <name>
      set <key> <value>          settings (see DEFAULTS)
      rows <r,r,...>             note rows on in every column (default: 18)
      cell <row> <column>        one more note cell on
      probability <level row>    probability row on in every column (-1: none)
      octave <row>               octave row on in every column
      blocks <size> <count>      host blocks fed to the sequencer
      note <block> <key> <on> <velocity>   input before that block
      ev <sample> <status> <key> <velocity byte>   expected output, absolute
      end

The random rows and probabilities draw from the 48-bit drand48 recurrence
seeded with 235342. Python 3 standard library only; deterministic. With
--check nothing is written: the exit status says whether the committed
fixture is what the script writes.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "arp_sequences.txt")

DEFAULTS = {
    "rate": 4, "tempo": 120.0, "samplerate": 48000.0, "playing": 0, "song": 0.0, "autoreset": 1,
    "shuffle": 0.0, "notelength": 1.0, "octaves": 1, "seqlen": 32, "steps": 8, "channel": 0,
    "hold": 0, "ignorevelocity": 1, "owntempo": 10.0,
}
M48 = (1 << 48) - 1


class Arp:
    def __init__(self, s, rows, prob, octave, cells=()):
        self.s = s
        self.cells = {(r, c) for r in rows for c in range(32)} | set(cells)
        self.prob = prob      # row index or -1
        self.octave = octave  # row index or -1
        self.position = -10.0
        self.next = -10.0
        self.step = 0
        self.counters = [0] * 6
        self.new = 0
        self.count = [0] * 128
        self.vel = [1.0] * 128
        self.rnd = 235342
        self.pending = []  # [offset, channel, key, velocity]
        self.out = []

    def draw(self):
        self.rnd = (self.rnd * 0x5DEECE66D + 11) & M48
        return (self.rnd >> 16) & 0xFFFFFFFF

    def note(self, key, on, velocity):
        if not self.s["hold"]:
            if on:
                self.vel[key] = velocity
                self.count[key] += 1
                self.new = 1
            elif self.count[key] > 0:
                self.count[key] -= 1
        elif on:
            if self.count[key] == 0:
                self.count[key] = 1
                self.vel[key] = velocity
                self.new = 1
            else:
                self.count[key] = 0

    def emit(self, base, offset, channel, key, velocity, on):
        v = min(max(round(velocity * 127.0), 0), 127)
        self.out.append((base + offset, (0x90 if on else 0x80) | channel, key, v))

    def process(self, base, count, song):
        s = self.s
        own = abs(s["owntempo"] - 10.0) >= 1e-10
        t = s["owntempo"] if own else s["tempo"]
        q = s["samplerate"] * 60.0 / t
        h = song - 4.0 / max(1.0, q)
        self.pending.sort(key=lambda p: (p[0], p[1]))
        while self.pending and self.pending[0][0] < count:
            o, c, k, v = self.pending.pop(0)
            self.emit(base, o, c, k, v, False)
        for p in self.pending:
            p[0] -= count
        i = s["rate"]
        y = float(2 ** (i // 2)) * (1.5 if i % 2 else 1.0)
        sh = s["shuffle"]
        sd = sh if sh < 1e-10 else (sh / 3.0 if sh <= 1.0 else (sh + 1.0) / 6.0)
        mult = s["notelength"]
        steps = s["steps"]
        playing = s["playing"]
        r = self.position if (own or not playing) else h
        if not playing:
            p = self.position
        elif s["autoreset"] and abs(self.position - r) < 1.0:
            p = self.position
        else:
            self.position = r
            self.next = math.trunc(math.ceil(r * y)) / y
            if not s["autoreset"]:
                self.step = (math.trunc(r * y) + 1) % steps
            p = r
        self.position = p + count / q
        x = r * y
        g = math.trunc(math.ceil(x)) - 1 if math.ceil(x) - x > 0.9 else math.trunc(math.ceil(x))
        plain = g / y
        shuffled = (math.trunc(g / 2) * 2) / y
        held = None
        n_steps = 0
        while True:
            if s["autoreset"] and self.new and (sh < 1e-10 or self.step % 2 == 0):
                self.step = 0
                self.counters = [0] * 6
                self.new = 0
                self.next = plain if sh < 1e-10 else shuffled
            d = (self.next - r) * q
            offset = max(0, math.trunc(d))
            if offset >= count:
                break
            k = self.next * y
            if self.step % 2 == 0:
                f = (round(k) + 1 + sd) / y
            else:
                f = (round(k - sd) + 1) / y
            if held is None:
                held = [key for key in range(128) if self.count[key] > 0]
            if held:
                self.play(base, offset, f, count, held, q, mult, self.step)
            self.next = f
            self.step = (self.step + 1) % steps
            n_steps += 1
            if n_steps >= 1000:
                break

    def play(self, base, offset, f, count, held, q, mult, column):
        s = self.s
        n = len(held)
        octs = s["octaves"]
        seq = s["seqlen"]
        shift = [24, 12, 0, -12, -24][self.octave] if self.octave >= 0 else -36
        vfac = 1.0
        gfac = 1.0
        level = 4 - self.prob if self.prob >= 0 else 0
        N = n * octs
        A = min(N, seq)
        B = min(2 * N - 2, seq)
        C = min(2 * N, seq)
        second = 1 if N > 1 else 0
        length = (f - self.next) * mult * gfac
        dd = math.trunc(length * q)
        dd = 1 if dd <= 3 else dd - 2
        channel = s["channel"] - 1 if s["channel"] >= 1 else 0
        for row in [r for r in range(25) if (r, column) in self.cells]:
            first, m, semis = 0, 1, 0
            if row <= 12:
                semis = 12 - row
            elif row <= 16:
                first = (row - 12) % n
            elif row == 17:
                v = self.draw()
                if v >= N:
                    v %= N
                first = v % n
                semis = 12 * (v // n)
            elif row == 24:
                m = n
            else:
                c = self.counters[row - 18]
                if row in (18, 20):
                    if c >= A:
                        c = 0
                    j = c
                    c += 1
                elif row in (19, 21):
                    if c >= A:
                        c = 0 if c % 2 else second
                    j = c
                    c += 2
                elif row == 22:
                    if c >= B:
                        c = 0
                    j = c if c < N else 2 * N - 2 - c
                    c += 1
                else:
                    if c >= C:
                        c = 0
                    j = c if c < N else 2 * N - 1 - c
                    c += 1
                self.counters[row - 18] = c
                if row in (20, 21):
                    first = n - 1 - (j % n)
                    semis = 12 * (octs - 1 - j // n)
                else:
                    first = j % n
                    semis = 12 * (j // n)
            for idx in range(first, first + m):
                hkey = held[idx]
                key = hkey + semis + shift
                if key < 0 or key > 127:
                    continue
                vel = vfac if s["ignorevelocity"] else self.vel[hkey] * vfac
                w = self.draw() % 5
                if w > level:
                    continue
                self.emit(base, offset, channel, key, vel, True)
                if offset + dd < count:
                    self.emit(base, offset + dd, channel, key, vel, False)
                else:
                    self.pending.append([offset + dd - count, channel, key, vel])


def run(sc):
    s = dict(DEFAULTS)
    s.update(sc.get("set", {}))
    arp = Arp(s, sc.get("rows", [18]), sc.get("probability", 0), sc.get("octave", 2), sc.get("cells", ()))
    size, blocks = sc["blocks"]
    notes = sc.get("notes", [])
    for b in range(blocks):
        for (nb, key, on, vel) in notes:
            if nb == b:
                arp.note(key, on, vel)
        base = b * size
        song = s["song"] + base * s["tempo"] / 60.0 / s["samplerate"]
        arp.process(base, size, song)
    return arp.out


SCENARIOS = [
    ("sixteenths", {"blocks": (512, 60), "notes": [(0, 60, 1, 1.0)]}),
    ("length_zero", {"set": {"notelength": 0.0}, "blocks": (512, 30), "notes": [(0, 60, 1, 1.0)]}),
    ("shuffle_100", {"set": {"shuffle": 1.0}, "blocks": (512, 60), "notes": [(0, 60, 1, 1.0)]}),
    ("shuffle_200", {"set": {"shuffle": 2.0}, "blocks": (512, 60), "notes": [(0, 60, 1, 1.0)]}),
    ("up_oct2_len4", {"set": {"octaves": 2, "seqlen": 4, "rate": 6}, "rows": [18], "blocks": (512, 60),
                      "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("up_oct2", {"set": {"octaves": 2, "rate": 6}, "rows": [18], "blocks": (512, 60),
                 "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("twopass_oct2_len4", {"set": {"octaves": 2, "seqlen": 4, "rate": 6}, "rows": [19], "blocks": (512, 60),
                           "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("down_oct2_len4", {"set": {"octaves": 2, "seqlen": 4, "rate": 6}, "rows": [20], "blocks": (512, 60),
                        "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("updown_oct2_len4", {"set": {"octaves": 2, "seqlen": 4, "rate": 6}, "rows": [22], "blocks": (512, 60),
                          "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("updown_ends_oct2", {"set": {"octaves": 2, "rate": 6}, "rows": [23], "blocks": (512, 80),
                          "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0)]}),
    ("chord", {"rows": [24], "blocks": (512, 30), "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("rows_fixed", {"rows": [0, 12, 14], "octave": 1, "blocks": (512, 30),
                    "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("random_row", {"set": {"octaves": 3}, "rows": [17], "blocks": (512, 60),
                    "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0)]}),
    ("probability_none", {"rows": [18], "probability": -1, "blocks": (512, 200),
                          "notes": [(0, 60, 1, 1.0)]}),
    ("probability_half", {"rows": [18], "probability": 2, "blocks": (512, 100),
                          "notes": [(0, 60, 1, 1.0)]}),
    ("out_of_range_skipped", {"rows": [0, 18], "octave": 0, "probability": 1, "blocks": (512, 60),
                              "notes": [(0, 100, 1, 1.0)]}),
    ("channel_10_velocity", {"set": {"channel": 10, "ignorevelocity": 0}, "blocks": (512, 30),
                             "notes": [(0, 60, 1, 0.5)]}),
    ("hold", {"set": {"hold": 1}, "blocks": (512, 80),
              "notes": [(0, 60, 1, 1.0), (2, 60, 0, 0.0), (20, 64, 1, 1.0), (40, 60, 1, 1.0)]}),
    ("release", {"blocks": (512, 60), "notes": [(0, 60, 1, 1.0), (25, 60, 0, 0.0)]}),
    ("playing_autoreset", {"set": {"playing": 1, "song": 3.3}, "rows": [18], "blocks": (512, 80),
                           "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (30, 67, 1, 1.0)]}),
    ("playing_locked", {"set": {"playing": 1, "song": 3.3, "autoreset": 0}, "rows": [18], "blocks": (512, 80),
                        "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (30, 67, 1, 1.0)]}),
    ("stopped_newnote", {"rows": [18], "blocks": (512, 80),
                         "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (30, 67, 1, 1.0)]}),
    ("shuffle_restart", {"set": {"shuffle": 1.0}, "rows": [18], "blocks": (512, 80),
                         "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (31, 67, 1, 1.0)]}),
    ("own_tempo_triplets", {"set": {"owntempo": 90.0, "rate": 5, "playing": 1, "song": 8.0}, "blocks": (512, 60),
                            "notes": [(0, 62, 1, 1.0)]}),
    ("blocks_64", {"blocks": (64, 480), "notes": [(0, 60, 1, 1.0)]}),
    ("negative_song_locked", {"set": {"playing": 1, "song": -1.3, "autoreset": 0, "steps": 3}, "rows": [18, 13],
                              "blocks": (512, 60), "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0), (0, 67, 1, 1.0)]}),
    ("columns_steps_3", {"set": {"steps": 3}, "rows": [], "cells": [(0, 0), (12, 1), (14, 1), (17, 2), (24, 3)],
                         "blocks": (512, 60), "notes": [(0, 60, 1, 1.0), (0, 64, 1, 1.0)]}),
]


def render():
    lines = []
    for name, sc in SCENARIOS:
        lines.append("scenario %s" % name)
        for k, v in sc.get("set", {}).items():
            lines.append("set %s %r" % (k, v))
        lines.append("rows %s" % ",".join(str(r) for r in sc.get("rows", [18])))
        for (r, c) in sc.get("cells", ()):
            lines.append("cell %d %d" % (r, c))
        lines.append("probability %d" % sc.get("probability", 0))
        lines.append("octave %d" % sc.get("octave", 2))
        lines.append("blocks %d %d" % sc["blocks"])
        for (b, k, on, v) in sc.get("notes", []):
            lines.append("note %d %d %d %r" % (b, k, on, v))
        for (t, st, k, v) in run(sc):
            lines.append("ev %d %d %d %d" % (t, st, k, v))
        lines.append("end")
    return "\n".join(lines) + "\n"


def selfcheck():
    # 120 bpm at 48 kHz, 1/16: a step every 6000 samples, note-off 5998 later.
    out = run(dict(SCENARIOS[0][1]))
    ons = [e for e in out if e[1] == 0x90]
    offs = [e for e in out if e[1] == 0x80]
    assert [e[0] for e in ons[:4]] == [0, 6000, 12000, 18000], ons[:4]
    assert offs[0][0] == 5998
    out = run({"set": {"notelength": 0.0}, "blocks": (512, 30), "notes": [(0, 60, 1, 1.0)]})
    assert [e[0] for e in out[:2]] == [0, 1]
    # Shuffle 100 %: odd steps a twelfth of a quarter late (2000 samples).
    out = run({"set": {"shuffle": 1.0}, "blocks": (512, 60), "notes": [(0, 60, 1, 1.0)]})
    ons = [e[0] for e in out if e[1] == 0x90]
    assert ons[:4] == [0, 8000, 12000, 20000], ons[:4]
    out = run({"set": {"shuffle": 2.0}, "blocks": (512, 60), "notes": [(0, 60, 1, 1.0)]})
    ons = [e[0] for e in out if e[1] == 0x90]
    assert ons[:4] == [0, 9000, 12000, 21000], ons[:4]
    # Three notes, Octaves 2, Sequence length 4, up.
    out = run(dict(SCENARIOS[4][1]))
    keys = [e[2] for e in out if e[1] == 0x90][:8]
    assert keys == [60, 64, 67, 72, 60, 64, 67, 72], keys
    out = run(dict(SCENARIOS[6][1]))
    keys = [e[2] for e in out if e[1] == 0x90][:8]
    assert keys == [60, 67, 64, 72, 60, 67, 64, 72], keys


def main():
    selfcheck()
    text = render()
    if "--check" in sys.argv:
        try:
            with open(FIXTURE) as f:
                same = f.read() == text
        except OSError:
            same = False
        print("fixture up to date" if same else "fixture differs from its generator")
        return 0 if same else 1
    with open(FIXTURE, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
