// Grid voices: size and layout, staleness after a recompilation, the voice
// filter (MIDI channel, velocity window) and processing through the routing.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "core/MVoiceData.h"
#include "core/MVoiceInfo.h"
#include "modular/GridTestModules.h"

namespace
{

using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;

// A gain module that keeps voices of a given size and plays them: the voice
// output is its input times the gain.
class VoiceModule : public GridTestModule
{
public:
    VoiceModule(MPluginCreateParams& params, int size) : GridTestModule(params, Gain), voiceSize(size) {}

    // The grid calls this twice, as Make does: with null to learn the size, then with memory to
    // build the voice there. Both calls must return the same size.
    int AllocateVoice(MVoiceData* memory) override
    {
        // A 24-byte voice is smaller than the 40 bytes of MVoiceData, so nothing is constructed
        // here for the small module. The size test still finds an owner in that voice, so the grid
        // provides its header.
        if (memory != nullptr && voiceSize >= 40)
            new (static_cast<void*>(memory)) MVoiceData();
        return voiceSize;
    }
    bool CreateVoice(MVoiceInfo const&, MVoiceData*) override
    {
        ++created;
        return true;
    }
    int ProcessVoice(MVoiceInfo const&, MVoiceData*, float** in, float** out, int n, char) override
    {
        // The output is overwritten, not added to, and the channel test's pre-filled output
        // buffers rely on that.
        for (int c = 0; c < processingChannels; ++c)
            for (int i = 0; i < n; ++i)
                out[c][i] = static_cast<float>(in[c][i] * gain);
        return 0;
    }

    // The two sizes lie on either side of the 40-byte header: 24 is raised to 40 in the grid's
    // layout, 100 is kept.
    static MAudioPlugin& Small(MPluginCreateParams& params) { return *new VoiceModule(params, 24); }
    static MAudioPlugin& Large(MPluginCreateParams& params) { return *new VoiceModule(params, 100); }

    int voiceSize;
    int created = 0;
};

class GridVoiceTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        small = &grid.registry.Add("Small", "Small", "Small", "Tests", &VoiceModule::Small, 1, 1);
        large = &grid.registry.Add("Large", "Large", "Large", "Tests", &VoiceModule::Large, 1, 1);
        grid.Setup();
    }

    // Builds a grid voice in the fixture's buffer, sized by a first call with null. The buffer is
    // reused, so a voice must be destroyed before the next Make and its pointer is not valid
    // afterwards.
    MVoiceData* Make()
    {
        int const size = grid.AllocateVoice(nullptr);
        // Whole 64-bit words keep the voice aligned to 8 bytes, and the extra word covers a
        // remainder: 220 bytes give 220 / 8 + 1 = 28 words, or 224 bytes.
        memory.assign(static_cast<std::size_t>(size) / 8 + 1, 0);
        auto* voice = reinterpret_cast<MVoiceData*>(memory.data());
        EXPECT_EQ(grid.AllocateVoice(voice), size);
        return voice;
    }

    Grid grid;
    MPluginDescriptor* small = nullptr;
    MPluginDescriptor* large = nullptr;
    std::vector<std::uint64_t> memory;
};

// An empty grid's voice takes 72 bytes. Two modules add an 8-byte table, 40 for the small voice
// and 100 for the large one, 220 in all, so the second module voice starts at 72 + 8 + 40 = 120.
TEST_F(GridVoiceTest, SizeCountsTheHeaderTheTableAndEveryModuleVoice)
{
    EXPECT_EQ(grid.AllocateVoice(nullptr), 72);
    grid.Put(0, 0, small);
    grid.Put(0, 1, large);
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.GetProcessorCount(), 2);
    EXPECT_EQ(grid.AllocateVoice(nullptr), 72 + 8 + 40 + 100);
    MVoiceData* voice = Make();
    EXPECT_EQ(voice->owner, &grid);
    EXPECT_EQ(voice->generation, grid.GetGridGeneration());
    auto* base = static_cast<MAudioPluginModularBase::MModularVoiceBase*>(voice);
    ASSERT_EQ(base->moduleVoiceCount, 2);
    EXPECT_EQ(base->GetModuleVoice(0)->owner, &grid.GetProcessor(0)->GetPlugin());
    EXPECT_EQ(reinterpret_cast<char*>(base->GetModuleVoice(1)) - reinterpret_cast<char*>(voice), 72 + 8 + 40);
    // The voice was built in place in the vector's memory, which won't run its destructor.
    voice->~MVoiceData();
}

