/*
 * Plays the host towards an AAX adapter and checks what reaches the plug-in and what comes back.
 * Start makes an adapter through the creation procedure, initialises it with recording host
 * objects and has its address written into the private block. Block then hands that private block,
 * the audio buffers and the MIDI nodes to the process procedure in one context. Formats, rate and
 * plug-in settings must therefore be set before Start, while transport and MIDI may change between
 * blocks. Parameters are named by text: the decimal index that IndexOf finds, or "MasterBypassID".
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../HostTestSupport.h"
#include "../testplugin/MHostTestPlugin.h"
#include "support/realtime/MAllocationTrap.h"
#include "AAX_Recording.h"
#include "aax/MAAXEntry.h"
#include "core/MAudioPlugin.h"

namespace
{
// A chunk record with room for size data bytes.
struct ChunkRecord
{
    // The extra byte lies behind the data, and everything starts as zero, so bytes that a call
    // leaves alone stay 0.
    explicit ChunkRecord(std::size_t size) : bytes(offsetof(AAX_SPlugInChunk, fData) + size + 1, 0)
    {
        // An impossible size as a mark: if it is still -7 after GetChunk, the record was not
        // touched. A record filled by hand must set its own fSize before SetChunk.
        Get().fSize = -7;
    }
    AAX_SPlugInChunk& Get() { return *reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()); }
    std::vector<unsigned char> bytes;
};

// MHostTestPlugin::Next is shared by all instances and is read when one is created, so a test
// changes it before Start. The recording objects are plain members and keep what they recorded
// until the test clears it.
class AAXAdapter : public HostTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and taken down last, so the adapter and the settings live
        // entirely within its set-up.
        HostTest::SetUp();
        MHostTestPlugin::Next = MHostTestPlugin::Settings{};
    }
    void TearDown() override
    {
        // The adapter goes while the recording objects it was initialised with still exist. From
        // here on plugin and the address in privateBlock are stale.
        adapter.reset();
        // Settings changed by one test, such as echoSideChain, must not leak into the next.
        MHostTestPlugin::Next = MHostTestPlugin::Settings{};
        HostTest::TearDown();
    }

    // Creates the instance through the creation procedure and initialises it.
    void Start()
    {
        // The unique_ptr takes ownership of the new instance. Calling Start again replaces the
        // adapter, and plugin is then fetched anew.
        adapter.reset(static_cast<MAudioPluginAAXAdapter*>(MAAXCreateInstance()));
        ASSERT_NE(nullptr, adapter);
        plugin = static_cast<MHostTestPlugin*>(adapter->GetPlugin());
        ASSERT_EQ(AAX_SUCCESS, adapter->Initialize(&controller, &transport, &automation));
        // Must come before the first Block, because the process procedure receives the adapter's
        // address only through this block.
        adapter->ResetFieldData(MAAXFieldPrivateData, privateBlock, sizeof privateBlock);
    }

    // Gives the position in the automation list, which is also the parameter's identifier once
    // turned into text. A parameter not in the list gives -1, and "-1" names no parameter.
    int IndexOf(MParameter* parameter)
    {
        for (int i = 0; i < plugin->GetAutomationCount(); ++i)
            if (plugin->GetAutomaton(i).parameter == parameter)
                return i;
        return -1;
    }

    // One block through the process procedure.
    void Block(int samples, float** inputs, float** outputs, std::int32_t sideChain = 1)
    {
        std::int32_t length = samples;
        // The context stores the addresses of length and sideChain, which are local here, so it is
        // valid only during this call and is filled afresh for each block.
        context = MAAXContext{inputs, &sideChain, outputs, &length, nullptr, &midiIn, &midiOut, privateBlock};
        void* const instances[] = {&context};
        // The procedure takes a range of context pointers, first and one past the last; here the
        // range holds a single instance.
        MAAXProcessCallback(instances, instances + 1);
    }

    AAX_CRecordingController controller;
    AAX_CRecordingTransport transport;
    AAX_CRecordingAutomation automation;
    AAX_CRecordingMIDINode midiIn;
    AAX_CRecordingMIDINode midiOut;
    // Room for exactly one 64-bit pointer, aligned for it.
    alignas(8) unsigned char privateBlock[8] = {};
    MAAXContext context{};
    std::unique_ptr<MAudioPluginAAXAdapter> adapter;
    // Borrowed from the adapter, never deleted here; null until Start has run.
    MHostTestPlugin* plugin = nullptr;
};
} // namespace

TEST_F(AAXAdapter, InitialisationTakesTheHostsRateFormatsAndTellsTheLatencyOnce)
{
    controller.sampleRate = 96000.0f;
    controller.inputFormat = AAX_eStemFormat_Mono;
    controller.outputFormat = AAX_eStemFormat_Stereo;
    Start();
    EXPECT_EQ(96000.0, plugin->sampleRate);
    EXPECT_EQ(1, adapter->GetInputChannels());
    EXPECT_EQ(2, adapter->GetOutputChannels());
    // Told by every set-up from initialisation on, never during construction.
    ASSERT_FALSE(controller.latencies.empty());
    // Set-up may report more than once, so the number of reports is left open and only the value
    // is fixed.
    for (std::int32_t latency : controller.latencies)
        EXPECT_EQ(64, latency);
    // Kept so that the later ReportLatency can be shown to add exactly one entry.
    std::size_t const told = controller.latencies.size();
    EXPECT_EQ("ProTools", HostText(adapter->hostApplicationName));
    EXPECT_EQ("AAX", HostText(adapter->GetHostTag()));
    // The private block holds the adapter's own address.
    MAudioPluginAAXAdapter* stored = nullptr;
    std::memcpy(&stored, privateBlock, sizeof stored);
    EXPECT_EQ(adapter.get(), stored);
    // A field other than the private data must be left as it was; a write of the address would
    // change the last byte from 8.
    unsigned char other[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    adapter->ResetFieldData(MAAXFieldBypassPacket, other, sizeof other);
    EXPECT_EQ(8, other[7]);
    // Latency reports reach the host from now on.
    adapter->ReportLatency(100);
    ASSERT_EQ(told + 1, controller.latencies.size());
    EXPECT_EQ(100, controller.latencies.back());

    // A format the host leaves unset gives 0 channels.
    AAX_CRecordingController unset;
    // Only the input is unset. The output format keeps the recorder's default, which gives the 2
    // channels below.
    unset.inputSet = false;
    std::unique_ptr<MAudioPluginAAXAdapter> second(static_cast<MAudioPluginAAXAdapter*>(MAAXCreateInstance()));
    ASSERT_EQ(AAX_SUCCESS, second->Initialize(&unset, &transport, &automation));
    EXPECT_EQ(0, second->GetInputChannels());
    EXPECT_EQ(2, second->GetOutputChannels());
}

// The settings chunk is served in two steps: GetChunkSize makes the blob and keeps it, GetChunk
// delivers the kept blob and drops it. The size the host allocated for is thus the size it gets,
// even if a parameter changes between the two calls.
TEST_F(AAXAdapter, ChunksServeTheSettingsBlobOnlyAsReported)
{
    Start();
    std::int32_t count = 0;
    ASSERT_EQ(AAX_SUCCESS, adapter->GetNumberOfChunks(&count));
    EXPECT_EQ(2, count);
    struct IndexCase
    {
        std::int32_t index;
        AAX_CTypeID id;
        AAX_Result result;
    };
    for (IndexCase const c :
         {IndexCase{0, AAX_CEffectParameters::ParameterChunkID, AAX_SUCCESS},
          IndexCase{1, AAX_FourCharCode("Quil"), AAX_SUCCESS}, IndexCase{2, 0, AAX_ERROR_INVALID_CHUNK_INDEX}})
    {
        // Preset to a value that no case expects, so the 0 for index 2 shows that a failed call
        // also writes the identifier.
        AAX_CTypeID id = 99;
        EXPECT_EQ(c.result, adapter->GetChunkIDFromIndex(c.index, &id)) << c.index;
        EXPECT_EQ(c.id, id) << c.index;
    }
    // The same code as "Quil" above, first letter in the highest byte: Q is 0x51, u 0x75, i 0x69,
    // l 0x6C.
    EXPECT_EQ(0x5175696Cu, MAudioPluginAAXAdapter::SettingsChunkID);

    // No size query: nothing is written into a record of unknown size.
    ChunkRecord unasked(16);
    EXPECT_EQ(AAX_ERROR_NULL_OBJECT, adapter->GetChunk(MAudioPluginAAXAdapter::SettingsChunkID, &unasked.Get()));
    EXPECT_EQ(-7, unasked.Get().fSize);

    // Two size queries: the second size is the one delivered.
    std::uint32_t first = 0;
    std::uint32_t size = 0;
    ASSERT_EQ(AAX_SUCCESS, adapter->GetChunkSize(MAudioPluginAAXAdapter::SettingsChunkID, &first));
    // The edit falls between the two queries, so the blobs differ. The 0.9 found in the other
    // instance further down proves that the second one was delivered.
    plugin->mix.SetParameterEdited(0.9);
    ASSERT_EQ(AAX_SUCCESS, adapter->GetChunkSize(MAudioPluginAAXAdapter::SettingsChunkID, &size));
    ChunkRecord chunk(size);
    ASSERT_EQ(AAX_SUCCESS, adapter->GetChunk(MAudioPluginAAXAdapter::SettingsChunkID, &chunk.Get()));
    EXPECT_EQ(static_cast<std::int32_t>(size), chunk.Get().fSize);
    // The cache is used once.
    ChunkRecord again(size);
    // The record has the right size, so the refusal comes from the missing size query alone.
    EXPECT_EQ(AAX_ERROR_NULL_OBJECT, adapter->GetChunk(MAudioPluginAAXAdapter::SettingsChunkID, &again.Get()));

    // The blob loads into another instance, which then saves the same bytes.
    std::unique_ptr<MAudioPluginAAXAdapter> other(static_cast<MAudioPluginAAXAdapter*>(MAAXCreateInstance()));
    ASSERT_EQ(AAX_SUCCESS, other->Initialize(&controller, &transport, &automation));
    EXPECT_EQ(AAX_SUCCESS, other->SetChunk(MAudioPluginAAXAdapter::SettingsChunkID, &chunk.Get()));
    EXPECT_DOUBLE_EQ(0.9, static_cast<MHostTestPlugin*>(other->GetPlugin())->mix.GetParameterEdited());
    std::uint32_t otherSize = 0;
    ASSERT_EQ(AAX_SUCCESS, other->GetChunkSize(MAudioPluginAAXAdapter::SettingsChunkID, &otherSize));
    ChunkRecord copy(otherSize);
    ASSERT_EQ(AAX_SUCCESS, other->GetChunk(MAudioPluginAAXAdapter::SettingsChunkID, &copy.Get()));
    // The first 56 bytes are left out of the comparison. Each side uses its own reported size, so
    // a different length fails as well as different content.
    EXPECT_EQ(std::vector<unsigned char>(chunk.bytes.begin() + 56, chunk.bytes.begin() + 56 + size),
              std::vector<unsigned char>(copy.bytes.begin() + 56, copy.bytes.begin() + 56 + otherSize));

    // A foreign blob is refused.
    std::mt19937 random(11);
    // The fixed seed gives the same 200 bytes in every run. The size field is correct, so it is
    // the content that gets the blob refused.
    ChunkRecord foreign(200);
    foreign.Get().fSize = 200;
    for (int i = 0; i < 200; ++i)
        foreign.Get().fData[i] = static_cast<char>(random());
    EXPECT_EQ(AAX_ERROR_INCORRECT_CHUNK_SIZE,
              adapter->SetChunk(MAudioPluginAAXAdapter::SettingsChunkID, &foreign.Get()));
}

TEST_F(AAXAdapter, NotificationsReachThePlugInAndTheBase)
{
    Start();
    AAX_CString name("Vox \xE9");
    EXPECT_EQ(AAX_SUCCESS, adapter->NotificationReceived(AAX_eNotificationEvent_TrackNameChanged, &name, 0));
    // Four plain characters and the byte 0xE9 make 5. That byte must become one character of the
    // same code; taken as UTF-8 it would be an incomplete sequence.
    ASSERT_EQ(5, plugin->hostTrackName.GetLength());
    EXPECT_EQ(0xE9, static_cast<int>(plugin->hostTrackName[4]));
    EXPECT_EQ(AAX_SUCCESS, adapter->NotificationReceived(AAX_eNotificationEvent_EnterOfflineState, nullptr, 0));
    EXPECT_TRUE(plugin->IsOffline());
    EXPECT_EQ(AAX_SUCCESS, adapter->NotificationReceived(AAX_eNotificationEvent_ExitOfflineState, nullptr, 0));
    EXPECT_FALSE(plugin->IsOffline());
    // An event the adapter has no use for is still answered with success.
    EXPECT_EQ(AAX_SUCCESS, adapter->NotificationReceived(AAX_FourCharCode("Else"), nullptr, 0));
}

TEST_F(AAXAdapter, ParametersAreRegisteredByIndexBehindTheMasterBypass)
{
    Start();
    std::int32_t count = 0;
    adapter->GetNumberOfParameters(&count);
    ASSERT_EQ(plugin->GetParameterCount() + 1, count);
    AAX_CString id;
    adapter->GetParameterIDFromIndex(0, &id);
    EXPECT_STREQ("MasterBypassID", id.Get());
    std::int32_t steps = 0;
    adapter->GetParameterNumberOfSteps("MasterBypassID", &steps);
    EXPECT_EQ(2, steps);
    for (int i = 0; i < plugin->GetParameterCount(); ++i)
    {
        // Host index and identifier differ by one: index 0 is the master bypass, so host index 1
        // carries the identifier "0".
        adapter->GetParameterIDFromIndex(i + 1, &id);
        EXPECT_EQ(std::to_string(i), id.Get());
        bool automatable = false;
        adapter->GetParameterIsAutomatable(id.Get(), &automatable);
        EXPECT_TRUE(automatable);
    }
    int const shape = IndexOf(&plugin->shape);
    ASSERT_GE(shape, 0);
    // The identifier is the plug-in's own index, without the shift by one that the host index has.
    adapter->GetParameterNumberOfSteps(std::to_string(shape).c_str(), &steps);
    EXPECT_EQ(plugin->shape.GetParameterValueCount(), steps);
}

TEST_F(AAXAdapter, HostChangesAreClampedAndReachThePlugInByIndex)
{
    Start();
    std::string const mix = std::to_string(IndexOf(&plugin->mix));
    float in[64] = {};
    float out[2][64] = {};
    float* ins[3] = {in, in, in};
    float* outs[2] = {out[0], out[1]};
    struct Case
    {
        char const* what;
        bool relative;
        double start;
        double change;
        double expected;
    };
    Case const cases[] = {
        {"above one", false, 0.5, 1.3, 1.0},
        {"below zero", false, 0.5, -0.4, 0.0},
        {"relative below zero", true, 0.1, -0.25, 0.0},
        {"relative", true, 0.25, 0.5, 0.75},
    };
    for (Case const& c : cases)
    {
        // Relative cases count from here: 0.25 + 0.5 gives 0.75, and 0.1 - 0.25 gives -0.15, which
        // is clamped to 0. Absolute cases must ignore it.
        plugin->mix.SetParameterEdited(c.start);
        if (c.relative)
            EXPECT_EQ(AAX_SUCCESS, adapter->SetParameterNormalizedRelative(mix.c_str(), c.change)) << c.what;
        else
            EXPECT_EQ(AAX_SUCCESS, adapter->SetParameterNormalizedValue(mix.c_str(), c.change)) << c.what;
        // A block runs between the change and the reading, so the value checked is the one that
        // holds after processing.
        Block(64, ins, outs);
        double value = -1.0;
        adapter->GetParameterNormalizedValue(mix.c_str(), &value);
        EXPECT_DOUBLE_EQ(c.expected, value) << c.what;
    }
    // The default is the parameter's own, not its current value.
    double fallback = -1.0;
    adapter->GetParameterDefaultNormalizedValue(mix.c_str(), &fallback);
    EXPECT_DOUBLE_EQ(plugin->mix.GetParameterDefaultValue(), fallback);
    // Identifiers that are not plain decimal numbers in range name no parameter.
    plugin->mix.SetParameterEdited(0.5);
    // "1x", "+0" and " 0" would pass a lenient number parser and could hit a real parameter;
    // 99999999999 does not fit 32 bits. Reading such a name must overwrite v with 0.
    for (char const* bad : {"abc", "", "1x", "-1", "+0", "99999999999", " 0"})
    {
        adapter->SetParameterNormalizedValue(bad, 0.9);
        double v = -1.0;
        adapter->GetParameterNormalizedValue(bad, &v);
        EXPECT_EQ(0.0, v) << bad;
    }
    Block(64, ins, outs);
    // None of the refused names may have moved the parameter, not even once a block has run.
    EXPECT_DOUBLE_EQ(0.5, plugin->mix.GetParameterEdited());
    // The bypass.
    EXPECT_EQ(AAX_SUCCESS, adapter->SetParameterNormalizedValue("MasterBypassID", 0.7));
    EXPECT_TRUE(plugin->bypass.IsOn());
}

TEST_F(AAXAdapter, BypassTextsNamesAndShortenedNamesFitTheirLengths)
{
    Start();
    struct TextCase
    {
        double value;
        std::int32_t maxChars;
        char const* text;
    };
    // The switch point belongs to the on side: 0.5 already reads "Bypassed". That word has 8
    // letters, so with room for 7 the short form is used instead of a cut.
    for (TextCase const c : {TextCase{0.0, 8, "Off"}, TextCase{0.5, 8, "Bypassed"}, TextCase{1.0, 7, "Byp"}})
    {
        AAX_CString text;
        adapter->GetParameterStringFromValue("MasterBypassID", c.value, &text, c.maxChars);
        EXPECT_STREQ(c.text, text.Get()) << c.value;
    }
    struct NameCase
    {
        std::int32_t maxChars;
        char const* name;
    };
    // The longest form that fits is chosen, from lengths 13, 8, 6 and 4. Room for 12 thus falls
    // back to the 8 letters of "Mast Byp", and room for 5 to "MByp".
    for (NameCase const c : {NameCase{13, "Master Bypass"}, NameCase{12, "Mast Byp"}, NameCase{8, "Mast Byp"},
                             NameCase{7, "MstByp"}, NameCase{6, "MstByp"}, NameCase{5, "MByp"}})
    {
        AAX_CString name;
        adapter->GetParameterNameOfLength("MasterBypassID", &name, c.maxChars);
        EXPECT_STREQ(c.name, name.Get()) << c.maxChars;
    }
    AAX_CString name;
    adapter->GetParameterName("MasterBypassID", &name);
    EXPECT_STREQ("Master Bypass", name.Get());
    // Plug-in parameters: the host identifier text, shortened.
    for (int i = 0; i < plugin->GetParameterCount(); ++i)
    {
        std::string const id = std::to_string(i);
        AAX_CString full;
        AAX_CString shortened;
        adapter->GetParameterName(id.c_str(), &full);
        adapter->GetParameterNameOfLength(id.c_str(), &shortened, 4);
        EXPECT_EQ(HostText(plugin->GetParameterIDForHost(i, 0).GetSmartShortened(32)), full.Get());
        EXPECT_EQ(HostText(plugin->GetParameterIDForHost(i, 0).GetSmartShortened(4)), shortened.Get());
        EXPECT_LE(std::strlen(shortened.Get()), 4u);
    }
    AAX_CString value;
    std::string const mix = std::to_string(IndexOf(&plugin->mix));
    // Value texts are simply cut after 3 characters, unlike names, which are shortened by
    // GetSmartShortened.
    adapter->GetParameterStringFromValue(mix.c_str(), 0.25, &value, 3);
    EXPECT_EQ(HostText(plugin->mix.GetParameterValueTextFrom01(0.25)).substr(0, 3), value.Get());
}

TEST_F(AAXAdapter, TheLockHeldElsewhereGivesEmptyAnswersWithoutWaiting)
{
    Start();
    std::string const mix = std::to_string(IndexOf(&plugin->mix));
    // Hand-over between the threads: 1 means the holder has the lock, 2 means the questions have
    // been asked and it may let go.
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            plugin->GetParameterAccessSynchronizer().Enter(true);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            plugin->GetParameterAccessSynchronizer().Exit();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    // Both answers are preset to something else, so 0 and the empty text must come from the calls.
    // If either call waited for the lock, the test would hang, as the holder leaves only at stage
    // 2.
    double value = -1.0;
    adapter->GetParameterNormalizedValue(mix.c_str(), &value);
    AAX_CString name("x");
    adapter->GetParameterName(mix.c_str(), &name);
    // The holder is released and joined before any check runs, so no check can leave the test with
    // the thread still running.
    stage = 2;
    holder.join();
    EXPECT_EQ(0.0, value);
    EXPECT_STREQ("", name.Get());
}

TEST_F(AAXAdapter, GesturesGoToTheHostAndTheOwnBypassIsNotAppliedAgain)
{
    Start();
    // Makes the recording host call back into the adapter from within the automation request.
    automation.echo = adapter.get();
    adapter->StartAutomation(2);
    adapter->PerformAutomation(2, 0.25);
    adapter->FinishAutomation(2);
    // The host answers the bypass request at once; the plug-in is not
    // switched by its own report.
    adapter->SendBypassAutomation(1);
    EXPECT_EQ((AAX_CRecordingLog{"touch 2", "set 2 0.250", "release 2", "set MasterBypassID 1.000"}), automation.log);
    EXPECT_FALSE(plugin->bypass.IsOn());
    // Every gesture and the bypass request must leave this counter balanced, since a value other
    // than 0 makes the adapter drop host updates, as shown below.
    EXPECT_EQ(0, plugin->automationOut.load());
    // A host change of its own reaches the plug-in.
    EXPECT_EQ(AAX_SUCCESS, adapter->UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter));
    EXPECT_TRUE(plugin->bypass.IsOn());
    std::string const mix = std::to_string(IndexOf(&plugin->mix));
    adapter->UpdateParameterNormalizedValue(mix.c_str(), 0.125, AAX_eUpdateSource_Parameter);
    EXPECT_DOUBLE_EQ(0.125, plugin->mix.GetParameterEdited());
    // While the plug-in is marked as sending automation, a host update is taken for its own echo:
    // it is answered with success, but the value stays at 0.125.
    plugin->automationOut.store(1);
    EXPECT_EQ(AAX_SUCCESS, adapter->UpdateParameterNormalizedValue(mix.c_str(), 0.75, AAX_eUpdateSource_Parameter));
    EXPECT_DOUBLE_EQ(0.125, plugin->mix.GetParameterEdited());
    plugin->automationOut.store(0);
}

TEST_F(AAXAdapter, TheTransportIsAskedAfreshForEveryBlock)
{
    Start();
    float in[16] = {};
    float out[2][16] = {};
    float* ins[3] = {in, in, in};
    float* outs[2] = {out[0], out[1]};
    struct Case
    {
        char const* what;
        std::int32_t numerator;
        std::int32_t denominator;
        std::int64_t ticks;
        bool looping;
        AAX_Result sampleResult;
        double barStart;
        double loopStart;
        std::int64_t sample;
    };
    Case const cases[] = {
        {"meter 0/0", 0, 0, 4000000, false, AAX_SUCCESS, 4.0, -1.0, 512},
        {"3/4", 3, 4, 4000000, true, AAX_SUCCESS, 3.0, 1.0, 512},
        {"6/8", 6, 8, 4000000, false, -1, 3.0, -1.0, -1},
    };
    // One adapter serves all cases, so a value kept from an earlier block would show: after the
    // loop start 1.0 and the sample 512 of the second case, the third must give -1 for both.
    for (Case const& c : cases)
    {
        transport.numerator = c.numerator;
        transport.denominator = c.denominator;
        transport.ticks = c.ticks;
        transport.looping = c.looping;
        transport.loopStart = 960000;
        transport.loopEnd = 4 * 960000;
        transport.sampleResult = c.sampleResult;
        transport.sample = 512;
        transport.playing = true;
        Block(16, ins, outs);
        MMIDIState const& t = adapter->hostTransport;
        // Ticks count 960000 to the quarter note, so 4000000 are 4.1666 quarters. A 3/4 bar lasts
        // 3 quarters and so does 6/8 (6 * 4 / 8), which puts the bar start at 3; meter 0/0 counts
        // as 4/4 and gives 4.
        EXPECT_NEAR(4.1666666, t.position, 1e-6) << c.what;
        EXPECT_DOUBLE_EQ(c.barStart, t.barStart) << c.what;
        // The loop start of 960000 ticks is 1 quarter; without looping the position is -1.
        EXPECT_EQ(c.loopStart, t.cycleStart) << c.what;
        // If the host fails to tell the sample position, the result is -1, whatever number it left
        // behind.
        EXPECT_EQ(c.sample, t.samplePosition) << c.what;
        EXPECT_EQ(1, t.flags & 1) << c.what;
        EXPECT_EQ(c.numerator < 1 ? 4 : c.numerator, t.timeSignatureNumerator) << c.what;
    }
}

TEST_F(AAXAdapter, TheSideChainComesFromItsPositionInTheHostsArray)
{
    struct Case
    {
        char const* what;
        AAX_EStemFormat format;
        // Index of the side-chain channel in the host's array, where 0 means there is none. Read
        // as a real index, 0 would give 0.25 on both sides; the 0.5 on the right is the second
        // main channel.
        std::int32_t position;
        float left;
        float right;
    };
    // Host array: main channels 0.25 and 0.5, then the side-chain channel 0.75.
    Case const cases[] = {
        {"mono, side chain after the main channel", AAX_eStemFormat_Mono, 1, 0.5f, 0.0f},
        // The slot the host has no channel for is filled by the interface's
        // buffer fitting, from the bus's first channel.
        {"stereo, side chain at 2", AAX_eStemFormat_Stereo, 2, 0.75f, 0.75f},
        {"stereo, side chain at 0", AAX_eStemFormat_Stereo, 0, 0.25f, 0.5f},
    };
    for (Case const& c : cases)
    {
        // Set before Start, as are the formats: both take effect only when an instance is created
        // and initialised, so each case needs a new adapter.
        MHostTestPlugin::Next.echoSideChain = true;
        controller.inputFormat = c.format;
        controller.outputFormat = AAX_eStemFormat_Stereo;
        Start();
        std::vector<float> a(32, 0.25f);
        std::vector<float> b(32, 0.5f);
        std::vector<float> s(32, 0.75f);
        float* ins[3] = {a.data(), b.data(), s.data()};
        // Filled with -1, a value no case expects, so output that was never written fails the
        // check.
        std::vector<float> l(32, -1.0f);
        std::vector<float> r(32, -1.0f);
        float* outs[2] = {l.data(), r.data()};
        Block(32, ins, outs, c.position);
        EXPECT_EQ(c.left, l[31]) << c.what;
        if (c.format == AAX_eStemFormat_Stereo)
        {
            EXPECT_EQ(c.right, r[31]) << c.what;
        }
        // Removes the instance before the buffers of this case go and before the next Start
        // creates another.
        adapter.reset();
    }
}

TEST_F(AAXAdapter, MidiGoesInAtItsTimeStampsAndComesOutInOrderAfterTheBlock)
{
    Start();
    float in[64] = {};
    float out[2][64] = {};
    float* ins[3] = {in, in, in};
    float* outs[2] = {out[0], out[1]};
    // Time stamps 0 to 40 all lie within the block of 64 samples, and each event has its own note,
    // so a wrong order or a lost event shows.
    for (std::uint32_t i = 0; i < 5; ++i)
        midiIn.input.push_back(
            AAX_CMidiPacket{i * 10, 3, {0x90, static_cast<unsigned char>(60 + i), 100, 0}, false, {}});
    Block(64, ins, outs);
    // The test plug-in sends what it receives straight out.
    ASSERT_EQ(5u, midiOut.posted.size());
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(i * 10, midiOut.posted[i].mTimestamp);
        // The events go in with length 3 but are posted with length 4.
        EXPECT_EQ(4u, midiOut.posted[i].mLength);
        EXPECT_EQ(60 + i, midiOut.posted[i].mData[1]);
        EXPECT_FALSE(midiOut.posted[i].mIsImmediate);
    }
    // Block does not empty the input node; without this the same five events would be read again.
    midiIn.input.clear();
    midiOut.posted.clear();
    // An empty block without events must leave the output empty too.
    Block(0, ins, outs);
    EXPECT_TRUE(midiOut.posted.empty());
}

TEST_F(AAXAdapter, TheProcessCallbackAllocatesNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the allocator belongs to the sanitizer";
    Start();
    float in[64] = {};
    float out[2][64] = {};
    float* ins[3] = {in, in, in};
    float* outs[2] = {out[0], out[1]};
    // The recorder stores its packets in this vector, whose growth would be counted as an
    // allocation; 64 places are ample for the 8 packets to come.
    midiOut.posted.reserve(64);
    // A first block outside the trap, so that whatever is allocated only once does not count. It
    // has no event and posts nothing.
    Block(64, ins, outs);
    midiIn.input.push_back(AAX_CMidiPacket{3, 3, {0x90, 60, 100, 0}, false, {}});
    long allocations = 0;
    {
        MAllocationTrap trap;
        for (int i = 0; i < 8; ++i)
            Block(64, ins, outs);
        // Read while the trap is still active, but compared only after its scope, so the test
        // framework's own allocations stay out of the count.
        allocations = trap.GetCount();
    }
    EXPECT_EQ(0, allocations);
    // The one packet stays in the input node and is read again by each of the 8 blocks, which
    // proves that the MIDI path ran while allocations were counted.
    EXPECT_EQ(8u, midiOut.posted.size());
}
