#include "reverb/early/MEarlyTapRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEarlyTapRendererTestFile
{

namespace
{
// A per-sample model of the tap algorithms, written from their description:
// every line a ring of its delay's length holding what was written that many
// samples ago, every sample through every tap in order.
struct Ring
{
    std::vector<float> data;
    std::size_t at = 0;
    explicit Ring(int length = 1) : data(static_cast<std::size_t>(length), 0.0f) {}
    float Oldest() const { return data[at]; }
    void Write(float v)
    {
        data[at] = v;
        at = (at + 1) % data.size();
    }
};

struct Model
{
    int mode;
    std::vector<int> d;
    std::vector<float> g;
    std::vector<Ring> lines;
    std::vector<float> history; // "Direct": every input sample so far

    Model(int m, std::vector<int> const& delays, std::vector<float> const& gains) : mode(m), d(delays), g(gains)
    {
        for (int delay : d)
            lines.emplace_back(delay);
        int const taps = static_cast<int>(g.size());
        if (mode == 3 || mode == 4)
            for (float& x : g)
                x *= 0.9f;
        if (mode == 5)
            for (float& x : g)
                x = x < 0 ? -0.5f : 0.5f;
        (void)taps;
    }

    float Step(float x)
    {
        int const T = static_cast<int>(g.size());
        float y = 0;
        switch (mode)
        {
        case 0:
        {
            history.push_back(x);
            long long const j = static_cast<long long>(history.size()) - 1;
            for (int k = 0; k < T; ++k)
                if (j - d[k] >= 0)
                    y += g[k] * history[static_cast<std::size_t>(j - d[k])];
            return y;
        }
        case 1:
            y = x;
            for (int k = 0; k < T; ++k)
            {
                float const a = 0.5f * g[k];
                float const dd = lines[k].Oldest();
                float const v = y - a * dd;
                lines[k].Write(v);
                y = v * a + dd;
            }
            return y;
        case 2:
            for (int k = 0; k < T; ++k)
            {
                float const a = 0.5f * g[k];
                float const dd = lines[k].Oldest();
                float const v = x - a * dd;
                lines[k].Write(v);
                y += dd + a * v;
            }
            return y;
        case 3:
            for (int k = 0; k < T; ++k)
            {
                float const dd = lines[k].Oldest();
                lines[k].Write(x + g[k] * dd);
                y += g[k] * dd;
            }
            return y;
        case 4:
        {
            std::vector<float> w(static_cast<std::size_t>(T));
            for (int k = 0; k < T; ++k)
            {
                float const dd = lines[k].Oldest();
                y += g[k] * dd;
                w[k] = x + g[k] * dd;
            }
            for (int k = 0; k < T; ++k)
                lines[k].Write(w[(k + T - 1) % T]);
            return y;
        }
        case 5:
        {
            std::vector<float> s(static_cast<std::size_t>(T));
            float v = x;
            for (int k = 0; k < T; ++k)
            {
                float const dd = lines[k].Oldest();
                v = v - g[k] * dd;
                s[k] = v;
                v = v * g[k] + dd;
            }
            // Line 0 gets stage 0, line T-1 stage 1, line k stage k+1.
            for (int k = 0; k < T; ++k)
            {
                int const from = T <= 2 ? k : (k == 0 ? 0 : (k == T - 1 ? 1 : k + 1));
                lines[k].Write(s[from]);
            }
            return v;
        }
        default:
        {
            float const a0 = 0.5f * g[0];
            float const rest0 = 1.0f - a0 * a0;
            float const c0 = static_cast<float>(1.0 / std::max(std::sqrt(1.0 / rest0 - 1.0), 1e-10));
            float const t = a0 * lines[0].Oldest();
            lines[0].Write(x + t);
            y = t * c0;
            for (int k = 1; k < T; ++k)
            {
                float const a = 0.5f * g[k];
                float const rest = 1.0f - a * a;
                float const c = std::fabs(rest) < 1.17549435e-38f ? 0.0f : std::sqrt(rest);
                float const v = a * lines[k].Oldest() + y;
                lines[k].Write(v);
                y = v * c;
            }
            return y;
        }
        }
    }
};

struct Taps
{
    double times[2][64];
    double levels[2][64];
    MEarlyTapBlock block;
    explicit Taps(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0), sign(-1.0, 1.0);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 64; ++k)
            {
                times[s][k] = unit(rng);
                levels[s][k] = sign(rng);
            }
        for (int s = 0; s < 2; ++s)
        {
            block.times[s] = times[s];
            block.levels[s] = levels[s];
        }
    }
};

