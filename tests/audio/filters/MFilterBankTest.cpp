#include "filters/MFilterBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "AudioTestSupport.h"
#include "FilterTestSupport.h"
#include "kernels/MFilterRunners.h"

namespace
{
struct FilterBankFixture
{
    int type;
    double gain, frequency, sampleRate, q, widthRatio, order;
    int difference, complement, sections;
    double magnitude[13]; // linear, at FixtureFrequencies; 0 below -100 dB
};

#include "MFilterBankFixtures.inc"

constexpr double Pi = 3.141592653589793;
constexpr double Q2 = 0.7071067811865476;

// The Butterworth Q values of record k, from their closed form.
double ButterworthQ(int k, int j)
{
    return 1.0 / (2.0 * std::sin((2 * j + 1) * Pi / (4.0 * (k + 1))));
}

// The bank run on its own over one buffer with a constant band gain.
std::vector<float> RunDynamic(MFilterBank& bank, std::vector<float> x, double gainDb, double saturation = 0.0)
{
    MFilterBank::State state;
    const int n = static_cast<int>(x.size());
    std::vector<float> gains(x.size(), static_cast<float>(gainDb));
    std::vector<float> scratch(x.size());
    float* in = x.data();
    float* out = x.data();
    bank.ProcessSamplesDynamic(&state, &in, &out, n, 1, gains.data(), scratch.data(), saturation);
    return x;
}

// The sections in use with their fixed coefficients, through the
// framework's single-section runner.
std::vector<float> RunStatic(MFilterBank& bank, std::vector<float> x)
{
    for (int k = 0; k < bank.GetCount(); ++k)
    {
        MFilterState s;
        MFilterProcessSamplesFloatPtr(bank.filters[k], s, x.data(), x.data(), static_cast<int>(x.size()));
    }
    return x;
}

std::vector<float> Impulse(int n)
{
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    x[0] = 1.0f;
    return x;
}

std::vector<float> Noise(int n, unsigned seed, double amplitude)
{
    std::vector<double> d = FilterTest::Noise(n, seed);
    std::vector<float> x(d.size());
    for (size_t i = 0; i < d.size(); ++i)
        x[i] = static_cast<float>(amplitude * d[i]);
    return x;
}

// The section's recursion coefficients by the cookbook formulas, from its
// type, stored frequency, sample rate and Q, for the amplitude A.
struct Coefficients
{
    double b0, b1, b2, a1, a2; // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2
};

Coefficients Design(int type, double A, double frequency, double sampleRate, double q)
{
    const double w = 2.0 * Pi * frequency / sampleRate;
    const double c = std::cos(w), al = std::sin(w) / (2.0 * q), sa = 2.0 * std::sqrt(A) * al;
    double b0, b1, b2, a0, a1, a2;
    switch (type)
    {
    case MFilterType::Peak:
        b0 = 1 + al * A, b1 = -2 * c, b2 = 1 - al * A, a0 = 1 + al / A, a1 = -2 * c, a2 = 1 - al / A;
        break;
    case MFilterType::LowShelf:
        b0 = A * ((A + 1) - (A - 1) * c + sa), b1 = 2 * A * ((A - 1) - (A + 1) * c),
        b2 = A * ((A + 1) - (A - 1) * c - sa);
        a0 = (A + 1) + (A - 1) * c + sa, a1 = -2 * ((A - 1) + (A + 1) * c), a2 = (A + 1) + (A - 1) * c - sa;
        break;
    case MFilterType::HighShelf:
        b0 = A * ((A + 1) + (A - 1) * c + sa), b1 = -2 * A * ((A - 1) + (A + 1) * c),
        b2 = A * ((A + 1) + (A - 1) * c - sa);
        a0 = (A + 1) - (A - 1) * c + sa, a1 = 2 * ((A - 1) - (A + 1) * c), a2 = (A + 1) - (A - 1) * c - sa;
        break;
    case MFilterType::LowPass:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + al, a1 = -2 * c, a2 = 1 - al;
        break;
    default: // HighPass
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + al, a1 = -2 * c, a2 = 1 - al;
        break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The soft curve of the saturating feedback, from its polynomial.
double SoftCurve(double y)
{
    const double a = std::fabs(y);
    const double s = a < 2.65 ? 0.9987566805102688 * a + 0.04239076087833382 * a * a - 0.5168815521901706 * a * a * a +
                                    0.3059115174837643 * a * a * a * a - 0.07531478194505326 * a * a * a * a * a +
                                    0.006991251452063807 * a * a * a * a * a * a
                              : 0.9461024711289657 + 0.016643047382363805 * a;
    return y < 0 ? -s : s;
}

// The bank's cascade in double, every gain section redesigned on every
// sample for the amplitude 10^(w g / 40), w the weight of the last section
// that carries one, formed in single precision as the bank defines it (the
// direct form's sensitivity at low frequencies would turn the last bit of
// another rounding into differences of 1e-5); each section's output rounded
// to float as the channel buffers hold it; the fed-back output pulled towards
// the soft curve by amount.
std::vector<double> Reference(const MFilterBank& bank, const std::vector<float>& x, const std::vector<float>& gains,
                              double amount)
{
    std::vector<double> y(x.begin(), x.end());
    double weight = 0.0;
    for (int k = 0; k < bank.GetCount(); ++k)
    {
        const MFilter& f = bank.filters[k];
        if (bank.weights[k] != 0.0)
            weight = bank.weights[k];
        const float exponent = static_cast<float>(static_cast<float>(weight * 0.5) * std::log(10.0) / 20.0);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        Coefficients fixed = Design(f.type, 1.0, f.frequency, f.sampleRate, f.q);
        for (size_t i = 0; i < y.size(); ++i)
        {
            const Coefficients c = MFilterType::HasGain(f.type)
                                       ? Design(f.type, std::exp(gains[i] * exponent), f.frequency, f.sampleRate, f.q)
                                       : fixed;
            const double v = y[i];
            const double out = c.b0 * v + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = MFilterType::HasGain(f.type) && amount > 0 ? out + amount * (SoftCurve(out) - out) : out;
            // Sections hand on their output through the float channel buffers.
            y[i] = static_cast<float>(out);
        }
    }
    return y;
}
} // namespace

TEST(FilterBankType, GainAndFittingTables)
{
    const bool hasGain[MFilterBankType::Count] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
    const double maxQ[MFilterBankType::Count] = {10, 10, 10,  10,  10,  10,  1,   1,   10,
                                                 10, 10, 2.5, 2.5, 1.2, 1.2, 1.2, 1.2, 1.2};
    for (int t = 0; t < MFilterBankType::Count; ++t)
    {
        EXPECT_EQ(hasGain[t], MFilterBankType::HasGain(t)) << t;
        EXPECT_EQ(maxQ[t], MFilterBankType::GetMaxQForMFA(t)) << t;
    }
    EXPECT_FALSE(MFilterBankType::HasGain(-1));
    EXPECT_FALSE(MFilterBankType::HasGain(18));
}

// Every shape, order and frequency of the model at 44.1, 48 and 96 kHz:
// the bank's impulse response (the dynamic loop at the band's gain, or for
// the difference set-ups the fixed sections) has the model's magnitude.
TEST(FilterBank, ImpulseResponsesMatchTheModelOfTheRules)
{
    constexpr int Length = 1 << 16;
    for (const FilterBankFixture& c : FilterBankFixtures)
    {
        MFilterBank bank;
        std::vector<float> h;
        if (c.difference)
        {
            bank.InitializeDifference(c.type, c.gain, c.frequency, c.sampleRate, c.q, c.widthRatio, c.order,
                                      c.complement != 0);
            h = RunStatic(bank, Impulse(Length));
        }
        else
        {
            bank.Initialize(c.type, c.gain, c.frequency, c.sampleRate, c.q, c.widthRatio, c.order);
            h = RunDynamic(bank, Impulse(Length), c.gain);
        }
        const auto where = testing::Message() << "type " << c.type << " gain " << c.gain << " at " << c.frequency
                                              << " Hz, rate " << c.sampleRate << (c.difference ? " difference" : "");
        ASSERT_EQ(c.sections, bank.GetCount()) << where;
        for (int i = 0; i < 13; ++i)
        {
            const double actual = AudioTest::TransformMagnitudeDb(h, FixtureFrequencies[i], c.sampleRate);
            const double expected = c.magnitude[i] > 0.0 ? 20.0 * std::log10(c.magnitude[i]) : -200.0;
            if (expected > -80.0)
                EXPECT_NEAR(expected, actual, 0.05) << where << ", " << FixtureFrequencies[i] << " Hz";
            else
                EXPECT_LT(actual, -60.0) << where << ", " << FixtureFrequencies[i] << " Hz";
        }
    }
}

// The fractional-order cascade: which Butterworth records it uses, with
// which gains and weights, and orders outside the table kept inside it.
TEST(FilterBank, OrderRulesPickRecordsAndBlends)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double order;
        MFilterType::Enum filterType;
        std::vector<int> records;    // the records in order
        std::vector<double> gains;   // the gain of each record's sections
        std::vector<double> weights; // the weight of each record's first section
        double singleQ;              // the Q of the one section below order 1 (else 0)
    };
    const Case cases[] = {
        {3.0, MFilterType::LowShelf, {2}, {2.0}, {1.0 / 3.0}, 0},
        {2.5, MFilterType::LowShelf, {1, 2}, {1.5, 1.0}, {0.25, 0.5 / 3.0}, 0},
        {0.5, MFilterType::LowShelf, {}, {6.0}, {1.0}, 0.5435533905932738},
        {0.0, MFilterType::HighShelf, {}, {6.0}, {1.0}, 0.38},
        {9.5, MFilterType::HighShelf, {8, 9}, {0.3333333333333333, 0.3}, {0.5 / 9.0, 0.05}, 0},
        {10.5, MFilterType::LowShelf, {9}, {0.6}, {0.1}, 0},
        {10.0, MFilterType::LowShelf, {9}, {0.6}, {0.1}, 0},
        {1.000001, MFilterType::LowShelf, {0}, {6.0}, {1.0}, 0},
        // Orders past the table are kept at its end, below 0 at its start.
        {16.0, MFilterType::LowShelf, {9}, {0.6}, {0.1}, 0},
        {1e300, MFilterType::LowShelf, {9}, {0.6}, {0.1}, 0},
        {-3.0, MFilterType::LowShelf, {}, {6.0}, {1.0}, 0.38},
        {nan, MFilterType::LowShelf, {}, {6.0}, {1.0}, 0.38},
        // Types without gain never blend and carry no gain or weight.
        {2.5, MFilterType::LowPass, {1}, {0.0}, {0.0}, 0},
        {3.7, MFilterType::HighPass, {2}, {0.0}, {0.0}, 0},
    };
    for (const Case& c : cases)
    {
        MFilterBank bank;
        bank.Reserve();
        bank.InitializeFilters(c.filterType, 6.0, 1000.0, 48000.0, c.order, 1.0);
        const auto where = testing::Message() << "order " << c.order << " type " << c.filterType;
        if (c.records.empty())
        {
            ASSERT_EQ(1, bank.GetCount()) << where;
            EXPECT_NEAR(c.singleQ, bank.filters[0].q, 1e-12) << where;
            EXPECT_NEAR(c.gains[0], bank.filters[0].gain, 1e-12) << where;
            EXPECT_EQ(c.weights[0], bank.weights[0]) << where;
            continue;
        }
        int k = 0;
        for (size_t r = 0; r < c.records.size(); ++r)
            for (int j = 0; j <= c.records[r]; ++j, ++k)
            {
                ASSERT_LT(k, bank.GetCount()) << where;
                const MFilter& f = bank.filters[k];
                EXPECT_EQ(c.filterType, f.type) << where;
                EXPECT_NEAR(ButterworthQ(c.records[r], j), f.q, 1e-9) << where << " record " << c.records[r];
                if (MFilterType::HasGain(c.filterType))
                {
                    EXPECT_NEAR(c.gains[r], f.gain, 1e-12) << where;
                }
                EXPECT_NEAR(j == 0 ? c.weights[r] : 0.0, bank.weights[k], 1e-15) << where;
            }
        EXPECT_EQ(k, bank.GetCount()) << where;
    }
}

