// The LFO's audio path allocates nothing once set up: every mode, the level
// blends, the band-pass re-designed mid-stream, meters, notes and the
// audio gate, the side chain and a feedback channel, and the blocks that
// find a detector missing or too small and leave a request instead; the
// envelope rebuilt after automation in the block.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "core/MPluginFeedbackState.h"
#include "midi/MMIDINoteParams.h"
#include "modulation/MParameterExtADSR.h"
#include "modulators/MLFODynamics.h"
#include "plugin/modulators/LFOTestSupport.h"
#include "support/realtime/MAllocationTrap.h"
#include "threads/MLock.h"

using namespace LFOTesting;

namespace
{

inline MLock RealTimeEventLock;

class LFORealTime : public ::testing::Test
{
protected:
    void SetUp() override { MEventSynchronizer::AttachEventLock(&RealTimeEventLock); }
};

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

MMIDINoteParams Note(bool on, int note, int held)
{
    MMIDINoteParams p;
    p.kind = on ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
    p.note = static_cast<std::uint8_t>(note);
    p.channelCount = held;
    p.velocity = 1.0;
    return p;
}

} // namespace

TEST_F(LFORealTime, EveryModeProcessesAndTakesNotesWithoutAllocating)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    int const n = 256;
    LFOPlugin plugin(8, 2);
    plugin.lfoFeedbackChannel = true;
    plugin.effectiveMaxBlockSize = 512;
    plugin.CreateLFOs(8);
    MPluginFeedbackState::Channel& feedback = plugin.GetShared().EnsureFeedbackState().channels[2];
    feedback.Reserve(2, 1024);

    // 0: the follower with both level blends, a delay, the band-pass and
    // every preprocessor stage that keeps to its stack.
    MLFO& follower = plugin.Lfo(0);
    Set(follower.follower.delay, 0.05);
    Set(follower.follower.hold, 0.02);
    Set(follower.pitchModulation, 0.5);
    Set(follower.transientModulation, 0.5);
    follower.follower.meters.SetVisible(MLFOMeters::Waveform, true);
    // 1: the audio-gated envelope; 2: the note-started envelope.
    MLFO& gate = plugin.Lfo(1);
    gate.envelope.actionOn = MLFOEnvelopeAction::Start;
    gate.envelope.actionOff = MLFOEnvelopeAction::Stop;
    gate.envelope.meters.SetVisible(MLFOMeters::Level, true);
    gate.envelope.meters.SetVisible(MLFOMeters::Waveform, true);
    MLFO& notes = plugin.Lfo(2);
    notes.envelope.envelopeMode = MLFOEnvelopeMode::MIDI;
    notes.envelope.actionOn = MLFOEnvelopeAction::StartLegato;
    // 3: random steps per target; 4: the pitch with auto-tune; 5: the
    // direct follower of the side chain and then a feedback channel.
    MLFO& random = plugin.Lfo(3);
    random.random.randomMode = MLFORandomMode::Steps;
    random.random.eachTargetDifferent = 1;
    random.random.trueRandom = 1;
    MLFO& pitch = plugin.Lfo(4);
    pitch.pitch.autoTuneEnable = 1;
    MLFO& direct = plugin.Lfo(5);
    direct.follower.followerMode = MLFOFollowerMode::Direct;
    direct.sideChain.SetParameterEdited(1.0);
    // 6: an envelope whose engine was never made (the mode set around
    // SetMode); 7: the plain shape with single shot.
    MLFO& missing = plugin.Lfo(6);
    MLFO& shape = plugin.Lfo(7);
    shape.retriggerEnabled = true;
    shape.singleShot = true;

    for (int i = 0; i < 8; ++i)
    {
        MLFO& lfo = plugin.Lfo(i);
        AddTarget(lfo, plugin, ("P" + std::to_string(i)).c_str());
        lfo.Initialize();
        lfo.enabled.SetParameterEdited(1.0);
    }
    follower.SetMode(MLFOMode::Envelope);
    follower.GetDynamics()->preprocessor.sideChainEnabled = true;
    follower.GetDynamics()->preprocessor.kWeighting = true;
    follower.GetDynamics()->preprocessor.threePhaseFiltering = true;
    follower.GetDynamics()->preprocessor.gain = 0.8;
    gate.SetMode(MLFOMode::MIDIEnvelope);
    notes.SetMode(MLFOMode::MIDIEnvelope);
    random.SetMode(MLFOMode::Random);
    pitch.SetMode(MLFOMode::Pitch);
    direct.SetMode(MLFOMode::Envelope);
    missing.mode = MLFOMode::Envelope;

    std::vector<std::vector<float>> channels(4, std::vector<float>(1024));
    float* in[4];
    for (int c = 0; c < 4; ++c)
        in[c] = channels[c].data();
    long t = 0;
    auto fill = [&](int length)
    {
        for (int i = 0; i < length; ++i, ++t)
        {
            // Bursts of a 330 Hz tone, so the gate opens and closes.
            double const burst = (t / 12000) % 2 == 0 ? 0.5 : 0.001;
            float const x = static_cast<float>(burst * std::sin(2.0 * M_PI * 330.0 * t / 48000.0));
            for (int c = 0; c < 4; ++c)
                channels[c][i] = c < 2 ? x : 0.5f * x;
        }
    };
    auto block = [&](int k, int length)
    {
        fill(length);
        if (k % 7 == 0)
        {
            MMIDINoteParams on = Note(true, 60, 2);
            notes.ProcessNote(on);
            random.ProcessNote(on);
        }
        if (k % 7 == 3)
        {
            MMIDINoteParams off = Note(false, 60, 0);
            notes.ProcessNote(off);
        }
        if (k == 40)
            direct.feedbackChannel = 2;
        if (direct.feedbackChannel == 2)
        {
            feedback.Initialize(length, 2);
            for (int c = 0; c < 2; ++c)
                std::fill(feedback.GetArray(c), feedback.GetArray(c) + length, 0.25f);
        }
        // The band-pass moves now and then (re-designed in the block).
        if (k % 25 == 0)
            follower.follower.bandPass.bandPassMin.SetParameterProcessing(0.1 + 0.01 * (k % 50));
        follower.transientMode = k % 4;
        for (int i = 0; i < 8; ++i)
            plugin.Lfo(i).Process(in, length, 2);
    };

    // Warm-up: the first blocks of each path and the requests served.
    for (int k = 0; k < 60; ++k)
        block(k, n);
    for (int i = 0; i < 8; ++i)
        if (i != 6)
            plugin.Lfo(i).ServiceRequests();
    missing.mode = MLFOMode::Envelope;

    long allocations = 0;
    double sum = 0.0;
    {
        MAllocationTrap trap;
        for (int k = 60; k < 400; ++k)
        {
            block(k, n);
            for (int i = 0; i < 8; ++i)
                sum += plugin.Lfo(i).GetValue();
        }
        // Longer than the engine's buffers: held, with a request.
        block(400, 1024);
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_TRUE(missing.IsRequestPending());
    EXPECT_EQ(missing.GetDynamics(), nullptr);
    EXPECT_TRUE(follower.IsRequestPending()) << "the long block asked for larger buffers";
    EXPECT_NE(gate.envelopeValue, 0.0) << "the gate opened";
}

