// Every published control automated at once through the built bundle, as a
// host drives it in real time (48 kHz, blocks of 32): a new value of every
// control in every block for two seconds. The output stays finite, and once
// the controls rest, the real-time instance (whose rebuilds land some
// blocks after the changes, built on the pool) reaches the state of an
// instance rendering offline, where every rebuild is taken in the block
// that asked for it: the same stored values, and the same output for the
// same input once the tails that played during the automation have rung
// out (they differ, as the networks were swapped in at other blocks, and
// decay alike).
//
// The randomizer triggers ("One", "Three", "Five") draw from the
// process-wide random generator, which the two instances of one program
// share, so they are left out of the comparison: they are driven in the
// finite-output check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "MProductVST3Session.h"
#include "ProductTestEngines.h"
#include "hosts/HostTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MProductAutomationTestFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Block = 32;
constexpr int Controls = 26;
constexpr int One = 6, Five = 8, Time = 12;

using Stereo = ProductTest::Stereo;

// The value of control id in block b: a triangle between 0.1 and 0.9 with a
// period of its own per control, so that every block brings a new value.
double Sweep(int id, long b)
{
    long const period = 200 + 37 * id;
    double const x = static_cast<double>((b + 11 * id) % period) / static_cast<double>(period);
    return 0.1 + 0.8 * (x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x);
}

class Player
{
public:
    bool Open(bool offline)
    {
        std::string error;
        bool const opened = session.Open(DRIFT_PRODUCT_BUNDLE, Rate, Block, offline, error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }
    // Plays samples of in from sample at on into out; with automate, every
    // control (but the randomizer triggers with skipTriggers) gets a new
    // value in every block.
    void Play(Stereo const& in, std::size_t at, std::size_t samples, bool automate, Stereo& out)
    {
        for (std::size_t i = 0; i + Block <= samples; i += Block)
        {
            if (automate)
            {
                for (int id = 0; id < Controls; ++id)
                    if (!skipTriggers || id < One || id > Five)
                        session.SetParameter(static_cast<Steinberg::Vst::ParamID>(id), Sweep(id, blocks));
                ++blocks;
            }
            for (int c = 0; c < 2; ++c)
                std::copy_n(in[c].data() + at + i, Block, session.Input(c));
            EXPECT_EQ(Steinberg::kResultOk, session.Process());
            for (int c = 0; c < 2; ++c)
                std::copy_n(session.Output(c), Block, out[c].data() + at + i);
        }
    }
    void Set(int id, double value) { session.SetParameter(static_cast<Steinberg::Vst::ParamID>(id), value); }
    std::vector<char> State() { return session.GetState(); }

    bool skipTriggers = false;

private:
    MProductVST3Session session;
    long blocks = 0;
};

Stereo Noise(std::size_t samples, std::uint32_t seed)
{
    Stereo x;
    for (auto& channel : x)
    {
        channel.resize(samples);
        for (float& v : channel)
        {
            seed = seed * 1664525u + 1013904223u;
            v = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }
    return x;
}

class ProductAutomation : public HostTest
{
};

} // namespace

TEST_F(ProductAutomation, EveryControlMovingInEveryBlockKeepsTheOutputFinite)
{
    std::size_t const samples = static_cast<std::size_t>(2.0 * Rate) / Block * Block;
    Stereo const in = Noise(samples, 3u);
    Stereo out;
    for (auto& channel : out)
        channel.assign(samples, 0.0f);
    Player p;
    ASSERT_TRUE(p.Open(false));
    p.Play(in, 0, samples, true, out);
    EXPECT_TRUE(ProductTest::AllFinite(out));
    EXPECT_GT(ProductTest::Peak(out, samples / 2, samples), 1e-3f);
}

TEST_F(ProductAutomation, EveryControlMovingInEveryBlockSettlesAsASynchronousRender)
{
    // Two seconds of automation over noise, then every control rests (at
    // the values of the last automated block, "Time" at its shortest), with
    // eight seconds of silence for the tails to ring out (they fall by about
    // 18 dB a second; some seconds later the modules fall asleep, and the
    // two instances wake differently), then a second of noise heard by both.
    std::size_t const automated = static_cast<std::size_t>(2.0 * Rate) / Block * Block;
    std::size_t const quiet = static_cast<std::size_t>(8.0 * Rate) / Block * Block;
    std::size_t const heard = static_cast<std::size_t>(1.0 * Rate) / Block * Block;
    std::size_t const total = automated + quiet + heard;
    Stereo in = Noise(total, 7u);
    for (auto& channel : in)
        std::fill(channel.begin() + static_cast<std::ptrdiff_t>(automated),
                  channel.begin() + static_cast<std::ptrdiff_t>(automated + quiet), 0.0f);

    Stereo outs[2];
    std::vector<char> states[2];
    for (int offline = 0; offline < 2; ++offline)
    {
        Player p;
        ASSERT_TRUE(p.Open(offline != 0));
        p.skipTriggers = true;
        Stereo& out = outs[offline];
        for (auto& channel : out)
            channel.assign(total, 0.0f);
        p.Play(in, 0, automated, true, out);
        p.Set(Time, 0.0);
        p.Play(in, automated, quiet + heard, false, out);
        states[offline] = p.State();
        ASSERT_TRUE(ProductTest::AllFinite(out)) << (offline ? "offline" : "real time");
    }
    EXPECT_FALSE(states[0].empty());
    EXPECT_EQ(states[0], states[1]) << "the stored values differ once the controls rest";

    // The heard second: the same output, to 100 dB below what is heard.
    std::size_t const from = automated + quiet;
    double signal = 0.0, difference = 0.0;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = from; i < total; ++i)
        {
            double const a = outs[0][c][i], b = outs[1][c][i];
            signal += b * b;
            difference += (a - b) * (a - b);
        }
    ASSERT_GT(signal, 0.0);
    EXPECT_LT(10.0 * std::log10(std::max(difference, 1e-300) / signal), -100.0)
        << "difference " << difference << " against " << signal;
}

} // namespace MProductAutomationTestFile
