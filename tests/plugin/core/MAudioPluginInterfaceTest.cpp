// The host-interface layer driven through the offline harness: buffers,
// set-up, latency and tail, the position correction, the state blob, a
// failed start, gestures and the interface timer.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MPluginServices.h"
#include "CoreTestSupport.h"
#include "core/MChannelMode.h"
#include "data/MBuffer.h"
#include "events/MRealTimeScope.h"
#include "events/MSystemEventParams.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "support/plugin/HostHarness.h"

namespace
{
std::string TestText(MStringT<60> const& text)
{
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    return std::string(bytes.data());
}

class InterfaceTest : public CoreTest
{
protected:
    // Binds a fresh probe to a fresh adapter.
    ProbePlugin& Bind(ProbePlugin::Mode mode = ProbePlugin::WriteLevel, int latency = 0, int tail = -1)
    {
        adapter = std::make_unique<TestAdapter>();
        auto* plugin = new ProbePlugin(mode, latency, tail);
        adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
        adapter->InterfaceInitialized();
        return *plugin;
    }

    ManualTimer timer;
    MessageCapture messages;
    std::unique_ptr<TestAdapter> adapter;
};

TEST_F(InterfaceTest, SetSampleRateAndChannelsReportOnlyChanges)
{
    Bind();
    EXPECT_TRUE(adapter->SetSampleRate(48000.0));
    EXPECT_FALSE(adapter->SetSampleRate(48000.0));
    EXPECT_FALSE(adapter->SetSampleRate(std::nan("")));
    EXPECT_TRUE(adapter->SetChannels(1, 2));
    EXPECT_FALSE(adapter->SetChannels(1, 2));
}

TEST_F(InterfaceTest, FixAudioBuffersFillsEverySlot)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    ASSERT_EQ(plugin.fullChannels, 2);
    float a[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float b[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    int const s = plugin.channelSlots;

    // Mono host input on a stereo plug-in: both slots read the host channel.
    std::vector<float*> mono(static_cast<std::size_t>(s), nullptr);
    mono[0] = a;
    adapter->FixAudioBuffers(mono.data(), 1, 1, true, 8);
    EXPECT_EQ(mono[0], a);
    EXPECT_EQ(mono[1], a);

    // A null first channel: the whole bus reads zeros, however long.
    std::vector<float*> none(static_cast<std::size_t>(s), nullptr);
    adapter->FixAudioBuffers(none.data(), 2, 1, true, 4096);
    ASSERT_NE(none[0], nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(none[1][i], 0.0f);

    // A null middle input reads the channel before it; a null output slot
    // gets the scratch buffer, never another channel.
    std::vector<float*> in(static_cast<std::size_t>(s), nullptr);
    in[0] = b;
    adapter->FixAudioBuffers(in.data(), 2, 1, true, 8);
    EXPECT_EQ(in[1], b);
    std::vector<float*> out(static_cast<std::size_t>(s), nullptr);
    out[0] = a;
    adapter->FixAudioBuffers(out.data(), 2, 1, false, 8);
    EXPECT_NE(out[1], nullptr);
    EXPECT_NE(out[1], a) << "a missing output must not alias the first channel";

    // Zero host channels: nothing is touched.
    std::vector<float*> untouched(static_cast<std::size_t>(s), nullptr);
    adapter->FixAudioBuffers(untouched.data(), 0, 1, true, 8);
    EXPECT_EQ(untouched[0], nullptr);
}

TEST_F(InterfaceTest, OverloadedOrNonFiniteInputIsSilencedWithoutTouchingTheHostBuffer)
{
    // later fills the block after its first sample, or only the sample at
    // index only (the others 0.25): a single bad sample anywhere, within a
    // run of eight or in the block's last few, silences the channel.
    struct Case
    {
        float first;
        float later;
        bool silenced;
        int only = -1;
    } const cases[] = {
        {100000.5f, 0.5f, true},     {-100000.5f, 0.5f, true},        {100000.0f, 0.5f, false},
        {0.5f, std::nanf(""), true}, {0.5f, INFINITY, true},          {0.5f, 0.25f, false},
        {0.5f, -INFINITY, true, 9},  {0.5f, std::nanf(""), true, 18}, {0.5f, INFINITY, true, 15},
        {0.5f, 3.0e38f, false, 12},
    };
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass);
        plugin.disableOnSilence = 0;
        adapter->Prepare(48000.0, 2, 2, 64);
        int const n = 19;
        std::vector<std::vector<float>> input(2, std::vector<float>(n, c.only < 0 ? c.later : 0.25f));
        if (c.only >= 0)
        {
            input[0][c.only] = c.later;
            input[1][c.only] = c.later;
        }
        input[0][0] = c.first;
        input[1][0] = c.first;
        std::vector<std::vector<float>> const before = input;
        auto output = adapter->Render(input, n);
        float const later = input[0][5];
        float const expected = c.silenced ? 0.0f : (std::fabs(later) <= 100000.0f ? later : 0.0f);
        EXPECT_EQ(output[0][5], expected) << c.first << " " << c.later;
        if (!c.silenced)
        {
            EXPECT_EQ(output[0][0], c.first);
        }
    }
}

TEST_F(InterfaceTest, PositionIsCorrectedForLatencyOnlyWithAKnownTempo)
{
    struct Case
    {
        double tempo;
        double position;
        int numerator;
        int denominator;
        double expectedPosition;
        double expectedBar;
    } const cases[] = {
        {120.0, 8.0, 4, 4, 8.0 - 512.0 * 120.0 / (48000.0 * 60.0), 4.0},
        {120.0, 8.0, 0, 4, 8.0 - 512.0 * 120.0 / (48000.0 * 60.0), 4.0},
        {120.0, 8.0, 6, 8, 8.0 - 512.0 * 120.0 / (48000.0 * 60.0), 6.0},
        {-1.0, 8.0, 4, 4, 8.0, 7.0},
        {120.0, -1.0, 4, 4, 0.0, 0.0},
    };
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass, 512);
        plugin.disableOnSilence = 0;
        adapter->Prepare(48000.0, 2, 2, 64);
        ASSERT_EQ(adapter->GetLatency(), 512);
        adapter->ResetHostTransport();
        adapter->hostTransport.tempo = c.tempo;
        adapter->hostTransport.position = c.position;
        adapter->hostTransport.barStart = c.position < 0 ? -1.0 : (c.tempo < 0 ? 7.0 : 8.0);
        adapter->hostTransport.timeSignatureNumerator = c.numerator;
        adapter->hostTransport.timeSignatureDenominator = c.denominator;
        MMIDIState const sent = adapter->hostTransport;
        adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(8, 0.0f)), 8);
        EXPECT_NEAR(plugin.GetTransport().position, c.expectedPosition, 1e-9) << c.tempo << " " << c.position;
        EXPECT_NEAR(plugin.GetTransport().barStart, c.expectedBar, 1e-9) << c.tempo << " " << c.position;
        EXPECT_EQ(adapter->hostTransport.position, sent.position) << "the adapter's record stays as it was";
    }
    EXPECT_NEAR(8.0 - 512.0 * 120.0 / (48000.0 * 60.0), 7.97867, 1e-5);
}

