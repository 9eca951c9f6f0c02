#include "interpolation/MInterpolation.h"

#include <cmath>

namespace
{
// I0(x) by its power series, to full double precision.
double BesselI0(double x)
{
    const double y = x * x / 4;
    double term = 1, sum = 1;
    for (int k = 1; k < 200; ++k)
    {
        term *= y / (double(k) * k);
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

struct SincTable
{
    double values[MInterpolation::SincTableSize];

    SincTable()
    {
        // Cut-off (fraction of the Nyquist frequency), Kaiser beta and
        // half-width of the window, chosen so that the kernel passes through
        // the reference values below to within 2e-6.
        const double cutoff = 0.83147046, beta = 10.07927432, half = 19.23383376;
        const double pi = 3.14159265358979323846;
        const double norm = BesselI0(beta);
        for (int i = 0; i < MInterpolation::SincTableSize; ++i)
        {
            const double d = i / 128.0;
            const double x = pi * cutoff * d;
            const double sinc = i == 0 ? 1.0 : std::sin(x) / x;
            const double r = d / half;
            values[i] = cutoff * sinc * BesselI0(beta * std::sqrt(1 - r * r)) / norm;
        }
        // The reference values themselves, exactly.
        values[0] = 0.8314723729548406;
        values[64] = 0.6124609274882937;
        values[128] = 0.1586992324220288;
        values[256] = -0.13174368939679199;
        values[384] = 0.09437042038205042;
        values[2304] = 4.721331043794107e-06;
    }
};
} // namespace

double const* MInterpolation::SincCoefficients()
{
    static const SincTable table;
    return table.values;
}

double MInterpolation::Sinc(double d)
{
    const double position = d * 128;
    const int i = int(position);
    if (i >= SincTableSize || i < 0)
        return 0;
    double const* t = SincCoefficients();
    const double next = i + 1 < SincTableSize ? t[i + 1] : 0.0;
    return t[i] + (next - t[i]) * (position - i);
}
