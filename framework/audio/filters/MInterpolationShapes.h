#pragma once

// The stored forms of the curve shapes that the interpolation kernels
// evaluate: plain records of doubles, filled by the shapes' initialisers and
// by the envelope computer, read by the kernels on any thread. The shape
// classes with their initialisers build on these records (their nested shape
// types are these, or derive from them), so the kernels take the records.
struct MInterpolationShapes
{
    // a * x^2 + b * x + c
    struct Quadratic
    {
        double a, b, c;
    };

    // a * x^3 + b * x^2 + c * x + d
    struct Cubic
    {
        double a, b, c, d;
    };

    // A quadratic Bezier curve stored so that it evaluates without solving:
    // with flag 0, the curve parameter of x is t = sqrt(h * x + k) * hInverse + t0
    // and the value (a * t + b) * t + c; with flag 1 (x linear in t) a, b, c
    // are the coefficients of a quadratic in x and the rest is unset.
    struct BezierQuadratic
    {
        double a, b, c;
        int flag;
        double t0, k, h, hInverse;
    };

    // a4 * u^4 + a3 * u^3 + a2 * u^2 + a1 * u + a0 with u = x + shift.
    struct FourthOrder
    {
        double shift, a4, a3, a2, a1, a0;
    };

    // Positions below split use the first piece, all others the second.
    struct DoubleFourthOrder
    {
        FourthOrder first, second;
        double split;
    };

    // base + height * (1 - max(1 - ((x + shift) * scale)^p, 0)^q).
    struct Exponential
    {
        double shift, scale, base, height, p, q;
    };

    struct DoubleExponential
    {
        Exponential first, second;
        double split;
    };
};
