// The advanced dynamics processor against the reference model of its gain
// (instant follower, one compressor item; DynamicsTestSupport.h): the
// detector source, the look-ahead (also in place), side-chain listening,
// the dynamics-off path, super fast attack, the link switch, the readiness
// to stop, silent blocks and the stored settings.

#include "dynamics/MDynamicsProcessorAdvanced.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DynamicsTestSupport.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicsProcessorAdvancedTestFile
{

namespace
{
using namespace DynamicsTest;
using Advanced = MDynamicsProcessorAdvanced;

struct Rig
{
    Advanced engine;
    std::vector<Advanced::State> states;
    std::vector<Advanced::State*> pointers;

    // configure runs on the engine before Reset and Initialize.
    template <class Configure>
    Rig(int channels, Configure configure, MDynamicsProcessor::Settings settings = InstantCompressor(), int block = 512)
        : states(static_cast<size_t>(channels))
    {
        configure(engine);
        engine.Reset(Rate);
        MDynamicsProcessor::Capacity capacity;
        capacity.block = block;
        capacity.lookAhead = 4800;
        capacity.window = 4800;
        for (auto& s : states)
        {
            engine.PrepareState(s, capacity);
            engine.ResetState(s);
            pointers.push_back(&s);
        }
        Apply(settings);
    }
    explicit Rig(int channels) : Rig(channels, [](Advanced&) {}) {}

    void Apply(MDynamicsProcessor::Settings settings)
    {
        engine.Initialize(settings);
        for (auto& s : states)
            engine.InitializeState(s);
    }

    // in into out (the same arrays when out is null) in blocks.
    void Run(Channels& in, Channels* out, Channels* secondary, int block = 256)
    {
        const int count = static_cast<int>(in[0].size());
        const int c = static_cast<int>(in.size());
        for (int at = 0; at < count; at += block)
        {
            const int n = std::min(block, count - at);
            std::vector<float*> i, o, s;
            for (int k = 0; k < c; ++k)
            {
                i.push_back(in[size_t(k)].data() + at);
                o.push_back((out != nullptr ? (*out)[size_t(k)] : in[size_t(k)]).data() + at);
                if (secondary != nullptr)
                    s.push_back((*secondary)[size_t(k)].data() + at);
            }
            engine.ProcessChannels(i.data(), o.data(), secondary != nullptr ? s.data() : nullptr, n, c,
                                   pointers.data());
        }
    }
};

Channels Step(int channels, int count, int at, float low, float high)
{
    Channels x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(count)));
    for (auto& ch : x)
        for (int i = 0; i < count; ++i)
            ch[size_t(i)] = (i < at ? low : high) * (i % 2 == 0 ? 1.0f : -1.0f);
    return x;
}

std::string Saved(Advanced& engine)
{
    MXmlItem root("Dynamics");
    MXmlStore store(root, true);
    engine.Store(store, 0);
    MMemoryStream stream;
    root.SaveXML(stream, 0, 0);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

void Load(Advanced& engine, const std::string& attributes)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Dynamics" + attributes + "/>\n";
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem root;
    root.Load(stream);
    MXmlStore store(root, false);
    engine.Store(store, 0);
}
} // namespace