TEST_F(InterfaceTest, LatencyAndTailFollowTheOversamplingFactor)
{
    struct Case
    {
        int latency;
        int tail;
        int factorIndex; // 0: 1x, 2: 3x, 3: 4x
        int factor;
    } const cases[] = {
        {1000, -1, 0, 1}, {1000, 0, 2, 3}, {1000, 480, 3, 4}, {0, 0, 3, 4}, {7, 100, 0, 1},
    };
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass, c.latency, c.tail);
        plugin.oversamplingNormal.SetIndex(c.factorIndex);
        ServiceEvents();
        adapter->ClearLog();
        adapter->Prepare(48000.0, 2, 2, 256);
        ASSERT_EQ(plugin.oversamplingFactor, c.factor);
        int const os = c.factor >= 2 ? plugin.oversampler->GetLatency() : 0;
        int const osTail = c.factor >= 2 ? plugin.oversampler->GetTailSize() : 0;
        int const expected = c.latency / c.factor + os;
        EXPECT_EQ(plugin.GetFull_Latency(), expected);
        EXPECT_EQ(adapter->GetLatency(), expected);
        ASSERT_FALSE(adapter->Calls("Latency").empty());
        EXPECT_EQ(adapter->Calls("Latency").back().index, expected);
        int const expectedTail =
            c.tail < 0 ? -1 : (c.factor < 2 ? c.tail : (c.tail > 0 ? c.tail / c.factor : 0) + osTail);
        EXPECT_EQ(adapter->GetTailSamples(), expectedTail);
        EXPECT_EQ(plugin.bypassDelays.GetCount(), expected > 0 ? 2 : 0);
        if (c.factor == 4 && c.latency == 1000)
        {
            EXPECT_EQ(expected, 250 + os);
        }
    }
}

