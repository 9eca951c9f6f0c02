#include "filters/MPhaseShifter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
#include "MPhaseShifterFixtures.inc"

std::complex<double> Response(MFilter const& f, double frequency, double rate)
{
    std::complex<double> const z1 = std::polar(1.0, -2 * std::numbers::pi * frequency / rate);
    return (f.b0 + f.b1 * z1 + f.b2 * z1 * z1) / (1.0 - f.f1 * z1 - f.f2 * z1 * z1);
}

// The chain's response: its four sections in series.
std::complex<double> Chain(MPhaseShifter const& shifter, int first, double frequency)
{
    std::complex<double> h = 1;
    for (int k = first; k < MPhaseShifter::SectionCount; k += 2)
        h *= Response(shifter.sections[k], frequency, 44100);
    return h;
}

double PhaseDifferenceDegrees(MPhaseShifter const& shifter, double frequency)
{
    double d = std::arg(Chain(shifter, 1, frequency) / Chain(shifter, 0, frequency)) * 180 / std::numbers::pi;
    return std::fabs(d);
}

TEST(PhaseShifter, ChainsAreAllPassesInQuadrature)
{
    MPhaseShifter shifter;
    shifter.Initialize(MPhaseShifterCharacter::Wide);
    EXPECT_DOUBLE_EQ(shifter.sections[6].frequency, 72.411621);
    EXPECT_DOUBLE_EQ(shifter.sections[7].frequency, 222.787805);
    EXPECT_DOUBLE_EQ(shifter.sections[1].q, 0.186869);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(shifter.sections[k].type, MFilterType::AllPass);
    double worst = 0;
    for (double f = 50; f <= 19000; f *= 1.05)
    {
        EXPECT_NEAR(std::abs(Chain(shifter, 0, f)), 1.0, 1e-9);
        EXPECT_NEAR(std::abs(Chain(shifter, 1, f)), 1.0, 1e-9);
        worst = std::max(worst, std::fabs(PhaseDifferenceDegrees(shifter, f) - 90));
    }
    EXPECT_LT(worst, 1.5);
    EXPECT_GT(std::fabs(PhaseDifferenceDegrees(shifter, 20) - 90), 20); // the band's edge

    // The others hold 90 degrees less closely, and a second Initialize
    // designs the same.
    MPhaseShifter other;
    other.Initialize(MPhaseShifterCharacter::Alternative1);
    EXPECT_DOUBLE_EQ(other.sections[4].frequency, 90.659485);
    MPhaseShifter again;
    again.Initialize(MPhaseShifterCharacter::Wide);
    again.Initialize(MPhaseShifterCharacter::Wide);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(again.sections[k].b0, shifter.sections[k].b0);
}

TEST(PhaseShifter, ProcessRunsBothChainsOverOneInput)
{
    MPhaseShifter shifter;
    shifter.Initialize(MPhaseShifterCharacter::Wide);
    std::vector<float> in(2000), a(2000), b(2000);
    for (int i = 0; i < 2000; ++i)
        in[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * i / 44100.0));
    MPhaseShifter::State state;
    shifter.Process(state, in.data(), a.data(), b.data(), 1000);
    // In place for a, in a second block.
    std::vector<float> rest(in.begin() + 1000, in.end());
    shifter.Process(state, rest.data(), rest.data(), b.data() + 1000, 1000);
    std::copy(rest.begin(), rest.end(), a.begin() + 1000);
    // A sine in quadrature: a^2 + b^2 is its amplitude squared.
    for (int i = 1000; i < 2000; ++i)
        ASSERT_NEAR(a[i] * a[i] + b[i] * b[i], 0.25, 0.01) << i;
}
// The quadrature pair measured on tones: after two seconds of settling, the
// phase and level of each chain's output over one second (whole periods of
// every tone) against the input sine, compared with the chains' responses
// that make_phase_shifter_fixtures.py evaluates from the design table. The
// design stays that of 44.1 kHz at other rates: a 1 kHz tone at 48 kHz and
// 96 kHz sees the responses at its digital frequency.
TEST(PhaseShifter, MeasuredPhaseDifferencesMatchTheDesignTable)
{
    MPhaseShifter shifter;
    shifter.Initialize(MPhaseShifterCharacter::Wide);
    for (PhaseShifterTone const& tone : PhaseShifterTones)
    {
        SCOPED_TRACE(testing::Message() << tone.frequency << " Hz at " << tone.rate << " Hz");
        int const second = static_cast<int>(tone.rate);
        int const n = 3 * second;
        double const w = 2 * std::numbers::pi * tone.frequency / tone.rate;
        std::vector<float> in(n), a(n), b(n);
        for (int i = 0; i < n; ++i)
            in[i] = static_cast<float>(std::sin(w * i));
        MPhaseShifter::State state;
        // In blocks, as its users run it.
        for (int done = 0; done < n; done += 512)
            shifter.Process(state, in.data() + done, a.data() + done, b.data() + done, std::min(512, n - done));
        // y = A sin(w i + phase) over whole periods: phase = atan2(C, S) with
        // C, S its correlations with cos and sin.
        auto measure = [&](std::vector<float> const& y, double& level)
        {
            double c = 0;
            double s = 0;
            for (int i = 2 * second; i < n; ++i)
            {
                c += y[i] * std::cos(w * i);
                s += y[i] * std::sin(w * i);
            }
            level = 2 * std::hypot(c, s) / second;
            return std::atan2(c, s);
        };
        double levelA = 0;
        double levelB = 0;
        double const phaseA = measure(a, levelA);
        double const phaseB = measure(b, levelB);
        double difference = (phaseB - phaseA) * 180 / std::numbers::pi;
        if (difference > 180)
            difference -= 360;
        if (difference <= -180)
            difference += 360;
        EXPECT_NEAR(difference, tone.differenceDegrees, 0.01);
        EXPECT_NEAR(levelA, 1.0, 1e-4);
        EXPECT_NEAR(levelB, 1.0, 1e-4);
    }
    EXPECT_LT(PhaseShifterWorstDeviation, 1.5);
}
} // namespace
