// The block pipeline through the offline harness: sub-block cuts, automation
// trajectories against an independent script, MIDI order, the limiter, the
// clamp, bypass and its crossfade, sleep on silence, the busy path, the
// latency-aligned impulse, channel modes, phase synchronisation, a value set
// before the first block playing at once, and that a block allocates nothing
// while other threads edit and set up.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "core/MChannelMode.h"
#include "data/MBuffer.h"
#include "runtime/MException.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "support/plugin/HostHarness.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/threads/MHeldElsewhere.h"
#include "events/MRealTimeScope.h"
#include "modulation/MController.h"
#include "modulation/MMultiParameter.h"
#include "modulators/MArp.h"
#include "parameters/MParameterGain.h"
#include "values/MValueGain.h"

namespace
{
class PipelineTest : public CoreTest
{
protected:
    ProbePlugin& Bind(ProbePlugin::Mode mode = ProbePlugin::WriteLevel, int latency = 0, int tail = -1)
    {
        adapter = std::make_unique<TestAdapter>();
        auto* plugin = new ProbePlugin(mode, latency, tail);
        adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
        return *plugin;
    }

    // Twenty blocks of n samples of input: the gain glides from `from` to
    // the one `gain` reads after them, starting in the first block, half
    // way (the gain is the control's square) half way through the 20 ms at
    // 48 kHz, within a sample's step. Returns the gain glided to.
    template <class Gain>
    double GlideOf(std::vector<std::vector<float>> const& input, int n, double from, Gain gain)
    {
        std::vector<float> heard;
        for (int b = 0; b < 20; ++b)
        {
            auto const out = adapter->Render(input, n);
            heard.insert(heard.end(), out[0].begin(), out[0].end());
        }
        double const to = gain();
        EXPECT_FLOAT_EQ(heard.front(), static_cast<float>(from));
        EXPECT_NEAR(std::sqrt(heard[480]), 0.5 * (std::sqrt(from) + std::sqrt(to)), 1.0 / 960.0);
        EXPECT_FLOAT_EQ(heard.back(), static_cast<float>(to));
        return to;
    }

    static std::vector<std::vector<float>> Silence(int channels, int n)
    {
        return std::vector<std::vector<float>>(static_cast<std::size_t>(channels),
                                               std::vector<float>(static_cast<std::size_t>(n), 0.0f));
    }

    ManualTimer timer;
    MessageCapture messages;
    std::unique_ptr<TestAdapter> adapter;
};

// A stereo block's buffers and the pointer arrays the adapter takes (the
// slots past the pair null).
struct StereoBuffers
{
    StereoBuffers(int slots, int n, float leftValue, float rightValue)
        : left(static_cast<std::size_t>(n), leftValue), right(static_cast<std::size_t>(n), rightValue),
          outL(static_cast<std::size_t>(n)), outR(static_cast<std::size_t>(n)),
          in(static_cast<std::size_t>(slots), nullptr), out(static_cast<std::size_t>(slots), nullptr)
    {
        in[0] = left.data();
        in[1] = right.data();
        out[0] = outL.data();
        out[1] = outR.data();
    }
    std::vector<float> left, right, outL, outR;
    std::vector<float*> in, out;
};

TEST_F(PipelineTest, CutsFallAtTheSubBlockSizeAndAtEvents)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    plugin.forcedSubBlockSize = 32;
    adapter->Prepare(48000.0, 2, 2, 512);
    adapter->Render(Silence(2, 512), 512);
    plugin.subBlocks.clear();
    adapter->Render(Silence(2, 512), 512);
    EXPECT_EQ(plugin.subBlocks, std::vector<int>(16, 32));

    plugin.subBlocks.clear();
    plugin.subBlockOffsets.clear();
    char note[4] = {static_cast<char>(0x90), 64, 100, 0};
    ASSERT_TRUE(plugin.ScheduleMIDIEvent(100, note));
    adapter->Render(Silence(2, 512), 512);
    std::vector<int> const expectedStarts = {0, 32, 64, 96, 100, 132, 164};
    for (std::size_t i = 0; i < expectedStarts.size(); ++i)
        EXPECT_EQ(plugin.subBlockOffsets[i], expectedStarts[i]) << i;
    ASSERT_EQ(plugin.notes.size(), 1u);
    EXPECT_EQ(plugin.notes[0].first, 100) << "the event runs just before the sub-block at 100";
}

// A block with nothing queued, no ramp, one sub-block and left and right as
// they come runs its DSP once over the whole block; each case below adds one
// thing that must still be seen: a queued note cuts the block at its offset,
// a note due at once runs before the one sub-block, a smaller sub-block size
// cuts the block into pieces, and the difference to audition leaves the
// output minus the input.
TEST_F(PipelineTest, EachBlockSeesWhatItsQueueSizeAndSettingsAskFor)
{
    struct Case
    {
        char const* name;
        int noteAt; // -1: none
        int subBlockSize;
        bool audition;
        std::vector<int> starts;
        std::vector<int> lengths;
        std::vector<std::pair<int, int>> notes;
    };
    Case const cases[] = {
        {"quiet", -1, 0, false, {0}, {512}, {}},
        {"note inside", 300, 0, false, {0, 300}, {300, 212}, {{300, 64}}},
        {"note due at once", 0, 0, false, {0}, {512}, {{0, 64}}},
        {"smaller sub-blocks", -1, 128, false, {0, 128, 256, 384}, {128, 128, 128, 128}, {}},
        {"audition", -1, 0, true, {0}, {512}, {}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbePlugin& plugin = Bind();
        plugin.disableOnSilence = 0;
        plugin.constantOutput = 0.25f;
        plugin.forcedSubBlockSize = c.subBlockSize;
        adapter->Prepare(48000.0, 2, 2, 512);
        adapter->Render(Silence(2, 512), 512);
        plugin.auditionDifference = c.audition ? 1 : 0;
        plugin.subBlocks.clear();
        plugin.subBlockOffsets.clear();
        plugin.notes.clear();
        if (c.noteAt >= 0)
        {
            char note[4] = {static_cast<char>(0x90), 64, 100, 0};
            ASSERT_TRUE(plugin.ScheduleMIDIEvent(c.noteAt, note));
        }
        std::vector<std::vector<float>> in = Silence(2, 512);
        for (std::size_t i = 0; i < 512; ++i)
            in[0][i] = in[1][i] = 0.001f * static_cast<float>(i % 97);
        std::vector<std::vector<float>> const out = adapter->Render(in, 512);
        EXPECT_EQ(plugin.subBlockOffsets, c.starts);
        EXPECT_EQ(plugin.subBlocks, c.lengths);
        EXPECT_EQ(plugin.notes, c.notes);
        for (std::size_t ch = 0; ch < 2; ++ch)
            for (std::size_t i = 0; i < 512; ++i)
                ASSERT_EQ(out[ch][i], c.audition ? 0.25f - in[ch][i] : 0.25f) << ch << " " << i;
    }
}

TEST_F(PipelineTest, EventsRunInOffsetOrder)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 512);
    adapter->Render(Silence(2, 64), 64);
    char late[4] = {static_cast<char>(0x90), 70, 100, 0};
    char early[4] = {static_cast<char>(0x90), 60, 100, 0};
    char first[4] = {static_cast<char>(0x90), 50, 100, 0};
    plugin.ScheduleMIDIEvent(50, late);
    plugin.ScheduleMIDIEvent(10, early);
    plugin.ScheduleMIDIEvent(0, first);
    adapter->Render(Silence(2, 64), 64);
    ASSERT_EQ(plugin.notes.size(), 3u);
    EXPECT_EQ(plugin.notes[0], std::make_pair(0, 50));
    EXPECT_EQ(plugin.notes[1], std::make_pair(10, 60));
    EXPECT_EQ(plugin.notes[2], std::make_pair(50, 70));
}

