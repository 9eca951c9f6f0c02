#include "convolution/MConvolutionProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <vector>

#include "runtime/MException.h"

namespace
{
// Each generation gives every channel a response of `length` samples whose
// only non-zero value is `gain` at position 0, so that a constant input of 1
// comes out as the gain; long enough for the pool stages to run.
struct GainConvolution : MConvolutionProcessor<float, 3>
{
    std::atomic<float> gain{1};
    std::atomic<int> generations{0};
    std::atomic<int> failures{0}; // the next ones throw
    std::atomic<bool> emptyLists{false};
    std::latch* hold = nullptr; // generations wait for it when set
    int length = 8000;

    void GenerateIR(Processor& processor) override
    {
        ++generations;
        if (hold != nullptr)
            hold->wait();
        if (failures > 0)
        {
            --failures;
            throw MException("Response generation failed.");
        }
        if (emptyLists)
        {
            processor.states.Clear();
            processor.engines.Clear();
            return;
        }
        std::vector<float> response(size_t(length), 0.0f);
        response[0] = gain;
        for (auto* engine : processor.engines)
            engine->Initialize(response.data(), length, 1);
    }
};

// Two channels of constant input 1 through the processor, one block.
struct Blocks
{
    GainConvolution& p;
    std::vector<float> in0, in1, out0, out1;
    explicit Blocks(GainConvolution& processor) : p(processor) {}
    void Run(int count)
    {
        in0.assign(size_t(count), 1.0f);
        in1.assign(size_t(count), 1.0f);
        out0.assign(size_t(count), -1.0f);
        out1.assign(size_t(count), -1.0f);
        const float* ins[2] = {in0.data(), in1.data()};
        float* outs[2] = {out0.data(), out1.data()};
        p.ProcessSamples(ins, outs, count);
    }
};

// Processes blocks until the output leaves `value` (the fade began) and
// returns the outputs from there on, for `samples` samples.
std::vector<float> RunUntilChange(Blocks& b, int block, float value, int samples)
{
    std::vector<float> seen;
    for (long round = 0; round < 5000000 && seen.empty(); ++round)
    {
        b.Run(block);
        for (size_t i = 0; i < b.out0.size(); ++i)
            if (!seen.empty() || b.out0[i] != value)
            {
                seen.push_back(b.out0[i]);
                EXPECT_EQ(b.out0[i], b.out1[i]);
            }
    }
    while (int(seen.size()) < samples)
    {
        b.Run(block);
        seen.insert(seen.end(), b.out0.begin(), b.out0.end());
    }
    return seen;
}
} // namespace

// Initialize builds the response on the calling thread and uses it from the
// first block, without a fade.
TEST(CrossFadedThreads, InitializeUsesTheNewResponseAtOnce)
{
    GainConvolution p;
    p.gain = 2;
    p.Initialize(2, 48000);
    EXPECT_EQ(1, p.generations);
    Blocks b(p);
    b.Run(256);
    for (float v : b.out0)
        ASSERT_EQ(2.0f, v);
    EXPECT_FALSE(p.IsFading());
}

// A request is generated on the pool while the old response plays alone;
// then the fade takes exactly 50 ms of samples across blocks of any size,
// the gains summing to 1 at every sample, and only the new response stays.
TEST(CrossFadedThreads, RequestCrossFadesOverFiftyMilliseconds)
{
    struct Case
    {
        double rate;
        int block;
        int fade;
    } cases[] = {{48000, 100, 2400}, {44100, 1, 2205}, {96000, 1000, 4800}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        GainConvolution p;
        p.Initialize(2, c.rate);
        Blocks b(p);
        std::latch hold(1);
        p.hold = &hold;
        p.gain = 3;
        p.regenerationRequest = 1;
        for (int i = 0; i < 40; ++i)
        {
            b.Run(64);
            for (float v : b.out0)
                ASSERT_EQ(1.0f, v);
        }
        hold.count_down();
        const std::vector<float> fade = RunUntilChange(b, c.block, 1.0f, c.fade + 3000);
        // Sample i of the fade: 1 (g - i s) + 3 (1 - g + i s) = 1 + 2 i / F.
        for (int i = 1; i < c.fade; ++i)
            ASSERT_NEAR(1.0 + 2.0 * i / c.fade, fade[size_t(i) - 1], 1e-4) << i;
        for (size_t i = size_t(c.fade); i < fade.size(); ++i)
            ASSERT_EQ(3.0f, fade[i - 1]) << i;
        EXPECT_FALSE(p.IsFading());
        EXPECT_EQ(2, p.generations);
    }
}

// Requests made while a generation runs and during the fade start one more
// generation, after the fade has ended.
TEST(CrossFadedThreads, RequestsDuringGenerationAndFadeCountOnce)
{
    GainConvolution p;
    p.Initialize(2, 48000);
    Blocks b(p);
    std::latch hold(1);
    p.hold = &hold;
    p.gain = 2;
    p.regenerationRequest = 1;
    b.Run(128);
    p.regenerationRequest = 1;
    b.Run(128);
    hold.count_down();
    // Halfway through the first fade, a request for 5.
    RunUntilChange(b, 128, 1.0f, 1200);
    EXPECT_TRUE(p.IsFading());
    p.gain = 5;
    p.regenerationRequest = 1;
    for (int i = 0; i < 8; ++i)
        b.Run(128);
    EXPECT_TRUE(p.IsFading());
    EXPECT_EQ(2, p.generations);
    while (p.IsFading())
        b.Run(128);
    EXPECT_EQ(2.0f, b.out0.back());
    // The fade to 2 has ended; now the pending request brings 5.
    const std::vector<float> second = RunUntilChange(b, 128, 2.0f, 2400 + 256);
    EXPECT_EQ(5.0f, second.back());
    EXPECT_EQ(3, p.generations);
    for (int i = 0; i < 100; ++i)
        b.Run(128);
    EXPECT_EQ(3, p.generations);
}

// A generation that throws keeps the current response and does not block
// later requests; one that empties the lists leaves a pass-through.
TEST(CrossFadedThreads, FailedGenerationKeepsResponseAndLaterRequestsWork)
{
    GainConvolution p;
    p.Initialize(2, 48000);
    Blocks b(p);
    std::latch hold(1);
    p.hold = &hold;
    p.failures = 1;
    p.gain = 4;
    p.regenerationRequest = 1;
    b.Run(128);
    hold.count_down();
    // The failed run ends on a worker; until a new request the output stays.
    while (p.GetState() != MThreadPool::Task::Idle)
        b.Run(128);
    for (int i = 0; i < 20; ++i)
    {
        b.Run(128);
        for (float v : b.out0)
            ASSERT_EQ(1.0f, v);
    }
    p.regenerationRequest = 1;
    EXPECT_EQ(4.0f, RunUntilChange(b, 128, 1.0f, 2500).back());

    p.emptyLists = true;
    p.regenerationRequest = 1;
    EXPECT_EQ(1.0f, RunUntilChange(b, 128, 4.0f, 2500).back());
    EXPECT_EQ(4, p.generations);
}
