#!/usr/bin/env python3
"""Writes fixtures/kernel_golden.txt: expected results of the DSP kernels,
computed here with numpy from the kernels' documented formulas, independently
of the C++ code.

Usage: make_kernel_fixtures.py [OUTPUT]   (needs numpy; Debian's python3-numpy)
With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.

Single-precision arithmetic is done on numpy float32 values one operation at
a time, in the evaluation order the kernel documents, so most results are
exact to the bit. Library functions (sin, pow, exp, log) are evaluated in
double precision and rounded, so those cases carry a tolerance.

File format, one record per case:
  case FAMILY NAME
  scalar f|d|i NAME VALUE
  in f|d|i NAME COUNT VALUES...      initial contents of a buffer
  out f|d|i NAME COUNT VALUES...     expected contents after the call
  alias NAME OTHER                   NAME is the same buffer as OTHER
  tolerance ULPS ABSOLUTE            a value passes within either
  wideout f|d|i NAME COUNT VALUES... expected contents where the wide builds
                                     are bound (kernel level 8 and above),
                                     in place of the out line of NAME
  widetolerance ULPS ABSOLUTE        the tolerance there, in place of the above
  end
Floating values are C99 hexadecimal floats without the 0x prefix (nan, inf
and their negatives as words); integers are decimal. A buffer that only
appears as output starts filled with a marker value.

The wide builds compute a product that meets a sum as one fused step, with a
single rounding (fma32 below, exact); their expected values are the same
formulas with those steps fused, in the order the kernels document.
"""
import fractions
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from portable_numpy import np  # noqa: E402

F = np.float32
D = np.float64
rng = np.random.default_rng(20240614)
cases = []


def hexval(kind, v):
    if kind == 'i':
        return str(int(v))
    v = float(v)
    if math.isnan(v):
        return '-nan' if math.copysign(1.0, v) < 0 else 'nan'
    if math.isinf(v):
        return '-inf' if v < 0 else 'inf'
    mantissa, exponent = v.hex().replace('0x', '').split('p')
    if '.' in mantissa:
        mantissa = mantissa.rstrip('0').rstrip('.')
    return f'{mantissa}p{exponent}'


class Case:
    def __init__(self, family, name):
        self.family, self.name = family, name
        self.lines = []
        self.tol = (0, 0.0)

    def scalar(self, kind, name, value):
        self.lines.append(f'scalar {kind} {name} {hexval(kind, value)}')
        return self

    def array(self, io, kind, name, values):
        values = list(np.asarray(values).ravel())
        self.lines.append(f'{io} {kind} {name} {len(values)} ' + ' '.join(hexval(kind, v) for v in values))
        return self

    def inp(self, kind, name, values):
        return self.array('in', kind, name, values)

    def out(self, kind, name, values):
        return self.array('out', kind, name, values)

    def alias(self, name, other):
        self.lines.append(f'alias {name} {other}')
        return self

    def tolerance(self, ulps, absolute=0.0):
        self.tol = (ulps, absolute)
        return self

    def wideout(self, kind, name, values):
        return self.array('wideout', kind, name, values)

    def widetolerance(self, ulps, absolute=0.0):
        self.lines.append(f'widetolerance {ulps} {hexval("d", absolute)}')
        return self


def case(family, name, n):
    c = Case(family, name)
    c.scalar('i', 'n', n)
    cases.append(c)
    return c


def rnd(n, lo=-4.0, hi=4.0):
    return rng.uniform(lo, hi, n).astype(F)


def rndd(n, lo=-4.0, hi=4.0):
    return rng.uniform(lo, hi, n).astype(D)


def f32(x):
    return np.asarray(x, dtype=F)


def _round32(exact):
    """The float32 nearest to an exact rational, ties to even."""
    guess = np.float32(float(exact))
    candidates = [np.nextafter(guess, np.float32(-np.inf)), guess, np.nextafter(guess, np.float32(np.inf))]
    best = None
    for c in candidates:
        if not np.isfinite(c):
            continue
        distance = abs(fractions.Fraction(float(c)) - exact)
        even = int(np.array(c, dtype=F).view(np.uint32)) % 2 == 0
        key = (distance, not even)
        if best is None or key < best[0]:
            best = (key, c)
    return best[1]


def fma32(a, b, c):
    """a * b + c on float32 values with one rounding, element by element."""
    a, b, c = np.broadcast_arrays(np.asarray(a, dtype=F), np.asarray(b, dtype=F), np.asarray(c, dtype=F))
    out = np.empty(a.shape, dtype=F)
    for i in np.ndindex(a.shape):
        x, y, z = a[i], b[i], c[i]
        approximate = D(x) * D(y) + D(z)
        if not (np.isfinite(x) and np.isfinite(y) and np.isfinite(z)) or not np.isfinite(approximate) \
                or abs(approximate) > 3.4e38:
            out[i] = F(approximate)
        else:
            exact = fractions.Fraction(float(x)) * fractions.Fraction(float(y)) + fractions.Fraction(float(z))
            out[i] = _round32(exact) if exact != 0 else F(approximate)
    return out


def fma64(a, b, c):
    """a * b + c on float64 values with one rounding, element by element."""
    a, b, c = np.broadcast_arrays(np.asarray(a, dtype=D), np.asarray(b, dtype=D), np.asarray(c, dtype=D))
    out = np.empty(a.shape, dtype=D)
    for i in np.ndindex(a.shape):
        x, y, z = a[i], b[i], c[i]
        if not (np.isfinite(x) and np.isfinite(y) and np.isfinite(z)):
            out[i] = x * y + z
        else:
            exact = fractions.Fraction(float(x)) * fractions.Fraction(float(y)) + fractions.Fraction(float(z))
            out[i] = float(exact) if exact != 0 else x * y + z
    return out


def ramp32(start, step, n):
    """float(start + i * step), the sum formed in double."""
    return (D(start) + np.arange(n, dtype=D) * D(step)).astype(F)


def vmax(a, b):
    """The processor's max: a > b ? a : b (NaN in either gives b)."""
    return np.where(a > b, a, b)


def vmin(a, b):
    return np.where(a < b, a, b)


SPECIAL = f32([0.0, -0.0, np.inf, -np.inf, np.nan, 1e-30, -3.5])
N = 19  # four vector steps and a three-element tail


