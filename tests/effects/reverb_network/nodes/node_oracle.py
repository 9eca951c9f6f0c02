#!/usr/bin/env python3
"""Independent per-sample models of the feedback-network node kinds.

For a table of cases (a node text with hand-made settings: delays, input and
output coefficients, the decay per sample and the random state) it computes
each node's impulse response sample by sample, straight from the node
equations, and writes them to fixtures/network_responses.txt, which
MRSNetworkOracleTest.cpp compares with the C++ nodes. Run with --check to
verify the committed fixture against a fresh computation.

The models share nothing with the C++ code: no chunks, no batching, no
accumulators; a line is a history indexed by time.
"""

import math
import sys
from pathlib import Path

import numpy as np

FIXTURE = Path(__file__).with_name("fixtures") / "network_responses.txt"
MASK48 = (1 << 48) - 1
SAMPLES = 700
DECAY = math.log(0.001) / (0.05 * 48000)  # 50 ms to -60 dB, so gains stay well below 1


def primes(count):
    limit = 110000
    sieve = np.ones(limit, dtype=bool)
    sieve[:2] = False
    for i in range(2, int(limit ** 0.5) + 1):
        if sieve[i]:
            sieve[i * i::i] = False
    return [int(p) for p in np.nonzero(sieve)[0][:count]]


PRIMES = primes(10000)


class Draws:
    def __init__(self, state):
        self.state = state

    def raw(self):
        self.state = (self.state * 0x5DEECE66D + 11) & MASK48
        return (self.state >> 16) & 0xFFFFFFFF

    def replaced(self):
        x = self.raw()
        return 0 if x == 0xFFFFFFFF else x


def f32(x):
    return float(np.float32(x))


def decay_gain(length):
    return min(f32(math.exp(length * DECAY)), 1.0)


def power_law(b, g):
    return f32(b / math.sqrt(max(0.01, 1.0 / (1.0 - g * g)))) if g < 1 else 0.0


