/*
 * Fills a table of window weights and keeps the sum and sum of squares of the result. Initialize
 * evaluates WindowShape in double for each index, rebuilds the first half if asked to, and then
 * adds up the final values. Actualise calls it only for a new size or type, so a change of
 * complement or kaiserAttenuation alone takes effect through Initialize.
 */
#include "fft/MSignalWindow.h"

#include <cmath>
#include <numbers>

#include "runtime/MException.h"
#include "text/MKeywordResolver.h"

// Indexed by the enum value, so the order has to follow the enum.
const char* const MSignalWindowType::Names[MSignalWindowType::Count] = {
    "Rectangular", "Hamming", "Hann", "Blackman", "Cosine", "Lanczos", "Bartlett", "Gauss", "Kaiser"};

MKEYWORD_PARSESTRING(MSignalWindowType, MSignalWindowType::Count, MSignalWindowType::Hann)

namespace
{

// I0(2y) = sum over k of (y^k / k!)^2, until a squared term falls below
// 1e-8 of the sum, at most 25 terms.
double WindowBesselI0(double x)
{
    const double y = x / 2;
    double term = 1, sum = 1;
    for (int k = 1; k < 25; ++k)
    {
        // The term y^k / k! grows by one factor per round, which avoids computing powers and
        // factorials.
        term *= y / k;
        const double square = term * term;
        sum += square;
        if (square < 1e-8 * sum)
            break;
    }
    return sum;
}

double WindowShape(MSignalWindowType::Enum type, int i, int n, double kaiserBeta)
{
    // This is 0 for a one-value window, which would make the shapes divide by zero; Initialize
    // handles that size before calling here.
    const double m = n - 1;
    const double x = i;
    switch (type)
    {
    case MSignalWindowType::Rectangular:
        return 1;
    case MSignalWindowType::Hamming:
        return 0.53836 - 0.46164 * std::cos(2 * std::numbers::pi * x / m);
    case MSignalWindowType::Hann:
        return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * x / m);
    case MSignalWindowType::Blackman:
        return 0.42 - 0.5 * std::cos(2 * std::numbers::pi * x / m) + 0.08 * std::cos(4 * std::numbers::pi * x / m);
    case MSignalWindowType::Cosine:
        return std::sin(std::numbers::pi * x / m);
    case MSignalWindowType::Lanczos:
    {
        const double u = 2 * x / m - 1;
        return std::fabs(u) < 1e-10 ? 1 : std::sin(u) / u;
    }
    case MSignalWindowType::Bartlett:
        // Five values give 0, 0.5, 1, 0.5, 0.
        return x <= m / 2 ? 2 * x / m : 2 - 2 * x / m;
    case MSignalWindowType::Gauss:
    {
        // u runs from -2.5 to 2.5 across the window, so the outer weights are exp(-3.125), about
        // 0.044.
        const double u = 5 * (x - m / 2) / m;
        return std::exp(-0.5 * u * u);
    }
    case MSignalWindowType::Kaiser:
    {
        const double u = (2 * x - n) / n;
        // At x = 0, u is -1 and r is 0, so the weight is 1 / I0(beta); at x = n / 2 it is 1.
        const double r = 1 - u * u;
        return WindowBesselI0(kaiserBeta * std::sqrt(r > 0 ? r : 0)) / WindowBesselI0(kaiserBeta);
    }
    }
    return 1;
}
} // namespace

void MSignalWindow<float>::Initialize(int newSize, MSignalWindowType::Enum newType, char complement)
{
    type = newType;
    size = newSize < 0 ? 0 : newSize;
    sum = 0;
    sumOfSquares = 0;
    values.SetCountZeroIfChanged(size);
    if (size < 1)
        return;
    // The unsigned cast makes negative values fail this test too.
    if (static_cast<unsigned>(type) > MSignalWindowType::Kaiser)
        throw MException("Unknown signal window type.");
    // The default attenuation of 170 gives a beta of about 17.8. Below 20 beta is 0 and the Kaiser
    // window is flat, as I0(0) is 1.
    const double beta = kaiserAttenuation >= 20 ? 0.1102 * (kaiserAttenuation - 8.7) : 0;
    float* w = values.GetData();
    for (int i = 0; i < size; ++i)
        // The one-value window is left open by the shapes over N - 1; it is 1.
        w[i] = size == 1 ? 1.0f : static_cast<float>(WindowShape(type, i, size, beta));
    // Only the second half is read and only the first half written, so the order of the loop does
    // not matter.
    if (complement && size > 1)
        for (int i = 0; i < size / 2; ++i)
            w[i] = 1.0f - w[i + size / 2];
    for (int i = 0; i < size; ++i)
    {
        sum += w[i];
        sumOfSquares += w[i] * w[i];
    }
}

void MSignalWindow<float>::Actualise(int newSize, MSignalWindowType::Enum newType, char complement)
{
    if (newSize != size || newType != type)
        Initialize(newSize, newType, complement);
}