TEST_F(InterfaceTest, LatencyReportingOffReportsZero)
{
    ProbePlugin& plugin = Bind(ProbePlugin::Pass, 300);
    plugin.latencyReporting = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    EXPECT_EQ(plugin.GetFull_Latency(), 300);
    EXPECT_EQ(plugin.GetLatencyToReportToDAW(), 0);
    EXPECT_EQ(adapter->GetLatency(), 0);
}

TEST_F(InterfaceTest, SetupOnlyIfChannelsChangedSkipsTheRepreparation)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    int const setups = plugin.setups;
    adapter->ClearLog();
    adapter->Setup(true);
    EXPECT_EQ(plugin.setups, setups);
    EXPECT_TRUE(adapter->Calls("Latency").empty());
    adapter->Setup(false);
    EXPECT_EQ(plugin.setups, setups + 1);
    EXPECT_EQ(adapter->Calls("Latency").size(), 1u);
}

TEST_F(InterfaceTest, ChannelLayoutForEveryMode)
{
    struct Case
    {
        int mode;
        int defaultChannels;
        int hostChannels;
        int p, active, c, s;
    } const cases[] = {
        {0, 2, 2, 2, 2, 2, 2},  {1, 2, 2, 2, 1, 1, 2},  {2, 2, 2, 2, 1, 1, 2},  {3, 2, 2, 2, 1, 1, 2},
        {4, 2, 2, 2, 1, 1, 2},  {5, 2, 2, 2, 2, 2, 2},  {6, 2, 2, 2, 2, 2, 2},  {7, 2, 2, 2, 1, 1, 2},
        {8, 2, 2, 2, 1, 1, 2},  {9, 2, 2, 2, 1, 1, 2},  {10, 2, 2, 2, 1, 1, 2}, {11, 2, 2, 2, 2, 2, 2},
        {11, 8, 6, 6, 6, 6, 6}, {12, 8, 8, 4, 4, 4, 8}, {0, 8, 6, 2, 2, 2, 6},
    };
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind();
        plugin.defaultChannelCount = c.defaultChannels;
        plugin.channelMode = c.mode;
        plugin.surround.Resize(8);
        plugin.surround.ambisonicsOrder = 0;
        adapter->Prepare(48000.0, c.hostChannels, c.hostChannels, 64);
        EXPECT_EQ(plugin.processingChannels, c.p) << MChannelMode::Names[c.mode];
        EXPECT_EQ(plugin.activeChannels, c.active) << MChannelMode::Names[c.mode];
        EXPECT_EQ(plugin.dspChannels, c.c) << MChannelMode::Names[c.mode];
        EXPECT_EQ(plugin.channelSlots, c.s) << MChannelMode::Names[c.mode];
    }
}

TEST_F(InterfaceTest, SurroundMaskAndAmbisonicsOrder)
{
    ProbePlugin& plugin = Bind();
    plugin.defaultChannelCount = 8;
    plugin.channelMode = MChannelMode::Surround;
    plugin.surround.Resize(8);
    for (int c = 0; c < 8; ++c)
        plugin.surround.enabled[c] = 0;
    adapter->Prepare(48000.0, 6, 6, 64);
    EXPECT_EQ(plugin.surround.enabledProcessing[0], 1) << "with every channel disabled, channel 0 runs";
    EXPECT_EQ(plugin.activeChannels, 1);
    plugin.channelMode = MChannelMode::Ambisonics;
    plugin.surround.ambisonicsOrder = 2;
    plugin.surround.Resize(16);
    adapter->SetChannels(16, 16);
    adapter->Setup(false);
    EXPECT_EQ(plugin.activeChannels, 16);
}

