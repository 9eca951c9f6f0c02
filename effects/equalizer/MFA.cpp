/*
 * Fits a decibel curve on a logarithmic 20 Hz to 20 kHz grid with a series of equalizer bands, one
 * per round. InitializeResponses precomputes for one sample rate a candidate shape for each type
 * and Q; Process slides these along the curve through Correlate or CorrelateFFT, and Evaluate
 * scores each placement by its squared error. The winner becomes a result, and its real response
 * is subtracted from the curve before the next round. The transform, its buffers and the
 * candidates belong to the object, so calls to Process on one object must not overlap.
 */
#include "equalizer/MFA.h"

#include <algorithm>
#include <cmath>

#include "filters/MFilterBank.h"
#include "runtime/MException.h"

namespace MFAPrivate
{
constexpr double TwoPi = 6.283185307179586;
// The float 3.4e38: no error counts until one falls below it.
constexpr double NoError = 3.3999999521443642e38;
// 20 / ln 10, as the float the candidate shapes are scaled with and as the
// double the subtraction uses.
constexpr float DbPerNeperFloat = 8.685889f;
constexpr double DbPerNeper = 8.685889638065037;
// Bank types of the pass and notch set (the high-order passes, the passes,
// the notch and the all-pass).
constexpr unsigned PassNotchBankMask = 0x3e700u;
// The Q of the slopes, which take no other.
constexpr double SlopeQ = 0.7071067811865476;
// InitializeResponses loops over types 0 to 13, so the type left out has to come after them in the
// numbering.
constexpr int FittedTypes = 14; // every type but "AllPass"

// Four lanes of plain IEEE single-precision operations: the same operations
// on a vector of them give to the bit what they give one by one.
using Lanes4 = float __attribute__((vector_size(16)));

inline Lanes4 Load4(float const* p) noexcept
{
    // The copy makes any float address valid: Evaluate passes pointers such as curve - s and shape
    // + s, which need not lie on a 16-byte boundary.
    Lanes4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// The eight partial sums in order, combined in double precision as the
// vector unit's lanes would be.
inline double Combine(Lanes4 low, Lanes4 high) noexcept
{
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
        sum += low[k];
    for (int k = 0; k < 4; ++k)
        sum += high[k];
    return sum;
}

// Sums formed in single precision over eight interleaved partial sums (the
// order a vector unit adds in), combined in double precision. The partial
// sums are two vectors of four: the correlation without the transform
// calls this for every shift of every candidate, over the grid's 1,024
// points each time.
double Dot(float const* a, float const* b, int n)
{
    Lanes4 low = {0, 0, 0, 0}, high = {0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        low += Load4(a + i) * Load4(b + i);
        high += Load4(a + i + 4) * Load4(b + i + 4);
    }
    double sum = Combine(low, high);
    // The remainder is multiplied in single precision and only then widened. With n = 11, eight
    // products go through the lanes and three are added here; with n = 0 the result is 0.
    for (; i < n; ++i)
        sum += double(a[i] * b[i]);
    return sum;
}

double Sum(float const* a, int n)
{
    Lanes4 low = {0, 0, 0, 0}, high = {0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        low += Load4(a + i);
        high += Load4(a + i + 4);
    }
    double sum = Combine(low, high);
    for (; i < n; ++i)
        sum += double(a[i]);
    return sum;
}

// ((q - 20) / 19.95)^4, the band point's width ratio of a Q.
double WidthRatio(double q)
{
    // The ratio is 1 at Q 0.05, about 0.063 at Q 10 and 0 at Q 20; the even power makes it rise
    // again above 20.
    const double r = 0.050125313283208024 * q - 1.0025062656641606;
    return (r * r) * (r * r);
}

int BankType(int type)
{
    using Types = MDynamicEqProcessorFilters::FilterType;
    // An index outside the table gives -1. Process shifts a mask by this value, so it may pass
    // only types within the table.
    return type >= 0 && type < Types::Count ? Types::Filters[type] : -1;
}

// |H| of the bank's sections at one grid point.
template <class Descriptor>
double Magnitude(MFilterBank const& bank, Descriptor const& d)
{
    // The sections run in series, so their responses multiply; a bank without sections gives 1,
    // which is 0 dB.
    MComplexT<double> product(1.0, 0.0);
    for (int k = 0; k < bank.GetCount(); ++k)
    {
        const MFilter& f = bank.filters[k];
        const MComplexT<double> numerator(f.b0 + f.b1 * d.z1.re + f.b2 * d.z2.re, f.b1 * d.z1.im + f.b2 * d.z2.im);
        // The feedback coefficients enter with a minus sign, so f1 and f2 are the factors added in
        // the recursion, not the textbook denominator's a1 and a2.
        const MComplexT<double> denominator(1.0 - f.f1 * d.z1.re - f.f2 * d.z2.re, -f.f1 * d.z1.im - f.f2 * d.z2.im);
        product *= numerator / denominator;
    }
    return std::hypot(product.re, product.im);
}

void DesignBand(MFilterBank& bank, int type, double gain, double frequency, double sampleRate, double q)
{
    bank.Initialize(BankType(type), gain, frequency, sampleRate, q, WidthRatio(q), 1.0);
}
} // namespace MFAPrivate

// Designs the candidate at CandidateGain and MiddleFrequency and keeps its decibel shape, which
// the search then only shifts and scales, plus its spectrum for CorrelateFFT. The transform must
// already have its size and the descriptors must be filled for the same rate.
template <char V, class F, class T>
MFA<V, F, T>::Response::Response(MFFT<float>& fft, double rate, int theType, double theQ,
                                 ResponseDescriptor const* descriptors)
    : type(theType), q(theQ), hasGain(MFilterBankType::HasGain(MFAPrivate::BankType(theType)) ? 1 : 0)
{
    MFilterBank bank;
    MFAPrivate::DesignBand(bank, type, CandidateGain, MiddleFrequency, rate, q);
    for (int k = 0; k < GridSize; ++k)
    {
        float m = float(MFAPrivate::Magnitude(bank, descriptors[k]));
        // The floor keeps the logarithm finite where a response reaches zero, at about -300 dB.
        // Written as a negated comparison, it also replaces a NaN.
        if (!(m >= 1e-15f))
            m = 1e-15f;
        shape[k] = std::log(m) * MFAPrivate::DbPerNeperFloat;
    }
    float magnitudes[GridSize];
    for (int k = 0; k < GridSize; ++k)
        magnitudes[k] = std::fabs(shape[k]);
    const float total = float(MFAPrivate::Sum(magnitudes, GridSize));
    // Dividing by the summed magnitude changes the height of the correlation but not the place of
    // its peak. A shape that is zero everywhere gets a zero spectrum instead of a division by
    // zero.
    for (int k = 0; k < GridSize; ++k)
        spectrum[k] = total > 0.0f ? shape[k] / total : 0.0f;
    std::fill(spectrum + GridSize, spectrum + FFTSize, 0.0f);
    fft.Forward(spectrum);
    for (float& v : spectrum)
        v *= 0.5f;
    shiftLimit = ReferenceIndex;
    // From 50 kHz up the centre may move the full ReferenceIndex points upwards. Below that the
    // limit follows Q: Q 1 gives 8200 Hz and trunc(379.8) = 379 points, Q 0.1 gives 1000 Hz and 67
    // points.
    if (rate < 50000.0)
    {
        // 1024 / 3 grid points per decade: the centre stays below about
        // 8000 Q + 200 Hz.
        const double limit = std::trunc(341.3333333333333 * std::log10(8000.0 * q + 200.0) - 956.0849051866389);
        shiftLimit = int(std::clamp(limit, 0.0, double(ReferenceIndex)));
    }
}

template <char V, class F, class T>
MFA<V, F, T>::MFA() = default;

template <char V, class F, class T>
MFA<V, F, T>::~MFA() = default;

// Does nothing while the rate stays within 1e-10 of the last one, so repeated fits reuse the
// candidates. The order matters: each Response reads the descriptors and uses the transform, so
// both are prepared before the loop.
template <char V, class F, class T>
void MFA<V, F, T>::InitializeResponses(double rate)
{
    if (!responses.empty() && std::fabs(rate - sampleRate) < 1e-10)
        return;
    convertor.Initialize(GridSize, 20.0, 20000.0);
    descriptors.SetCountZeroIfChanged(GridSize);
    float const* f = convertor.GetFrequencies();
    for (int k = 0; k < GridSize; ++k)
    {
        const double w = MFAPrivate::TwoPi * double(f[k]) / rate;
        const double c = std::cos(w);
        const double s = std::sin(w);
        descriptors[k].z1 = MComplexT<double>(1.0, 0.0) / MComplexT<double>(c, s);
        // The double-angle formulas give the cosine and sine of 2w, so z2 is the two-sample delay
        // without further trigonometric calls.
        descriptors[k].z2 = MComplexT<double>(1.0, 0.0) / MComplexT<double>(c * c - s * s, 2.0 * s * c);
    }
    fft.SetSize(FFTSize);
    scratch.SetCountZeroIfChanged(FFTSize);
    curveSpectrum.SetCountZeroIfChanged(FFTSize);
    sampleRate = rate;
    responses.clear();
    responses.reserve(472);
    for (int type = 0; type < MFAPrivate::FittedTypes; ++type)
    {
        if (type == T::LowSlope || type == T::HighSlope)
        {
            responses.push_back(std::make_unique<Response>(fft, rate, type, MFAPrivate::SlopeQ, descriptors.GetData()));
            continue;
        }
        const double limit = MFilterBankType::GetMaxQForMFA(MFAPrivate::BankType(type));
        // The Qs form a geometric series, 0.1, 0.11, 0.121 and so on, ending below the type's own
        // limit.
        for (double q = 0.1; q < limit; q *= 1.1)
            responses.push_back(std::make_unique<Response>(fft, rate, type, q, descriptors.GetData()));
    }
    ++buildCount;
}

// Compares curve[k] with shape[k + s], holding the shape's first or last value where the index
// leaves the grid. energyShape must be the energy of the shape at this same shift, held ends
// included, or the error is wrong.
template <char V, class F, class T>
double MFA<V, F, T>::Evaluate(Response const& r, float const* curve, double energyT, double energyShape, int s,
                              double lo, double hi, double& scale)
{
    const float* shape = r.shape;
    double c;
    if (s < 0)
        c = double(shape[0]) * MFAPrivate::Sum(curve, -s) + MFAPrivate::Dot(curve - s, shape, GridSize + s);
    else if (s == 0)
        c = MFAPrivate::Dot(curve, shape, GridSize);
    else
        c = MFAPrivate::Dot(curve, shape + s, GridSize - s) +
            double(shape[GridSize - 1]) * MFAPrivate::Sum(curve + GridSize - s, s);
    const double ratio = energyShape > 0.0 ? c / energyShape : 0.0;
    // The error is a parabola in the scale, so clamping its minimum gives the best scale allowed.
    // With c = 3, energyShape = 2, energyT = 5 and a range of -1 to 1, the ratio 1.5 becomes 1 and
    // the error is 2 - 6 + 5 = 1.
    scale = std::max(lo, std::min(hi, ratio));
    return scale * scale * energyShape - 2.0 * scale * c + energyT;
}

template <char V, class F, class T>
double MFA<V, F, T>::Correlate(Response const& r, float const* curve, double lo, double hi, int& position,
                               double& scale, int step) const
{
    const float* shape = r.shape;
    const double energyT = MFAPrivate::Dot(curve, curve, GridSize);
    const int limit = r.shiftLimit;
    double energy = double(limit) * double(shape[0] * shape[0]) + MFAPrivate::Dot(shape, shape, GridSize - limit);
    const double first = double(shape[0] * shape[0]);
    const double last = double(shape[GridSize - 1] * shape[GridSize - 1]);
    double best = MFAPrivate::NoError;
    int bestShift = -limit;
    double bestScale = 0.0;
    if (step < 1)
        step = 1;
    for (int s = -limit; s < 513 - step; s += step)
    {
        double g = 0.0;
        const double error = Evaluate(r, curve, energyT, energy, s, lo, hi, g);
        if (error < best)
        {
            best = error;
            bestShift = s;
            bestScale = g;
        }
        // Updates the energy for the next shift instead of summing the grid again. From s = -1 to
        // 0 one held shape[0] leaves and shape[1023] enters; from 0 to 1 shape[0] leaves and one
        // more held last value enters.
        for (int u = s; u < s + step; ++u)
            energy +=
                u < 0 ? double(shape[GridSize + u] * shape[GridSize + u]) - first : last - double(shape[u] * shape[u]);
    }
    position = ReferenceIndex - bestShift;
    scale = bestScale;
    return best;
}

// The transform only locates the shift; Evaluate then scores it directly, because the padded
// correlation sees zeros beyond the grid where Evaluate holds the end values. Overwrites scratch.
template <char V, class F, class T>
double MFA<V, F, T>::CorrelateFFT(Response const& r, float const* curve, float const* spectrumOfCurve, double lo,
                                  double hi, int& position, double& scale)
{
    float* c = scratch.GetData();
    const float* a = spectrumOfCurve;
    const float* b = r.spectrum;
    // The first two slots are separate real bins; the rest are complex pairs, multiplied by the
    // conjugate of the shape's spectrum, which yields a correlation rather than a convolution.
    c[0] = a[0] * b[0];
    c[1] = a[1] * b[1];
    for (int k = 2; k < FFTSize; k += 2)
    {
        c[k] = a[k] * b[k] + a[k + 1] * b[k + 1];
        c[k + 1] = a[k + 1] * b[k] - a[k] * b[k + 1];
    }
    fft.Inverse(c);
    int peak = 0;
    float peakMagnitude = std::fabs(c[0]);
    // Magnitudes are compared so that a dip, which correlates negatively with a boost shape, is
    // found as well.
    for (int n = 1; n < FFTSize; ++n)
        if (std::fabs(c[n]) > peakMagnitude)
        {
            peakMagnitude = std::fabs(c[n]);
            peak = n;
        }
    // As Process places the curve 512 points into the buffer, the lag of the peak is already the
    // grid index of the band's centre. A peak outside the candidate's range moves to the nearest
    // end.
    position = std::clamp(peak, 0, r.shiftLimit + ReferenceIndex - 1);
    const int s = ReferenceIndex - position;
    const float* shape = r.shape;
    double energy;
    if (s < 0)
        energy = double(-s) * double(shape[0] * shape[0]) + MFAPrivate::Dot(shape, shape, GridSize + s);
    else
        energy = MFAPrivate::Dot(shape + s, shape + s, GridSize - s) +
                 double(s) * double(shape[GridSize - 1] * shape[GridSize - 1]);
    const double energyT = MFAPrivate::Dot(curve, curve, GridSize);
    return Evaluate(r, curve, energyT, energy, s, lo, hi, scale);
}

// Uses the rate and descriptors left by InitializeResponses, which must have run; out needs room
// for one value per descriptor.
template <char V, class F, class T>
void MFA<V, F, T>::BandResponseDb(int type, double gain, double frequency, double q, double* out) const
{
    MFilterBank bank;
    MFAPrivate::DesignBand(bank, type, gain, frequency, sampleRate, q);
    for (int k = 0; k < descriptors.GetCount(); ++k)
        out[k] = MFAPrivate::DbPerNeper * std::log(MFAPrivate::Magnitude(bank, descriptors[k]));
}

// Works in place: curve ends as the residual before the last band, since the final round returns
// without subtracting. Bands are appended to results, and there is no early stop when the residual
// is small. With maxBands at 0 or below only the candidates are prepared.
template <char V, class F, class T>
void MFA<V, F, T>::Process(float* curve, double rate, MStaticList<Result, 0>& results, int maxBands,
                           char allowPassNotch, MFAAlgorithm::Enum algorithm, double maxQ)
{
    InitializeResponses(rate);
    if (maxBands <= 0)
        return;
    // The floor of 0.1 and the small margin keep the lowest Q of the series eligible whatever maxQ
    // is.
    const double qLimit = std::max(maxQ, 0.1) + 1e-10;
    float* padded = curveSpectrum.GetData();
    for (int r = 0;; ++r)
    {
        if (algorithm == MFAAlgorithm::Optimized)
        {
            std::fill(padded, padded + FFTSize, 0.0f);
            std::copy(curve, curve + GridSize, padded + 512);
            fft.Forward(padded);
            for (int k = 0; k < FFTSize; ++k)
                padded[k] *= 0.5f;
        }
        double best = MFAPrivate::NoError;
        Response const* chosen = nullptr;
        int bestPosition = 0;
        double bestScale = 0.0;
        for (auto const& candidate : responses)
        {
            if (candidate->q > qLimit)
                continue;
            if (!allowPassNotch && (MFAPrivate::PassNotchBankMask >> MFAPrivate::BankType(candidate->type) & 1u))
                continue;
            // A type with gain may be scaled from a full cut to a full boost. For the others both
            // bounds are 1, so their shape is compared as it stands.
            const double lo = candidate->hasGain ? -1.0 : 1.0;
            int position = 0;
            double scale = 0.0;
            const double error = algorithm == MFAAlgorithm::Optimized
                                     ? CorrelateFFT(*candidate, curve, padded, lo, 1.0, position, scale)
                                     : Correlate(*candidate, curve, lo, 1.0, position, scale, 1);
            // The strict comparison keeps the earlier candidate on a tie, meaning the lower type
            // and, within it, the lower Q.
            if (error < best)
            {
                best = error;
                chosen = candidate.get();
                bestPosition = position;
                bestScale = scale;
            }
        }
        // A NaN in the curve makes every error NaN, no comparison succeeds and nothing is chosen.
        // Bands added in earlier rounds stay in results.
        if (chosen == nullptr)
            throw MException(MStringT<60>("Invalid source data. Please perform analysis."));
        // Correlate can return ReferenceIndex + shiftLimit; with both at 512 that is 1024, one
        // past the last frequency.
        bestPosition = std::clamp(bestPosition, 0, GridSize - 1);
        Result result;
        result.frequency = double(GetFrequencies()[bestPosition]);
        result.gain = chosen->hasGain ? bestScale * CandidateGain : 0.0;
        result.q = chosen->q;
        result.type = chosen->type;
        results.Add(result);
        if (r >= maxBands - 1)
            return;
        double response[GridSize];
        // The band is designed afresh at its final gain and frequency, because a scaled and
        // shifted shape only approximates it; the next round then fits what the real filter
        // leaves.
        BandResponseDb(result.type, result.gain, result.frequency, result.q, response);
        for (int k = 0; k < GridSize; ++k)
            curve[k] = float(double(curve[k]) - response[k]);
    }
}

// The member definitions live in this source file, so any other combination of template arguments
// needs its own instantiation here to link.
template class MFA<(char)0, MDynamicEqProcessorFilters::Filter, MDynamicEqProcessorFilters::FilterType>;
