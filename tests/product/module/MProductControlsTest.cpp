// The published controls of the default patch measured through the built
// bundle, as a host loads it (48 kHz, blocks of 128): each control does what
// its name says, checked against closed forms on signals the test makes
// (the input itself delayed by the reported latency, gains in decibels, the
// limiter's ceiling, band energies of windowed spectra, energy centroids),
// bypassing a module through its control leaves the reported latency as it
// was, and every published control but the randomizer triggers changes the
// output when moved. Renders stay short (1.3 s at most).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "MProductVST3Session.h"
#include "ProductTestEngines.h"
#include "hosts/HostTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MProductControlsTestFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Block = 128;
// The published controls by position.
constexpr int Wet = 0, LinkDW = 1, Dry = 2, In = 3, LinkIO = 4, Out = 5, EarlyLate = 15, ParSer = 16, Filter = 19,
              Tilt = 20, Focus = 23, Duck = 24, Limiter = 25;

using Stereo = ProductTest::Stereo;

// White noise at a peak level, decorrelated between the channels.
Stereo Noise(double seconds, double peakDb, std::uint32_t seed)
{
    Stereo x;
    std::size_t const n = static_cast<std::size_t>(seconds * Rate) / Block * Block;
    float const scale = static_cast<float>(std::pow(10.0, peakDb / 20.0));
    for (auto& channel : x)
    {
        channel.resize(n);
        for (float& v : channel)
        {
            seed = seed * 1664525u + 1013904223u;
            v = scale * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }
    return x;
}

class Product
{
public:
    bool Open()
    {
        std::string error;
        bool const opened = session.Open(DRIFT_PRODUCT_BUNDLE, Rate, Block, true, error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }
    void Set(int id, double value) { session.SetParameter(static_cast<Steinberg::Vst::ParamID>(id), value); }
    double Get(int id) { return session.GetParameter(static_cast<Steinberg::Vst::ParamID>(id)); }
    int Latency() { return session.GetLatencySamples(); }
    Stereo Play(Stereo const& in)
    {
        Stereo out{std::vector<float>(in[0].size()), std::vector<float>(in[0].size())};
        for (std::size_t at = 0; at + Block <= in[0].size(); at += Block)
        {
            for (int c = 0; c < 2; ++c)
                std::copy_n(in[c].data() + at, Block, session.Input(c));
            EXPECT_EQ(Steinberg::kResultOk, session.Process());
            for (int c = 0; c < 2; ++c)
                std::copy_n(session.Output(c), Block, out[c].data() + at);
        }
        return out;
    }

private:
    MProductVST3Session session;
};

double Energy(Stereo const& x, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    return ProductTest::SumOfSquares(x, from, to, count);
}

float Peak(Stereo const& x, std::size_t from, std::size_t to)
{
    return ProductTest::Peak(x, from, to);
}

double Db(double ratio)
{
    return 10.0 * std::log10(ratio);
}

// The ratio of a gain of the volume stages: -24 to +24 dB, 0 dB at 0.5.
double GainRatio(double db)
{
    return 0.5 + db / 48.0;
}

// "Wet" and "Dry" follow the equal-power rule scaled to -6 dB in the
// middle: a value x gives the gain sin(x pi/2) / sqrt 2, so 1 gives -3 dB.
constexpr double TopGain = 0.70710678118654752;

// Only the dry path: no wet, dry at its top, the coupling off.
void DryAlone(Product& p)
{
    p.Set(LinkDW, 0.0);
    p.Set(Wet, 0.0);
    p.Set(Dry, 1.0);
}

// Only the wet path: no dry, wet at its top, the coupling off.
void WetAlone(Product& p)
{
    p.Set(LinkDW, 0.0);
    p.Set(Dry, 0.0);
    p.Set(Wet, 1.0);
}

// Pink noise (the three-pole approximation of the 1/f slope), peak about
// the given level.
Stereo PinkNoise(double seconds, double peakDb, std::uint32_t seed)
{
    Stereo x = Noise(seconds, 0.0, seed);
    float const scale = static_cast<float>(std::pow(10.0, peakDb / 20.0)) * 0.25f;
    for (auto& channel : x)
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        for (float& v : channel)
        {
            double const w = v;
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            v = scale * static_cast<float>(b0 + b1 + b2 + w * 0.1848);
        }
    }
    return x;
}

// The power per frequency bin of a span of a signal: Hann frames of 4096
// samples, half overlapping, summed over both channels.
constexpr std::size_t FrameLength = 4096;

std::vector<double> PowerSpectrum(Stereo const& x, std::size_t from, std::size_t to)
{
    return ProductTest::PowerSpectrum(x, from, to, FrameLength);
}

double BandEnergy(std::vector<double> const& power, double lowHz, double highHz)
{
    double e = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k)
    {
        double const f = static_cast<double>(k) * Rate / FrameLength;
        if (f >= lowHz && f < highHz)
            e += power[k];
    }
    return e;
}