// One scenario of the trajectory fixture.
struct Trajectory
{
    std::string name;
    int length = 0;
    int size = 0;
    double initial = 0.0;
    std::vector<std::pair<int, double>> points; // offset (NoOffset for "end"), value
    struct Sub
    {
        int start;
        int length;
        double value;
    };
    std::vector<Sub> subs;
};

std::vector<Trajectory> ReadTrajectories()
{
    std::vector<Trajectory> result;
    std::ifstream file("core/fixtures/automation_trajectories.txt");
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        Trajectory t;
        std::string points;
        std::string subs;
        std::getline(fields, t.name, '\t');
        fields >> t.length >> t.size >> t.initial;
        fields.ignore(1);
        std::getline(fields, points, '\t');
        std::getline(fields, subs, '\t');
        std::istringstream p(points);
        std::string item;
        while (std::getline(p, item, ','))
        {
            std::size_t const colon = item.find(':');
            std::string const offset = item.substr(0, colon);
            t.points.emplace_back(offset == "end" ? MAudioPluginBase::NoOffset : std::stoi(offset),
                                  std::stod(item.substr(colon + 1)));
        }
        std::istringstream s(subs);
        while (std::getline(s, item, ','))
        {
            Trajectory::Sub sub{};
            std::sscanf(item.c_str(), "%d:%d:%lf", &sub.start, &sub.length, &sub.value);
            t.subs.push_back(sub);
        }
        result.push_back(t);
    }
    return result;
}

TEST_F(PipelineTest, AutomationFollowsThePiecewiseLinearTrajectory)
{
    std::vector<Trajectory> const scenarios = ReadTrajectories();
    ASSERT_GE(scenarios.size(), 5u);
    for (Trajectory const& t : scenarios)
    {
        ProbePlugin& plugin = Bind();
        plugin.disableOnSilence = 0;
        plugin.forcedSubBlockSize = t.size;
        adapter->Prepare(48000.0, 2, 2, 512);
        int const index = plugin.GetParameterIndex(plugin.level);
        adapter->Render(Silence(2, t.length), t.length);
        plugin.ProcessHostAutomationRequest(0, index, t.initial);
        ASSERT_NEAR(plugin.level.processing, t.initial, 1e-12) << t.name;
        for (auto const& [offset, value] : t.points)
            plugin.ProcessHostAutomationRequest(offset, index, value);
        plugin.subBlocks.clear();
        plugin.subBlockOffsets.clear();
        auto out = adapter->Render(Silence(2, t.length), t.length);
        ASSERT_EQ(plugin.subBlocks.size(), t.subs.size()) << t.name;
        for (std::size_t i = 0; i < t.subs.size(); ++i)
        {
            EXPECT_EQ(plugin.subBlockOffsets[i], t.subs[i].start) << t.name << " sub-block " << i;
            EXPECT_EQ(plugin.subBlocks[i], t.subs[i].length) << t.name << " sub-block " << i;
            EXPECT_NEAR(out[0][static_cast<std::size_t>(t.subs[i].start)], t.subs[i].value, 1e-6)
                << t.name << " sub-block " << i;
        }
    }
}

// A plug-in whose output is its input through its volume, by the core's
// gain helper: a moved volume ramps from the value of the previous block.
class VolumeProbe : public ProbePlugin
{
public:
    VolumeProbe() : ProbePlugin(Pass) { volume.SetD(this, "Volume", "", ""); }
    void ProcessBasicPlugin(float** in, float** out, int n) override { ProcessGain(volume, in, out, n, 1.0, 0); }
    // As a multiparameter's link sets its target: edited, then processing.
    void Set(double ratio)
    {
        volume.SetParameterEdited(ratio);
        volume.SetParameterProcessing(volume.GetParameterEdited());
    }
    double Gain() const { return volume.GetProcessingValue() * volume.GetProcessingValue(); }

    MParameterVolumeSqrT<MValueVolumeSqr> volume;
};

// A new adapter owning a volume probe that never sleeps on silence.
VolumeProbe* BindVolume(std::unique_ptr<TestAdapter>& adapter)
{
    adapter = std::make_unique<TestAdapter>();
    auto* plugin = new VolumeProbe();
    adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
    plugin->disableOnSilence = 0;
    return plugin;
}

TEST_F(PipelineTest, AValueSetBetweenTheSetUpAndTheFirstBlockPlaysAtOnce)
{
    int const n = 64;
    std::vector<std::vector<float>> const ones(2, std::vector<float>(n, 1.0f));
    auto* plugin = BindVolume(adapter);
    for (int setup = 0; setup < 2; ++setup)
    {
        SCOPED_TRACE(setup);
        adapter->Prepare(48000.0, 2, 2, 512);
        double const before = plugin->Gain();
        plugin->Set(0.5);
        double const at = plugin->Gain();
        ASSERT_NE(before, at);
        auto const first = adapter->Render(ones, n);
        for (int k = 0; k < n; ++k)
            ASSERT_FLOAT_EQ(first[0][static_cast<std::size_t>(k)], static_cast<float>(at)) << "sample " << k;
        // Between blocks the value ramps from where the last block ended.
        plugin->Set(1.0);
        double const to = plugin->Gain();
        auto const second = adapter->Render(ones, n);
        EXPECT_FLOAT_EQ(second[0][0], static_cast<float>(at));
        EXPECT_FLOAT_EQ(second[0][n - 1], static_cast<float>(at + (to - at) * (n - 1) / n));
        auto const third = adapter->Render(ones, n);
        EXPECT_FLOAT_EQ(third[0][0], static_cast<float>(to));
    }
}

TEST_F(PipelineTest, ABlockStampedJustAfterTheClockWasReadStillRuns)
{
    // Another thread reads its clock, then the audio thread stamps a block
    // with a later millisecond before the stamp is loaded: that block runs
    // now. Taking it for a stopped host sent edits the locked way, and a
    // block that found the locks held played its input dry.
    int const n = 64;
    std::vector<std::vector<float>> const ones(2, std::vector<float>(n, 1.0f));
    auto* plugin = BindVolume(adapter);
    adapter->Prepare(48000.0, 2, 2, 512);
    adapter->Render(ones, n);
    struct Case
    {
        std::int64_t stampFromNow;
        bool running;
    };
    for (Case const c : {Case{0, true}, Case{1, true}, Case{5, true}, Case{-100, true}, Case{-400, false}})
    {
        plugin->lastBlockTime.store(MPluginMilliseconds() + c.stampFromNow);
        EXPECT_EQ(c.running, plugin->IsRunningBlocks()) << "stamped " << c.stampFromNow << " ms from now";
    }
}

