#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSAllPass.h"
#include "reverb_network/nodes/MRSDelayBase.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSAllPassTestFile
{

namespace
{
using namespace NodeTest;
using Plain = MRS::AllPassT<MRS::PlainDelay>;

TEST(AllPassNodes, ImpulseResponseIsTheSchroederLattice)
{
    for (char const* text : {"a(0.5;1)", "a(-0.7;1)", "an(0.5;1)"})
    {
        Rig rig(text);
        float const g = text[1] == 'n' ? rig.As<MRS::AllPassNested>().coefficients[0] : rig.As<Plain>().coefficients[0];
        Signal const y = rig.Run(Impulse(48 * 5), 37, true);
        for (int i = 0; i < 48 * 5; ++i)
        {
            double expected = 0;
            if (i == 0)
                expected = g;
            else if (i % 48 == 0)
                expected = (1 - g * g) * std::pow(-g, i / 48 - 1);
            ASSERT_NEAR(y[i], expected, 1e-6) << text << " at " << i;
        }
    }
}

TEST(AllPassNodes, CoefficientsAndTimesFromParametersOrSettings)
{
    struct Case
    {
        char const* text;
        float given; // 0: generated
        int length;  // 0: generated
        int inputs, delays;
    };
    Case const cases[] = {
        {"a", 0, 0, 1, 1},
        {"a(0.5;10)", 0.5f, 480, 0, 0},
        {"a(1.5;10)", 1.0f, 480, 0, 0},
        {"a(-3;10)", -1.0f, 480, 0, 0},
        {"a(1e-11;10)", 0, 480, 1, 0},
        {"a(0.5;70000)", 0.5f, 2880000, 0, 0},
        {"a(0.5;0)", 0.5f, 0, 0, 1},
        {"a(0.5;-5)", 0.5f, 0, 0, 1},
        {"a(0.5;)", 0.5f, 0, 0, 1},
    };
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        MRS::Settings& s = rig.SettingsOf(0);
        EXPECT_EQ(s.requirements.inputCount, test.inputs) << test.text;
        EXPECT_EQ(s.requirements.delayCount, test.delays) << test.text;
        auto& node = rig.As<Plain>();
        int const length = node.lines[0].GetDelayLength();
        EXPECT_EQ(length, test.length ? test.length : s.delays[0]) << test.text;
        float const decay = std::min(1.0f, static_cast<float>(std::exp(length * s.decayPerSample)));
        float const g = test.given != 0 ? test.given * decay : (s.inputs[0] * 0.6666667f) * decay;
        EXPECT_EQ(node.coefficients[0], g) << test.text;
        EXPECT_EQ(rig.Root().GetDelay(0), 0) << test.text;
    }
}

// Blocks of 1000 samples and of 32 (the short blocks' own path, except
// where a block passes the ring's end: 300 is no multiple of 32), apart and
// in place.
TEST(AllPassNodes, LongBlocksEqualSingleSamples)
{
    Signal const input = Noise(3000, 5);
    for (char const* text : {"a(0.6;6.25)", "an(0.6;6.25)[a(0.3;1)]"}) // L = 300
        for (int block : {1000, 32})
        {
            Rig whole(text), single(text), inPlace(text);
            Signal const expected = single.Run(input, 1, false);
            EXPECT_EQ(whole.Run(input, block, false), expected) << text << " " << block;
            EXPECT_EQ(inPlace.Run(input, block, true), expected) << text << " " << block;
        }
}

// Buffers that overlap without being the same: a long block reads and
// writes them in the order single samples do (each sample read before the
// one written over it), whether the output lies before or after the input,
// and whether a block wraps the ring or not.
TEST(AllPassNodes, OverlappingBuffersKeepTheSampleOrder)
{
    Signal const input = Noise(2400, 7);
    int const count = static_cast<int>(input.size());
    // The whole buffer after running blocks of step with the output shift
    // samples from the input.
    auto run = [&](int shift, int step)
    {
        Rig rig("a(0.6;6.25)"); // L = 300
        Signal work(input.size() + 8, 0.0f);
        std::copy(input.begin(), input.end(), work.begin() + 4);
        float* const x = work.data() + 4;
        for (int at = 0; at < count; at += step)
            rig.Root().ProcessChannel(0, x + at, x + shift + at, std::min(step, count - at));
        return work;
    };
    for (int shift : {-3, -1, 1, 3})
        for (int block : {32, 1000})
            EXPECT_EQ(run(shift, block), run(shift, 1)) << "shift " << shift << " block " << block;
}

TEST(AllPassNodes, NestedWithoutChildrenEqualsPlainAndChildrenDrawFirst)
{
    Signal const input = Noise(4000, 9);
    Rig nested("an"), plain("a");
    EXPECT_EQ(nested.Run(input, 512, false), plain.Run(input, 512, false));

    Rig outer("an[a]");
    MRS::Settings& s = outer.SettingsOf(0);
    auto& node = outer.As<MRS::AllPassNested>();
    auto& inner = *dynamic_cast<Plain*>(node.processors[0]);
    EXPECT_EQ(inner.lines[0].GetDelayLength(), s.delays[0]);
    EXPECT_EQ(node.lines[0].GetLength(), s.delays[1]);
    float const decay = std::min(1.0f, static_cast<float>(std::exp(s.delays[1] * s.decayPerSample)));
    EXPECT_EQ(node.coefficients[0], (s.inputs[1] * 0.6666667f) * decay);
    EXPECT_EQ(outer.Root().GetDelay(0), 0);
}

TEST(DelayNode, TimesBecomeSamplesAtTheRate)
{
    struct Case
    {
        char const* text;
        double rate;
        bool fixed48;
        int length;
        int delays; // generated delays counted
    };
    Case const cases[] = {
        {"d(10)", 44100, false, 441, 0},  {"d(10)", 96000, true, 480, 0}, {"d(70000)", 48000, false, 2880000, 0},
        {"d(0.005)", 48000, false, 1, 0}, {"d(0)", 48000, false, -1, 1},  {"d(-5)", 48000, false, -1, 1},
    };
    for (Case const& test : cases)
    {
        MRS::GeneratorSettings g = Generator(test.rate);
        g.fixed48kHz = test.fixed48;
        Rig rig(test.text, g);
        MRS::Settings& s = rig.SettingsOf(0);
        EXPECT_EQ(s.requirements.delayCount, test.delays) << test.text;
        EXPECT_EQ(rig.Root().GetDelay(0), test.length > 0 ? test.length : s.delays[0]) << test.text;
    }
    // 0.24 samples round to none: the signal passes undelayed.
    Rig through("d(0.005)");
    Signal const input = Noise(100, 2);
    EXPECT_EQ(through.Run(input, 7, false), input);
    Rig delayed("d(0.125)"); // 6 samples
    Signal const out = delayed.Run(input, 7, true);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out[i], i < 6 ? 0.0f : input[i - 6]);
}

TEST(DelayNode, ResetEmptiesTheLinesAndInitializeRefillsThemWithSilence)
{
    Rig rig("d(1)");
    rig.Run(Noise(200, 4), 64, false);
    auto& node = rig.As<MRS::PlainDelay>();
    rig.Root().Reset();
    EXPECT_EQ(node.lines[0].GetDelayLength(), 0);
    EXPECT_EQ(node.lines[0].GetSamples().GetCapacity(), 0);
    rig.Reinitialize();
    EXPECT_EQ(node.lines[0].GetDelayLength(), 48);
    Signal const out = rig.Run(Signal(48, 0.0f), 48, false);
    EXPECT_EQ(out, Signal(48, 0.0f));
}
} // namespace

} // namespace MRSAllPassTestFile
