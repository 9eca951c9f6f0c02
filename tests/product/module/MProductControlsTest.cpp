// The published controls of the default patch measured through the built
// bundle, as a host loads it (48 kHz, blocks of 128): each control does what
// its name says, checked against closed forms on signals the test makes
// (the input itself delayed by the reported latency, gains in decibels, the
// limiter's ceiling), and bypassing a module through its control leaves the
// reported latency as it was. Renders stay short (half a second or less).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "MProductVST3Session.h"
#include "hosts/HostTestSupport.h"

namespace
{
constexpr double Rate = 48000.0;
constexpr int Block = 128;
// The published controls by position.
constexpr int Wet = 0, LinkDW = 1, Dry = 2, In = 3, LinkIO = 4, Out = 5, Focus = 23, Duck = 24, Limiter = 25;

using Stereo = std::array<std::vector<float>, 2>;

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
    double e = 0.0;
    for (auto const& channel : x)
        for (std::size_t i = from; i < to && i < channel.size(); ++i)
            e += double(channel[i]) * channel[i];
    return e;
}

float Peak(Stereo const& x, std::size_t from, std::size_t to)
{
    float p = 0.0f;
    for (auto const& channel : x)
        for (std::size_t i = from; i < to && i < channel.size(); ++i)
            p = std::max(p, std::fabs(channel[i]));
    return p;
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

// Only the dry path: no wet, dry at unity, the coupling off.
void DryAlone(Product& p)
{
    p.Set(LinkDW, 0.0);
    p.Set(Wet, 0.0);
    p.Set(Dry, 1.0);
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

// Dry alone is the input delayed by exactly the reported latency: the
// difference from the delayed input is far below the signal, so no band can
// stray by a tenth of a decibel.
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
    // The cross-correlation peaks at the latency.
    int bestLag = -1;
    double best = 0.0;
    for (int lag = 0; lag <= latency + 256; ++lag)
    {
        double c = 0.0;
        for (std::size_t i = from; i < in[0].size(); ++i)
            c += double(out[0][i]) * in[0][i - static_cast<std::size_t>(lag)];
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
            double const x = in[c][i - static_cast<std::size_t>(latency)];
            signal += x * x;
            error += (out[c][i] - x) * (out[c][i] - x);
        }
    // 0.1 dB is a ratio of 1.0116: an error 40 dB down keeps every band
    // within it.
    EXPECT_LT(Db(error / signal), -40.0);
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
