#include "fft/MAudioFFTProcessor.h"
#include "fft/MAudioFFTProcessorMultiChannel.h"
#include "fft/MAudioFFTReader.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace
{
// Feeds in blocks of the given sizes, repeated, and collects the output.
std::vector<float> Feed(MAudioFFTProcessor& p, const std::vector<float>& in, std::vector<int> blocks)
{
    std::vector<float> out(in.size(), -99.0f);
    size_t pos = 0;
    for (size_t b = 0; pos < in.size(); ++b)
    {
        const int n = std::min(blocks[b % blocks.size()], int(in.size() - pos));
        p.ProcessSamples(in.data() + pos, out.data() + pos, n);
        pos += size_t(n);
    }
    return out;
}

struct RecordingReader : MAudioFFTReader
{
    std::vector<std::vector<float>> spectra;
    std::vector<std::vector<float>> frames;
    void ProcessBeforeWindowing(int size, float* frame) override { frames.emplace_back(frame, frame + size); }
    void ProcessFFT(int size, float* spectrum) override { spectra.emplace_back(spectrum, spectrum + size); }
};

struct ScalingProcessor : MAudioFFTProcessor
{
    float gain = 1;
    int hops = 0;
    void ProcessFFT(int size, float* spectrum) override
    {
        ++hops;
        for (int i = 0; i < size; ++i)
            spectrum[i] *= gain;
    }
};
} // namespace

TEST(FFTFrames, OverlapInSamplesIsClamped)
{
    struct Case
    {
        int n;
        double overlap;
        int k;
        int hop;
    } cases[] = {{16, 0, 0, 16},     {16, 1, 15, 1},   {16, 3.5, 15, 1}, {16, -0.5, 0, 16},
                 {16, 0.875, 14, 2}, {10, 0.55, 5, 5}, {0, 0.5, 0, 0}};
    for (const Case& c : cases)
    {
        MAudioFFTFrames f;
        f.frameSize = c.n;
        f.overlap = c.overlap;
        f.Update();
        EXPECT_EQ(c.k, f.overlapSamples) << c.n << " " << c.overlap;
        EXPECT_EQ(c.hop, f.hop) << c.n << " " << c.overlap;
        EXPECT_DOUBLE_EQ(1 - c.overlap, f.hopRatio);
    }
}

// The reader's first frame needs N samples, later ones one hop each; the
// spectrum hook sees the plain DFT of the Hann-windowed frame.
TEST(FFTReader, FramesEveryHopWithPlainDftOfWindowedFrame)
{
    RecordingReader reader;
    reader.frameSize = 32;
    reader.overlap = 0.75;
    reader.Actualise();
    reader.Reset();
    const std::vector<float> in = AudioTest::Noise(32 + 8 * 3 + 5);
    reader.Process(in.data(), 31);
    EXPECT_EQ(0u, reader.spectra.size());
    reader.Process(in.data() + 31, int(in.size()) - 31);
    ASSERT_EQ(4u, reader.spectra.size());
    for (size_t f = 0; f < 4; ++f)
    {
        std::vector<double> windowed(32);
        for (size_t i = 0; i < 32; ++i)
        {
            ASSERT_EQ(in[8 * f + i], reader.frames[f][i]);
            windowed[i] = double(in[8 * f + i]) * reader.window[int(i)];
        }
        const auto X = AudioTest::DirectDft(windowed);
        EXPECT_NEAR(X[0].real(), reader.spectra[f][0], 1e-5);
        EXPECT_NEAR(X[16].real(), reader.spectra[f][1], 1e-5);
        for (size_t k = 1; k < 16; ++k)
        {
            EXPECT_NEAR(X[k].real(), reader.spectra[f][2 * k], 1e-5);
            EXPECT_NEAR(X[k].imag(), reader.spectra[f][2 * k + 1], 1e-5);
        }
    }
}

