/*
 * Shapes an analysed spectrum for drawing and reads display ratios back at pixel positions.
 * ProcessResultPre and Normalize rewrite the caller's spectrum in place, so a second run applies
 * them again. The reading half uses only its display values, and GetValue picks the reader from
 * the half-width that Choose has set beforehand.
 */
#include "spectrum/MSpectralPostProcessor.h"

#include <algorithm>
#include <cmath>

using MAnalyzerPost = MSpectralAnalyzerT<float, 1024>;

namespace MSpectralPostProcessorPrivate
{
constexpr int Points = MAnalyzerPost::Points;
// One dB per octave as a step of natural logarithm per point: the 9.9658
// octaves from 20 Hz to 20 kHz over 1024 points make 0.0097322265625 dB a
// point, times ln 10 / 20.
constexpr double SlopePerPoint = 0.0011204639902226592;

// Point j at or below position p (0..1023) and the fraction beyond it.
int PointAt(double x, double& fraction)
{
    // The negated test below also sends NaN to point 0, which keeps the int conversion defined.
    double p = x * (Points - 1);
    // Positions off the axis read its ends.
    if (!(p > 0.0))
        p = 0.0;
    if (p > Points - 1)
        p = Points - 1;
    // Stopping at Points - 2 keeps j + 1 readable: x = 1 gives j = 1022 with fraction 1, which
    // interpolates to exactly point 1023.
    int const j = std::min(int(p), Points - 2);
    fraction = p - j;
    return j;
}
} // namespace MSpectralPostProcessorPrivate

using namespace MSpectralPostProcessorPrivate;

int MAnalyzerPost::PostProcessor::GetBarGraphCount() const
{
    if (barCount != nullptr && *barCount > 0)
        return *barCount;
    // A view type outside the table yields 0, which leaves the curve ungrouped.
    if (viewType != nullptr && *viewType >= 0 && *viewType < 3)
        return BarGraphTypeCount[*viewType];
    return 0;
}

void MAnalyzerPost::PostProcessor::ProcessResultPre(Spectrum& spectrum) const
{
    float* v = spectrum.values;
    double const s = GetSlope();
    double const c = std::fabs(s) >= 1e-4 ? std::exp(s * SlopePerPoint) : 1.0;
    if (std::fabs(c - 1.0) >= 1e-10)
    {
        // Point 0 is the pivot and keeps its value. A slope of 3 raises point 1023 by about 29.9
        // dB, a factor near 31.
        double const step = std::log(c);
        for (int i = 1; i < Points; ++i)
            v[i] = float(v[i] * std::exp(step * i));
    }
    if (gain != nullptr)
    {
        float const g = float(std::pow(10.0, *gain / 20.0));
        for (int i = 0; i < Points; ++i)
            v[i] *= g;
    }
    // Smoothing has to come before the bars, or it would blur their flat tops into each other.
    if (smoother != nullptr && smoother->GetWidth() > 1.0)
    {
        if (peakPreserving != nullptr && *peakPreserving)
            smoother->ProcessMaximized(v, v, Points, 1);
        else
            smoother->ProcessSamples(v, v, Points, 1);
    }
    int const count = std::min(GetBarGraphCount(), Points);
    for (int b = 0; b < count; ++b)
    {
        // Multiplying before dividing spreads the remainder and leaves no gaps: with 30 bars, the
        // first covers points 0 to 33, the second 34 to 67, and the last ends at 1023.
        int const from = b * Points / count, to = (b + 1) * Points / count;
        if (from >= to)
            continue;
        float const top = *std::max_element(v + from, v + to);
        std::fill(v + from, v + to, top);
    }
}

void MAnalyzerPost::PostProcessor::Normalize(Spectrum& spectrum) const
{
    float* v = spectrum.values;
    bool const shared = sharedMaximum != nullptr && useSharedMaximum != nullptr && *useSharedMaximum;
    float const m = shared ? *sharedMaximum : *std::max_element(v, v + Points);
    // The floor keeps silence from dividing by zero; a maximum of 1e-5 becomes 0.1 rather than 1.
    float const divisor = m > 1e-4f ? m : 1e-4f;
    for (int i = 0; i < Points; ++i)
        v[i] /= divisor;
}

float MAnalyzerPost::Interpolator::GetValue_Interpolated(double x) const
{
    double t;
    int const j = PointAt(x, t);
    float const* v = display.values;
    return float(v[j] + (v[j + 1] - v[j]) * t);
}

float MAnalyzerPost::Interpolator::GetValue_Max(double x) const
{
    double t;
    int const j = PointAt(x, t);
    return std::max(display.values[j], display.values[j + 1]);
}

float MAnalyzerPost::Interpolator::GetValue_ArrayMax(double x) const
{
    double t;
    int const j = PointAt(x, t);
    int const h = halfWidth > 0 ? halfWidth : 0;
    // The stretch is cut at the axis ends, so it holds fewer than 2h + 1 points there.
    int const from = std::max(0, j - h), to = std::min(Points - 1, j + h);
    return *std::max_element(display.values + from, display.values + to + 1);
}

int MAnalyzerPost::Interpolator::GetHalfWidth(double spanFraction, int pixels)
{
    // Points per pixel; the added 1 avoids a zero divisor. The whole axis over 200 pixels gives
    // 5.09, hence half-width 2 and five points read; over 400 it gives 2.55, hence 0.
    double const p = spanFraction * Points / double(std::max(pixels, 0) + 1);
    if (!(p > 1.0))
        return -1;
    if (p <= 3.0)
        return 0;
    return int(std::min(std::floor(p), double(Points))) / 2;
}

float MAnalyzerPost::Interpolator::GetValue(double x) const
{
    if (halfWidth < 0)
        return GetValue_Interpolated(x);
    if (halfWidth == 0)
        return GetValue_Max(x);
    return GetValue_ArrayMax(x);
}
