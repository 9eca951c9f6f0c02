#include "AudioThreadProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "effects/reverb/VastcaveTestSupport.h"
#include "midi/MMIDIState.h"
#include "reverb/late/MLateAlgorithmText.h"

namespace
{
// The module driven through the core's block processing; the test's thread
// plays both the audio thread (armed, in Block) and the main thread.
struct CoreModule : VastcaveConfiguration
{
    CoreModule() : params(nullptr, "Vastcave", "Reverb"), plugin(params), in(4, 128), out(2, 128)
    {
        plugin.InitializePluginFeatures();
        plugin.interfaceSampleRate = 48000;
        plugin.fullChannels = 2;
        plugin.maxBlockSize = 128;
        plugin.Setup();
    }
    void Block(int b)
    {
        for (int i = 0; i < 128; ++i)
            in[0][i] = in[1][i] = static_cast<float>(0.1 * std::sin(0.01 * (128 * b + i)));
        AudioThreadProbe::Arm(true);
        plugin.Full_Process(in.Get(), out.Get(), 128, MMIDIState());
        AudioThreadProbe::Arm(false);
    }
    MPluginCreateParams params;
    MVastcavePlugin plugin;
    Channels in;
    Channels out;
};

// As host automation sets a value: edited, then the processing step.
void Automate(MParameter& parameter, double ratio)
{
    parameter.SetParameterEdited(ratio);
    parameter.SetParameterProcessing(parameter.GetParameterEdited());
}

TEST(VastcaveModuleRealTime, LateChangesEveryBlockThroughTheCoreAllocateNothing)
{
    CoreModule m;
    MVastcavePlugin& p = m.plugin;
    MVastcaveLateGenerator& l = p.late[0];
    // Every early mode once, so that its lines have their storage.
    for (int mode = 0; mode < 7; ++mode)
    {
        p.early[0].mode.SetIndex(mode);
        m.Block(mode);
    }
    char const* const texts[] = {"reverb", "fdn4", "r", "p[4c]"};
    MOnNotifyParams record(nullptr, nullptr, 0);
    int const builtBefore = l.engine.GetBuildCount();
    AudioThreadProbe::Clear();
    for (int b = 0; b < 300; ++b)
    {
        Automate(l.length, (b % 7) / 7.0);
        Automate(l.seed, (b % 11) / 1e6);
        Automate(l.userParameters[0], (b % 9) / 9.0);
        Automate(l.panic, (b % 13) / 1e6);
        p.early[0].mode.SetIndex(b / 40 % 7);
        if (b % 10 == 0)
        {
            // An edit in the editor (main thread).
            l.algorithm.SetText(texts[b / 10 % 4]);
            p.OnAlgorithmChange(record);
        }
        m.Block(b);
    }
    AudioThreadProbe::Counts const c = AudioThreadProbe::Read();
    std::printf("allocations %ld releases %ld locks %ld builds %d\n", c.allocations, c.releases, c.locks,
                l.engine.GetBuildCount());
    // The worker builds for the newest request only: how many it built
    // depends on the machine's load, but the changes reached it (on a
    // loaded machine it may still be at the first one when the blocks end).
    l.engine.WaitForWorker();
    EXPECT_GT(l.engine.GetBuildCount(), builtBefore);
    EXPECT_EQ(c.locks, 0);
    if (AudioThreadProbe::Available())
    {
        EXPECT_EQ(c.allocations, 0);
        EXPECT_EQ(c.releases, 0);
    }
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(std::isfinite(m.out[0][i]) && std::isfinite(m.out[1][i]));

    // Once the changes stop, the last values run within a few blocks of the
    // ringing network's hold (a sixth of its decay, a second at most).
    int const seed = l.seed.value.GetValue();
    int blocks = 0;
    auto runs = [&]
    {
        MLateGeneratorValues const* v = l.engine.GetRunningValues();
        return v != nullptr && v->seed == seed && v->panic == l.panic.value.GetValue() &&
               MLateAlgorithmText::SameText(v->algorithm, l.algorithm.GetText());
    };
    while (!runs() && blocks < static_cast<int>(m.plugin.sampleRate / 128.0) + 4)
    {
        l.engine.WaitForWorker();
        m.Block(300 + blocks);
        ++blocks;
    }
    EXPECT_TRUE(runs());
    EXPECT_EQ(l.active, 1);
}
} // namespace