// The Butterworth-ordered passes and all-passes round their order to a
// record and keep it inside the table; the first section's Q is scaled.
TEST(FilterBank, PassOrdersRoundToARecordInsideTheTable)
{
    struct Case
    {
        int type;
        double order;
        int record;
    };
    const Case cases[] = {{MFilterBankType::LowPass, 5.0, 5},   {MFilterBankType::HighPass, 4.4, 4},
                          {MFilterBankType::AllPass, 2.5, 3},   {MFilterBankType::LowPass, 16.0, 9},
                          {MFilterBankType::HighPass, -2.0, 0}, {MFilterBankType::AllPass, 1e12, 9}};
    for (const Case& c : cases)
    {
        MFilterBank bank;
        bank.Initialize(c.type, 0.0, 2000.0, 48000.0, 1.5, 0.5, c.order);
        ASSERT_EQ(c.record + 1, bank.GetCount()) << c.type << " " << c.order;
        EXPECT_NEAR(1.5 * ButterworthQ(c.record, 0), bank.filters[0].q, 1e-9);
        for (int j = 1; j <= c.record; ++j)
        {
            EXPECT_NEAR(ButterworthQ(c.record, j), bank.filters[j].q, 1e-9);
            EXPECT_EQ(0.0, bank.weights[j]);
        }
        EXPECT_EQ(1.0, bank.weights[0]);
    }
}

