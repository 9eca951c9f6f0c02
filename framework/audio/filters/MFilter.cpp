/*
 * Designs the coefficients of a single filter section and manages the caches the runners derive
 * from them. Initialize clamps and stores the description, designs one-pole types itself and hands
 * biquads to InitializeWithMultiplier, which can later be called alone to change just the gain
 * because the frequency terms are kept. Each design sets changed, which tells
 * InitializeFilterOrder4Optimization to refresh the vector arrays and the fused block. Copies take
 * over the design but build their own caches, while moves also hand over the fused block.
 */
#include "filters/MFilter.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "kernels/MFilterRunners.h"
#include "runtime/MException.h"

// Indexed by type, so the order must follow the enumeration.
const char* const MFilterType::Names[MFilterType::NameCount] = {"Peak",     "PeakAnalog", "LowShelf", "HighShelf",
                                                                "LowPass",  "HighPass",   "LowPass6", "HighPass6",
                                                                "BandPass", "Notch",      "AllPass",  "AllPass"};

namespace
{
constexpr double TwoPi = 6.283185307179586;

template <int N>
double* Aligned32(double (&storage)[N]) noexcept
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&storage[0]);
    return reinterpret_cast<double*>((address + 31u) & ~static_cast<std::uintptr_t>(31u));
}

[[noreturn]] void ThrowInvalidType()
{
    throw MException(MStringT<60>("Invalid filter type."));
}

bool IsOnePole(int type)
{
    // Two ranges, because the biquad types 8 to 10 lie between them.
    return type == MFilterType::LowPass6 || type == MFilterType::HighPass6 ||
           (type >= MFilterType::AllPass6 && type <= MFilterType::HighPass6Bilinear);
}

} // namespace

double* MFilterOrder4::GetMatrixStorage() noexcept
{
    return Aligned32(matrixStorage);
}

MFilter::MFilter(const MFilter& other) noexcept
{
    CopyDesign(other);
}

MFilter::MFilter(MFilter&& other) noexcept
{
    CopyDesign(other);
    // Must follow CopyDesign, which sets changed. The fused block moves along and still matches
    // the design, so no rebuild is forced. The arrays pointer stays null, as it would point into
    // the other object.
    changed = other.changed;
    order4 = std::exchange(other.order4, nullptr);
}

MFilter& MFilter::operator=(const MFilter& other) noexcept
{
    if (this != &other)
    {
        delete order4;
        order4 = nullptr;
        arrays = nullptr;
        CopyDesign(other);
    }
    return *this;
}

MFilter& MFilter::operator=(MFilter&& other) noexcept
{
    // On self-assignment the delete below would free the block that the exchange then takes back.
    if (this != &other)
    {
        delete order4;
        arrays = nullptr;
        CopyDesign(other);
        changed = other.changed;
        order4 = std::exchange(other.order4, nullptr);
    }
    return *this;
}

MFilter::~MFilter()
{
    delete order4;
}

void MFilter::CopyDesign(const MFilter& other) noexcept
{
    gain = other.gain;
    frequency = other.frequency;
    sampleRate = other.sampleRate;
    q = other.q;
    b0 = other.b0;
    f1 = other.f1;
    b1 = other.b1;
    f2 = other.f2;
    b2 = other.b2;
    pairable = other.pairable;
    type = other.type;
    cosOmega = other.cosOmega;
    alpha = other.alpha;
    omega = other.omega;
    // The caches are not copied, so whatever the target had built no longer matches these
    // coefficients.
    changed = 1;
}

double* MFilter::GetArrayStorage() noexcept
{
    return Aligned32(arrayStorage);
}

void MFilter::SetPassThrough() noexcept
{
    b0 = 1.0;
    f1 = 0.0;
    b1 = 0.0;
    f2 = 0.0;
    b2 = 0.0;
}

