#pragma once

// The curves between a value's linear position (0..1 between its minimum and
// maximum) and its ratio, and their in-place array forms: the type-free core
// of the numeric values and the scale adaptors. Pure functions; any thread.
// The array forms run on the audio thread and allocate nothing.
struct MValueCurve
{
    // x^n: for n = 2 x * x, for n = 4 (x * x) * (x * x).
    static double Power(double x, int n);
    // x^(1/n): for n = 2 the square root, for n = 4 the square root of the
    // square root.
    static double Root(double x, int n);
    // A power law on each side of the middle: y = 2r - 1, then
    // 0.5 + 0.5 * sgn(y) * |y|^n (the bipolar power scale's way back).
    static double BipolarPower(double r, int n);
    // Its inverse, with |y|^(1/n).
    static double BipolarRoot(double x, int n);

    // Power in place: n = 2 with the platform's vector square, n = 4 with
    // the fourth-power kernel.
    static void PowerArray(float* values, int count, int n);
    static void PowerArray(double* values, int count, int n);
    // BipolarPower in place, element by element in double precision.
    static void BipolarPowerArray(float* values, int count, int n);
    static void BipolarPowerArray(double* values, int count, int n);
    // values[i] = values[i] * factor + offset, with the multiply-then-add
    // kernel.
    static void MultiplyThenAdd(float* values, int count, float factor, float offset);
    static void MultiplyThenAdd(double* values, int count, double factor, double offset);
    // values[i] = exp(logMinimum + values[i] * (logMaximum - logMinimum)), the
    // exponent in double precision, then one vector exponential. When either
    // logarithm is not finite every element becomes fallback.
    static void ExponentialArray(float* values, int count, double logMinimum, double logMaximum, double fallback);
    static void ExponentialArray(double* values, int count, double logMinimum, double logMaximum, double fallback);

    // x limited to 0..1, a NaN giving 0.
    static double Unit(double x) { return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0; }
    // x rounded to the nearest integer, ties to the even one; a NaN gives 0
    // and values beyond the 64-bit range are held at its ends.
    static long long RoundEven(double x);
};