// The energy between two frequencies of a span of a signal.
double BandEnergy(Stereo const& x, std::size_t from, std::size_t to, double lowHz, double highHz)
{
    return BandEnergy(PowerSpectrum(x, from, to), lowHz, highHz);
}

// An impulse at the start, silence after it.
Stereo Impulse(double seconds)
{
    Stereo x = Noise(seconds, -300.0, 9u);
    for (auto& channel : x)
    {
        std::fill(channel.begin(), channel.end(), 0.0f);
        channel[0] = 1.0f;
    }
    return x;
}

Stereo PlayWith(std::vector<std::pair<int, double>> const& values, bool wetAlone, Stereo const& in)
{
    Product p;
    if (!p.Open())
        return {};
    if (wetAlone)
        WetAlone(p);
    for (auto const& [id, value] : values)
        p.Set(id, value);
    return p.Play(in);
}

class ProductControls : public HostTest
{
};

} // namespace

TEST_F(ProductControls, WetAndDryAtZeroSilenceTheOutput)
{
    Product p;
    ASSERT_TRUE(p.Open());
    p.Set(LinkDW, 0.0);
    p.Set(Wet, 0.0);
    p.Set(Dry, 0.0);
    Stereo const out = p.Play(Noise(1.25, -6.0, 1u));
    EXPECT_LT(Peak(out, static_cast<std::size_t>(Rate), out[0].size()), std::pow(10.0, -120.0 / 20.0));
}

// Dry alone is the input at the top gain, delayed by exactly the reported
// latency: the difference from the delayed input is far below the signal,
// so no band can stray by a tenth of a decibel.
TEST_F(ProductControls, DryAlonePlaysTheInputDelayedByTheReportedLatency)
{
    Product p;
    ASSERT_TRUE(p.Open());
    DryAlone(p);
    Stereo const in = Noise(0.4, -20.0, 2u);
    Stereo const out = p.Play(in);
    int const latency = p.Latency();
    ASSERT_GE(latency, 0);
    std::size_t const from = static_cast<std::size_t>(latency) + 4096;
    ASSERT_LT(from + 4096, in[0].size());
    // The cross-correlation peaks at the latency. (Its sums of 2,300 lags
    // read the samples through plain pointers: an unoptimised build would
    // call two index operators a product.)
    int bestLag = -1;
    double best = 0.0;
    float const* const outLeft = out[0].data();
    float const* const inLeft = in[0].data();
    std::size_t const length = in[0].size();
    for (int lag = 0; lag <= latency + 256; ++lag)
    {
        double c = 0.0;
        for (std::size_t i = from; i < length; ++i)
            c += double(outLeft[i]) * inLeft[i - static_cast<std::size_t>(lag)];
        if (c > best)
        {
            best = c;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, latency);
    double signal = 0.0, error = 0.0;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = from; i < in[0].size(); ++i)
        {
            double const x = TopGain * in[c][i - static_cast<std::size_t>(latency)];
            signal += x * x;
            error += (out[c][i] - x) * (out[c][i] - x);
        }
    // 0.1 dB is a ratio of 1.0116: an error 40 dB down keeps every band
    // within it.
    EXPECT_LT(Db(error / signal), -40.0);
    // Every third-octave band from 50 Hz to 16 kHz within 0.1 dB of the
    // input's at the top gain, on the input aligned by the latency.
    Stereo delayed = in;
    for (int c = 0; c < 2; ++c)
    {
        std::fill(delayed[c].begin(), delayed[c].end(), 0.0f);
        std::copy_n(in[c].begin(), in[c].size() - static_cast<std::size_t>(latency), delayed[c].begin() + latency);
    }
    std::vector<double> const played = PowerSpectrum(out, from, out[0].size());
    std::vector<double> const given = PowerSpectrum(delayed, from, delayed[0].size());
    for (double centre = 50.0; centre <= 16001.0; centre *= std::pow(2.0, 1.0 / 3.0))
    {
        double const low = centre * std::pow(2.0, -1.0 / 6.0), high = centre * std::pow(2.0, 1.0 / 6.0);
        EXPECT_NEAR(Db(BandEnergy(played, low, high) / BandEnergy(given, low, high)), Db(TopGain * TopGain), 0.1)
            << centre << " Hz";
    }
}

