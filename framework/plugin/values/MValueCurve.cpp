/*
 * Computes the power, bipolar and exponential curves for single values and for whole arrays in
 * place. The array overloads for float and double forward to shared templates or loop over the
 * scalar functions, with the Accelerate framework doing the vector squares and exponentials.
 * Nothing here keeps state, so calls depend only on their arguments.
 */
#include "values/MValueCurve.h"

#include "MAccelerate.h"

#include <cmath>

namespace
{

// Stands for the kernel MArray_MultiplyThenAdd_Float / _Double:
// out[i] = in[i] * factor + offset, in and out may be the same array.
template <class F>
void MultiplyThenAddKernel(F* out, F const* in, int count, F factor, F offset)
{
    for (int i = 0; i < count; ++i)
        out[i] = in[i] * factor + offset;
}

// Stands for the kernel MArray_Sqr4_Float / _Double: destination[i] =
// source[i]^4 as (x * x) * (x * x); destination and source may be the same
// array.
template <class F>
void Sqr4Kernel(F* destination, F const* source, int count)
{
    for (int i = 0; i < count; ++i)
    {
        F const square = source[i] * source[i];
        destination[i] = square * square;
    }
}

template <class F>
void PowerInPlace(F* values, int count, int n)
{
    // Must come before the casts below: vDSP_Length is unsigned, so a negative count would turn
    // into a huge length.
    if (count <= 0)
        return;
    if (n == 2)
    {
        if constexpr (sizeof(F) == sizeof(float))
            vDSP_vsq(values, 1, values, 1, static_cast<vDSP_Length>(count));
        else
            vDSP_vsqD(values, 1, values, 1, static_cast<vDSP_Length>(count));
    }
    else if (n == 4)
        Sqr4Kernel(values, values, count);
    else
        for (int i = 0; i < count; ++i)
            values[i] = static_cast<F>(MValueCurve::Power(values[i], n));
}

template <class F>
void ExponentialInPlace(F* values, int count, double logMinimum, double logMaximum, double fallback)
{
    if (count <= 0)
        return;
    // The logarithm of a zero minimum is minus infinity, and the interpolation below would then
    // produce infinities or NaNs; the whole array gets the fallback instead.
    if (!std::isfinite(logMinimum) || !std::isfinite(logMaximum))
    {
        for (int i = 0; i < count; ++i)
            values[i] = static_cast<F>(fallback);
        return;
    }
    double const span = logMaximum - logMinimum;
    // Interpolates between the logarithms, so a position of 0.5 lands on the geometric mean:
    // limits of 20 and 20000 give sqrt(20 * 20000), about 632.5. For float arrays the exponent is
    // narrowed here, before the vector exponential.
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<F>(logMinimum + static_cast<double>(values[i]) * span);
    if constexpr (sizeof(F) == sizeof(float))
        vvexpf(values, values, &count);
    else
        vvexp(values, values, &count);
}

} // namespace

double MValueCurve::Power(double x, int n)
{
    if (n == 2)
        return x * x;
    if (n == 4)
    {
        double const square = x * x;
        return square * square;
    }
    return std::pow(x, n);
}

double MValueCurve::Root(double x, int n)
{
    if (n == 2)
        return std::sqrt(x);
    if (n == 4)
        return std::sqrt(std::sqrt(x));
    // The 1.0 keeps the division in floating point; 1 / n in integers would be 0 for n above 1.
    return std::pow(x, 1.0 / n);
}

double MValueCurve::BipolarPower(double r, int n)
{
    double const y = 2.0 * r - 1.0;
    if (y == 0.0)
        return 0.5;
    // The power works on the magnitude and the sign is put back afterwards, since an even n would
    // lose it. With r = 0.25 and n = 2, y is -0.5, the magnitude 0.25 and the result 0.375;
    // BipolarRoot takes 0.375 back to 0.25.
    double const magnitude = Power(std::fabs(y), n);
    return y > 0.0 ? 0.5 + 0.5 * magnitude : 0.5 - 0.5 * magnitude;
}

double MValueCurve::BipolarRoot(double x, int n)
{
    double const y = 2.0 * x - 1.0;
    if (y == 0.0)
        return 0.5;
    double const magnitude = Root(std::fabs(y), n);
    return y > 0.0 ? 0.5 + 0.5 * magnitude : 0.5 - 0.5 * magnitude;
}

void MValueCurve::PowerArray(float* values, int count, int n)
{
    PowerInPlace(values, count, n);
}

void MValueCurve::PowerArray(double* values, int count, int n)
{
    PowerInPlace(values, count, n);
}

void MValueCurve::BipolarPowerArray(float* values, int count, int n)
{
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<float>(BipolarPower(values[i], n));
}

void MValueCurve::BipolarPowerArray(double* values, int count, int n)
{
    for (int i = 0; i < count; ++i)
        values[i] = BipolarPower(values[i], n);
}

void MValueCurve::MultiplyThenAdd(float* values, int count, float factor, float offset)
{
    MultiplyThenAddKernel(values, values, count, factor, offset);
}

void MValueCurve::MultiplyThenAdd(double* values, int count, double factor, double offset)
{
    MultiplyThenAddKernel(values, values, count, factor, offset);
}

void MValueCurve::ExponentialArray(float* values, int count, double logMinimum, double logMaximum, double fallback)
{
    ExponentialInPlace(values, count, logMinimum, logMaximum, fallback);
}

void MValueCurve::ExponentialArray(double* values, int count, double logMinimum, double logMaximum, double fallback)
{
    ExponentialInPlace(values, count, logMinimum, logMaximum, fallback);
}

long long MValueCurve::RoundEven(double x)
{
    // The NaN and range tests have to precede the final cast, which is undefined for a NaN or for
    // a result that does not fit 64 bits.
    if (std::isnan(x))
        return 0;
    if (x >= 9.2e18)
        return 9223372036854775807LL;
    if (x <= -9.2e18)
        return -9223372036854775807LL;
    double f = std::floor(x);
    double const d = x - f;
    // Rounds up past the half, or on a tie when the floor is odd: 2.5 stays at 2, 3.5 becomes 4,
    // and -2.5 has the floor -3 and becomes -2.
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        f += 1.0;
    return static_cast<long long>(f);
}