TEST(DynamicsAdvanced, BlocksMatchTheReferenceModel)
{
    // Each case: what the engine is set to, where the detector comes from,
    // the link, the look-ahead and whether the block runs in place.
    struct Case
    {
        const char* name;
        double link;
        int lookAhead;
        bool secondary;
        bool inPlace;
        bool sideChainGainZero; // no preprocessing at all: the raw detector
    };
    const Case cases[] = {
        {"independent", 0.0, 0, false, false, false},
        {"fully linked", 1.0, 0, false, false, false},
        {"partly linked in place", 0.6, 0, false, true, false},
        {"partly linked in place without preprocessing", 0.6, 0, false, true, true},
        {"look-ahead", 0.0, 37, false, false, false},
        {"look-ahead in place", 0.5, 37, false, true, false},
        {"look-ahead in place without preprocessing", 1.0, 300, false, true, true},
        {"secondary detector", 0.0, 0, true, false, false},
        {"secondary detector with look-ahead in place", 0.5, 64, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(2,
                [&](Advanced& e)
                {
                    e.link = c.link;
                    e.lookAhead = c.lookAhead;
                    e.sideChainSecondaryChannel = c.secondary;
                    if (c.sideChainGainZero)
                        e.preprocessor.gain = 0.0;
                });
        EXPECT_EQ(c.lookAhead > 0, rig.engine.lookAheadActive);
        Channels in = Signal(2, 2000);
        Channels side = Signal(2, 2000);
        for (auto& ch : side)
            std::reverse(ch.begin(), ch.end());
        const Channels original = in;
        Channels out(2, std::vector<float>(2000, 7.0f));
        rig.Run(in, c.inPlace ? nullptr : &out, c.secondary ? &side : nullptr, 300);
        const Channels& result = c.inPlace ? in : out;
        const Channels expected = Expected(original, c.secondary ? side : original, c.link, Gains(), c.lookAhead);
        EXPECT_LT(MaxDifference(expected, result), 2e-5);
    }
}

TEST(DynamicsAdvanced, LookAheadDelaysTheAudioWhileTheGainFollowsTheStep)
{
    // A step from -40 dB to 0.8 in place: the output is the input L samples
    // late, and the gain falls at the step itself, L samples before the loud
    // part comes out.
    const int lookAhead = 100;
    Rig rig(1, [&](Advanced& e) { e.lookAhead = lookAhead; });
    Channels x = Step(1, 1000, 400, 0.01f, 0.8f);
    const Channels original = x;
    rig.Run(x, nullptr, nullptr, 128);
    const double loudGain = Gain(0.8);
    for (int i = 0; i < 1000; ++i)
    {
        const double delayed = i >= lookAhead ? original[0][size_t(i - lookAhead)] : 0.0;
        const double gain = i < 400 ? 1.0 : loudGain;
        ASSERT_NEAR(delayed * gain, x[0][size_t(i)], 1e-6) << i;
    }
    // Samples 400 .. 499 carry the quiet part already reduced.
    EXPECT_NEAR(0.01 * loudGain, std::fabs(x[0][450]), 1e-6);
}

TEST(DynamicsAdvanced, ALookAheadOfZeroEmptiesTheLines)
{
    Rig rig(2, [](Advanced& e) { e.lookAhead = 50; });
    Channels x = Signal(2, 400);
    rig.Run(x, nullptr, nullptr);
    rig.engine.lookAhead = 0;
    rig.Apply(InstantCompressor());
    EXPECT_FALSE(rig.engine.lookAheadActive);
    EXPECT_EQ(0, rig.states[0].lookAheadLine.GetRequestedLength());
    Channels y = Signal(2, 400);
    const Channels original = y;
    rig.Run(y, nullptr, nullptr);
    EXPECT_LT(MaxDifference(Expected(original, original, 0.0, Gains()), y), 2e-5);

    // Back to a look-ahead: the line starts with zeros.
    rig.engine.lookAhead = 20;
    rig.Apply(InstantCompressor());
    Channels z = Signal(2, 400);
    const Channels zo = z;
    rig.Run(z, nullptr, nullptr);
    EXPECT_LT(MaxDifference(Expected(zo, zo, 0.0, Gains(), 20), z), 2e-5);
}

TEST(DynamicsAdvanced, SideChainPlayListensToTheFilteredSideChain)
{
    // With the side chain enabled the output is the side chain through its
    // low-pass (and no three-phase magnitude, though it is on); without it
    // the output is the processed audio.
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "side chain enabled" : "side chain disabled");
        auto configure = [&](MDynamicsProcessorPreprocessor& p)
        {
            p.sideChainEnabled = enabled;
            p.maximumFrequency = 2000.0;
            p.threePhaseFiltering = true;
        };
        Rig rig(2,
                [&](Advanced& e)
                {
                    e.sideChainPlay = true;
                    configure(e.preprocessor);
                });
        Channels in = Signal(2, 1000);
        const Channels original = in;
        Channels out(2, std::vector<float>(1000));
        rig.Run(in, &out, nullptr, 250);
        if (enabled)
        {
            MDynamicsProcessorPreprocessor filter;
            configure(filter);
            filter.Reset(Rate);
            for (int k = 0; k < 2; ++k)
            {
                MDynamicsProcessorPreprocessor::State s;
                filter.ResetState(s);
                std::vector<float> expected(1000);
                filter.ProcessSamples(s, original[size_t(k)].data(), expected.data(), 1000, 0);
                EXPECT_EQ(expected, out[size_t(k)]);
            }
        }
        else
            EXPECT_LT(MaxDifference(Expected(original, original, 0.0, Gains()), out), 2e-5);
    }
}