// Slopes: how many shelves, from where, carrying which weight, and when the
// correction to the band's gain at 20 Hz or 20 kHz is made.
TEST(FilterBank, SlopeRulesAndTheirCorrection)
{
    struct Case
    {
        int type;
        double gain, frequency, sampleRate;
        int sections;
        double start;   // frequency of the first shelf
        bool corrected; // the weight differs from the octave spread's k
    };
    const Case cases[] = {
        {MFilterBankType::LowSlope, 6.0, 1000.0, 48000.0, 8, 7.8125, false},
        {MFilterBankType::LowSlope, 6.0, 41.0, 48000.0, 4, 5.125, false},
        {MFilterBankType::LowSlope, 6.0, 30.0, 48000.0, 3, 7.5, true},
        {MFilterBankType::LowSlope, 0.0, 30.0, 48000.0, 3, 7.5, false}, // |M| below 1e-10
        {MFilterBankType::HighSlope, 6.0, 1000.0, 48000.0, 5, 1000.0, false},
        {MFilterBankType::HighSlope, 6.0, 9999.0, 96000.0, 3, 9999.0, false},
        {MFilterBankType::HighSlope, 6.0, 10500.0, 48000.0, 2, 10500.0, true},
        {MFilterBankType::HighSlope, 6.0, 11025.0, 44100.0, 1, 11025.0, false},
        {MFilterBankType::HighSlope, 6.0, 22000.0, 96000.0, 1, 22000.0, false},
        {MFilterBankType::HighSlope, 6.0, 21999.0, 96000.0, 2, 21999.0, true},
    };
    for (const Case& c : cases)
    {
        MFilterBank bank;
        bank.Initialize(c.type, c.gain, c.frequency, c.sampleRate, 1.0, 0.5, 5.0);
        const auto where = testing::Message() << "type " << c.type << " at " << c.frequency << " Hz, " << c.sampleRate;
        ASSERT_EQ(c.sections, bank.GetCount()) << where;
        const MFilterType::Enum shelf =
            c.type == MFilterBankType::LowSlope ? MFilterType::LowShelf : MFilterType::HighShelf;
        for (int k = 0; k < bank.GetCount(); ++k)
        {
            EXPECT_EQ(shelf, bank.filters[k].type) << where;
            EXPECT_NEAR(c.start * std::ldexp(1.0, k), bank.filters[k].frequency, 1e-9) << where;
            EXPECT_NEAR(Q2, bank.filters[k].q, 1e-15) << where;
            if (k > 0)
            {
                EXPECT_EQ(0.0, bank.weights[k]) << where;
            }
        }
        if (c.sections == 1 && c.type == MFilterBankType::HighSlope)
        {
            EXPECT_EQ(1.0, bank.weights[0]) << where;
            EXPECT_NEAR(c.gain, bank.filters[0].gain, 1e-12) << where;
            continue;
        }
        const double k = c.type == MFilterBankType::LowSlope
                             ? 1.0 / (std::log2(c.frequency) - std::log2(10.0 * std::sqrt(2.0)))
                             : 1.0 / (std::log2(20000.0 * std::sqrt(2.0)) - std::log2(c.frequency));
        if (!c.corrected)
        {
            EXPECT_NEAR(k, bank.weights[0], 1e-12) << where;
            EXPECT_NEAR(k * c.gain, bank.filters[0].gain, 1e-12) << where;
            continue;
        }
        // The correction scales the spread by gain / M, M the uncorrected
        // cascade's magnitude at the reference frequency.
        MFilterBank spread;
        spread.Reserve();
        spread.InitializeHarmonics(shelf, k * c.gain, k, c.start, c.sampleRate, c.sections);
        std::complex<double> product = 1.0;
        const double at = c.type == MFilterBankType::LowSlope ? 20.0 : 20000.0;
        for (int j = 0; j < spread.GetCount(); ++j)
            product *= FilterTest::Response(spread.filters[j], 2.0 * Pi * at / c.sampleRate);
        const double m = 20.0 * std::log10(std::abs(product));
        EXPECT_NEAR(k * c.gain / m, bank.weights[0], 1e-9) << where;
        EXPECT_NEAR(c.gain * k * c.gain / m, bank.filters[0].gain, 1e-9) << where;
    }
}