TEST_F(PipelineTest, LoadedValuesReadBackAtOnceAndGlideFromTheNextBlock)
{
    // A state load while blocks run: the edited value at once, the
    // processing value gliding over the 20 ms edit ramp from the next block
    // on; the same value again changes nothing.
    int const n = 64;
    std::vector<std::vector<float>> const ones(2, std::vector<float>(n, 1.0f));
    auto* plugin = BindVolume(adapter);
    adapter->Prepare(48000.0, 2, 2, 512);
    EXPECT_FALSE(plugin->IsRunningBlocks());
    plugin->Set(1.0);
    adapter->Render(ones, n);
    EXPECT_TRUE(plugin->IsRunningBlocks());
    double const from = plugin->Gain();
    int const index = plugin->GetParameterIndex(plugin->volume);
    double const loaded = 0.5;
    plugin->LoadValuesBesideBlocks(&index, &loaded, 1);
    EXPECT_DOUBLE_EQ(plugin->volume.GetParameterEdited(), 0.5);
    EXPECT_DOUBLE_EQ(plugin->Gain(), from);
    double const to = GlideOf(ones, n, from, [plugin] { return plugin->Gain(); });
    ASSERT_NE(from, to);
    plugin->LoadValuesBesideBlocks(&index, &loaded, 1);
    auto const after = adapter->Render(ones, n);
    for (float x : after[0])
        ASSERT_FLOAT_EQ(x, static_cast<float>(to));
    adapter->Prepare(48000.0, 2, 2, 512);
    EXPECT_FALSE(plugin->IsRunningBlocks());
}

TEST_F(PipelineTest, AnEditorsEditWhileBlocksRunTakesNoLockAndGlidesFromTheNextBlock)
{
    // A drag on the editor while the host plays: another thread (a block
    // that is running) holds the automation lock throughout the edit, which
    // must not wait for it; the next block starts the 20 ms edit ramp.
    int const n = 64;
    std::vector<std::vector<float>> const ones(2, std::vector<float>(n, 1.0f));
    auto* plugin = BindVolume(adapter);
    adapter->Prepare(48000.0, 2, 2, 512);
    plugin->Set(1.0);
    adapter->Render(ones, n);
    ASSERT_TRUE(plugin->IsRunningBlocks());
    double const from = plugin->Gain();
    bool const returnedWhileHeld = MReturnsWhileHeldElsewhere(plugin->GetAutomationLock(),
                                                              [&]
                                                              {
                                                                  plugin->volume.SetParameterEdited(0.5);
                                                                  plugin->volume.NotifyChanged(1, 0, 1);
                                                              });
    EXPECT_TRUE(returnedWhileHeld) << "the edit waited for the blocks' lock";
    EXPECT_DOUBLE_EQ(plugin->volume.GetParameterEdited(), 0.5);
    EXPECT_DOUBLE_EQ(plugin->Gain(), from);
    double const to = GlideOf(ones, n, from, [plugin] { return plugin->Gain(); });
    ASSERT_NE(from, to);
    EXPECT_FALSE(plugin->HasEditorEdits());
}

TEST_F(PipelineTest, AnEditorsEditQueuedAsTheHostStopsIsAppliedAtTheTimer)
{
    int const n = 64;
    std::vector<std::vector<float>> const ones(2, std::vector<float>(n, 1.0f));
    auto* plugin = BindVolume(adapter);
    adapter->Prepare(48000.0, 2, 2, 512);
    plugin->Set(1.0);
    adapter->Render(ones, n);
    plugin->volume.SetParameterEdited(0.5);
    plugin->volume.NotifyChanged(1, 0, 1);
    ASSERT_TRUE(plugin->HasEditorEdits());
    // The host played its last block long ago.
    plugin->lastBlockTime.store(MPluginMilliseconds() - 5000);
    plugin->OnTimer();
    EXPECT_FALSE(plugin->HasEditorEdits());
    EXPECT_DOUBLE_EQ(plugin->volume.GetParameterProcessing(), 0.5) << "stopped: applied at once";
}

TEST_F(PipelineTest, SixtyFifthPointOverwritesTheLast)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 512);
    adapter->Render(Silence(2, 16), 16);
    int const index = plugin.GetParameterIndex(plugin.level);
    for (int i = 1; i <= 65; ++i)
        plugin.ScheduleAutomationEvent(i, index, i / 100.0);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 1);
}

TEST_F(PipelineTest, TheLimiterAndTheClamp)
{
    struct Case
    {
        bool limiter;
        float in;
        float expected;
    } const cases[] = {
        {true, 1.0f, 0.9942600727f}, {true, 0.5f, 0.5f},           {false, 1e6f, 100000.0f},
        {false, -1e6f, -100000.0f},  {false, std::nanf(""), 0.0f}, {false, INFINITY, 0.0f},
    };
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind();
        plugin.disableOnSilence = 0;
        plugin.limiter = c.limiter ? 1 : 0;
        plugin.constantOutput = c.in;
        adapter->Prepare(48000.0, 2, 2, 64);
        auto out = adapter->Render(Silence(2, 8), 8);
        EXPECT_NEAR(out[0][0], c.expected, 1e-6) << c.in;
        EXPECT_NEAR(out[1][7], c.expected, 1e-6) << c.in;
    }
}

TEST_F(PipelineTest, BypassCrossfadesLinearlyOverFiftyMilliseconds)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    plugin.constantOutput = 1.0f; // processed: 1, dry: the input 0
    adapter->Prepare(48000.0, 2, 2, 4096);
    adapter->Render(Silence(2, 64), 64);
    plugin.SetBypass(1);
    auto out = adapter->Render(Silence(2, 4096), 4096);
    // 50 ms at 48 kHz is 2400 samples: the processed weight falls by 1/2400.
    for (int i : {0, 600, 1200, 2399})
        EXPECT_NEAR(out[0][static_cast<std::size_t>(i)], 1.0 - i / 2400.0, 1e-4) << i;
    EXPECT_NEAR(out[0][3000], 0.0, 1e-6);
    EXPECT_NEAR(out[1][1200], 0.5, 1e-4);
}

TEST_F(PipelineTest, SetUpBypassedTheFirstBlockIsDryAndASwitchOnFades)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    plugin.constantOutput = 1.0f;
    plugin.SetBypass(1);
    adapter->Prepare(48000.0, 2, 2, 4096);
    std::vector<std::vector<float>> input(2, std::vector<float>(64, 0.25f));
    auto first = adapter->Render(input, 64);
    EXPECT_EQ(first[0][0], 0.25f) << "no fade from processed output never heard";
    EXPECT_EQ(first[1][63], 0.25f);
    plugin.SetBypass(0);
    auto on = adapter->Render(Silence(2, 2400), 2400);
    EXPECT_NEAR(on[0][1200], 0.5, 1e-3) << "switching on later still fades";
}

TEST_F(PipelineTest, ASecondBypassChangeContinuesFromTheCurrentMix)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    plugin.constantOutput = 1.0f;
    adapter->Prepare(48000.0, 2, 2, 4096);
    adapter->Render(Silence(2, 64), 64);
    plugin.SetBypass(1);
    auto down = adapter->Render(Silence(2, 600), 600);
    float const reached = down[0][599];
    plugin.SetBypass(0);
    auto up = adapter->Render(Silence(2, 600), 600);
    EXPECT_NEAR(up[0][0], reached, 2e-3) << "no jump back to the other end";
    EXPECT_GT(up[0][599], up[0][0]);
}

TEST_F(PipelineTest, WithoutSmartBypassTheNextBlockIsDry)
{
    ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel);
    plugin.disableOnSilence = 0;
    plugin.smartBypass = 0;
    plugin.constantOutput = 1.0f;
    adapter->Prepare(48000.0, 2, 2, 256);
    adapter->Render(Silence(2, 64), 64);
    plugin.SetBypass(1);
    std::vector<std::vector<float>> input(2, std::vector<float>(64, 0.25f));
    auto out = adapter->Render(input, 64);
    EXPECT_EQ(out[0][0], 0.25f);
    EXPECT_EQ(out[1][63], 0.25f);
}