TEST_F(ProductControls, InAndOutMoveTheDryPathBySixDecibelsAndLinkIOCancelsIn)
{
    struct Case
    {
        char const* name;
        double in, out;
        bool link;
        double expectedDb;
    } const cases[] = {
        {"In +6 dB", 6.0, 0.0, false, 6.0},
        {"Out +6 dB", 0.0, 6.0, false, 6.0},
        {"In +6 dB, Link I/O", 6.0, 0.0, true, 0.0},
    };
    Stereo const in = Noise(0.3, -20.0, 3u);
    Product reference;
    ASSERT_TRUE(reference.Open());
    DryAlone(reference);
    Stereo const flat = reference.Play(in);
    std::size_t const from = static_cast<std::size_t>(reference.Latency()) + 2048;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Product p;
        ASSERT_TRUE(p.Open());
        DryAlone(p);
        p.Set(LinkIO, c.link ? 1.0 : 0.0);
        p.Set(In, GainRatio(c.in));
        if (!c.link)
            p.Set(Out, GainRatio(c.out));
        Stereo const out = p.Play(in);
        EXPECT_NEAR(Db(Energy(out, from, out[0].size()) / Energy(flat, from, flat[0].size())), c.expectedDb, 0.1);
    }
}

// In +18 dB on full-scale bursts: on, every sample stays at the ceiling of
// -0.3 dBFS; off, the peak passes it by 6 dB and more.
TEST_F(ProductControls, LimiterOnKeepsTheOutputUnderItsCeiling)
{
    Stereo in = Noise(0.3, 0.0, 4u);
    for (auto& channel : in)
        for (std::size_t i = 0; i < channel.size(); ++i)
            if ((i / 2400) % 2 == 1)
                channel[i] = 0.0f;
    float const ceiling = static_cast<float>(std::pow(10.0, -0.3 / 20.0));
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on ? "on" : "off");
        Product p;
        ASSERT_TRUE(p.Open());
        DryAlone(p);
        p.Set(In, GainRatio(18.0));
        p.Set(Limiter, on ? 1.0 : 0.0);
        Stereo const out = p.Play(in);
        float const peak = Peak(out, 0, out[0].size());
        if (on)
            EXPECT_LE(peak, ceiling * 1.0001f);
        else
            EXPECT_GE(Db(double(peak) * peak / (double(ceiling) * ceiling)), 6.0);
    }
}

// Bypassed modules keep their delay: moving Focus, Duck or Limiter across
// their bypass points leaves the reported latency unchanged.
TEST_F(ProductControls, BypassingThroughFocusDuckAndLimiterKeepsTheLatency)
{
    Product p;
    ASSERT_TRUE(p.Open());
    Stereo const in = Noise(0.02, -20.0, 5u);
    p.Play(in);
    int const latency = p.Latency();
    // The spectral crossover's delay at 48 kHz, bypassed or not.
    EXPECT_EQ(latency, 2048);
    struct Move
    {
        char const* name;
        int id;
        double value;
    } const moves[] = {{"Focus on", Focus, 1.0},  {"Duck on", Duck, 1.0},  {"Limiter off", Limiter, 0.0},
                       {"Focus off", Focus, 0.0}, {"Duck off", Duck, 0.0}, {"Limiter on", Limiter, 1.0}};
    for (Move const& m : moves)
    {
        p.Set(m.id, m.value);
        p.Play(in);
        EXPECT_EQ(p.Latency(), latency) << m.name;
    }
}

