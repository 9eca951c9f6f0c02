#!/usr/bin/python3
"""Expected outputs of the saturation curves, written from the curve formulas
alone (not from the C++ code): float32 arithmetic for the plain curves, double
for the anti-aliased ones. Writes fixtures/saturation_curves.txt:

    in <n values>                  (once, first line)
    case <type> <threshold> <normalise> <antialias> <amount> <even>
    out <n values>                 (after each case line)

Run from this folder: python3 make_saturation_fixtures.py
"""
import math
import numpy as np

f32 = np.float32

# mode -> (c_in, c_out, plain curve p(t) in float32)
def p_soft1(t): return f32(np.sin(f32(t)))
def p_soft2(t): return f32(f32(t) - f32(f32(f32(0.15) * t) * t) - f32(f32(f32(f32(0.15) * t) * t) * t))
def p_soft3(t):
    u = f32(f32(t) - f32(1))
    return f32(f32(1) - f32(u * u))
def p_tanh(t): return f32(np.tanh(f32(t)))
def p_clip2(t):
    t = f32(t); t2 = f32(t * t)
    return f32(f32(t * f32(t2 + f32(27))) / f32(f32(f32(9) * t2) + f32(27)))
def p_atan(t): return f32(np.arctan(f32(t)))

CURVES = {
    0: (f32(1.5707964), f32(0.63661975), p_soft1),
    1: (f32(1.1941919), f32(0.83738637), p_soft2),
    2: (f32(1.0), f32(0.5), p_soft3),
    3: (f32(1.0), f32(1.0), None),  # Soft 4 has its own form
    4: (f32(3.1415927), f32(0.31830987), p_tanh),
    5: (f32(3.0), f32(0.33333334), p_clip2),
    6: (f32(6.2831855), f32(0.15915494), p_atan),
}

# mode -> (K, F inside(t), F outside(|t|)) in double
AA = {
    0: (1.5707963267948966, lambda t: 1 - math.cos(t), lambda a: a - 0.5707963267948966),
    1: (1.1941918983186133, lambda t: 0.5 * t * t - 0.05 * abs(t) ** 3 - 0.0375 * t ** 4,
        lambda a: 0.7248232177119183 * a - 0.31394781631824953),
    2: (1.0, lambda t: t * t - abs(t) * t * t / 3.0, lambda a: a - 0.33333333333333326),
    3: (1.0, lambda t: 0.5 * math.log(1 + t * t), lambda a: 0.5 * a - 0.15342640972002736),
    4: (math.pi, lambda t: math.log(math.cosh(abs(t))), lambda a: 0.99627207622075 * a - 0.6795698613736127),
    5: (3.0, lambda t: t * t / 18.0 - 4.394449155 + (4.0 / 3.0) * math.log(9 * t * t + 27),
        lambda a: a - 0.651607518834374),
    6: (2 * math.pi, lambda t: abs(t) * math.atan(abs(t)) - 0.5 * math.log(1 + t * t),
        lambda a: 1.4129651365067377 * a - 1.8503844667068492),
}

# mode -> the curve, the derivative of F: inside up to |t| = K, the
# continuation's slope beyond.
def slope(bound, end, inside):
    return lambda m: inside(m) if abs(m) <= bound else math.copysign(end, m)


SLOPE = {
    0: slope(1.5707963267948966, 1.0, math.sin),
    1: slope(1.1941918983186133, 0.7248232177119183, lambda m: m - 0.15 * m * abs(m) - 0.15 * m ** 3),
    2: slope(1.0, 1.0, lambda m: 2 * m - m * abs(m)),
    3: slope(1.0, 0.5, lambda m: m / (1 + m * m)),
    4: slope(math.pi, 0.99627207622075, math.tanh),
    5: slope(3.0, 1.0, lambda m: m * (m * m + 27) / (9 * m * m + 27)),
    6: slope(2 * math.pi, 1.4129651365067377, math.atan),
}


def fold(v):
    n = math.floor(v)
    r = f32(f32(v) - f32(n))
    return f32(1) - r if int(n) % 2 else r