// A host may process in place: the output buffers are the input buffers,
// holding the input as the block starts. The dry path (the bypass crossfade,
// the latency-aligned dry lines, the lines kept filled while processing) must
// still hear that input, not the module's output written over it: the render
// is the one with separate buffers, sample for sample, and fully bypassed it
// is the input delayed by the latency.
TEST_F(PipelineTest, InPlaceBuffersSoundAsSeparateOnesThroughBypassAndItsCrossfade)
{
    constexpr int n = 256;
    constexpr int blocks = 48;
    constexpr int onAt = 6;   // the fade down takes 2400 samples: ten blocks
    constexpr int offAt = 26; // after ten fully bypassed blocks
    auto input = [](int channel, long t)
    {
        double const phase = 2.0 * 3.14159265358979 * (channel == 0 ? 0.0123 : 0.0071) * static_cast<double>(t);
        return static_cast<float>(0.5 * std::sin(phase) + 0.1 * channel);
    };
    auto render = [&](int latency, bool inPlace, int& fullLatency)
    {
        ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel, latency);
        plugin.disableOnSilence = 0;
        plugin.constantOutput = 0.75f; // the module's output, unlike its input
        adapter->Prepare(48000.0, 2, 2, n);
        fullLatency = plugin.GetFull_Latency();
        std::vector<float*> io(static_cast<std::size_t>(adapter->GetChannelSlots()), nullptr);
        std::vector<std::vector<float>> heard(2);
        for (int block = 0; block < blocks; ++block)
        {
            if (block == onAt || block == offAt)
                plugin.SetBypass(block == onAt ? 1 : 0);
            std::vector<std::vector<float>> buffers = Silence(2, n);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                        input(c, static_cast<long>(block) * n + i);
            if (inPlace)
            {
                io[0] = buffers[0].data();
                io[1] = buffers[1].data();
                adapter->ProcessAudio(io.data(), io.data(), n);
            }
            else
                buffers = adapter->Render(buffers, n);
            for (int c = 0; c < 2; ++c)
                heard[static_cast<std::size_t>(c)].insert(heard[static_cast<std::size_t>(c)].end(),
                                                          buffers[static_cast<std::size_t>(c)].begin(),
                                                          buffers[static_cast<std::size_t>(c)].end());
        }
        return heard;
    };
    for (int latency : {0, 64})
    {
        int fullLatency = 0;
        auto const separate = render(latency, false, fullLatency);
        auto const inPlace = render(latency, true, fullLatency);
        for (int c = 0; c < 2; ++c)
        {
            std::vector<float> const& a = separate[static_cast<std::size_t>(c)];
            std::vector<float> const& b = inPlace[static_cast<std::size_t>(c)];
            std::size_t first = 0;
            while (first < a.size() && a[first] == b[first])
                ++first;
            EXPECT_EQ(first, a.size()) << "latency " << latency << " channel " << c << ": in place differs from sample "
                                       << first << " (block " << first / n << ")";
            // Fully bypassed: the input delayed by the latency, for both.
            auto firstNotDry = [&](std::vector<float> const& heard)
            {
                for (long t = (onAt + 11L) * n; t < offAt * static_cast<long>(n); ++t)
                    if (heard[static_cast<std::size_t>(t)] != input(c, t - fullLatency))
                        return t;
                return -1L;
            };
            EXPECT_EQ(firstNotDry(a), -1L) << "latency " << latency << " channel " << c;
            EXPECT_EQ(firstNotDry(b), -1L) << "in place, latency " << latency << " channel " << c;
            EXPECT_EQ(b[static_cast<std::size_t>(onAt) * n - 1], 0.75f);
            EXPECT_EQ(b.back(), 0.75f) << "processing again after the fade up";
        }
    }
}

TEST_F(PipelineTest, AnImpulsePeaksAtTheFullLatency)
{
    struct Case
    {
        int latency;
        int factorIndex;
    } const cases[] = {{0, 0}, {64, 0}, {96, 2}, {128, 3}};
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass, c.latency);
        plugin.disableOnSilence = 0;
        plugin.oversamplingNormal.SetIndex(c.factorIndex);
        ServiceEvents();
        adapter->Prepare(48000.0, 2, 2, 512);
        int const latency = plugin.GetFull_Latency();
        int const total = 4096;
        std::vector<float> response;
        std::vector<std::vector<float>> input = Silence(2, 512);
        input[0][0] = 1.0f;
        for (int done = 0; done < total; done += 512)
        {
            auto out = adapter->Render(input, 512);
            response.insert(response.end(), out[0].begin(), out[0].end());
            input = Silence(2, 512);
        }
        int peak = 0;
        for (int i = 1; i < total; ++i)
            if (std::fabs(response[static_cast<std::size_t>(i)]) > std::fabs(response[static_cast<std::size_t>(peak)]))
                peak = i;
        EXPECT_NEAR(peak, latency, c.factorIndex == 0 ? 0 : 1)
            << "latency " << c.latency << " factor index " << c.factorIndex;
    }
}

TEST_F(PipelineTest, RightModeDelaysTheUnprocessedChannelByTheLatency)
{
    ProbePlugin& plugin = Bind(ProbePlugin::Pass, 16);
    plugin.disableOnSilence = 0;
    plugin.channelMode = MChannelMode::Right;
    adapter->Prepare(48000.0, 2, 2, 256);
    std::vector<std::vector<float>> input = Silence(2, 64);
    input[0][0] = 0.5f;   // left: passes unprocessed, latency-aligned
    input[1][0] = -0.25f; // right: through the module
    auto out = adapter->Render(input, 64);
    EXPECT_EQ(out[0][16], 0.5f);
    EXPECT_EQ(out[0][0], 0.0f);
    EXPECT_EQ(out[1][16], -0.25f);
    EXPECT_EQ(input[0][0], 0.5f);
}

TEST_F(PipelineTest, ChannelModesOnAPassThroughModule)
{
    // Left 0.6, right 0.2 through a module that passes audio unchanged.
    struct Case
    {
        int mode;
        float left;
        float right;
    } const cases[] = {
        {MChannelMode::LeftRight, 0.6f, 0.2f},       {MChannelMode::Left, 0.6f, 0.2f},
        {MChannelMode::Right, 0.6f, 0.2f},           {MChannelMode::Mono, 0.6f, 0.2f},
        {MChannelMode::Stereo, 0.6f, 0.2f},          {MChannelMode::MonoStereo, 0.6f, 0.2f},
        {MChannelMode::LeftRightNeg, 0.6f, -0.2f},   {MChannelMode::LeftZeroRight, 0.6f, 0.0f},
        {MChannelMode::RightZeroLeft, 0.0f, 0.2f},   {MChannelMode::MonoZeroStereo, 0.4f, 0.4f},
        {MChannelMode::StereoZeroMono, 0.2f, -0.2f},
    };
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass);
        plugin.disableOnSilence = 0;
        plugin.channelMode = c.mode;
        adapter->Prepare(48000.0, 2, 2, 64);
        std::vector<std::vector<float>> input(2, std::vector<float>(32, 0.0f));
        std::fill(input[0].begin(), input[0].end(), 0.6f);
        std::fill(input[1].begin(), input[1].end(), 0.2f);
        auto out = adapter->Render(input, 32);
        EXPECT_NEAR(out[0][5], c.left, 1e-6) << MChannelMode::Names[c.mode];
        EXPECT_NEAR(out[1][5], c.right, 1e-6) << MChannelMode::Names[c.mode];
        EXPECT_EQ(input[1][5], 0.2f) << "the host input is never transformed";
    }
}

