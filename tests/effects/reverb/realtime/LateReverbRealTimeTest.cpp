#include "AudioThreadProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "reverb/early/MEarlyTapRenderer.h"
#include "reverb/late/MLateReverbEngine.h"

namespace
{
// The test's own thread plays the audio thread: it alone is armed, while the
// shared pool's workers build networks and allocate freely.
struct AudioThread
{
    std::vector<float> left = std::vector<float>(128, 0.0f), right = std::vector<float>(128, 0.0f);
    float* pointers[2] = {left.data(), right.data()};

    void Block(MLateReverbEngine& engine, MLateGeneratorValues const& values, bool change)
    {
        left[0] = right[0] = 1.0f;
        AudioThreadProbe::Arm(true);
        if (change)
            engine.Change(values);
        engine.Process(pointers, pointers, 128, 2);
        AudioThreadProbe::Arm(false);
    }
};

void ExpectQuiet(char const* what)
{
    AudioThreadProbe::Counts const c = AudioThreadProbe::Read();
    if (AudioThreadProbe::Available())
    {
        EXPECT_EQ(c.allocations, 0) << what;
        EXPECT_EQ(c.releases, 0) << what;
    }
    EXPECT_EQ(c.locks, 0) << what;
}

// Blocks of 128 until a network built after steady changes is swapped in:
// the one ringing out rings a sixth of its decay first (a second at most),
// its decay being the longest Length the changes passed through.
int HoldBlocks(double rate, double longestLength = 6.0)
{
    return static_cast<int>(std::ceil(std::min(longestLength / 6.0, 1.0) * rate / 128.0)) + 4;
}

bool Runs(MLateReverbEngine const& engine, MLateGeneratorValues const& v)
{
    MLateGeneratorValues const* r = engine.GetRunningValues();
    return r != nullptr && r->SameCompileInputs(v) && r->seed == v.seed && r->panic == v.panic && r->length == v.length;
}

// Quiet blocks until the values run, the worker done before each; whether
// they did within the given number of blocks.
bool SettlesWithin(MLateReverbEngine& engine, AudioThread& audio, MLateGeneratorValues const& v, int most)
{
    for (int blocks = 0; !Runs(engine, v) && blocks < most; ++blocks)
    {
        engine.WaitForWorker();
        audio.Block(engine, v, false);
    }
    return Runs(engine, v);
}

TEST(LateReverbRealTime, ChangesEveryBlockNeitherAllocateNorWait)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v;
    v.enabled = true;
    engine.Setup(48000, 2, v);
    AudioThread audio;
    AudioThreadProbe::Clear();
    char const* const texts[] = {"reverb", "fdn4", "r", "p[4c]", "convonoise"};
    for (int block = 0; block < 400; ++block)
    {
        v.length = 1.0 + (block % 7) * 0.25;
        v.seed = 1000 + block;
        v.parameters[0] = (block % 9) / 9.0;
        v.algorithm = texts[block % 5];
        v.panic = 7 * block;
        audio.Block(engine, v, true);
    }
    ExpectQuiet("while everything changes");
    // Once the changes stop, the last one runs as soon as the network
    // ringing out has rung its hold. How recently a network was swapped in
    // depends on how many builds the worker finished while the blocks ran
    // back to back, so the blocks go on (still counted) until the last one
    // runs or 20 s have passed; as every block first waits for the worker,
    // their number is bounded by the hold, not by the scheduler.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int blocks = 0;
    while (!Runs(engine, v) && std::chrono::steady_clock::now() < deadline)
    {
        engine.WaitForWorker();
        audio.Block(engine, v, false);
        ++blocks;
    }
    EXPECT_TRUE(Runs(engine, v));
    EXPECT_LE(blocks, HoldBlocks(48000, 2.5));
    EXPECT_TRUE(engine.IsActive());
    ExpectQuiet("while the last change arrives");
}

