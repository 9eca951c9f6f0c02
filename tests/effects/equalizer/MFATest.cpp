// The automatic equalizer's filter fitting: the packed-FFT layout it builds
// on against a naive DFT, the complex division, the candidate set (count,
// Q series, shift limits, rebuilt only for a new rate), the degenerate
// inputs (zero curve, no bands, infinite values, Q below the smallest) and
// the recovery of one known band of each type from the curve it makes.

#include "equalizer/MFA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "runtime/MException.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MFATestFile
{

namespace
{
using Fit = MDynamicEqFA;
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr double Pi = 3.14159265358979323846;

// One fitter per rate for the whole file: building the 472 candidates is
// the costly part of a fit with the FFT-guided search.
Fit& Fitter(double rate)
{
    static Fit at48;
    static Fit at96;
    Fit& f = rate < 50000.0 ? at48 : at96;
    f.InitializeResponses(rate);
    return f;
}

std::string MessageText(MStringBase const& text)
{
    std::string bytes(static_cast<std::size_t>(text.GetLength()) + 1, '\0');
    text.GetASCII(bytes.data(), 1);
    bytes.resize(static_cast<std::size_t>(text.GetLength()));
    return bytes;
}

// The grid index nearest to a frequency.
int GridIndex(double frequency)
{
    return int(std::lround((std::log10(frequency) - std::log10(20.0)) * 1023.0 / 3.0));
}

std::vector<float> CurveOf(Fit& fit, int type, double gain, double frequency, double q)
{
    std::vector<double> r(1024);
    fit.BandResponseDb(type, gain, frequency, q, r.data());
    return std::vector<float>(r.begin(), r.end());
}

MStaticList<Fit::Result, 0> Fitted(Fit& fit, std::vector<float>& curve, double rate, int bands, char passNotch,
                                   MFAAlgorithm::Enum algorithm, double maxQ)
{
    MStaticList<Fit::Result, 0> results;
    fit.Process(curve.data(), rate, results, bands, passNotch, algorithm, maxQ);
    return results;
}
} // namespace

TEST(FFTPackedLayout, ForwardIsTwiceTheDftPackedAndInverseUndoesIt)
{
    constexpr int N = 64;
    MFFT<float> fft;
    fft.SetSize(N);
    std::vector<float> x(N);
    for (int n = 0; n < N; ++n)
        x[n] = float(std::sin(0.37 * n * n + 1.0) + 0.25 * n / N);
    std::vector<float> packed = x;
    fft.Forward(packed.data());
    for (int k = 0; k <= N / 2; ++k)
    {
        std::complex<double> X = 0;
        for (int n = 0; n < N; ++n)
            X += double(x[n]) * std::polar(1.0, -2.0 * Pi * k * n / N);
        if (k == 0)
        {
            EXPECT_NEAR(packed[0], 2.0 * X.real(), 1e-4);
        }
        else if (k == N / 2)
        {
            EXPECT_NEAR(packed[1], 2.0 * X.real(), 1e-4) << "Nyquist in the imaginary slot of bin 0";
        }
        else
        {
            EXPECT_NEAR(packed[2 * k], 2.0 * X.real(), 1e-4) << k;
            EXPECT_NEAR(packed[2 * k + 1], 2.0 * X.imag(), 1e-4) << k;
        }
    }
    for (float& v : packed)
        v *= 0.5f;
    fft.Inverse(packed.data());
    for (int n = 0; n < N; ++n)
        EXPECT_NEAR(packed[n], x[n], 1e-5);
}

TEST(FilterFitting, DescriptorDivisionMatchesTheClosedForm)
{
    // 1 / (c + j s) is e^(-j w); 1 / (c^2 - s^2 + 2 j s c) is e^(-2 j w).
    for (double w : {1e-4, 0.3, 1.5, 3.1})
    {
        const MComplexT<double> z1 = MComplexT<double>(1, 0) / MComplexT<double>(std::cos(w), std::sin(w));
        const MComplexT<double> z2 =
            MComplexT<double>(1, 0) /
            MComplexT<double>(std::cos(w) * std::cos(w) - std::sin(w) * std::sin(w), 2 * std::sin(w) * std::cos(w));
        EXPECT_NEAR(z1.re, std::cos(w), 1e-15);
        EXPECT_NEAR(z1.im, -std::sin(w), 1e-15);
        EXPECT_NEAR(z2.re, std::cos(2 * w), 1e-15);
        EXPECT_NEAR(z2.im, -std::sin(2 * w), 1e-15);
    }
}

TEST(FilterFitting, CandidatesFollowTheQSeriesOfEachType)
{
    Fit& fit = Fitter(48000.0);
    ASSERT_EQ(fit.GetResponseCount(), 472);
    // Per type: count, last Q.
    struct Row
    {
        int count;
        double lastQ;
    };
    const Row rows[14] = {{49, 9.7017}, {49, 9.7017}, {49, 9.7017}, {49, 9.7017},    {49, 9.7017},
                          {49, 9.7017}, {34, 2.3225}, {34, 2.3225}, {1, 0.70710678}, {1, 0.70710678},
                          {27, 1.1918}, {27, 1.1918}, {27, 1.1918}, {27, 1.1918}};
    int index = 0;
    for (int type = 0; type < 14; ++type)
    {
        const int first = index;
        while (index < fit.GetResponseCount() && fit.GetResponse(index).type == type)
            ++index;
        EXPECT_EQ(index - first, rows[type].count) << Type::Names[type];
        EXPECT_NEAR(fit.GetResponse(index - 1).q, rows[type].lastQ, 1e-4) << Type::Names[type];
        if (rows[type].count > 1)
        {
            EXPECT_NEAR(fit.GetResponse(first).q, 0.1, 1e-15);
        }
        for (int i = first + 1; i < index; ++i)
            EXPECT_GT(fit.GetResponse(i).q, fit.GetResponse(i - 1).q);
    }
    EXPECT_EQ(fit.GetResponse(0).hasGain, 1);
    EXPECT_EQ(fit.GetResponse(472 - 1).hasGain, 0) << "HighPass";
}

TEST(FilterFitting, ShiftLimitKeepsTheCentreBelowEightThousandQPlus200HzBelow50kHz)
{
    Fit& fit = Fitter(48000.0);
    for (int i = 0; i < fit.GetResponseCount(); ++i)
    {
        const auto& r = fit.GetResponse(i);
        const double expected = std::trunc(1024.0 / 3.0 * std::log10(8000.0 * r.q + 200.0) - 956.0849051866389);
        EXPECT_EQ(r.shiftLimit, int(std::clamp(expected, 0.0, 512.0))) << i;
    }
    // Q 0.1: 1000 Hz, a little less than 68 points above the reference
    // (632 Hz).
    EXPECT_EQ(fit.GetResponse(0).shiftLimit, 67);
    Fit& high = Fitter(96000.0);
    for (int i = 0; i < high.GetResponseCount(); ++i)
        EXPECT_EQ(high.GetResponse(i).shiftLimit, 512);
}

TEST(FilterFitting, CandidatesAreRebuiltOnlyForANewSampleRate)
{
    Fit fit;
    std::vector<float> curve(1024, 0.0f);
    const auto none = Fitted(fit, curve, 44100.0, 0, 1, MFAAlgorithm::Optimized, 20.0);
    EXPECT_EQ(none.GetCount(), 0) << "no bands asked, none given";
    EXPECT_EQ(fit.GetBuildCount(), 1) << "the candidates are still built";
    for (float v : curve)
        ASSERT_EQ(v, 0.0f);
    fit.InitializeResponses(44100.0 + 1e-11);
    EXPECT_EQ(fit.GetBuildCount(), 1);
    (void)Fitted(fit, curve, 44100.0, -3, 1, MFAAlgorithm::Default, 20.0);
    EXPECT_EQ(fit.GetBuildCount(), 1);
    fit.InitializeResponses(48000.0);
    EXPECT_EQ(fit.GetBuildCount(), 2);
    EXPECT_EQ(fit.GetResponseCount(), 472) << "no candidate of the old rate remains";
    EXPECT_EQ(fit.GetSampleRate(), 48000.0);
}

TEST(FilterFitting, ZeroCurveGivesAFlatPeakAtTheFirstPositionTried)
{
    struct Case
    {
        double rate;
        MFAAlgorithm::Enum algorithm;
        double frequency;
    };
    // maxQ 0 admits the Q 0.1 candidates alone (which hold the winner), so
    // the exhaustive search stays cheap.
    const Case cases[] = {{96000.0, MFAAlgorithm::Default, 20000.0},
                          {48000.0, MFAAlgorithm::Optimized, 20.0},
                          {96000.0, MFAAlgorithm::Optimized, 20.0}};
    for (const Case& c : cases)
    {
        std::vector<float> curve(1024, 0.0f);
        const auto results = Fitted(Fitter(c.rate), curve, c.rate, 1, 1, c.algorithm, 0.0);
        ASSERT_EQ(results.GetCount(), 1);
        EXPECT_EQ(results[0].type, Type::Peak);
        EXPECT_NEAR(results[0].q, 0.1, 1e-15) << "Q below 0.1 still admits 0.1";
        EXPECT_EQ(results[0].gain, 0.0);
        EXPECT_NEAR(results[0].frequency, c.frequency, c.frequency * 1e-6) << c.rate << " " << int(c.algorithm);
    }
}

TEST(FilterFitting, InfiniteCurveFailsAsInvalidSourceData)
{
    std::vector<float> curve(1024, 0.0f);
    curve[300] = INFINITY;
    MStaticList<Fit::Result, 0> results;
    try
    {
        Fitter(48000.0).Process(curve.data(), 48000.0, results, 2, 1, MFAAlgorithm::Optimized, 20.0);
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(MessageText(e.GetMessage()), "Invalid source data. Please perform analysis.");
    }
    EXPECT_EQ(results.GetCount(), 0);
}

TEST(FilterFitting, DefaultTiesKeepTheEarliestShiftAndNeverReachTheLowestPoint)
{
    // A curve that every shift of a flat-ended candidate matches equally
    // well: a constant. The earliest shift (highest position) must win.
    Fit& fit = Fitter(96000.0);
    const auto& peak = fit.GetResponse(0);
    std::vector<float> curve(1024, 0.0f);
    int position = -1;
    double scale = 0.0;
    fit.Correlate(peak, curve.data(), -1.0, 1.0, position, scale, 1);
    EXPECT_EQ(position, 512 + peak.shiftLimit);
    // A narrow peak at the very bottom: the search stops at position 1.
    const auto narrow = CurveOf(fit, Type::Peak, -24.0, 20.0, 9.7);
    fit.Correlate(fit.GetResponse(48), narrow.data(), -1.0, 1.0, position, scale, 1);
    EXPECT_EQ(position, 1);
}

struct Band
{
    int type;
    double gain;
    double frequency;
    double q;
    MFAAlgorithm::Enum algorithm;
};

// Recovery of one band from the exact curve it makes, snapped to the grid
// and to a candidate's Q: within one grid step, 0.2 dB and one step of
// the Q series. The gains are
// the candidates' +-24 dB (a dB response scales with the gain only for the
// designs that mirror a cut) and the frequencies stay where warping
// towards half the rate leaves the shapes alike. The FFT-guided search is
// tried on the bell shapes; the step shapes (shelves, slopes, passes) make
// a plateau of its cross-correlation, which is why only the exhaustive
// search is held to them. The largest Q admitted is the band's own, so that
// the search stays small.
TEST(FilterFitting, RecoversOneBandOfEachTypeFromItsCurve)
{
    using A = MFAAlgorithm;
    const Band bands[] = {
        {Type::Peak, -24.0, 1000.0, 1.0, A::Optimized},       {Type::Peak, 24.0, 1500.0, 2.0, A::Optimized},
        {Type::Peak, -24.0, 250.0, 0.5, A::Default},          {Type::PeakAnalog, -24.0, 400.0, 0.7, A::Default},
        {Type::BandShelfHO, -24.0, 800.0, 1.0, A::Optimized}, {Type::BandShelfOrderHO, -24.0, 1000.0, 2.0, A::Default},
        {Type::LowShelfHO, -24.0, 300.0, 0.7, A::Default},    {Type::HighShelfHO, -24.0, 1500.0, 0.7, A::Default},
        {Type::LowShelf, -24.0, 200.0, 0.7, A::Default},      {Type::HighShelf, -24.0, 1200.0, 0.7, A::Default},
        {Type::LowSlope, -24.0, 632.5, 0.7071, A::Default},   {Type::HighSlope, 24.0, 632.5, 0.7071, A::Default},
        {Type::BandPass, 0.0, 700.0, 0.7, A::Default},        {Type::Notch, 0.0, 2000.0, 0.5, A::Optimized},
        {Type::LowPass, 0.0, 700.0, 0.7, A::Default},         {Type::HighPass, 0.0, 500.0, 0.7, A::Default},
    };
    for (const Band& b : bands)
    {
        // The passes' stop bands fall steeply near half the rate, where a
        // shifted shape no longer matches; they are fitted at 96 kHz.
        const double rate = b.gain == 0.0 ? 96000.0 : 48000.0;
        Fit& fit = Fitter(rate);
        const int k = GridIndex(b.frequency);
        const double f = double(fit.GetFrequencies()[k]);
        double q = 0.1;
        for (int i = 0; i < fit.GetResponseCount(); ++i)
            if (fit.GetResponse(i).type == b.type && std::fabs(fit.GetResponse(i).q - b.q) < std::fabs(q - b.q))
                q = fit.GetResponse(i).q;
        auto curve = CurveOf(fit, b.type, b.gain, f, q);
        const auto results = Fitted(fit, curve, rate, 1, 1, b.algorithm, q);
        ASSERT_EQ(results.GetCount(), 1);
        const auto& r = results[0];
        const std::string what = std::string(Type::Names[b.type]) + " at " + std::to_string(b.frequency) + " Hz";
        // A bell of one design may be matched by the other one's.
        const bool bell = b.type == Type::Peak || b.type == Type::PeakAnalog;
        EXPECT_TRUE(r.type == b.type || (bell && (r.type == Type::Peak || r.type == Type::PeakAnalog))) << what;
        EXPECT_LE(std::abs(GridIndex(r.frequency) - k), 1) << what << ": " << r.frequency;
        EXPECT_NEAR(r.gain, b.gain, 0.2) << what;
        EXPECT_NEAR(r.q, q, 0.11 * q) << what << ": Q within one step of the series";
    }
}

// The curve spectrum's product with a candidate's is a cross-correlation
// (the candidate's spectrum conjugated), whose peak index is the position
// itself: a bell below or above the reference point is found where it is,
// not one step off (a plain product, a convolution, puts the peak at index
// 1024 + position and mirrors asymmetric shapes).
TEST(FilterFitting, OptimizedFindsABellOnEitherSideOfTheReference)
{
    const double rate = 48000.0;
    Fit& fit = Fitter(rate);
    for (double frequency : {200.0, 2000.0})
    {
        const int k = GridIndex(frequency);
        auto curve = CurveOf(fit, Type::Peak, -24.0, double(fit.GetFrequencies()[k]), fit.GetResponse(24).q);
        const auto results = Fitted(fit, curve, rate, 1, 1, MFAAlgorithm::Optimized, 20.0);
        ASSERT_EQ(results.GetCount(), 1);
        EXPECT_LE(std::abs(GridIndex(results[0].frequency) - k), 1) << frequency << ": " << results[0].frequency;
    }
}

} // namespace MFATestFile