TEST(FilterBank, HarmonicsStopBelowHalfTheSampleRate)
{
    MFilterBank bank;
    bank.Reserve();
    bank.InitializeHarmonics(MFilterType::LowShelf, 2.0, 0.5, 1000.0, 48000.0, 10);
    ASSERT_EQ(5, bank.GetCount()); // 1, 2, 4, 8, 16 kHz; the next octave reaches 24 kHz
    EXPECT_EQ(0.5, bank.weights[0]);
    EXPECT_EQ(0.0, bank.weights[4]);
    bank.InitializeHarmonics(MFilterType::LowShelf, 2.0, 0.5, 0.001, 48000.0, 1000);
    EXPECT_EQ(MFilterBank::MaxHarmonics, bank.GetCount());
}

// A flat peak still builds its section; its auto-listen form is boosted by
// 6.02 dB and turned into H - 1, so it plays the band region at unity gain.
TEST(FilterBank, FlatPeakKeepsOneSectionAndListensAtUnity)
{
    MFilterBank bank;
    bank.Initialize(MFilterBankType::Peak, 0.0, 1000.0, 48000.0, 1.0, 0.5, 5.0);
    ASSERT_EQ(1, bank.GetCount());
    EXPECT_EQ(1.0, bank.weights[0]);
    bank.InitializeDifference(MFilterBankType::Peak, 0.0, 1000.0, 48000.0, 1.0, 0.5, 5.0, true);
    ASSERT_EQ(1, bank.GetCount());
    EXPECT_NEAR(6.02059991327, bank.filters[0].gain, 1e-12);
    EXPECT_NEAR(1.0, std::abs(FilterTest::Response(bank.filters[0], 2.0 * Pi * 1000.0 / 48000.0)), 1e-9);
    EXPECT_LT(std::abs(FilterTest::Response(bank.filters[0], 2.0 * Pi * 20.0 / 48000.0)), 0.02);
}