TEST(EarlyTapRenderer, EveryModeMatchesThePerSampleModelForAnyBlockLength)
{
    std::mt19937 rng(11);
    for (int mode = 0; mode <= 6; ++mode)
    {
        Taps taps(100 + mode);
        taps.block.mode = mode;
        taps.block.complexity = 12.5;
        taps.block.length = 0.01;
        taps.block.decay = mode % 2 ? -20 : 15;
        taps.block.deform = mode == 3 ? 0.5 : (mode == 4 ? -0.3 : 0);
        taps.block.sampleRate = 44100;
        MEarlyTapRenderer renderer;
        renderer.Setup(2);
        std::vector<Model> models;
        for (int c = 0; c < 2; ++c)
        {
            int d[64];
            float g[64];
            int const T = MEarlyTapRenderer::ComputeTaps(taps.block, c, d, g);
            ASSERT_EQ(T, 13);
            models.emplace_back(mode, std::vector<int>(d, d + T), std::vector<float>(g, g + T));
        }
        std::uniform_int_distribution<int> lengths(1, 4096);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        int total = 0;
        double worst = 0;
        while (total < 30000)
        {
            int const n = lengths(rng);
            std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), work(x.size());
            renderer.BeginBlock(taps.block);
            for (int c = 0; c < 2; ++c)
            {
                for (float& v : x)
                    v = total < 200 ? noise(rng) : 0.1f * noise(rng);
                double norm = 1.7e308;
                renderer.Render(taps.block, c, x.data(), y.data(), work.data(), n, norm);
                for (int j = 0; j < n; ++j)
                {
                    float const expected = models[c].Step(x[j]);
                    worst = std::max(worst, double(std::fabs(y[j] - expected)) / (1.0 + std::fabs(expected)));
                }
            }
            total += n;
        }
        EXPECT_LT(worst, 1e-5) << "mode " << mode;
    }
}

TEST(EarlyTapRenderer, DirectPlacesEachTapAndNormalises)
{
    double times[64] = {0.1, 0.5, 1.0}, levels[64] = {1.0, -0.5, 0.25};
    MEarlyTapBlock b;
    b.mode = 0;
    b.complexity = 3;
    b.length = 0.1;
    b.sampleRate = 44100;
    b.times[0] = b.times[1] = times;
    b.levels[0] = b.levels[1] = levels;
    MEarlyTapRenderer renderer;
    renderer.Setup(1);
    std::vector<float> x(8192, 0.0f), y(8192), work(8192);
    x[0] = 1.0f;
    double norm = renderer.BeginBlock(b);
    renderer.Render(b, 0, x.data(), y.data(), work.data(), 8192, norm);
    EXPECT_NEAR(norm, 1.0 / std::sqrt(1.3125), 1e-7);
    EXPECT_NEAR(norm, 0.8729, 1e-4);
    for (int j = 0; j < 8192; ++j)
    {
        float const want = j == 441 ? 1.0f : (j == 2205 ? -0.5f : (j == 4410 ? 0.25f : 0.0f));
        ASSERT_EQ(y[j], want) << j;
    }
}

