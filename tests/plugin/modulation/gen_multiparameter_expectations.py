#!/usr/bin/env python3
"""Writes the target values that scripted multiparameter sequences must give,
built from the processing rules independently of the C++ code:

  fixtures/multiparameter_sequences.txt   case <TAB> values...: the target's
                                          ratio after each step of the case (the
                                          randomize cases: the multiparameter's
                                          own value after each draw)
  fixtures/multiparameter_texts.txt       value mode <TAB> ratio <TAB> text: the
                                          interpolated bank-name texts of a grid

Every case drives one multiparameter whose links map 0..1 onto their target
either fully (value 0 to 1) or onto the range given in the case. Values are
written with 17 significant digits. numpy for the arrays; deterministic. With
--check nothing is written: the exit status says whether the committed
fixture is what the script writes.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from portable_numpy import np  # noqa: E402

from gen_xy_pad_corners import corner_weights
from shared_generator import Generator, seed_before

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "multiparameter_sequences.txt")
TEXTS = os.path.join(HERE, "fixtures", "multiparameter_texts.txt")
# Three banks, not cyclic (span 2), named by leading numbers and a unit.
BANK_NAMES = ["100 Hz", "300 Hz", "+2000 Hz"]
RATE = 48000.0


def slew(speed, block, blocks, start=0.0, host=1.0):
    """Normal mode: each before-audio pass moves the smoothed value toward
    the host value by at most block / (speed * rate), then applies it."""
    out = []
    s = start
    for _ in range(blocks):
        step = block / (speed * RATE)
        s = min(s + step, host) if host > s else max(s - step, host)
        out.append(s)
    return out


def transition(switch_time, block, blocks, trigger):
    """Switch (trigger False) or trigger pulse: the position after each pass."""
    out = []
    p, d, running = 0.0, 1.0, True
    for _ in range(blocks):
        if running:
            p += block * d / max(RATE * switch_time, 1e-10)
            if p < 0.0:
                p, running = 0.0, False
            elif p > 1.0:
                p = 1.0
                if trigger:
                    d = -1.0
                else:
                    running = False
        out.append(p)
    return out


def steps(n, s):
    """Step snapping, ties to even (numpy rounds half to even)."""
    return float(np.round(n * (s - 1)) / (s - 1)) if s >= 2 else n


def banks(table, host, cyclic):
    b = len(table)
    span = b if cyclic else b - 1
    o = host * span
    k = int(o)
    f = o - k
    if cyclic:
        return table[k % b] + (table[(k + 1) % b] - table[k % b]) * f
    t = list(table) + [0.0]
    return t[k] + (t[k + 1] - t[k]) * f


def bilinear(table, x, host_y):
    y = 1.0 - host_y
    w = np.array([(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y])
    return float(np.dot(w, np.array(table)))


def xy_morph(tables, host_x, host_y):
    """An X/Y pair over len(tables[0]) banks: every link mixes its banks with
    the corner weights at (x, 1 - host y)."""
    w = corner_weights(len(tables[0]), host_x, 1.0 - host_y)
    return [float(np.dot(w, np.array(t))) for t in tables]


def lcg(seed, count):
    state = seed & ((1 << 48) - 1)
    out = []
    for _ in range(count):
        state = (state * 25214903917 + 11) & ((1 << 48) - 1)
        r = state >> 16
        if r == 0xFFFFFFFF:
            r = 0
        out.append(r / 2.0**32)
    return out


def cases():
    yield "slew_32", slew(1.0, 32, 1502)[::50] + [slew(1.0, 32, 1502)[-1]]
    yield "slew_512", slew(1.0, 512, 95)
    yield "immediate", [0.7]
    yield "steps_5", [steps(0.3, 5)]
    yield "steps_1", [steps(0.3, 1)]
    yield "switch_0_5s", transition(0.5, 32, 760, False)[::40]
    yield "trigger_10ms", transition(0.01, 32, 32, True)
    yield "banks_half", [banks([0.1, 0.4, 0.7, 0.2], 0.5, False)]
    yield "banks_cyclic", [banks([0.1, 0.4, 0.7, 0.2], 0.875, True)]
    yield "banks_top", [banks([0.1, 0.4, 0.7, 0.2], 1.0, False)]
    yield "xy_bilinear", [bilinear([0.1, 0.4, 0.7, 0.2], 0.25, 0.6)]
    yield "xy_three_banks", xy_morph([[0.1, 0.8, 0.5], [0.9, 0.3, 0.6]], 0.55, 0.45)
    yield "meter", [(0.4 - 0.2) / (0.6 - 0.2)]
    # Three links, ranges 0..1, 0.2..0.6 and 0.9..0.1 (value to upper end).
    draws = lcg(12345, 3)
    yield "random_seed_12345", [draws[0], 0.2 + 0.4 * draws[1], 0.9 - 0.8 * draws[2]]
    yield from randomize_cases()


def randomize(generator, current, smart):
    """One randomisation of a value: one draw (all ones as 0) over
    4294967295; smart moves the current value by at most 0.1 either way."""
    u = generator.draw_all_ones_as_zero() / 4294967295.0
    v = current + 0.2 * u - 0.1 if smart else u
    return min(max(v, 0.0), 1.0)


def randomize_cases():
    # Smart randomisation from the same start every time, over many draws.
    for start, seed in ((0.95, 20240601), (0.02, 777)):
        g = Generator(seed)
        yield "randomize_smart_%g" % start, [randomize(g, start, True) for _ in range(400)]
    # Plain draws in turn, shared by whoever draws next.
    g = Generator(99)
    yield "randomize_plain_seed_99", [randomize(g, 0.5, False) for _ in range(4)]
    # The state whose next draw is all ones, and what plain and smart (from
    # 0.5) randomisation make of that draw.
    seed = seed_before(0xFFFFFFFF)
    yield "randomize_all_ones", [float(seed), randomize(Generator(seed), 0.5, False),
                                 randomize(Generator(seed), 0.5, True)]


def leading_number(text):
    i = 0
    while i < len(text) and (text[i].isdigit() or text[i] in "+-."):
        i += 1
    return float(text[:i]), text[i:]


def interpolated_text(ratio, log):
    """The interpolated bank-name text: integer from 1000, one decimal from
    100, else two; a "+" when a neighbour has one; the first's unit."""
    p = ratio * (len(BANK_NAMES) - 1)
    i = max(min(int(p), len(BANK_NAMES) - 1), 0)
    f = p - i
    a_text = BANK_NAMES[i % len(BANK_NAMES)]
    b_text = BANK_NAMES[(i + 1) % len(BANK_NAMES)]
    a, unit = leading_number(a_text)
    b, _ = leading_number(b_text)
    if log:
        a1 = max(a, 1e-10)
        v = a1 * (max(b, 1e-10) / a1) ** f
    else:
        v = a + (b - a) * f
    if abs(v) >= 1000:
        number = "%d" % int(np.round(v))
    elif abs(v) >= 100:
        number = "%.1f" % v
    else:
        number = "%.2f" % v
    sign = "+" if v > 0.0001 and (a_text[0] == "+" or b_text[0] == "+") else ""
    return sign + number + unit


def render_texts():
    lines = []
    for mode, log in (("interpolated", False), ("log", True)):
        for k in range(0, 17):
            ratio = k / 16.0 * 0.999 + 0.0003
            lines.append("%s\t%.17g\t%s" % (mode, ratio, interpolated_text(ratio, log)))
    return "\n".join(lines) + "\n"


def render():
    lines = []
    for name, values in cases():
        lines.append(name + "\t" + " ".join("%.17g" % v for v in values))
    return "\n".join(lines) + "\n"


def main():
    status = 0
    for path, text in ((FIXTURE, render()), (TEXTS, render_texts())):
        if "--check" in sys.argv[1:]:
            try:
                with open(path, encoding="utf-8", newline="") as existing:
                    same = existing.read() == text
            except OSError:
                same = False
            if not same:
                print("stale: " + path)
                status = 1
            continue
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())