// Length, dampening and the coefficients keep the delays: the worker
// generates the running network's new settings, and the audio thread swaps
// them in and initialises the same network again every block without
// allocating, freeing or locking; nothing rings out beside it.
TEST(LateReverbRealTime, ChangesThatKeepTheDelaysReinitializeTheRunningNetworkInPlace)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v;
    v.enabled = true;
    engine.Setup(96000, 2, v);
    AudioThread audio;
    MRS::NetworkDriver const* driver = engine.GetDriver();
    int const builds = engine.GetBuildCount();
    AudioThreadProbe::Clear();
    int ringing = 0;
    for (int block = 0; block < 200; ++block)
    {
        v.length = 0.5 + block * 0.01;
        v.dampGain[1] = -1.0 - (block % 5);
        v.width[2] = (block % 3) / 3.0;
        audio.Block(engine, v, true);
        // Every other block the worker's settings are there at the boundary.
        if (block % 2 == 0)
            engine.WaitForWorker();
        ringing += engine.IsRingingOut();
    }
    ExpectQuiet("while the generation settings change");
    EXPECT_TRUE(SettlesWithin(engine, audio, v, 16));
    EXPECT_EQ(engine.GetDriver(), driver);
    EXPECT_EQ(engine.GetBuildCount(), builds);
    EXPECT_EQ(ringing, 0);
    ExpectQuiet("while the last one arrives");
}

// Param 1 of the shipped text moves the all-passes' gains alone, Param 2
// their times: every change builds a network of the same nodes, which takes
// the running one's signal over at the swap (swapping storage, or
// resampling an all-pass line into the new line's storage, without
// allocating, freeing or locking); nothing rings out beside it. Such
// networks are swapped in one every 10 ms at most.
TEST(LateReverbRealTime, RebuildsOfTheSameDelaysTakeTheRunningSignalOver)
{
    for (int parameter : {0, 1})
    {
        MLateReverbEngine engine;
        MLateGeneratorValues v;
        v.enabled = true;
        v.algorithm = "a({0.5+0.2*$1};{5+3*$2});a({0.5+0.2*$1};{8.3+5*$2});rd";
        engine.Setup(48000, 2, v);
        AudioThread audio;
        int const builds = engine.GetBuildCount();
        AudioThreadProbe::Clear();
        int ringing = 0;
        int swaps = 0;
        MRS::NetworkDriver const* running = engine.GetDriver();
        for (int block = 0; block < 200; ++block)
        {
            v.parameters[parameter] = (block % 11) / 10.0;
            audio.Block(engine, v, true);
            if (block % 2 == 0)
                engine.WaitForWorker();
            ringing += engine.IsRingingOut();
            swaps += engine.GetDriver() != running;
            running = engine.GetDriver();
        }
        ExpectQuiet(parameter == 0 ? "while Param 1 moves" : "while Param 2 moves");
        EXPECT_TRUE(SettlesWithin(engine, audio, v, 16));
        EXPECT_GT(engine.GetBuildCount(), builds + 10);
        // A swap every 480 samples at most: 54 over the 200 blocks.
        EXPECT_GT(swaps, 10);
        EXPECT_LE(swaps, 200 * 128 / 480 + 1);
        EXPECT_EQ(ringing, 0) << parameter;
        ExpectQuiet("while the last one arrives");
    }
}

TEST(LateReverbRealTime, GroupSwitchAndFailedTextsStayQuiet)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v;
    v.enabled = true;
    engine.Setup(44100, 2, v);
    AudioThread audio;
    AudioThreadProbe::Clear();
    for (int block = 0; block < 100; ++block)
    {
        v.enabled = block % 3 != 0;
        v.algorithm = block % 10 < 5 ? "reverb" : "{1/0}";
        audio.Block(engine, v, true);
    }
    ExpectQuiet("switching and failing");
    engine.WaitForWorker();
    audio.Block(engine, v, false);
}
} // namespace