TEST(EarlyTapRenderer, NormalisationsOfTheModes)
{
    Taps taps(5);
    taps.block.complexity = 16;
    MEarlyTapRenderer renderer;
    renderer.Setup(1);
    std::vector<float> x(64, 0.0f), y(64), work(64);
    struct
    {
        int mode;
        double expected;
    } const cases[] = {{1, 1.0}, {2, 0.25}, {5, 1.0}, {6, 1.0}};
    for (auto const& c : cases)
    {
        taps.block.mode = c.mode;
        double norm = renderer.BeginBlock(taps.block);
        renderer.Render(taps.block, 0, x.data(), y.data(), work.data(), 64, norm);
        EXPECT_DOUBLE_EQ(norm, c.expected) << c.mode;
    }
    double zero[64] = {};
    taps.block.mode = 0;
    taps.block.levels[0] = zero;
    double norm = renderer.BeginBlock(taps.block);
    renderer.Render(taps.block, 0, x.data(), y.data(), work.data(), 64, norm);
    EXPECT_NEAR(norm, 100000.0, 1e-6);
}

TEST(EarlyTapRenderer, TapDelaysWeightsDecayAndDeform)
{
    double times[64], levels[64];
    for (int k = 0; k < 64; ++k)
    {
        times[k] = k == 0 ? 0.0 : (k == 1 ? 1.0 : 0.5);
        levels[k] = 1.0;
    }
    MEarlyTapBlock b;
    b.times[0] = b.times[1] = times;
    b.levels[0] = b.levels[1] = levels;
    b.length = 0.1;
    b.sampleRate = 48000;
    int d[64];
    float g[64];
    b.complexity = 63.25;
    EXPECT_EQ(MEarlyTapRenderer::ComputeTaps(b, 0, d, g), 64);
    EXPECT_EQ(d[0], 1);    // time 0 still one sample
    EXPECT_EQ(d[1], 4800); // the whole interval
    EXPECT_EQ(d[2], 2400);
    EXPECT_FLOAT_EQ(g[63], 0.25f);
    EXPECT_FLOAT_EQ(g[62], 1.0f);
    b.complexity = 64;
    b.decay = -60;
    MEarlyTapRenderer::ComputeTaps(b, 0, d, g);
    EXPECT_FLOAT_EQ(g[0], 1.0f);
    EXPECT_NEAR(g[1], 0.001f, 1e-8);
    b.decay = 60;
    MEarlyTapRenderer::ComputeTaps(b, 0, d, g);
    EXPECT_NEAR(g[0], 0.001f, 1e-8);
    EXPECT_FLOAT_EQ(g[1], 1.0f);
    b.decay = 0;
    b.deform = 1;
    MEarlyTapRenderer::ComputeTaps(b, 0, d, g);
    EXPECT_EQ(d[2], static_cast<int>(std::nearbyint(std::pow(0.5, 0.25) * 4800)));
    b.deform = -1;
    MEarlyTapRenderer::ComputeTaps(b, 0, d, g);
    EXPECT_EQ(d[2], 300);
    // Values out of range from a stored state are limited.
    times[3] = 7.0;
    levels[3] = std::nan("");
    b.deform = 0;
    MEarlyTapRenderer::ComputeTaps(b, 0, d, g);
    EXPECT_EQ(d[3], 4800);
    EXPECT_EQ(g[3], 0.0f);
}

TEST(EarlyTapRenderer, MonophonicUsesTheFirstSetOnEveryChannel)
{
    Taps taps(9);
    taps.block.mode = 3;
    taps.block.monophonic = true;
    MEarlyTapRenderer renderer;
    renderer.Setup(2);
    std::vector<float> x(2000, 0.0f), left(2000), right(2000), work(2000);
    x[0] = 1.0f;
    double norm = renderer.BeginBlock(taps.block);
    renderer.Render(taps.block, 0, x.data(), left.data(), work.data(), 2000, norm);
    renderer.Render(taps.block, 1, x.data(), right.data(), work.data(), 2000, norm);
    EXPECT_EQ(left, right);
}

