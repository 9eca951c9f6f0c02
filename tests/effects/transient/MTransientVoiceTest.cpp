// The transient shaper voice's set-up: its lists sized to the channel count
// by the list policy (two elements inside the voice, then powers of two),
// window elements that keep finding their inline rings when the list moves
// them, and the state put to rest.

#include <gtest/gtest.h>

#include <cstdint>

#include "TransientTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientVoiceTestFile
{

using namespace TransientTest;

namespace
{

using Voice = MTransientPlugin::MVoice;

// Whether p points into the object at o.
template <class T, class P>
bool Inside(T const& o, P const* p)
{
    auto const* begin = reinterpret_cast<unsigned char const*>(&o);
    auto const* at = reinterpret_cast<unsigned char const*>(p);
    return at >= begin && at < begin + sizeof(T);
}

// Every list of the voice with its count and capacity.
template <class F>
void ForEachList(Voice& v, F check)
{
    check("PowerSmoothers", v.PowerSmoothers);
    check("LevelSmoothers", v.LevelSmoothers);
    check("PowerWindows", v.PowerWindows);
    check("LevelWindows", v.LevelWindows);
    check("AttackSaturatorStates", v.AttackSaturatorStates);
}

// Sets the module's channel count and runs Setup on the voice.
void SetupFor(MTransientPlugin& plugin, Voice& voice, int channels)
{
    plugin.dspChannels = channels;
    voice.Setup(plugin);
}

} // namespace

TEST(TransientVoice, ListsTakeTheChannelCountInlineUpToTwoThenPowersOfTwo)
{
    struct Case
    {
        int channels;
        int capacity;
        bool inlineStorage;
    } const cases[] = {{0, 0, false}, {1, 1, true}, {2, 2, true}, {3, 4, false}, {5, 8, false}, {8, 8, false}};
    Module m;
    for (Case const& c : cases)
    {
        Voice voice;
        SetupFor(m.plugin, voice, c.channels);
        ForEachList(voice,
                    [&](char const* name, auto& list)
                    {
                        EXPECT_EQ(list.GetCount(), c.channels) << name << " " << c.channels;
                        EXPECT_EQ(list.GetCapacity(), c.capacity) << name << " " << c.channels;
                        if (c.channels == 0)
                            EXPECT_EQ(list.GetData(), nullptr) << name;
                        else
                            EXPECT_EQ(Inside(list, list.GetData()), c.inlineStorage) << name << " " << c.channels;
                    });
        // New windows are one sample long, with their ring inside them.
        for (MRMS& window : voice.PowerWindows)
        {
            EXPECT_EQ(window.GetWindowLength(), 1);
            EXPECT_TRUE(Inside(window, window.ring.GetData()));
        }
    }
}

// Growing fits exactly when there is no room; any other change fits the
// storage to the count: 8 to 3 channels gives 4 slots, 8 to 5 keeps 8, and
// no channel frees the storage.
TEST(TransientVoice, ShrinkingFitsTheStorageToTheNewCount)
{
    struct Step
    {
        int channels;
        int capacity;
    } const steps[] = {{8, 8}, {3, 4}, {8, 8}, {5, 8}, {2, 2}, {3, 4}, {0, 0}, {1, 1}};
    Module m;
    Voice voice;
    for (Step const& s : steps)
    {
        SetupFor(m.plugin, voice, s.channels);
        ForEachList(voice,
                    [&](char const* name, auto& list)
                    {
                        EXPECT_EQ(list.GetCount(), s.channels) << name;
                        EXPECT_EQ(list.GetCapacity(), s.capacity) << name << " at " << s.channels;
                    });
    }
}

// From two to three channels the windows move from the voice to the heap: a
// window of up to 8 samples keeps its ring inside itself, one of more keeps
// its heap ring; lengths stay and every window is reset.
TEST(TransientVoice, WindowsMovedToTheHeapStillFindTheirInlineRings)
{
    Module m;
    Voice voice;
    SetupFor(m.plugin, voice, 2);
    ASSERT_TRUE(Inside(voice.LevelWindows, voice.LevelWindows.GetData()));
    int const lengths[] = {6, 40};
    for (int c = 0; c < 2; ++c)
    {
        voice.LevelWindows[c].SetWindowSize(lengths[c]);
        float const value = 0.5f;
        voice.LevelWindows[c].WriteSamplesLinear(&value, 1);
        voice.PowerWindows[c].SetWindowSize(8);
    }
    float const* heapRing = voice.LevelWindows[1].ring.GetData();

    SetupFor(m.plugin, voice, 3);
    ASSERT_FALSE(Inside(voice.LevelWindows, voice.LevelWindows.GetData()));
    for (int c = 0; c < 3; ++c)
    {
        MRMS& window = voice.LevelWindows[c];
        EXPECT_EQ(window.GetWindowLength(), c < 2 ? lengths[c] : 1) << c;
        EXPECT_EQ(window.sum, 0.0) << c;
        EXPECT_EQ(window.position, 0) << c;
        for (float x : window.ring)
            EXPECT_EQ(x, 0.0f) << c;
        MRMS& power = voice.PowerWindows[c];
        EXPECT_TRUE(Inside(power, power.ring.GetData())) << c;
    }
    EXPECT_TRUE(Inside(voice.LevelWindows[0], voice.LevelWindows[0].ring.GetData()));
    EXPECT_EQ(voice.LevelWindows[1].ring.GetData(), heapRing);

    // And back: the windows return into the voice, inline rings with them.
    SetupFor(m.plugin, voice, 2);
    ASSERT_TRUE(Inside(voice.LevelWindows, voice.LevelWindows.GetData()));
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(Inside(voice.PowerWindows[c], voice.PowerWindows[c].ring.GetData())) << c;
    EXPECT_EQ(voice.LevelWindows[1].GetWindowLength(), 40);
}

// The same channel count again keeps every list's storage and only returns
// the state to rest; the smoothers keep their coefficients.
TEST(TransientVoice, TheSameCountAgainOnlyZeroesTheState)
{
    for (int channels : {2, 3})
    {
        Module m;
        Voice voice;
        SetupFor(m.plugin, voice, channels);
        for (int c = 0; c < channels; ++c)
        {
            voice.PowerSmoothers[c] = {0.5, 0.25, 0.75};
            voice.LevelSmoothers[c] = {0.125, 0.5, 0.5};
            voice.LevelWindows[c].SetWindowSize(12);
            float const values[] = {1.0f, 2.0f, 3.0f};
            voice.LevelWindows[c].WriteSamplesLinear(values, 3);
            voice.AttackSaturatorStates[c] = {0.1, 0.2, 0.3};
        }
        void const* data[] = {voice.PowerSmoothers.GetData(), voice.LevelSmoothers.GetData(),
                              voice.PowerWindows.GetData(), voice.LevelWindows.GetData(),
                              voice.AttackSaturatorStates.GetData()};
        float const* ring = voice.LevelWindows[0].ring.GetData();
        SetupFor(m.plugin, voice, channels);
        void const* after[] = {voice.PowerSmoothers.GetData(), voice.LevelSmoothers.GetData(),
                               voice.PowerWindows.GetData(), voice.LevelWindows.GetData(),
                               voice.AttackSaturatorStates.GetData()};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(after[i], data[i]) << i;
        EXPECT_EQ(voice.LevelWindows[0].ring.GetData(), ring);
        for (int c = 0; c < channels; ++c)
        {
            EXPECT_EQ(voice.PowerSmoothers[c].State, 0.0);
            EXPECT_EQ(voice.PowerSmoothers[c].InputCoefficient, 0.25);
            EXPECT_EQ(voice.PowerSmoothers[c].FeedbackCoefficient, 0.75);
            EXPECT_EQ(voice.LevelSmoothers[c].State, 0.0);
            EXPECT_EQ(voice.LevelWindows[c].GetWindowLength(), 12);
            EXPECT_EQ(voice.LevelWindows[c].sum, 0.0);
            for (float x : voice.LevelWindows[c].ring)
                EXPECT_EQ(x, 0.0f);
            EXPECT_EQ(voice.AttackSaturatorStates[c].previousInput, 0.0);
            EXPECT_EQ(voice.AttackSaturatorStates[c].previousAntiderivative, 0.0);
            EXPECT_EQ(voice.AttackSaturatorStates[c].previousOutput, 0.0);
        }
    }
}

// A new voice's saturation is "Soft 1"; set-up makes it "Clip 2" without a
// threshold, normalised, with the shaped part at full weight.
TEST(TransientVoice, SetupConfiguresTheSaturationAsClip2)
{
    Module m;
    Voice voice;
    EXPECT_EQ(voice.AttackSaturator.type, MSaturationMode::Soft1);
    EXPECT_EQ(voice.AttackSaturator.threshold, 0.0f);
    voice.AttackSaturator.amount = 0.25f;
    SetupFor(m.plugin, voice, 2);
    MSaturation& s = voice.AttackSaturator;
    EXPECT_EQ(s.type, MSaturationMode::Clip2);
    EXPECT_EQ(s.threshold, 0.0f);
    EXPECT_EQ(s.normalise, 1);
    EXPECT_EQ(s.amount, 1.0f);
    EXPECT_NE(s.sampleRoutine, nullptr);
}

// The windows get room for the longest stage the resolution range allows
// (0.2 s) at the module's rate, so that no later length change moves them.
TEST(TransientVoice, ReservedWindowsChangeLengthWithoutMoving)
{
    Module m(Module::Kind::Basic, 48000.0, 2);
    MTransientPlugin& p = m.plugin;
    MTransientPlugin::MVoice& v = p.MainVoice;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(v.PowerWindows[c].ring.GetCapacity(), 16384);
        EXPECT_EQ(v.LevelWindows[c].ring.GetCapacity(), 16384);
    }
    float const* rings[] = {v.PowerWindows[0].ring.GetData(), v.LevelWindows[1].ring.GetData()};
    for (double resolution : {0.2, 0.0, 0.13, 0.001, 0.2})
    {
        DynamicsModuleTest::SetValue(p.resolution, resolution);
        p.AnyChangeNotify();
        EXPECT_EQ(v.LevelWindows[1].GetWindowLength(), std::max(1, static_cast<int>(resolution * 48000.0)));
        EXPECT_EQ(v.PowerWindows[0].ring.GetData(), rings[0]) << resolution;
        EXPECT_EQ(v.LevelWindows[1].ring.GetData(), rings[1]) << resolution;
    }
}

} // namespace MTransientVoiceTestFile
