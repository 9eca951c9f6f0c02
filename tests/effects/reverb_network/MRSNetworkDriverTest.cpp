#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "NetworkTestSupport.h"
#include "reverb_network/MRSNetworkDriver.h"
#include "reverb_network/MRSScratch.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSNetworkDriverTestFile
{

namespace
{
using Log = std::vector<std::string>;

// Every keyword becomes a probe: a serial container that logs what the
// driver does to it, needs one delay, and scales the signal by a gain taken
// from the channel's delay (1 + delay / 1e6), so that outputs show which
// settings a channel was initialised with.
class ProbeNode : public MRS::MultiProcessor<MRS::Processor>
{
public:
    ProbeNode(Log* events, std::string label) : log(events), name(std::move(label)) {}

    void UpdateRequirements(MRS::GeneratorSettings const& g, MRS::Requirements& r) override
    {
        Note("requirements");
        ++r.delayCount;
        MultiProcessor::UpdateRequirements(g, r);
    }
    void Initialize(int channel, MRS::Settings& s) override
    {
        MultiProcessor::Initialize(channel, s);
        Note("initialize" + std::to_string(channel));
        if (static_cast<int>(gains.size()) <= channel)
            gains.resize(channel + 1);
        gains[channel] = 1.0f + s.delays[s.delayIndex++] * 1e-6f;
    }
    void Reset() override
    {
        Note("reset");
        MultiProcessor::Reset();
    }
    void ProcessChannel(int channel, float* in, float* out, int samples) override
    {
        Note("process" + std::to_string(channel) + ":" + std::to_string(samples));
        MultiProcessor::ProcessChannel(channel, in, out, samples);
        for (int i = 0; i < samples; ++i)
            out[i] *= gains[channel];
    }

    void Note(std::string const& what)
    {
        if (log != nullptr)
            log->push_back(name + "." + what);
    }

    Log* log;
    std::string name;
    std::vector<float> gains;
};

class ProbeMaker : public MRS::NodeMaker
{
public:
    explicit ProbeMaker(Log* events) : log(events) {}
    MRS::Processor* Make(int kind, MStringT<60> const&) const override
    {
        return new ProbeNode(log, MRS::NodeKinds::Table[kind].shortName);
    }
    Log* log;
};

// Multiplies its signal by factor every sample, as a loop with a gain above
// one does, until it is no longer finite.
class RunawayNode : public MRS::Processor
{
public:
    void Initialize(int channel, MRS::Settings&) override
    {
        if (static_cast<int>(level.size()) <= channel)
            level.resize(channel + 1);
        level[channel] = 1.0f;
    }
    void ProcessChannel(int channel, float*, float* out, int samples) override
    {
        for (int i = 0; i < samples; ++i)
            out[i] = level[channel] *= 1e3f;
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
    }
    std::vector<float> level;
};

// A network of one node kind: the serial frame, and Node for every other
// kind.
template <class Node>
class SerialMakerOf : public MRS::NodeMaker
{
public:
    MRS::Processor* Make(int kind, MStringT<60> const&) const override
    {
        if (kind == MRS::NodeKinds::Serial)
            return new MRS::MultiProcessor<MRS::Processor>;
        return new Node;
    }
};

// Writes channel 0 and throws on channel 1, as a node may on a fault of its
// own.
class ThrowingNode : public MRS::Processor
{
public:
    void Initialize(int, MRS::Settings&) override {}
    void ProcessChannel(int channel, float*, float* out, int samples) override
    {
        if (channel == 1)
            throw std::runtime_error("fault");
        std::fill(out, out + samples, 1.0f);
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
    }
};

// Works on the whole block: halves every channel, with its buffers taken
// from the network's scratch the way real nodes take them.
class ScratchMixingNode : public MRS::MultiProcessor<MRS::Processor>
{
public:
    void UpdateRequirements(MRS::GeneratorSettings const& g, MRS::Requirements& r) override
    {
        MultiProcessor::UpdateRequirements(g, r);
        if (g.channels >= 2)
            multiChannel = true;
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        float* buffers[MRS::NetworkDriver::MaximumChannels];
        MRS::Scratch scratch(2 * samples * channels);
        for (int ch = 0; ch < channels; ++ch)
            buffers[ch] = scratch.Get() + 2 * samples * ch;
        MultiProcessor::ProcessMultiChannel(in, buffers, samples, channels);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                out[ch][i] = buffers[ch][i] * 0.5f;
    }
};

class ScratchMaker : public MRS::NodeMaker
{
public:
    MRS::Processor* Make(int, MStringT<60> const&) const override { return new ScratchMixingNode; }
};

MRS::GeneratorSettings Stereo(int channels = 2)
{
    MRS::GeneratorSettings g;
    g.sampleRate = 48000;
    g.channels = channels;
    g.seed = 99;
    g.delayWidth = 0.5;
    return g;
}

struct Block
{
    Block(int channels, int samples, float value = 1.0f)
        : data(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(samples), value))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    float* const* Get() { return pointers.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

TEST(NetworkDriver, DrivesTheNetworkInTheOrderItsNodesRelyOn)
{
    Log log;
    ProbeMaker maker(&log);
    MRS::NetworkDriver driver;
    ASSERT_TRUE(driver.Build(MStringT<60>("d"), 4, maker));
    EXPECT_EQ(driver.GetStatus().GetLength(), 0);

    Block block(3, 8);
    EXPECT_TRUE(driver.Process(block.Get(), block.Get(), 8, 3)); // not generated yet: silence
    EXPECT_EQ(block.data[0][0], 0.0f);
    EXPECT_TRUE(log.empty());

    MRS::GeneratorSettings g = Stereo(3);
    driver.Generate(g, false);
    EXPECT_EQ(log, (Log{"d.requirements", "d.initialize0", "d.initialize1", "d.initialize2"}));
    EXPECT_EQ(driver.GetChannels(), 3);
    log.clear();
    driver.Generate(g, false); // nothing changed
    EXPECT_EQ(log, Log{"d.requirements"});
    log.clear();
    driver.Generate(g, true);
    EXPECT_EQ(log, (Log{"d.requirements", "d.initialize0", "d.initialize1", "d.initialize2"}));
    log.clear();
    g.channels = 2;
    driver.Generate(g, false); // fewer channels alone changes no values
    EXPECT_EQ(log, Log{"d.requirements"});
    log.clear();
    g.seed = 100;
    driver.Generate(g, false);
    EXPECT_EQ(log, (Log{"d.requirements", "d.initialize0", "d.initialize1"}));
    log.clear();
    driver.Reset();
    EXPECT_EQ(log, (Log{"d.reset", "d.requirements", "d.initialize0", "d.initialize1"}));

    // Each channel's settings come from its key, 1024 x the channel.
    MRS::Settings first, second;
    MRS::Processor& root = *driver.GetRoot();
    first.Generate(root, g, 0, nullptr);
    second.Generate(root, g, 1024, &first);
    EXPECT_EQ(driver.GetSettings(1).delays[0], second.delays[0]);
    EXPECT_EQ(driver.GetSettings(1).seed, second.seed);
}

// Blocks of more than one chunk, of exactly one and of a short one (which
// takes the single chunk's path).
TEST(NetworkDriver, CutsBlocksIntoChunksAndSilencesChannelsItHasNoSettingsFor)
{
    struct
    {
        int samples;
        Log expected;
    } const cases[] = {
        {2500,
         {"d.process0:1024", "d.process1:1024", "d.process0:1024", "d.process1:1024", "d.process0:452",
          "d.process1:452"}},
        {1024, {"d.process0:1024", "d.process1:1024"}},
        {32, {"d.process0:32", "d.process1:32"}},
    };
    for (auto const& c : cases)
    {
        Log log;
        ProbeMaker maker(&log);
        MRS::NetworkDriver driver;
        driver.Build(MStringT<60>("d"), 4, maker);
        driver.Generate(Stereo(), false);
        log.clear();
        int const last = c.samples - 1;
        Block block(3, c.samples, 1.0f);
        EXPECT_TRUE(driver.Process(block.Get(), block.Get(), c.samples, 3));
        EXPECT_EQ(log, c.expected) << c.samples;
        auto* probe = dynamic_cast<ProbeNode*>(driver.GetRoot());
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(block.data[0][static_cast<std::size_t>(last)], probe->gains[0]) << c.samples;
        EXPECT_EQ(block.data[1][static_cast<std::size_t>(std::min(1024, last))], probe->gains[1]) << c.samples;
        EXPECT_NE(probe->gains[0], probe->gains[1]);
        EXPECT_EQ(block.data[2][0], 0.0f) << c.samples;
        EXPECT_EQ(block.data[2][static_cast<std::size_t>(last)], 0.0f) << c.samples;
    }
}

TEST(NetworkDriver, ATextFaultLeavesNoNetworkAndItsMessage)
{
    MRS::NetworkDriver driver;
    EXPECT_TRUE(driver.Build(MStringT<60>("s[d]"), 4));
    EXPECT_FALSE(driver.Build(MStringT<60>("d(10)[c]"), 4));
    EXPECT_FALSE(driver.HasNetwork());
    EXPECT_EQ(NetworkTest::Text(driver.GetStatus()), "Could not add 'c', parent doesn't accept subprocessors.");
    driver.Generate(Stereo(), false);
    Block block(2, 16, 0.5f);
    EXPECT_TRUE(driver.Process(block.Get(), block.Get(), 16, 2));
    EXPECT_EQ(block.data[1][15], 0.0f);
    EXPECT_FALSE(driver.Build(MStringT<60>(" "), 4)); // no network, no fault
    EXPECT_EQ(driver.GetStatus().GetLength(), 0);
}

TEST(NetworkDriver, SilencesAndReportsANetworkThatStopsBeingFinite)
{
    SerialMakerOf<RunawayNode> maker;
    MRS::NetworkDriver driver;
    driver.Build(MStringT<60>("d"), 4, maker);
    driver.Generate(Stereo(), false);
    Block block(2, 4);
    // 1e3 per sample: 1e36 is still finite, 1e39 is not.
    EXPECT_TRUE(driver.Process(block.Get(), block.Get(), 4, 2));
    EXPECT_EQ(block.data[1][3], 1e12f);
    EXPECT_TRUE(driver.Process(block.Get(), block.Get(), 4, 2));
    EXPECT_TRUE(driver.Process(block.Get(), block.Get(), 4, 2));
    EXPECT_FALSE(driver.HasFailed());
    EXPECT_FALSE(driver.Process(block.Get(), block.Get(), 4, 2));
    EXPECT_TRUE(driver.HasFailed());
    for (auto const& channel : block.data)
        for (float x : channel)
            EXPECT_EQ(x, 0.0f);
    // It stays silent until the host resets or rebuilds it.
    Block next(2, 4, 1.0f);
    EXPECT_FALSE(driver.Process(next.Get(), next.Get(), 4, 2));
    EXPECT_EQ(next.data[0][0], 0.0f);
    driver.Reset();
    EXPECT_FALSE(driver.HasFailed());
    EXPECT_TRUE(driver.Process(next.Get(), next.Get(), 4, 2));
    EXPECT_EQ(next.data[0][0], 1e3f);
}

// A node's exception fails the network as a sample that is not finite
// does, in a block of one chunk and in one of several.
TEST(NetworkDriver, SilencesAndReportsANetworkWhoseNodeThrows)
{
    for (int samples : {32, 2500})
    {
        SerialMakerOf<ThrowingNode> maker;
        MRS::NetworkDriver driver;
        driver.Build(MStringT<60>("d"), 4, maker);
        driver.Generate(Stereo(), false);
        Block block(2, samples, 0.5f);
        EXPECT_FALSE(driver.Process(block.Get(), block.Get(), samples, 2)) << samples;
        EXPECT_TRUE(driver.HasFailed()) << samples;
        for (auto const& channel : block.data)
            for (float x : channel)
                ASSERT_EQ(x, 0.0f) << samples;
    }
}

// Runs body on a thread with a stack of the given size, as small as some
// hosts give their audio threads.
void RunOnSmallStack(std::size_t bytes, void (*body)(void*), void* context)
{
    struct Call
    {
        void (*body)(void*);
        void* context;
    } call{body, context};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto const entry = [](void* argument) -> void*
    {
        auto* c = static_cast<Call*>(argument);
        c->body(c->context);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, &call), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(NetworkDriver, DeepestAcceptedTextRunsOnASmallStack)
{
    // 34 nodes inside one another, each taking two blocks per channel of
    // scratch, 8 channels: about 2 MiB of buffers that live in the arena,
    // not on a 512 KiB stack.
    std::string const text = std::string(32, '[') + "a" + std::string(32, ']');
    ScratchMaker maker;
    MRS::NetworkDriver driver;
    ASSERT_TRUE(driver.Build(MStringT<60>(text.c_str()), 4, maker)) << NetworkTest::Text(driver.GetStatus());
    EXPECT_EQ(driver.GetShape().nodes, 33);
    driver.Generate(Stereo(8), false);
    ASSERT_TRUE(driver.GetRoot()->multiChannel);

    struct Run
    {
        MRS::NetworkDriver* driver;
        Block block{8, 3000, 1.0f};
        bool fine = false;
    } run{&driver};
    RunOnSmallStack(
        512 * 1024,
        [](void* context)
        {
            auto* r = static_cast<Run*>(context);
            r->fine = r->driver->Process(r->block.Get(), r->block.Get(), 3000, 8);
        },
        &run);
    EXPECT_TRUE(run.fine);
    EXPECT_EQ(run.block.data[7][2999], std::ldexp(1.0f, -33)); // halved by every node
    EXPECT_EQ(driver.GetScratch().GetOverflows(), 0);
    EXPECT_GT(driver.GetScratch().GetPeak(), 33ll * 2 * 1024 * 8 - 1);
}

TEST(NetworkDriver, SeparateNetworksShareNoStateAcrossThreads)
{
    // A host builds and generates a new network on a worker while the old
    // one plays; both must give what each gives alone.
    auto reference = []
    {
        MRS::NetworkDriver driver;
        ProbeMaker maker(nullptr);
        driver.Build(MStringT<60>("s[d;2a]"), 4, maker);
        driver.Generate(Stereo(), false);
        Block block(2, 3000, 0.25f);
        driver.Process(block.Get(), block.Get(), 3000, 2);
        return block.data;
    };
    auto const expected = reference();
    std::vector<std::vector<float>> played, built;
    std::thread worker([&] { built = reference(); });
    played = reference();
    worker.join();
    EXPECT_EQ(played, expected);
    EXPECT_EQ(built, expected);
}
} // namespace

} // namespace MRSNetworkDriverTestFile