// The band shelf's upper cascade undoes the lower one's gain: its weight
// and gain are the negated ones.
TEST(FilterBank, BandShelfCascadesCarryOppositeWeights)
{
    MFilterBank bank;
    bank.Initialize(MFilterBankType::BandShelfOrderHO, 6.0, 1000.0, 48000.0, 1.0, 0.5, 2.0);
    ASSERT_EQ(4, bank.GetCount());
    EXPECT_EQ(0.5, bank.weights[0]);
    EXPECT_NEAR(3.0, bank.filters[0].gain, 1e-12);
    EXPECT_EQ(-0.5, bank.weights[2]);
    EXPECT_NEAR(-3.0, bank.filters[2].gain, 1e-12);
    const double m = std::pow(8.0, 0.5) + 0.1;
    EXPECT_NEAR(1000.0 / m, bank.filters[0].frequency, 1e-9);
    EXPECT_NEAR(1000.0 * m, bank.filters[2].frequency, 1e-9);
}

TEST(FilterBank, UnknownTypeBuildsNothingAndLeavesTheBlockUntouched)
{
    MFilterBank bank;
    bank.Initialize(42, 6.0, 1000.0, 48000.0, 1.0, 0.5, 5.0);
    EXPECT_EQ(0, bank.GetCount());
    const std::vector<float> x = Noise(64, 3, 0.5);
    EXPECT_EQ(x, RunDynamic(bank, x, 6.0, 1.0));
    // Also when the output is another buffer.
    std::vector<float> in = x, out(x.size(), 0.0f), gains(x.size(), 0.0f), scratch(x.size());
    float* pin = in.data();
    float* pout = out.data();
    MFilterBank::State state;
    bank.ProcessSamplesDynamic(&state, &pin, &pout, 64, 1, gains.data(), scratch.data(), 0.0);
    EXPECT_EQ(x, out);
}