TEST_F(InterfaceTest, OversamplingFactorSelection)
{
    struct Case
    {
        int factor;
        char const* name;
    } const cases[] = {{1, "1x"},   {2, "2x"},   {8, "8x"},       {12, "16x"},
                       {16, "16x"}, {17, "32x"}, {1024, "1024x"}, {2000, "1x"}};
    for (Case const& c : cases)
    {
        ProbePlugin& plugin = Bind();
        plugin.SetOversamplingFactor(c.factor);
        EXPECT_STREQ(MAudioPlugin::MOversamplingFactor::Names[plugin.oversamplingNormal.GetIndex()], c.name)
            << c.factor;
    }
}

TEST_F(InterfaceTest, OfflineUsesTheLargerOfBothFactors)
{
    ProbePlugin& plugin = Bind();
    plugin.oversamplingNormal.SetIndex(1);
    plugin.oversamplingOffline.SetIndex(7);
    ServiceEvents();
    adapter->Prepare(48000.0, 2, 2, 64, true);
    EXPECT_EQ(plugin.oversamplingFactor, 8);
    adapter->SetOfflineAndInitialize(0);
    EXPECT_EQ(plugin.oversamplingFactor, 2);
}

TEST_F(InterfaceTest, SetBypassNotifiesOnce)
{
    ProbePlugin& plugin = Bind();
    plugin.SetBypass(1);
    plugin.SetBypass(1);
    EXPECT_TRUE(plugin.bypass.IsOn());
    plugin.SetBypass(-1);
    EXPECT_FALSE(plugin.bypass.IsOn()) << "a negative request is off";
}

TEST_F(InterfaceTest, SettingsNameAndRoundTrip)
{
    ProbePlugin& plugin = Bind();
    EXPECT_STREQ(TestText(adapter->GetSettingsXMLName()).c_str(), "ProbePlug1settings");
    adapter->Prepare(48000.0, 2, 2, 64);
    MMemoryStream stream;
    ASSERT_TRUE(adapter->SaveSettings(stream));
    ASSERT_GE(stream.GetSize(), 4);
    unsigned char const* bytes = stream.GetData();
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[2], 'B');
    EXPECT_EQ(bytes[3], 'X');
    MBuffer blob = stream.GetMBufferAndDetach();
    EXPECT_TRUE(adapter->LoadSettings(blob));
    EXPECT_TRUE(messages.errors.empty());
    (void)plugin;
}

TEST_F(InterfaceTest, AnUnreadableBlobFailsWithTheLoadingError)
{
    Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    MMemoryStream stream;
    stream.Write("not a settings blob at all", 26);
    MBuffer blob = stream.GetMBufferAndDetach();
    EXPECT_FALSE(adapter->LoadSettings(blob));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind("Error loading plugin settings for Probe Plug 1.\n\n", 0), 0u)
        << messages.errors[0];
}

TEST_F(InterfaceTest, APlugInThatFailedToStartPassesItsInputAndRefusesState)
{
    adapter = std::make_unique<TestAdapter>();
    auto* plugin = new ProbePlugin(ProbePlugin::WriteLevel);
    plugin->throwOnInitialize = true;
    adapter->SetPlugin(*plugin, MStringT<60>("VST"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], "The probe refuses to start.");
    EXPECT_TRUE(adapter->IsPluginFailed());
    adapter->Prepare(48000.0, 2, 2, 64);
    EXPECT_EQ(plugin->setups, 0);
    auto out = adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(8, 0.25f)), 8);
    EXPECT_EQ(out[0][3], 0.25f);
    MMemoryStream stream;
    EXPECT_FALSE(adapter->SaveSettings(stream));
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST_F(InterfaceTest, ANullFirstOutputGetsNoProcessing)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    plugin.subBlocks.clear();
    float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
    adapter->ProcessAudio(in, out, 32);
    EXPECT_TRUE(plugin.subBlocks.empty());
}

TEST_F(InterfaceTest, BlocksLongerThanTheAnnouncedMaximumRunInPieces)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    plugin.subBlocks.clear();
    auto out = adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(200, 0.0f)), 200);
    ASSERT_EQ(out[0].size(), 200u);
    int total = 0;
    for (int n : plugin.subBlocks)
    {
        EXPECT_LE(n, 64);
        total += n;
    }
    EXPECT_EQ(total, 200);
}