TEST_F(GridVoiceTest, AVoiceOfAnOlderScheduleIsStale)
{
    grid.Put(0, 0, small);
    grid.ProcessGrid(0);
    MVoiceData* voice = Make();
    MVoiceInfo info;
    info.note = 60;
    info.velocity = 1.0;
    EXPECT_TRUE(grid.CreateVoice(info, voice));
    GridBuffers buffers(1, 1, grid.channelSlots, 32);
    EXPECT_EQ(grid.ProcessVoice(info, voice, buffers.in.data(), buffers.out.data(), 32, 0), 0);
    // Recompiling is enough to make the voice stale, even with the same modules in place:
    // CreateVoice then refuses it and ProcessVoice returns 3 instead of 0.
    grid.ProcessGrid(0);
    EXPECT_FALSE(grid.CreateVoice(info, voice));
    EXPECT_EQ(grid.ProcessVoice(info, voice, buffers.in.data(), buffers.out.data(), 32, 0), 3);
    voice->~MVoiceData();
}

TEST_F(GridVoiceTest, AModuleOnMIDIChannel2TakesOnlyVoicesOfChannel1AndPassesTheOthers)
{
    // The module's channel counts from 1 and the voice's from 0, so midiChannel 2 matches
    // info.channel 1. That voice gets 1.0 * 0.5 = 0.5; the other skips the gain and keeps 1.0.
    Module& m = grid.Put(0, 0, small);
    Grid::Module(m).gain = 0.5;
    m.midiChannel = 2;
    grid.ProcessGrid(0);
    for (int channel : {0, 1})
    {
        MVoiceData* voice = Make();
        MVoiceInfo info;
        info.note = 64;
        info.channel = channel;
        info.velocity = 0.8;
        EXPECT_EQ(grid.IsVoiceEnabledForModule(0, info, voice), channel == 1);
        EXPECT_TRUE(grid.CreateVoice(info, voice));
        GridBuffers buffers(1, 1, grid.channelSlots, 16);
        std::fill(buffers.inStorage[0].begin(), buffers.inStorage[0].end(), 1.0f);
        for (char own : {char(0), char(1)})
        {
            // The 7.0 shows up in the check if a call leaves the output unwritten, and it clears
            // the result of the previous pass.
            std::fill(buffers.outStorage[0].begin(), buffers.outStorage[0].end(), 7.0f);
            EXPECT_EQ(grid.ProcessVoice(info, voice, buffers.in.data(), buffers.out.data(), 16, own), 0);
            EXPECT_FLOAT_EQ(buffers.outStorage[0][5], channel == 1 ? 0.5f : 1.0f) << "own buffers " << int(own);
        }
        voice->~MVoiceData();
    }
}

TEST_F(GridVoiceTest, VelocityRoundsToTheNearestWithHalvesToEven)
{
    Module& m = grid.Put(0, 0, small);
    // Velocity is scaled by 127 before the comparison. Truncating 63.5 to 63 would fail this lower
    // limit, rounding it to 64 just meets it.
    m.voiceVelocityMin = 64;
    grid.ProcessGrid(0);
    MVoiceInfo info;
    info.note = 60;
    info.velocity = 0.5; // 63.5 -> 64
    EXPECT_TRUE(grid.IsVoiceEnabledForModule(0, info, nullptr));
    info.velocity = 62.5 / 127.0; // -> 62
    EXPECT_FALSE(grid.IsVoiceEnabledForModule(0, info, nullptr));
    // Back to a velocity the filter has accepted, so that only the bypass can refuse the voice.
    info.velocity = 0.5;
    *Grid::Module(m).bypass.GetVariable() = 1;
    EXPECT_FALSE(grid.IsVoiceEnabledForModule(0, info, nullptr)) << "a bypassed module takes no voice";
}

} // namespace