// Duck against the dry signal: during the bursts the wet signal drops by 10
// dB and more, late in the gaps it comes back to within 3 dB.
TEST_F(ProductControls, DuckLowersTheWetSignalDuringTheDrySignalOnly)
{
    Stereo in = Noise(1.3, -6.0, 6u);
    for (auto& channel : in)
        for (std::size_t i = 0; i < channel.size(); ++i)
            if (i % static_cast<std::size_t>(Rate) >= static_cast<std::size_t>(0.3 * Rate))
                channel[i] = 0.0f;
    Stereo const open = PlayWith({{Duck, 0.0}}, true, in);
    Stereo const ducked = PlayWith({{Duck, 1.0}}, true, in);
    auto at = [](double seconds)
    {
        return static_cast<std::size_t>(seconds * Rate) + 2048;
    };
    for (double burst : {0.1, 1.1})
        EXPECT_LE(Db(Energy(ducked, at(burst), at(burst + 0.2)) / Energy(open, at(burst), at(burst + 0.2))), -10.0)
            << burst;
    EXPECT_NEAR(Db(Energy(ducked, at(0.7), at(1.0)) / Energy(open, at(0.7), at(1.0))), 0.0, 3.0);
}

// Filter: one end takes 12 dB and more off the wet signal above 5 kHz, the
// other below 150 Hz, against the middle.
TEST_F(ProductControls, FilterCutsTheHighsAtOneEndAndTheLowsAtTheOther)
{
    Stereo const in = PinkNoise(0.6, -6.0, 7u);
    std::size_t const from = static_cast<std::size_t>(0.15 * Rate), to = in[0].size();
    // The middle's spectrum serves both comparisons.
    std::vector<double> const middle = PowerSpectrum(PlayWith({{Filter, 0.5}}, true, in), from, to);
    Stereo const low = PlayWith({{Filter, 0.0}}, true, in);
    Stereo const high = PlayWith({{Filter, 1.0}}, true, in);
    EXPECT_LE(Db(BandEnergy(low, from, to, 5000.0, 24000.0) / BandEnergy(middle, 5000.0, 24000.0)), -12.0);
    EXPECT_LE(Db(BandEnergy(high, from, to, 20.0, 150.0) / BandEnergy(middle, 20.0, 150.0)), -12.0);
}

// Tilt +100 % against -100 %: the highs (4-12 kHz) gain 6 dB and more on the
// lows (100-400 Hz).
TEST_F(ProductControls, TiltMovesTheHighsAgainstTheLows)
{
    Stereo const in = PinkNoise(0.6, -6.0, 8u);
    std::size_t const from = static_cast<std::size_t>(0.15 * Rate), to = in[0].size();
    auto tiltOf = [&](Stereo const& x)
    {
        std::vector<double> const power = PowerSpectrum(x, from, to);
        return Db(BandEnergy(power, 4000.0, 12000.0) / BandEnergy(power, 100.0, 400.0));
    };
    double const up = tiltOf(PlayWith({{Tilt, 1.0}}, true, in));
    double const down = tiltOf(PlayWith({{Tilt, 0.0}}, true, in));
    EXPECT_GE(up - down, 6.0);
}

// Focus at its top against 0, on a tone with clicks: the wet signals differ
// by an energy no more than 20 dB below the signal's.
TEST_F(ProductControls, FocusChangesTheWetSignal)
{
    Stereo in = Noise(0.4, -300.0, 10u);
    for (auto& channel : in)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * static_cast<double>(i) / Rate)) +
                         (i % 4800 == 0 ? 0.5f : 0.0f);
    Stereo const off = PlayWith({{Focus, 0.0}}, true, in);
    Stereo const on = PlayWith({{Focus, 1.0}}, true, in);
    Stereo difference = on;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < on[c].size(); ++i)
            difference[c][i] -= off[c][i];
    std::size_t const from = 2048, to = in[0].size();
    EXPECT_GE(Db(Energy(difference, from, to) / Energy(off, from, to)), -20.0);
}