# ---------------------------------------------------------------- float arrays
def float_arrays():
    s = rnd(N)
    thr = F(2.5)
    below = rnd(N, -2.0, 2.0)
    case('MArray_IsAboveThresholdAbs_Float', 'none_above', N).inp('f', 's', below).scalar('f', 'threshold', thr) \
        .out('i', 'result', [0])
    tail = below.copy()
    tail[17] = F(-2.5)
    case('MArray_IsAboveThresholdAbs_Float', 'equal_magnitude_in_tail', N).inp('f', 's', tail) \
        .scalar('f', 'threshold', thr).out('i', 'result', [1])
    case('MArray_IsAboveThresholdAbs_Float', 'nan_never_counts', 3).inp('f', 's', [0.0, -0.5, np.nan]) \
        .scalar('f', 'threshold', 0.5).out('i', 'result', [1])
    case('MArray_IsAboveThresholdAbs_Float', 'only_nan', 1).inp('f', 's', [np.nan]).scalar('f', 'threshold', 0.0) \
        .out('i', 'result', [0])

    # The largest magnitude of two arrays, NaN left out: every place of the
    # peak (both arrays, the groups of eight and the last samples), a
    # negative peak, an infinity, NaN next to it, signed zeros only.
    def peak_pair(a, b):
        m = np.abs(np.concatenate([a, b]).astype(F))
        m = m[~np.isnan(m)]
        return [F(max(float(m.max()), 0.0)) if len(m) else F(0.0)]
    # From values drawn already (the random stream stays as it was).
    pa, pb = (s / F(8.0)).astype(F), (s[::-1] / F(8.0)).astype(F)
    for where in (0, 7, 8, 15, 16, 18):
        for which, peak in (('a', F(-0.75)), ('b', F(0.625))):
            a, b = pa.copy(), pb.copy()
            (a if which == 'a' else b)[where] = peak
            (a if which == 'a' else b)[(where + 3) % N] = np.nan
            case('MArray_MaxMagnitudePair_Float', f'peak_in_{which}_at_{where}', N).inp('f', 'a', a) \
                .inp('f', 'b', b).out('f', 'result', peak_pair(a, b))
    a = pa.copy()
    a[5] = -np.inf
    case('MArray_MaxMagnitudePair_Float', 'infinity', N).inp('f', 'a', a).inp('f', 'b', pb) \
        .out('f', 'result', peak_pair(a, pb))
    zeros = f32([-0.0, 0.0] * 10)[:N]
    case('MArray_MaxMagnitudePair_Float', 'signed_zeros', N).inp('f', 'a', zeros).inp('f', 'b', -zeros) \
        .out('f', 'result', [F(0.0)])
    nans = f32([np.nan] * 3)
    case('MArray_MaxMagnitudePair_Float', 'only_nan', 3).inp('f', 'a', nans).inp('f', 'b', nans) \
        .out('f', 'result', [F(0.0)])

    v = np.concatenate([s[:12], SPECIAL])
    case('MArray_NegI_Float', 'sign_flip', len(v)).inp('f', 'v', v).out('f', 'v', -v)

    case('MArray_CopyIncreasing_Float', 'ramp', N).scalar('d', 'start', 0.3).scalar('d', 'step', -0.0123) \
        .out('f', 'd', ramp32(0.3, -0.0123, N)).tolerance(1)

    a = np.concatenate([rnd(N - 4, -9, 9), f32([-2.5, 2.5, np.inf, 7.0])])
    for divisor in (F(1.0), F(-1.75), F(0.0)):
        case('MArray_ModConst_Float', f'divisor_{float(divisor)}', N).inp('f', 's', a) \
            .scalar('f', 'divisor', divisor).out('f', 'd', np.fmod(a, divisor))

    value = F(1.25)
    case('MArray_SubtractFrom_Float', 'random', N).inp('f', 's', s).scalar('f', 'value', value).out('f', 'd', value - s)

    prev = F(0.75)
    deriv = s - np.concatenate([[prev], s[:-1]]).astype(F)
    case('MArray_Derivative_Float', 'random', N).inp('f', 's', s).scalar('f', 'previous', prev) \
        .out('f', 'd', deriv).out('f', 'result', [s[-1]])
    case('MArray_Derivative_Float', 'in_place', N).inp('f', 's', s).alias('d', 's').scalar('f', 'previous', prev) \
        .out('f', 's', deriv).out('f', 'result', [s[-1]])

    d0 = rnd(N)
    factor = F(-0.625)
    case('MArray_MultiplyAdd_Float', 'random', N).inp('f', 's', s).inp('f', 'd', d0).scalar('f', 'factor', factor) \
        .out('f', 'd', s * factor + d0).wideout('f', 'd', fma32(s, factor, d0))
    case('MArray_MultiplyAdd_Float', 'in_place', N).inp('f', 's', s).alias('d', 's').scalar('f', 'factor', factor) \
        .out('f', 's', s * factor + s).wideout('f', 's', fma32(s, factor, s))

    # Signed zeros, infinities and NaN keep their IEEE products.
    ms = np.concatenate([s[:N - 4], f32([-0.0, np.inf, np.nan, 1e-40])])
    case('MArray_Multiply_Float', 'random', N).inp('f', 's', ms).scalar('f', 'factor', factor) \
        .out('f', 'd', ms * factor)
    case('MArray_Multiply_Float', 'in_place', N).inp('f', 's', ms).alias('d', 's').scalar('f', 'factor', factor) \
        .out('f', 's', ms * factor)

    # The block logarithm and exponential, within 1 ulp of the double
    # results rounded; the library's values where the evaluations end
    # (zeros, negatives, infinities, NaN; |x| >= 88).
    with np.errstate(divide='ignore', invalid='ignore', over='ignore'):
        lg = np.concatenate([np.abs(s[:N - 6]), f32([0.0, -1.0, np.inf, np.nan, 1e-40, 3.0e38])])
        case('MArray_Log_Float', 'random', N).inp('f', 's', lg).out('f', 'd', np.log(lg.astype(D)).astype(F)) \
            .tolerance(1)
        ex = np.concatenate([s[:N - 6], f32([-0.0, 88.5, -103.0, np.inf, -np.inf, np.nan])])
        case('MArray_Exp_Float', 'in_place', N).inp('f', 's', ex).alias('d', 's') \
            .out('f', 's', np.exp(ex.astype(D)).astype(F)).tolerance(1)

    b = np.concatenate([rnd(N - 3, -3, 3), f32([1.0, -1.0, 0.0])])
    case('MArray_Mod_Float', 'random', N).inp('f', 'a', a).inp('f', 'b', b).out('f', 'd', np.fmod(a, b))

    def conj(x, y, fused=False):
        xr, xi, yr, yi = x[0::2], x[1::2], y[0::2], y[1::2]
        out = np.empty_like(x)
        if fused:  # the first product fused, the second rounded
            out[0::2] = fma32(xr, yr, xi * yi)
            out[1::2] = fma32(xi, yr, -(xr * yi))
        else:
            out[0::2] = xr * yr + xi * yi
            out[1::2] = xi * yr - xr * yi
        return out
    ca, cb = rnd(2 * 9), rnd(2 * 9)
    case('MArray_MultiplyArraysComplexConjugate_Float', 'nine_values', 9).inp('f', 'a', ca).inp('f', 'b', cb) \
        .out('f', 'd', conj(ca, cb)).wideout('f', 'd', conj(ca, cb, True))
    case('MArray_MultiplyArraysComplexConjugate_Float', 'in_place_squared_magnitudes', 9).inp('f', 'a', ca) \
        .alias('b', 'a').alias('d', 'a').out('f', 'a', conj(ca, ca)).wideout('f', 'a', conj(ca, ca, True))

    for size in (2, 5, 7, 9):
        ma, mb = rnd(size * size), rnd(size * size)
        d = np.empty(size * size, dtype=F)
        for r in range(size):
            for c in range(size):
                total = F(0.0)
                k = 0
                while k + 4 <= size:
                    p = [ma[r * size + k + j] * mb[(k + j) * size + c] for j in range(4)]
                    total = ((p[0] + total) + (p[1] + p[2])) + p[3]
                    k += 4
                while k < size:
                    total = total + ma[r * size + k] * mb[k * size + c]
                    k += 1
                d[r * size + c] = total
        # The wide builds: one running sum from 0, every product fused into it.
        wide = np.empty(size * size, dtype=F)
        for r in range(size):
            for c in range(size):
                total = F(0.0)
                for k in range(size):
                    total = fma32(ma[r * size + k], mb[k * size + c], total)[()]
                wide[r * size + c] = total
        case('MArray_MatrixMultiply_Float', f'size_{size}', size).inp('f', 'a', ma).inp('f', 'b', mb).out('f', 'd', d) \
            .wideout('f', 'd', wide)

    m1 = np.concatenate([rnd(N - 4, -9, 9), f32([-0.25, -1e-9, 3.0, -0.0])])
    case('MArray_Mod1_Float', 'above_floor', N).inp('f', 's', m1).out('f', 'd', m1 - np.floor(m1))

    case('MArray_Sqr4_Float', 'random', N).inp('f', 's', s).out('f', 'd', (s * s) * (s * s))

    lim = np.concatenate([rnd(N - 5), f32([np.nan, np.inf, -np.inf, -2.0, 0.5])])
    for low, high in ((F(-1.0), F(1.0)), (F(1.0), F(-1.0))):
        case('MArray_Limit_Float', f'low_{float(low)}_high_{float(high)}', N).inp('f', 's', lim) \
            .scalar('f', 'low', low).scalar('f', 'high', high).out('f', 'd', vmax(vmin(lim, high), low))

    # Fixed values only (the random stream stays as it was): the non-finite
    # ones become +0, the rest are held; a bound of 0 keeps the sign the
    # comparisons give (min and max return their second operand on a tie).
    fin = f32([np.nan, np.inf, -np.inf, -np.nan, 2e5, -2e5, 99999.5, -0.0, 0.0, 1e-30, -3.5, 1e5, -1e5,
               3.4e38, -3.4e38, 0.25, -0.75, 7.0, -1e-45])
    for low, high in ((F(-100000.0), F(100000.0)), (F(-1.0), F(0.0))):
        held = vmax(vmin(fin, high), low)
        case('MArray_LimitFinite_Float', f'low_{float(low)}_high_{float(high)}', N).inp('f', 's', fin) \
            .scalar('f', 'low', low).scalar('f', 'high', high) \
            .out('f', 'd', np.where(np.isfinite(fin), held, F(0.0)))
    case('MArray_LimitFinite_Float', 'in_place', N).inp('f', 's', fin).alias('d', 's') \
        .scalar('f', 'low', F(-100000.0)).scalar('f', 'high', F(100000.0)) \
        .out('f', 's', np.where(np.isfinite(fin), vmax(vmin(fin, F(100000.0)), F(-100000.0)), F(0.0)))
    # Two arrays in place, each as alone; the same array twice is limited
    # twice (the second pass keeps what the first left).
    other = f32(-fin[::-1])
    for low, high in ((F(-100000.0), F(100000.0)), (F(-1.0), F(0.0))):
        def limited(x):
            return np.where(np.isfinite(x), vmax(vmin(x, high), low), F(0.0))
        case('MArray_LimitFinitePair_Float', f'low_{float(low)}_high_{float(high)}', N).inp('f', 'a', fin) \
            .inp('f', 'b', other).scalar('f', 'low', low).scalar('f', 'high', high) \
            .out('f', 'a', limited(fin)).out('f', 'b', limited(other))
    case('MArray_LimitFinitePair_Float', 'same_array', N).inp('f', 'a', fin).alias('b', 'a') \
        .scalar('f', 'low', F(-1.0)).scalar('f', 'high', F(0.0)) \
        .out('f', 'a', np.where(np.isfinite(fin), vmax(vmin(fin, F(0.0)), F(-1.0)), F(0.0)))
    # The pair limited as above, and the largest magnitude the two arrays
    # are left with.
    for low, high in ((F(-100000.0), F(100000.0)), (F(-1.0), F(0.0))):
        def limited(x):
            return np.where(np.isfinite(x), vmax(vmin(x, high), low), F(0.0))
        case('MArray_LimitFinitePairPeak_Float', f'low_{float(low)}_high_{float(high)}', N).inp('f', 'a', fin) \
            .inp('f', 'b', other).scalar('f', 'low', low).scalar('f', 'high', high) \
            .out('f', 'a', limited(fin)).out('f', 'b', limited(other)) \
            .out('f', 'result', [F(max(float(np.abs(np.concatenate([limited(fin), limited(other)])).max()), 0.0))])
    case('MArray_LimitFinitePairPeak_Float', 'same_array', N).inp('f', 'a', fin).alias('b', 'a') \
        .scalar('f', 'low', F(-1.0)).scalar('f', 'high', F(0.0)) \
        .out('f', 'a', np.where(np.isfinite(fin), vmax(vmin(fin, F(0.0)), F(-1.0)), F(0.0))) \
        .out('f', 'result', [F(1.0)])

    add, factor = F(0.375), F(-1.5)
    case('MArray_AddThenMultiply_Float', 'random', N).inp('f', 's', s).scalar('f', 'add', add) \
        .scalar('f', 'factor', factor).out('f', 'd', (s + add) * factor)
    case('MArray_MultiplyThenAdd_Float', 'random', N).inp('f', 's', s).scalar('f', 'factor', factor) \
        .scalar('f', 'add', add).out('f', 'd', s * factor + add).wideout('f', 'd', fma32(s, factor, add))
    case('MArray_AddThenMultiplyAndLimit_Float', 'random', N).inp('f', 's', lim).scalar('f', 'add', add) \
        .scalar('f', 'factor', factor).scalar('f', 'low', -2.0).scalar('f', 'high', 3.0) \
        .out('f', 'd', vmax(vmin((lim + add) * factor, F(3.0)), F(-2.0)))

    fd, fs = F(0.8125), F(-0.3)
    case('MArray_CombineI_Float', 'random', N).inp('f', 'd', d0).inp('f', 's', s).scalar('f', 'factorD', fd) \
        .scalar('f', 'factorS', fs).out('f', 'd', d0 * fd + s * fs).wideout('f', 'd', fma32(s, fs, d0 * fd))

    p, pd = F(0.5), F(-0.25)
    t = s - np.concatenate([[p], s[:-1]]).astype(F)
    d2 = t - np.concatenate([[pd], t[:-1]]).astype(F)
    for inplace in (False, True):
        c = case('MArray_Derivative2_Float', 'in_place' if inplace else 'random', N).inp('f', 's', s) \
            .inp('f', 'previous', [p]).inp('f', 'previousDifference', [pd]) \
            .out('f', 'previous', [s[-1]]).out('f', 'previousDifference', [t[-1]])
        if inplace:
            c.alias('d', 's').out('f', 's', d2)
        else:
            c.out('f', 'd', d2)

    inter = rnd(N)
    case('MArray_Split_Float', 'odd_count', N).inp('f', 's', inter).out('f', 'd1', inter[0:18:2]) \
        .out('f', 'd2', inter[1:18:2])

    for ratio in (1, 2, 3, 4, 8, 16, 256):
        n = 9
        src = rnd(n * ratio)
        base = rnd(n)
        case('MArray_Unpad_Float', f'factor_{ratio}', n).inp('f', 's', src).scalar('i', 'factor', ratio) \
            .out('f', 'd', src[::ratio])
        case('MArray_UnpadAdd_Float', f'factor_{ratio}', n).inp('f', 's', src).inp('f', 'd', base) \
            .scalar('i', 'factor', ratio).out('f', 'd', base + src[::ratio])
    src = rnd(2 * 13)
    case('MArray_Unpad_Float', 'in_place_factor_2', 13).inp('f', 's', src).alias('d', 's') \
        .scalar('i', 'factor', 2).out('f', 's', np.concatenate([src[::2], src[13:]]))
    case('MArray_Unpad_Float', 'in_place_factor_1', 13).inp('f', 's', src[:13]).alias('d', 's') \
        .scalar('i', 'factor', 1).out('f', 's', src[:13])

    start, step = 0.9, -0.037
    r = ramp32(start, step, N)
    case('MArray_MultiplyIncreasing_Float', 'ramp', N).inp('f', 's', s).scalar('d', 'start', start) \
        .scalar('d', 'step', step).out('f', 'd', r * s).tolerance(1)
    case('MArray_MultiplyAddIncreasing_Float', 'ramp', N).inp('f', 's', s).inp('f', 'd', d0) \
        .scalar('d', 'start', start).scalar('d', 'step', step).out('f', 'd', r * s + d0).tolerance(1) \
        .wideout('f', 'd', fma32(r, s, d0))

    d1, d2 = rnd(N), rnd(N)
    bb = rnd(N)
    case('MArray_Multiply2Dst_Float', 'random', N).inp('f', 's', s).scalar('f', 'factor', factor) \
        .out('f', 'd1', s * F(factor)).out('f', 'd2', s * F(factor))
    case('MArray_Multiply2DstAdd_Float', 'random', N).inp('f', 's', s).inp('f', 'd1', d1).inp('f', 'd2', d2) \
        .scalar('f', 'factor', factor).out('f', 'd1', d1 + s * F(factor)).out('f', 'd2', d2 + s * F(factor)) \
        .wideout('f', 'd1', fma32(s, factor, d1)).wideout('f', 'd2', fma32(s, factor, d2))
    case('MArray_Multiply2DstAdd_Float', 'first_destination_is_source', N).inp('f', 's', s).alias('d1', 's') \
        .inp('f', 'd2', d2).scalar('f', 'factor', factor).out('f', 's', s + s * F(factor)) \
        .out('f', 'd2', d2 + s * F(factor)).wideout('f', 's', fma32(s, factor, s)) \
        .wideout('f', 'd2', fma32(s, factor, d2))
    case('MArray_MultiplyArrays2Dst_Float', 'random', N).inp('f', 'a', s).inp('f', 'b', bb) \
        .out('f', 'd1', s * bb).out('f', 'd2', s * bb)
    case('MArray_MultiplyArrays2DstAdd_Float', 'random', N).inp('f', 'a', s).inp('f', 'b', bb).inp('f', 'd1', d1) \
        .inp('f', 'd2', d2).out('f', 'd1', d1 + s * bb).out('f', 'd2', d2 + s * bb) \
        .wideout('f', 'd1', fma32(s, bb, d1)).wideout('f', 'd2', fma32(s, bb, d2))

    mf = F(1.75)
    case('MArray_MultiplyArraysMul_Float', 'random', N).inp('f', 'a', s).inp('f', 'b', bb).scalar('f', 'factor', mf) \
        .out('f', 'd', (s * mf) * bb)
    case('MArray_MultiplyArraysMulAdd_Float', 'random', N).inp('f', 'a', s).inp('f', 'b', bb).inp('f', 'd', d0) \
        .scalar('f', 'factor', mf).out('f', 'd', (s * mf) * bb + d0).wideout('f', 'd', fma32(s * mf, bb, d0))

    fa, fb = F(0.7), F(-1.3)
    case('MArray_Combine_Float', 'random', N).inp('f', 'a', s).inp('f', 'b', bb).scalar('f', 'factorA', fa) \
        .scalar('f', 'factorB', fb).out('f', 'd', s * fa + bb * fb).wideout('f', 'd', fma32(bb, fb, s * fa))
    wa, wb = rnd(N, 0, 1), rnd(N, 0, 1)
    case('MArray_CombineByArrays_Float', 'random', N).inp('f', 'a', s).inp('f', 'b', bb).inp('f', 'weightsA', wa) \
        .inp('f', 'weightsB', wb).out('f', 'd', s * wa + bb * wb).wideout('f', 'd', fma32(bb, wb, s * wa))
    case('MArray_CombineByArraysI_Float', 'random', N).inp('f', 'd', d0).inp('f', 's', s).inp('f', 'weightsD', wa) \
        .inp('f', 'weightsS', wb).out('f', 'd', d0 * wa + s * wb).wideout('f', 'd', fma32(s, wb, d0 * wa))
    ra, rb = ramp32(1.0, -0.05, N), ramp32(0.0, 0.05, N)
    case('MArray_CombineIncreasing_Float', 'crossfade', N).inp('f', 'a', s).inp('f', 'b', bb) \
        .scalar('d', 'startA', 1.0).scalar('d', 'stepA', -0.05).scalar('d', 'startB', 0.0) \
        .scalar('d', 'stepB', 0.05).out('f', 'd', ra * s + rb * bb).tolerance(1) \
        .wideout('f', 'd', fma32(rb, bb, ra * s))

    mix = np.concatenate([rnd(N - 2, 0, 1), f32([0.0, 1.0])])
    case('MArray_DryWet_Float', 'random', N).inp('f', 'dry', s).inp('f', 'wet', bb).inp('f', 'mix', mix) \
        .out('f', 'd', (bb - s) * mix + s).wideout('f', 'd', fma32(bb - s, mix, s))

    chans = [rnd(N) for _ in range(4)]
    def wide_squares(count):  # channel 0 squared, every further square fused into the sum
        total = chans[0] * chans[0]
        for c in range(1, count):
            total = fma32(chans[c], chans[c], total)
        return total
    for count in (1, 2, 3, 4):
        if count == 1:
            total = chans[0] * chans[0]
        elif count == 2:
            total = chans[1] * chans[1] + chans[0] * chans[0]
        else:
            total = chans[0] * chans[0]
            for c in range(1, count):
                total = chans[c] * chans[c] + total
        scale = F(0.125 if count != 3 else 0.3)
        for fam, expect, wide in (('MArray_SumSquares_Float', total, wide_squares(count)),
                                  ('MArray_SumSquaresAndMultiply_Float', total * scale, wide_squares(count) * scale)):
            c = case(fam, f'channels_{count}', N).scalar('i', 'channelCount', count).scalar('f', 'factor', scale)
            for k in range(count):
                c.inp('f', f'c{k}', chans[k])
            c.out('f', 'd', expect).wideout('f', 'd', wide)
    c = case('MArray_SumSquares_Float', 'into_first_channel', N).scalar('i', 'channelCount', 3)
    for k in range(3):
        c.inp('f', f'c{k}', chans[k])
    c.alias('d', 'c0').out('f', 'c0', chans[2] * chans[2] + (chans[1] * chans[1] + chans[0] * chans[0])) \
        .wideout('f', 'c0', wide_squares(3))

    # The moving average against the plain windowed sum in double precision:
    # the kernel's running sums may differ from it only by rounding.
    for n, window, clamp in ((N, 3, 0), (N, 6, 0), (5, 9, 0), (N, 4, 1), (40, 7, 0)):
        src = rnd(n)
        back, ahead = window // 2, (window + 1) // 2
        padded = np.concatenate([np.zeros(back), src.astype(D), np.zeros(ahead)])
        sums = np.array([padded[i:i + window].sum() for i in range(n)])
        expect = (sums.astype(F) * F(1.0 / window)).astype(F)
        if clamp:
            expect = np.where(expect < 0, F(0.0), expect)
        case('MArray_MovingAverage_Float', f'window_{window}_n_{n}_clamp_{clamp}', n).inp('f', 's', src) \
            .scalar('i', 'window', window).scalar('i', 'clampNegative', clamp).out('f', 'd', expect) \
            .tolerance(8, 2e-6)
    # Samples of very different sizes make the single-precision differences
    # visible in the result.
    mixed = (rnd(33) * np.where(np.arange(33) % 3 == 0, F(3000.0), F(0.001))).astype(F)
    for window in (4, 7):
        case('MArray_MovingAverage_Float', f'running_sums_window_{window}', 33).inp('f', 's', mixed) \
            .scalar('i', 'window', window).scalar('i', 'clampNegative', 0) \
            .out('f', 'd', moving_average_running(mixed, window))