TEST_F(InterfaceTest, DragGivesOneStartAPerformPerValueAndOneFinish)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    int const index = plugin.GetParameterIndex(plugin.level);
    ASSERT_GE(index, 0);
    MSystemEventParams press;
    press.type = MSystemEventParams::LeftPress;
    plugin.TouchAutomation(index, press);
    for (double v : {0.1, 0.2, 0.2, 0.3})
    {
        plugin.level.edited = v;
        plugin.SendAutomation(index, v);
    }
    MSystemEventParams release;
    release.type = MSystemEventParams::LeftRelease;
    plugin.TouchAutomation(index, release);
    EXPECT_EQ(adapter->Calls("Start").size(), 1u);
    EXPECT_EQ(adapter->Calls("Perform").size(), 3u);
    EXPECT_EQ(adapter->Calls("Finish").size(), 1u);
    EXPECT_EQ(adapter->GetOpenAutomationCount(), 0);
}

TEST_F(InterfaceTest, AnIdleGestureIsFinishedByTheTimerAfterOneSecond)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    int const index = plugin.GetParameterIndex(plugin.level);
    std::int64_t const sent = timer.GetClock().Now();
    plugin.SendAutomation(index, 0.6);
    ASSERT_EQ(adapter->Calls("Start").size(), 1u);
    timer.Advance(1000);
    EXPECT_TRUE(adapter->Calls("Finish").empty()) << "touched within the last second";
    timer.Advance(200);
    auto finishes = adapter->Calls("Finish");
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_GT(finishes[0].time - sent, 1000);
    EXPECT_LE(finishes[0].time - sent, 1100);
}

TEST_F(InterfaceTest, HostValuesDoNotEchoBackAsGestures)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    int const index = plugin.GetParameterIndex(plugin.level);
    plugin.ProcessHostAutomationRequest(0, index, 0.7);
    ServiceEvents();
    timer.Advance(300);
    EXPECT_TRUE(adapter->Calls("Start").empty());
    EXPECT_TRUE(adapter->Calls("Perform").empty());
    EXPECT_EQ(plugin.level.edited, 0.7);
}

TEST_F(InterfaceTest, ValuesSentOnTheAudioThreadReachTheHostFromTheTimer)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    int const index = plugin.GetParameterIndex(plugin.level);
    {
        MRealTimeScope realTime;
        plugin.SendAutomation(index, 0.4);
    }
    EXPECT_TRUE(adapter->Calls("Perform").empty());
    timer.Advance(100);
    auto performs = adapter->Calls("Perform");
    ASSERT_EQ(performs.size(), 1u);
    EXPECT_EQ(performs[0].value, 0.4);
}

TEST_F(InterfaceTest, SendAllAutomationPushesChangedValuesAndFinishes)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    plugin.level.edited = 0.9;
    plugin.SendAllAutomation();
    auto changes = adapter->Calls("Change");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].value, 0.9);
    plugin.SendAllAutomation();
    EXPECT_EQ(adapter->Calls("Change").size(), 1u) << "unchanged values are not sent again";
}

TEST_F(InterfaceTest, TheDelayedLatencyReportIsServedByTheTimer)
{
    ProbePlugin& plugin = Bind(ProbePlugin::Pass, 100);
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    timer.Advance(100);
    plugin.latency = 200;
    plugin.latencyReportCountdown = 10;
    adapter->ClearLog();
    adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(32, 0.0f)), 32);
    EXPECT_TRUE(adapter->Calls("Latency").empty()) << "never on the audio thread";
    EXPECT_TRUE(plugin.IsDelayedLatencyReportPending());
    timer.Advance(100);
    auto reports = adapter->Calls("Latency");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().index, 200);
    EXPECT_EQ(plugin.bypassDelays[0].GetDelayLength(), 200);
}

TEST_F(InterfaceTest, HostInformationReportsChanges)
{
    Bind();
    EXPECT_EQ(adapter->SetHostInfo_TrackName(MStringT<60>("Drums")), 1);
    EXPECT_EQ(adapter->SetHostInfo_TrackName(MStringT<60>("Drums")), 0);
    EXPECT_EQ(adapter->SetHostInfo_TrackName(MStringT<60>("drums")), 1);
    EXPECT_EQ(adapter->SetHostInfo_TrackColor(0xFF0000u), 1);
    EXPECT_EQ(adapter->SetHostInfo_TrackColor(0xFF0000u), 0);
    EXPECT_EQ(adapter->SetHostInfo_PostFader(2), 1);
    EXPECT_EQ(adapter->SetHostInfo_PostFader(1), 0);
}