def random_matrix(n, draws):
    if draws.raw() & 1 == 0:
        v = [f32(draws.replaced() * 4.656612874161595e-10 - 1) for _ in range(n)]
        s = sum(x * x for x in v)
        k = 1 / math.sqrt(max(s, 1e-10))
        v = [x * k for x in v]
        return np.eye(n) - 2 * np.outer(v, v)
    m = np.zeros((n, n))
    if n == 1:
        m[0, 0] = 1
        return m
    p = 2 if n <= 2 else next(q for q in PRIMES if q >= n)

    def step(x):
        i = x % 10000
        while PRIMES[i] % p == 0:  # such a step would never move
            i = (i + 1) % 10000
        return PRIMES[i]

    def advance(pos, st):
        pos = (pos + st) % p
        while pos >= n:
            pos = (pos + st) % p
        return pos

    row = draws.raw() % n
    row_step = step(draws.raw())
    col = draws.raw() % n
    col_step = step(draws.raw())
    for _ in range(n // 2):
        r1 = advance(row, row_step)
        r2 = advance(r1, row_step)
        c1 = advance(col, col_step)
        c2 = advance(c1, col_step)
        theta = f32(draws.replaced() * 1.4629180796077717e-9)
        c, s = math.cos(theta), math.sin(theta)
        m[r1, c1], m[r1, c2], m[r2, c1], m[r2, c2] = c, -s, s, c
        row, col = r2, c2
    if n % 2:
        row = advance(row, row_step)
        col = advance(col, col_step)
        m[row, col] = 1
    return m


def dense_matrix(n, state):
    draws = Draws(state)
    factors = draws.raw() % 3
    m = random_matrix(n, draws)
    for _ in range(factors):
        m = m @ random_matrix(n, draws)
    return m


SPARSE = np.array([[0, 1, 1, 0], [-1, 0, 0, -1], [1, 0, 0, -1], [0, 1, -1, 0]]) / math.sqrt(2)
DENSE = (2 * np.roll(np.eye(4), 1, axis=1) - np.ones((4, 4))) * 0.5


def lines_response(lengths, a, o, feed, mix, groups, receives, x):
    """Generic per-sample network: line k delays what `receives[k]` names
    (an index into the new line inputs) by lengths[k]; new inputs are
    mix @ (feed * d) + a * x per group; the output is o . d."""
    total = len(lengths)
    history = np.zeros((total, len(x)))
    y = np.zeros(len(x))
    for t in range(len(x)):
        d = np.array([history[k, t - lengths[k]] if t >= lengths[k] else 0.0 for k in range(total)])
        y[t] = float(np.dot(o, d))
        w = np.zeros(total)
        for group in groups:
            w[group] = mix @ (feed[group] * d[group]) + a[group] * x[t]
        history[:, t] = w[receives]
    return y


def four_lines(delays, inputs, outputs, amplitude, matrix, scale, blocks=1):
    n = 4 * blocks
    lengths = np.array(delays[:n])
    g = np.array([decay_gain(L) for L in lengths])
    a = np.zeros(n)
    o = np.zeros(n)
    spread = 1 / math.sqrt(blocks)
    for b in range(blocks):
        idx = slice(4 * b, 4 * b + 4)
        ia = np.array(inputs[idx])
        io = np.array(outputs[idx])
        sa, so = float(np.sum(ia * ia)), float(np.sum(io * io))
        a[idx] = ia / math.sqrt(sa) * spread
        law = io * (1 - g[idx]) if amplitude else np.array([power_law(io[j], g[idx][j]) for j in range(4)])
        o[idx] = law * 2 / math.sqrt(so)
    feed = g * scale
    groups = [list(range(4 * b, 4 * b + 4)) for b in range(blocks)]
    # Block b's lines receive what block b + 1's matrix makes.
    receives = [4 * ((k // 4 + 1) % blocks) + k % 4 for k in range(n)]
    return lines_response(lengths, a, o, feed, matrix / scale, groups, receives, impulse())


def dense_network(n, delays, inputs, outputs, amplitude, state):
    lengths = np.array(delays[:n])
    g = np.array([decay_gain(L) for L in lengths])
    ia, io = np.array(inputs[:n]), np.array(outputs[:n])
    a = ia / math.sqrt(max(float(np.sum(ia * ia)), 1e-10))
    law = io * (1 - g) if amplitude else np.array([power_law(io[j], g[j]) for j in range(n)])
    o = law * math.sqrt(n / max(float(np.sum(io * io)), 1e-10))
    m = dense_matrix(n, state)
    return lines_response(lengths, a, o, g, m, [list(range(n))], list(range(n)), impulse())


def circular(stages, delays, inputs, outputs, kind):
    lengths = delays[:stages]
    g = [decay_gain(L) for L in lengths]
    ia, ib = np.array(inputs[:stages]), np.array(outputs[:stages])
    a = ia / math.sqrt(max(float(np.sum(ia * ia)), 1e-10))
    if kind == "ca":
        o = ib.copy()
    elif kind == "xc":
        o = ib * (1 - np.array(g))
    else:
        o = np.array([power_law(ib[s], g[s]) for s in range(stages)])
    o = o * math.sqrt(stages / max(float(np.sum(ib * ib)), 1e-10))
    x = impulse()
    history = np.zeros((stages, len(x)))
    y = np.zeros(len(x))
    for t in range(len(x)):
        for s in range(stages):
            d = history[s, t - lengths[s]] if t >= lengths[s] else 0.0
            if kind == "ca":
                v = a[s] * x[t] - g[s] * d
                y[t] += o[s] * (g[s] * v + d)
                carried = v
            else:
                u = g[s] * d + a[s] * x[t]
                y[t] += o[s] * u
                carried = u
            history[(s + 1) % stages, t] = carried
    return y


def impulse():
    x = np.zeros(SAMPLES)
    x[0] = 1
    return x


DELAYS = [37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83]
INPUTS = [0.5, -0.3, 0.8, 0.2, -0.6, 0.4, 0.1, -0.9, 0.7, -0.2, 0.3, 0.55]
OUTPUTS = [0.6, 0.1, -0.4, 0.9, 0.3, -0.7, 0.5, 0.2, -0.1, 0.8, -0.45, 0.35]
STATES = {"fdn(5)": 12345, "xfdn(4)": 999, "fdn(7)": 4242, "fdn(1)": 31}


def cases():
    yield "fdn4", 4, 0, four_lines(DELAYS, INPUTS, OUTPUTS, False, SPARSE, 0.70710677)
    yield "fdn4d", 4, 0, four_lines(DELAYS, INPUTS, OUTPUTS, False, DENSE, 0.5)
    yield "xfdn4", 4, 0, four_lines(DELAYS, INPUTS, OUTPUTS, True, SPARSE, 0.70710677)
    yield "xfdn4d", 4, 0, four_lines(DELAYS, INPUTS, OUTPUTS, True, DENSE, 0.5)
    yield "r", 2, 0, four_lines(DELAYS, INPUTS, OUTPUTS, False, SPARSE, 0.70710677, blocks=2)
    yield "rd", 3, 0, four_lines(DELAYS, INPUTS, OUTPUTS, False, DENSE, 0.5, blocks=3)
    for text, state in STATES.items():
        n = int(text[text.index("(") + 1:-1])
        yield text, 4, state, dense_network(n, DELAYS, INPUTS, OUTPUTS, text.startswith("x"), state)
    yield "cc[s;s;s;s]", 4, 0, circular(2, DELAYS, INPUTS, OUTPUTS, "cc")
    yield "xc[s;s;s;s;s;s]", 4, 0, circular(3, DELAYS, INPUTS, OUTPUTS, "xc")
    yield "ca[s;s;s;s]", 4, 0, circular(2, DELAYS, INPUTS, OUTPUTS, "ca")


def render():
    lines = ["# Impulse responses of feedback-network nodes from node_oracle.py; do not edit.",
             f"decay {DECAY!r}",
             "delays " + " ".join(str(d) for d in DELAYS),
             "inputs " + " ".join(repr(v) for v in INPUTS),
             "outputs " + " ".join(repr(v) for v in OUTPUTS)]
    for text, complexity, state, y in cases():
        lines.append(f"case {text} {complexity} {state}")
        lines.append(" ".join(f"{v:.9g}" for v in y))
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv:
        if FIXTURE.read_text() != text:
            print("0 passed, 1 failed: the fixture differs from the model")
            return 1
        print("1 passed, 0 failed")
        return 0
    FIXTURE.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