// With a constant band gain the per-sample redesign gives the bank that was
// set up at that gain (set up here at another gain, so the weights carry
// it), within float rounding.
TEST(FilterBank, ConstantGainEqualsTheStaticBankAtThatGain)
{
    struct Case
    {
        int type;
        double frequency, q, widthRatio, order;
    };
    const Case cases[] = {
        {MFilterBankType::Peak, 1000.0, 2.0, 0.5, 5.0},       {MFilterBankType::PeakAnalog, 3000.0, 1.0, 0.5, 5.0},
        {MFilterBankType::BandShelfHO, 800.0, 1.0, 0.4, 5.0}, {MFilterBankType::BandShelfOrderHO, 800.0, 1.0, 0.3, 3.5},
        {MFilterBankType::LowShelfHO, 200.0, 1.0, 0.35, 5.0}, {MFilterBankType::HighShelfHO, 4000.0, 1.0, 0.5, 5.0},
        {MFilterBankType::LowSlope, 500.0, 1.0, 0.5, 5.0},    {MFilterBankType::HighSlope, 2000.0, 1.0, 0.5, 5.0},
        {MFilterBankType::LowShelf, 300.0, 0.7, 0.5, 5.0},    {MFilterBankType::HighShelf, 6000.0, 1.5, 0.5, 5.0},
        {MFilterBankType::LowPass, 5000.0, 1.0, 0.5, 3.0},    {MFilterBankType::BandPassHO, 1000.0, 1.0, 0.5, 2.0},
    };
    const std::vector<float> x = Noise(2048, 11, 0.5);
    for (const Case& c : cases)
        for (double gain : {-9.0, 7.5})
        {
            MFilterBank atGain, elsewhere;
            atGain.Initialize(c.type, gain, c.frequency, 48000.0, c.q, c.widthRatio, c.order);
            elsewhere.Initialize(c.type, 3.0, c.frequency, 48000.0, c.q, c.widthRatio, c.order);
            const std::vector<float> expected = RunStatic(atGain, x);
            const std::vector<float> actual = RunDynamic(elsewhere, x, gain);
            double worst = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
                worst = std::max(worst, std::fabs(static_cast<double>(expected[i]) - actual[i]));
            EXPECT_LT(worst, 1e-6) << "type " << c.type << " gain " << gain;
        }
}