TEST_F(PipelineTest, SurroundWithDisabledChannelsPacksTheModuleAndAlignsTheRest)
{
    ProbePlugin& plugin = Bind(ProbePlugin::Pass, 8);
    plugin.disableOnSilence = 0;
    plugin.defaultChannelCount = 8;
    plugin.channelMode = MChannelMode::Surround;
    plugin.surround.Resize(8);
    plugin.surround.enabled[1] = 0;
    plugin.surround.enabled[4] = 0;
    adapter->Prepare(48000.0, 6, 6, 64);
    ASSERT_EQ(plugin.processingChannels, 6);
    EXPECT_EQ(plugin.dspChannels, 4);
    std::vector<std::vector<float>> input = Silence(6, 32);
    for (int c = 0; c < 6; ++c)
        input[static_cast<std::size_t>(c)][0] = 0.1f * (c + 1);
    auto out = adapter->Render(input, 32);
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_NEAR(out[static_cast<std::size_t>(c)][8], 0.1f * (c + 1), 1e-6) << c;
        EXPECT_EQ(out[static_cast<std::size_t>(c)][0], 0.0f) << c;
    }
}

TEST_F(PipelineTest, SleepsAfterTwoSecondsPlusTheSilenceSamplesAndWakesOnInput)
{
    ProbePlugin& plugin = Bind(ProbePlugin::Pass);
    plugin.silenceSamples = 1000;
    adapter->Prepare(1000.0, 2, 2, 100); // 2 s = 2000 samples
    std::vector<std::vector<float>> loud(2, std::vector<float>(100, 0.5f));
    adapter->Render(loud, 100);
    EXPECT_FALSE(plugin.asleep);
    int blocks = 0;
    while (!plugin.asleep && blocks < 100)
    {
        adapter->Render(Silence(2, 100), 100);
        ++blocks;
    }
    EXPECT_EQ(blocks, 30) << "2000 + 1000 samples of silence";
    plugin.subBlocks.clear();
    adapter->Render(Silence(2, 100), 100);
    EXPECT_TRUE(plugin.subBlocks.empty()) << "no DSP while asleep";
    auto out = adapter->Render(loud, 100);
    EXPECT_FALSE(plugin.asleep);
    EXPECT_EQ(out[0][50], 0.5f);
}

// Sleep detection asks the input as it came in, in place too: a module
// silent over loud input (muted, gated) stays awake whatever the buffers.
TEST_F(PipelineTest, ASilentModuleOverLoudInputStaysAwakeInPlaceToo)
{
    for (bool inPlace : {false, true})
    {
        ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel);
        plugin.constantOutput = 0.0f;
        plugin.silenceSamples = 1000;
        adapter->Prepare(1000.0, 2, 2, 100); // asleep after 3000 silent samples
        std::vector<float*> io(static_cast<std::size_t>(adapter->GetChannelSlots()), nullptr);
        int firstAsleep = -1;
        for (int block = 0; block < 50 && firstAsleep < 0; ++block)
        {
            std::vector<std::vector<float>> loud(2, std::vector<float>(100, 0.5f));
            if (inPlace)
            {
                io[0] = loud[0].data();
                io[1] = loud[1].data();
                adapter->ProcessAudio(io.data(), io.data(), 100);
            }
            else
                adapter->Render(loud, 100);
            if (plugin.asleep)
                firstAsleep = block;
        }
        EXPECT_EQ(firstAsleep, -1) << (inPlace ? "in place" : "separate buffers");
    }
}

TEST_F(PipelineTest, TheBusyPathCopiesTheInputWhileAnotherThreadHoldsTheLock)
{
    ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel);
    plugin.disableOnSilence = 0;
    plugin.constantOutput = 1.0f;
    adapter->Prepare(48000.0, 4, 4, 64);
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            MLockerT<1> lock(plugin.GetProcessingLock());
            stage.store(1);
            while (stage.load() != 2)
                std::this_thread::yield();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    std::vector<std::vector<float>> input(4, std::vector<float>(32, 0.3f));
    plugin.subBlocks.clear();
    auto out = adapter->Render(input, 32);
    stage.store(2);
    holder.join();
    EXPECT_TRUE(plugin.subBlocks.empty());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(out[static_cast<std::size_t>(c)][10], 0.3f) << c;
}

TEST_F(PipelineTest, ABlockThatFindsTheAutomationLockHeldGoesTheBusyWayWithoutWaiting)
{
    // Another thread (a main-thread edit whose thread was preempted) holds
    // the automation lock alone throughout: the block counts it, does not
    // wait (the holder lets go only once the block returned), takes the
    // busy path and leaves both locks free; the next block processes.
    ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel);
    plugin.disableOnSilence = 0;
    plugin.constantOutput = 1.0f;
    adapter->Prepare(48000.0, 2, 2, 64);
    plugin.subBlocks.clear();
    std::vector<std::vector<float>> input(2, std::vector<float>(32, 0.3f));
    std::vector<std::vector<float>> out;
    bool const returnedWhileHeld =
        MReturnsWhileHeldElsewhere(plugin.GetAutomationLock(), [&] { out = adapter->Render(input, 32); });
    EXPECT_TRUE(returnedWhileHeld) << "the block waited for the lock";
    EXPECT_EQ(plugin.audioLockWaits.load(), 1);
    EXPECT_TRUE(plugin.subBlocks.empty());
    EXPECT_EQ(out[0][10], 0.3f) << "the busy path copies the input";
    EXPECT_EQ(out[1][10], 0.3f);
    bool bothFree = false;
    std::thread other(
        [&]
        {
            MLock& processing = plugin.GetProcessingLock();
            MLock& automation = plugin.GetAutomationLock();
            bool const p = processing.Enter(false, 1, false);
            bool const a = automation.Enter(false, 1, false);
            bothFree = p && a;
            if (a)
                automation.Exit(1);
            if (p)
                processing.Exit(1);
        });
    other.join();
    EXPECT_TRUE(bothFree);
    // And the next block processes without finding it held.
    plugin.subBlocks.clear();
    out = adapter->Render(input, 32);
    EXPECT_EQ(plugin.audioLockWaits.load(), 1);
    EXPECT_EQ(plugin.subBlocks, std::vector<int>{32});
    EXPECT_EQ(out[0][10], 1.0f);
}

TEST_F(PipelineTest, AHostValueThatFindsTheAutomationLockHeldGoesToTheNextBlock)
{
    // Another thread (an editor's edit) holds the automation lock: the
    // host's value on the audio thread does not wait for it; the next block
    // applies it.
    ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel);
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    int const index = plugin.GetParameterIndex(plugin.level);
    adapter->Render(Silence(2, 32), 32);
    plugin.ProcessHostAutomationRequest(0, index, 0.2);
    ASSERT_NEAR(plugin.level.processing, 0.2, 1e-12);
    bool const returnedWhileHeld = MReturnsWhileHeldElsewhere(plugin.GetAutomationLock(),
                                                              [&]
                                                              {
                                                                  plugin.ProcessHostAutomationRequest(0, index, 0.6);
                                                                  EXPECT_NEAR(plugin.level.processing, 0.2, 1e-12);
                                                              });
    EXPECT_TRUE(returnedWhileHeld) << "the request waited for the lock";
    adapter->Render(Silence(2, 32), 32);
    EXPECT_NEAR(plugin.level.processing, 0.6, 1e-12);
    EXPECT_NEAR(plugin.level.GetParameterEdited(), 0.6, 1e-12);
}

