#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "core/ChannelTestSupport.h"
#include "core/CoreTestSupport.h"
#include "events/MRealTimeScope.h"
#include "kernels/MArrayKernels.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterGain.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValuePrevIn.h"
#include "values/MValueScalePower.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginBlockHelpersTestFile
{

namespace
{

class BlockHelpersTest : public CoreTest
{
};

using namespace ChannelTest;

// The expected outputs the independent script computed, by case.
std::map<std::string, Channels> const& Expected()
{
    static std::map<std::string, Channels> const cases = []
    {
        std::map<std::string, Channels> read;
        std::ifstream in("core/fixtures/block_helpers.txt");
        std::string line;
        Channels* current = nullptr;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first == "case")
            {
                std::string name;
                words >> name;
                current = &read[name];
                continue;
            }
            std::vector<float> values;
            double v;
            while (words >> v)
                values.push_back(static_cast<float>(v));
            current->push_back(values);
        }
        return read;
    }();
    return cases;
}

Channels Added(int channels, int count)
{
    Channels out(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(count)));
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < count; ++k)
            out[c][k] = static_cast<float>(0.25 - ((13 * k + 7 * c) % 29) / 58.0);
    return out;
}

Channels Reversed(Channels x)
{
    for (auto& channel : x)
        std::reverse(channel.begin(), channel.end());
    return x;
}

void ExpectCase(Channels const& actual, char const* name, float tolerance = 2e-7f)
{
    SCOPED_TRACE(name);
    auto const found = Expected().find(name);
    ASSERT_NE(found, Expected().end());
    Channels const& expected = found->second;
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t c = 0; c < actual.size(); ++c)
    {
        ASSERT_EQ(actual[c].size(), expected[c].size()) << c;
        for (std::size_t k = 0; k < actual[c].size(); ++k)
            ASSERT_NEAR(actual[c][k], expected[c][k], tolerance * (1.0f + std::fabs(expected[c][k])))
                << "channel " << c << " sample " << k;
    }
}

// A gain that hands out a fixed start and step, as a gain kind's
// ProcessGainParameter does.
class FixedGain : public MParameterDoubleBase
{
public:
    FixedGain(double start_, double step_, bool ramps_) : start(start_), step(step_), ramps(ramps_) {}
    bool ProcessGainParameter(int, double& s, double& i, double factor) override
    {
        s = start * factor;
        i = step * factor;
        return ramps;
    }
    double start;
    double step;
    bool ramps;

protected:
    double TransformToStoreCore(double v) override { return v; }
    double TransformFromStoreCore(double v) override { return v; }
};

template <class P>
void Place(P& parameter, double previous, double current)
{
    parameter.SetPreviousValue(previous);
    *parameter.GetProcessingValuePtr() = current;
}

// What a fresh twin of kind L at a block's values gives when asked for the
// block's gain: the general way's start, step and ramp flag, and the twin's
// previous value after the ask.
struct AskedGain
{
    double start = 0.0;
    double step = 0.0;
    bool ramps = false;
    double previous = 0.0;
};
template <class L, class Block>
AskedGain AskTwin(Block const& block)
{
    L twin;
    Place(twin, block.previous, block.current);
    AskedGain asked;
    asked.ramps = twin.ProcessGainParameter(block.count, asked.start, asked.step, block.scale);
    asked.previous = twin.GetPreviousValue();
    return asked;
}

struct Fixture
{
    explicit Fixture(int channels) { plugin.dspChannels = channels; }
    CorePlugin plugin;
};

} // namespace

TEST_F(BlockHelpersTest, GainsRampReplaceAddAndSkipUnityAndZero)
{
    int const n = 64;
    double const db6 = std::pow(10.0, 6.0 / 20.0);
    {
        Fixture f(2);
        Channels x = Source(2, n);
        FixedGain gain(1.0, (db6 - 1.0) / n, true);
        f.plugin.ProcessGain(gain, Pointers(x).data(), n, 1.0);
        ExpectCase(x, "gain_ramp_0_to_6dB");
    }
    {
        Fixture f(1);
        Channels s = Source(1, n);
        Channels d = Added(1, n);
        FixedGain gain(1.0, 0.5 / n, true);
        f.plugin.ProcessGain(gain, Pointers(s).data(), Pointers(d).data(), n, 0.5, 1);
        ExpectCase(d, "gain_ramp_add");
    }
    {
        Fixture f(6);
        Channels s = Source(6, n);
        Channels d = Added(6, n);
        FixedGain gain(0.5, 0.0, false);
        f.plugin.ProcessGain(gain, Pointers(s).data(), Pointers(d).data(), n, 1.0, 1);
        ExpectCase(d, "gain_steady_add_6ch");
    }
    {
        Fixture f(2);
        Channels s = Source(2, n);
        Channels d = Added(2, n);
        FixedGain unity(1.0 + 1e-12, 0.0, false);
        f.plugin.ProcessGain(unity, Pointers(s).data(), Pointers(d).data(), n, 1.0, 0);
        ExpectCase(d, "gain_unity_copies", 0.0f);
        Channels a = Added(2, n);
        FixedGain zero(1e-12, 0.0, false);
        f.plugin.ProcessGain(zero, Pointers(s).data(), Pointers(a).data(), n, 1.0, 1);
        ExpectCase(a, "gain_zero_adds_nothing", 0.0f);
    }
}

// Every way a helper copies a block unchanged (a unity gain of a whole set
// or of one channel, a centred pan, a plain copy of a set) writes exactly the
// block's samples, bit for bit, and nothing past either end: for every
// length up to past the longest copy made in line and at every offset of the
// arrays against a vector's width.
TEST_F(BlockHelpersTest, UnchangedBlocksCopyExactlyTheirSamples)
{
    int const guard = 9;
    float const mark = -7.25f;
    for (int offset = 0; offset < 8; ++offset)
        for (int n = 0; n <= 41; ++n)
            for (int way = 0; way < 4; ++way)
            {
                SCOPED_TRACE(::testing::Message() << "way " << way << " offset " << offset << " length " << n);
                int const span = n + 2 * guard + offset;
                Channels source(2, std::vector<float>(static_cast<std::size_t>(span)));
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < span; ++k)
                        source[c][k] = static_cast<float>(((37 * k + 11 * c + 5) % 101) / 50.0 - 1.0);
                Channels destination(2, std::vector<float>(static_cast<std::size_t>(span), mark));
                float* from[2] = {source[0].data() + guard + offset, source[1].data() + guard};
                float* to[2] = {destination[0].data() + guard, destination[1].data() + guard + offset};
                Fixture f(2);
                FixedGain unity(1.0, 0.0, false);
                MParameterDoubleT<MValuePanorama, double> pan;
                Place(pan, 0.0, 0.0);
                if (way == 0)
                    f.plugin.ProcessGain(unity, from, to, n, 1.0, 0);
                else if (way == 1)
                {
                    f.plugin.ProcessGainSingleChannel(unity, from[0], to[0], n, 1.0, 0);
                    f.plugin.ProcessGainSingleChannel(from[1], to[1], n, 1.0, 0.0, 0);
                }
                else if (way == 2)
                    f.plugin.ProcessPan(pan, from[0], from[1], to[0], to[1], n, 0);
                else
                    f.plugin.CopySourceToDestination(from, to, n);
                for (int c = 0; c < 2; ++c)
                {
                    int const at = static_cast<int>(to[c] - destination[c].data());
                    for (int k = 0; k < span; ++k)
                    {
                        bool const inside = k >= at && k < at + n;
                        float const expected = inside ? from[c][k - at] : mark;
                        ASSERT_EQ(std::memcmp(&destination[c][k], &expected, sizeof(float)), 0)
                            << "channel " << c << " sample " << k - at;
                    }
                }
            }
}