def moving_average_running(src, window):
    """The moving average as the kernel documents its running sums: the sum
    ahead starts as the single-precision sum of the first samples, both sums
    are double, and where a sample leaves and another enters their
    difference is formed in single precision first."""
    n = len(src)
    back, ahead = window // 2, (window + 1) // 2
    first = F(0)
    for v in src[:min(ahead, n)]:
        first = first + v
    before, after = 0.0, float(first)
    out = np.empty(n, dtype=F)
    for i in range(n):
        out[i] = F(before + after)
        after = after + float(src[i + ahead] - src[i]) if i + ahead < n else after - float(src[i])
        before = before + float(src[i] - src[i - back]) if i - back >= 0 else before + float(src[i])
    return out * F(1.0 / window)


# ---------------------------------------------------------------- stereo
def pan_law(g, p):
    g, p = F(g), F(p)
    if p >= 0:
        return ((F(1) - p) * g, F(0), p * g, g)  # ll, rl, lr, rr
    return (g, (-g) * p, F(0), (F(1) + p) * g)


def pan_law_fused(g, p):
    """The wide builds' panorama matrix: g (1 - p) and g (1 + p) fused."""
    g, p = F(g), F(p)
    if p >= 0:
        return (fma32(-p, g, g)[()], F(0), p * g, g)
    return (g, (-g) * p, F(0), fma32(p, g, g)[()])