TEST(DynamicsAdvanced, DynamicsOffAppliesTheStaticGainsAndReportsNothing)
{
    MDynamicsProcessor::Settings s = InstantCompressor();
    s.Mix = 0.5;
    s.OutputGain = 2.0;
    Rig rig(
        2, [](Advanced& e) { e.lookAhead = 30; }, s);
    rig.engine.keepLevel = true;
    rig.engine.keepGain = true;
    rig.engine.dynamicsOff = true;
    rig.Apply(s);
    EXPECT_FALSE(rig.engine.lookAheadActive);
    Channels in = Signal(2, 300);
    Channels out(2, std::vector<float>(300));
    rig.Run(in, &out, nullptr, 300);
    // 1 - Mix + Mix * output gain = 1.5, no delay.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 300; ++i)
            ASSERT_FLOAT_EQ(in[size_t(k)][size_t(i)] * 1.5f, out[size_t(k)][size_t(i)]);
    EXPECT_EQ(1, rig.engine.reportChannelCount);
    ASSERT_EQ(300, rig.states[0].reportCount);
    EXPECT_EQ(0.0f, rig.states[0].levelReport[100]);
    EXPECT_EQ(1.0f, rig.states[0].gainReport[100]);
    EXPECT_TRUE(rig.engine.IsFinished(2, rig.pointers.data()));
}