TEST_F(PipelineTest, UnprocessedSlotsAreFilledOnEveryPath)
{
    // A stereo module in a four-channel layout: slots 2 and 3 pass through,
    // also while the plug-in sleeps.
    ProbePlugin& plugin = Bind(ProbePlugin::Pass);
    plugin.defaultChannelCount = 4;
    adapter->Prepare(48000.0, 4, 4, 64);
    ASSERT_EQ(plugin.processingChannels, 2);
    std::vector<std::vector<float>> input = Silence(4, 32);
    std::fill(input[3].begin(), input[3].end(), 1e-9f); // silent to the sleep test
    for (int i = 0; i < 5000 && !plugin.asleep; ++i)
        adapter->Render(input, 32);
    ASSERT_TRUE(plugin.asleep);
    auto out = adapter->Render(input, 32);
    EXPECT_EQ(out[3][7], 1e-9f);
}

TEST_F(PipelineTest, TransportAdvancesOncePerBlockWithoutAHostPosition)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    plugin.forcedSubBlockSize = 16;
    adapter->Prepare(48000.0, 2, 2, 512);
    for (int i = 0; i < 4; ++i)
        adapter->Render(Silence(2, 480), 480);
    // Three advances of 480 samples at 120 bpm: 3 x 480 x 120 / (48000 x 60).
    EXPECT_NEAR(plugin.GetTransport().position, 3 * 480 * 120.0 / (48000.0 * 60.0), 1e-12);
    EXPECT_EQ(plugin.GetTransport().samplePosition, 3 * 480);
    EXPECT_EQ(plugin.GetTransport().tempo, 120.0);
}

TEST_F(PipelineTest, AJumpOfMoreThanTwoQuarterNotesIsFlaggedForOneBlock)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 512);
    auto block = [&](double position)
    {
        adapter->ResetHostTransport();
        adapter->hostTransport.tempo = 120.0;
        adapter->hostTransport.position = position;
        adapter->Render(Silence(2, 64), 64);
        return (plugin.GetTransport().flags & 2u) != 0;
    };
    block(0.0);
    EXPECT_FALSE(block(0.1));
    EXPECT_TRUE(block(8.0));
    EXPECT_FALSE(block(8.1));
}

TEST_F(PipelineTest, TransportFlagsKeepTheHostsBitsAndAddJumpsAndChanges)
{
    // Host bits: playing 1, jumped 2, changed 4. A block adds a jump for a
    // move of more than two quarter notes and a change where playing differs
    // from the block before.
    struct
    {
        unsigned before;
        unsigned host;
        double position;
        unsigned expected;
    } const cases[] = {
        {0, 0, 0.1, 0}, {0, 1, 0.1, 5}, {1, 1, 0.1, 1}, {1, 0, 0.1, 4}, {1, 3, 0.1, 3}, {1, 5, 0.1, 5},
        {0, 2, 0.1, 2}, {1, 6, 0.1, 6}, {0, 0, 8.0, 2}, {1, 1, 8.0, 3}, {0, 7, 8.0, 7}, {1, 4, 2.5, 6},
    };
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 512);
    auto block = [&](unsigned flags, double position)
    {
        adapter->ResetHostTransport();
        adapter->hostTransport.tempo = 120.0;
        adapter->hostTransport.position = position;
        adapter->hostTransport.flags = static_cast<std::uint8_t>(flags);
        adapter->Render(Silence(2, 64), 64);
        return plugin.GetTransport().flags & 7u;
    };
    for (auto const& c : cases)
    {
        block(c.before, 0.0);
        EXPECT_EQ(block(c.host, c.position), c.expected) << c.before << " then " << c.host << " at " << c.position;
    }
}

TEST_F(PipelineTest, PhaseSlotsShareRateAndPhase)
{
    MPluginShared shared;
    double const slow = 1.0 / 48000.0;
    double const fast = 2.0 / 48000.0;
    shared.phaseGroups[0].rate = slow;
    MAudioPlugin::ResetPhaseSlots(shared);
    double phaseA = 0.25;
    double rateA = fast;
    EXPECT_FALSE(MAudioPlugin::SynchronizePhase(shared, 0, phaseA, rateA, 64)) << "the first different rate leads";
    EXPECT_EQ(rateA, fast);
    EXPECT_EQ(phaseA, 0.25);
    double phaseB = 0.7;
    double rateB = slow;
    EXPECT_TRUE(MAudioPlugin::SynchronizePhase(shared, 0, phaseB, rateB, 64));
    EXPECT_EQ(rateB, fast);
    EXPECT_EQ(phaseB, 0.25);

    // Same rate: the first caller of a block publishes, the second adopts.
    MPluginShared same;
    MAudioPlugin::ResetPhaseSlots(same);
    double p1 = 0.1, r1 = 0.0, p2 = 0.9, r2 = 0.0;
    MAudioPlugin::SynchronizePhase(same, 1, p1, r1, 64);
    MAudioPlugin::SynchronizePhase(same, 1, p2, r2, 64);
    EXPECT_EQ(p2, 0.1);
    MAudioPlugin::ResetPhaseSlots(same);
    EXPECT_EQ(same.phaseGroups[1].blockPhase, same.phaseGroups[1].nextBlockPhase);
}

// Resets that follow two in a row are skipped; a record reset in full every
// time takes the same calls and must end every step with the same slots, bit
// for bit: leaders that drop out, joiners that adopt, rates that differ.
TEST_F(PipelineTest, PhaseSlotsSkipOnlyResetsThatChangeNothing)
{
    MPluginShared skipping;
    MPluginShared full;
    struct Call
    {
        int slot;
        double phase;
        double rate;
    };
    // Each step: resets, then calls (an empty step is a sub-block without a
    // synchronised LFO).
    struct Step
    {
        int resets;
        std::vector<Call> calls;
    };
    double const a = 1.0 / 48000.0;
    double const b = 3.0 / 48000.0;
    std::vector<Step> const steps = {
        {1, {{0, 0.25, a}, {0, 0.5, a}}},
        {3, {}},
        {1, {{0, 0.75, b}, {1, 0.1, a}, {0, 0.2, a}}},
        {2, {{0, 0.3, a}}},
        {4, {}},
        {1, {{3, 0.6, b}, {3, 0.9, b}, {2, 0.4, a}}},
        // A second caller leads: the second reset after it drops the lead.
        {1, {{2, 0.4, a}, {2, 0.5, b}}},
        {3, {}},
        {1, {{3, 0.1, a}}},
        {5, {{1, 0.8, b}, {1, 0.2, a}, {1, 0.3, b}}},
        {2, {}},
        {1, {{0, 0.0, b}}},
    };
    auto same = [](MPluginShared const& x, MPluginShared const& y)
    {
        for (int g = 0; g < 4; ++g)
        {
            MPluginShared::PhaseGroup const& p = x.phaseGroups[g];
            MPluginShared::PhaseGroup const& q = y.phaseGroups[g];
            if (p.leaderPresent != q.leaderPresent || p.callNumber != q.callNumber ||
                p.leaderCallNumber != q.leaderCallNumber || p.blockPhase != q.blockPhase ||
                p.nextBlockPhase != q.nextBlockPhase || p.rate != q.rate)
                return false;
        }
        return true;
    };
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            for (int r = 0; r < steps[i].resets; ++r)
            {
                MAudioPlugin::ResetPhaseSlots(skipping);
                full.phaseResetsSinceUse = 0;
                MAudioPlugin::ResetPhaseSlots(full);
                ASSERT_TRUE(same(skipping, full)) << "round " << round << " step " << i << " reset " << r;
            }
            for (Call const& call : steps[i].calls)
            {
                double p1 = call.phase, r1 = call.rate, p2 = call.phase, r2 = call.rate;
                bool const replaced1 = MAudioPlugin::SynchronizePhase(skipping, call.slot, p1, r1, 32);
                bool const replaced2 = MAudioPlugin::SynchronizePhase(full, call.slot, p2, r2, 32);
                ASSERT_EQ(replaced1, replaced2) << "round " << round << " step " << i;
                ASSERT_EQ(p1, p2) << "round " << round << " step " << i;
                ASSERT_EQ(r1, r2) << "round " << round << " step " << i;
                ASSERT_TRUE(same(skipping, full)) << "round " << round << " step " << i;
            }
        }
}