TEST(EarlyTapRenderer, AModeChangeStartsFromSilentLinesAndKeepsTheirStorage)
{
    Taps taps(21);
    taps.block.complexity = 8;
    MEarlyTapRenderer renderer;
    renderer.Setup(1);
    std::vector<float> x(4096, 0.0f), y(4096), work(4096), silent(4096, 0.0f);
    x[0] = 1.0f;
    taps.block.mode = 4;
    double norm = renderer.BeginBlock(taps.block);
    renderer.Render(taps.block, 0, x.data(), y.data(), work.data(), 4096, norm);
    float const* storage = renderer.tapDelays[0][0].GetSamples().GetData();
    x[0] = 0.0f;
    for (int mode : {2, 4})
    {
        taps.block.mode = mode;
        norm = renderer.BeginBlock(taps.block);
        renderer.Render(taps.block, 0, x.data(), y.data(), work.data(), 4096, norm);
        EXPECT_EQ(y, silent) << mode;
        EXPECT_EQ(renderer.GetLastMode(), mode);
    }
    EXPECT_EQ(renderer.tapDelays[0][0].GetSamples().GetData(), storage);
}

// After a mode change every line plays as if it had never held anything,
// whatever ran before: lines that shrank (leaving old samples behind their
// rings) and grow again, lines of another mode, lines of more taps than the
// last mode used. Each case plays noise through a few blocks, then sends an
// impulse through a block of a new mode; its response must be that of a
// fresh renderer given the same block, to the bit.
TEST(EarlyTapRenderer, AModeChangeSilencesEveryLineWhateverRanBefore)
{
    struct Step
    {
        int mode;
        double complexity;
        double length;
    };
    struct Case
    {
        char const* name;
        std::vector<Step> played;
        Step probe;
    } const cases[] = {
        {"taps shrank, then direct", {{4, 16, 0.1}, {4, 16, 0.05}}, {0, 16, 0.1}},
        {"taps shrank, direct between, more taps grown back",
         {{4, 16, 0.1}, {4, 16, 0.05}, {0, 16, 0.05}},
         {4, 32, 0.1}},
        {"direct, then two tap modes, then direct longer", {{0, 8, 0.1}, {6, 8, 0.1}, {2, 24, 0.08}}, {0, 24, 0.3}},
        {"direct shrank, then a tap mode, then direct grown back",
         {{0, 8, 0.2}, {0, 8, 0.05}, {3, 12, 0.1}},
         {0, 8, 0.25}},
        {"the same lines twice in a row", {{5, 20, 0.1}, {1, 20, 0.1}}, {5, 20, 0.12}},
        {"fewer taps in the same mode", {{3, 24, 0.1}, {3, 6, 0.1}}, {1, 24, 0.1}},
    };
    // Longer than every probe's longest tap.
    int const n = 16384;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (Case const& c : cases)
    {
        Taps taps(31);
        MEarlyTapRenderer used;
        used.Setup(2);
        std::vector<float> x(n), y(n), work(n);
        auto play = [&](MEarlyTapRenderer& r, Step const& step, std::vector<float> const& in, float* const* out)
        {
            taps.block.mode = step.mode;
            taps.block.complexity = step.complexity;
            taps.block.length = step.length;
            double norm = r.BeginBlock(taps.block);
            for (int ch = 0; ch < 2; ++ch)
                r.Render(taps.block, ch, in.data(), out[ch], work.data(), n, norm);
        };
        std::vector<float> scratch[2] = {std::vector<float>(n), std::vector<float>(n)};
        float* const scratchOut[2] = {scratch[0].data(), scratch[1].data()};
        for (Step const& step : c.played)
            for (int b = 0; b < 3; ++b)
            {
                for (float& v : x)
                    v = noise(rng);
                play(used, step, x, scratchOut);
            }
        std::fill(x.begin(), x.end(), 0.0f);
        x[0] = 1.0f;
        std::vector<float> got[2] = {std::vector<float>(n), std::vector<float>(n)};
        std::vector<float> want[2] = {std::vector<float>(n), std::vector<float>(n)};
        float* const gotOut[2] = {got[0].data(), got[1].data()};
        float* const wantOut[2] = {want[0].data(), want[1].data()};
        play(used, c.probe, x, gotOut);
        MEarlyTapRenderer fresh;
        fresh.Setup(2);
        play(fresh, c.probe, x, wantOut);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE(std::any_of(want[ch].begin(), want[ch].end(), [](float v) { return v != 0.0f; }))
                << c.name << ": the impulse plays nothing";
            EXPECT_EQ(got[ch], want[ch]) << c.name << ", channel " << ch;
        }
    }
}

