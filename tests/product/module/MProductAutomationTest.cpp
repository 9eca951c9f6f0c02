// Every published control automated at once through the VST 3 face, as a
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
// While the controls move, the real-time instance is driven at the pace of
// a host playing in real time (no block before its place on the clock):
// run as fast as the loop goes, the pool's rebuilds land hundreds of
// blocks late under machine load, and the networks ringing when the input
// stops were built from values the offline render left long before, with
// other lengths ("Time" moves too), whose tails have not rung out by the
// heard second.
//
// The comparison instances are the product linked into this program, and
// before each block both wait (with a deadline only a hang reaches) for
// the shared thread pool to have nothing queued, posted or running: the
// real-time instance then takes every rebuild at the first block boundary
// after it was asked for, its earliest, however slowly the pool runs under
// machine load. Without that wait, once the controls rested (the rest is
// not paced, and runs far ahead of wall time) the last rebuilds of "Time"
// landed seconds of audio late on a loaded machine, and with the wait in
// the rest alone the networks built late during the automation still left
// one run in twenty 23 dB short of the comparison.
//
// The randomizer triggers ("One", "Three", "Five") draw from the
// process-wide random generator, which the two instances of one program
// share, so they are left out of the comparison: they are driven in the
// finite-output check.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "DriftBuildPaths.h"
#include "MProductVST3Session.h"
#include "ProductTestEngines.h"
#include "hosts/HostTestSupport.h"
#include "runtime/MGlobals.h"
#include "threads/MThreadPool.h"
#include "vst3/MVST3Entry.h"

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

// Generous: the pool's work for one block's changes takes milliseconds;
// only a hang comes near it.
constexpr auto PoolPatience = std::chrono::seconds(60);

// Whether the program's thread pool came to have nothing queued, posted or
// running within PoolPatience. Between its questions the wait sleeps for
// 50 us: a loop that only yielded kept its core busy and took the pool's
// locks without pause while the worker it waited for ran beside it (under
// ThreadSanitizer, where every lock is recorded, about a fifth of the
// test's CPU time), and 200 us, as the other waits sleep, left blocks
// waiting well past the pool's short tasks.
bool AwaitIdlePool()
{
    MThreadPool& pool = MGlobalsInstance.GetThreadPool();
    auto const deadline = std::chrono::steady_clock::now() + PoolPatience;
    while (!pool.IsIdle())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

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
    // The built bundle, or with linked the product linked into this program.
    bool Open(bool offline, bool linked = false)
    {
        std::string error;
        bool const opened = linked ? session.Open(GetPluginFactory(), Rate, Block, offline, error)
                                   : session.Open(DRIFT_PRODUCT_BUNDLE, Rate, Block, offline, error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }
    // Plays samples of in from sample at on into out; with automate, every
    // control (but the randomizer triggers with skipTriggers) gets a new
    // value in every block, and with paced the automated blocks start no
    // sooner than a host playing in real time would start them. With
    // awaitPool (a linked instance) every block starts once the thread pool
    // has nothing left to do; a pool that never comes to rest fails the
    // test and ends the play.
    void Play(Stereo const& in, std::size_t at, std::size_t samples, bool automate, Stereo& out)
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point const start = Clock::now();
        std::chrono::duration<double> const length(Block / Rate);
        long played = 0;
        for (std::size_t i = 0; i + Block <= samples; i += Block, ++played)
        {
            if (automate && paced)
                std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(played * length));
            if (awaitPool && !AwaitIdlePool())
            {
                ADD_FAILURE() << "the thread pool still works after " << PoolPatience.count() << " s";
                return;
            }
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
    bool paced = false;
    bool awaitPool = false;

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
    // eight seconds of near silence for the tails to ring out (they fall by
    // about 18 dB a second), then a second of noise heard by both.
    //
    // Near, not digital silence: an input 140 dB down keeps both modules
    // awake. Whether a module falls asleep in digital silence depends on
    // when its tails fall below the sleep threshold, and so on the blocks at
    // which the real-time instance's networks were swapped in, which the
    // pool's pace decides (under machine load the real-time tail is cut
    // short and only that module sleeps). A module that slept wakes with
    // what moves on its own in silence (modulator phases) where it stopped,
    // one that stayed awake has it moved on: the heard seconds are then
    // both right and entirely different.
    std::size_t const automated = static_cast<std::size_t>(2.0 * Rate) / Block * Block;
    std::size_t const quiet = static_cast<std::size_t>(8.0 * Rate) / Block * Block;
    std::size_t const heard = static_cast<std::size_t>(1.0 * Rate) / Block * Block;
    std::size_t const total = automated + quiet + heard;
    Stereo in = Noise(total, 7u);
    constexpr float NearSilence = 4e-7f; // the noise's 0.25 at -140 dB
    for (auto& channel : in)
        for (std::size_t i = automated; i < automated + quiet; ++i)
            channel[i] *= NearSilence;

    Stereo outs[2];
    std::vector<char> states[2];
    for (int offline = 0; offline < 2; ++offline)
    {
        Player p;
        ASSERT_TRUE(p.Open(offline != 0, true));
        p.skipTriggers = true;
        p.paced = offline == 0;
        p.awaitPool = true;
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