namespace
{
// A decibel level with a ramp of its own: a gain stage must take its ramp,
// not that of the kind it derives from.
class HalvedDecibels : public MParameterGainT<MValueGainCO>
{
public:
    bool ProcessGainParameter(int count, double& start, double& step, double factor) override
    {
        bool const ramps = MParameterGainT<MValueGainCO>::ProcessGainParameter(count, start, step, factor);
        start *= 0.5;
        step *= 0.5;
        return ramps;
    }
};

// Each stage that takes a level parameter, given a parameter of kind L
// placed at previous and current, writes the bits it writes given the
// start, step and ramp flag a twin parameter's ProcessGainParameter reports.
template <class L>
void ExpectStagesTakeTheKindsOwnRamp(double previous, double current, char const* name)
{
    int const n = 48;
    double const scale = 0.75;
    auto same = [](Channels const& a, Channels const& b)
    {
        for (std::size_t c = 0; c < a.size(); ++c)
            if (std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
                return false;
        return true;
    };
    for (double const panning : {0.0, 0.5})
        for (char const add : {char(0), char(1)})
        {
            Channels const source = Source(2, n);
            Channels viaLevel[3] = {Added(2, n), Added(2, n), Added(2, n)};
            Channels viaFixed[3] = {Added(2, n), Added(2, n), Added(2, n)};
            L level;
            L twin;
            Place(level, previous, current);
            Place(twin, previous, current);
            double start = 0.0;
            double step = 0.0;
            bool const ramps = twin.ProcessGainParameter(n, start, step, scale);
            FixedGain fixed(start, step, ramps);
            Fixture f(2);
            Channels s = source;
            MParameterDoubleT<MValuePanorama, double> panOfLevel, panOfFixed;
            Place(panOfLevel, panning, panning);
            Place(panOfFixed, panning, panning);
            // Each stage takes a fresh placing of the level: a ramp moves it.
            f.plugin.ProcessGain(level, Pointers(s).data(), Pointers(viaLevel[0]).data(), n, scale, add);
            f.plugin.ProcessGain(fixed, Pointers(s).data(), Pointers(viaFixed[0]).data(), n, 1.0, add);
            for (int c = 0; c < 2; ++c)
            {
                Place(level, previous, current);
                f.plugin.ProcessGainSingleChannel(level, s[c].data(), viaLevel[1][c].data(), n, scale, add);
                f.plugin.ProcessGainSingleChannel(fixed, s[c].data(), viaFixed[1][c].data(), n, 1.0, add);
            }
            Place(level, previous, current);
            f.plugin.ProcessGainPan(level, panOfLevel, Pointers(s).data(), Pointers(viaLevel[2]).data(), n, scale, 0.0,
                                    add);
            f.plugin.ProcessGainPan(fixed, panOfFixed, Pointers(s).data(), Pointers(viaFixed[2]).data(), n, 1.0, 0.0,
                                    add);
            for (int stage = 0; stage < 3; ++stage)
                EXPECT_TRUE(same(viaLevel[stage], viaFixed[stage]))
                    << name << " stage " << stage << " pan " << panning << " add " << int(add);
            EXPECT_EQ(level.GetPreviousValue(), twin.GetPreviousValue()) << name;
        }
}
} // namespace

// A gain stage takes a level parameter's ramp from the parameter's own
// ProcessGainParameter, whatever its kind: the grid's decibel and square-root
// levels ramping and steady, the linear volume, and a kind derived
// from the decibel level that reports a ramp of its own.
TEST_F(BlockHelpersTest, GainStagesTakeEachLevelKindsOwnRamp)
{
    ExpectStagesTakeTheKindsOwnRamp<MParameterGainT<MValueGainCO>>(0.0, -6.0, "decibels ramping");
    ExpectStagesTakeTheKindsOwnRamp<MParameterGainT<MValueGainCO>>(-3.0, -3.0, "decibels steady");
    ExpectStagesTakeTheKindsOwnRamp<MParameterVolumeSqrT<MValueVolumeSqr>>(1.0, 0.5, "root ramping");
    ExpectStagesTakeTheKindsOwnRamp<MParameterVolumeSqrT<MValueVolumeSqr>>(0.7, 0.7, "root steady");
    ExpectStagesTakeTheKindsOwnRamp<MParameterVolumeT<MValueVolume>>(0.25, 0.5, "volume ramping");
    ExpectStagesTakeTheKindsOwnRamp<HalvedDecibels>(0.0, -6.0, "derived ramping");
    ExpectStagesTakeTheKindsOwnRamp<HalvedDecibels>(-3.0, -3.0, "derived steady");
}

namespace
{
// What a gain stage must write for a block of the given start and step on
// one channel: the kernels' results for the start and step rounded to
// single precision (a unity gain copies, an added zero gain adds nothing).
std::vector<float> KernelGain(std::vector<float> const& source, std::vector<float> destination, double start,
                              double step, char add)
{
    // The helpers' tolerance for a still gain, a unity one and a zero one.
    double const tolerance = 1e-10;
    int const n = static_cast<int>(source.size());
    double const s = static_cast<float>(start);
    double const i = static_cast<float>(step);
    if (std::fabs(i) >= tolerance || (add ? std::fabs(s) >= tolerance : std::fabs(s - 1.0) >= tolerance))
    {
        if (std::fabs(i) >= tolerance)
            (add ? MArray_MultiplyAddIncreasing_FloatPtr : MArray_MultiplyIncreasing_FloatPtr)(destination.data(),
                                                                                               source.data(), n, s, i);
        else
            (add ? MArray_MultiplyAdd_FloatPtr : MArray_Multiply_FloatPtr)(destination.data(), source.data(), n,
                                                                           static_cast<float>(s));
    }
    else if (!add)
        destination = source;
    return destination;
}
} // namespace

namespace
{
void ExpectStagesHandTheKernelsTheirRoundedGain(int n)
{
    double const third = 1.0 / 3.0;
    // The test would not tell a lost rounding from a kept one otherwise.
    {
        Channels s = Source(1, n);
        std::vector<float> rounded(n), exact(n);
        MArray_MultiplyIncreasing_FloatPtr(rounded.data(), s[0].data(), n, static_cast<float>(third),
                                           static_cast<float>(third / n));
        MArray_MultiplyIncreasing_FloatPtr(exact.data(), s[0].data(), n, third, third / n);
        ASSERT_NE(std::memcmp(rounded.data(), exact.data(), n * sizeof(float)), 0);
    }
    struct Case
    {
        char const* name;
        int kind; // 0: a plain gain (start, step), 1: decibels, 2: root (previous, current)
        double first;
        double second;
        double scale;
    };
    Case const cases[] = {
        {"plain ramp", 0, third, third / n, 1.0},  {"plain steady", 0, third, 0.0, 1.0},
        {"plain unity", 0, 1.0, 0.0, 1.0},         {"decibels ramp", 1, 0.0, -7.0, third},
        {"decibels steady", 1, -7.0, -7.0, third}, {"decibels unity", 1, 0.0, 0.0, 1.0},
        {"root ramp", 2, 0.9, third, 0.7},         {"root steady", 2, third, third, 0.7},
        {"root unity", 2, 1.0, 1.0, 1.0},
    };
    for (Case const& c : cases)
        for (char const add : {char(0), char(1)})
            for (bool const inPlace : {false, true})
                for (int stage = 0; stage < 2; ++stage)
                {
                    FixedGain plain(c.first, c.second, c.second != 0.0);
                    MParameterGainT<MValueGainCO> decibels;
                    MParameterVolumeSqrT<MValueVolumeSqr> root;
                    MParameterDoubleBase* level = c.kind == 0   ? static_cast<MParameterDoubleBase*>(&plain)
                                                  : c.kind == 1 ? static_cast<MParameterDoubleBase*>(&decibels)
                                                                : static_cast<MParameterDoubleBase*>(&root);
                    Fixture f(2);
                    // Two blocks: the second of a steady level takes the
                    // gain kept from the first.
                    for (int block = 0; block < 2; ++block)
                    {
                        if (c.kind == 1)
                            Place(decibels, c.first, c.second);
                        if (c.kind == 2)
                            Place(root, c.first, c.second);
                        MParameterGainT<MValueGainCO> decibelTwin;
                        MParameterVolumeSqrT<MValueVolumeSqr> rootTwin;
                        Place(decibelTwin, c.first, c.second);
                        Place(rootTwin, c.first, c.second);
                        double start = 0.0;
                        double step = 0.0;
                        if (c.kind == 0)
                            plain.ProcessGainParameter(n, start, step, c.scale);
                        else if (c.kind == 1)
                            decibelTwin.ProcessGainParameter(n, start, step, c.scale);
                        else
                            rootTwin.ProcessGainParameter(n, start, step, c.scale);
                        Channels const source = Source(2, n);
                        Channels out = inPlace ? source : Added(2, n);
                        Channels from = inPlace ? Channels() : source;
                        Channels& read = inPlace ? out : from;
                        Channels expected(2);
                        for (int ch = 0; ch < 2; ++ch)
                            expected[ch] = KernelGain(source[ch], out[ch], start, step, add);
                        if (stage == 0)
                            f.plugin.ProcessGain(*level, Pointers(read).data(), Pointers(out).data(), n, c.scale, add);
                        else
                            for (int ch = 0; ch < 2; ++ch)
                            {
                                if (ch == 1 && c.kind == 1)
                                    Place(decibels, c.first, c.second);
                                if (ch == 1 && c.kind == 2)
                                    Place(root, c.first, c.second);
                                f.plugin.ProcessGainSingleChannel(*level, read[ch].data(), out[ch].data(), n, c.scale,
                                                                  add);
                            }
                        for (int ch = 0; ch < 2; ++ch)
                            EXPECT_EQ(std::memcmp(out[ch].data(), expected[ch].data(), n * sizeof(float)), 0)
                                << c.name << " add " << int(add) << " in place " << inPlace << " stage " << stage
                                << " block " << block << " channel " << ch;
                    }
                }
}
} // namespace

// Both gain stages that take a level hand the kernels the block's start and
// step rounded to single precision, bit for bit, whether the level's gain is
// asked of it or kept from the block before, in place or into another set,
// replacing or adding: a ramp and a steady gain whose values single
// precision does not hold, of a plain gain and of the grid's decibel and
// root levels, and a unity gain.
TEST_F(BlockHelpersTest, GainStagesHandTheKernelsTheirGainRoundedToSinglePrecision)
{
    // The usual short block, one that ends in the kernels' shorter steps
    // and a long one.
    for (int const n : {32, 37, 128})
    {
        SCOPED_TRACE(::testing::Message() << "length " << n);
        ExpectStagesHandTheKernelsTheirRoundedGain(n);
    }
}

namespace
{
// One block of a level parameter placed at previous and current, with a
// gain factor, plain or added, of count samples.
struct LevelBlock
{
    double previous;
    double current;
    double scale;
    char add;
    int count;
};

// A level of kind L that stays from block to block (so that what a steady
// block keeps is there for the next) gives, in the two stages that take a
// level alone, every block the bits that a fresh twin's start, step and
// ramp flag give, and moves its previous value as the twin does.
template <class L>
void ExpectKeptGainsFollowEveryInput(LevelBlock const* blocks, int blockCount, char const* name)
{
    auto same = [](Channels const& a, Channels const& b)
    {
        for (std::size_t c = 0; c < a.size(); ++c)
            if (std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
                return false;
        return true;
    };
    L level;
    Fixture f(2);
    for (int b = 0; b < blockCount; ++b)
    {
        LevelBlock const& block = blocks[b];
        int const n = block.count > 0 ? block.count : 1;
        for (int stage = 0; stage < 2; ++stage)
        {
            Place(level, block.previous, block.current);
            AskedGain const asked = AskTwin<L>(block);
            FixedGain fixed(asked.start, asked.step, asked.ramps);
            Channels s = Source(2, n);
            Channels viaLevel = Added(2, n);
            Channels viaFixed = Added(2, n);
            if (stage == 0)
            {
                f.plugin.ProcessGain(level, Pointers(s).data(), Pointers(viaLevel).data(), block.count, block.scale,
                                     block.add);
                f.plugin.ProcessGain(fixed, Pointers(s).data(), Pointers(viaFixed).data(), block.count, 1.0, block.add);
            }
            else
                for (int c = 0; c < 2; ++c)
                {
                    if (c == 1)
                        Place(level, block.previous, block.current);
                    f.plugin.ProcessGainSingleChannel(level, s[c].data(), viaLevel[c].data(), block.count, block.scale,
                                                      block.add);
                    f.plugin.ProcessGainSingleChannel(fixed, s[c].data(), viaFixed[c].data(), block.count, 1.0,
                                                      block.add);
                }
            EXPECT_TRUE(same(viaLevel, viaFixed)) << name << " block " << b << " stage " << stage;
            double const left = level.GetPreviousValue();
            double const twinLeft = asked.previous;
            EXPECT_EQ(std::memcmp(&left, &twinLeft, sizeof left), 0) << name << " block " << b;
        }
    }
}
} // namespace

// A gain stage's steady level keeps its block's gain only while every input
// of it holds: through a level that holds, whose factor changes and
// returns, that is added and then replaces again, whose value moves by a
// last bit (steady, the new value's gain), moves by a ramp and holds
// after it, takes a block of no samples or of one, a signed zero, unity and
// zero gains, and a value that is not a number.
TEST_F(BlockHelpersTest, SteadyLevelsKeepTheirBlockGainOnlyWhileEveryInputHolds)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    auto up = [](double x)
    {
        return std::nextafter(x, 1e300);
    };
    auto blocksAround = [&](double v, double other, double zero)
    {
        return std::vector<LevelBlock>{
            {v, v, 1.0, 0, 32},         {v, v, 1.0, 0, 32},     {v, v, 1.0, 1, 32},         {v, v, 0.5, 1, 32},
            {v, v, 0.5, 0, 32},         {v, v, 1.0, 0, 32},     {v, up(v), 1.0, 0, 32},     {up(v), up(v), 1.0, 0, 48},
            {v, v, 1.0, 0, 32},         {v, other, 1.0, 0, 32}, {other, other, 1.0, 0, 32}, {other, other, 1.0, 0, 0},
            {other, other, 1.0, 0, 1},  {v, v, 1.0, 0, 1},      {zero, zero, 1.0, 0, 32},   {-zero, -zero, 1.0, 0, 32},
            {-zero, -zero, 1.0, 1, 32}, {v, v, 0.0, 1, 32},     {v, v, 0.0, 0, 32},         {nan, nan, 1.0, 0, 32},
            {nan, nan, 1.0, 1, 32},     {v, v, 1.0, 0, 32},
        };
    };
    // Decibels: 0 dB is unity; roots: 1 is unity and 0 silence.
    std::vector<LevelBlock> const decibels = blocksAround(-6.0, -12.0, 0.0);
    std::vector<LevelBlock> const roots = blocksAround(0.5, 0.25, 1.0);
    std::vector<LevelBlock> const silentRoots = blocksAround(0.0, 0.75, 0.0);
    ExpectKeptGainsFollowEveryInput<MParameterGainT<MValueGainCO>>(decibels.data(), int(decibels.size()), "decibels");
    ExpectKeptGainsFollowEveryInput<MParameterVolumeSqrT<MValueVolumeSqr>>(roots.data(), int(roots.size()), "root");
    ExpectKeptGainsFollowEveryInput<MParameterVolumeSqrT<MValueVolumeSqr>>(silentRoots.data(), int(silentRoots.size()),
                                                                           "silent root");
    ExpectKeptGainsFollowEveryInput<MParameterVolumeSqrT<MValueScalePowerT<MValueVolumeSqr, 2>>>(
        roots.data(), int(roots.size()), "root square");
    ExpectKeptGainsFollowEveryInput<HalvedDecibels>(decibels.data(), int(decibels.size()), "derived");
}

namespace
{
// A level's block and whether the gain stages take a kept unity gain for it.
struct UnityBlock
{
    double previous;
    double current;
    double scale;
    int count;
    bool keepsUnity;
};

// Blocks of a level of kind L, one after another, each first asked whether
// it keeps a unity gain (which must change nothing of the level) and then
// run through the plain gain stage, as a module runs them. Where the answer
// is yes the stage copies its source exactly, the single-channel stage in
// place leaves its channel, and the general way (a fresh twin's start and
// step, handed out by a fixed gain) gives the same samples.
template <class L>
void ExpectUnityOnlyWhereTheStagesCopy(UnityBlock const* blocks, int blockCount, char const* name)
{
    auto bits = [](double x)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    L level;
    Fixture f(2);
    for (int b = 0; b < blockCount; ++b)
    {
        SCOPED_TRACE(::testing::Message() << name << " block " << b);
        UnityBlock const& block = blocks[b];
        int const n = block.count > 0 ? block.count : 1;
        Place(level, block.previous, block.current);
        bool const keeps = f.plugin.KeepsUnityGain(level, block.count, block.scale);
        EXPECT_EQ(keeps, block.keepsUnity);
        EXPECT_EQ(bits(level.GetPreviousValue()), bits(block.previous));
        EXPECT_EQ(bits(level.GetProcessingValue()), bits(block.current));
        AskedGain const asked = AskTwin<L>(block);
        FixedGain fixed(asked.start, asked.step, asked.ramps);
        Channels s = Source(2, n);
        Channels viaLevel = Added(2, n);
        Channels viaFixed = Added(2, n);
        Channels inPlace = s;
        if (keeps)
        {
            f.plugin.ProcessGain(fixed, Pointers(s).data(), Pointers(viaFixed).data(), block.count, 1.0, 0);
            EXPECT_EQ(viaFixed, s);
            f.plugin.ProcessGainSingleChannel(level, inPlace[0].data(), inPlace[0].data(), block.count, block.scale, 0);
            EXPECT_EQ(inPlace, s);
            Place(level, block.previous, block.current);
        }
        f.plugin.ProcessGain(level, Pointers(s).data(), Pointers(viaLevel).data(), block.count, block.scale, 0);
        if (keeps)
        {
            EXPECT_EQ(viaLevel, s);
        }
    }
}
} // namespace

// The stages keep a unity gain only for a steady block after a steady block
// of the same bits and factor: not for the first block, a changed factor
// or the block after it, a ramp away or back or the block after the ramp
// back, a scaled gain, a value a last bit away, or a block of no samples
// (which leaves the kept gain for the next); a level of a kind the stages
// keep nothing for never does.
TEST_F(BlockHelpersTest, AKeptUnityGainIsTakenOnlyWhereTheStagesWouldCopy)
{
    auto up = [](double x)
    {
        return std::nextafter(x, 1e300);
    };
    auto blocksAround = [&](double unity, double other)
    {
        return std::vector<UnityBlock>{
            {unity, unity, 1.0, 32, false}, {unity, unity, 1.0, 32, true},      {unity, unity, 0.5, 32, false},
            {unity, unity, 1.0, 32, false}, {unity, unity, 1.0, 32, true},      {unity, other, 1.0, 32, false},
            {other, other, 1.0, 32, false}, {other, other, 1.0, 32, false},     {other, unity, 1.0, 32, false},
            {unity, unity, 1.0, 32, false}, {unity, unity, 1.0, 32, true},      {unity, unity, 1.0, 0, false},
            {unity, unity, 1.0, 1, true},   {unity, up(unity), 1.0, 32, false}, {up(unity), up(unity), 1.0, 32, true},
            {unity, unity, 1.0, 32, false}, {unity, unity, 1.0, 32, true},
        };
    };
    std::vector<UnityBlock> const decibels = blocksAround(0.0, -6.0);
    std::vector<UnityBlock> const roots = blocksAround(1.0, 0.5);
    ExpectUnityOnlyWhereTheStagesCopy<MParameterGainT<MValueGainCO>>(decibels.data(), int(decibels.size()), "decibels");
    ExpectUnityOnlyWhereTheStagesCopy<MParameterVolumeSqrT<MValueVolumeSqr>>(roots.data(), int(roots.size()), "root");
    ExpectUnityOnlyWhereTheStagesCopy<MParameterVolumeSqrT<MValueScalePowerT<MValueVolumeSqr, 2>>>(
        roots.data(), int(roots.size()), "root square");
    std::vector<UnityBlock> never = decibels;
    for (UnityBlock& block : never)
        block.keepsUnity = false;
    ExpectUnityOnlyWhereTheStagesCopy<HalvedDecibels>(never.data(), int(never.size()), "derived");
}

TEST_F(BlockHelpersTest, PanoramaRampsStayInRangeAndFollowTheBalanceLaw)
{
    int const n = 64;
    Fixture f(2);
    MParameterDoubleT<MValuePanorama, double> pan;
    FixedGain gain(1.0, 0.0, false);
    {
        Channels s = Source(2, n);
        Channels d(2, std::vector<float>(n));
        Place(pan, 0.9, 1.5);
        f.plugin.ProcessGainPan(gain, pan, Pointers(s).data(), Pointers(d).data(), n, 1.0, 0.0, 0);
        ExpectCase(d, "pan_moving_clamped");
        EXPECT_EQ(pan.GetPreviousValue(), 1.5);
    }
    {
        Channels s = Source(2, n);
        Channels d(2, std::vector<float>(n));
        Place(pan, -0.5, -0.5);
        f.plugin.ProcessGainPan(gain, pan, Pointers(s).data(), Pointers(d).data(), n, 1.0, 0.0, 0);
        ExpectCase(d, "pan_steady_balance");
        // Through ProcessPan with a pan law of 6 dB: the plain law.
        MParameterDoubleT<MValueGainCO, double> law;
        *law.GetProcessingValuePtr() = 6.0;
        Channels e(2, std::vector<float>(n));
        Channels t = Source(2, n);
        f.plugin.ProcessPan(pan, law, t[0].data(), t[1].data(), e[0].data(), e[1].data(), n, 0);
        ExpectCase(e, "pan_steady_balance");
    }
    {
        Fixture six(6);
        Channels s = Source(6, n);
        Place(pan, 0.0, 0.7);
        FixedGain half(0.5, 0.0, false);
        six.plugin.ProcessGainPan(half, pan, Pointers(s).data(), Pointers(s).data(), n, 1.0, 0.0, 0);
        ExpectCase(s, "pan_six_channels_is_gain");
    }
}

// A pan stage with a law gives every block what a stage that never saw a
// block before gives it, bit for bit, through a law that changes, holds,
// comes back, crosses the plain 6 dB law, and has a zero of either sign,
// for a steady and for a moving pan.
// A pan that stands at the centre (with its offset, within the tolerance)
// makes the stage the plain gain stage, bit for bit, and leaves the pan as
// it is; through a ramp away, a pan off the centre and a ramp back, each
// takes the pan's own way, and the first steady block back at the centre
// is the plain stage again.
TEST_F(BlockHelpersTest, ACentredSteadyPanIsThePlainGainStage)
{
    struct Block
    {
        double previous;
        double current;
        double offset;
        bool plain;
    } const blocks[] = {
        {0.0, 0.0, 0.0, true},     {-0.0, -0.0, 0.0, true}, {0.0, 5e-11, 0.0, true}, {0.25, 0.25, -0.25, true},
        {0.0, 0.0, 0.0, true},     {0.0, 0.5, 0.0, false},  {0.5, 0.5, 0.0, false},  {0.5, 0.5, -0.25, false},
        {0.5, 0.0, 0.0, false},    {0.0, 0.0, 0.0, true},   {0.0, 0.0, 0.25, false}, {0.0, 0.0, -1.5, false},
        {0.0, 0.25, -0.25, false}, {0.0, 0.0, 0.0, true},
    };
    int const n = 48;
    for (char add : {char(0), char(1)})
    {
        Fixture f(2);
        MParameterDoubleT<MValuePanorama, double> pan;
        FixedGain gain(0.5, 0.0, false);
        for (std::size_t b = 0; b < std::size(blocks); ++b)
        {
            SCOPED_TRACE(::testing::Message() << "add " << int(add) << " block " << b);
            Block const& block = blocks[b];
            Place(pan, block.previous, block.current);
            Channels s = Source(2, n);
            Channels viaPan = Added(2, n);
            Channels plain = Added(2, n);
            f.plugin.ProcessGainPan(gain, pan, Pointers(s).data(), Pointers(viaPan).data(), n, 1.0, block.offset, add);
            f.plugin.ProcessGain(gain, Pointers(s).data(), Pointers(plain).data(), n, 1.0, add);
            EXPECT_EQ(viaPan == plain, block.plain);
            // A moving pan's previous value becomes its current one.
            bool const moved = std::fabs(block.current - block.previous) >= 1e-10;
            EXPECT_EQ(pan.GetPreviousValue(), moved ? block.current : block.previous);
        }
    }
}

TEST_F(BlockHelpersTest, PanLawOfEveryBlockIsTheLawsLevelOfThatBlock)
{
    int const n = 40;
    Fixture running(2);
    double const levels[] = {-3.0, -3.0, 0.0, -0.0, 0.0, -3.0, 6.0, -4.5, -4.5, -12.0, -3.0};
    for (bool const moving : {false, true})
        for (double const level : levels)
        {
            Fixture fresh(2);
            MParameterDoubleT<MValuePanorama, double> panOfRunning, panOfFresh;
            Place(panOfRunning, moving ? -0.2 : 0.4, 0.4);
            Place(panOfFresh, moving ? -0.2 : 0.4, 0.4);
            MParameterDoubleT<MValueGainCO, double> law;
            *law.GetProcessingValuePtr() = level;
            Channels const s = Source(2, n);
            Channels viaRunning = Added(2, n);
            Channels viaFresh = Added(2, n);
            running.plugin.ProcessPan(panOfRunning, law, s[0].data(), s[1].data(), viaRunning[0].data(),
                                      viaRunning[1].data(), n, 1);
            fresh.plugin.ProcessPan(panOfFresh, law, s[0].data(), s[1].data(), viaFresh[0].data(), viaFresh[1].data(),
                                    n, 1);
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(std::memcmp(viaRunning[c].data(), viaFresh[c].data(), n * sizeof(float)), 0)
                    << "level " << level << " moving " << moving << " channel " << c;
        }
}

TEST_F(BlockHelpersTest, DryWetRampsContinueAcrossChunksOfLargeBlocks)
{
    int const n = 600;
    Fixture f(2);
    MParameterDoubleT<MValuePercents, double> amount;
    struct Case
    {
        double previous;
        double current;
        char equalPower;
        char const* name;
    } const cases[] = {{0.2, 0.8, 0, "drywet_linear_moving"},
                       {0.2, 0.8, 1, "drywet_equal_power_moving"},
                       {0.3, 0.3, 1, "drywet_equal_power_steady"},
                       {0.0, 0.0, 0, "drywet_dry_copies"}};
    for (auto const& c : cases)
    {
        Channels dry = Source(2, n);
        Channels wet = Reversed(Source(2, n));
        Place(amount, c.previous, c.current);
        f.plugin.ProcessDryWet(amount, Pointers(dry).data(), Pointers(wet).data(), n, c.equalPower);
        ExpectCase(wet, c.name, c.equalPower ? 5e-7f : 2e-7f);
    }
    // A steady 100 % leaves the wet set bit for bit.
    Channels dry = Source(2, n);
    Channels wet = Reversed(Source(2, n));
    Channels const before = wet;
    Place(amount, 1.0, 1.0);
    f.plugin.ProcessDryWet(amount, Pointers(dry).data(), Pointers(wet).data(), n, 1);
    EXPECT_EQ(wet, before);
}

TEST_F(BlockHelpersTest, MixAndWidthFollowTheirGains)
{
    int const n = 64;
    Fixture f(2);
    MParameterDoubleT<MValuePrevOut, double> mix;
    {
        Channels out = Source(2, n);
        Channels prev = Reversed(Source(2, n));
        Place(mix, 1.0, 1.0);
        f.plugin.ProcessMix(mix, Pointers(out).data(), Pointers(prev).data(), n, 1);
        ExpectCase(prev, "mix_equal_power_centre");
    }
    {
        Channels out = Source(2, n);
        Channels prev = Reversed(Source(2, n));
        Place(mix, 0.5, 1.5);
        f.plugin.ProcessMix(mix, Pointers(out).data(), Pointers(prev).data(), n, 0);
        ExpectCase(prev, "mix_linear_moving");
        Channels const before = prev;
        Place(mix, 0.0, 0.0);
        f.plugin.ProcessMix(mix, Pointers(out).data(), Pointers(prev).data(), n, 1);
        EXPECT_EQ(prev, before) << "a steady mix at 0 keeps the previous set";
    }
    MParameterDoubleT<MValueWidening, double> width;
    {
        Channels x = Source(2, n);
        Place(width, 0.5, 0.5);
        f.plugin.ProcessWidening(width, Pointers(x).data(), n, 0);
        ExpectCase(x, "width_steady");
        Fixture mono(1);
        Channels y = Source(1, n);
        Channels const before = y;
        mono.plugin.ProcessWidening(width, Pointers(y).data(), n, 0);
        EXPECT_EQ(y, before);
    }
}

TEST_F(BlockHelpersTest, GainDryWetNeverTakesTheLogarithmOfZero)
{
    int const n = 16;
    Fixture f(1);
    struct Case
    {
        double start;
        double step;
        bool ramps;
        double amount;
        float first;
        float last;
    } const cases[] = {
        {0.0, 0.0, false, 0.5, 0.0f, 0.0f},
        {0.0, 0.0, false, 0.0, 1.0f, 1.0f},
        // The powered ramp runs linearly from 0^0.5 to 1^0.5.
        {0.0, 1.0 / n, true, 0.5, 0.0f, 15.0f / 16.0f},
        {4.0, 0.0, false, 0.5, 2.0f, 2.0f},
    };
    for (auto const& c : cases)
    {
        Channels x(1, std::vector<float>(n, 1.0f));
        FixedGain gain(c.start, c.step, c.ramps);
        f.plugin.ProcessGainDryWet(gain, Pointers(x).data(), n, 1.0, c.amount);
        EXPECT_FLOAT_EQ(x[0][0], c.first) << c.start << " " << c.amount;
        EXPECT_NEAR(x[0][n - 1], c.last, 1e-6) << c.start << " " << c.amount;
        EXPECT_FALSE(std::isnan(x[0][n / 2]));
    }
}

// The dB meter fed a linear peak must publish exactly what the meter fed
// 20 log10(max(peak, 1e-10)) publishes, also where the fallen value lies a
// hair above or below the peak's level (where a bound that skips the
// logarithm would first go wrong), at both ends of every mantissa step.
TEST_F(BlockHelpersTest, DecibelMeterFromAPeakPublishesWhatTheLogarithmGives)
{
    CorePlugin plugin;
    plugin.meterFall = 40.0 / 48000.0;
    int const samples = 32;
    auto prepare = [](MParameterDoubleT<MValueGainCO, double>& m, double old)
    {
        m.value.SetMinimum(-250.0);
        m.value.SetMaximum(250.0);
        *m.value.GetVariable() = old;
    };
    std::vector<float> peaks = {0.0f,
                                1e-12f,
                                1e-10f,
                                std::nextafter(1e-10f, 1.0f),
                                1.0f,
                                3.0e30f,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::denorm_min()};
    for (int exponent : {-33, -1, 0, 7})
        for (int k = 0; k < 256; ++k)
        {
            float const bottom = std::ldexp(1.0f + k / 256.0f, exponent);
            float const top = std::nextafter(std::ldexp(1.0f + (k + 1) / 256.0f, exponent), 0.0f);
            peaks.insert(peaks.end(), {bottom, top});
        }
    MRealTimeScope audio;
    int mismatches = 0;
    for (float const peak : peaks)
    {
        double const level = 20.0 * std::log10(std::max(static_cast<double>(peak), 1e-10));
        double const at = std::isfinite(level) ? level : 200.0;
        for (double const offset : {-0.2, -1e-9, -1e-12, 0.0, 1e-12, 1e-9, 0.2})
        {
            double const old = at + offset + samples * plugin.meterFall;
            MParameterDoubleT<MValueGainCO, double> byPeak;
            MParameterDoubleT<MValueGainCO, double> byLevel;
            prepare(byPeak, old);
            prepare(byLevel, old);
            plugin.UpdateDecibelMeterFromPeak(byPeak, peak, samples);
            plugin.UpdateMeterParameter(byLevel, level, samples);
            if (std::memcmp(byPeak.value.GetVariable(), byLevel.value.GetVariable(), sizeof(double)) != 0 ||
                byPeak.GetProcessingValue() != byLevel.GetProcessingValue())
                ++mismatches;
            EXPECT_EQ(byPeak.GetEditedValue(), byLevel.GetEditedValue()) << peak << " " << offset;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(BlockHelpersTest, MetersDecayFallAndRecoverOverOneSecond)
{
    CorePlugin plugin;
    double const rate = 48000.0;
    plugin.meterDecay = std::exp(-1.0 / rate);
    plugin.meterFall = 40.0 / rate;
    int const second = static_cast<int>(rate);

    MParameterDoubleT<MValueVolumeSqr, double> level;
    level.value.SetMaximum(2.0);
    *level.value.GetVariable() = 0.5;
    {
        MRealTimeScope audio;
        plugin.UpdateMeterParameter(level, 0.0, second);
    }
    EXPECT_NEAR(level.GetEditedValue(), 0.5 * std::exp(-1.0), 1e-9);
    EXPECT_EQ(level.GetProcessingValue(), level.GetEditedValue());

    MParameterDoubleT<MValueGainCO, double> db;
    db.value.SetMinimum(-60.0);
    db.value.SetMaximum(6.0);
    *db.value.GetVariable() = -10.0;
    plugin.UpdateMeterParameter(db, -100.0, second);
    EXPECT_NEAR(db.GetEditedValue(), -50.0, 1e-9);
    plugin.UpdateMeterParameter(db, -100.0, second);
    EXPECT_NEAR(db.GetEditedValue(), -60.0, 1e-9) << "held at the minimum";
    plugin.UpdateMeterParameter(db, -3.0, 1);
    EXPECT_NEAR(db.GetEditedValue(), -3.0, 1e-9) << "a higher peak shows at once";

    MParameterDoubleT<MValueGainCO, double> reduction;
    reduction.value.SetMinimum(-60.0);
    reduction.value.SetMaximum(0.0);
    *reduction.value.GetVariable() = -6.0;
    plugin.UpdateMeterGRParameter(reduction, 1.0, second);
    double const expected = 20.0 * std::log10(1.0 - std::exp(-1.0) * (1.0 - std::pow(10.0, -6.0 / 20.0)));
    EXPECT_NEAR(reduction.GetEditedValue(), expected, 1e-9);
    plugin.UpdateMeterGRParameter(reduction, 0.5, 1);
    EXPECT_NEAR(reduction.GetEditedValue(), 20.0 * std::log10(0.5), 1e-9) << "a deeper reduction shows at once";
}

// A meter of another type than the grid's: publishes through its own
// virtual calls, the reference for the in-place publish of the grid's kinds.
template <class P>
class OtherMeter : public P
{
};

class ChangeCounter : public MEventTarget
{
public:
    explicit ChangeCounter(MParameter& p) { p.OnChange.Add(this, &ChangeCounter::OnChange); }
    void OnChange(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

namespace
{
// One run of the test below, in the floating-point mode it sets.
void GridMeterKindsPublishAsAnyOtherMeterCase()
{
    CorePlugin plugin;
    plugin.meterDecay = std::exp(-1.0 / 44100.0);
    plugin.meterFall = 40.0 / 44100.0;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Range
    {
        double minimum;
        double maximum;
    } const ranges[] = {{0.0, 1.0},      {-0.0, 1.0}, {0.0, 2.0},   {-60.0, 6.0},
                        {-250.0, 250.0}, {0.1, 0.7},  {-13.7, 0.3}, {3.0, 3.0}};
    double const values[] = {0.0,
                             -0.0,
                             1e-300,
                             1e-17,
                             0.1,
                             1.0 / 3.0,
                             0.7,
                             1.0,
                             2.5,
                             -70.0,
                             5.9999,
                             -1e-9,
                             0.29999999999999999,
                             nan,
                             std::numeric_limits<double>::denorm_min(),
                             1e-310};
    int mismatches = 0;
    int updates = 0;
    auto same = [](double a, double b)
    {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    auto check = [&](auto& exact, auto& other, auto update)
    {
        ChangeCounter exactChanges(exact);
        ChangeCounter otherChanges(other);
        for (Range const& r : ranges)
            for (double const start : values)
                for (double const input : values)
                    for (int const samples : {0, 1, 32})
                    {
                        for (auto* m : {static_cast<decltype(&exact)>(&exact), static_cast<decltype(&exact)>(&other)})
                        {
                            m->value.SetMinimum(r.minimum);
                            m->value.SetMaximum(r.maximum);
                            *m->value.GetVariable() = start;
                            update(*m, input, samples);
                        }
                        ++updates;
                        if (!same(exact.GetEditedValue(), other.GetEditedValue()) ||
                            !same(exact.GetProcessingValue(), other.GetProcessingValue()))
                            ++mismatches;
                    }
        ServiceEvents();
        EXPECT_EQ(exactChanges.changes, otherChanges.changes);
        EXPECT_GT(exactChanges.changes, 0);
    };
    MParameterVolumeSqrT<MValueVolumeSqr> root;
    OtherMeter<MParameterVolumeSqrT<MValueVolumeSqr>> otherRoot;
    check(root, otherRoot,
          [&](MParameterDoubleT<MValueVolumeSqr, double>& m, double x, int n)
          { plugin.UpdateMeterParameter(m, x, n); });
    MParameterGainT<MValueGainCO> decibels;
    OtherMeter<MParameterGainT<MValueGainCO>> otherDecibels;
    check(decibels, otherDecibels,
          [&](MParameterDoubleT<MValueGainCO, double>& m, double x, int n) { plugin.UpdateMeterParameter(m, x, n); });
    check(decibels, otherDecibels,
          [&](MParameterDoubleT<MValueGainCO, double>& m, double x, int n)
          { plugin.UpdateDecibelMeterFromPeak(m, static_cast<float>(x), n); });
    check(decibels, otherDecibels,
          [&](MParameterDoubleT<MValueGainCO, double>& m, double x, int n) { plugin.UpdateMeterGRParameter(m, x, n); });
    EXPECT_EQ(mismatches, 0) << "of " << updates;
}
} // namespace

// Every meter update of the grid's two meter kinds leaves the same bits in
// the edited and processing values, and queues the same change events, as a
// meter that takes the virtual calls: over ranges whose ratio round trip is
// not exact, an empty range, values beyond the range, signed zeros,
// subnormals and NaN; also with subnormal results flushed to zero, or
// subnormal operands read as zero, or both, as a host may set its audio
// thread.
TEST_F(BlockHelpersTest, GridMeterKindsPublishAsAnyOtherMeter)
{
#if defined(__SSE2__)
    for (unsigned const flush : {0u, 0x8000u, 0x0040u, 0x8040u})
    {
        unsigned const saved = _mm_getcsr();
        _mm_setcsr(saved | flush);
        GridMeterKindsPublishAsAnyOtherMeterCase();
        _mm_setcsr(saved);
        if (HasFailure())
            FAIL() << "flush and denormal bits " << flush;
    }
#else
    GridMeterKindsPublishAsAnyOtherMeterCase();
#endif
}

// A slot's meter pair updated from one peak in one call holds the bits, and
// queues the refreshes, that the two updates give one after the other: the
// square root's zero below the smallest normal float, the logarithm skipped
// or taken, the decay power kept or computed again for a new length.
TEST_F(BlockHelpersTest, MeterPairFromOnePeakPublishesWhatItsTwoUpdatesGive)
{
    CorePlugin paired;
    CorePlugin separate;
    // The grid's own entry for meters it declares as its kinds.
    CorePlugin grid;
    for (CorePlugin* plugin : {&paired, &separate, &grid})
    {
        plugin->meterDecay = std::exp(-1.0 / 48000.0);
        plugin->meterFall = 40.0 / 48000.0;
    }
    float const floor = std::numeric_limits<float>::min();
    float const peaks[] = {0.0f,
                           std::numeric_limits<float>::denorm_min(),
                           std::nextafter(floor, 0.0f),
                           floor,
                           1e-10f,
                           std::nextafter(1e-10f, 1.0f),
                           0.01f,
                           0.5f,
                           1.0f,
                           4.0f,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    double const roots[] = {0.0, 1e-6, 0.1, 0.7071, 1.0};
    double const decibels[] = {-200.0, -80.0, -40.0, -20.0001, -6.0, 0.0, 6.0};
    auto same = [](double a, double b)
    {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    MParameterVolumeSqrT<MValueVolumeSqr> pairedRoot, separateRoot, gridRoot;
    MParameterGainT<MValueGainCO> pairedDecibels, separateDecibels, gridDecibels;
    ChangeCounter pairedRootChanges(pairedRoot), separateRootChanges(separateRoot), gridRootChanges(gridRoot);
    ChangeCounter pairedDecibelChanges(pairedDecibels), separateDecibelChanges(separateDecibels),
        gridDecibelChanges(gridDecibels);
    for (auto* m : {&pairedDecibels, &separateDecibels, &gridDecibels})
    {
        m->value.SetMinimum(-80.0);
        m->value.SetMaximum(6.0);
    }
    int mismatches = 0;
    int updates = 0;
    {
        MRealTimeScope audio;
        for (int const samples : {32, 32, 1, 1024, 32})
            for (float const peak : peaks)
                for (double const root : roots)
                    for (double const level : decibels)
                    {
                        *pairedRoot.value.GetVariable() = *separateRoot.value.GetVariable() =
                            *gridRoot.value.GetVariable() = root;
                        *pairedDecibels.value.GetVariable() = *separateDecibels.value.GetVariable() =
                            *gridDecibels.value.GetVariable() = level;
                        paired.UpdateMetersFromPeak(pairedRoot, pairedDecibels, peak, samples);
                        grid.UpdateGridMetersFromPeak(gridRoot, gridDecibels, peak, samples);
                        double const p = peak;
                        separate.UpdateMeterParameter(separateRoot, p < floor ? 0.0 : std::sqrt(p), samples);
                        separate.UpdateDecibelMeterFromPeak(separateDecibels, peak, samples);
                        ++updates;
                        if (!same(pairedRoot.GetEditedValue(), separateRoot.GetEditedValue()) ||
                            !same(pairedRoot.GetProcessingValue(), separateRoot.GetProcessingValue()) ||
                            !same(pairedDecibels.GetEditedValue(), separateDecibels.GetEditedValue()) ||
                            !same(pairedDecibels.GetProcessingValue(), separateDecibels.GetProcessingValue()) ||
                            !same(gridRoot.GetEditedValue(), separateRoot.GetEditedValue()) ||
                            !same(gridRoot.GetProcessingValue(), separateRoot.GetProcessingValue()) ||
                            !same(gridDecibels.GetEditedValue(), separateDecibels.GetEditedValue()) ||
                            !same(gridDecibels.GetProcessingValue(), separateDecibels.GetProcessingValue()))
                            ++mismatches;
                    }
    }
    EXPECT_EQ(mismatches, 0) << "of " << updates;
    ServiceEvents();
    EXPECT_EQ(pairedRootChanges.changes, 1);
    EXPECT_EQ(pairedDecibelChanges.changes, 1);
    EXPECT_EQ(separateRootChanges.changes, 1);
    EXPECT_EQ(separateDecibelChanges.changes, 1);
    EXPECT_EQ(gridRootChanges.changes, 1);
    EXPECT_EQ(gridDecibelChanges.changes, 1);
}

// A meter pair of the grid's kinds, updated from one peak in place, holds
// the bits, and queues the refreshes, of a pair of other kinds that takes
// the virtual calls, and the step it records holds what it read and left:
// over ranges other than the usual ones (the unit range with its lower
// bound of the other zero sign among them, whose round trip leaves the
// value as well), old values of both zero signs, subnormal, beyond the
// range and NaN, and peaks zero, subnormal, normal, infinite and NaN, at
// several lengths.
TEST_F(BlockHelpersTest, GridMeterPairPublishesAsAPairOfOtherKinds)
{
    using Root = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Decibels = MParameterGainT<MValueGainCO>;
    struct Ranges
    {
        double root[2];
        double decibels[2];
    } const ranges[] = {{{0.0, 1.0}, {-80.0, 6.0}},
                        {{-0.0, 1.0}, {-80.0, 6.0}},
                        {{0.0, 2.0}, {-60.0, 0.0}},
                        {{0.1, 0.7}, {-13.7, 0.3}},
                        {{0.5, 0.5}, {3.0, 3.0}}};
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const roots[] = {0.0, -0.0, 1e-310, 1e-6, 0.5, 1.0, 1.5, nan};
    double const levels[] = {-200.0, -80.0, -20.0001, -0.0, 0.0, 6.0, nan};
    float const peaks[] = {
        0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),      0.01f, 0.5f,
        4.0f, std::numeric_limits<float>::infinity(),   std::numeric_limits<float>::quiet_NaN()};
    auto bits = [](double x)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    CorePlugin grid;
    CorePlugin other;
    for (CorePlugin* plugin : {&grid, &other})
    {
        plugin->meterDecay = std::exp(-1.0 / 48000.0);
        plugin->meterFall = 40.0 / 48000.0;
    }
    Root gridRoot;
    Decibels gridDecibels;
    OtherMeter<Root> otherRoot;
    OtherMeter<Decibels> otherDecibels;
    ChangeCounter gridRootChanges(gridRoot), gridDecibelChanges(gridDecibels);
    ChangeCounter otherRootChanges(otherRoot), otherDecibelChanges(otherDecibels);
    int mismatches = 0;
    int updates = 0;
    for (Ranges const& r : ranges)
        for (int const samples : {32, 1, 1024})
            for (float const peak : peaks)
                for (double const root : roots)
                    for (double const level : levels)
                    {
                        for (MParameterDoubleT<MValueVolumeSqr, double>* m :
                             {static_cast<MParameterDoubleT<MValueVolumeSqr, double>*>(&gridRoot),
                              static_cast<MParameterDoubleT<MValueVolumeSqr, double>*>(&otherRoot)})
                        {
                            m->value.SetMinimum(r.root[0]);
                            m->value.SetMaximum(r.root[1]);
                            *m->value.GetVariable() = root;
                        }
                        for (MParameterDoubleT<MValueGainCO, double>* m :
                             {static_cast<MParameterDoubleT<MValueGainCO, double>*>(&gridDecibels),
                              static_cast<MParameterDoubleT<MValueGainCO, double>*>(&otherDecibels)})
                        {
                            m->value.SetMinimum(r.decibels[0]);
                            m->value.SetMaximum(r.decibels[1]);
                            *m->value.GetVariable() = level;
                        }
                        MAudioPluginBase::MeterPairStep step;
                        {
                            MRealTimeScope audio;
                            grid.UpdateMetersFromPeak(gridRoot, gridDecibels, peak, samples, step);
                            other.UpdateMetersFromPeak(otherRoot, otherDecibels, peak, samples);
                        }
                        ++updates;
                        if (bits(gridRoot.GetEditedValue()) != bits(otherRoot.GetEditedValue()) ||
                            bits(gridRoot.GetProcessingValue()) != bits(otherRoot.GetProcessingValue()) ||
                            bits(gridDecibels.GetEditedValue()) != bits(otherDecibels.GetEditedValue()) ||
                            bits(gridDecibels.GetProcessingValue()) != bits(otherDecibels.GetProcessingValue()))
                            ++mismatches;
                        if (!step.valid || bits(step.oldRoot) != bits(root) || bits(step.oldDecibels) != bits(level) ||
                            bits(step.rootRange[0]) != bits(r.root[0]) || bits(step.rootRange[1]) != bits(r.root[1]) ||
                            bits(step.decibelRange[0]) != bits(r.decibels[0]) ||
                            bits(step.decibelRange[1]) != bits(r.decibels[1]) ||
                            bits(step.rootEdited) != bits(gridRoot.GetEditedValue()) ||
                            bits(step.rootProcessing) != bits(gridRoot.GetProcessingValue()) ||
                            bits(step.decibelEdited) != bits(gridDecibels.GetEditedValue()) ||
                            bits(step.decibelProcessing) != bits(gridDecibels.GetProcessingValue()))
                            ++mismatches;
                    }
    EXPECT_EQ(mismatches, 0) << "of " << updates;
    ServiceEvents();
    EXPECT_EQ(gridRootChanges.changes, otherRootChanges.changes);
    EXPECT_EQ(gridDecibelChanges.changes, otherDecibelChanges.changes);
    EXPECT_GT(gridRootChanges.changes, 0);
}

// A meter pair that repeats another pair's step holds the bits, and queues
// the refreshes, that its own update gives, and repeats it only when every
// input of the update has the step's bits: each input changed on its own
// (either old value by one step of its last bit or to the other zero, each
// end of either range, the plug-in's decay or fall, the peak, the length,
// a meter of another kind) makes it decline and change nothing, and the
// update that follows gives what a pair that never saw the step gives.
TEST_F(BlockHelpersTest, MeterPairRepeatsAnotherPairsStepOnlyFromTheSameInputs)
{
    using Root = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Decibels = MParameterGainT<MValueGainCO>;
    auto bits = [](double x)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    auto up = [](double x)
    {
        return std::nextafter(x, std::numeric_limits<double>::infinity());
    };
    enum class Change
    {
        None,
        OldRoot,
        OldRootZeroSign,
        OldDecibels,
        RootMinimum,
        RootMaximum,
        DecibelMinimum,
        DecibelMaximum,
        Decay,
        Fall,
        Peak,
        Samples,
        OtherRootKind,
        OtherDecibelKind
    };
    Change const changes[] = {Change::None,
                              Change::OldRoot,
                              Change::OldRootZeroSign,
                              Change::OldDecibels,
                              Change::RootMinimum,
                              Change::RootMaximum,
                              Change::DecibelMinimum,
                              Change::DecibelMaximum,
                              Change::Decay,
                              Change::Fall,
                              Change::Peak,
                              Change::Samples,
                              Change::OtherRootKind,
                              Change::OtherDecibelKind};
    float const peaks[] = {0.0f, std::numeric_limits<float>::denorm_min(), 1e-10f, 0.01f, 0.5f, 1.0f, 4.0f};
    double const roots[] = {0.0, -0.0, 1e-6, 0.5, 1.0};
    double const levels[] = {-200.0, -80.0, -20.0001, -0.0, 0.0};
    CorePlugin recorder;
    CorePlugin repeater;
    CorePlugin fresh;
    int mismatches = 0;
    int declined = 0;
    int repeats = 0;
    for (Change const change : changes)
        for (int const samples : {32, 1, 1024})
            for (float const peak : peaks)
                for (double const root : roots)
                    for (double const level : levels)
                    {
                        Root recorderRoot, repeaterRoot, freshRoot;
                        Decibels recorderDecibels, repeaterDecibels, freshDecibels;
                        OtherMeter<Root> otherRoot, freshOtherRoot;
                        OtherMeter<Decibels> otherDecibels, freshOtherDecibels;
                        bool const otherRootKind = change == Change::OtherRootKind;
                        bool const otherDecibelKind = change == Change::OtherDecibelKind;
                        MParameterDoubleT<MValueVolumeSqr, double>& repeatedRoot =
                            otherRootKind ? static_cast<MParameterDoubleT<MValueVolumeSqr, double>&>(otherRoot)
                                          : repeaterRoot;
                        MParameterDoubleT<MValueVolumeSqr, double>& referenceRoot =
                            otherRootKind ? static_cast<MParameterDoubleT<MValueVolumeSqr, double>&>(freshOtherRoot)
                                          : freshRoot;
                        MParameterDoubleT<MValueGainCO, double>& repeatedDecibels =
                            otherDecibelKind ? static_cast<MParameterDoubleT<MValueGainCO, double>&>(otherDecibels)
                                             : repeaterDecibels;
                        MParameterDoubleT<MValueGainCO, double>& referenceDecibels =
                            otherDecibelKind ? static_cast<MParameterDoubleT<MValueGainCO, double>&>(freshOtherDecibels)
                                             : freshDecibels;
                        for (CorePlugin* plugin : {&recorder, &repeater, &fresh})
                        {
                            plugin->meterDecay = std::exp(-1.0 / 48000.0);
                            plugin->meterFall = 40.0 / 48000.0;
                        }
                        double rootRange[2] = {0.0, 1.0};
                        double decibelRange[2] = {-80.0, 6.0};
                        auto set = [&](MParameterDoubleT<MValueVolumeSqr, double>& r,
                                       MParameterDoubleT<MValueGainCO, double>& d, double rootValue, double levelValue)
                        {
                            r.value.SetMinimum(rootRange[0]);
                            r.value.SetMaximum(rootRange[1]);
                            d.value.SetMinimum(decibelRange[0]);
                            d.value.SetMaximum(decibelRange[1]);
                            *r.value.GetVariable() = rootValue;
                            *d.value.GetVariable() = levelValue;
                        };
                        set(recorderRoot, recorderDecibels, root, level);
                        double repeatedRootValue = root;
                        double repeatedLevel = level;
                        float repeatedPeak = peak;
                        int repeatedSamples = samples;
                        switch (change)
                        {
                        case Change::OldRoot:
                            repeatedRootValue = up(root);
                            break;
                        case Change::OldRootZeroSign:
                            if (root != 0.0)
                                continue;
                            repeatedRootValue = -root;
                            break;
                        case Change::OldDecibels:
                            repeatedLevel = up(level);
                            break;
                        case Change::RootMinimum:
                            rootRange[0] = -0.0;
                            break;
                        case Change::RootMaximum:
                            rootRange[1] = up(1.0);
                            break;
                        case Change::DecibelMinimum:
                            decibelRange[0] = up(-80.0);
                            break;
                        case Change::DecibelMaximum:
                            decibelRange[1] = up(6.0);
                            break;
                        case Change::Decay:
                            repeater.meterDecay = fresh.meterDecay = up(recorder.meterDecay);
                            break;
                        case Change::Fall:
                            repeater.meterFall = fresh.meterFall = up(recorder.meterFall);
                            break;
                        case Change::Peak:
                            repeatedPeak = std::nextafter(peak, 8.0f);
                            break;
                        case Change::Samples:
                            repeatedSamples = samples + 1;
                            break;
                        default:
                            break;
                        }
                        set(repeatedRoot, repeatedDecibels, repeatedRootValue, repeatedLevel);
                        set(referenceRoot, referenceDecibels, repeatedRootValue, repeatedLevel);
                        MAudioPluginBase::MeterPairStep step;
                        bool repeated = false;
                        {
                            MRealTimeScope audio;
                            recorder.UpdateMetersFromPeak(recorderRoot, recorderDecibels, peak, samples, step);
                            repeated = repeater.RepeatMetersStep(repeatedRoot, repeatedDecibels, repeatedPeak,
                                                                 repeatedSamples, step);
                            if (!repeated)
                            {
                                // Declined: nothing changed.
                                if (bits(repeatedRoot.GetEditedValue()) != bits(repeatedRootValue) ||
                                    bits(repeatedDecibels.GetEditedValue()) != bits(repeatedLevel))
                                    ++mismatches;
                                repeater.UpdateMetersFromPeak(repeatedRoot, repeatedDecibels, repeatedPeak,
                                                              repeatedSamples);
                            }
                            fresh.UpdateMetersFromPeak(referenceRoot, referenceDecibels, repeatedPeak, repeatedSamples);
                        }
                        (repeated ? repeats : declined) += 1;
                        if ((change == Change::None) != repeated)
                            ADD_FAILURE() << "change " << static_cast<int>(change) << " repeated " << repeated;
                        if (bits(repeatedRoot.GetEditedValue()) != bits(referenceRoot.GetEditedValue()) ||
                            bits(repeatedRoot.GetProcessingValue()) != bits(referenceRoot.GetProcessingValue()) ||
                            bits(repeatedDecibels.GetEditedValue()) != bits(referenceDecibels.GetEditedValue()) ||
                            bits(repeatedDecibels.GetProcessingValue()) != bits(referenceDecibels.GetProcessingValue()))
                            ++mismatches;
                        ServiceEvents();
                    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(repeats, 0);
    EXPECT_GT(declined, 0);

    // A repeat queues both meters' refreshes.
    Root recorderRoot, repeaterRoot;
    Decibels recorderDecibels, repeaterDecibels;
    ChangeCounter rootChanges(repeaterRoot), decibelChanges(repeaterDecibels);
    MAudioPluginBase::MeterPairStep step;
    {
        MRealTimeScope audio;
        recorder.UpdateMetersFromPeak(recorderRoot, recorderDecibels, 0.25f, 32, step);
        EXPECT_TRUE(repeater.RepeatMetersStep(repeaterRoot, repeaterDecibels, 0.25f, 32, step));
    }
    ServiceEvents();
    EXPECT_EQ(rootChanges.changes, 1);
    EXPECT_EQ(decibelChanges.changes, 1);
    EXPECT_EQ(repeaterDecibels.GetEditedValue(), recorderDecibels.GetEditedValue());
}

// A grid module's own meters (complete objects of the grid's kinds) take
// entries that do not ask the meters' types: they publish, record and
// repeat as the general entries do for the same pair, over peaks zero,
// subnormal, normal and infinite, old values at and inside the ranges, and
// a repeat from the same peak or another one.
TEST_F(BlockHelpersTest, GridEntriesPublishRecordAndRepeatAsTheGeneralOnes)
{
    using Root = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Decibels = MParameterGainT<MValueGainCO>;
    auto bits = [](double x)
    {
        return std::bit_cast<std::uint64_t>(x);
    };
    auto stepBits = [&](MAudioPluginBase::MeterPairStep const& s)
    {
        return std::vector<std::uint64_t>{s.valid,
                                          std::bit_cast<std::uint32_t>(s.peak),
                                          static_cast<std::uint64_t>(s.samples),
                                          bits(s.decay),
                                          bits(s.fall),
                                          bits(s.oldRoot),
                                          bits(s.oldDecibels),
                                          bits(s.rootRange[0]),
                                          bits(s.rootRange[1]),
                                          bits(s.decibelRange[0]),
                                          bits(s.decibelRange[1]),
                                          bits(s.rootProcessing),
                                          bits(s.rootEdited),
                                          bits(s.decibelProcessing),
                                          bits(s.decibelEdited)};
    };
    auto values = [&](Root& r, Decibels& d)
    {
        return std::vector<std::uint64_t>{bits(r.GetEditedValue()), bits(r.GetProcessingValue()),
                                          bits(d.GetEditedValue()), bits(d.GetProcessingValue())};
    };
    float const peaks[] = {0.0f, std::numeric_limits<float>::denorm_min(), 1e-10f, 0.01f, 0.5f,
                           4.0f, std::numeric_limits<float>::infinity()};
    double const roots[] = {0.0, 1e-6, 0.5, 1.0};
    double const levels[] = {-200.0, -80.0, -20.0001, 0.0, 6.0};
    CorePlugin general;
    CorePlugin grid;
    for (CorePlugin* plugin : {&general, &grid})
    {
        plugin->meterDecay = std::exp(-1.0 / 48000.0);
        plugin->meterFall = 40.0 / 48000.0;
    }
    int mismatches = 0;
    int cases = 0;
    MRealTimeScope audio;
    for (int const samples : {32, 1, 1024})
        for (float const peak : peaks)
            for (double const root : roots)
                for (double const level : levels)
                    for (bool const samePeak : {true, false})
                    {
                        Root generalRoot, gridRoot, generalNext, gridNext;
                        Decibels generalDecibels, gridDecibels, generalNextDecibels, gridNextDecibels;
                        for (Root* r : {&generalRoot, &gridRoot, &generalNext, &gridNext})
                            *r->value.GetVariable() = root;
                        for (Decibels* d : {&generalDecibels, &gridDecibels, &generalNextDecibels, &gridNextDecibels})
                        {
                            d->value.SetMinimum(-80.0);
                            d->value.SetMaximum(6.0);
                            *d->value.GetVariable() = level;
                        }
                        MAudioPluginBase::MeterPairStep generalStep, gridStep;
                        general.UpdateMetersFromPeak(generalRoot, generalDecibels, peak, samples, generalStep);
                        grid.UpdateGridMetersFromPeak(gridRoot, gridDecibels, peak, samples, gridStep);
                        float const next = samePeak ? peak : 0.25f;
                        bool const generalRepeated =
                            general.RepeatMetersStep(generalNext, generalNextDecibels, next, samples, generalStep);
                        bool const gridRepeated =
                            grid.RepeatGridMetersStep(gridNext, gridNextDecibels, next, samples, gridStep);
                        if (!generalRepeated)
                            general.UpdateMetersFromPeak(generalNext, generalNextDecibels, next, samples);
                        if (!gridRepeated)
                            grid.UpdateGridMetersFromPeak(gridNext, gridNextDecibels, next, samples);
                        ++cases;
                        if (stepBits(generalStep) != stepBits(gridStep) ||
                            values(generalRoot, generalDecibels) != values(gridRoot, gridDecibels) ||
                            generalRepeated != gridRepeated ||
                            values(generalNext, generalNextDecibels) != values(gridNext, gridNextDecibels))
                            ++mismatches;
                    }
    EXPECT_EQ(mismatches, 0) << "of " << cases;
}

// A meter pair moves the count of edited changes (which the block-end
// comparison with what the host shows waits for) only where either meter is
// shown to the host: a grid's meters, which every block updates, leave the
// comparison idle. Both ways queue both meters' refreshes.
TEST_F(BlockHelpersTest, MeterPairsMoveTheEditedCountOnlyWhereTheHostIsShownOne)
{
    using Root = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Decibels = MParameterGainT<MValueGainCO>;
    CorePlugin plugin;
    plugin.meterDecay = std::exp(-1.0 / 48000.0);
    plugin.meterFall = 40.0 / 48000.0;
    struct Case
    {
        bool rootShown;
        bool decibelsShown;
        bool repeat;
    } const cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                       {true, true, false},   {false, false, true}, {true, false, true}};
    for (Case const& c : cases)
    {
        Root recorderRoot, root;
        Decibels recorderDecibels, decibels;
        root.SetFlag(MParameter::FlagShownToHost, c.rootShown);
        decibels.SetFlag(MParameter::FlagShownToHost, c.decibelsShown);
        recorderRoot.SetFlag(MParameter::FlagShownToHost, false);
        recorderDecibels.SetFlag(MParameter::FlagShownToHost, false);
        ChangeCounter rootChanges(root), decibelChanges(decibels);
        MAudioPluginBase::MeterPairStep step;
        std::uint32_t before = 0;
        std::uint32_t after = 0;
        {
            MRealTimeScope audio;
            if (c.repeat)
                plugin.UpdateMetersFromPeak(recorderRoot, recorderDecibels, 0.25f, 32, step);
            before = MParameter::GetEditedGeneration();
            if (c.repeat)
                EXPECT_TRUE(plugin.RepeatMetersStep(root, decibels, 0.25f, 32, step));
            else
                plugin.UpdateMetersFromPeak(root, decibels, 0.25f, 32, step);
            after = MParameter::GetEditedGeneration();
        }
        ServiceEvents();
        bool const shown = c.rootShown || c.decibelsShown;
        EXPECT_EQ(after != before, shown) << c.rootShown << c.decibelsShown << c.repeat;
        EXPECT_EQ(rootChanges.changes, 1);
        EXPECT_EQ(decibelChanges.changes, 1);
    }
}

namespace
{
// One block of the two levels a gain sum takes, the first plain and the
// second added, and whether the sum is taken in one pass.
struct SumBlock
{
    double firstPrevious;
    double firstCurrent;
    double secondPrevious;
    double secondCurrent;
    int count;
    bool onePass; // by the levels alone
    // The pans, previous and current: the first's, then the second's (a
    // stereo sum takes centred, steady ones only).
    double pans[4] = {0.0, 0.0, 0.0, 0.0};
};

// How a block's two gain stages meet the arrays: apart, or the destination
// one of the sources.
enum class SumArrays
{
    Apart,
    DestinationIsFirst,
    DestinationIsSecond,
    DestinationIsOtherFirst
};

// Blocks of two levels of kind L with their pans, one after another as a
// module runs them: the one-pass sum where it takes the block, else the two
// stages (the first plain, the second added), against twins that always
// run the two stages. The destinations' bits and the levels' values are the twins'
// in every block, and the sum takes exactly the blocks the table says.
template <class L>
void ExpectSumsOfTheTwoStages(SumBlock const* blocks, int blockCount, int channels, int offset, SumArrays arrays,
                              char const* name)
{
    auto bits = [](double x)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    L first, second, firstTwin, secondTwin;
    MParameterDoubleT<MValuePanorama, double> pans[2], twinPans[2];
    Fixture f(channels);
    for (int b = 0; b < blockCount; ++b)
    {
        SumBlock const& block = blocks[b];
        SCOPED_TRACE(::testing::Message() << name << " block " << b << ", " << channels << " channels, " << block.count
                                          << " samples at offset " << offset);
        int const n = offset + std::max(block.count, 1);
        Channels a = Source(channels, n);
        Channels s = Reversed(Added(channels, n));
        // Signed zeros, subnormal and large values, and sums past the
        // largest float.
        for (int c = 0; c < channels; ++c)
            for (int k = offset; k < n; k += 5)
            {
                a[c][k] = (k / 5) % 3 == 0 ? -0.0f : (k / 5) % 3 == 1 ? 3e-39f : 3e38f;
                s[c][k] = (k / 5) % 2 == 0 ? 0.0f : 3e38f;
            }
        Channels d = Added(channels, n);
        Channels twinA = a, twinS = s, twinD = d;
        auto at = [&](Channels& x)
        {
            std::vector<float*> p;
            for (auto& channel : x)
                p.push_back(channel.data() + offset);
            return p;
        };
        std::vector<float*> pa = at(a), ps = at(s), pd = at(d);
        std::vector<float*> ta = at(twinA), ts = at(twinS), td = at(twinD);
        if (arrays == SumArrays::DestinationIsFirst)
            pd = pa, td = ta;
        else if (arrays == SumArrays::DestinationIsSecond)
            pd = ps, td = ts;
        else if (arrays == SumArrays::DestinationIsOtherFirst && channels == 2)
            pd[0] = pa[1], td[0] = ta[1];
        Place(first, block.firstPrevious, block.firstCurrent);
        Place(second, block.secondPrevious, block.secondCurrent);
        Place(firstTwin, block.firstPrevious, block.firstCurrent);
        Place(secondTwin, block.secondPrevious, block.secondCurrent);
        bool centred = true;
        for (int k = 0; k < 2; ++k)
        {
            Place(pans[k], block.pans[2 * k], block.pans[2 * k + 1]);
            Place(twinPans[k], block.pans[2 * k], block.pans[2 * k + 1]);
            centred = centred && block.pans[2 * k] == 0.0 && block.pans[2 * k + 1] == 0.0;
        }
        Channels const before = d;
        bool const sum = f.plugin.ProcessKeptGainSum(first, pans[0], pa.data(), second, pans[1], ps.data(), pd.data(),
                                                     block.count, 1.0);
        bool const apart = arrays == SumArrays::Apart || arrays == SumArrays::DestinationIsFirst ||
                           (arrays == SumArrays::DestinationIsOtherFirst && channels == 1);
        EXPECT_EQ(sum, block.onePass && apart && (centred || channels == 1));
        if (!sum)
        {
            EXPECT_EQ(d, before);
            f.plugin.ProcessGainPan(first, pans[0], pa.data(), pd.data(), block.count, 1.0, 0.0, 0);
            f.plugin.ProcessGainPan(second, pans[1], ps.data(), pd.data(), block.count, 1.0, 0.0, 1);
        }
        f.plugin.ProcessGainPan(firstTwin, twinPans[0], ta.data(), td.data(), block.count, 1.0, 0.0, 0);
        f.plugin.ProcessGainPan(secondTwin, twinPans[1], ts.data(), td.data(), block.count, 1.0, 0.0, 1);
        for (int c = 0; c < channels; ++c)
        {
            ASSERT_EQ(std::memcmp(a[c].data(), twinA[c].data(), a[c].size() * sizeof(float)), 0) << c;
            ASSERT_EQ(std::memcmp(s[c].data(), twinS[c].data(), s[c].size() * sizeof(float)), 0) << c;
            ASSERT_EQ(std::memcmp(d[c].data(), twinD[c].data(), d[c].size() * sizeof(float)), 0) << c;
        }
        EXPECT_EQ(bits(first.GetPreviousValue()), bits(firstTwin.GetPreviousValue()));
        EXPECT_EQ(bits(second.GetPreviousValue()), bits(secondTwin.GetPreviousValue()));
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(bits(pans[k].GetPreviousValue()), bits(twinPans[k].GetPreviousValue()));
    }
}
} // namespace

// Two gain stages into one destination (the first plain, the second added)
// take one pass where both keep a steady gain, the first a unity or a
// factor and the second a factor: the same bits as the two stages over
// blocks of 1 to 4,097 samples at any offset, one channel and two. Not
// for the first block of a level or a ramp (each asks its parameter), a
// second level of no gain (which adds nothing), a block of no samples, a
// stereo pan that moves or stands off the centre, or a destination that is
// the second source or another channel's first; then the stages run as
// before.
TEST_F(BlockHelpersTest, TwoKeptGainStagesInOnePassGiveTheStagesBits)
{
    auto blocksOf = [](double unity, double a, double b, double silent, int n)
    {
        return std::vector<SumBlock>{
            {unity, unity, b, b, n, false},
            {unity, unity, b, b, n, true},
            {unity, unity, b, b, n, true},
            {unity, a, b, b, n, false},
            {a, a, b, b, n, false},
            {a, a, b, b, n, true},
            {a, a, b, unity, n, false},
            {a, a, unity, unity, n, false},
            {a, a, unity, unity, n, true},
            {a, a, unity, silent, n, false},
            {a, a, silent, silent, n, false},
            {a, a, silent, silent, n, false},
            {a, a, b, b, n, false},
            {a, a, b, b, 0, false},
            {a, a, b, b, n, true},
            {silent, silent, b, b, n, false},
            {silent, silent, b, b, n, true},
            {unity, unity, b, b, n, false},
            {unity, unity, b, b, n, true},
            // A pan off the centre, moving, and centred again.
            {unity, unity, b, b, n, true, {0.0, 0.0, 0.3, 0.3}},
            {unity, unity, b, b, n, true, {0.0, 0.25, 0.0, 0.0}},
            {unity, unity, b, b, n, true},
            {unity, unity, b, b, n, true, {-0.5, -0.5, 0.0, 0.0}},
            {unity, unity, b, b, n, true, {0.0, 0.0, 0.4, 0.0}},
            {unity, unity, b, b, n, true},
        };
    };
    SumArrays const arrays[] = {SumArrays::Apart, SumArrays::DestinationIsFirst, SumArrays::DestinationIsSecond,
                                SumArrays::DestinationIsOtherFirst};
    int const lengths[] = {1, 3, 8, 31, 32, 33, 128, 1024, 4097};
    for (int n : lengths)
        for (int channels = 1; channels <= 2; ++channels)
            for (SumArrays arrangement : arrays)
            {
                int const offset = n % 5;
                std::vector<SumBlock> const decibels = blocksOf(0.0, -6.0, -3.5, -1000.0, n);
                std::vector<SumBlock> const roots = blocksOf(1.0, 0.5, 0.7, 0.0, n);
                ExpectSumsOfTheTwoStages<MParameterGainT<MValueGainCO>>(decibels.data(), int(decibels.size()), channels,
                                                                        offset, arrangement, "decibels");
                ExpectSumsOfTheTwoStages<MParameterVolumeSqrT<MValueVolumeSqr>>(roots.data(), int(roots.size()),
                                                                                channels, offset, arrangement, "root");
                // A kind the stages keep nothing for never takes the sum.
                std::vector<SumBlock> never = decibels;
                for (SumBlock& block : never)
                    block.onePass = false;
                ExpectSumsOfTheTwoStages<HalvedDecibels>(never.data(), int(never.size()), channels, offset, arrangement,
                                                         "derived");
            }
}

} // namespace MAudioPluginBlockHelpersTestFile