// A gain ramped across two blocks against the test's own loop, which
// redesigns every section on every sample in double; without saturation and
// with the fed-back value fully on the soft curve.
TEST(FilterBank, RampedGainMatchesAPerSampleRedesign)
{
    struct Case
    {
        int type;
        double frequency, q, widthRatio, order;
    };
    const Case cases[] = {{MFilterBankType::Peak, 1000.0, 3.0, 0.5, 5.0},
                          {MFilterBankType::LowShelfHO, 300.0, 1.0, 0.3, 5.0},
                          {MFilterBankType::BandShelfOrderHO, 1500.0, 1.0, 0.4, 2.5},
                          {MFilterBankType::HighSlope, 3000.0, 1.0, 0.5, 5.0},
                          {MFilterBankType::HighShelf, 8000.0, 0.8, 0.5, 5.0}};
    constexpr int Block = 1500;
    for (double amount : {0.0, 1.0})
        for (const Case& c : cases)
        {
            MFilterBank bank;
            bank.Initialize(c.type, 0.0, c.frequency, 48000.0, c.q, c.widthRatio, c.order);
            const std::vector<float> x = Noise(2 * Block, 5, amount > 0 ? 1.5 : 0.5);
            std::vector<float> gains(x.size());
            for (size_t i = 0; i < gains.size(); ++i)
                gains[i] =
                    static_cast<float>(-12.0 + 24.0 * static_cast<double>(i) / static_cast<double>(gains.size()));
            const std::vector<double> expected = Reference(bank, x, gains, amount);

            std::vector<float> y = x, scratch(Block);
            MFilterBank::State state;
            for (int b = 0; b < 2; ++b)
            {
                float* in = y.data() + b * Block;
                float* out = in;
                bank.ProcessSamplesDynamic(&state, &in, &out, Block, 1, gains.data() + b * Block, scratch.data(),
                                           amount);
            }
            double worst = 0.0, linearDistance = 0.0;
            const std::vector<double> linear = Reference(bank, x, gains, 0.0);
            for (size_t i = 0; i < y.size(); ++i)
            {
                worst = std::max(worst, std::fabs(expected[i] - y[i]));
                linearDistance = std::max(linearDistance, std::fabs(linear[i] - y[i]));
            }
            EXPECT_LT(worst, 1e-5) << "type " << c.type << " saturation " << amount;
            if (amount > 0)
            {
                EXPECT_GT(linearDistance, 1e-2) << "the curve is reached, type " << c.type;
            }
        }
}

// Below 1e-8 the amount counts as none: the output is the linear biquad's.
TEST(FilterBank, TinySaturationIsTheLinearBiquad)
{
    MFilterBank bank;
    bank.Initialize(MFilterBankType::Peak, 12.0, 500.0, 48000.0, 4.0, 0.5, 5.0);
    const std::vector<float> x = Noise(1024, 9, 1.5);
    MFilterBank other = bank;
    EXPECT_EQ(RunDynamic(bank, x, 12.0, 0.0), RunDynamic(other, x, 12.0, 5e-9));
}