def law_factor_fused(law, p):
    return fma32(F(law) - F(1), abs(F(p)), F(1))[()]


def stereo():
    l, r = rnd(N), rnd(N)
    case('MArray_LRtoMS_Float', 'random', N).inp('f', 'left', l).inp('f', 'right', r) \
        .out('f', 'mid', (l + r) * F(0.5)).out('f', 'side', (l - r) * F(0.5))
    case('MArray_LRtoMS_Float', 'in_place', N).inp('f', 'left', l).inp('f', 'right', r).alias('mid', 'left') \
        .alias('side', 'right').out('f', 'left', (l + r) * F(0.5)).out('f', 'right', (l - r) * F(0.5))
    case('MArray_MStoLR_Float', 'random', N).inp('f', 'mid', l).inp('f', 'side', r) \
        .out('f', 'left', l + r).out('f', 'right', l - r)

    oldL, oldR = rnd(N), rnd(N)
    gain = rnd(N, 0, 1.5)

    def mixed(ll, rl, lr, rr, add, use_gain, fused=False):
        a, b = (l * gain, r * gain) if use_gain else (l, r)
        if fused:  # the first product of each output fused, the second rounded
            outl, outr = fma32(a, ll, b * rl), fma32(a, lr, b * rr)
        else:
            outl, outr = a * ll + b * rl, a * lr + b * rr
        if add:
            outl, outr = oldL + outl, oldR + outr
        return outl, outr

    def stereo_case(fam, name, add, use_gain, outs, scalars, wide=None):
        c = case(fam, name, N).inp('f', 'inL', l).inp('f', 'inR', r).scalar('i', 'add', add)
        for kind, key, val in scalars:
            c.scalar(kind, key, val)
        if use_gain:
            c.inp('f', 'gainArray', gain)
        if add:
            c.inp('f', 'outL', oldL).inp('f', 'outR', oldR)
        c.out('f', 'outL', outs[0]).out('f', 'outR', outs[1])
        if wide is not None:
            c.wideout('f', 'outL', wide[0]).wideout('f', 'outR', wide[1])
        return c

    for g, p in ((1.0, 0.0), (0.8, 0.5), (1.2, -0.35), (1.0, 1.0), (0.5, float('nan'))):
        for add in (0, 1):
            for use_gain in (0, 1):
                co = pan_law(g, p)
                stereo_case('MArray_Panorama_Float', f'g_{g}_p_{p}_add_{add}_gain_{use_gain}', add, use_gain,
                            mixed(*co, add, use_gain), [('f', 'g', g), ('f', 'p', p)],
                            mixed(*pan_law_fused(g, p), add, use_gain, True))
    for g, p, law in ((0.9, 0.6, 1.5), (1.1, -0.8, 0.5), (1.0, 0.0, 2.0)):
        co = pan_law(g, p)
        t = (F(law) - F(1)) * abs(F(p)) + F(1)
        co = tuple(F(x) * t for x in co)
        tw = law_factor_fused(law, p)
        cw = tuple(F(x) * tw for x in pan_law_fused(g, p))
        for add in (0, 1):
            stereo_case('MArray_PanoramaLaw_Float', f'g_{g}_p_{p}_law_{law}_add_{add}', add, 1,
                        mixed(*co, add, 1), [('f', 'g', g), ('f', 'p', p), ('f', 'law', law)],
                        mixed(*cw, add, 1, True))

    def ramped(gs, gstep, ps, pstep, lawfn, add, use_gain, fused=False):
        outl, outr = np.empty(N, F), np.empty(N, F)
        for i in range(N):
            gi = F(gs) + F(i) * F(gstep)
            pi = F(ps) + F(i) * F(pstep)
            ll, rl, lr, rr = pan_law_fused(gi, pi) if fused else pan_law(gi, pi)
            a, b = (l[i] * gain[i], r[i] * gain[i]) if use_gain else (l[i], r[i])
            if fused:
                x, y = fma32(a, ll, b * rl)[()], fma32(a, lr, b * rr)[()]
            else:
                x, y = a * ll + b * rl, a * lr + b * rr
            if lawfn is not None:
                t = lawfn(i, pi, fused)
                if fused and add:  # the old output plus the factor times the sum, fused
                    outl[i], outr[i] = fma32(x, t, oldL[i])[()], fma32(y, t, oldR[i])[()]
                    continue
                x, y = x * t, y * t
            if add:
                x, y = oldL[i] + x, oldR[i] + y
            outl[i], outr[i] = x, y
        return outl, outr

    # Steps that are powers of two keep every ramp value exact, however an
    # implementation forms it, so the results are exact too.
    for add in (0, 1):
        for use_gain in (0, 1):
            stereo_case('MArray_PanoramaIncreasing_Float', f'crossing_centre_add_{add}_gain_{use_gain}', add, use_gain,
                        ramped(0.5, 0.03125, -0.5, 0.0625, None, add, use_gain),
                        [('f', 'gStart', 0.5), ('f', 'gStep', 0.03125), ('f', 'pStart', -0.5),
                         ('f', 'pStep', 0.0625)], ramped(0.5, 0.03125, -0.5, 0.0625, None, add, use_gain, True))

            def law(i, pi, fused):
                li = F(1.5) + F(i) * F(-0.03125)
                return law_factor_fused(li, pi) if fused else (li - F(1)) * abs(pi) + F(1)
            stereo_case('MArray_PanoramaLawIncreasing_Float', f'crossing_centre_add_{add}_gain_{use_gain}', add,
                        use_gain, ramped(1.0, -0.015625, 0.4375, -0.0625, law, add, use_gain),
                        [('f', 'gStart', 1.0), ('f', 'gStep', -0.015625), ('f', 'pStart', 0.4375),
                         ('f', 'pStep', -0.0625), ('f', 'lawStart', 1.5), ('f', 'lawStep', -0.03125)],
                        ramped(1.0, -0.015625, 0.4375, -0.0625, law, add, use_gain, True))
    stereo_case('MArray_PanoramaIncreasing_Float', 'inexact_steps', 1, 1,
                ramped(0.5, 0.03, -0.5, 0.06, None, 1, 1),
                [('f', 'gStart', 0.5), ('f', 'gStep', 0.03), ('f', 'pStart', -0.5), ('f', 'pStep', 0.06)],
                ramped(0.5, 0.03, -0.5, 0.06, None, 1, 1, True)).tolerance(2, 1e-6)

    for g, p, w in ((1.0, 0.0, 1.0), (1.0, 0.0, 0.0), (0.9, -0.3, 1.6), (1.1, 0.7, 0.4)):
        w32 = F(w)
        k = F(0.5) / np.sqrt(w32 * w32 * F(0.5) + F(0.5))
        A, B = (F(1) + w32) * k, (F(1) - w32) * k
        ll, rl, lr, rr = pan_law(g, p)
        co = (ll * A + rl * B, ll * B + rl * A, lr * A + rr * B, lr * B + rr * A)
        # The wide builds: the scale from the refined reciprocal square-root
        # estimate (within a few ulp of the exact one taken here), then fused steps.
        kw = F(0.5) / np.sqrt(fma32(F(0.5) * w32, w32, F(0.5))[()])
        Aw, Bw = fma32(w32, kw, kw)[()], fma32(-w32, kw, kw)[()]
        ll, rl, lr, rr = pan_law_fused(g, p)
        cw = (fma32(ll, Aw, rl * Bw)[()], fma32(ll, Bw, rl * Aw)[()], fma32(lr, Aw, rr * Bw)[()],
              fma32(lr, Bw, rr * Aw)[()])
        for add in (0, 1):
            stereo_case('MArray_PanoramaWidening_Float', f'g_{g}_p_{p}_w_{w}_add_{add}', add, 1,
                        mixed(*co, add, 1), [('f', 'g', g), ('f', 'p', p), ('f', 'width', w)],
                        mixed(*cw, add, 1, True)).widetolerance(4, 4e-6)

    for c_, cp in ((1.0, 0), (1.0, 1), (0.0, 0), (0.0, 1), (2.0, 0), (2.0, 1), (0.35, 1), (float('nan'), 1)):
        c32 = F(c_)
        k = F(0.5) / np.sqrt(c32 * c32 * F(0.5) + F(0.5)) if cp else F(0.5)
        A, B = (F(1) + c32) * k, (F(1) - c32) * k
        if cp:  # the wide builds' scale: the refined estimate, within a few ulp of this
            kw = F(0.5) / np.sqrt(fma32(F(0.5) * c32, c32, F(0.5))[()])
        else:
            kw = F(0.5)
        Aw, Bw = fma32(c32, kw, kw)[()], fma32(-c32, kw, kw)[()]
        if c_ == 1.0 or math.isnan(c_):  # unity and NaN pass the pair through
            outs = wide = (l, r)
        else:
            outs = (l * A + r * B, l * B + r * A)
            wide = (fma32(l, Aw, r * Bw), fma32(l, Bw, r * Aw))
        c = case('MArray_StereoControl_Float', f'c_{c_}_constant_power_{cp}', N).inp('f', 'inL', l) \
            .inp('f', 'inR', r).scalar('f', 'c', c_).scalar('i', 'constantPower', cp).out('f', 'outL', outs[0]) \
            .out('f', 'outR', outs[1]).wideout('f', 'outL', wide[0]).wideout('f', 'outR', wide[1])
        if cp:
            c.widetolerance(4, 4e-6)

    for cs, cstep, cp in ((1.0, 0.0, 0), (1.0, 0.0, 1), (0.2, 0.09, 0), (1.9, -0.1, 1)):
        ci = D(cs) + np.arange(N, dtype=D) * D(cstep)
        if cp:
            G = (0.5 / np.sqrt(ci * ci * 0.5 + 0.5)).astype(F).astype(D)
            A, B = ((ci + 1.0) * G).astype(F), ((1.0 - ci) * G).astype(F)
        else:
            A, B = (ci * 0.5 + 0.5).astype(F), (0.5 - ci * 0.5).astype(F)
        case('MArray_StereoControlInterpolated_Float', f'c_{cs}_step_{cstep}_constant_power_{cp}', N) \
            .inp('f', 'inL', l).inp('f', 'inR', r).scalar('d', 'cStart', cs).scalar('d', 'cStep', cstep) \
            .scalar('i', 'constantPower', cp).out('f', 'outL', l * A + r * B).out('f', 'outR', l * B + r * A) \
            .wideout('f', 'outL', fma32(l, A, r * B)).wideout('f', 'outR', fma32(l, B, r * A))


