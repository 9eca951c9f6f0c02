/*
 * Runs small nodes inside serial containers and checks in what order, how often and on which
 * buffers the container calls them. LoggingNode writes its setup, reset and processing calls into
 * a log shared by the nodes of a test, SquareNode makes the order show in the numbers, and
 * MixingNode asks for whole blocks. Where children process several channels, UpdateRequirements
 * runs first, because it settles multiChannel and so whether a child gets one call per channel or
 * one for all of them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reverb_network/MRSProcessor.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSProcessorTestFile
{

namespace
{
using Log = std::vector<std::string>;

// Writes what happens to it into a shared log; out = in * gain + offset.
class LoggingNode : public MRS::Processor
{
public:
    // With the defaults the node copies its input and adds no delay, so a test names only what it
    // needs.
    LoggingNode(Log& events, std::string label, float gain = 1, float offset = 0, int delay = 0)
        : log(events), name(std::move(label)), k(gain), add(offset), samplesDelay(delay)
    {
    }

    void UpdateRequirements(MRS::GeneratorSettings const&, MRS::Requirements& r) override
    {
        log.push_back(name + ".requirements");
        // Each node asks for one delay, so the total tells how many nodes the pass reached.
        ++r.delayCount;
    }
    void Initialize(int channel, MRS::Settings&) override
    {
        log.push_back(name + ".initialize" + std::to_string(channel));
    }
    void Reset() override { log.push_back(name + ".reset"); }
    int GetDelay(int) override { return samplesDelay; }
    void ProcessChannel(int channel, float* in, float* out, int samples) override
    {
        log.push_back(name + ".channel" + std::to_string(channel));
        for (int i = 0; i < samples; ++i)
            out[i] = in[i] * k + add;
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        log.push_back(name + ".all");
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                out[ch][i] = in[ch][i] * k + add;
    }

    // A reference, so that calls to different nodes land in one list and their order can be
    // compared. The log has to outlive the nodes.
    Log& log;
    std::string name;
    float k, add;
    int samplesDelay;
};

// Squares its input: with an offset node it shows the order of a chain.
class SquareNode : public MRS::Processor
{
public:
    void ProcessChannel(int, float* in, float* out, int samples) override
    {
        for (int i = 0; i < samples; ++i)
            out[i] = in[i] * in[i];
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
    }
};

// Mixes channels: needs the whole block once there are two or more.
class MixingNode : public MRS::Processor
{
public:
    void UpdateRequirements(MRS::GeneratorSettings const& g, MRS::Requirements&) override
    {
        // The flag is only ever raised here, not lowered, so a node that has seen two channels
        // keeps it. Tests with another channel count build new nodes.
        if (g.channels >= 2)
            multiChannel = true;
    }
    void ProcessChannel(int, float* in, float* out, int samples) override { PassThrough(in, out, samples); }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        PassThrough(in, out, samples, channels);
    }
};

using Serial = MRS::MultiProcessor<MRS::Processor>;

// A container over a node with a part of its own.
using LoggingContainer = MRS::MultiProcessor<LoggingNode>;

TEST(SerialContainer, WithoutChildrenCopiesOrLeavesInPlaceAlone)
{
    Serial serial;
    float in[4] = {1, 2, 3, 4};
    float out[4] = {};
    serial.ProcessChannel(0, in, out, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 2, 3, 4}));
    // Input and output are the same buffer here, so the samples must survive untouched.
    serial.ProcessChannel(0, in, in, 4);
    EXPECT_EQ(std::vector<float>(in, in + 4), (std::vector<float>{1, 2, 3, 4}));
    float* ins[1] = {in};
    float* outs[1] = {out};
    float cleared[4] = {};
    float* clearedOut[1] = {cleared};
    // With zero samples nothing may be written: in[0] is 1, so even one copied sample would show
    // in the cleared buffer.
    serial.ProcessMultiChannel(ins, clearedOut, 0, 1);
    EXPECT_EQ(cleared[0], 0.0f);
    serial.ProcessMultiChannel(ins, outs, 4, 1);
    EXPECT_EQ(out[3], 4.0f);
    EXPECT_EQ(serial.GetDelay(0), 0);
}

TEST(SerialContainer, RunsTheFirstChildIntoTheOutputAndTheRestInPlace)
{
    Log log;
    Serial serial;
    serial.Add(*new LoggingNode(log, "plus", 1, 1));
    // Adding and squaring do not commute: 1 gives (1 + 1)^2 = 4 in this order, but 1 * 1 + 1 = 2
    // in the other.
    serial.Add(*new SquareNode);
    float in[3] = {1, 2, -1};
    float out[3] = {};
    serial.ProcessChannel(0, in, out, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{4, 9, 0})); // (x + 1)^2
    // The value between the two children must not be kept in the caller's input, which stays as it
    // was.
    EXPECT_EQ(std::vector<float>(in, in + 3), (std::vector<float>{1, 2, -1}));
    // In place gives the same.
    serial.ProcessChannel(0, in, in, 3);
    EXPECT_EQ(std::vector<float>(in, in + 3), (std::vector<float>{4, 9, 0}));
}

TEST(SerialContainer, AddsChildDelays)
{
    Log log;
    Serial serial;
    serial.Add(*new LoggingNode(log, "a", 1, 0, 10));
    serial.Add(*new LoggingNode(log, "b", 1, 0, 20));
    EXPECT_EQ(serial.GetDelay(0), 30);
    EXPECT_DOUBLE_EQ(serial.GetLevelSqr(), 1.0);
}

TEST(SerialContainer, OwnPartComesFirstInRequirementsAndResetAndLastInInitialize)
{
    Log log;
    // The container is itself a LoggingNode named "own", so its own calls appear in the log beside
    // those of its children.
    LoggingContainer container(log, "own");
    container.Add(*new LoggingNode(log, "first"));
    container.Add(*new LoggingNode(log, "second"));
    MRS::Requirements r;
    container.UpdateRequirements(MRS::GeneratorSettings(), r);
    MRS::Settings settings;
    container.Initialize(1, settings);
    container.Reset();
    EXPECT_EQ(r.delayCount, 3);
    // Initialize is the one pass that goes children first: the own part is set up when both
    // children are ready.
    EXPECT_EQ(log, (Log{"own.requirements", "first.requirements", "second.requirements", "first.initialize1",
                        "second.initialize1", "own.initialize1", "own.reset", "first.reset", "second.reset"}));
}

TEST(SerialContainer, WithoutMixingChildrenProcessesChannelByChannel)
{
    Log log;
    Serial serial;
    serial.Add(*new LoggingNode(log, "a", 2));
    serial.Add(*new LoggingNode(log, "b", 1, 1));
    MRS::GeneratorSettings g;
    g.channels = 2;
    MRS::Requirements r;
    serial.UpdateRequirements(g, r);
    // Drops the entries of the requirements pass, so that the comparison below sees processing
    // alone.
    log.clear();
    ASSERT_FALSE(serial.multiChannel);
    float left[2] = {1, 2}, right[2] = {3, 4};
    float* io[2] = {left, right};
    serial.ProcessMultiChannel(io, io, 2, 2);
    // The first channel passes through the whole chain before the second one starts.
    EXPECT_EQ(log, (Log{"a.channel0", "b.channel0", "a.channel1", "b.channel1"}));
    // The last right sample goes through both children in place: 4 * 2 = 8, then 8 + 1 = 9.
    EXPECT_EQ(right[1], 9.0f);
}

TEST(SerialContainer, AMixingNodeMarksEveryContainerAboveIt)
{
    // One channel is the case in which MixingNode leaves its flag down, and then neither container
    // may have it raised.
    for (int channels : {1, 2})
    {
        Log log;
        Serial outer;
        auto* inner = new Serial;
        auto* mixing = new MixingNode;
        inner->Add(*mixing);
        // This node never asks for whole blocks itself. It sits beside the inner container to show
        // how a sibling is called once the outer one is marked.
        outer.Add(*new LoggingNode(log, "plain"));
        outer.Add(*inner);
        MRS::GeneratorSettings g;
        g.channels = channels;
        MRS::Requirements r;
        outer.UpdateRequirements(g, r);
        bool const all = channels >= 2;
        EXPECT_EQ(mixing->multiChannel, all);
        EXPECT_EQ(inner->multiChannel, all);
        EXPECT_EQ(outer.multiChannel, all);
        if (all)
        {
            float left[1] = {1}, right[1] = {2};
            float* io[2] = {left, right};
            log.clear();
            outer.ProcessMultiChannel(io, io, 1, 2);
            // One entry for both channels, not one per channel. MixingNode writes no log, so
            // nothing follows it.
            EXPECT_EQ(log, Log{"plain.all"});
        }
    }
}
} // namespace

} // namespace MRSProcessorTestFile