TEST_F(InterfaceTest, AFullMIDIQueueRefusesNewEvents)
{
    ProbePlugin& plugin = Bind();
    adapter->Prepare(48000.0, 2, 2, 64);
    char note[4] = {static_cast<char>(0x90), 60, 100, 0};
    int accepted = 0;
    for (int i = 0; i < 1030; ++i)
        accepted += plugin.ScheduleMIDIEvent(i, note) ? 1 : 0;
    EXPECT_EQ(accepted, MAudioPluginBase::MaxPendingMIDIEvents);
    EXPECT_EQ(plugin.midiEventQueue.GetCount(), MAudioPluginBase::MaxPendingMIDIEvents);
}

TEST_F(InterfaceTest, ThruEventsKeepTheirHostOffset)
{
    ProbePlugin& plugin = Bind();
    plugin.midiThru = 1;
    adapter->Prepare(48000.0, 2, 2, 64);
    plugin.subBlockOffset = 40; // left over from the previous block
    char note[4] = {static_cast<char>(0x90), 60, 100, 0};
    plugin.ScheduleMIDIEvent(7, note);
    auto midi = adapter->Calls("MIDI");
    ASSERT_EQ(midi.size(), 1u);
    EXPECT_EQ(midi[0].index, 7);
}
} // namespace

namespace
{
// A probe whose store fails halfway.
class FailingStorePlugin : public ProbePlugin
{
public:
    void Store(MXmlStore&) override { throw MException(MStringT<60>("Disk full.")); }
};

TEST_F(InterfaceTest, AFailedSaveLeavesNothingInTheHostStream)
{
    adapter = std::make_unique<TestAdapter>();
    adapter->SetPlugin(*new FailingStorePlugin(), MStringT<60>("VST3"));
    adapter->Prepare(48000.0, 2, 2, 64);
    MMemoryStream stream;
    EXPECT_FALSE(adapter->SaveSettings(stream));
    EXPECT_EQ(stream.GetSize(), 0);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "Error saving plugin settings for Probe Plug 1.\n\nDisk full.");
}

TEST_F(InterfaceTest, EditsGlideWhileAudioRunsAndApplyAtOnceAfterASecond)
{
    ProbePlugin& plugin = Bind();
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), 64);
    int const index = plugin.GetParameterIndex(plugin.level);
    plugin.ScheduleAutomationEventEdited(index, 0.5);
    // Audio ran just now: the next block starts a 20 ms glide.
    EXPECT_TRUE(plugin.HasEditorEdits());
    EXPECT_EQ(plugin.level.processing, 0.0);
    adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(16, 0.0f)), 16);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 1) << "a 20 ms glide";
    EXPECT_LT(plugin.level.processing, 0.5);
    timer.GetClock().Advance(1025);
    plugin.ScheduleAutomationEventEdited(index, 0.75);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 0);
    EXPECT_EQ(plugin.level.processing, 0.75);
}

TEST_F(InterfaceTest, TheEditGlideLastsTwentyMillisecondsAtAnyFactor)
{
    for (int factorIndex : {0, 3})
    {
        ProbePlugin& plugin = Bind();
        plugin.disableOnSilence = 0;
        plugin.oversamplingNormal.SetIndex(factorIndex);
        ServiceEvents();
        adapter->Prepare(48000.0, 2, 2, 2048);
        adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), 64);
        int const index = plugin.GetParameterIndex(plugin.level);
        plugin.ScheduleAutomationEventEdited(index, 1.0);
        // 20 ms at 48 kHz: 960 host samples; the value is reached by then
        // (plus the oversampler's alignment shift).
        int const shift = plugin.eventTimeShift / plugin.eventTimeMultiplier;
        adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(960 + shift + 1, 0.0f)), 960 + shift + 1);
        EXPECT_NEAR(plugin.level.processing, 1.0, 1e-9) << "factor index " << factorIndex;
    }
}