# ---------------------------------------------------------------- double arrays
def double_arrays():
    s = rndd(N)
    v = np.concatenate([s[:12], [0.0, -0.0, np.inf, -np.inf, np.nan, 1e-300, -3.5]])
    case('MArray_NegI_Double', 'sign_flip', len(v)).inp('d', 'v', v).out('d', 'v', -v)
    case('MArray_CopyIncreasing_Double', 'ramp', N).scalar('d', 'start', -0.4).scalar('d', 'step', 0.0731) \
        .out('d', 'd', D(-0.4) + np.arange(N) * D(0.0731)).tolerance(1)
    lim = np.concatenate([s[:N - 4], [np.nan, np.inf, -np.inf, 0.5]])
    for low, high in ((-1.0, 1.0), (1.0, -1.0)):
        case('MArray_Limit_Double', f'low_{low}_high_{high}', N).inp('d', 's', lim).scalar('d', 'low', low) \
            .scalar('d', 'high', high).out('d', 'd', vmax(vmin(lim, D(high)), D(low)))
    case('MArray_AddThenMultiply_Double', 'random', N).inp('d', 's', s).scalar('d', 'add', 0.1) \
        .scalar('d', 'factor', -2.3).out('d', 'd', (s + 0.1) * -2.3)
    case('MArray_MultiplyThenAdd_Double', 'random', N).inp('d', 's', s).scalar('d', 'factor', -2.3) \
        .scalar('d', 'add', 0.1).out('d', 'd', s * -2.3 + 0.1).wideout('d', 'd', fma64(s, -2.3, 0.1))
    case('MArray_Sqr3_Double', 'random', N).inp('d', 's', s).out('d', 'd', (s * s) * s)
    case('MArray_Sqr4_Double', 'random', N).inp('d', 's', s).out('d', 'd', (s * s) * (s * s))

    vec = np.concatenate([rndd(2 * 7), [3.0, 4.0, 0.0, 0.0, 1e-6, 0.0, np.nan, 1.0]])
    x, y = vec[0::2], vec[1::2]
    q = y * y + x * x
    q = np.where(q > 1e-10, q, 1e-10)
    f = 1.0 / np.sqrt(q)
    norm = np.empty_like(vec)
    norm[0::2], norm[1::2] = x * f, f * y
    # The wide builds fuse y * y into the rounded x * x.
    qw = fma64(y, y, x * x)
    fw = 1.0 / np.sqrt(np.where(qw > 1e-10, qw, 1e-10))
    wide = np.empty_like(vec)
    wide[0::2], wide[1::2] = x * fw, y * fw
    n = len(vec) // 2
    case('MArray_Normalize_Double', 'vectors', n).inp('d', 's', vec).out('d', 'd', norm).wideout('d', 'd', wide)
    case('MArray_Normalize_Double', 'in_place', n).inp('d', 's', vec).alias('d', 's').out('d', 's', norm) \
        .wideout('d', 's', wide)
    perp = np.empty_like(vec)
    perp[0::2], perp[1::2] = -y, x
    case('MArray_Perpendicular_Double', 'vectors', n).inp('d', 's', vec).out('d', 'd', perp)
    case('MArray_Perpendicular_Double', 'in_place', n).inp('d', 's', vec).alias('d', 's').out('d', 's', perp)

    # The block sine: a modulation's phases (a turn and some), the quadrant
    # ends, the far end of the reduction's range (within 1 ulp of the
    # correctly rounded sine, as the C library gives it here), and the
    # phases the library itself takes (past 1.5e6, infinities, NaN).
    phases = np.concatenate([np.linspace(0.0, 7.0, 23),
                             [math.pi / 4, -math.pi / 4, 3 * math.pi / 4, -0.0, 1e-300, 1.4999e6, -1.2e6,
                              1.5e6, 1e7, -3e9, np.inf, -np.inf, np.nan]])
    sines = np.array([math.sin(v) if math.isfinite(v) else np.nan for v in phases])
    case('MArray_Sin_Double', 'phases', len(phases)).inp('d', 's', phases).out('d', 'd', sines).tolerance(1)
    case('MArray_Sin_Double', 'in_place', len(phases)).inp('d', 's', phases).alias('d', 's') \
        .out('d', 's', sines).tolerance(1)


# ---------------------------------------------------------------- modulation
def modulation():
    h = np.concatenate([rnd(N - 2), f32([np.nan, 1.0])])
    m = np.concatenate([rnd(N - 3), f32([0.5, np.nan, np.nan])])
    for a in (F(0.0), F(0.4), F(1.0), F(-1.0), F(1.7)):
        mc = F(0.9)
        # The wide builds fuse every blend: h + (target - h) a with one rounding.
        for fam, expect, wide in (('Add', h + mc * a, h + mc * a), ('Sub', h - mc * a, h - mc * a),
                                  ('Max', (vmax(mc, h) - h) * a + h, fma32(vmax(mc, h) - h, a, h)),
                                  ('Min', (vmin(mc, h) - h) * a + h, fma32(vmin(mc, h) - h, a, h))):
            case(f'MModulationOp_{fam}_Float', f'amount_{float(a)}', N).inp('f', 'buffer', h) \
                .scalar('f', 'm', mc).scalar('f', 'a', a).out('f', 'buffer', expect).wideout('f', 'buffer', wide)
        for fam, fn, wfn in (('Mul', lambda hh, mm: (mm * hh - hh) * a + hh,
                              lambda hh, mm: fma32(-a, fma32(-mm, hh, hh), hh)),
                             ('Add', lambda hh, mm: mm * a + hh, lambda hh, mm: fma32(mm, a, hh)),
                             ('Sub', lambda hh, mm: hh - mm * a, lambda hh, mm: fma32(-mm, a, hh)),
                             ('Max', lambda hh, mm: (vmax(mm, hh) - hh) * a + hh,
                              lambda hh, mm: fma32(vmax(mm, hh) - hh, a, hh)),
                             ('Min', lambda hh, mm: (vmin(mm, hh) - hh) * a + hh,
                              lambda hh, mm: fma32(vmin(mm, hh) - hh, a, hh))):
            case(f'MModulationOp_Var_{fam}_Float', f'amount_{float(a)}', N).inp('f', 'buffer', h) \
                .inp('f', 'source', m).scalar('f', 'a', a).out('f', 'buffer', fn(h, m)) \
                .wideout('f', 'buffer', wfn(h, m))
            if float(a) == 0.4:
                case(f'MModulationOp_Var_{fam}_Float', 'source_is_buffer', N).inp('f', 'buffer', h) \
                    .alias('source', 'buffer').scalar('f', 'a', a).out('f', 'buffer', fn(h, h)) \
                    .wideout('f', 'buffer', wfn(h, h))


# ---------------------------------------------------------------- envelopes
def item_value(kind, p, x, single):
    """The item formula; p = parameters[0..4] (f2..f6), x positions."""
    T = F if single else D
    p = [T(v) for v in p]
    x = np.asarray(x, dtype=T)
    f2, f3, f4, f5, f6 = p
    if kind == 'Linear':
        return f2 + f3 * x  # parameters: intercept, slope
    if kind == 'Stairs':
        return np.trunc((x - f2) * f5).astype(T) * f6 + f3
    if kind == 'Pulses':
        n = np.trunc((x - f2) * f6).astype(np.int64)
        return np.where(n % 2 != 0, f4, f3).astype(T)
    if kind == 'Saw':
        r = (x - f2) * f5
        return (r - np.floor(r)) * f4 + f3
    if kind == 'Triangles':
        r = (x - f2) * f6
        return (T(1) - np.abs(T(2) * (r - np.floor(r)) - T(1))) * f4 + f3
    if kind == 'Sines':
        quarter = T(1.5707964) if single else D(1.5707963267948966)
        arg = (x - f2) * f6 - quarter
        return np.sin(arg.astype(D)).astype(T) * f4 + f3
    raise ValueError(kind)


ITEMS = {
    'Linear': [0.25, -1.5, 0, 0, 0],
    'Stairs': [0.1, 0.5, 0.125, 8.0, -0.3],
    'Pulses': [0.05, -1.0, 0.75, 0.1, 10.0],
    'Saw': [-0.2, 0.4, 1.3, 5.5, 0],
    'Triangles': [0.3, -0.6, 2.0, 0, 3.25],
    'Sines': [0.15, 0.2, 0.8, 0, 9.0],
}
SINGLE_INCREASING = {'Stairs', 'Pulses', 'Saw', 'Triangles', 'Sines'}   # float positions
IN_PLACE = {'Stairs', 'Sines', 'Exponential'}                          # positions written first


def increasing_positions(start, step, n, kind, single):
    if kind in IN_PLACE and abs(step) < 1e-10:
        return np.full(n, F(start) if single else D(start))
    x = D(start) + np.arange(n, dtype=D) * D(step)
    return x.astype(F) if single and (kind in SINGLE_INCREASING or kind in ('Quadratic', 'Exponential')) else x