namespace
{
TEST(EarlyTapRealTime, SteadyRenderingAndModeChangesNeitherAllocateNorWait)
{
    double times[2][64], levels[2][64];
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> unit(0.0, 1.0), sign(-1.0, 1.0);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 64; ++t)
        {
            times[c][t] = unit(rng);
            levels[c][t] = sign(rng);
        }
    MEarlyTapBlock block;
    block.complexity = 64;
    block.length = 0.2;
    for (int c = 0; c < 2; ++c)
    {
        block.times[c] = times[c];
        block.levels[c] = levels[c];
    }
    MEarlyTapRenderer renderer;
    renderer.Setup(2);
    std::vector<float> in(4096, 0.25f), out(4096), work(4096);
    auto run = [&](int n)
    {
        double norm = renderer.BeginBlock(block);
        for (int c = 0; c < 2; ++c)
            renderer.Render(block, c, in.data(), out.data(), work.data(), n, norm);
    };
    // Every line gets its length once.
    for (int mode = 0; mode <= 6; ++mode)
    {
        block.mode = mode;
        run(64);
    }
    AudioThreadProbe::Clear();
    AudioThreadProbe::Arm(true);
    for (int round = 0; round < 3; ++round)
        for (int mode = 0; mode <= 6; ++mode)
        {
            block.mode = mode;
            for (int n : {1, 32, 1024, 4096})
                run(n);
        }
    AudioThreadProbe::Arm(false);
    ExpectQuiet("early taps");
}
} // namespace

namespace
{
// Length, Complexity and Deform rising every block grow the lines off the
// audio thread: the blocks allocate nothing, and once the values stop the
// lines soon hold what the taps ask for.
TEST(EarlyTapRealTime, RisingDelaysGrowTheLinesOnAWorker)
{
    double times[2][64], levels[2][64];
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0), sign(-1.0, 1.0);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 64; ++t)
        {
            times[c][t] = unit(rng);
            levels[c][t] = sign(rng);
        }
    MEarlyTapBlock block;
    block.complexity = 8;
    block.length = 0.01;
    for (int c = 0; c < 2; ++c)
    {
        block.times[c] = times[c];
        block.levels[c] = levels[c];
    }
    std::vector<float> in(256, 0.25f), out(256), work(256);
    for (int mode : {0, 2, 4})
    {
        MEarlyTapRenderer renderer;
        renderer.Setup(2, false);
        block.mode = mode;
        block.complexity = 8;
        block.length = 0.01;
        block.deform = 0.0;
        renderer.Reserve(block);
        AudioThreadProbe::Clear();
        AudioThreadProbe::Arm(true);
        for (int b = 0; b < 300; ++b)
        {
            block.length = 0.01 + b * 0.003;
            block.complexity = 8 + b * 0.2;
            block.deform = -0.5 * b / 300.0;
            double norm = renderer.BeginBlock(block);
            for (int c = 0; c < 2; ++c)
                renderer.Render(block, c, in.data(), out.data(), work.data(), 256, norm);
        }
        AudioThreadProbe::Arm(false);
        ExpectQuiet("growing early lines");
        bool grown = false;
        for (int round = 0; round < 50 && !grown; ++round)
        {
            renderer.GetGrower().WaitForWorker();
            double norm = renderer.BeginBlock(block);
            for (int c = 0; c < 2; ++c)
                renderer.Render(block, c, in.data(), out.data(), work.data(), 256, norm);
            grown = !renderer.IsGrowing();
        }
        EXPECT_TRUE(grown) << "mode " << mode;
        int delays[64];
        float gains[64];
        int const taps = MEarlyTapRenderer::ComputeTaps(block, 1, delays, gains);
        for (int k = 0; k < taps && mode != 0; ++k)
            EXPECT_EQ(renderer.tapDelays[k][1].GetDelayLength(), delays[k]) << "mode " << mode << " tap " << k;
        if (mode == 0)
        {
            EXPECT_EQ(renderer.channelDelays[1].GetDelayLength(), static_cast<int>(std::floor(0.907 * 48000)) + 1025);
        }
    }
}

TEST(LateReverbRealTime, SteadilyAutomatedSeedKeepsBeingHeard)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v;
    v.enabled = true;
    engine.Setup(48000, 2, v);
    AudioThread audio;
    bool replaced = false;
    for (int block = 0; block < 200 && !replaced; ++block)
    {
        v.seed = 1 + block;
        audio.Block(engine, v, true);
        engine.WaitForWorker();
        replaced = engine.GetRunningValues() != nullptr && engine.GetRunningValues()->seed != 12345678;
    }
    EXPECT_TRUE(replaced);
}
} // namespace