void MFilter::Initialize(MFilterType::Enum newType, double newGain, double newFrequency, double newSampleRate,
                         double newQ)
{
    const bool rateValid = std::isfinite(newSampleRate) && newSampleRate > 0.0;
    // fmax and fmin take the other argument when one is not a number.
    double designFrequency = 0.0;
    // At 48000 Hz the limits are 0.048 and 23952 Hz, so a request for 30000 Hz is designed at
    // 23952. Staying below half the rate keeps the sine of omega above zero.
    if (rateValid)
        designFrequency = std::fmin(std::fmax(newFrequency, MinimumFrequencyRatio * newSampleRate),
                                    MaximumFrequencyRatio * newSampleRate);

    type = newType;
    frequency = designFrequency;
    sampleRate = newSampleRate;
    q = std::fmin(std::fmax(newQ, MinimumQ), MaximumQ);
    omega = rateValid ? designFrequency * TwoPi / newSampleRate : 0.0;

    if (IsOnePole(type))
    {
        changed = 1;
        if (!rateValid)
        {
            SetPassThrough();
            return;
        }
        // The pole lies between 0 and 1 because omega is positive, so the one-pole sections using
        // it are stable.
        const double e = std::exp(-omega);
        // K times (1 + Zero) is 1, which gives LowPass6Zero its unity gain at DC.
        constexpr double K = 0.8848307453347383;
        constexpr double OneMinusK = 0.11516925466526173;
        constexpr double Zero = 0.13015964383300485;
        switch (type)
        {
        case MFilterType::LowPass6:
            b0 = 1.0 - e;
            b1 = 0.0;
            f1 = e;
            break;
        case MFilterType::HighPass6:
            b0 = (1.0 + e) / 2.0;
            b1 = -(1.0 + e) / 2.0;
            f1 = e;
            break;
        case MFilterType::AllPass6:
            // The numerator is the denominator reversed and negated, so the magnitude is 1
            // everywhere; the gain runs from -1 at DC to +1 at Nyquist.
            b0 = e;
            b1 = -1.0;
            f1 = e;
            break;
        case MFilterType::LowPass6Zero:
            b0 = K * (1.0 - e);
            b1 = Zero * K * (1.0 - e);
            f1 = e;
            break;
        case MFilterType::HighPass6Zero:
            // One minus the LowPass6Zero response over the same pole, so the two outputs add up to
            // the input. Change both cases together.
            b0 = K * e + OneMinusK;
            b1 = -(Zero * K * (1.0 - e) + e);
            f1 = e;
            break;
        default:
        {
            const double s = std::sin(omega);
            const double c = std::cos(omega);
            // Equals t / (1 + t) for t = tan(omega / 2), and pole equals 1 - 2k. At a quarter of
            // the sample rate k is 0.5 and the pole 0, giving 0.5, 0.5 for the low-pass and 0.5,
            // -0.5 for the high-pass.
            const double k = s / (1.0 + s + c);
            const double pole = (1.0 - s + c) / (1.0 + s + c);
            if (type == MFilterType::LowPass6Bilinear)
            {
                b0 = k;
                b1 = k;
            }
            else
            {
                b0 = 1.0 - k;
                b1 = -(pole + k);
            }
            f1 = pole;
            break;
        }
        }
        // Clears the second-order terms that an earlier biquad design may have left.
        f2 = 0.0;
        b2 = 0.0;
        return;
    }

    cosOmega = std::cos(omega);
    alpha = std::sin(omega) / (2.0 * q);
    gain = std::isnan(newGain) ? 0.0 : std::fmin(std::fmax(newGain, -MaximumGain), MaximumGain);
    // The factor is ln(10) / 40, so 6 dB gives A = 1.4125, whose square 1.995 is the gain at the
    // peak.
    InitializeWithMultiplier(std::exp(gain * 0.05756462732485114));
}