TEST_F(LFORealTime, AutomatedEnvelopeRebuildsInTheBlockWithoutAllocating)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    LFOPlugin plugin(1, 0);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.mode = MLFOMode::MIDIEnvelope;
    lfo.envelope.actionOn = MLFOEnvelopeAction::Start;
    AddTarget(lfo, plugin, "P0");
    lfo.Initialize();
    lfo.enabled.SetParameterEdited(1.0);
    MParameterExtADSR& host = lfo.envelope.adsrExtension;
    MADSR& adsr = lfo.envelope.adsr;
    // Ratios that make stage points appear and go: a delay, a hold, a
    // sustain below 1 and a sustain of 0 (each a point of its own); the
    // last moves leave all of them at once, the longest curve a started
    // envelope copies.
    struct Move
    {
        MParameter* wrapper;
        double ratio;
    };
    Move const moves[] = {{&host.delay, 0.2},   {&host.hold, 0.2},    {&host.sustain, 0.5}, {&host.delay, 0.0},
                          {&host.sustain, 0.0}, {&host.hold, 0.0},    {&host.sustain, 1.0}, {&host.attack, 0.3},
                          {&host.decay, 0.2},   {&host.release, 0.1}, {&host.delay, 0.2},   {&host.hold, 0.2},
                          {&host.sustain, 0.0}};
    int const count = static_cast<int>(std::size(moves));
    for (int k = 0; k < count; ++k)
    {
        moves[k].wrapper->SetParameterProcessing(moves[k].ratio);
        lfo.Process(nullptr, 64, 1);
    }

    long allocations = 0;
    int rebuilt = 0;
    {
        MAllocationTrap trap;
        for (int k = 0; k < 200; ++k)
        {
            Move const& m = moves[k % count];
            m.wrapper->SetParameterProcessing(m.ratio);
            if (k % 9 == 0)
            {
                MMIDINoteParams on = Note(true, 60, 1);
                lfo.ProcessNote(on);
            }
            lfo.Process(nullptr, 64, 1);
            rebuilt += adsr.changed.load() == 0 ? 1 : 0;
        }
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(rebuilt, 200) << "every block took up the automated values";
    EXPECT_NEAR(adsr.shared.releaseEnd - adsr.shared.releaseStart, adsr.processing[MADSR::Release] * 48000.0, 1e-6);
}