TEST(EarlyTapRenderer, CanyonWithThreeTapsCrossesItsLines)
{
    // With one-sample lines each line's next output is what it was given.
    double times[64] = {}, levels[64] = {1, 1, 1};
    MEarlyTapBlock b;
    b.mode = 5;
    b.complexity = 3;
    b.times[0] = b.times[1] = times;
    b.levels[0] = b.levels[1] = levels;
    MEarlyTapRenderer renderer;
    renderer.Setup(1);
    float x[1] = {1.0f}, y[1], work[1];
    double norm = renderer.BeginBlock(b);
    renderer.Render(b, 0, x, y, work, 1, norm);
    // Stage values for input 1 and empty lines: s0 = 1, s1 = 0.5, s2 = 0.25.
    EXPECT_EQ(renderer.tapDelays[0][0].GetSamples()[0], 1.0f);
    EXPECT_EQ(renderer.tapDelays[1][0].GetSamples()[0], 0.25f);
    EXPECT_EQ(renderer.tapDelays[2][0].GetSamples()[0], 0.5f);
}

// The per-sample model's operations are the renderer's, in the same order,
// so the output must match it to the bit ("Direct", "Ringer" and the
// cross-coupled modes, which run their lines on the rings in place). The delays are chosen around the
// 32 samples the renderer takes at a time (as short as that, one sample
// shorter, and far longer, wrapping several times within a block), and the
// block lengths leave every remainder and every ring position: a read that
// crosses a ring's end inside a stretch, or a stretch cut short by the
// block, shows as a wrong sample.
TEST(EarlyTapRenderer, TheModesMatchTheModelToTheBitAroundTheRingEnds)
{
    struct Case
    {
        char const* name;
        int mode;
        std::vector<int> delays;
    } const cases[] = {
        {"Ringer, shortest line 32", 6, {32, 700, 33, 95, 1000, 64, 517}},
        {"Ringer, shortest line 31", 6, {640, 31, 200, 1000}},
        {"Ringer, one line", 6, {45}},
        {"Ringer, long lines", 6, {1000, 999, 613, 800}},
        {"Direct, short and whole-interval taps", 0, {1, 1000, 31, 32, 33, 500, 999}},
        {"Direct, one tap", 0, {77}},
        {"Reverb 2, shortest line 32", 4, {32, 700, 33, 95, 1000, 64, 517}},
        {"Reverb 2, shortest line 31", 4, {640, 31, 200, 1000}},
        {"Reverb 2, one line", 4, {45}},
        {"Reverb 2, long lines", 4, {1000, 999, 613, 800}},
        {"Canyon, shortest line 32", 5, {32, 700, 33, 95, 1000, 64, 517}},
        {"Canyon, shortest line 31", 5, {640, 31, 200, 1000}},
        {"Canyon, three lines", 5, {333, 34, 1000}},
        {"Canyon, two lines", 5, {45, 991}},
    };
    int const blocks[] = {1, 31, 32, 33, 64, 95, 1024, 2100, 37, 4096, 7, 500};
    constexpr double Samples = 1000;
    for (Case const& c : cases)
    {
        int const taps = static_cast<int>(c.delays.size());
        double times[64] = {}, levels[64] = {};
        std::mt19937 rng(static_cast<unsigned>(taps * 7 + c.mode));
        std::uniform_real_distribution<double> sign(-1.0, 1.0);
        for (int k = 0; k < taps; ++k)
        {
            times[k] = c.delays[static_cast<std::size_t>(k)] / Samples;
            levels[k] = sign(rng);
        }
        MEarlyTapBlock b;
        b.mode = c.mode;
        b.complexity = taps;
        b.length = Samples / 48000.0;
        b.sampleRate = 48000;
        b.times[0] = b.times[1] = times;
        b.levels[0] = b.levels[1] = levels;
        int d[64];
        float g[64];
        ASSERT_EQ(MEarlyTapRenderer::ComputeTaps(b, 0, d, g), taps) << c.name;
        ASSERT_EQ(std::vector<int>(d, d + taps), c.delays) << c.name;
        Model model(c.mode, c.delays, std::vector<float>(g, g + taps));
        MEarlyTapRenderer renderer;
        renderer.Setup(1);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        int total = 0;
        for (int round = 0; round < 3; ++round)
            for (int n : blocks)
            {
                std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), work(x.size());
                for (float& v : x)
                    v = noise(rng);
                double norm = renderer.BeginBlock(b);
                renderer.Render(b, 0, x.data(), y.data(), work.data(), n, norm);
                for (int j = 0; j < n; ++j)
                    ASSERT_EQ(y[static_cast<std::size_t>(j)], model.Step(x[static_cast<std::size_t>(j)]))
                        << c.name << ", block of " << n << ", sample " << total + j;
                total += n;
            }
    }
}