def envelopes():
    for kind, p in ITEMS.items():
        item = [1.0] + p  # end, then the five parameters
        for prec, single, kk in (('Float', True, 'f'), ('Double', False, 'd')):
            tol = ((2, 0.0) if single else (2, 1e-15)) if kind == 'Sines' else (0, 0.0)
            n = N
            x = (rnd(n, -0.5, 1.5) if single else rndd(n, -0.5, 1.5))
            first = case(f'MEnvelope_Item{kind}_GetByIndices_{prec}', 'random', n).inp('d', 'item', item) \
                .inp(kk, 'x', x).out(kk, 'd', item_value(kind, p, x, single)).tolerance(*tol)
            second = case(f'MEnvelope_Item{kind}_GetByIndices_{prec}', 'in_place', n).inp('d', 'item', item) \
                .inp(kk, 'x', x).alias('d', 'x').out(kk, 'x', item_value(kind, p, x, single)).tolerance(*tol)
            if kind == 'Linear' and single:
                # Through the float multiply-then-add, whose wide builds fuse.
                wide = fma32(x, p[1], p[0])
                first.wideout(kk, 'd', wide)
                second.wideout(kk, 'x', wide)
            for start, step in ((-0.13, 0.071), (0.4, 1e-12)):
                if kind == 'Linear':
                    first, vstep = D(start) * D(p[1]) + D(p[0]), D(step) * D(p[1])
                    vals = first + np.arange(n, dtype=D) * vstep
                    expect = vals.astype(F) if single else vals
                    ltol = (1, 0.0)
                else:
                    xs = increasing_positions(start, step, n, kind, single)
                    expect = item_value(kind, p, xs, single)
                    ltol = tol if tol[0] else (1, 0.0)
                case(f'MEnvelope_Item{kind}_GetIncreasing_{prec}', f'start_{start}_step_{step}', n) \
                    .inp('d', 'item', item).scalar('d', 'start', start).scalar('d', 'step', step) \
                    .out(kk, 'd', expect).tolerance(*ltol)


def shape_value(kind, rec, x, single):
    """The shape formula; single: fields and positions in float32."""
    T = F if single else D
    x = np.asarray(x, dtype=T)
    if kind == 'Quadratic':
        a, b, c = (T(v) for v in rec)
        return (a * x + b) * x + c
    if kind == 'BezierQuadratic':
        a, b, c, _flag, t0, k, h, hi = rec
        t = np.sqrt(np.where(h * x + k < 0, 0.0, h * x + k)) * hi + t0
        return (a * t + b) * t + c
    if kind == 'Cubic':
        a, b, c, d = rec
        return ((a * x + b) * x + c) * x + d
    if kind == 'FourthOrder':
        s, a4, a3, a2, a1, a0 = rec
        u = x + s
        u2 = u * u
        return (a1 * u + a0) + u2 * ((a3 * u + a2) + a4 * u2)
    if kind == 'Exponential':
        s, g, y0, H, p, q = (T(v) for v in rec)
        base = ((x + s) * g)
        w = np.power(base.astype(D), D(p)).astype(T)
        inner = np.where(T(1) - w < 0, T(0), T(1) - w)
        return y0 + H * (T(1) - np.power(inner.astype(D), D(q)).astype(T))
    if kind in ('DoubleFourthOrder', 'DoubleExponential'):
        piece = 'FourthOrder' if kind == 'DoubleFourthOrder' else 'Exponential'
        first, second, split = rec
        return np.where(x < split, shape_value(piece, first, x, single), shape_value(piece, second, x, single))
    raise ValueError(kind)


def flatten(rec):
    out = []
    for v in rec:
        out.extend(flatten(v) if isinstance(v, (list, tuple)) else [v])
    return out


def shapes():
    bez = [-2.0, 2.0, 0.0, 0, -0.5, 0.25, 1.0, 1.0]  # through (0, 0), (0.5, 1), (2, 0)
    bez2 = [0.7, -1.1, 0.2, 0, 0.35, -0.1, 0.8, 1.25]
    fourth = [-0.25, 1.5, -2.0, 0.75, 0.5, -0.1]
    fourth2 = [-0.6, -0.4, 1.1, 0.3, -0.9, 0.8]
    expo = [-0.1, 1.25, 0.2, 0.9, 2.7, 1 / 2.7]
    expo2 = [-0.5, 0.8, 1.1, -0.7, 0.45, 1 / 0.45]
    table = [
        ('Quadratic', [0.75, -1.25, 0.3], True, 'Quadratic'),
        ('BezierQuadratic', bez, True, 'BezierQuadratic'),
        ('BezierQuadratic', bez2, True, 'BezierQuadratic'),
        ('Cubic', [1.5, -0.5, 0.25, -2.0], True, 'Cubic'),
        ('FourthOrder', fourth, True, 'FourthOrder'),
        ('DoubleFourthOrder', [fourth, fourth2, 0.625], False, 'DoubleFourthOrder'),
        ('Exponential', expo, True, 'Exponential'),
        ('DoubleExponential', [expo, expo2, 0.5], False, 'DoubleExponential'),
    ]
    for idx, (kind, rec, has_increasing, _name) in enumerate(table):
        single_precision = kind in ('Quadratic', 'Exponential')
        tol_f = (2, 0.0) if 'Exponential' in kind else (0, 0.0)
        tol_d = (2, 1e-14) if 'Exponential' in kind else (0, 0.0)
        for prec, kk in (('Float', 'f'), ('Double', 'd')):
            single = prec == 'Float'
            x = rnd(N, -0.2, 1.2) if single else rndd(N, -0.2, 1.2)
            if kind.startswith('Double'):
                x[3] = x.dtype.type(rec[2])  # a position exactly at the split takes the second piece
            compute_single = single and single_precision
            xr = x if compute_single or not single else x.astype(D)
            expect = shape_value(kind, rec, xr, compute_single)
            expect = expect.astype(F) if single else expect
            tol = tol_f if single else tol_d
            name = f'record_{idx}'
            case(f'MInterpolation_{kind}_GetByIndices_{prec}', name, N).inp('d', 'shape', flatten(rec)) \
                .inp(kk, 'x', x).out(kk, 'd', expect).tolerance(*tol)
            case(f'MInterpolation_{kind}_GetByIndices_{prec}', name + '_in_place', N) \
                .inp('d', 'shape', flatten(rec)).inp(kk, 'x', x).alias('d', 'x').out(kk, 'x', expect).tolerance(*tol)
            if not has_increasing:
                continue
            for start, step in ((-0.15, 0.077), (0.6, 1e-12)):
                xs = increasing_positions(start, step, N, kind, compute_single)
                val = shape_value(kind, rec, xs, compute_single)
                val = val.astype(F) if single else val
                t = tol if tol[0] else (1, 0.0)
                case(f'MInterpolation_{kind}_GetIncreasing_{prec}', f'{name}_start_{start}_step_{step}', N) \
                    .inp('d', 'shape', flatten(rec)).scalar('d', 'start', start).scalar('d', 'step', step) \
                    .out(kk, 'd', val).tolerance(*t)


# ---------------------------------------------------------------- ramp, stretch, slope
def int_ramp():
    for name, n, start, step, maximum in (('stopped', 10, 0, 10, 35), ('all', 10, 0, 10, 1000),
                                          ('start_beyond', 10, 50, 10, 35), ('falling', 6, 100, -30, 1000),
                                          ('wide_values', 5, 3 << 40, 1 << 40, (6 << 40) + 1)):
        stored, v, written = [], start, n
        for i in range(n):
            stored.append(v)
            v += step
            if v > maximum:
                written = i
                break
        c = case('MArray_CopyIncreasingMaxCntInt64_Int64', name, n).scalar('i', 'start', start) \
            .scalar('i', 'step', step).scalar('i', 'maximum', maximum).out('i', 'written', [written])
        c.array('out', 'i', 'd', stored)


def cubic_single(ym1, y0, y1, y2, t):
    return ((F(2) * y1 + ym1 + F(0.5) * (F(-5) * y0 - y2 + t * (y2 - ym1 + F(3) * (y0 - y1)))) * t
            + F(0.5) * (y1 - ym1)) * t + y0


def cubic_vector(ym1, y0, y1, y2, t, half_t):
    return ((((F(5) * y0 + y2) * F(-0.5) + (F(2) * y1 + ym1)) + half_t * (y2 - ym1 + F(3) * (y0 - y1))) * t
            + F(0.5) * (y1 - ym1)) * t + y0


def cubic_wide(ym1, y0, y1, y2, t, half_t):
    """The wide builds' spline: every step fused, on lanes and single elements alike."""
    cubic = fma32(F(3), y0 - y1, y2 - ym1)
    quadratic = fma32(-F(0.5), fma32(F(5), y0, y2), fma32(F(2), y1, ym1))
    inner = fma32(cubic, half_t, quadratic)
    outer = fma32(inner, t, F(0.5) * (y1 - ym1))
    return fma32(outer, t, y0)


def stretch():
    for name, n, length, start, step in (('spec_example', 8, 5, 1.0, 1.0), ('slow', 37, 20, 1.25, 0.37),
                                         ('fast', 23, 40, 1.0, 1.6), ('integer_positions', 9, 12, 2.0, 1.0),
                                         ('from_zero', 11, 8, 0.0, 0.3), ('heap', 1030, 400, 1.5, 0.3731)):
        src = rnd(length + 3)  # source[-1] .. source[length + 1]
        fs, fstep, fmax = int(start * 2 ** 32), int(step * 2 ** 32), length << 32
        pos, v, written = [], fs, n
        for i in range(n):
            pos.append(v)
            v += fstep
            if v > fmax:
                written = i
                break
        out = np.zeros(n, dtype=F)
        wide = np.zeros(n, dtype=F)
        vector_end = written // 4 * 4
        for k in range(written):
            frac, idx = pos[k] & 0xffffffff, pos[k] >> 32
            ym1, y0, y1, y2 = (src[idx + j] for j in range(4))  # src index = source index + 1
            t = F(frac) * F(2.0 ** -32)
            if k < vector_end:
                out[k] = cubic_vector(ym1, y0, y1, y2, t, F(frac) * F(2.0 ** -33))
            else:
                out[k] = cubic_single(ym1, y0, y1, y2, t)
            wide[k] = cubic_wide(ym1, y0, y1, y2, t, F(frac) * F(2.0 ** -33))
        case('MArrayStretch_CubicFast', name, n).inp('f', 's', src).scalar('i', 'sourceCount', length) \
            .scalar('d', 'start', start).scalar('d', 'step', step).out('f', 'd', out).wideout('f', 'd', wide)


