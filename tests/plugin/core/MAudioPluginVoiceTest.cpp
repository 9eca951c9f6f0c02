/*
 * Drives the per-voice processing of a plug-in with small known blocks and compares the samples
 * with formulas worked out in the tests. One test holds the processing lock on another thread to
 * see what a voice call gives when it cannot enter. The others set a parameter's processing value
 * directly, call one processing step and check its output, so no host or editor takes part.
 * Widening also needs a modulation manager and two prepared blocks, because its values ramp from
 * one block's end to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "core/ChannelTestSupport.h"
#include "core/CoreTestSupport.h"
#include "core/MVoiceInfo.h"
#include "modulation/MModulationManager.h"
#include "parameters/MParameterDouble.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"

namespace
{

class VoiceTest : public CoreTest
{
};

using namespace ChannelTest;

// ProcessVoice writes ones into channel 0 only and returns 7, a value that silence cannot produce.
// A test can therefore tell from both the samples and the result whether the call reached it.
class VoicePlugin : public CorePlugin
{
public:
    explicit VoicePlugin(int channels) { dspChannels = channels; }
    int ProcessVoice(MVoiceInfo const&, MVoiceData*, float**, float** out, int n, char) override
    {
        for (int k = 0; k < n; ++k)
            out[0][k] = 1.0f;
        return 7;
    }
};

} // namespace

TEST_F(VoiceTest, ABusyPlugInGivesSilenceAndNothingElse)
{
    VoicePlugin plugin(2);
    MVoiceInfo voice;
    Channels out(2, std::vector<float>(32, 0.5f));
    EXPECT_EQ(plugin.Full_ProcessVoice(voice, nullptr, nullptr, Pointers(out).data(), 32, 0), 7);
    EXPECT_EQ(out[0][5], 1.0f);
    // The lock is held here while the voice call runs on a second thread, so the call meets a lock
    // owned by someone else. Joining before Exit guarantees that the whole call ran while the lock
    // was taken.
    plugin.GetProcessingLock().Enter();
    // Starts at -1 so that the 0 expected below must come from the call itself.
    int result = -1;
    std::thread([&] { result = plugin.Full_ProcessVoice(voice, nullptr, nullptr, Pointers(out).data(), 32, 0); })
        .join();
    plugin.GetProcessingLock().Exit();
    EXPECT_EQ(result, 0);
    for (auto const& channel : out)
        for (float v : channel)
            ASSERT_EQ(v, 0.0f);
}

TEST_F(VoiceTest, BlockValuesFollowTheBalanceGainVolumeAndDryWetRules)
{
    int const n = 40;
    VoicePlugin plugin(2);
    MVoiceInfo voice;
    {
        MParameterDoubleT<MValuePanorama, double> pan;
        *pan.GetProcessingValuePtr() = -0.5;
        Channels in = Source(2, n);
        Channels out(2, std::vector<float>(n));
        // At -0.5, half of the right channel moves to the left and the left stays whole. Inputs of
        // 0.2 and 0.4 give 0.4 and 0.2, so the sum of the channels is kept.
        plugin.ProcessVoicePanorama(voice, pan, Pointers(in).data(), Pointers(out).data(), n, 0);
        for (int k = 0; k < n; ++k)
        {
            ASSERT_FLOAT_EQ(out[0][k], in[0][k] + 0.5f * in[1][k]);
            ASSERT_FLOAT_EQ(out[1][k], 0.5f * in[1][k]);
        }
    }
    {
        MParameterDoubleT<MValueGainCO, double> gain;
        gain.value.SetMinimum(-60.0);
        gain.value.SetMaximum(12.0);
        Channels in = Source(2, n);
        Channels out(2, std::vector<float>(n));
        *gain.GetProcessingValuePtr() = 0.0;
        plugin.ProcessVoiceGain(voice, gain, Pointers(in).data(), Pointers(out).data(), n, 1.0f, 8);
        // Exact equality is intended: at 0 dB the samples must come through bit for bit, without
        // rounding from a multiplication.
        EXPECT_EQ(out, in) << "0 dB copies";
        *gain.GetProcessingValuePtr() = 1.0;
        // The last argument limits how many channels get the gain. With 1, channel 0 is scaled by
        // 10^(1/20), about 1.122, and channel 1 keeps its input values.
        plugin.ProcessVoiceGain(voice, gain, Pointers(in).data(), Pointers(out).data(), n, 1.0f, 1);
        float const g = static_cast<float>(std::pow(10.0, 1.0 / 20.0));
        for (int k = 0; k < n; ++k)
            ASSERT_FLOAT_EQ(out[0][k], in[0][k] * g);
        EXPECT_EQ(out[1], in[1]) << "beyond the maximum channel count";
    }
    {
        MParameterDoubleT<MValueVolumeSqr, double> volume;
        *volume.GetProcessingValuePtr() = 1.0;
        Channels in = Source(2, n);
        // The output starts at 0.25 rather than zero to show that the volume step adds the voice
        // to what is already there instead of replacing it.
        Channels out(2, std::vector<float>(n, 0.25f));
        plugin.ProcessVoiceVolume(voice, volume, Pointers(in).data(), Pointers(out).data(), n, 1);
        for (int k = 0; k < n; ++k)
            ASSERT_FLOAT_EQ(out[1][k], 0.25f + in[1][k]);
    }
    {
        MParameterDoubleT<MValuePercents, double> amount;
        Channels dry = Source(2, n);
        Channels wet(2, std::vector<float>(n, 0.75f));
        Channels const before = wet;
        *amount.GetProcessingValuePtr() = 1.0;
        // Fully wet must leave the block untouched. This runs before the fully dry case, which
        // overwrites the wet block with the dry one.
        plugin.ProcessVoiceDryWet(voice, amount, Pointers(dry).data(), Pointers(wet).data(), n, 1);
        EXPECT_EQ(wet, before);
        *amount.GetProcessingValuePtr() = 0.0;
        plugin.ProcessVoiceDryWet(voice, amount, Pointers(dry).data(), Pointers(wet).data(), n, 0);
        EXPECT_EQ(wet, dry);
    }
}

TEST_F(VoiceTest, WideningIsCompensatedAndModulatedInSteps)
{
    // The compensation is a linear factor, so it is converted to decibels first: about 1.303 at
    // full narrowing and 0.610 at full widening.
    EXPECT_NEAR(20.0 * std::log10(MAudioPlugin::WideningCompensation(-1.0)), 2.3, 1e-12);
    EXPECT_NEAR(20.0 * std::log10(MAudioPlugin::WideningCompensation(1.0)), -4.3, 1e-12);

    int const n = 64;
    VoicePlugin plugin(2);
    MVoiceInfo voice;
    MModulationManager manager;
    MParameterDoubleT<MValueWidening, double> width;
    width.EnableModulation(manager);
    // Two blocks: the first settles at 0, the second ramps to 1.
    *width.GetProcessingValuePtr() = 0.0;
    plugin.ProcessVoicesBefore(n);
    width.PrepareVoicedValues();
    *width.GetProcessingValuePtr() = 1.0;
    width.PrepareVoicedValues();
    // The second preparation starts where the first ended, which keeps the width from jumping
    // between blocks.
    EXPECT_EQ(width.GetVoiceState().voiceRampStart, 0.0) << "the value the previous block ended on";
    EXPECT_EQ(width.GetVoiceState().voiceRampEnd, 1.0);
    // A processor without rows or drift adds nothing: the values ramp.
    EXPECT_FALSE(width.GetVoiceState().voiceModulated);
    EXPECT_TRUE(width.GetVoiceState().voiceRampWhenModulated);
    EXPECT_FALSE(width.GetVoiceState().voiceValuePerBlock);

    std::vector<float> values(n);
    width.GetDVoicedModulated(voice, n, values.data());
    Channels x = Source(2, n);
    // Widening works in place, so the input is copied before it is overwritten.
    Channels const in = x;
    plugin.ProcessVoiceWidening(voice, width, Pointers(x).data(), n);
    for (int k = 0; k < n; ++k)
    {
        // Each step of 16 samples takes its first value.
        double const w = values[static_cast<std::size_t>(k / 16 * 16)];
        float const c = static_cast<float>(w + 1.0);
        // The sum of the channels is kept and their difference scaled by c. A width of 0 gives a =
        // 1 and b = 0, so nothing changes; 1 gives 1.5 and -0.5; -1 would give 0.5 and 0.5, which
        // is mono.
        float const a = (1.0f + c) * 0.5f;
        float const b = (1.0f - c) * 0.5f;
        float const comp = static_cast<float>(MAudioPlugin::WideningCompensation(w));
        ASSERT_NEAR(x[0][k], (in[0][k] * a + in[1][k] * b) * comp, 1e-6) << k;
        ASSERT_NEAR(x[1][k], (in[0][k] * b + in[1][k] * a) * comp, 1e-6) << k;
    }
    // Without a real ramp the loop above would also pass for a width held constant over the block.
    EXPECT_NE(values[0], values[16]);
}
