#!/usr/bin/env python3
"""Writes fixtures/oscillator_golden.txt: expected results of the oscillator
table reads and the waveform transformations, computed here with numpy from
their documented formulas, independently of the C++ code.

Usage: make_oscillator_fixtures.py [OUTPUT]   (needs numpy; Debian's python3-numpy)

The file has the format of kernel_golden.txt (see make_kernel_fixtures.py).
The 8192-point tables are not written out: a case names its table with the
integer scalar 'table', and the test builds the same table from the same
integer hash (HashedTable below):
  0  hashed values with guards that repeat the cycle
     (t[-1] = t[8191], t[8192] = t[0], t[8193] = t[1])
  1  the same values with the distinct guards t[-1] = 4, t[8192] = 5,
     t[8193] = 6, which show where a read takes a guard value

Single-precision arithmetic is done on float32 values one operation at a
time in the documented order, so reads and most transformations are exact to
the bit. Elements 0 to 4 * (count // 4) - 1 are the kernels' groups of four,
the rest their single-element tail. Two things are approximate: a division
in a group (a reciprocal estimate refined by one Newton step, within about a
unit in the last place of the true division computed here) and the library
functions (exp2, exp, pow, sin, cos, evaluated here in double precision and
rounded). Each case carries a tolerance found by nudging every approximate
value by two units in the last place, in several patterns, and taking twice
the largest change of the result; cases without approximate values are
exact.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_kernel_fixtures import Case, vmax, vmin  # noqa: E402  the shared fixture writer

F = np.float32
D = np.float64
rng = np.random.default_rng(20240917)
cases = []
SIZE = 8192
MASK = SIZE - 1
INT_MIN = -(2 ** 31)


def case(family, name, n):
    c = Case(family, name)
    c.scalar('i', 'n', n)
    cases.append(c)
    return c


# ---------------------------------------------------------------- tables
def hashed_values():
    """t[k] = (h(k) mod 2^16 - 2^15) / 2^15, h an integer hash: exact floats in [-1, 1)."""
    h = (np.arange(SIZE, dtype=np.uint64) * np.uint64(2654435761)) & np.uint64(0xFFFFFFFF)
    h ^= h >> np.uint64(16)
    h = (h * np.uint64(0x45D9F3B)) & np.uint64(0xFFFFFFFF)
    h ^= h >> np.uint64(16)
    return ((h & np.uint64(0xFFFF)).astype(np.int64) - 32768).astype(F) / F(32768)


class Table:
    """Storage of 8195 floats; at(k) is t[k] for k from -1 to 8193."""

    def __init__(self, kind):
        v = hashed_values()
        if kind == 0:
            guards = (v[SIZE - 1], v[0], v[1])
        else:
            guards = (F(4), F(5), F(6))
        self.kind = kind
        self.storage = np.concatenate([[guards[0]], v, [guards[1], guards[2]]]).astype(F)

    def at(self, k):
        k = np.asarray(k, dtype=np.int64)
        assert np.all(k >= -1) and np.all(k <= SIZE + 1), 'read outside the guards'
        return self.storage[k + 1]


TABLES = [Table(0), Table(1)]


# ---------------------------------------------------------------- numbers
def truncate32(x):
    """Conversion to a 32-bit integer toward zero; out of range and NaN give -2^31."""
    x = np.asarray(x, dtype=D)
    ok = np.isfinite(x) & (x > -2.0 ** 31 - 1) & (x < 2.0 ** 31)
    return np.where(ok, np.trunc(np.where(ok, x, 0)), INT_MIN).astype(np.int64)


def nudge(v, eps):
    """v moved by eps units in its last place (eps 0: unchanged)."""
    v = np.asarray(v, dtype=F)
    step = np.abs(np.spacing(np.where(np.isfinite(v), v, F(0)))).astype(F)
    return np.where(np.isfinite(v), (v + F(1) * np.asarray(eps, dtype=F) * step).astype(F), v).astype(F)


class Approx:
    """The approximate operations of one evaluation: eps holds, per element,
    the number of last-place units every approximate value is moved by."""

    def __init__(self, n, eps=None):
        self.eps = np.zeros(n, dtype=F) if eps is None else eps
        self.used = False

    def divide(self, x, y, group):
        q = (np.asarray(x, dtype=F) / np.asarray(y, dtype=F)).astype(F)
        if np.any(group):
            self.used = True
        return np.where(group, nudge(q, self.eps), q).astype(F)

    def function(self, f, *args):
        self.used = True
        values = [np.asarray(a, dtype=D) for a in args]
        r = np.array([f(*(float(v[i]) for v in values)) for i in range(len(values[0]))], dtype=D)
        return nudge(r.astype(F), self.eps)


def safe(f):
    def call(*a):
        try:
            return f(*a)
        except (ValueError, OverflowError):
            return math.nan
    return call


exp2 = safe(lambda x: 2.0 ** x)
exp = safe(math.exp)
power = safe(lambda x, e: math.pow(x, e) if not (x < 0 and e != int(e)) else math.nan)
sin = safe(math.sin)
cos = safe(math.cos)


# ---------------------------------------------------------------- reads
def linear_group(t, p):
    x = (p * F(SIZE)).astype(F)
    i = truncate32(x)
    f = (x - i.astype(F)).astype(F)
    y0, y1 = t.at(i & MASK), t.at((i + 1) & MASK)
    return ((y1 - y0) * f + y0).astype(F)


def tail_coordinates(p):
    x = np.asarray(p, dtype=F).astype(D) * D(SIZE)
    i = truncate32(x)
    return i & MASK, (x - i.astype(D)).astype(F)


def linear_tail(t, p):
    k, f = tail_coordinates(p)
    y0, y1 = t.at(k), t.at(k + 1)
    return ((y1 - y0) * f + y0).astype(F)


def cubic_four(ym1, y0, y1, y2, f):
    """The four-lane form of the Catmull-Rom cubic."""
    return (((F(0.5) * f * (F(3) * (y0 - y1) - ym1 + y2) + ((F(2) * y1 + ym1) - F(0.5) * (F(5) * y0 + y2))) * f
             + F(0.5) * (y1 - ym1)) * f + y0).astype(F)


def cubic_one(ym1, y0, y1, y2, f):
    """The single-element form."""
    return ((((F(2) * y1 + ym1) + F(0.5) * (F(-5) * y0 - y2 + f * (y2 - ym1 + F(3) * (y0 - y1)))) * f
             + F(0.5) * (y1 - ym1)) * f + y0).astype(F)


def cubic_group(t, p):
    x = (p * F(SIZE)).astype(F)
    i = truncate32(x)
    f = (x - i.astype(F)).astype(F)
    return cubic_four(t.at((i - 1) & MASK), t.at(i & MASK), t.at((i + 1) & MASK), t.at((i + 2) & MASK), f)


def cubic_tail(t, p):
    k, f = tail_coordinates(p)
    return cubic_one(t.at(k - 1), t.at(k), t.at(k + 1), t.at(k + 2), f)


def grouped(n):
    return np.arange(n) < n // 4 * 4


def read(t, p, cubic, group=None):
    """R(p): the table read of the by-position families, groups then tail."""
    p = np.asarray(p, dtype=F)
    if group is None:
        group = grouped(len(p))
    if cubic:
        return np.where(group, cubic_group(t, p), cubic_tail(t, p)).astype(F)
    return np.where(group, linear_group(t, p), linear_tail(t, p)).astype(F)


def accumulator(phase):
    fraction = phase - math.trunc(phase)
    return int(math.trunc(fraction * 4294967295.0)) & 0xFFFFFFFF


def phase_of(a):
    return a * (1.0 / 4294967295.0)


def fraction_of(a):
    return F(a & 0x7FFFF) * F(2.0 ** -19)


def phase_linear(t, phase, step, n):
    a, d = accumulator(phase), accumulator(step)
    out = np.empty(n, dtype=F)
    for i in range(n):
        k, f = a >> 19, fraction_of(a)
        out[i] = (t.at(k + 1) - t.at(k)) * f + t.at(k)
        a = (a + d) & 0xFFFFFFFF
    return out, phase_of(a)


def phase_cubic(t, phase, step, n):
    a, d = accumulator(phase), accumulator(step)
    out = np.empty(n, dtype=F)
    for i in range(n):
        k, f = a >> 19, fraction_of(a)
        if i < n // 4 * 4:
            out[i] = cubic_four(t.at((k - 1) & MASK), t.at(k), t.at((k + 1) & MASK), t.at((k + 2) & MASK), f)
        else:
            out[i] = cubic_one(t.at(k - 1), t.at(k), t.at(k + 1), t.at(k + 2), f)
        a = (a + d) & 0xFFFFFFFF
    return out, phase_of(a)


def generate_positions(phase, step, n):
    a, d = accumulator(phase), accumulator(step)
    out = np.empty(n, dtype=F)
    for i in range(n):
        out[i] = F(phase_of(a))
        a = (a + d) & 0xFFFFFFFF
    return out, float(F(F(a) * F(2.0 ** -32)))


# ---------------------------------------------------------------- transformations
def clamp(x, lo, hi):
    """Limited to [lo, hi]; NaN gives hi."""
    return vmax(vmin(x, F(hi)), F(lo)).astype(F)


def pulse_width(a):
    return (F(0.98) * a + F(0.01)).astype(F)


def pulse_warp(x, w, rest, group, ap):
    return np.where(x <= w, ap.divide(F(0.5) * x, w, group), F(0.5) + ap.divide(F(0.5) * (x - w), rest, group))


def smooth(x, a, ap, limited):
    low = a < F(0.5)
    e_low = ap.function(exp2, F(3) * (F(1) - F(2) * a))
    e_high = ap.function(exp2, F(3) * (F(2) * a - F(1)))
    bent_low = vmax(F(1) - ap.function(power, F(1) - x, e_low), F(0))
    bent_high = ap.function(power, x, e_high)
    if limited:
        bent_high = vmin(bent_high, F(1))
    return np.where(low, bent_low, bent_high).astype(F)


def edge_window(p, group, ap):
    folded = np.where(F(0.5) <= p, p - F(0.5), p).astype(F)
    four = F(0.5) - F(0.5) * ap.function(cos, F(12.566371) * folded)
    four = np.where(np.abs(p - F(0.5)) > F(0.25), four, F(1))
    x = p.astype(D)
    one = np.array([0.5 - 0.5 * math.cos(12.566370614359172 * v) if v < 0.25 else
                    0.5 - 0.5 * math.cos(12.566370614359172 * v - 6.283185307179586) if v > 0.75 else 1.0
                    for v in x]).astype(F)
    return np.where(group, four, nudge(one, ap.eps)).astype(F)


def full_window(p, group, ap):
    four = F(0.5) - F(0.5) * ap.function(cos, F(6.2831855) * p)
    one = np.array([0.5 - 0.5 * math.cos(6.283185307179586 * v) for v in p.astype(D)]).astype(F)
    return np.where(group, four, nudge(one, ap.eps)).astype(F)


def sync(p, a):
    return (p * (F(15) * a + F(1))).astype(F)


def async_(p, a):
    return (p + F(15) * a * (p * p)).astype(F)


def reversed_(p):
    return vmax(F(1) - p, F(0)).astype(F)


def bend(p, a, ap):
    e = ap.function(exp, F(8) * a - F(4))
    low = F(0.5) * ap.function(power, F(2) * p, e)
    high = F(1) - F(0.5) * ap.function(power, F(2) - F(2) * p, e)
    return vmin(np.where(p <= F(0.5), low, high), F(1)).astype(F)


def mirror(p):
    return np.abs(F(2) * p - F(1)).astype(F)


def quantize(p, a, group, ap):
    steps = (F(100) * (a * a) + F(2)).astype(F)
    return ap.divide(np.floor(p * steps), steps, group)


def pwm(p, a, group, ap):
    w = pulse_width(a)
    rest = np.where(group, F(1) - w, F(0.99) - F(0.98) * a).astype(F)
    return pulse_warp(p, w, rest, group, ap)


def mirror_double(p, a, group, ap):
    w = pulse_width(a)
    rest = np.where(group, F(1) - w, F(0.99) - F(0.98) * a).astype(F)
    return np.where(p < w, ap.divide(p, w, group), F(1) + ap.divide(p - F(1), rest, group)).astype(F)


def mirror_pwm(p, a, group, ap):
    w = pulse_width(a)
    return pulse_warp(mirror(p), w, (F(1) - w).astype(F), group, ap)


def padded(p, a, group, ap):
    v = (F(0.99) * a + F(0.01)).astype(F)
    return np.where(p <= v, ap.divide(p, v, group), F(0)).astype(F)


# Position warps: name -> (warp(p, a, group, approx), window or None).
WARPS = {
    'MOscTransform_PWM': (pwm, None),
    'MOscTransform_PWMSmooth': (lambda p, a, g, ap: smooth(p, a, ap, False), None),
    'MOscTransform_PWMPadded': (padded, None),
    'MOscTransform_Sync': (lambda p, a, g, ap: sync(p, a), None),
    'MOscTransform_SyncWindow': (lambda p, a, g, ap: sync(p, a), edge_window),
    'MOscTransform_SyncWindowFull': (lambda p, a, g, ap: sync(p, a), full_window),
    'MOscTransform_ASync': (lambda p, a, g, ap: async_(p, a), None),
    'MOscTransform_ASyncWindow': (lambda p, a, g, ap: async_(p, a), edge_window),
    'MOscTransform_ASyncWindowFull': (lambda p, a, g, ap: async_(p, a), full_window),
    'MOscTransform_Bend': (lambda p, a, g, ap: bend(p, a, ap), None),
    'MOscTransform_Phase': (lambda p, a, g, ap: (p + a).astype(F), None),
    'MOscTransform_MirrorDouble': (mirror_double, None),
    'MOscTransform_MirrorPWM': (mirror_pwm, None),
    'MOscTransform_MirrorSmooth': (lambda p, a, g, ap: smooth(mirror(p), a, ap, True), None),
    'MOscTransform_Reverse': (lambda p, a, g, ap: np.where(p < a, p, reversed_(p)).astype(F), None),
    'MOscTransform_Quantize': (quantize, None),
}


def value_transform(name, t, p, a, cubic, group, ap):
    R = lambda x: read(t, x, cubic, group)  # noqa: E731
    f = R(p)
    if name == 'MOscTransform_SyncAM':
        return (f * ap.function(sin, F(6.2831855) * p * (F(15) * a + F(1)))).astype(F)
    if name == 'MOscTransform_ReverseBlend':
        return (f + (R(reversed_(p)) - f) * a).astype(F)
    if name == 'MOscTransform_Invert':
        return np.where(a >= p, f, -f).astype(F)
    if name == 'MOscTransform_InvertVertical':
        level = F(2) * a - F(1)
        return np.where(f < level, f, F(1) - f + level).astype(F)
    if name == 'MOscTransform_Maximize':
        return vmax(f, F(2) * a - F(1)).astype(F)
    if name == 'MOscTransform_ZeroUnder':
        return np.where(a <= np.abs(f), f, F(0)).astype(F)
    if name == 'MOscTransform_Power':
        log2_20 = F(4.321928)
        e = np.where(group, ap.function(exp2, (F(2) * a - F(1)) * log2_20),
                     ap.function(exp2, F(8.643856) * a - log2_20)).astype(F)
        return np.copysign(ap.function(power, np.abs(f), e), f).astype(F)
    if name == 'MOscTransform_SelfAM':
        return (f * R((p + a).astype(F))).astype(F)
    if name == 'MOscTransform_ReversedAM':
        return (f + (f * R(reversed_(p)) - f) * a).astype(F)
    if name == 'MOscTransform_Recurse1':
        g = R(clamp(F(0.5) * f + F(0.5), 0, 1))
        return (f + (g - f) * a).astype(F)
    if name == 'MOscTransform_Recurse2':
        g1 = R(clamp(F(0.5) * f + F(0.5), 0, 1))
        g2 = R(clamp(F(0.5) * g1 + F(0.5), 0, 1))
        return (f + (g2 - f) * a).astype(F)
    if name == 'MOscTransform_RecurseSynced1':
        return R(((clamp(f, -1, 1) + F(1)) * (F(8) * (a * a) + F(0.5))).astype(F))
    if name == 'MOscTransform_RecurseSynced2':
        s = (F(2) * (a * a) + F(0.5)).astype(F)
        g = R(((clamp(f, -1, 1) + F(1)) * s).astype(F))
        return R(((clamp(g, -1, 1) + F(1)) * s).astype(F))
    raise KeyError(name)


ALL_TRANSFORMS = [
    'MOscTransform_PWM', 'MOscTransform_PWMSmooth', 'MOscTransform_PWMPadded', 'MOscTransform_Sync',
    'MOscTransform_SyncWindow', 'MOscTransform_SyncWindowFull', 'MOscTransform_SyncAM', 'MOscTransform_ASync',
    'MOscTransform_ASyncWindow', 'MOscTransform_ASyncWindowFull', 'MOscTransform_Bend', 'MOscTransform_Phase',
    'MOscTransform_MirrorDouble', 'MOscTransform_MirrorPWM', 'MOscTransform_MirrorSmooth', 'MOscTransform_Reverse',
    'MOscTransform_ReverseBlend', 'MOscTransform_Invert', 'MOscTransform_InvertVertical', 'MOscTransform_Maximize',
    'MOscTransform_ZeroUnder', 'MOscTransform_Power', 'MOscTransform_Quantize', 'MOscTransform_SelfAM',
    'MOscTransform_ReversedAM', 'MOscTransform_Recurse1', 'MOscTransform_Recurse2', 'MOscTransform_RecurseSynced1',
    'MOscTransform_RecurseSynced2']
MULTI_READ = ['MOscTransform_ReverseBlend', 'MOscTransform_SelfAM', 'MOscTransform_ReversedAM',
              'MOscTransform_Recurse1', 'MOscTransform_Recurse2']


def amounts_of(amounts, shift, n):
    bits = shift & 31
    return np.asarray(amounts, dtype=F)[np.arange(n) >> bits]


def evaluate(name, t, p, a, cubic, ap):
    group = grouped(len(p))
    if name in WARPS:
        warp, window = WARPS[name]
        out = read(t, warp(p, a, group, ap), cubic, group)
        if window is not None:
            out = (out * window(p, group, ap)).astype(F)
        return out
    return value_transform(name, t, p, a, cubic, group, ap)


def transform(name, t, p, amounts, shift, cubic):
    """The expected output and the case's tolerance (ulps, absolute)."""
    p = np.asarray(p, dtype=F)
    n = len(p)
    a = amounts_of(amounts, shift, n)
    ap = Approx(n)
    with np.errstate(all='ignore'):
        expected = evaluate(name, t, p, a, cubic, ap)
        if not ap.used:
            return expected, (0, 0.0)
        worst = 0.0
        patterns = [np.full(n, 2, dtype=F), np.full(n, -2, dtype=F),
                    rng.choice([-2, 2], n).astype(F), rng.choice([-2, 2], n).astype(F)]
        for eps in patterns:
            moved = evaluate(name, t, p, a, cubic, Approx(n, eps))
            change = np.abs(moved.astype(D) - expected.astype(D))
            change = change[np.isfinite(change)]
            if change.size:
                worst = max(worst, float(change.max()))
    return expected, (2, 2.0 * worst)