def slope():
    for name, n, s_db, rate, inplace in (('flat', 40, 0.0, 44100.0, 0), ('six_db', 3000, 6.0, 44100.0, 0),
                                         ('falling_in_place', 700, -4.5, 48000.0, 1)):
        src = rnd(n, 0.0, 2.0)
        e = F(s_db * 0.16609640474436813)
        w = 1.0 / (40 * n)
        ratios = (np.arange(n, dtype=D) * D(rate) * D(w)).astype(F)
        logs = np.log(np.where(ratios > 1, ratios, F(1)).astype(D)).astype(F)
        gains = np.exp((e * logs).astype(D)).astype(F)
        c = case('MArray_SlopeFFT', name, n).inp('f', 's', src).scalar('d', 'slope', s_db).scalar('d', 'rate', rate)
        if inplace:
            c.alias('d', 's').out('f', 's', src * gains)
        else:
            c.out('f', 'd', src * gains)
        # exp magnifies a last-bit difference of the logarithm by the size of
        # its argument (up to about 8 here): a relative 4e-6 covers that.
        c.tolerance(32)


def convolution():
    for name, n, k in (('five_outputs_sixteen_taps', 5, 16), ('three_outputs', 3, 16), ('long', 64, 32),
                       ('short_kernel', 4, 8), ('length_not_multiple_of_four', 13, 6), ('no_taps', 17, 0)):
        history = max(k - 1, 0)
        inp = rnd(history + n)
        kern = rnd(k, -1, 1)
        out0 = rnd(n)
        out = out0.copy()

        def x(j):
            return inp[history + j]
        grouped = n & ~3 if n >= 4 and k >= 4 else 0
        whole = k & ~3
        for g in range(0, whole, 4):
            for j in range(grouped):
                out[j] = ((x(j - g) * kern[g] + out[j]) + (x(j - g - 1) * kern[g + 1] + x(j - g - 2) * kern[g + 2])) \
                    + x(j - g - 3) * kern[g + 3]
        for j in range(grouped):
            for t in range(whole, k):
                out[j] = x(j - t) * kern[t] + out[j]
        for j in range(grouped, n):
            for t in range(k):
                out[j] = x(j - t) * kern[t] + out[j]
        # the ordered sum stays within rounding of the plain convolution
        direct = out0.astype(D) + np.array([sum(D(kern[t]) * D(x(j - t)) for t in range(k)) for j in range(n)])
        assert np.allclose(out, direct, rtol=1e-5, atol=1e-5), name
        # The wide builds: every output from its old value, all taps ascending, each one fused step.
        wide = out0.copy()
        for j in range(n):
            for t in range(k):
                wide[j] = fma32(x(j - t), kern[t], wide[j])
        case('MConvolutionDirect', name, n).inp('f', 'in', inp).scalar('i', 'history', history) \
            .inp('f', 'kernel', kern).scalar('i', 'kernelLength', k).inp('f', 'out', out0).out('f', 'out', out) \
            .wideout('f', 'out', wide)


def delay_lines():
    # 37 samples: blocks of 8, one of 4 and a single one in the wide builds.
    n = 37
    for dense in (0, 1):
        for accumulate in (0, 1):
            s = [rnd(n, -1, 1) for _ in range(4)]
            x = rnd(n, -1, 1)
            k = rnd(12, -1, 1)
            out0 = rnd(n)
            a, g = k[4:8], k[8:12]
            total, d = four_line_step(s, x, k, dense)
            out = out0 + total if accumulate else total
            # The matrix itself, in double precision: scaled 2P - J (dense) or
            # the sparse rotation pairs, which the ordered sums must follow.
            sd, xd, ad, gd = [np.asarray(v, D) for v in s], np.asarray(x, D), np.asarray(a, D), np.asarray(g, D)
            if dense:
                m = [[-1, 1, -1, -1], [-1, -1, 1, -1], [-1, -1, -1, 1], [1, -1, -1, -1]]
            else:
                m = [[0, 1, 1, 0], [-1, 0, 0, -1], [1, 0, 0, -1], [0, 1, -1, 0]]
            for j in range(4):
                exact = sum(m[j][c] * gd[c] * sd[c] for c in range(4)) + ad[j] * xd
                assert np.allclose(d[j], exact, rtol=1e-5, atol=1e-6), (dense, j)
            name = ('dense' if dense else 'sparse') + ('_added' if accumulate else '_written')
            c = case('MDelayLines_FourLineStep_Float', name, n)
            for j in range(4):
                c.inp('f', f's{j}', s[j])
            c.inp('f', 'in', x).inp('f', 'k', k).scalar('i', 'dense', dense).scalar('i', 'accumulate', accumulate)
            if accumulate:
                c.inp('f', 'out', out0)
            c.out('f', 'out', out)
            for j in range(4):
                c.out('f', f'd{j}', d[j])


def cubic_vibrato(ring, length, w, positions, offset, inp):
    """The documented vibrato read, sample by sample, in float32."""
    ring = ring.copy()
    out = np.zeros(len(inp), F)
    mask = length - 1
    for j in range(len(inp)):
        x = inp[j]
        a = D(positions[j]) + D(offset)
        k = int(a)  # towards zero, as the conversion to int
        t = F(a - D(k))
        i = w + length + k
        p0, p1, p2, p3 = ring[(i - 1) & mask], ring[i & mask], ring[(i + 1) & mask], ring[(i + 2) & mask]
        c1 = F(0.5) * (p2 - p0)
        c2 = ((p0 - F(2.5) * p1) + F(2) * p2) - F(0.5) * p3
        c3 = F(0.5) * (p3 - p0) + F(1.5) * (p1 - p2)
        out[j] = ((c3 * t + c2) * t + c1) * t + p1
        ring[w] = x
        w = (w + 1) & mask
    return out, ring


def vibrato():
    # The reference itself: whole positions read the input that many samples
    # (3 - position) back, and a ramp is read back exactly at any fraction.
    n, length = 40, 64
    ramp = np.arange(n, dtype=F) * F(0.25)
    for d in (0, -5, -17):
        out, _ = cubic_vibrato(np.zeros(length, F), length, 0, np.full(n, d, D), length - 3, ramp)
        lag = 3 - d
        assert np.array_equal(out[lag:], ramp[:n - lag]), d
    pos = -rng.uniform(0, 20, n)
    out, _ = cubic_vibrato(np.zeros(length, F), length, 0, pos, length - 3, ramp)
    expect = (np.arange(n) - 3 + pos) * 0.25
    assert np.allclose(out[30:], expect[30:], atol=1e-5)

    # (name, ring length, write index, positions' lowest, count, in place)
    for name, length, w, low, n, in_place in (('store_ahead_runs', 64, 50, -40.0, 70, False),
                                              ('long_ring', 512, 500, -480.0, 37, False),
                                              ('in_place', 64, 7, -30.0, 45, True),
                                              ('reads_past_the_run', 16, 3, -30.0, 29, False)):
        ring = rnd(length, -1, 1)
        inp = rnd(n, -1, 1)
        positions = rng.uniform(low, 0.0, n)
        offset = length - 3.0
        out, after = cubic_vibrato(ring, length, w, positions, offset, inp)
        c = case('MDelayLines_CubicVibrato_Float', name, n).inp('f', 'in', inp).inp('f', 'ring', ring) \
            .scalar('i', 'length', length).scalar('i', 'writeIndex', w).inp('d', 'positions', positions) \
            .scalar('d', 'offset', offset)
        if in_place:
            c.alias('out', 'in').out('f', 'in', out)
        else:
            c.out('f', 'out', out)
        c.out('f', 'ring', after)


def stretch_line(old, n_old, n_new):
    """The documented stretch of the first n_old samples of old to n_new,
    every new sample from the old ones (a copy, not in place), in float64
    one operation at a time: a = (i * span) * inverse, k = trunc(a),
    lower + (upper - lower) * (a - k), rounded to float32. Samples past the
    new length keep their values."""
    out = np.array(old, F)
    if n_new < 2 or n_old == n_new or n_old <= 0:
        return out
    m = n_new - 1
    if n_old == 1:
        out[1:n_new] = old[0]
        return out
    inverse = D(1.0) / D(m)
    span = D(n_old - 1)
    i = np.arange(1, m, dtype=D)
    a = (i * span) * inverse
    k = a.astype(np.int64)  # towards zero, as the conversion to int
    lower = old[k].astype(D)
    out[1:m] = (lower + (old[k + 1].astype(D) - lower) * (a - k.astype(D))).astype(F)
    out[m] = old[n_old - 1]
    return out


def stretch_in_place(p, n_old, n_new):
    """The same, sample by sample in place in the documented order (ascending
    to squeeze, descending to stretch): the order reads only old samples."""
    p = np.array(p, F)
    if n_new < 2 or n_old == n_new or n_old <= 0:
        return p
    m = n_new - 1
    if n_old == 1:
        p[1:n_new] = p[0]
        return p
    inverse, span = 1.0 / m, float(n_old - 1)

    def at(i):
        a = (i * span) * inverse
        k = int(a)
        lower = float(p[k])
        return F(lower + (float(p[k + 1]) - lower) * (a - k))
    if n_old > n_new:
        for i in range(1, m):
            p[i] = at(i)
        p[m] = p[n_old - 1]
    else:
        p[m] = p[n_old - 1]
        for i in range(n_new - 2, 0, -1):
            p[i] = at(i)
    return p


def line_stretch():
    # The reference against closed forms: a constant stays constant, a ramp
    # stays a ramp (to rounding), a single sample fills the line, two new
    # samples are the first and last, samples past a squeezed line stay.
    pairs = [(40, 39), (39, 40), (2, 3), (3, 2), (17, 300), (300, 17), (1000, 990), (990, 1000), (161, 81), (5, 2)]
    for n_old, n_new in pairs:
        size = max(n_old, n_new)
        assert np.array_equal(stretch_line(np.full(size, F(0.375)), n_old, n_new)[:n_new], np.full(n_new, F(0.375)))
        ramp = np.arange(size, dtype=F) * F(0.25)
        expect = np.arange(n_new) * ((n_old - 1) / (n_new - 1)) * 0.25
        got = stretch_line(ramp, n_old, n_new)
        assert np.allclose(got[:n_new], expect, rtol=1e-6, atol=1e-6), (n_old, n_new)
        assert got[0] == ramp[0] and got[n_new - 1] == ramp[n_old - 1]
        assert np.array_equal(got[n_new:], ramp[n_new:])
        line = rnd(size, -1, 1)
        assert np.array_equal(stretch_line(line, n_old, n_new), stretch_in_place(line, n_old, n_new)), (n_old, n_new)
    line = rnd(9, -1, 1)
    assert np.array_equal(stretch_line(line, 1, 9), np.full(9, line[0]))
    two = stretch_line(line, 9, 2)
    assert two[0] == line[0] and two[1] == line[8] and np.array_equal(two[2:], line[2:])

    # (name, old length, new length): lengths that differ by 1 and by 1 %,
    # squeezes by 2 (the widest window of eight outputs) and by more, large
    # stretches, lines too short for a group, a single sample and two.
    for name, n_old, n_new in (('squeeze_by_one', 40, 39), ('stretch_by_one', 39, 40),
                               ('squeeze_by_a_percent', 1000, 990), ('stretch_by_a_percent', 990, 1000),
                               ('squeeze_by_two', 161, 81), ('squeeze_by_seventeen', 600, 36),
                               ('stretch_by_forty', 5, 200), ('short_line', 15, 30), ('shortest_window', 16, 27),
                               ('single_sample', 1, 9), ('to_two', 50, 2), ('equal', 12, 12)):
        size = max(n_old, n_new)
        line = rnd(size, -1, 1)
        case('MDelayLines_Stretch_Float', name, n_old).scalar('i', 'newLength', n_new).inp('f', 'p', line) \
            .out('f', 'p', stretch_line(line, n_old, n_new))