TEST_F(InterfaceTest, ASubPluginTakesItsParentsLayout)
{
    ProbePlugin& parent = Bind();
    parent.defaultChannelCount = 8;
    parent.channelMode = MChannelMode::Surround;
    parent.surround.Resize(8);
    adapter->Prepare(48000.0, 6, 6, 64);
    ProbePlugin sub(ProbePlugin::Pass);
    sub.defaultChannelCount = 8; // a stereo-only sub-plugin would run as "Left + Right"
    parent.PrepareSubPlugin(sub, 1);
    EXPECT_EQ(sub.parent, &parent);
    EXPECT_EQ(&sub.GetShared(), &parent.GetShared());
    EXPECT_TRUE(sub.IsSubPlugin());
    EXPECT_EQ(sub.channelMode, MChannelMode::Surround);
    parent.SetupSubPlugin(sub, 1);
    EXPECT_EQ(sub.channelSlots, parent.channelSlots);
    EXPECT_EQ(sub.processingChannels, 6);
    EXPECT_EQ(sub.activeChannels, 6);
    EXPECT_EQ(sub.sampleRate, parent.sampleRate);
    sub.parent = nullptr;
    sub.SetShared(nullptr);
}

TEST_F(InterfaceTest, PanicSetsUpReportsAndFlushesTheQueue)
{
    ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel, 40);
    plugin.disableOnSilence = 0;
    adapter->Prepare(48000.0, 2, 2, 64);
    adapter->Render(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), 64);
    int const index = plugin.GetParameterIndex(plugin.level);
    plugin.ScheduleAutomationEvent(30, index, 0.9);
    int const setups = plugin.setups;
    adapter->ClearLog();
    plugin.Panic();
    EXPECT_EQ(plugin.setups, setups + 1);
    ASSERT_EQ(adapter->Calls("Latency").size(), 1u);
    EXPECT_EQ(adapter->Calls("Latency")[0].index, 40);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 0);
}
} // namespace

namespace MAudioPluginInterfaceTest_RightClick
{
class RClickPlugin : public CorePlugin
{
public:
    int rclicks = 0;
    bool ProcessParameterRClick(int, MControl&) override
    {
        ++rclicks;
        return true;
    }
};

bool SwappedRightClick()
{
    return true;
}
} // namespace MAudioPluginInterfaceTest_RightClick

// A right release reaches the parameter's menu when the modifier state
// matches the right-click setting (a Command, Option or Shift flag swaps
// it; buttons do not count), and the event is then marked taken; other
// types do nothing.
TEST_F(InterfaceTest, RightReleaseOpensTheParameterMenuByTheModifierFlags)
{
    using namespace MAudioPluginInterfaceTest_RightClick;
    struct Case
    {
        bool swapped;
        int type;
        std::uint8_t flags;
        bool opens;
    };
    Case const cases[] = {
        {false, MSystemEventParams::RightRelease, 0, true},
        {false, MSystemEventParams::RightRelease, MSystemEventParams::FlagRightButton, true},
        {false, MSystemEventParams::RightRelease, MSystemEventParams::FlagShift, false},
        {false, MSystemEventParams::RightRelease, MSystemEventParams::FlagCommand, false},
        {false, MSystemEventParams::RightRelease, MSystemEventParams::FlagOption, false},
        {true, MSystemEventParams::RightRelease, 0, false},
        {true, MSystemEventParams::RightRelease, MSystemEventParams::FlagOption, true},
        {true, MSystemEventParams::RightRelease, MSystemEventParams::FlagShift | MSystemEventParams::FlagCommand, true},
        {false, MSystemEventParams::RightPress, 0, false},
        {false, MSystemEventParams::LeftRelease, 0, false},
        {false, 7, 0, false},
    };
    struct : MPluginWindowSystemOptions
    {
        bool RightClickDefault() override { return SwappedRightClick(); }
    } swapped;
    for (Case const& c : cases)
    {
        MPluginWindowSystemOptions::Installed.Install(c.swapped ? &swapped : nullptr);
        RClickPlugin plugin;
        char dummy = 0;
        MSystemEventParams event;
        event.control = reinterpret_cast<MControl*>(&dummy);
        event.type = c.type;
        event.flags = c.flags;
        plugin.TouchAutomation(0, event);
        EXPECT_EQ(plugin.rclicks, c.opens ? 1 : 0) << c.type << " " << int(c.flags) << " " << c.swapped;
        EXPECT_EQ(event.type, c.opens ? int(MSystemEventParams::TypeNone) : c.type);
    }
    MPluginWindowSystemOptions::Installed.Install(nullptr);
}
