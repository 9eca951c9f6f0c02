// The LFO's blocks never wait while the main thread edits: set-up, state
// loads and saves, mode changes and the timer's service of the detector
// requests run against a rendering thread (and, under ThreadSanitizer,
// show no race).

#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"

#include "core/CoreTestSupport.h"
#include "data/MBuffer.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "support/plugin/HostHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLFOLockTestFile
{

namespace
{

using MLFO = MAudioPlugin::MLFO;

class LFOLockTest : public CoreTest
{
protected:
    ManualTimer timer;
    MessageCapture messages;
    std::unique_ptr<TestAdapter> adapter;
};

MBuffer SaveState(TestAdapter& adapter)
{
    MMemoryStream stream;
    EXPECT_TRUE(adapter.SaveSettings(stream));
    return stream.GetMBufferAndDetach();
}

TEST_F(LFOLockTest, BlocksNeverWaitWhileTheMainThreadEditsTheDetectors)
{
    adapter = std::make_unique<TestAdapter>();
    auto* probe = new ProbePlugin(ProbePlugin::Pass);
    adapter->SetPlugin(*probe, MStringT<60>("VST3"));
    ProbePlugin& plugin = *probe;
    plugin.disableOnSilence = 0;
    plugin.CreateLFOs(2);
    for (int i = 0; i < 2; ++i)
    {
        MLFO& lfo = *plugin.lfos[i];
        auto* link = new MAudioPlugin::MLFOParameter(&plugin);
        link->targetID = "Level";
        link->UpdateParameterAssociation();
        lfo.Add(link);
        lfo.enabled.SetParameterEdited(1.0);
    }
    adapter->Prepare(48000.0, 2, 2, 256);
    MLFO& first = *plugin.lfos[0];
    MLFO& second = *plugin.lfos[1];

    // Two states to switch between: follower and pitch, then the audio gate
    // and random with another FFT size.
    first.SetMode(MLFOMode::Envelope);
    second.SetMode(MLFOMode::Pitch);
    MBuffer const detectors = SaveState(*adapter);
    first.SetMode(MLFOMode::MIDIEnvelope);
    second.pitch.fftSize.value.SetValue(10);
    second.SetMode(MLFOMode::Random);
    MBuffer const other = SaveState(*adapter);

    // The host's buffers are laid out once, before the main thread starts:
    // the channel layout the set-up publishes stays the same.
    std::vector<std::vector<float>> input(2, std::vector<float>(256));
    std::vector<std::vector<float>> output(2, std::vector<float>(256));
    int const slots = adapter->GetChannelSlots();
    std::vector<float*> in(static_cast<std::size_t>(std::max(1, plugin.inputBusCount * slots)), nullptr);
    std::vector<float*> out(static_cast<std::size_t>(std::max(1, plugin.outputBusCount * slots)), nullptr);
    for (int c = 0; c < 2 && c < slots; ++c)
    {
        in[static_cast<std::size_t>(c)] = input[static_cast<std::size_t>(c)].data();
        out[static_cast<std::size_t>(c)] = output[static_cast<std::size_t>(c)].data();
    }
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread main(
        [&]
        {
            int const modes[] = {MLFOMode::Envelope, MLFOMode::Pitch, MLFOMode::MIDIEnvelope, MLFOMode::Normal};
            int round = 0;
            while (!stop.load())
            {
                adapter->Setup(false);
                MBuffer state = (round % 2 == 0 ? detectors : other);
                adapter->LoadSettings(state);
                first.SetMode(modes[round % 4]);
                plugin.ServiceLFORequests();
                adapter->OnTimer();
                SaveState(*adapter);
                rounds.fetch_add(1);
                ++round;
            }
        });
    long t = 0;
    while (rounds.load() < 40)
    {
        for (auto& channel : input)
            for (int i = 0; i < 256; ++i)
                channel[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * (t + i) / 48000.0));
        t += 256;
        adapter->ProcessAudio(in.data(), out.data(), 256);
    }
    stop.store(true);
    main.join();
    EXPECT_EQ(plugin.audioLockWaits.load(), 0);
    EXPECT_NE(first.GetDynamics(), nullptr);
    // The LFOs ran in the pipeline's blocks.
    double const before = first.phase;
    for (int k = 0; k < 10; ++k)
        adapter->Render(input, 256);
    EXPECT_GT(first.phase, before);
}

} // namespace

} // namespace MLFOLockTestFile