class Sat:
    def __init__(self, mode, threshold, normalise, antialias):
        self.disabled = mode < 0 or mode > 8
        self.aa = antialias and threshold <= 1e-8 and mode < 7
        self.k = f32(threshold)
        if threshold <= 1e-8:
            I = S = FS = f32(1)
        else:
            D = f32(1) if threshold >= 0.9999999999 else f32(1.0 / (1.0 - threshold))
            I, FS, S = D, min(f32(100000), D), f32(1.0 - threshold)
        if self.disabled:
            return
        self.curve = {7: 1, 8: 6}.get(mode, mode)
        self.fold = mode in (7, 8)
        self.knee = threshold > 1e-8
        cin, cout, p = CURVES[self.curve]
        if self.curve not in (2, 3):
            I = f32(I * cin)
        if self.curve != 3:
            S = f32(S * cout)
        self.I, self.S, self.FS, self.p = I, S, FS, p
        end = self.c(f32(1.0 - threshold))
        if normalise:
            self.g, self.ceil = f32(f32(1) / f32(self.k + end)), f32(1)
        else:
            self.g, self.ceil = f32(1), f32(self.k + end)
        if self.aa:  # the output scale brings the anti-aliased curve to the plain level
            self.g = f32(self.g * S)
        self.state = [0.0, 0.0, 0.0]

    def c(self, v):
        v = f32(v)
        if self.curve == 3:
            t = f32(self.I * v)
            return f32(v / f32(f32(1) + f32(t * t)))
        return f32(self.S * self.p(f32(self.I * v)))

    def sample(self, x, amount, even):
        x = f32(x)
        if self.disabled:
            return x
        if self.aa:
            K, fin, fout = AA[self.curve]
            t = K * float(x)
            F = fin(t) if abs(x) <= 1 else fout(abs(t))
            pt, pF, py = self.state
            # A step of 1e-10 or less takes the curve at the midpoint, the
            # quotient's limit (holding the last quotient would hold the output).
            y = (F - pF) / (t - pt) if abs(t - pt) > 1e-10 else SLOPE[self.curve]((t + pt) / 2)
            self.state = [t, F, y]
            s = f32(f32(y) * self.g)
        else:
            u, k, g = abs(x), self.k, self.g
            if not self.knee and not self.fold:
                s = self.ceil if u >= 1 else f32(g * self.c(u))
            elif self.knee and not self.fold:
                if u < k:
                    s = f32(g * u)
                elif u >= 1:
                    s = self.ceil
                else:
                    s = f32(g * f32(k + self.c(f32(u - k))))
            elif not self.knee:
                s = f32(g * self.c(fold(u) if u > 1 else u))
            else:
                if u < k:
                    s = f32(g * u)
                else:
                    v = f32(u - k)
                    if u > 1:
                        v = f32(fold(f32(v * self.FS)) * f32(f32(1) - k))
                    s = f32(g * f32(k + self.c(v)))
            if x < 0:
                s = f32(-s)
        d = f32(s - x)
        m = min(abs(d), abs(s))
        return f32(x + f32(f32(amount) * f32(d + f32(f32(even) * f32(m * m)))))


def signal():
    xs = [1.6 * math.sin(0.3 * n) for n in range(30)]
    xs += [0.5, 0.5, 0.5, -2.5, -3.0, 2.5, 3.0, 1.0, -1.0, 0.0, 1e-3, -0.25]
    xs += [-3 + 6 * i / 17 for i in range(18)]
    return [f32(x) for x in xs]


def main():
    xs = signal()
    lines = ["in " + " ".join("%.9g" % float(x) for x in xs)]
    for mode in (-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12):
        for threshold in (0.0, 0.5):
            for normalise in (0, 1):
                for antialias in (0, 1):
                    for amount, even in ((1.0, 0.0), (0.7, 0.5)):
                        sat = Sat(mode, threshold, normalise, antialias)
                        ys = [sat.sample(x, amount, even) for x in xs]
                        lines.append(f"case {mode} {threshold!r} {normalise} {antialias} {amount!r} {even!r}")
                        lines.append("out " + " ".join("%.9g" % float(y) for y in ys))
    with open("fixtures/saturation_curves.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