// "Ringer" runs the first two channels on the rings the last block left
// while their taps stay, and the other channels gather their lines every
// block: channels 2 and 3 (the same tap sets, the same input) hold 0 and 1
// to the bit through every way a line changes between blocks. The grower
// runs asynchronously; the asks are placed so that what each channel holds
// never depends on the worker's timing (a first ask never holds, a storage
// taken over keeps its ring).
// Channels 0 and 1 keep their taps and fit from block to block (and run a
// block of unchanged values on them); channels 2 and 3 find them anew every
// block. Both pairs get the same input through every way a line changes:
// new lengths, storage asked for and taken over, silence, another mode in
// between and a new set-up.
void ExpectKeptChannelsMatchFittingOnes(int mode, int otherMode)
{
    Taps taps(31);
    taps.block.mode = mode;
    taps.block.complexity = 12;
    taps.block.sampleRate = 48000;
    taps.block.length = 0.004;
    MEarlyTapRenderer renderer;
    renderer.Setup(4, false);
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    unsigned long long revision = 1;
    int total = 0;
    auto run = [&](char const* step, int blocks, bool wait)
    {
        int const lengths[] = {32, 7, 100, 1, 64, 33};
        for (int i = 0; i < blocks; ++i)
        {
            if (wait)
                renderer.GetGrower().WaitForWorker();
            int const n = lengths[(total + i) % 6];
            std::vector<float> x[2], y[4], work(static_cast<std::size_t>(n));
            for (auto& v : x)
            {
                v.resize(static_cast<std::size_t>(n));
                for (float& s : v)
                    s = noise(rng);
            }
            taps.block.revision = revision;
            double norm = renderer.BeginBlock(taps.block);
            double norms[4] = {};
            for (int c = 0; c < 4; ++c)
            {
                y[c].assign(static_cast<std::size_t>(n), 0.0f);
                norms[c] = norm;
                renderer.Render(taps.block, c, x[c & 1].data(), y[c].data(), work.data(), n, norms[c]);
            }
            ASSERT_EQ(y[0], y[2]) << "mode " << mode << ", " << step << ", block " << i;
            ASSERT_EQ(y[1], y[3]) << "mode " << mode << ", " << step << ", block " << i;
            ASSERT_EQ(norms[0], norms[2]) << "mode " << mode << ", " << step << ", block " << i;
            ASSERT_EQ(norms[1], norms[3]) << "mode " << mode << ", " << step << ", block " << i;
            total += n;
        }
    };
    auto change = [&](double length)
    {
        taps.block.length = length;
        ++revision;
    };
    // The first block asks for storage; then the lines hold their taps.
    run("start", 6, true);
    // New lengths stretch the lines.
    change(0.003);
    run("new lengths", 4, true);
    // Longer lines than the storage holds: the block asks and plays on
    // what it holds; the next values fit again while the worker makes the
    // longer storage, which a later block takes over, moving every ring.
    change(0.05);
    run("asking", 1, false);
    change(0.003);
    run("back", 4, false);
    run("taken over", 4, true);
    // Zeroed lines.
    renderer.Silence();
    run("silenced", 3, true);
    // Another mode in between moves every line on and silences them.
    taps.block.mode = otherMode;
    run("other mode", 2, true);
    taps.block.mode = mode;
    run("back to the mode", 3, true);
    // A new set-up empties every line.
    renderer.Setup(4, false);
    run("set up again", 5, true);
}