def tap_sum_reference(ring, position, delays, gains, n):
    """The documented tap sum, sample by sample in float32: tap k reads from
    (position - delay - n) modulo the ring's length on, and every sample
    sums its taps' products in order."""
    length = len(ring)
    out = np.zeros(n, F)
    for i in range(n):
        total = None
        for d, g in zip(delays, gains):
            v = ring[(position - int(d) - n + i) % length] * g
            total = v if total is None else total + v
        out[i] = total
    return out


def tap_sum():
    # The reference against closed forms: one tap of gain 1 reads the ring
    # back from its delay; taps of a constant ring sum their gains in order.
    ring = rnd(50, -1, 1)
    got = tap_sum_reference(ring, 10, [5], [F(1)], 20)
    assert np.array_equal(got, np.array([ring[(10 - 5 - 20 + i) % 50] for i in range(20)], F))
    gains = f32([0.5, -0.25, 0.125])
    flat = tap_sum_reference(np.full(40, F(2)), 3, [1, 17, 39], gains, 9)
    assert np.array_equal(flat, np.full(9, (F(2) * gains[0] + F(2) * gains[1]) + F(2) * gains[2]))

    # (name, ring length, position, count, taps, longest delay): a ring
    # shorter than a tile, a block that is one tile, tiles whose taps wrap,
    # a block longer than its ring, the most taps on a long ring.
    for name, length, position, n, taps, longest in (('shorter_than_a_tile', 20, 7, 45, 3, 60),
                                                     ('one_tile', 64, 0, 32, 2, 30),
                                                     ('taps_wrap_within_tiles', 100, 37, 75, 5, 99),
                                                     ('block_longer_than_the_ring', 40, 39, 200, 4, 500),
                                                     ('every_tap', 1500, 1203, 300, 64, 1199)):
        ring = rnd(length, -1, 1)
        delays = rng.integers(1, longest + 1, taps)
        gains = rnd(taps, -1, 1)
        case('MDelayLines_TapSum_Float', name, n).inp('f', 'ring', ring).scalar('i', 'length', length) \
            .scalar('i', 'position', position).inp('i', 'delays', delays).inp('f', 'gains', gains) \
            .scalar('i', 'taps', taps).out('f', 'out', tap_sum_reference(ring, position, delays, gains, n))


def comb_series_reference(rings, positions, feedbacks, gains, first_gain, inp):
    """The documented comb series, one sample through every stage in turn,
    in float32."""
    rings = [r.copy() for r in rings]
    positions = list(positions)
    out = np.zeros(len(inp), F)
    for i, x in enumerate(inp):
        v = F(0)
        for k, ring in enumerate(rings):
            d = ring[positions[k]]
            if k == 0:
                t = feedbacks[0] * d
                ring[positions[k]] = x + t
                v = t * first_gain
            else:
                u = feedbacks[k] * d + v
                ring[positions[k]] = u
                v = u * gains[k]
            positions[k] = (positions[k] + 1) % len(ring)
        out[i] = v
    return out, rings, positions


def comb_series():
    # The reference against closed forms: a silent ring passes nothing
    # through one stage for its length, then the input scaled by a g once.
    a, g = F(0.5), F(0.75)
    x = rnd(12, -1, 1)
    out, _, _ = comb_series_reference([np.zeros(4, F)], [0], [a], [F(0)], g, x)
    assert np.array_equal(out[:4], np.zeros(4, F))
    assert np.array_equal(out[4:8], (a * x[:4]) * g)

    # (name, ring lengths, positions, count): rings of a tile and a little
    # more wrapping within tiles, long rings, a ring shorter than a tile
    # (stage after stage), a block that is not a whole number of tiles.
    for name, lengths, positions, n in (('tiles_wrap', [32, 33, 47], [31, 0, 40], 100),
                                        ('long_rings', [1500, 997, 1201, 64], [1499, 3, 600, 32], 64),
                                        ('shorter_than_a_tile', [40, 31], [39, 5], 70),
                                        ('one_stage_part_tile', [50], [20], 45)):
        rings = [rnd(length, -1, 1) for length in lengths]
        feedbacks = f32(rng.uniform(-0.5, 0.5, len(lengths)))
        gains = rnd(len(lengths), -1, 1)
        first_gain = F(rng.uniform(0.5, 2.0))
        inp = rnd(n, -1, 1)
        out, after, moved = comb_series_reference(rings, positions, feedbacks, gains, first_gain, inp)
        case('MDelayLines_CombSeries_Float', name, n).inp('f', 'in', inp) \
            .inp('f', 'rings', np.concatenate(rings)).inp('i', 'lengths', lengths).inp('i', 'positions', positions) \
            .inp('f', 'feedbacks', feedbacks).inp('f', 'gains', gains).scalar('i', 'stages', len(lengths)) \
            .scalar('d', 'firstGain', first_gain).out('f', 'out', out).out('f', 'rings', np.concatenate(after)) \
            .out('i', 'positions', moved)


def four_line_step(s, x, k, dense):
    """The documented four-line step in float32: the output's sum and the
    four new line inputs."""
    o, a, g = k[0:4], k[4:8], k[8:12]
    total = (o[0] * s[0] + o[1] * s[1]) + (o[2] * s[2] + o[3] * s[3])
    if dense:
        t = [g[j] * s[j] for j in range(4)]
        d = [(t[1] - ((t[0] + t[2]) + t[3])) + a[0] * x, (t[2] - ((t[0] + t[1]) + t[3])) + a[1] * x,
             (t[3] - ((t[0] + t[1]) + t[2])) + a[2] * x, (t[0] - ((t[1] + t[2]) + t[3])) + a[3] * x]
    else:
        v = s
        d = [(g[2] * v[2] + g[1] * v[1]) + a[0] * x, (-(g[3] * v[3]) - g[0] * v[0]) + a[1] * x,
             (-(g[3] * v[3]) + g[0] * v[0]) + a[2] * x, (g[1] * v[1] - g[2] * v[2]) + a[3] * x]
    return total, d


def four_line_ring():
    # Three networks over 37 samples, one after the other. Chained: the new
    # inputs of network b > 0 go into the rows network b - 1 read (a ring's
    # lines feeding the block before), those of network 0 into d; else every
    # network has its own rows of d. Rows are `length` samples apart.
    n, blocks = 37, 3
    for dense, accumulate, chained in ((0, 0, 0), (1, 1, 0), (1, 0, 1), (0, 1, 1)):
        s = [rnd(n, -1, 1) for _ in range(4 * blocks)]
        d0 = [rnd(n, -1, 1) for _ in range(4 * blocks)]
        x = rnd(n, -1, 1)
        k = [rnd(12, -1, 1) for _ in range(blocks)]
        out0 = rnd(n)
        rows_s = [r.copy() for r in s]
        rows_d = [r.copy() for r in d0]
        out = out0.copy()
        for b in range(blocks):
            total, d = four_line_step(rows_s[4 * b:4 * b + 4], x, k[b], dense)
            out = out + total if (accumulate or b > 0) else total
            for j in range(4):
                if chained and b > 0:
                    rows_s[4 * (b - 1) + j] = d[j]
                else:
                    rows_d[4 * b + j] = d[j]
        name = ('dense' if dense else 'sparse') + ('_added' if accumulate else '_written') + \
            ('_chained' if chained else '')
        c = case('MDelayLines_FourLineRing_Float', name, n)
        c.scalar('i', 'length', n).scalar('i', 'blocks', blocks).scalar('i', 'chained', chained)
        c.inp('f', 's', np.concatenate(s)).inp('f', 'd', np.concatenate(d0)).inp('f', 'in', x)
        c.inp('f', 'k', np.concatenate(k)).scalar('i', 'dense', dense).scalar('i', 'accumulate', accumulate)
        if accumulate:
            c.inp('f', 'out', out0)
        c.out('f', 'out', out).out('f', 's', np.concatenate(rows_s)).out('f', 'd', np.concatenate(rows_d))


def main():
    with np.errstate(all='ignore'):
        float_arrays()
        stereo()
        double_arrays()
        modulation()
        envelopes()
        shapes()
        int_ramp()
        stretch()
        slope()
        convolution()
        delay_lines()
        vibrato()
        line_stretch()
        tap_sum()
        comb_series()
        four_line_ring()
    text = ['# Written by make_kernel_fixtures.py; do not edit.\n']
    for c in cases:
        text.append(f'case {c.family} {c.name}\n')
        for line in c.lines:
            text.append(line + '\n')
        if c.tol != (0, 0.0):
            text.append(f'tolerance {c.tol[0]} {hexval("d", c.tol[1])}\n')
        text.append('end\n')
    text = ''.join(text)
    committed = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures', 'kernel_golden.txt')
    if sys.argv[1:] == ['--check']:
        with open(committed) as f:
            if f.read() != text:
                print(f'{committed} is not what make_kernel_fixtures.py writes: run it and commit the result')
                return 1
        print(f'{committed} matches its {len(cases)} cases')
        return 0
    path = sys.argv[1] if len(sys.argv) > 1 else committed
    with open(path, 'w') as f:
        f.write(text)
    print(f'{len(cases)} cases written to {path}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