# ---------------------------------------------------------------- cases
def edge_positions(n):
    """Random positions in [0, 1] with the ends and quarters among them."""
    p = rng.uniform(0.0, 1.0, n).astype(F)
    marks = [F(0), F(1), F(0.25), F(0.5), F(0.75)]
    for k, m in enumerate(marks):
        p[(3 * k + 1) % n] = m
    return p


def random_amounts(n):
    a = rng.uniform(0.0, 1.0, n).astype(F)
    for k, m in enumerate([F(0), F(0.5), F(1)]):
        a[(5 * k + 2) % n] = m
    return a


ZONES = [(8191.2, 8191.8), (0.2, 0.8), (8190.2, 8190.8)]


def zone_positions(name, amount):
    """Positions whose table reads land in the stretches where a group and a
    single element read different values from the distinct guards: between
    t[8191] and the end of the cycle, and for the cubic read also around t[0]
    and t[8190]. For the position warps the warped position counts."""
    grid = np.linspace(0.0, 1.0, 400001).astype(F)
    if name in WARPS:
        with np.errstate(all='ignore'):
            x = WARPS[name][0](grid, np.full(len(grid), amount, dtype=F), np.zeros(len(grid), bool),
                               Approx(len(grid))).astype(D) * SIZE
    else:
        x = grid.astype(D) * SIZE
    found = []
    with np.errstate(all='ignore'):
        within = np.mod(x, SIZE)
        for lo, hi in ZONES:
            hits = np.nonzero(np.isfinite(x) & (x >= 0) & (within > lo) & (within < hi))[0]
            if hits.size:
                found.append(grid[hits[len(hits) // 2]])
    return found


def read_cases():
    n = 19
    for t in TABLES:
        for cubic, family in ((0, 'MOsc_GetFrom01ByIndices'), (1, 'MOsc_GetFrom01CubicByIndices')):
            p = rng.uniform(0.0, 1.0, n).astype(F)
            # the end of the cycle, the start and the last two steps, in a group and in the tail
            for k, v in ((1, 8191.5 / 8192), (2, 0.5 / 8192), (3, 8190.25 / 8192), (5, 1.0), (6, 0.0),
                         (16, 8191.5 / 8192), (17, 0.5 / 8192), (18, 8190.25 / 8192)):
                p[k] = F(v)
            case(family, f'table{t.kind}', n).scalar('i', 'table', t.kind).inp('f', 'positions', p) \
                .out('f', 'out', read(t, p, cubic))
            beyond = rng.uniform(1.0, 300.0, 7).astype(F)
            case(family, f'beyond_one_in_place_table{t.kind}', 7).scalar('i', 'table', t.kind) \
                .inp('f', 'positions', beyond).alias('out', 'positions').out('f', 'positions', read(t, beyond, cubic))
    for phase, step, n in ((0.0, 0.25, 3), (0.3, 0.0123456789, 19), (-0.25, 0.0371, 9), (2.5, 1.25, 6),
                           (0.9, -0.0173, 19), (0.0, 0.0, 4)):
        positions, result = generate_positions(phase, step, n)
        case('MOsc_GeneratePositions', f'phase_{phase}_step_{step}', n).scalar('d', 'phase', phase) \
            .scalar('d', 'step', step).out('f', 'positions', positions).out('d', 'result', [result])
    for t in TABLES:
        for phase, step, n in ((0.0, 0.0123, 19), (-0.25, 0.0371, 19), (2.5, 1.25, 7),
                               (0.999, -0.0173, 19), (8191.5 / 8192, 1.0 / 8192, 13)):
            for family, run in (('MOsc_GetFrom01', phase_linear), ('MOsc_GetFrom01Cubic', phase_cubic)):
                out, result = run(t, phase, step, n)
                case(family, f'table{t.kind}_phase_{phase}_step_{step}', n).scalar('i', 'table', t.kind) \
                    .scalar('d', 'phase', phase).scalar('d', 'step', step).out('f', 'out', out) \
                    .out('d', 'result', [result])


def transform_case(name, label, t, p, amounts, shift, cubic):
    expected, tol = transform(name, t, p, amounts, shift, cubic)
    case(name, label, len(p)).scalar('i', 'table', t.kind).scalar('i', 'shift', shift).scalar('i', 'cubic', cubic) \
        .inp('f', 'positions', p).inp('f', 'amounts', amounts).out('f', 'out', expected).tolerance(*tol)
    return expected


def transform_cases():
    n = 19
    periodic, guards = TABLES
    for name in ALL_TRANSFORMS:
        for cubic in (0, 1):
            transform_case(name, f'per_element_amounts_cubic{cubic}', periodic, edge_positions(n), random_amounts(n),
                           0, cubic)
        one = np.array([0.3, 7.0, -7.0], dtype=F)  # only the first may be used
        transform_case(name, 'one_amount', periodic, edge_positions(n), one, 30, 1)
        if name in MULTI_READ:
            m = 300
            transform_case(name, 'blocks', periodic, rng.uniform(0.0, 1.0, m).astype(F), random_amounts(m), 0, 1)
        # The guard stretches, each once in a group of four and once in the tail.
        for amount in (0.37, 0.0, 0.61, 1.0):
            zones = zone_positions(name, F(amount))
            if len(zones) == len(ZONES):
                break
        if not zones:
            continue  # Quantize lands on multiples of 1 / n only
        filler = [F(0.4), F(0.3), F(0.2)]
        head = (zones + filler)[:4]
        p = np.array(head + zones, dtype=F)
        differs = False
        for cubic in (0, 1):
            out = transform_case(name, f'guards_cubic{cubic}', guards, p, np.array([amount], dtype=F), 30, cubic)
            differs |= bool(np.any(out[:len(zones)] != out[4:4 + len(zones)]))
        assert differs, name + ': the guard case shows no difference between a group and the tail'


def main():
    with np.errstate(all='ignore'):
        read_cases()
        transform_cases()
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              'fixtures', 'oscillator_golden.txt')
    from make_kernel_fixtures import hexval
    with open(path, 'w') as f:
        f.write('# Written by make_oscillator_fixtures.py; do not edit.\n')
        for c in cases:
            f.write(f'case {c.family} {c.name}\n')
            for line in c.lines:
                f.write(line + '\n')
            if c.tol != (0, 0.0):
                f.write(f'tolerance {c.tol[0]} {hexval("d", c.tol[1])}\n')
            f.write('end\n')
    print(f'{len(cases)} cases written to {path}')


if __name__ == '__main__':
    main()