void MFilter::InitializeWithMultiplier(double multiplier)
{
    changed = 1;
    // One-pole types are refused because Initialize does not compute cosOmega and alpha for them.
    if (type < MFilterType::Peak || type >= MFilterType::Count || IsOnePole(type))
        ThrowInvalidType();
    if (!(std::isfinite(sampleRate) && sampleRate > 0.0))
    {
        SetPassThrough();
        return;
    }

    const double A =
        std::isnan(multiplier) ? 1.0 : std::fmin(std::fmax(multiplier, MinimumMultiplier), MaximumMultiplier);
    const double c = cosOmega;
    const double al = alpha;
    // Each case must assign all six; they have no defaults.
    double nb0, nb1, nb2, na0, na1, na2;

    auto peak = [&]()
    {
        nb0 = 1.0 + al * A;
        nb1 = -2.0 * c;
        nb2 = 1.0 - al * A;
        na0 = 1.0 + al / A;
        na1 = -2.0 * c;
        na2 = 1.0 - al / A;
    };

    switch (type)
    {
    case MFilterType::Peak:
        peak();
        break;
    case MFilterType::PeakAnalog:
    {
        // At A = 1 the gain differences below vanish and the band-edge formula becomes 0 / 0. The
        // plain peak is already flat there, so it takes over within about 0.0002 dB.
        if (std::fabs(A - 1.0) <= 1e-5)
        {
            peak();
            break;
        }
        // Digital parametric equalizer with prescribed Nyquist gain: DC gain
        // 1, peak gain G, Nyquist gain G1 of the analog prototype, band-edge
        // gain sqrt(G G1).
        constexpr double Eps = 1e-8;
        constexpr double Pi2 = 9.869604401089358;
        const double w = omega;
        const double G = A * A;
        const double Q = q;
        const double w2 = w * w;
        const double diff = (w2 - Pi2) * (w2 - Pi2);
        // Close to 1 for low centre frequencies and approaching G as omega nears pi.
        const double G1 = std::sqrt((diff + w2 * Pi2 * G / (Q * Q)) / (diff + w2 * Pi2 / (Q * Q * G)));
        // The squared band-edge gain. It lies between 1 and GG for boosts and cuts alike, so the
        // quotient under the root in halfBandwidth is positive.
        const double GB = G * G1;
        const double GG = G * G;
        const double d1 = std::fabs(GG - GB) + Eps;
        const double d2 = std::fabs(GG - 1.0) + Eps;
        const double d3 = std::fabs(GB - 1.0) + Eps;
        const double d4 = std::fabs(GG - G1);
        const double d5 = std::fabs(GG - G1 * G1) + Eps;
        const double d6 = std::fabs(GB - G1) + Eps;
        const double d7 = std::fabs(GB - G1 * G1) + Eps;
        const double tanHalf = std::tan(w / 2.0);
        const double W = tanHalf * tanHalf * std::sqrt(d5 / d2);
        const double halfBandwidth = (w / 2.0) * std::sqrt((GB - GG) / (1.0 - GB)) / (Q * A);
        const double D = (1.0 + W * std::sqrt(d3 / d7)) * std::tan(halfBandwidth);
        const double C = D * D * d7 - 2.0 * W * (d6 - std::sqrt(d3 * d7));
        const double E = 2.0 * W * (d4 + Eps - std::sqrt(d2 * d5));
        const double B = std::sqrt((GG * C + GB * E) / d1);
        const double P = std::sqrt((C + E) / d1);
        // The numerator and denominator sums are both 4W, giving gain 1 at DC; the alternating
        // sums are 4 G1 and 4, giving G1 at Nyquist.
        na0 = 1.0 + W + P;
        nb0 = G1 + W + B;
        nb1 = -2.0 * (G1 - W);
        nb2 = G1 + W - B;
        na1 = -2.0 * (1.0 - W);
        na2 = 1.0 + W - P;
        break;
    }
    case MFilterType::LowShelf:
    {
        const double beta = 2.0 * std::sqrt(A) * al;
        // Gain A squared at DC and 1 at Nyquist. The high shelf flips the sign of the cosine
        // terms, which swaps the two ends.
        nb0 = A * ((A + 1.0) - (A - 1.0) * c + beta);
        nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        nb2 = A * ((A + 1.0) - (A - 1.0) * c - beta);
        na0 = (A + 1.0) + (A - 1.0) * c + beta;
        na1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        na2 = (A + 1.0) + (A - 1.0) * c - beta;
        break;
    }
    case MFilterType::HighShelf:
    {
        const double beta = 2.0 * std::sqrt(A) * al;
        nb0 = A * ((A + 1.0) + (A - 1.0) * c + beta);
        nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        nb2 = A * ((A + 1.0) + (A - 1.0) * c - beta);
        na0 = (A + 1.0) - (A - 1.0) * c + beta;
        na1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        na2 = (A + 1.0) - (A - 1.0) * c - beta;
        break;
    }
    case MFilterType::LowPass:
        nb0 = (1.0 - c) / 2.0;
        nb1 = 1.0 - c;
        nb2 = (1.0 - c) / 2.0;
        na0 = 1.0 + al;
        na1 = -2.0 * c;
        na2 = 1.0 - al;
        break;
    case MFilterType::HighPass:
        nb0 = (1.0 + c) / 2.0;
        nb1 = -(1.0 + c);
        nb2 = (1.0 + c) / 2.0;
        na0 = 1.0 + al;
        na1 = -2.0 * c;
        na2 = 1.0 - al;
        break;
    case MFilterType::BandPass:
        nb0 = al;
        nb1 = 0.0;
        nb2 = -al;
        na0 = 1.0 + al;
        na1 = -2.0 * c;
        na2 = 1.0 - al;
        break;
    case MFilterType::Notch:
        // One minus the BandPass response: adding the two numerators gives the shared denominator.
        nb0 = 1.0;
        nb1 = -2.0 * c;
        nb2 = 1.0;
        na0 = 1.0 + al;
        na1 = -2.0 * c;
        na2 = 1.0 - al;
        break;
    default: // MFilterType::AllPass
        // The numerator is the denominator in reverse order, so only the phase changes.
        nb0 = 1.0 - al;
        nb1 = -2.0 * c;
        nb2 = 1.0 + al;
        na0 = 1.0 + al;
        na1 = -2.0 * c;
        na2 = 1.0 - al;
        break;
    }

    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    f1 = -na1 / na0;
    f2 = -na2 / na0;
}

MFilterOrder4* MFilter::InitializeFilterOrder4Optimization(MFilter& next, MFilterState& state, MFilterState& nextState)
{
    if (!changed && !next.changed && order4 != nullptr)
        return order4;
    if (order4 == nullptr)
    {
        order4 = new MFilterOrder4();
        state = MFilterState();
        nextState = MFilterState();
    }
    // Both sections' arrays are refreshed before the fused block is computed from the two
    // sections. A null pointer also counts as stale, since copying, moving or relocating a section
    // drops it without a redesign.
    if (arrays == nullptr || changed)
        MFilterUpdateArraysPtr(*this);
    if (next.arrays == nullptr || next.changed)
        MFilterUpdateArraysPtr(next);
    MFilterOrder4InitializePtr(*order4, *this, next);
    return order4;
}