// An unmodified spectrum comes back as the input delayed by exactly N
// samples for the overlaps whose hop divides N/2, whatever the block sizes;
// the first N output samples are silent.
TEST(FFTProcessor, UnmodifiedSpectrumReturnsInputDelayedByFrameSize)
{
    struct Case
    {
        int n;
        double overlap;
    } cases[] = {{64, 0.5}, {64, 0.75}, {256, 0.875}, {16, 0.5}};
    const std::vector<std::vector<int>> blockings = {{1}, {7}, {64}, {1000}, {127, 129, 3}};
    const std::vector<float> in = AudioTest::Noise(3000);
    for (const Case& c : cases)
        for (const auto& blocks : blockings)
        {
            SCOPED_TRACE(c.n);
            SCOPED_TRACE(c.overlap);
            SCOPED_TRACE(blocks[0]);
            MAudioFFTProcessor p;
            p.frameSize = c.n;
            p.overlap = c.overlap;
            p.Actualise();
            const std::vector<float> out = Feed(p, in, blocks);
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR(i < size_t(c.n) ? 0.0f : in[i - size_t(c.n)], out[i], 2e-5) << i;
        }
}

// The hook's changes reach the output (a gain of 0.5 halves the delayed
// input), the hook runs once per hop, and Reset starts the stream over.
TEST(FFTProcessor, HookChangesReachTheOutputAndResetStartsOver)
{
    ScalingProcessor p;
    p.frameSize = 32;
    p.overlap = 0.5;
    p.gain = 0.5f;
    p.Actualise();
    const std::vector<float> in = AudioTest::Noise(320);
    const std::vector<float> first = Feed(p, in, {50});
    EXPECT_EQ(320 / 16, p.hops);
    for (size_t i = 32; i < in.size(); ++i)
        ASSERT_NEAR(0.5f * in[i - 32], first[i], 1e-5);
    p.Reset();
    const std::vector<float> again = Feed(p, in, {50});
    EXPECT_EQ(first, again);
}

// Two channels, one input set and two output sets: the hook passes channel
// spectra to set 0 and doubles them into set 1; with a stride above the
// channel count the entries between stay null and are never touched.
TEST(FFTProcessorMultiChannel, OutputSetsFromOneHookCall)
{
    struct Splitter : MAudioFFTProcessorMultiChannel
    {
        int calls = 0;
        bool nullGap = true;
        void ProcessFFT(float** in, float** out, int size) override
        {
            ++calls;
            for (int j = 0; j < channelCount; ++j)
                for (int k = 0; k < size; ++k)
                {
                    out[j][k] = in[j][k];
                    out[channelStride + j][k] = 2 * in[j][k];
                }
            for (int j = channelCount; j < channelStride; ++j)
                nullGap = nullGap && in[j] == nullptr && out[j] == nullptr && out[channelStride + j] == nullptr;
        }
    } p;
    p.frameSize = 64;
    p.channelCount = 2;
    p.channelStride = 3;
    p.outputSetCount = 2;
    p.Actualise();
    EXPECT_EQ(3, p.channelStride);

    const size_t length = 1000;
    std::vector<float> a = AudioTest::Noise(length, 1), b = AudioTest::Noise(length, 2);
    std::vector<std::vector<float>> outs(6, std::vector<float>(length, -5.0f));
    const float* in[3] = {a.data(), b.data(), nullptr};
    size_t pos = 0;
    for (int block : {100, 1, 333, 566})
    {
        const float* inAt[3] = {in[0] + pos, in[1] + pos, nullptr};
        float* outAt[6];
        for (int i = 0; i < 6; ++i)
            outAt[i] = outs[size_t(i)].data() + pos;
        p.Process(inAt, outAt, block);
        pos += size_t(block);
    }
    EXPECT_TRUE(p.nullGap);
    EXPECT_EQ(int(length) / 8, p.calls);
    for (size_t i = 0; i < length; ++i)
    {
        const float ea = i < 64 ? 0.0f : a[i - 64];
        const float eb = i < 64 ? 0.0f : b[i - 64];
        ASSERT_NEAR(ea, outs[0][i], 2e-5) << i;
        ASSERT_NEAR(eb, outs[1][i], 2e-5) << i;
        ASSERT_NEAR(2 * ea, outs[3][i], 4e-5) << i;
        ASSERT_NEAR(2 * eb, outs[4][i], 4e-5) << i;
        ASSERT_EQ(-5.0f, outs[2][i]);
        ASSERT_EQ(-5.0f, outs[5][i]);
    }

    // Analysis only: the hook still runs once per hop.
    p.calls = 0;
    p.Process(in, nullptr, 800);
    EXPECT_EQ(100, p.calls);
}
