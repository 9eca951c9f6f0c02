/*
 * Builds reverb networks from short texts and checks that processing them neither touches the heap
 * nor takes a blocking lock. Building, generating and buffer set-up happen while the thread is
 * disarmed, so the tally covers the Process calls alone. One helper runs many node texts through
 * mixed block lengths; the last test keeps processing while new noise responses are generated and
 * fade in.
 */
#include "AudioThreadProbe.h"

#include <gtest/gtest.h>

#include <vector>

#include "reverb_network/MRSNetworkDriver.h"
#include "reverb_network/nodes/MRSConvolutionNoise.h"
#include "support/threads/MAwait.h"

namespace
{
// Networks of the signal-shaping node kinds, built and generated off the
// armed thread, then processed with the probe armed from the very first
// block: in place and not, block lengths that do not divide the chunks.
void ExpectQuietProcessing(char const* text, int channels)
{
    MRS::NetworkDriver driver;
    // A failed build leaves just this helper; the calling loops go on to the next text.
    ASSERT_TRUE(driver.Build(MStringT<60>(text), 4)) << text;
    MRS::GeneratorSettings g;
    g.sampleRate = 48000;
    g.channels = channels;
    g.seed = 7;
    g.dampEnabled[0] = g.dampEnabled[1] = true;
    g.dampFrequency[0] = 300;
    g.dampFrequency[1] = 6000;
    g.dampQ[0] = g.dampQ[1] = 0.7;
    g.dampGain[0] = g.dampGain[1] = -6;
    driver.Generate(g, true);
    // The first half of the buffers are inputs, the second half outputs, each as long as the
    // longest block below.
    std::vector<std::vector<float>> buffers(2 * channels, std::vector<float>(3000, 0.0f));
    std::vector<float*> in(channels), out(channels);
    for (int ch = 0; ch < channels; ++ch)
    {
        in[ch] = buffers[ch].data();
        out[ch] = buffers[channels + ch].data();
    }
    // One round is 5767 samples, so later rounds start at other offsets within a chunk.
    int const lengths[] = {128, 1, 3000, 77, 1024, 1025, 512};
    AudioThreadProbe::Clear();
    for (int round = 0; round < 3; ++round)
        for (int n : lengths)
        {
            for (int ch = 0; ch < channels; ++ch)
                in[ch][0] = 1.0f;
            AudioThreadProbe::Arm(true);
            // Round 1 writes over its input, so each of its blocks, and round 2 after it, is fed
            // earlier output plus the impulse.
            driver.Process(in.data(), round == 1 ? in.data() : out.data(), n, channels);
            AudioThreadProbe::Arm(false);
        }
    AudioThreadProbe::Counts const c = AudioThreadProbe::Read();
    if (AudioThreadProbe::Available())
    {
        EXPECT_EQ(c.allocations, 0) << text;
        EXPECT_EQ(c.releases, 0) << text;
    }
    // Checked without the counting allocator too, as the lock hook is compiled in either way.
    EXPECT_EQ(c.locks, 0) << text;
    EXPECT_EQ(driver.GetScratch().GetOverflows(), 0) << text;
    EXPECT_FALSE(driver.HasFailed()) << text;
}

TEST(NetworkNodesRealTime, CrossoverAndFilterNodesNeitherAllocateNorWait)
{
    char const* const texts[] = {
        "cross(24)[c;a;d]",
        "cross(6;300;3000)[s;s;s]",
        "cross(120)[5s]",
        "cross(24;1000)[swap;mono]",
        "crosslp(24;512)[a;c]",
        "crosslp(48;2048;200;2000)[s;swap;d]",
        "s[f(1000;HighPass;2);fl(1;1);fh;fa;fam]",
        "cross(24)[s[fam;v];s[fa;tremolo]]",
    };
    for (char const* text : texts)
        for (int channels : {1, 2, 3})
            ExpectQuietProcessing(text, channels);
}

TEST(NetworkNodesRealTime, EffectNoiseSpectralAndTransientNodesNeitherAllocateNorWait)
{
    char const* const texts[] = {
        // First: the pooled scratch the pitch detector takes has not been
        // used yet in this program.
        "pitch(1024;12)",
        "s[sat;sat(0.5;7)]",
        "pitch(4096;c;3;0.5)",
        "freqshift(1000;;0.5)",
        "freqshift",
        "mul(0.5)[noise]",
        "spectral",
        "spectral(16384;0.1;0.1)",
        "transient(0.5)",
        "transient(-1;0.02;0.01;0)",
        "convonoise(0;0.3)",
        "s[convonoise(1;0.2;1);spectral(512)]",
    };
    for (char const* text : texts)
        for (int channels : {1, 2})
            ExpectQuietProcessing(text, channels);
}
} // namespace

namespace
{
TEST(NetworkNodesRealTime, NoiseResponsesRegenerateWithoutTheAudioThreadWaiting)
{
    MRS::NetworkDriver driver;
    ASSERT_TRUE(driver.Build(MStringT<60>("s[convonoise(0;0.5);spectral]"), 4));
    MRS::GeneratorSettings g;
    g.sampleRate = 48000;
    g.channels = 2;
    g.seed = 3;
    g.dampEnabled[1] = true;
    g.dampFrequency[1] = 6000;
    g.dampQ[1] = 0.7;
    driver.Generate(g, true);
    std::vector<float> left(256, 0.0f), right(256, 0.0f);
    float* io[2] = {left.data(), right.data()};
    // Relies on the text above: a series whose first node is the noise convolution.
    auto& root = *dynamic_cast<MRS::MultiProcessor<MRS::Processor>*>(driver.GetRoot());
    auto& noise = *dynamic_cast<MRS::ConvolutionNoise*>(root.processors[0]);
    int fades = 0;
    bool wasFading = false;
    AudioThreadProbe::Clear();
    for (int round = 0; round < 3; ++round)
    {
        // 3000, 4000, then 5000 Hz: each differs from the setting before it, 6000 at first, so
        // every round needs a new response.
        g.dampFrequency[1] = 3000 + 1000 * round; // a new response in the background
        driver.Generate(g, false);
        int const fadesBefore = fades;
        int block = 0;
        // 400 blocks at least, and on until the new response has faded in
        // and the fade has ended: a loaded machine may leave the pool's
        // generation waiting for long.
        bool const faded = MAwait(
            [&]
            {
                left[0] = right[0] = 1.0f;
                AudioThreadProbe::Arm(true);
                driver.Process(io, io, 256, 2);
                AudioThreadProbe::Arm(false);
                bool const fading = noise.processors[1]->IsFading();
                // Counts only the step from not fading to fading: states 0, 1, 1, 0 after four
                // blocks add one.
                fades += fading && !wasFading ? 1 : 0;
                wasFading = fading;
                // Ending a round with no fade running leaves wasFading false, so the next round's
                // fade is counted afresh.
                return ++block >= 400 && fades > fadesBefore && !fading;
            });
        EXPECT_TRUE(faded) << "round " << round;
    }
    // One fade for each round; a response that faded in twice would show here.
    EXPECT_EQ(fades, 3);
    AudioThreadProbe::Counts const c = AudioThreadProbe::Read();
    if (AudioThreadProbe::Available())
    {
        EXPECT_EQ(c.allocations, 0);
        EXPECT_EQ(c.releases, 0);
    }
    EXPECT_EQ(c.locks, 0);
    EXPECT_FALSE(driver.HasFailed());
}
} // namespace