TEST(EarlyTapRenderer, RingerOnKeptRingsMatchesRingerGatheringItsLines)
{
    ExpectKeptChannelsMatchFittingOnes(6, 4);
}

TEST(EarlyTapRenderer, DirectOnItsKeptFitMatchesDirectFittingItsTaps)
{
    ExpectKeptChannelsMatchFittingOnes(0, 6);
}

// A block renders the taps of its own values, whatever changed since the
// last one: each case renders silence with the first values, changes one of
// them (the tap tables in place, as a state load or an edit writes them),
// then sends an impulse through "Direct", which plays every tap once; the
// response must be the taps ComputeTaps gives for the new values.
TEST(EarlyTapRenderer, EveryChangedValueReachesTheNextBlocksTaps)
{
    struct Case
    {
        char const* name;
        int channel;
        void (*change)(MEarlyTapBlock& block, double (*times)[64], double (*levels)[64]);
    } const cases[] = {
        {"nothing", 0,
         [](MEarlyTapBlock&, double(*)[64], double(*)[64]) {
         }},
        {"a time in place", 0,
         [](MEarlyTapBlock&, double(*t)[64], double(*)[64])
         {
             t[0][2] = 0.75;
         }},
        {"a level in place", 1,
         [](MEarlyTapBlock&, double(*)[64], double(*l)[64])
         {
             l[1][0] = -0.125;
         }},
        {"a level's sign of zero", 0,
         [](MEarlyTapBlock&, double(*)[64], double(*l)[64])
         {
             l[0][1] = -0.0;
         }},
        {"the decay", 0,
         [](MEarlyTapBlock& b, double(*)[64], double(*)[64])
         {
             b.decay = -12;
         }},
        {"the deform", 1,
         [](MEarlyTapBlock& b, double(*)[64], double(*)[64])
         {
             b.deform = 0.4;
         }},
        {"the complexity", 0,
         [](MEarlyTapBlock& b, double(*)[64], double(*)[64])
         {
             b.complexity = 2.5;
         }},
        {"the length", 1,
         [](MEarlyTapBlock& b, double(*)[64], double(*)[64])
         {
             b.length = 0.02;
         }},
        {"the rate", 0,
         [](MEarlyTapBlock& b, double(*)[64], double(*)[64])
         {
             b.sampleRate = 48000;
         }},
        {"monophonic", 1,
         [](MEarlyTapBlock& b, double(*)[64], double(*)[64])
         {
             b.monophonic = true;
         }},
        {"a tap beyond the old count", 0,
         [](MEarlyTapBlock& b, double(*t)[64], double(*l)[64])
         {
             b.complexity = 4;
             t[0][3] = 0.3;
             l[0][3] = 0.5;
         }},
    };
    constexpr int N = 4096;
    for (Case const& c : cases)
    {
        double times[2][64] = {{0.1, 0.5, 1.0, 0.2}, {0.3, 0.6, 0.9, 0.4}};
        double levels[2][64] = {{1.0, 0.0, 0.25, 0.1}, {-0.5, 0.75, 0.5, 0.2}};
        MEarlyTapBlock b;
        b.mode = 0;
        b.complexity = 3;
        b.length = 0.01;
        b.decay = 6;
        b.sampleRate = 44100;
        for (int s = 0; s < 2; ++s)
        {
            b.times[s] = times[s];
            b.levels[s] = levels[s];
        }
        MEarlyTapRenderer renderer;
        renderer.Setup(2);
        std::vector<float> x(N, 0.0f), y(N), work(N);
        for (int ch = 0; ch < 2; ++ch)
        {
            double norm = renderer.BeginBlock(b);
            renderer.Render(b, ch, x.data(), y.data(), work.data(), N, norm);
        }
        c.change(b, times, levels);
        int d[64];
        float g[64];
        int const taps = MEarlyTapRenderer::ComputeTaps(b, c.channel, d, g);
        std::vector<float> expected(N, 0.0f);
        for (int k = 0; k < taps; ++k)
            expected[static_cast<std::size_t>(d[k])] += g[k];
        x[0] = 1.0f;
        double norm = renderer.BeginBlock(b);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::vector<float> out(N);
            renderer.Render(b, ch, x.data(), out.data(), work.data(), N, norm);
            if (ch == c.channel)
                y = out;
        }
        for (int j = 0; j < N; ++j)
            ASSERT_NEAR(y[static_cast<std::size_t>(j)], expected[static_cast<std::size_t>(j)], 1e-7)
                << c.name << " at " << j;
        if (std::string(c.name) == "a level's sign of zero")
        {
            EXPECT_TRUE(std::signbit(g[1])) << "the new sign reaches the tap";
        }
    }
}