// Mono, stereo and the looped channel counts run the same recursion.
TEST(FilterBank, EveryChannelCountFiltersEachChannelAlike)
{
    MFilterBank bank;
    bank.Initialize(MFilterBankType::BandShelfOrderHO, 6.0, 1000.0, 48000.0, 1.0, 0.5, 1.5);
    constexpr int N = 700;
    std::vector<float> gains(N);
    for (int i = 0; i < N; ++i)
        gains[size_t(i)] = static_cast<float>(std::sin(0.01 * i) * 9.0);
    std::vector<float> scratch(N);
    for (double amount : {0.0, 0.7})
    {
        std::vector<std::vector<float>> alone;
        for (int c = 0; c < 3; ++c)
        {
            std::vector<float> x = Noise(N, 20 + c, 1.2);
            MFilterBank::State s;
            float* p = x.data();
            float* q = p;
            bank.ProcessSamplesDynamic(&s, &p, &q, N, 1, gains.data(), scratch.data(), amount);
            alone.push_back(x);
        }
        for (int channels : {2, 3})
        {
            std::vector<std::vector<float>> x;
            std::vector<float*> in, out;
            for (int c = 0; c < channels; ++c)
                x.push_back(Noise(N, 20 + c, 1.2));
            for (auto& v : x)
            {
                in.push_back(v.data());
                out.push_back(v.data());
            }
            std::vector<MFilterBank::State> states(static_cast<size_t>(channels));
            bank.ProcessSamplesDynamic(states.data(), in.data(), out.data(), N, channels, gains.data(), scratch.data(),
                                       amount);
            for (int c = 0; c < channels; ++c)
                EXPECT_EQ(alone[size_t(c)], x[size_t(c)]) << channels << " channels, channel " << c;
        }
    }
}

// A re-tuned bank with the same number of sections carries on from its
// memories; one of another size starts from silence.
TEST(FilterBank, RebuildKeepsStatesOnlyForTheSameSectionCount)
{
    MFilterBank bank;
    bank.Initialize(MFilterBankType::LowShelfHO, 6.0, 300.0, 48000.0, 1.0, 0.5, 5.0); // order 2.5: 5 sections
    ASSERT_EQ(5, bank.GetCount());
    MFilterBank::State state;
    std::vector<float> x = Noise(256, 4, 0.5), gains(256, 6.0f), scratch(256);
    float* p = x.data();
    float* q = p;
    bank.ProcessSamplesDynamic(&state, &p, &q, 256, 1, gains.data(), scratch.data(), 0.0);
    std::vector<MFilterState> before(state.filters.GetData(), state.filters.GetData() + 5);
    EXPECT_NE(0.0, before[0].y1);

    bank.Initialize(MFilterBankType::LowShelfHO, 6.0, 450.0, 48000.0, 1.0, 0.5, 5.0);
    bank.InitializeState(state);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(before[size_t(k)].y1, state.filters[k].y1);
        EXPECT_EQ(before[size_t(k)].x2, state.filters[k].x2);
    }

    bank.Initialize(MFilterBankType::LowShelfHO, 6.0, 450.0, 48000.0, 1.0, 0.0, 5.0); // order 10: 10 sections
    ASSERT_EQ(10, bank.GetCount());
    bank.InitializeState(state);
    EXPECT_EQ(10, state.count);
    ASSERT_GE(state.filters.GetCount(), 10);
    for (int k = 0; k < state.filters.GetCount(); ++k)
    {
        EXPECT_EQ(0.0, state.filters[k].y1);
        EXPECT_EQ(0.0, state.filters[k].x1);
    }
}

TEST(FilterBank, CopyKeepsTheSectionsInUse)
{
    MFilterBank bank;
    bank.Initialize(MFilterBankType::HighSlope, -4.0, 1500.0, 44100.0, 1.0, 0.5, 5.0);
    MFilterBank copy(bank);
    ASSERT_EQ(bank.GetCount(), copy.GetCount());
    EXPECT_EQ(bank.type, copy.type);
    for (int k = 0; k < bank.GetCount(); ++k)
    {
        EXPECT_EQ(bank.filters[k].b0, copy.filters[k].b0);
        EXPECT_EQ(bank.filters[k].f2, copy.filters[k].f2);
        EXPECT_EQ(bank.weights[k], copy.weights[k]);
    }
    EXPECT_GE(copy.filters.GetCount(), MFilterBank::MaxSections);
    MFilterBank other;
    other = bank;
    const std::vector<float> x = Noise(300, 8, 0.5);
    EXPECT_EQ(RunDynamic(bank, x, -4.0), RunDynamic(other, x, -4.0));
}