TEST_F(PipelineTest, SetUpSaveAndLoadNeverMakeABlockWait)
{
    // Set-up and load take the processing lock first, so a block that meets
    // them takes the busy path instead of waiting; saving takes no lock.
    ProbePlugin& plugin = Bind(ProbePlugin::Pass, 32);
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 256);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread main(
        [&]
        {
            while (!stop.load())
            {
                adapter->Setup(false);
                MMemoryStream stream;
                if (adapter->SaveSettings(stream))
                {
                    MBuffer blob = stream.GetMBufferAndDetach();
                    adapter->LoadSettings(blob);
                }
                rounds.fetch_add(1);
            }
        });
    std::vector<std::vector<float>> input(2, std::vector<float>(256, 0.1f));
    while (rounds.load() < 50)
        adapter->Render(input, 256);
    stop.store(true);
    main.join();
    EXPECT_EQ(plugin.audioLockWaits.load(), 0);
}

TEST_F(PipelineTest, TheCeilingHoldsAfterOversampling)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    plugin.hasCeiling = true;
    plugin.ceiling = 0.5;
    plugin.constantOutput = 1.0f;
    plugin.oversamplingNormal.SetIndex(1);
    ServiceEvents();
    adapter->Prepare(48000.0, 2, 2, 256);
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        auto out = adapter->Render(Silence(2, 256), 256);
        for (std::size_t c = 0; c < 2; ++c)
            for (float x : out[c])
                peak = std::max(peak, std::fabs(x));
    }
    EXPECT_LE(peak, 0.5f);
    EXPECT_GT(peak, 0.4f);
}

// A module whose DSP fails in every second sub-block.
class ThrowingPlugin : public ProbePlugin
{
public:
    void ProcessBasicPlugin(float** in, float** out, int n) override
    {
        if (++calls % 2 == 0)
            throw MException(MStringT<60>("DSP failed."));
        ProbePlugin::ProcessBasicPlugin(in, out, n);
    }
    int calls = 0;
};

TEST_F(PipelineTest, AFailingSubBlockLosesOnlyItself)
{
    adapter = std::make_unique<TestAdapter>();
    auto* plugin = new ThrowingPlugin();
    adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
    plugin->disableOnSilence = 0;
    plugin->forcedSubBlockSize = 16;
    plugin->constantOutput = 0.5f;
    adapter->Prepare(48000.0, 2, 2, 256);
    auto out = adapter->Render(Silence(2, 64), 64);
    EXPECT_EQ(plugin->calls, 4) << "every sub-block runs";
    EXPECT_EQ(out[0][0], 0.5f);
    EXPECT_EQ(out[0][32], 0.5f);
    adapter->Render(Silence(2, 64), 64);
    EXPECT_EQ(plugin->calls, 8) << "the next block starts normally";
}

TEST_F(PipelineTest, ABlockAllocatesNothingWhileOtherThreadsEditSaveLoadAndSetUp)
{
    ProbePlugin& plugin = Bind(ProbePlugin::Pass, 32);
    plugin.disableOnSilence = 0;
    plugin.forcedSubBlockSize = 16;
    adapter->Prepare(48000.0, 2, 2, 256);
    int const index = plugin.GetParameterIndex(plugin.level);
    StereoBuffers buffers(plugin.channelSlots, 256, 0.1f, 0.2f);
    float** const in = buffers.in.data();
    float** const out = buffers.out.data();
    adapter->ProcessAudio(in, out, 256); // warm
    std::atomic<bool> stop{false};
    std::thread editor(
        [&]
        {
            int i = 0;
            while (!stop.load())
            {
                plugin.ScheduleAutomationEventEdited(index, (i++ % 100) / 100.0);
                if (i % 50 == 0)
                    adapter->Setup(false);
                if (i % 70 == 0)
                {
                    MMemoryStream stream;
                    if (adapter->SaveSettings(stream))
                    {
                        MBuffer blob = stream.GetMBufferAndDetach();
                        adapter->LoadSettings(blob);
                    }
                }
            }
        });
    long blockAllocations = 0;
    for (int block = 0; block < 300; ++block)
    {
        char note[4] = {static_cast<char>(0x90), 60, 100, 0};
        MAllocationTrap trap;
        plugin.ProcessHostAutomationRequest(block % 200, index, (block % 10) / 10.0);
        plugin.ScheduleMIDIEvent(block % 256, note);
        adapter->ProcessAudio(in, out, 256);
        blockAllocations += trap.GetCount();
    }
    stop.store(true);
    editor.join();
    EXPECT_EQ(blockAllocations, 0);
}

// The arpeggiator and MIDI learn on the audio thread: notes, controllers
// (plain, interpolated and trigger links), bend and note controllers, and
// the arpeggiator playing a chord in 1/64 triplets with queued note-offs.
class ArpProbe : public ProbePlugin
{
public:
    void GenerateMIDIEvent(int, char*) override { ++sent; }
    int sent = 0;
};

TEST_F(PipelineTest, TheArpeggiatorAndMIDILearnAllocateNothingInTheBlock)
{
    adapter = std::make_unique<TestAdapter>();
    auto* plugin = new ArpProbe();
    adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
    plugin->disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 256);
    plugin->arpeggiator = new MAudioPlugin::MArp(*plugin);
    MAudioPlugin::MArp& arp = *plugin->arpeggiator;
    arp.enabled.SetParameterEdited(1.0);
    arp.rate.SetIndex(9);
    *arp.channel.value.GetVariable() = 2;
    arp.noteLength8 = 1;
    for (int c = 0; c < MAudioPlugin::MArp::Columns; ++c)
        arp.GetBank(1)->matrix[24 * MAudioPlugin::MArp::Columns + c] = 1;
    plugin->controllersEnabled = 1;
    plugin->noteControllersEnabled = 1;
    for (int i = 0; i < 3; ++i)
    {
        MAudioPlugin::MController& link = *plugin->controllers[i];
        link.targetID = "Level";
        link.UpdateParameterAssociation();
        link.enabled.SetParameterEdited(1.0);
        link.controller.SetIndex(74 + i);
        link.interpolated = i == 0 ? 1 : 0;
        link.trigger = i == 2 ? 1 : 0;
    }
    MAudioPlugin::MNoteController& nc = *plugin->noteControllers[0];
    nc.targetID = "Level";
    nc.UpdateParameterAssociation();
    nc.enabled.SetParameterEdited(1.0);
    StereoBuffers buffers(plugin->channelSlots, 256, 0.0f, 0.0f);
    float** const in = buffers.in.data();
    float** const out = buffers.out.data();
    adapter->ProcessAudio(in, out, 256); // warm
    long blockAllocations = 0;
    for (int block = 0; block < 200; ++block)
    {
        char note[4] = {static_cast<char>(block % 2 ? 0x80 : 0x90), static_cast<char>(48 + block % 24), 100, 0};
        char cc[4] = {static_cast<char>(0xB0), static_cast<char>(74 + block % 3), static_cast<char>(block % 128), 0};
        char bend[4] = {static_cast<char>(0xE0), 0, static_cast<char>(block % 128), 0};
        MAllocationTrap trap;
        plugin->ScheduleMIDIEvent(block % 256, note);
        plugin->ScheduleMIDIEvent((block * 7) % 256, cc);
        plugin->ScheduleMIDIEvent((block * 13) % 256, bend);
        adapter->ProcessAudio(in, out, 256);
        blockAllocations += trap.GetCount();
    }
    EXPECT_EQ(blockAllocations, 0);
    EXPECT_GT(plugin->sent, 1000) << "the arpeggiator played";
}
} // namespace