TEST(DynamicsAdvanced, DefaultSideChainGainCopiesTheDetectorIntoTheStateBuffers)
{
    // The copy is made where the detector copies are kept (the forced full
    // path); otherwise a copy would be the input's values, and the detector
    // is read where it stands (DetectorAndInputReadWhereTheyStandGiveTheCopiesBits).
    Rig rig(1, [](Advanced& e) { e.keepDetectorCopies = true; });
    EXPECT_TRUE(rig.engine.preprocessor.IsEnabled());
    Channels in = Signal(1, 200);
    const Channels original = in;
    Channels out(1, std::vector<float>(200));
    rig.Run(in, &out, nullptr, 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(original[0][size_t(i)], rig.states[0].detectorBuffer[i]);
}

TEST(DynamicsAdvanced, SuperFastAttackKeepsTheLevelAtTheThreshold)
{
    MDynamicsProcessor::Settings s = InstantCompressor();
    s.Threshold = 0.2;
    s.Release = 0.002;
    Rig rig(
        1, [](Advanced& e) { e.superFastAttack = true; }, s);
    Channels x = Step(1, 600, 100, 0.9f, 0.0f);
    rig.Run(x, nullptr, nullptr);
    EXPECT_NEAR(0.2, rig.states[0].level, 1e-6);
    rig.engine.ProcessChannelsSilence(4800, 1, rig.pointers.data());
    EXPECT_NEAR(0.2, rig.states[0].level, 1e-6);
}

TEST(DynamicsAdvanced, TrueRMSOfTheEngineReplacesTheFollowersOwn)
{
    MDynamicsProcessor::Settings s = InstantCompressor();
    s.RMSLength = 0.001;
    s.TrueRMS = true;
    Rig rig(
        1, [](Advanced& e) { e.trueRMS = false; }, s);
    EXPECT_FALSE(rig.engine.trueRMS);
    EXPECT_FALSE(rig.engine.MDynamicsProcessorFollower::trueRMS);
}

TEST(DynamicsAdvanced, LinkSwitchCopiesTheFirstChannelAndResetsTheOthers)
{
    MDynamicsProcessor::Settings s = InstantCompressor();
    s.Release = 0.05;
    s.ReleaseTimeMode = MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Automatic;
    Rig rig(
        2,
        [](Advanced& e)
        {
            e.link = 1.0;
            e.lookAhead = 16;
        },
        s);
    Channels x = Signal(2, 1000);
    rig.Run(x, nullptr, nullptr);
    Advanced::State& first = rig.states[0];
    Advanced::State& second = rig.states[1];
    EXPECT_EQ(0.0, second.level) << "fully linked, only the first follower runs";

    rig.engine.link = 0.5;
    rig.engine.UpdateChannelLink(2, rig.pointers.data());
    EXPECT_EQ(first.level, second.level);
    EXPECT_EQ(first.adaptiveReleaseTime, second.adaptiveReleaseTime);
    EXPECT_GT(second.adaptiveReleaseTime, 0.0);

    Channels y = Signal(2, 700);
    const Channels input = y;
    rig.Run(y, nullptr, nullptr);
    EXPECT_NE(first.level, second.level);
    rig.engine.link = 1.0;
    rig.Apply(s);
    rig.engine.UpdateChannelLink(2, rig.pointers.data());
    EXPECT_EQ(0.0, second.level);
    EXPECT_EQ(0.0, second.adaptiveReleaseTime);
    // The reset follower is ready to run (its coefficients are set again),
    // and the channel's look-ahead line still holds its last samples.
    EXPECT_EQ(16, second.lookAheadLine.GetDelayLength());
    std::vector<float> held(16);
    second.lookAheadLine.GetSamplesAndMultiply(0, held.data(), 16, 1.0f, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(input[1][size_t(684 + i)], held[size_t(i)]) << i;
}

TEST(DynamicsAdvanced, IsFinishedRightAfterAResetIsFalseWhileTheLevelIsAbove)
{
    MDynamicsProcessor::Settings s = InstantCompressor();
    s.Release = 0.001;
    s.ReleaseMode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode::Slow;
    Rig rig(
        2, [](Advanced&) {}, s);
    Channels x = Step(2, 256, 0, 0.5f, 0.5f);
    rig.Run(x, nullptr, nullptr);
    EXPECT_FALSE(rig.engine.IsFinished(2, rig.pointers.data()));

    // The tail decays: not finished until the level falls below 1e-5.
    int silentBlocks = 0;
    while (!rig.engine.IsFinished(2, rig.pointers.data()))
    {
        rig.engine.ProcessChannelsSilence(64, 2, rig.pointers.data());
        ASSERT_LT(++silentBlocks, 1000);
    }
    EXPECT_LT(rig.states[0].level, 1e-5);
    // exp(-1/48) per sample from 0.5 to 1e-5: about 519 samples, 9 blocks.
    EXPECT_NEAR(9, silentBlocks, 1);

    // A reset channel that never sounded is finished.
    for (auto& st : rig.states)
        rig.engine.ResetState(st);
    EXPECT_TRUE(rig.engine.IsFinished(2, rig.pointers.data()));
}

TEST(DynamicsAdvanced, SilentBlocksLetLevelsFallAndLeaveTheLinesStill)
{
    Rig rig(1, [](Advanced& e) { e.lookAhead = 8; });
    Channels x = Step(1, 64, 0, 0.7f, 0.7f);
    rig.Run(x, nullptr, nullptr);
    rig.engine.ProcessChannelsSilence(1000, 1, rig.pointers.data());
    EXPECT_LT(rig.states[0].level, 0.7);
    // The line still holds the last 8 input samples.
    Channels z(1, std::vector<float>(16, 0.0f));
    rig.Run(z, nullptr, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(0.0f, z[0][size_t(i)]) << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(0.0f, z[0][size_t(i)]) << i;
}

TEST(DynamicsAdvanced, SilenceClearsTheActiveSideChainFilters)
{
    Rig rig(1,
            [](Advanced& e)
            {
                e.preprocessor.sideChainEnabled = true;
                e.preprocessor.maximumFrequency = 3000.0;
                e.preprocessor.kWeighting = true;
            });
    Channels x = Signal(1, 300);
    rig.Run(x, nullptr, nullptr);
    EXPECT_NE(0.0, rig.states[0].preprocessor.lowPass.y1);
    rig.engine.ProcessChannelsSilence(64, 1, rig.pointers.data());
    EXPECT_EQ(0.0, rig.states[0].preprocessor.lowPass.y1);
    EXPECT_EQ(0.0, rig.states[0].preprocessor.kWeighting[0].y1);
}

TEST(DynamicsAdvanced, LongBlocksAreCutToTheDetectorBuffers)
{
    // Prepared for 100 samples: a block of 2500 with look-ahead and
    // preprocessing gives what blocks of 100 (each one piece) give, for
    // every link, in place or not, with the detector from the input or the
    // secondary channels.
    struct Case
    {
        double link;
        bool inPlace;
        bool secondary;
    };
    const Case cases[] = {{0.3, true, false},  {0.0, true, false}, {1.0, true, false},
                          {0.0, false, false}, {0.3, false, true}, {0.0, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "link " << c.link << (c.inPlace ? ", in place" : "")
                                        << (c.secondary ? ", secondary detector" : ""));
        auto configure = [&](Advanced& e)
        {
            e.link = c.link;
            e.lookAhead = 77;
            e.preprocessor.psychoAcousticPrefiltering = true;
            e.sideChainSecondaryChannel = c.secondary;
        };
        Rig whole(2, configure, InstantCompressor(), 100);
        Rig pieces(2, configure, InstantCompressor(), 100);
        Channels a = Signal(2, 2500);
        Channels b = a;
        Channels side = Signal(2, 2500);
        std::reverse(side[0].begin(), side[0].end());
        Channels outA(2, std::vector<float>(2500, 3.0f));
        Channels outB = outA;
        whole.Run(a, c.inPlace ? nullptr : &outA, c.secondary ? &side : nullptr, 2500);
        pieces.Run(b, c.inPlace ? nullptr : &outB, c.secondary ? &side : nullptr, 100);
        EXPECT_EQ(b, a);
        EXPECT_EQ(outB, outA);
        for (size_t k = 0; k < 2; ++k)
            EXPECT_EQ(pieces.states[k].level, whole.states[k].level);
    }
}

TEST(DynamicsAdvanced, DetectorAndInputReadWhereTheyStandGiveTheCopiesBits)
{
    // A preprocessor that only copies and a block without look-ahead let
    // the detector and the input be read where they stand (no detector
    // buffer, no copy into the output before the gains). Against the same
    // engine that makes both copies (keepDetectorCopies), block by block,
    // over every way the arrays may meet: the output bits and the levels
    // are the same. A detector or input read after the block wrote its
    // array would differ.
    enum class Detector
    {
        Input,
        Secondary,
        SecondaryIsOutput
    };
    struct Case
    {
        const char* name;
        int channels;
        double link;
        int lookAhead;
        Detector detector;
        bool inPlace;
        bool noPreprocessing; // gain 0: the raw detector, never copied
        bool attackRelease;   // a follower with time constants (else instant)
    };
    const Case cases[] = {
        {"independent", 2, 0.0, 0, Detector::Input, false, false, true},
        {"independent, instant", 2, 0.0, 0, Detector::Input, false, false, false},
        {"one channel", 1, 0.0, 0, Detector::Input, false, false, true},
        {"fully linked", 2, 1.0, 0, Detector::Input, false, false, true},
        {"partly linked", 2, 0.4, 0, Detector::Input, false, false, true},
        {"in place", 2, 0.0, 0, Detector::Input, true, false, true},
        {"partly linked in place", 2, 0.4, 0, Detector::Input, true, false, false},
        {"secondary detector", 2, 0.0, 0, Detector::Secondary, false, false, true},
        {"secondary detector, linked", 2, 1.0, 0, Detector::Secondary, false, false, true},
        {"the secondary detector is the output", 2, 0.0, 0, Detector::SecondaryIsOutput, false, false, true},
        {"the output as detector, partly linked", 2, 0.4, 0, Detector::SecondaryIsOutput, false, false, false},
        {"the output as raw detector", 2, 0.0, 0, Detector::SecondaryIsOutput, false, true, true},
        {"raw detector", 2, 0.0, 0, Detector::Input, false, true, true},
        {"look-ahead", 2, 0.0, 23, Detector::Input, false, false, true},
        {"look-ahead in place", 2, 0.4, 23, Detector::Input, true, false, true},
        {"look-ahead, the output as detector", 2, 0.0, 23, Detector::SecondaryIsOutput, false, false, true},
    };
    const int blocks[] = {1, 7, 32, 33, 300, 512, 1024, 4097};
    const int offsets[] = {0, 3};
    constexpr int Length = 6000;
    for (const Case& c : cases)
        for (int block : blocks)
            for (int offset : offsets)
            {
                SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << block << ", offset " << offset);
                auto configure = [&](bool copies)
                {
                    return [&c, copies](Advanced& e)
                    {
                        e.link = c.link;
                        e.lookAhead = c.lookAhead;
                        e.sideChainSecondaryChannel = c.detector != Detector::Input;
                        e.keepDetectorCopies = copies;
                        if (c.noPreprocessing)
                            e.preprocessor.gain = 0.0;
                    };
                };
                MDynamicsProcessor::Settings settings = InstantCompressor();
                if (c.attackRelease)
                {
                    settings.Attack = 2.0;
                    settings.Release = 40.0;
                }
                Rig direct(c.channels, configure(false), settings, 512);
                Rig copied(c.channels, configure(true), settings, 512);
                ASSERT_EQ(c.lookAhead > 0, direct.engine.lookAheadActive);
                const Channels signal = Signal(c.channels, Length + offset);
                Channels side = signal;
                for (auto& ch : side)
                    std::reverse(ch.begin(), ch.end());
                // Each rig on arrays of its own, filled alike.
                struct Arrays
                {
                    Channels in, out, side;
                };
                Arrays a{signal, Channels(size_t(c.channels), std::vector<float>(size_t(Length + offset), 5.0f)), side};
                Arrays b = a;
                auto run = [&](Rig& rig, Arrays& x, int at, int n)
                {
                    std::vector<float*> i, o, d;
                    for (int k = 0; k < c.channels; ++k)
                    {
                        float* const input = x.in[size_t(k)].data() + offset + at;
                        float* const output = c.inPlace ? input : x.out[size_t(k)].data() + offset + at;
                        i.push_back(input);
                        o.push_back(output);
                        d.push_back(c.detector == Detector::SecondaryIsOutput ? output
                                                                              : x.side[size_t(k)].data() + offset + at);
                    }
                    rig.engine.ProcessChannels(i.data(), o.data(), c.detector == Detector::Input ? nullptr : d.data(),
                                               n, c.channels, rig.pointers.data());
                };
                for (int at = 0; at < Length; at += block)
                {
                    const int n = std::min(block, Length - at);
                    run(direct, a, at, n);
                    run(copied, b, at, n);
                }
                ASSERT_EQ(b.in, a.in);
                ASSERT_EQ(b.out, a.out);
                for (size_t k = 0; k < size_t(c.channels); ++k)
                    ASSERT_EQ(copied.states[k].level, direct.states[k].level);
            }
}

TEST(DynamicsAdvancedStore, AlwaysWritesTheOwnerValuesAndKeepsThemWhenMissing)
{
    Advanced engine;
    engine.link = 0.25;
    engine.lookAhead = 480;
    const std::string defaults = Saved(engine);
    EXPECT_NE(std::string::npos, defaults.find("LinkChannels=\"0.25\"")) << defaults;
    EXPECT_NE(std::string::npos, defaults.find("SideChainPlay=\"0\"")) << defaults;
    EXPECT_NE(std::string::npos, defaults.find("SideChainSecondaryChannel=\"0\"")) << defaults;
    EXPECT_NE(std::string::npos, defaults.find("LookAheadDelay=\"480\"")) << defaults;
    EXPECT_EQ(std::string::npos, defaults.find("TrueRMS")) << defaults;
    EXPECT_EQ(std::string::npos, defaults.find("SuperFastAttack")) << defaults;

    // A document without them keeps what the owner set; TrueRMS and
    // SuperFastAttack take their defaults.
    engine.trueRMS = false;
    engine.superFastAttack = true;
    engine.sideChainPlay = true;
    Load(engine, "");
    EXPECT_EQ(0.25, engine.link);
    EXPECT_EQ(480, engine.lookAhead);
    EXPECT_TRUE(engine.sideChainPlay);
    EXPECT_TRUE(engine.trueRMS);
    EXPECT_FALSE(engine.superFastAttack);

    Load(engine, " LinkChannels=\"1\" LookAheadDelay=\"12\" SideChainPlay=\"0\" SideChainSecondaryChannel=\"1\""
                 " TrueRMS=\"0\" SuperFastAttack=\"1\" EnabledSideChain=\"1\"");
    EXPECT_EQ(1.0, engine.link);
    EXPECT_EQ(12, engine.lookAhead);
    EXPECT_FALSE(engine.sideChainPlay);
    EXPECT_TRUE(engine.sideChainSecondaryChannel);
    EXPECT_FALSE(engine.trueRMS);
    EXPECT_TRUE(engine.superFastAttack);
    EXPECT_TRUE(engine.preprocessor.sideChainEnabled);
    const std::string saved = Saved(engine);
    EXPECT_NE(std::string::npos, saved.find("TrueRMS=\"0\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("SuperFastAttack=\"1\"")) << saved;
}

TEST(DynamicsAdvanced, AStoredLookAheadPastThePreparedRoomIsCutToIt)
{
    // A damaged document's look-ahead would otherwise allocate its line in
    // the block path.
    Rig rig(1, [](Advanced& e) { e.lookAhead = 10; });
    Load(rig.engine, " LookAheadDelay=\"2000000000\"");
    rig.Apply(InstantCompressor());
    EXPECT_EQ(4800, rig.states[0].lookAheadLine.GetDelayLength());
}

TEST(DynamicsAdvanced, SetUpReservesTheLongestLookAheadButWritesOnlyWhatALengthReaches)
{
    // The storage is there before any block (no block allocates for a
    // longer look-ahead), yet a line writes only the samples of the lengths
    // it has had, so the room for the longest look-ahead takes no memory of
    // its own until it is used.
    Rig rig(2, [](Advanced& e) { e.lookAhead = 0; });
    for (const Advanced::State& s : rig.states)
    {
        EXPECT_TRUE(s.lookAheadLine.CanHold(2 * 4800 + 2));
        EXPECT_EQ(1, s.lookAheadLine.GetSamples().GetCount());
        EXPECT_TRUE(s.lookAheadLine.IsBypassed());
    }
    rig.engine.lookAhead = 37;
    rig.Apply(InstantCompressor());
    for (const Advanced::State& s : rig.states)
        EXPECT_EQ(37, s.lookAheadLine.GetSamples().GetCount());
}

TEST(DynamicsAdvanced, TheLongestPreparedLookAheadMatchesTheReferenceModel)
{
    // The largest look-ahead the owner prepared for, from the first block
    // and after shorter ones, in place and not: the audio is the input that
    // many samples late under the model's gain.
    struct Case
    {
        const char* name;
        int before; // the look-ahead of a first run, 0 for none
        bool inPlace;
    };
    const Case cases[] = {
        {"from the first block", 0, false},
        {"from the first block in place", 0, true},
        {"after a short one", 37, false},
        {"after a short one in place", 300, true},
    };
    constexpr int Longest = 4800;
    constexpr int Count = 3 * Longest;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(2,
                [&](Advanced& e)
                {
                    e.link = 0.0;
                    e.lookAhead = c.before;
                });
        if (c.before > 0)
        {
            // The short look-ahead's run, then silence through its line and
            // an empty line: the long run starts from silence.
            Channels first = Signal(2, 1000);
            rig.Run(first, nullptr, nullptr, 128);
            rig.engine.lookAhead = 0;
            rig.Apply(InstantCompressor());
            for (Advanced::State& s : rig.states)
                rig.engine.ResetState(s);
        }
        rig.engine.lookAhead = Longest;
        rig.Apply(InstantCompressor());
        Channels in = Signal(2, Count);
        const Channels original = in;
        Channels out(2, std::vector<float>(Count, 7.0f));
        rig.Run(in, c.inPlace ? nullptr : &out, nullptr, 512);
        const Channels& result = c.inPlace ? in : out;
        EXPECT_LT(MaxDifference(Expected(original, original, 0.0, Gains(), Longest), result), 2e-5);
        EXPECT_EQ(Longest, rig.states[0].lookAheadLine.GetDelayLength());
    }
}

} // namespace MDynamicsProcessorAdvancedTestFile
