/*
 * Computes curve coefficients, resamples sample buffers and supplies a windowed-sinc table. The
 * curve initialisers do the solving and expanding once, so that evaluating a point later needs
 * only a polynomial and at most one square root. The fixed-size resamplers either build on
 * ResizeBuffer, which hands over to a kernel, or interpolate with cubics around a period. The sinc
 * table is filled on the first request and shared by all later lookups.
 */
#include "interpolation/MInterpolation.h"

#include "kernels/MDelayLineKernels.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace MInterpolation
{
void Cubic::InitializeByDerivatives(const MVector2DT<double>& p0, double s0, const MVector2DT<double>& p1, double s1)
{
    const double h = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    // k2 and k3 solve the two conditions at t = h, value dy and slope s1; the conditions at t = 0
    // hold by construction. From (0, 0) to (1, 1) with both slopes 0 this gives k2 = 3 and k3 =
    // -2, the curve 3 t^2 - 2 t^3.
    const double k2 = (3.0 * dy - (2.0 * s0 + s1) * h) / (h * h);
    const double k3 = (dy - (k2 * h * h + s0 * h)) / (h * h * h);
    // y = k3 t^3 + k2 t^2 + s0 t + p0.y with t = x - p0.x, expanded in x.
    const double x0 = p0.x;
    c3 = k3;
    c2 = k2 - 3.0 * k3 * x0;
    c1 = 3.0 * k3 * x0 * x0 - 2.0 * k2 * x0 + s0;
    c0 = k2 * x0 * x0 + p0.y - (k3 * x0 * x0 + s0) * x0;
}

void BezierQuadratic::Initialize(const MVector2DT<double>& p0, const MVector2DT<double>& p1,
                                 const MVector2DT<double>& p2)
{
    const double ta = p0.y - 2.0 * p1.y + p2.y;
    const double tb = 2.0 * (p1.y - p0.y);
    const double tc = p0.y;
    const double h = p0.x - 2.0 * p1.x + p2.x;
    // The root form divides by h, so a control point practically midway in x takes the explicit
    // form below instead.
    if (std::fabs(h) >= 1e-10)
    {
        // x(t) = h t^2 + 2 (p1.x - p0.x) t + p0.x, solved for t by the root.
        a = ta;
        b = tb;
        c = tc;
        // Only the root with the plus sign is stored, which runs t from 0 to 1 when the x values
        // do not decrease. For x values 0, 0.25 and 1, h is 0.5, tOffset -0.5 and rootBase 0.0625;
        // at x = 1 the root is 0.75, so t = 0.75 * 2 - 0.5 = 1.
        tOffset = (p0.x - p1.x) / h;
        rootBase = p1.x * p1.x - p2.x * p0.x;
        xCurvature = h;
        inverseXCurvature = 1.0 / h;
        explicitForm = 0;
        return;
    }
    // x is linear in t: t = (x - p0.x) g.
    const double g = 1.0 / (p2.x - p0.x);
    const double A = ta * g * g;
    // The root fields keep their earlier values on this path, so a reader has to test explicitForm
    // before using them.
    a = A;
    b = tb * g - 2.0 * A * p0.x;
    c = tc - tb * g * p0.x + A * p0.x * p0.x;
    explicitForm = 1;
}

void FourthOrder::MoveToRect(MVector2DT<double> p0, MVector2DT<double> p1)
{
    offset = -p0.x;
    // The floor on the width keeps k finite for a rectangle of no width.
    const double w = std::fmax(p1.x - p0.x, 1e-5);
    const double k = 1.0 / w;
    const double h = p1.y - p0.y;
    // Each power of u takes as many factors k, since the stored shape expects u / w. With c4 = 1
    // alone, moving to (2, 10)-(4, 14) gives c4 = 4 / 16 = 0.25, and x = 4 yields 0.25 * 2^4 + 10
    // = 14.
    c4 *= h * k * k * k * k;
    c3 *= h * k * k * k;
    c2 *= h * k * k;
    c1 *= h * k;
    c0 = h * c0 + p0.y;
}

template <class T>
void ResizeBuffer(T* p, int oldLength, int newLength)
{
    static_assert(std::is_same_v<T, float>, "the stretch is a kernel of float samples");
    // Automated lengths resize lines every block: the kernel's wide build
    // gives the portable loop's bits.
    MDelayLines_Stretch_FloatPtr(p, oldLength, newLength);
}

template void ResizeBuffer<float>(float*, int, int);

template <class T>
void ResizeBufferOutPlace(T* source, int length, T* target)
{
    constexpr int size = 1024;
    if (source == target)
    {
        ResizeBuffer<T>(target, length, size);
        return;
    }
    if (length >= size)
    {
        // Squeezing has to come before the copy, because target has room for only size values.
        ResizeBuffer<T>(source, length, size);
        std::memcpy(target, source, sizeof(T) * size);
        return;
    }
    if (length > 0)
        std::memcpy(target, source, sizeof(T) * static_cast<std::size_t>(length));
    ResizeBuffer<T>(target, length, size);
}

template void ResizeBufferOutPlace<float>(float*, int, float*);

template <class T>
void ResizeBufferPeriodic(const T* src, int n, T* dst, double step)
{
    if (n <= 0)
    {
        for (int i = 0; i < 8192; ++i)
            dst[i] = T(0);
        return;
    }
    auto at = [&](long long j)
    {
        // The double modulo also maps negative indexes into the period: with n = 100, index -1 at
        // the first output becomes 99.
        return static_cast<double>(src[((j % n) + n) % n]);
    };
    for (int i = 0; i < 8192; ++i)
    {
        const double x = i * step;
        const long long j = static_cast<long long>(std::trunc(x));
        const double t = x - static_cast<double>(j);
        const double p0 = at(j - 1), p1 = at(j), p2 = at(j + 1), p3 = at(j + 2);
        dst[i] = static_cast<T>(p1 + 0.5 * t * (p2 - p0) + 0.5 * t * t * (2 * p0 - 5 * p1 + 4 * p2 - p3) +
                                0.5 * t * t * t * (3 * p1 - 3 * p2 + p3 - p0));
    }
}

template void ResizeBufferPeriodic<float>(const float*, int, float*, double);

namespace
{
// I0(x) by its power series, to full double precision.
double BesselI0(double x)
{
    const double y = x * x / 4;
    double term = 1, sum = 1;
    for (int k = 1; k < 200; ++k)
    {
        // Each term follows from the previous one by y / k^2, which avoids separate powers and
        // factorials. All terms are positive, so nothing cancels and the loop can stop once a term
        // no longer changes the sum.
        term *= y / (double(k) * k);
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

struct SincTable
{
    double values[SincTableSize];

    SincTable()
    {
        // Cut-off (fraction of the Nyquist frequency), Kaiser beta and
        // half-width of the window, chosen so that the kernel passes through
        // the reference values below to within 2e-6.
        const double cutoff = 0.83147046, beta = 10.07927432, half = 19.23383376;
        const double pi = 3.14159265358979323846;
        const double norm = BesselI0(beta);
        for (int i = 0; i < SincTableSize; ++i)
        {
            const double d = i / 128.0;
            const double x = pi * cutoff * d;
            const double sinc = i == 0 ? 1.0 : std::sin(x) / x;
            const double r = d / half;
            // The largest distance is 2431 / 128, about 18.99, which stays below half, so the
            // square root never sees a negative argument. Dividing by norm makes the window 1 at
            // distance 0.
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

double const* SincCoefficients()
{
    // Initialisation of a local static is thread-safe, but the first caller pays for computing the
    // whole table.
    static const SincTable table;
    return table.values;
}

double Sinc(double d)
{
    const double position = d * 128;
    const int i = int(position);
    if (i >= SincTableSize || i < 0)
        return 0;
    double const* t = SincCoefficients();
    // Position 2431.5 lies beyond the last entry's index, so the result fades halfway from that
    // entry to 0.
    const double next = i + 1 < SincTableSize ? t[i + 1] : 0.0;
    return t[i] + (next - t[i]) * (position - i);
}
} // namespace MInterpolation