// A sweep of the early length (what "Size" does in every block) moves only
// the delays: block after block of new lengths over silence, then an
// impulse through "Direct" on both channels plays every tap of the last
// length once, where the closed form puts it: the time deformed to
// t^(4^-deform), the delay that times the length in samples, rounded, the
// gain the level with its decay over the deformed time.
TEST(EarlyTapRenderer, ALengthSweepMovesTheDeformedTapsWithIt)
{
    double times[2][64] = {{0.1, 0.5, 1.0, 0.2, 0.05}, {0.3, 0.6, 0.9, 0.4, 0.7}};
    double levels[2][64] = {{1.0, -0.5, 0.25, 0.1, 0.8}, {-0.5, 0.75, 0.5, 0.2, -1.0}};
    MEarlyTapBlock b;
    b.mode = 0;
    b.complexity = 4.5;
    b.decay = 9;
    b.deform = 0.35;
    b.sampleRate = 48000;
    b.length = 0.02;
    for (int s = 0; s < 2; ++s)
    {
        b.times[s] = times[s];
        b.levels[s] = levels[s];
    }
    constexpr int N = 2048;
    MEarlyTapRenderer renderer;
    renderer.Setup(2);
    std::vector<float> x(N, 0.0f), y[2], work(N);
    y[0].resize(N);
    y[1].resize(N);
    unsigned long long revision = 1;
    for (double length : {0.02, 0.021, 0.0187, 0.03, 0.0301, 0.025})
    {
        b.length = length;
        b.revision = revision++;
        double const norm = renderer.BeginBlock(b);
        for (int c = 0; c < 2; ++c)
        {
            double n = norm;
            renderer.Render(b, c, x.data(), y[c].data(), work.data(), 64, n);
        }
    }
    b.length = 0.0233;
    b.revision = revision;
    x[0] = 1.0f;
    double const norm = renderer.BeginBlock(b);
    for (int c = 0; c < 2; ++c)
    {
        double n = norm;
        renderer.Render(b, c, x.data(), y[c].data(), work.data(), N, n);
        std::vector<double> expected(N, 0.0);
        double const power = std::pow(4.0, -b.deform);
        for (int k = 0; k < 5; ++k)
        {
            double const t = std::pow(times[c][k], power);
            auto const delay = static_cast<std::size_t>(std::nearbyint(t * b.length * b.sampleRate));
            double const weight = std::min(b.complexity - k, 1.0) * levels[c][k];
            expected[delay] += weight * std::pow(10.0, -(1.0 - t) * b.decay / 20.0);
        }
        // The render leaves the normalisation to its caller: the taps as
        // they are.
        for (std::size_t j = 0; j < expected.size(); ++j)
            ASSERT_NEAR(y[c][j], expected[j], 1e-6) << "channel " << c << " at " << j;
    }
}
} // namespace

} // namespace MEarlyTapRendererTestFile