// The waiting writes' helpers, apart from the neighbours' in a unity build.
namespace MAudioPluginProcessTestFile
{
namespace
{
// The probe with one multiparameter driving its level over the full range.
class ResponseProbe : public ProbePlugin
{
public:
    ResponseProbe() { CreateMultiParameters(1); }

    MAudioPlugin::MMultiParameter& Response() { return *multiParameters[0]; }
    void Link()
    {
        auto* link = new MAudioPlugin::MMultiParameterItem(this);
        link->targetID = "Level";
        link->UpdateParameterAssociation();
        Response().Add(link);
        Response().speed.SetParameterEdited(0.0);
        Response().speed.SetParameterProcessing(0.0);
    }
    // A host change of the response's value as the audio thread makes it
    // before a block (or, offThread, as the main thread makes it).
    void Move(double ratio, bool offThread = false)
    {
        auto set = [&]
        {
            Response().GetParameter().SetParameterEdited(ratio);
            Response().GetParameter().SetParameterProcessing(ratio);
            Response().Process(false, false);
        };
        if (offThread)
            set();
        else
        {
            MRealTimeScope realTime;
            set();
        }
    }
};

// The first sample of a render at or above the level given.
long FirstAtLeast(std::vector<float> const& samples, float level)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] >= level)
            return static_cast<long>(i);
    return -1;
}
} // namespace

// A multiparameter's write that waits lands on the sample it is due at,
// whatever the block: the block is cut there. Written off the audio thread,
// or with no delay, it lands at once; a set-up lands the writes that wait.
TEST_F(PipelineTest, AWaitingWriteLandsOnTheSampleItIsDueAt)
{
    struct Case
    {
        char const* name;
        int delay;
        int block;
        bool offThread;
        long lands;
    } const cases[] = {
        {"inside a block", 100, 64, false, 100},
        {"on a block boundary", 128, 64, false, 128},
        {"in the first block", 10, 256, false, 10},
        {"longer than a block", 700, 256, false, 700},
        {"no delay", 0, 64, false, 0},
        {"off the audio thread", 100, 64, true, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        adapter = std::make_unique<TestAdapter>();
        auto* plugin = new ResponseProbe();
        adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
        plugin->disableOnSilence = 0;
        adapter->Prepare(48000.0, 2, 2, c.block);
        plugin->Link();
        plugin->Move(0.0);
        adapter->Render(Silence(2, c.block), c.block);
        plugin->Response().SetWriteDelay(c.delay);
        plugin->subBlockOffsets.clear();
        plugin->Move(1.0, c.offThread);
        EXPECT_EQ(plugin->Response().HasWaitingWrites(), c.lands > 0);
        std::vector<float> played;
        for (int i = 0; i < 1024 / c.block; ++i)
        {
            std::vector<std::vector<float>> const out = adapter->Render(Silence(2, c.block), c.block);
            played.insert(played.end(), out[0].begin(), out[0].end());
        }
        EXPECT_EQ(FirstAtLeast(played, 1.0f), c.lands);
        EXPECT_EQ(FirstAtLeast(played, 1e-6f), c.lands) << "nothing moved before";
        EXPECT_FALSE(plugin->Response().HasWaitingWrites());
        EXPECT_EQ(plugin->waitingWriteSets, 0);
        bool cut = false;
        for (std::size_t i = 0; i < plugin->subBlockOffsets.size(); ++i)
            cut = cut || plugin->subBlockOffsets[i] == c.lands % c.block;
        EXPECT_TRUE(cut) << "a sub-block starts where the write lands";
    }

    // Writes that wait, and a set-up: they land with it.
    adapter = std::make_unique<TestAdapter>();
    auto* plugin = new ResponseProbe();
    adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
    plugin->disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    plugin->Link();
    plugin->Move(0.0);
    plugin->Response().SetWriteDelay(1000);
    plugin->Move(0.5);
    plugin->Move(1.0);
    ASSERT_TRUE(plugin->Response().HasWaitingWrites());
    adapter->Prepare(48000.0, 2, 2, 64);
    EXPECT_FALSE(plugin->Response().HasWaitingWrites());
    EXPECT_EQ(plugin->waitingWriteSets, 0);
    EXPECT_EQ(plugin->level.edited.load(), 1.0) << "the newest write landed last";
}

// Writes that wait on the audio thread while another thread sets the
// plug-in up, changes the delay and processes the multiparameter at once:
// the blocks allocate nothing, and once the other thread stopped a write
// that waits lands.
TEST_F(PipelineTest, WaitingWritesBesideSetUpsAndEditsAllocateNothingAndAllLand)
{
    adapter = std::make_unique<TestAdapter>();
    auto* plugin = new ResponseProbe();
    adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
    plugin->disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    plugin->Link();
    plugin->Response().SetWriteDelay(100);
    StereoBuffers buffers(plugin->channelSlots, 64, 0.0f, 0.0f);
    float** const in = buffers.in.data();
    float** const out = buffers.out.data();
    adapter->ProcessAudio(in, out, 64); // warm
    std::atomic<bool> stop{false};
    std::latch started(1);
    std::thread editor(
        [&]
        {
            started.count_down();
            int i = 0;
            while (!stop.load())
            {
                plugin->Response().SetWriteDelay(50 + (i % 4) * 50);
                if (i % 3 == 0)
                    plugin->Response().Process(false, false);
                if (i % 40 == 0)
                    adapter->Setup(false);
                ++i;
            }
        });
    started.wait();
    long blockAllocations = 0;
    for (int block = 0; block < 400; ++block)
    {
        MAllocationTrap trap;
        plugin->Move((block % 10) / 10.0);
        adapter->ProcessAudio(in, out, 64);
        blockAllocations += trap.GetCount();
    }
    stop.store(true);
    editor.join();
    EXPECT_EQ(blockAllocations, 0);
    // The other thread's last processing may have taken a host value older
    // than the blocks' last move (as it may without a wait): one more move.
    plugin->Move(0.9);
    EXPECT_TRUE(plugin->Response().HasWaitingWrites());
    for (int block = 0; block < 8; ++block)
        adapter->ProcessAudio(in, out, 64);
    EXPECT_FALSE(plugin->Response().HasWaitingWrites());
    EXPECT_EQ(plugin->waitingWriteSets, 0);
    EXPECT_NEAR(plugin->level.edited.load(), 0.9, 1e-9);
}
} // namespace MAudioPluginProcessTestFile