// Early/Late between 0 and 1 moves the energy of the first 80 ms against
// the rest of the first second by 6 dB and more.
TEST_F(ProductControls, EarlyLateMovesTheEarlyEnergyAgainstTheLate)
{
    Stereo const in = Impulse(1.1);
    std::size_t const start = 2048, split = start + static_cast<std::size_t>(0.08 * Rate),
                      end = start + static_cast<std::size_t>(Rate);
    auto earlyOf = [&](Stereo const& x)
    {
        return Db(Energy(x, start, split) / Energy(x, split, end));
    };
    double const a = earlyOf(PlayWith({{EarlyLate, 0.0}}, true, in));
    double const b = earlyOf(PlayWith({{EarlyLate, 1.0}}, true, in));
    EXPECT_GE(std::fabs(a - b), 6.0) << a << " " << b;
}

// Par/Ser between 0 and 1 moves the energy centroid of the first second by
// 20 ms and more.
TEST_F(ProductControls, ParSerMovesTheEnergyCentroid)
{
    Stereo const in = Impulse(1.1);
    std::size_t const start = 2048, end = start + static_cast<std::size_t>(Rate);
    auto centroidOf = [&](Stereo const& x)
    {
        double weighted = 0.0, total = 0.0;
        for (auto const& channel : x)
            for (std::size_t i = start; i < end; ++i)
            {
                double const e = double(channel[i]) * channel[i];
                weighted += e * static_cast<double>(i - start) / Rate;
                total += e;
            }
        return weighted / total;
    };
    double const a = centroidOf(PlayWith({{ParSer, 0.0}}, true, in));
    double const b = centroidOf(PlayWith({{ParSer, 1.0}}, true, in));
    EXPECT_GE(std::fabs(a - b), 0.020) << a << " " << b;
}

// Every published control but the three randomizer triggers changes the
// output when moved from its default (a difference energy above -60 dB
// of the output's). The couplings are moved with their leader, which alone
// shows what they do; the limiter is switched off on a signal it limits.
class EveryPublishedControl : public HostTest, public ::testing::WithParamInterface<int>
{
};

namespace
{
// Half a second: noise, then an impulse.
Stereo NoiseThenImpulse()
{
    Stereo in = Noise(0.5, -6.0, 11u);
    for (auto& channel : in)
        for (std::size_t i = static_cast<std::size_t>(0.2 * Rate); i < channel.size(); ++i)
            channel[i] = i == static_cast<std::size_t>(0.3 * Rate) ? 1.0f : 0.0f;
    return in;
}

// A fresh instance at its defaults playing that input: the render that most
// controls are moved from. Offline instances play the same at the same
// values, so it is made once in a process (a run of the whole suite in one
// process renders it once, not once per control).
Stereo const& DefaultsRender()
{
    static Stereo const out = PlayWith({}, false, NoiseThenImpulse());
    return out;
}
} // namespace

TEST_P(EveryPublishedControl, ChangesTheOutputWhenMovedFromItsDefault)
{
    int const id = GetParam();
    std::vector<std::pair<int, double>> base;
    if (id == LinkDW)
        base = {{Wet, 0.8}};
    if (id == LinkIO)
        base = {{In, 0.7}};
    if (id == Limiter)
        base = {{LinkDW, 0.0}, {Wet, 0.0}, {Dry, 1.0}, {In, GainRatio(18.0)}};
    Stereo const in = NoiseThenImpulse();
    Stereo const a = base.empty() ? DefaultsRender() : PlayWith(base, false, in);
    ASSERT_FALSE(a[0].empty());
    // The moved render's fresh instance shows the default it is moved from
    // (reading a value changes nothing), so no instance is made only for that.
    Product p;
    ASSERT_TRUE(p.Open());
    double const value = p.Get(id) < 0.5 ? 1.0 : 0.0;
    std::vector<std::pair<int, double>> moved = base;
    moved.insert(moved.begin(), {id, value});
    for (auto const& [which, to] : moved)
        p.Set(which, to);
    Stereo const b = p.Play(in);
    Stereo difference = a;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < a[c].size(); ++i)
            difference[c][i] -= b[c][i];
    EXPECT_GT(Db(Energy(difference, 0, a[0].size()) / Energy(a, 0, a[0].size())), -60.0) << "to " << value;
}

INSTANTIATE_TEST_SUITE_P(ProductControls, EveryPublishedControl,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                           24, 25),
                         [](::testing::TestParamInfo<int> const& info)
                         { return "Control" + std::to_string(info.param); });

} // namespace MProductControlsTestFile
