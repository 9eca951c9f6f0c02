/*
 * Tests how incoming MIDI reaches plug-in parameters through controller links and note
 * controllers, and how those mappings are stored and registered. Most tests feed raw messages to a
 * small plug-in, whose decoder finds matching links, maps the position to a value and writes it to
 * the target, where the test reads it back. A link or note controller takes part once its target
 * ID has been resolved to a parameter index and both its own switch and the plug-in's master
 * switch are on. Storage tests pass XML trees through StoreControllers in both directions, and the
 * last test renders audio to check the timing of a scheduled release.
 */
#include "modulation/MController.h"

#include "MPluginCreateParams.h"
#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulators/MArp.h"
#include "parameters/MParameterDouble.h"
#include "support/plugin/HostHarness.h"
#include "text/MStringAndHash.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MControllerTestFile
{

namespace
{

using MC = MAudioPlugin::MController;
using NC = MAudioPlugin::MNoteController;

// Built on first use and shared by all the test plug-ins, instead of being set up during static
// initialisation.
MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Learn", "Tests");
    return params;
}

// A plug-in with three targets and eight links and note controllers, with
// both MIDI learn switches on; it counts the notes that reach its own note
// handling.
class LearnPlugin : public MAudioPlugin
{
public:
    // The order of the AddParameter calls fixes the target indices that later tests check: Mix is
    // 0, Size is 1 and Tone is 2. The note controller switch has to be turned on here because it
    // is off by default, as the empty-element load below shows.
    explicit LearnPlugin(int count = 8) : MAudioPlugin(Params())
    {
        mix.SetD(this, "Mix", "Mix", "");
        size.SetD(this, "Size", "Size", "");
        tone.SetD(this, "Tone", "Tone", "");
        AddParameter(mix, "");
        AddParameter(size, "");
        AddParameter(tone, "");
        CreateControllers(count);
        CreateNoteControllers(count);
        controllersEnabled = 1;
        noteControllersEnabled = 1;
        sampleRate = 48000.0;
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
    // Counts before forwarding, so normal note handling still runs. The arpeggiator test relies on
    // the count to tell whether an input note reached the plug-in itself.
    void ProcessNote(MMIDINoteParams& params) override
    {
        ++notesSeen;
        MAudioPlugin::ProcessNote(params);
    }

    // One raw message through the decoder.
    void Send(int b0, int b1, int b2 = 0)
    {
        // The casts are needed because status bytes such as 0x90 do not fit a signed char, and a
        // braced initialiser does not allow that narrowing.
        char bytes[4] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), 0};
        ProcessMIDIEvent(0, bytes);
    }
    void CC(int channel, int number, double position)
    {
        // The position is rounded to one of 128 steps, so just 0.0 and 1.0 are sure to arrive
        // exactly. For example, 0.5 becomes 63.5, is rounded to 64 and is heard as about 0.504.
        // Tests that need exact results therefore send the ends.
        Send(0xB0 | channel, number, static_cast<int>(std::lround(position * 127.0)));
    }

    MParameterDoubleT<MValuePercents, double> mix, size, tone;
    int notesSeen = 0;
};

class LearnTest : public EventLockTest
{
protected:
    // Sets up link i in working order: the ID is resolved to a target index before the link is
    // enabled. Range mode and limits keep their defaults, so position 0..1 maps straight to 0..1
    // unless the test changes them.
    MC& Link(int i, char const* target, int source)
    {
        MC& link = *plugin.controllers[i];
        link.targetID = target;
        link.UpdateParameterAssociation();
        link.enabled.SetParameterEdited(1.0);
        link.controller.SetIndex(source);
        return link;
    }
    // The note controller counterpart of Link. The key range stays at 0..127 and the output at
    // 0..1 until a test narrows them.
    NC& Note(int i, char const* target, int mode)
    {
        NC& nc = *plugin.noteControllers[i];
        nc.targetID = target;
        nc.UpdateParameterAssociation();
        nc.enabled.SetParameterEdited(1.0);
        nc.mode = mode;
        return nc;
    }
    static void Set(MParameter& p, double ratio)
    {
        // Both the edited and the processing value are written, so a test starts from a settled
        // parameter whichever of the two is read later.
        p.SetParameterEdited(ratio);
        p.SetParameterProcessing(ratio);
    }

    LearnPlugin plugin;
};

// ---------------------------------------------------------------------------
// the link object

TEST_F(LearnTest, ControllerNamesAreTheTypedTable)
{
    std::ifstream in("modulation/fixtures/midi_controller_names.txt");
    std::string line;
    int i = 0;
    while (std::getline(in, line))
    {
        // Stops before reading past the end of Names if the fixture has more lines than the table
        // has entries.
        ASSERT_LT(i, MMIDIControllerID::Count);
        EXPECT_EQ(MMIDIControllerID::Names[i], line) << i;
        ++i;
    }
    // 151 names means that valid indices run from 0 to 150. The loading test below uses 151 as the
    // first source outside the table.
    EXPECT_EQ(i, 151);
    int const defaults[16] = {1, 2, 11, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(MMIDIControllerID::MainControllerDefaults[k], defaults[k]);
}

TEST_F(LearnTest, LinksAndNoteControllersStartUndefinedWithTheirDefaults)
{
    // Parameter names count from 1 while the array counts from 0, so controllers[2] is named "3
    // ...".
    MC& link = *plugin.controllers[2];
    EXPECT_EQ(Text(link.enabled.GetParameterName(0)), "3 Enabled");
    EXPECT_EQ(Text(link.invert.GetParameterName(0)), "3 Invert");
    EXPECT_EQ(Text(link.value.GetParameterName(0)), "3 Value");
    EXPECT_EQ(Text(link.maxValue.GetParameterName(0)), "3 MaxValue");
    EXPECT_EQ(Text(link.range.GetParameterName(0)), "3 Range");
    EXPECT_EQ(Text(link.controller.GetParameterName(0)), "3 Controller");
    EXPECT_FALSE(link.controller.IsStored()) << "the link stores its own parameters";
    EXPECT_FALSE(link.controller.HasFlag(MParameter::FlagShownToHost));
    EXPECT_EQ(link.controller.GetIndex(), 1);
    EXPECT_EQ(link.targetIndex, -1);
    EXPECT_FALSE(link.IsDefined());
    EXPECT_EQ(link.fullRange, 4);
    EXPECT_EQ(link.interpolated, 1);
    EXPECT_DOUBLE_EQ(link.maxValue.GetParameterEdited(), 1.0);
    EXPECT_DOUBLE_EQ(link.range.GetParameterEdited(), 1.0);
    EXPECT_FALSE(link.enabled.IsOn());

    NC& nc = *plugin.noteControllers[0];
    EXPECT_EQ(Text(nc.shift.GetParameterName(0)), "1 Shift");
    EXPECT_EQ(nc.mode, MNoteControllerMode::Logarithmic);
    EXPECT_EQ(nc.note, 48);
    EXPECT_EQ(nc.noteMin, 0);
    EXPECT_EQ(nc.noteMax, 127);
    EXPECT_EQ(nc.shift.value.GetMinimum(), -48);
    EXPECT_EQ(nc.shift.value.GetMaximum(), 48);

    // SetUndefined brings every setting back, the toggle state stays.
    Link(2, "Mix", 7);
    // Each of these is moved away from its default first, so that the checks after SetUndefined
    // can tell a reset from a value that was there all along.
    link.fullRange = 1;
    link.trigger = 1;
    link.toggle = 1;
    link.toggleState = 1;
    link.channel = 4;
    Set(link.value, 0.3);
    link.SetUndefined();
    EXPECT_EQ(link.targetIndex, -1);
    EXPECT_EQ(link.controller.GetIndex(), 1);
    EXPECT_EQ(link.fullRange, 4);
    EXPECT_EQ(link.trigger, 0);
    EXPECT_EQ(link.toggle, 0);
    EXPECT_EQ(link.toggleState, 1);
    EXPECT_EQ(link.channel, 0);
    EXPECT_DOUBLE_EQ(link.value.GetParameterEdited(), 0.0);
    EXPECT_DOUBLE_EQ(link.value.GetParameterProcessing(), 0.0);
}

TEST_F(LearnTest, GetValueFollowsTheRangeModes)
{
    // One row per call of GetValue, with the position as the incoming controller value in 0..1.
    // The rows cover modes 0 to 4, inversion, and two mode numbers outside that set.
    struct Case
    {
        int mode;
        bool invert;
        double value, range, maxValue, position, expected;
    };
    // Mode 0 is a window centred on value and narrowed to fit: 0.9 leaves 0.1 above, so it spans
    // 0.8..1.0. Mode 1 keeps the window's width and slides it instead: range 0.4 around 0.9
    // becomes 0.6..1.0, with 0.8 in the middle. Modes 2 and 3 run up or down from value by range
    // and stop at 1 or 0. Mode 4 runs from value to maxValue, and invert swaps the ends. Modes 7
    // and -1 return value whatever the position.
    Case const cases[] = {
        {0, false, 0.9, 1.0, 1.0, 0.0, 0.8},    {0, false, 0.9, 1.0, 1.0, 1.0, 1.0},
        {0, false, 0.9, 1.0, 1.0, 0.5, 0.9},    {1, false, 0.9, 1.0, 1.0, 0.0, 0.0},
        {1, false, 0.9, 1.0, 1.0, 1.0, 1.0},    {1, false, 0.9, 0.4, 1.0, 0.5, 0.8},
        {2, false, 0.3, 0.5, 1.0, 1.0, 0.8},    {2, false, 0.7, 0.5, 1.0, 1.0, 1.0},
        {3, false, 0.3, 0.5, 1.0, 1.0, 0.0},    {3, false, 0.8, 0.5, 1.0, 0.5, 0.55},
        {4, false, 0.2, 1.0, 0.6, 0.5, 0.4},    {4, true, 0.2, 1.0, 0.6, 0.0, 0.6},
        {4, true, 0.2, 1.0, 0.6, 1.0, 0.2},     {7, false, 0.35, 1.0, 1.0, 0.9, 0.35},
        {-1, false, 0.35, 1.0, 1.0, 0.1, 0.35},
    };
    MC& link = *plugin.controllers[0];
    for (Case const& c : cases)
    {
        link.fullRange = c.mode;
        *link.invert.GetVariable() = c.invert ? 1 : 0;
        Set(link.value, c.value);
        Set(link.range, c.range);
        Set(link.maxValue, c.maxValue);
        EXPECT_NEAR(link.GetValue(c.position), c.expected, 1e-12) << c.mode << " " << c.position;
    }
}

// ---------------------------------------------------------------------------
// matching and application

TEST_F(LearnTest, AControllerMessageDrivesItsTargetThroughTheMapping)
{
    MC& link = Link(0, "Size", 74);
    // In mode 0 around 0.9 the link covers 0.8..1.0, so the lowest controller position gives 0.8
    // rather than 0.
    link.fullRange = 0;
    Set(link.value, 0.9);
    plugin.CC(0, 74, 0.0);
    EXPECT_NEAR(plugin.size.GetParameterEdited(), 0.8, 1e-9);
    EXPECT_NEAR(plugin.size.GetParameterProcessing(), 0.8, 1e-9);
    plugin.CC(0, 74, 1.0);
    EXPECT_NEAR(plugin.size.GetParameterEdited(), 1.0, 1e-9);
    link.fullRange = 1;
    plugin.CC(0, 74, 0.0);
    EXPECT_NEAR(plugin.size.GetParameterEdited(), 0.0, 1e-9);
    // Another controller, a disabled link, the master switch off: nothing.
    Set(plugin.size, 0.5);
    plugin.CC(0, 75, 1.0);
    link.enabled.SetParameterEdited(0.0);
    plugin.CC(0, 74, 1.0);
    // The link is switched on again before the master switch goes off, so that the last message is
    // stopped by the master switch alone.
    link.enabled.SetParameterEdited(1.0);
    plugin.controllersEnabled = 0;
    plugin.CC(0, 74, 1.0);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.5);
}

TEST_F(LearnTest, MainControllersResolveOneLevelAndTheUnsetOnesNeverMatch)
{
    // A main controller is an indirect source: the link names a slot, and the plug-in's table
    // gives the controller number for it. Slot 0 holds 1 by default. Slot 3 holds 135, which lies
    // above the 128 controller numbers a message can carry.
    Link(0, "Mix", MMIDIControllerID::Main1);      // table: 1
    Link(1, "Size", MMIDIControllerID::Main1 + 3); // table: 135
    Set(plugin.size, 0.5);
    // Sends all the controller numbers once. Mix must move because of number 1, while Size must
    // keep its 0.5 because its slot is unset.
    for (int cc = 0; cc < 128; ++cc)
        plugin.CC(0, cc, 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.5);
    // A stored table entry outside the sources is no source: 300 would
    // otherwise read as controller 44.
    plugin.mainControllers[3] = 300;
    // 300 - 256 = 44, so a table entry cut down to one byte would match this message.
    plugin.CC(0, 44, 0.0);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.5);
    // The table is consulted when a message arrives: changing the slot redirects the existing link
    // without associating it again.
    plugin.mainControllers[3] = 74;
    plugin.CC(0, 74, 0.0);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.0);
}

TEST_F(LearnTest, SingleChannelFollowsTheLastNoteOn)
{
    Link(0, "Mix", 74);
    // A link's channel counts from 1, with 0 meaning that it has no channel of its own, whereas
    // the status byte counts from 0. Channel 3 therefore answers messages sent with index 2.
    Link(1, "Tone", 74).channel = 3; // MIDI channel index 2 only
    for (int ch : {0, 5, 9})
    {
        Set(plugin.mix, 0.5);
        plugin.CC(ch, 74, 1.0);
        EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0) << "before any note-on, channel " << ch;
    }
    // The low four bits of the status byte carry the channel, so 0x95 is a note-on with index 5.
    // From here on, links without a channel follow that index until single-channel mode is
    // switched off.
    plugin.Send(0x95, 60, 100); // note-on on channel index 5
    EXPECT_EQ(plugin.lastNoteOnChannel, 5);
    Set(plugin.mix, 0.5);
    plugin.CC(0, 74, 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.5);
    plugin.CC(5, 74, 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
    plugin.controllersSingleChannel = 0;
    Set(plugin.mix, 0.5);
    plugin.CC(0, 74, 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
    // A link with its own channel answers only that one.
    Set(plugin.tone, 0.5);
    plugin.CC(1, 74, 0.0);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 0.5);
    plugin.CC(2, 74, 0.0);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 0.0);
}

TEST_F(LearnTest, TwoLinksOnOneControllerBothMove)
{
    Link(0, "Mix", 20);
    // Both links must be applied for one message. The inverted one ends at 0.0 while the other
    // reaches 1.0, so stopping at the first match would show.
    MC& second = Link(1, "Tone", 20);
    *second.invert.GetVariable() = 1;
    plugin.CC(0, 20, 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 0.0);
}

TEST_F(LearnTest, ToggleFlipsOnRisingEdgesOnly)
{
    MC& link = Link(0, "Mix", 80);
    link.toggle = 1;
    Set(plugin.mix, 0.0);
    std::vector<double> seen;
    // The threshold lies between 0.3 and 0.7. 0.2 is low and does nothing, 0.7 rises and flips to
    // 1, 0.9 is still high, 0.3 only falls, and 0.8 rises again and flips back to 0.
    for (double position : {0.2, 0.7, 0.9, 0.3, 0.8})
    {
        plugin.CC(0, 80, position);
        seen.push_back(plugin.mix.GetParameterEdited());
    }
    EXPECT_EQ(seen, (std::vector<double>{0.0, 1.0, 1.0, 1.0, 0.0}));
    // With trigger every message flips.
    link.trigger = 1;
    // 0.1 is a low position and would not count as a rising edge, so the flip from 0 to 1 comes
    // from the trigger setting.
    plugin.CC(0, 80, 0.1);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
}

TEST_F(LearnTest, TriggerSchedulesItsReleaseAndTheReleaseSetsTheLowEnd)
{
    plugin.PrepareAutomationBuffers();
    MC& link = Link(0, "Tone", 81);
    link.trigger = 1;
    Set(link.value, 0.25);
    Set(link.maxValue, 0.75);
    // Sent on channel index 3 to show that the release repeats the channel of the press: the
    // queued status byte is 0xB3, with the same controller number and a value of 0.
    plugin.CC(3, 81, 1.0);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 0.75);
    ASSERT_EQ(plugin.midiEventQueue.GetCount(), 1);
    // The release is queued 1024 samples after the press, which arrived at position 0.
    EXPECT_EQ(plugin.midiEventQueue[0].position, 1024);
    EXPECT_EQ(plugin.midiEventQueue[0].bytes[0], 0xB3);
    EXPECT_EQ(plugin.midiEventQueue[0].bytes[1], 81);
    EXPECT_EQ(plugin.midiEventQueue[0].bytes[2], 0);
    EXPECT_EQ(plugin.midiEventQueue[0].bytes[3], 1);
    // No audio block runs in this test, so nothing takes the release from the queue. It is copied
    // out and sent by hand, which also explains why the count is still 1 afterwards.
    char release[4];
    for (int i = 0; i < 4; ++i)
        release[i] = static_cast<char>(plugin.midiEventQueue[0].bytes[i]);
    plugin.ProcessMIDIEvent(0, release);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 0.25);
    EXPECT_EQ(plugin.midiEventQueue.GetCount(), 1) << "a release schedules nothing more";
}

TEST_F(LearnTest, InterpolatedOffSetsBothValuesAtOnce)
{
    MC& link = Link(0, "Mix", 82);
    link.interpolated = 0;
    plugin.CC(0, 82, 1.0);
    // With interpolation off, the edited and the processing value must agree right after the
    // message, without waiting for a block to move the latter.
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterProcessing(), 1.0);
    link.interpolated = 1;
    plugin.CC(0, 82, 0.0); // no audio ran: the step applies at once
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterProcessing(), 0.0);
}

TEST_F(LearnTest, NoteAftertouchAndBendSourcesReachTheLinks)
{
    Link(0, "Mix", MMIDIControllerID::VelocityOn);
    Link(1, "Size", MMIDIControllerID::NoteOnOff);
    Link(2, "Tone", MMIDIControllerID::NoteIndex);
    plugin.Send(0x90, 64, 127);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 1.0);
    EXPECT_NEAR(plugin.tone.GetParameterEdited(), 64.0 / 127.0, 1e-12);
    // The key is changed to 127 for the note-off so that the note index source shows whether it
    // reacts: it moves from 64 / 127 to 1.0, while the velocity link keeps the value from the
    // note-on.
    plugin.Send(0x80, 127, 0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0) << "velocity (on) ignores note-offs";
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.0);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 1.0);

    plugin.controllers[0]->controller.SetIndex(MMIDIControllerID::Aftertouch);
    plugin.controllers[1]->controller.SetIndex(MMIDIControllerID::PitchBend);
    // Aftertouch 64 has to read as exactly 0.5. Dividing by 127, as is done for velocity, would
    // give about 0.504 and fail the tolerance.
    plugin.Send(0xD0, 0x40);
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), 0.5, 1e-12);
    // The data bytes form a 14-bit number, low byte first: 0x60 * 128 = 12288. Taking off the
    // centre 8192 and dividing by 8192 gives +0.5, and mapping -1..1 to 0..1 gives 0.75.
    plugin.Send(0xE0, 0x00, 0x60); // bend +0.5
    EXPECT_NEAR(plugin.size.GetParameterEdited(), 0.75, 1e-12);
}

// ---------------------------------------------------------------------------
// note controllers

TEST_F(LearnTest, NoteControllerValuesByMode)
{
    // GetValue is called directly here, without sending notes. It delivers its result through r
    // and returns false when the note gives no value.
    NC& nc = *plugin.noteControllers[0];
    double r = -1.0;
    // The full range, logarithmic: 440 Hz gives log10(22) / 3.
    ASSERT_TRUE(nc.GetValue(69, 0.0, r));
    EXPECT_NEAR(r, std::log10(22.0) / 3.0, 1e-12);
    EXPECT_NEAR(r, 0.44747, 1e-5);
    nc.mode = MNoteControllerMode::Linear;
    ASSERT_TRUE(nc.GetValue(69, 0.0, r));
    EXPECT_NEAR(r, (440.0 - 20.0) / 19980.0, 1e-12);
    double unshifted = r;
    *nc.shift.value.GetVariable() = 12;
    // The shift is added to the note before it is converted, so 57 + 12 = 69 must give the same
    // result as the unshifted 69.
    ASSERT_TRUE(nc.GetValue(57, 0.0, r));
    EXPECT_NEAR(r, unshifted, 1e-12);
    *nc.shift.value.GetVariable() = 0;
    // Keys 48..72.
    nc.mode = MNoteControllerMode::Key;
    nc.noteMin = 48;
    nc.noteMax = 72;
    Set(nc.value, 0.2);
    Set(nc.maxValue, 0.6);
    // 60 is halfway between 48 and 72, and half of the way from 0.2 to 0.6 is 0.4.
    ASSERT_TRUE(nc.GetValue(60, 0.0, r));
    EXPECT_NEAR(r, 0.4, 1e-12);
    // 40 is below the range and normally gives no value. With fonr set to 1, the same note returns
    // true and yields the low end, 0.2.
    EXPECT_FALSE(nc.GetValue(40, 0.0, r));
    nc.fonr = 1;
    ASSERT_TRUE(nc.GetValue(40, 0.0, r));
    EXPECT_NEAR(r, 0.2, 1e-12);
    // A partial range in log mode: the ends map to Value and MaxValue.
    nc.fonr = 0;
    nc.mode = MNoteControllerMode::Logarithmic;
    ASSERT_TRUE(nc.GetValue(72, 0.0, r));
    EXPECT_NEAR(r, 0.6, 1e-12);
    // Equal steps in semitones are equal steps in the logarithm of the frequency, so the middle
    // key gives 0.4 here just as in key mode.
    ASSERT_TRUE(nc.GetValue(60, 0.0, r));
    EXPECT_NEAR(r, 0.4, 1e-12);
    // Zero-width ranges give 1 on the note (no number is lost).
    for (int mode : {0, 1, 2})
    {
        nc.mode = mode;
        // With both limits equal, the usual (note - min) / (max - min) would be 0 / 0. The
        // position has to be taken as 1 instead, which gives MaxValue, 0.6. A note outside still
        // gives 0.2 when fonr is set.
        nc.noteMin = nc.noteMax = 60;
        nc.fonr = 0;
        ASSERT_TRUE(nc.GetValue(60, 0.0, r)) << mode;
        EXPECT_NEAR(r, 0.6, 1e-12) << mode;
        nc.fonr = 1;
        ASSERT_TRUE(nc.GetValue(50, 0.0, r)) << mode;
        EXPECT_NEAR(r, 0.2, 1e-12) << mode;
    }
}

TEST_F(LearnTest, NoteControllersActOnNotesAndFollowBendWhileHeld)
{
    NC& key = Note(0, "Mix", MNoteControllerMode::Linear);
    key.noteMin = 57;
    key.noteMax = 81;
    plugin.Send(0x90, 69, 100);
    // The keys 57, 69 and 81 are 220, 440 and 880 Hz. Linear mode works in frequency and not in
    // keys, so the middle key lands on 220 / 660 = 1/3 rather than 1/2.
    double const middle = (440.0 - 220.0) / (880.0 - 220.0);
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), middle, 1e-12);
    EXPECT_EQ(plugin.heldNoteCount, 1);
    EXPECT_EQ(plugin.lastNote, 69);
    plugin.Send(0xE0, 0x7F, 0x7F); // nearly a full bend up: one semitone
    // The largest bend is 16383, which is 8191 / 8192 of a full step and raises the note by
    // slightly less than a semitone. The controller recomputes its value from the bent frequency,
    // giving about 0.373.
    double const bent = (440.0 * std::pow(2.0, (8191.0 / 8192.0) / 12.0) - 220.0) / 660.0;
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), bent, 1e-12);
    plugin.Send(0x80, 69, 0);
    EXPECT_EQ(plugin.heldNoteCount, 0);
    // The target is moved by hand after the release, so any later write by the bend message would
    // be visible.
    Set(plugin.mix, 0.1);
    plugin.Send(0xE0, 0x00, 0x40); // no note held: the bend changes nothing
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.1);
}

TEST_F(LearnTest, OnOffSwitchAndVelocityModes)
{
    // This mode compares the note modulo 12: 60 - 48 = 12, so key 60 counts as a match. Pressing
    // gives MaxValue and releasing gives Value.
    NC& onOff = Note(0, "Mix", MNoteControllerMode::OnOffAllOctaves);
    onOff.note = 48;
    Set(onOff.value, 0.1);
    Set(onOff.maxValue, 0.9);
    NC& sw = Note(1, "Size", MNoteControllerMode::Switch);
    sw.note = 50;
    Set(sw.value, 0.2);
    Set(sw.maxValue, 0.4);
    NC& vel = Note(2, "Tone", MNoteControllerMode::VelocityOn);
    vel.noteMin = 40;
    vel.noteMax = 80;
    // The switch mode chooses its direction from the target's current value, so the target starts
    // from a known 0. Below 0.5 a press sets MaxValue. That is only 0.4 here, so the second press
    // finds the target still below 0.5 and sets 0.4 again.
    Set(plugin.size, 0.0);

    plugin.Send(0x90, 60, 127); // C an octave up
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.9);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 1.0);
    plugin.Send(0x80, 60, 0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.1);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 1.0) << "velocity (on) ignores note-offs";
    plugin.Send(0x90, 50, 0x40);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.4);
    plugin.Send(0x90, 50, 0x40);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.4) << "the target stays below 0.5";
    EXPECT_NEAR(plugin.tone.GetParameterEdited(), 64.0 / 127.0, 1e-12);
    // Key 90 is outside 40..80, so its full velocity must not replace the 64 / 127 left by the
    // previous note.
    plugin.Send(0x90, 90, 0x7F);
    EXPECT_NEAR(plugin.tone.GetParameterEdited(), 64.0 / 127.0, 1e-12) << "outside the range";
    vel.mode = MNoteControllerMode::VelocityOff;
    // In this mode the note-on is ignored and the velocity of the note-off counts, here 0.
    plugin.Send(0x90, 60, 0x7F);
    EXPECT_NEAR(plugin.tone.GetParameterEdited(), 64.0 / 127.0, 1e-12);
    plugin.Send(0x80, 60, 0x00);
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 0.0);
}

// ---------------------------------------------------------------------------
// routing through the arpeggiator

TEST_F(LearnTest, NotesAndThePedalGoThroughAnEnabledArpeggiator)
{
    plugin.arpeggiator = new MAudioPlugin::MArp(plugin);
    MAudioPlugin::MArp& arp = *plugin.arpeggiator;
    plugin.Send(0x90, 60, 100);
    EXPECT_EQ(plugin.notesSeen, 1);
    // A disabled arpeggiator is bypassed even though it exists, so the note goes to the plug-in's
    // own handling.
    EXPECT_EQ(arp.heldCount[60], 0) << "off: the arpeggiator hears nothing";

    arp.enabled.SetParameterEdited(1.0);
    plugin.Send(0x90, 62, 100);
    EXPECT_EQ(plugin.notesSeen, 1) << "channel Off: the input note is the arpeggiator's alone";
    EXPECT_EQ(arp.heldCount[62], 1);
    EXPECT_EQ(arp.GetHeldCount(0, 62), 1);

    *arp.channel.value.GetVariable() = 10;
    plugin.Send(0x90, 64, 100);
    EXPECT_EQ(plugin.notesSeen, 2) << "with a channel the input also sounds";
    EXPECT_EQ(arp.heldCount[64], 1);

    // Sustain with channel set: both processors see the pedal.
    plugin.Send(0xB0, 64, 127);
    EXPECT_TRUE(plugin.sustainDown);
    EXPECT_TRUE(arp.sustainDown);
    plugin.Send(0xB0, 64, 0);
    // Channel Off: the plug-in's listeners get a released pedal, both
    // processors the real one.
    *arp.channel.value.GetVariable() = 0;
    plugin.Send(0xB0, 64, 127);
    EXPECT_TRUE(plugin.sustainDown);
    EXPECT_TRUE(arp.sustainDown);
    // The arpeggiator is switched off while it still holds the pedal. The pedal-up then reaches
    // the plug-in alone, which leaves the two states different.
    arp.enabled.SetParameterEdited(0.0);
    plugin.Send(0xB0, 64, 0);
    EXPECT_FALSE(plugin.sustainDown);
    EXPECT_TRUE(arp.sustainDown) << "off: the pedal is the plug-in's alone";
}

// ---------------------------------------------------------------------------
// stored form

MXmlItem& Child(MXmlItem& item, char const* name)
{
    // A missing child is reported as a failure and replaced by a shared empty item. Nested lookups
    // can then continue and fail on their own checks instead of dereferencing null.
    MXmlItem* child = item.GetExistingSubItem(MStringT<60>(name));
    EXPECT_NE(child, nullptr) << name;
    static MXmlItem none;
    return child != nullptr ? *child : none;
}

std::string Attr(MXmlItem& item, char const* name)
{
    // GetAttribute without a name returns the attribute that HasAttribute has just found, so the
    // two calls must stay together. A missing attribute gives "-", which the tests use to tell a
    // key that was not written from one holding a value.
    if (!item.HasAttribute(MStringAndHashT<24>(MStringT<60>(name))))
        return "-";
    return Text(item.GetAttribute().GetString());
}

TEST_F(LearnTest, UndefinedLinksSaveNothingAndTheSwitchesTheirKeys)
{
    MXmlItem root;
    {
        MXmlStore save(root, true);
        plugin.StoreControllers(save);
    }
    // Switches are written when they differ from their load defaults. Controllers are on by
    // default and leave no key, whereas note controllers are off by default, so the enabled state
    // set by LearnPlugin is written.
    EXPECT_EQ(root.GetAttributeCount(), 1); // "NoteControllersEnabled" on
    EXPECT_EQ(Attr(root, "NoteControllersEnabled"), "1");
    EXPECT_EQ(root.GetSubItemCount(), 0);

    plugin.controllersEnabled = 0;
    plugin.noteControllersEnabled = 0;
    plugin.controllersSingleChannel = 0;
    plugin.controllersDoNotLoadFromPresets = 1;
    MXmlItem second;
    {
        MXmlStore save(second, true);
        plugin.StoreControllers(save);
    }
    EXPECT_EQ(Attr(second, "ControllersEnabled"), "0");
    EXPECT_EQ(Attr(second, "NoteControllersEnabled"), "-");
    EXPECT_EQ(Attr(Child(second, "Controllers"), "SingleChannel"), "0");
    EXPECT_EQ(Attr(Child(second, "Controllers"), "DoNotLoadFromPresets"), "1");

    // Loading from an empty element has to restore the defaults, not keep the current settings.
    // All four switches were changed above, so three of them must flip here, while note
    // controllers were already at their default of 0.
    MXmlItem empty;
    MXmlStore load(empty, false);
    plugin.StoreControllers(load);
    EXPECT_EQ(plugin.controllersEnabled, 1);
    EXPECT_EQ(plugin.noteControllersEnabled, 0);
    EXPECT_EQ(plugin.controllersSingleChannel, 1);
    EXPECT_EQ(plugin.controllersDoNotLoadFromPresets, 0);
}

TEST_F(LearnTest, ALinkRoundTripsWithEveryKey)
{
    MC& link = Link(5, "Tone", 74);
    Set(link.value, 0.125);
    Set(link.maxValue, 0.5);
    Set(link.range, 0.75);
    *link.invert.GetVariable() = 1;
    link.channel = 3;
    link.fullRange = 2;
    link.interpolated = 0;
    link.trigger = 1;
    link.toggle = 1;
    // The second half of the setup gives the note controller its own set of values, on a different
    // index and target, so that mixing up the two kinds would show.
    NC& nc = Note(1, "Mix", MNoteControllerMode::SwitchAllOctaves);
    *nc.shift.value.GetVariable() = -7;
    nc.channel = 2;
    nc.note = 61;
    nc.noteMin = 10;
    nc.noteMax = 100;
    nc.fonr = 1;
    Set(nc.maxValue, 0.8);
    MXmlItem root;
    {
        MXmlStore save(root, true);
        plugin.StoreControllers(save);
    }
    // Element names count from 0, unlike the parameter names: controllers[5] is saved as
    // "Controller5" although its parameters are named "6 ...".
    MXmlItem& saved = Child(Child(root, "Controllers"), "Controller5");
    EXPECT_EQ(Attr(saved, "ParameterName"), "Tone");
    EXPECT_EQ(Attr(saved, "Controller"), "74");
    EXPECT_EQ(Attr(saved, "FullRange"), "2");
    EXPECT_EQ(Attr(saved, "Interpolated"), "0");
    EXPECT_EQ(Attr(Child(Child(root, "NoteControllers"), "NoteController1"), "Mode"), "Switch (all octaves)");

    // A fresh plug-in is loaded, so each value checked below must have come through the XML. The
    // target is stored by name, and the index 2 is found again from it during the load.
    LearnPlugin other;
    MXmlStore load(root, false);
    other.StoreControllers(load);
    MC& back = *other.controllers[5];
    EXPECT_EQ(Text(back.targetID), "Tone");
    EXPECT_EQ(back.targetIndex, 2);
    EXPECT_TRUE(back.enabled.IsOn());
    EXPECT_DOUBLE_EQ(back.value.GetParameterEdited(), 0.125);
    EXPECT_DOUBLE_EQ(back.value.GetParameterProcessing(), 0.125);
    EXPECT_DOUBLE_EQ(back.maxValue.GetParameterEdited(), 0.5);
    EXPECT_DOUBLE_EQ(back.range.GetParameterEdited(), 0.75);
    EXPECT_TRUE(back.invert.IsOn());
    EXPECT_EQ(back.channel, 3);
    EXPECT_EQ(back.controller.GetIndex(), 74);
    EXPECT_EQ(back.fullRange, 2);
    EXPECT_EQ(back.interpolated, 0);
    EXPECT_EQ(back.trigger, 1);
    EXPECT_EQ(back.toggle, 1);
    EXPECT_FALSE(other.controllers[0]->IsDefined());
    NC& nback = *other.noteControllers[1];
    EXPECT_EQ(nback.mode, MNoteControllerMode::SwitchAllOctaves);
    EXPECT_EQ(nback.shift.GetInt(), -7);
    EXPECT_EQ(nback.channel, 2);
    EXPECT_EQ(nback.note, 61);
    EXPECT_EQ(nback.noteMin, 10);
    EXPECT_EQ(nback.noteMax, 100);
    EXPECT_EQ(nback.fonr, 1);
    EXPECT_DOUBLE_EQ(nback.maxValue.GetParameterEdited(), 0.8);
    EXPECT_EQ(nback.targetIndex, 0);
}

TEST_F(LearnTest, LoadingHandBuiltElements)
{
    // Controller7 reaches the eighth link; Controller40 has no link.
    MXmlItem root;
    // GetSubItem creates the child when it does not exist, which is how this tree grows from an
    // empty root. Child, by contrast, uses GetExistingSubItem to look without adding anything.
    MXmlItem& controllers = *root.GetSubItem(MStringT<60>("Controllers"));
    MXmlItem& seven = *controllers.GetSubItem(MStringT<60>("Controller7"));
    seven.SetAttribute(MStringAndHashT<24>(MStringT<60>("ParameterName")), MVariant(MStringT<60>("Mix")));
    seven.SetAttribute(MStringAndHashT<24>(MStringT<60>("Controller")), MVariant(151));
    controllers.GetSubItem(MStringT<60>("Controller40"))
        ->SetAttribute(MStringAndHashT<24>(MStringT<60>("ParameterName")), MVariant(MStringT<60>("Size")));
    MXmlItem& notes = *root.GetSubItem(MStringT<60>("NoteControllers"));
    struct Case
    {
        char const* mode; // nullptr: missing
        int logarithmic;  // -1: missing
        int expected;
    };
    // A missing Mode falls back on Logarithmic: absent gives 2 and 0 gives 1. "Velocity" with
    // Logarithmic set to 1 gives 2 as well. Other names are matched without regard to case, so
    // "velocity (ON)" gives 8, while an empty or unknown name gives 0.
    Case const cases[] = {{nullptr, -1, 2},         {nullptr, 0, 1}, {"Velocity", 1, 2},
                          {"velocity (ON)", -1, 8}, {"", -1, 0},     {"Nonsense", -1, 0}};
    for (int i = 0; i < 6; ++i)
    {
        MStringT<60> name("NoteController");
        name << MStringT<60>(i);
        MXmlItem& n = *notes.GetSubItem(name);
        n.SetAttribute(MStringAndHashT<24>(MStringT<60>("Enabled")), MVariant(char(1)));
        n.SetAttribute(MStringAndHashT<24>(MStringT<60>("ParameterName")), MVariant(MStringT<60>("Tone")));
        if (cases[i].mode != nullptr)
            n.SetAttribute(MStringAndHashT<24>(MStringT<60>("Mode")), MVariant(MStringT<60>(cases[i].mode)));
        if (cases[i].logarithmic >= 0)
            n.SetAttribute(MStringAndHashT<24>(MStringT<60>("Logarithmic")), MVariant(char(cases[i].logarithmic)));
    }
    // A disabled one loads undefined.
    notes.GetSubItem(MStringT<60>("NoteController6"))
        ->SetAttribute(MStringAndHashT<24>(MStringT<60>("ParameterName")), MVariant(MStringT<60>("Tone")));
    MXmlStore load(root, false);
    plugin.StoreControllers(load);
    EXPECT_TRUE(plugin.controllers[7]->IsDefined());
    EXPECT_EQ(plugin.controllers[7]->targetIndex, 0);
    // The other links have no element in the tree and must stay undefined, even though
    // Controller40 names a valid target.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(plugin.controllers[i]->IsDefined()) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plugin.noteControllers[i]->mode, cases[i].expected) << i;
    EXPECT_FALSE(plugin.noteControllers[6]->IsDefined());

    // The out-of-range source matches nothing and is saved back as read.
    MC& link = *plugin.controllers[7];
    // The link is switched on explicitly, so the lack of a match below is due to its source and
    // not to a disabled link.
    link.enabled.SetParameterEdited(1.0);
    EXPECT_EQ(link.GetSource(), MMIDIControllerID::None);
    Set(plugin.mix, 0.5);
    for (int cc = 0; cc < 128; ++cc)
        plugin.CC(0, cc, 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.5);
    MXmlItem again;
    {
        MXmlStore save(again, true);
        plugin.StoreControllers(save);
    }
    // The raw index is kept through a load and save, although GetSource reports None for it. The
    // saved document therefore does not lose the number.
    EXPECT_EQ(Attr(Child(Child(again, "Controllers"), "Controller7"), "Controller"), "151");
}

TEST_F(LearnTest, ADisabledNoteControllerIsSavedEmpty)
{
    NC& nc = Note(3, "Size", MNoteControllerMode::Key);
    // The target stays set while the controller is off. The element is still written but carries
    // nothing, so loading it back clears the target as well.
    nc.enabled.SetParameterEdited(0.0);
    MXmlItem root;
    {
        MXmlStore save(root, true);
        plugin.StoreControllers(save);
    }
    MXmlItem& element = Child(Child(root, "NoteControllers"), "NoteController3");
    EXPECT_EQ(element.GetAttributeCount(), 0);
    EXPECT_EQ(element.GetSubItemCount(), 0);
    MXmlStore load(root, false);
    plugin.StoreControllers(load);
    EXPECT_FALSE(nc.IsDefined());
}

TEST_F(LearnTest, APresetKeepsTheLinksWhenAskedButLoadsTheNoteControllers)
{
    Link(0, "Mix", 74);
    plugin.controllersDoNotLoadFromPresets = 1;
    plugin.controllersEnabled = 0;
    MXmlItem root;
    // The mark makes the load count as a preset, which is what brings
    // controllersDoNotLoadFromPresets into play.
    root.SetPresetMark(true);
    root.SetAttribute(MStringAndHashT<24>(MStringT<60>("NoteControllersEnabled")), MVariant(char(0)));
    MXmlItem& n = *root.GetSubItem(MStringT<60>("NoteControllers"))->GetSubItem(MStringT<60>("NoteController2"));
    n.SetAttribute(MStringAndHashT<24>(MStringT<60>("Enabled")), MVariant(char(1)));
    n.SetAttribute(MStringAndHashT<24>(MStringT<60>("ParameterName")), MVariant(MStringT<60>("Size")));
    MXmlStore load(root, false);
    plugin.StoreControllers(load);
    EXPECT_TRUE(plugin.controllers[0]->IsDefined());
    EXPECT_EQ(plugin.controllers[0]->controller.GetIndex(), 74);
    // The tree has no ControllersEnabled key, so an ordinary load would have set this to its
    // default of 1. Staying at 0 shows that the controller section was skipped.
    EXPECT_EQ(plugin.controllersEnabled, 0);
    EXPECT_EQ(plugin.controllersDoNotLoadFromPresets, 1);
    EXPECT_TRUE(plugin.noteControllers[2]->IsDefined());
    EXPECT_EQ(plugin.noteControllersEnabled, 0);
}

// ---------------------------------------------------------------------------
// registration

TEST_F(LearnTest, OnlyTheFirst32AreRegisteredHiddenWithTheirVersions)
{
    // 40 of each kind are created to go past the limit of 32, so the count check fails if
    // registration follows the array size.
    LearnPlugin many(40);
    int const before = many.GetAutomationCount();
    many.AddMIDIAutomation();
    // Each link adds six entries and each note controller four, so the total grows by 192 + 128 =
    // 320. Links come first, grouped by link: entry k of link i is at before + 6 * i + k.
    ASSERT_EQ(many.GetAutomationCount(), before + 32 * 6 + 32 * 4);
    EXPECT_EQ(std::string(many.GetAutomaton(before).hostName), "MIDI controllers - 1 Enabled");
    EXPECT_EQ(std::string(many.GetAutomaton(before + 5).hostName), "MIDI controllers - 1 Controller");
    EXPECT_EQ(std::string(many.GetAutomaton(before + 6 * 31 + 5).hostName), "MIDI controllers - 32 Controller");
    EXPECT_EQ(std::string(many.GetAutomaton(before + 32 * 6).hostName), "MIDI note controllers - 1 Enabled");
    EXPECT_EQ(std::string(many.GetAutomaton(before + 32 * 6 + 3).hostName), "MIDI note controllers - 1 Shift");
    MC& link = *many.controllers[0];
    EXPECT_EQ(link.enabled.GetHostNumber(), 73);
    EXPECT_EQ(link.invert.GetHostNumber(), 73);
    EXPECT_EQ(link.controller.GetHostNumber(), 121100);
    EXPECT_EQ(many.noteControllers[0]->shift.GetHostNumber(), 110000);
    EXPECT_EQ(many.noteControllers[0]->maxValue.GetHostNumber(), 73);
    EXPECT_FALSE(link.enabled.HasFlag(MParameter::FlagShownToHost));
    EXPECT_FALSE(many.noteControllers[0]->value.HasFlag(MParameter::FlagShownToHost));
    EXPECT_EQ(many.controllers[33]->enabled.GetOwner(), nullptr) << "beyond 32: not registered";
    // Links name these entries like any other target, also in the older form.
    int const enabledIndex = many.GetParameterByID(MStringT<60>("MIDI controllers - 1 Enabled"), nullptr);
    EXPECT_EQ(enabledIndex, before);
    MStringT<60> old("MIDI controllers - Controller 2 Range");
    // The second argument takes back the current form of the name, so the same string serves as
    // input and output here. The result is the second link's block, offset 6, plus 3 for Range.
    EXPECT_EQ(many.GetParameterByID(old, &old), before + 6 + 3);
    EXPECT_EQ(Text(old), "MIDI controllers - 2 Range");
}

} // namespace

TEST_F(LearnTest, SubsystemsRegisterMIDILearnBeforeTheArpeggiator)
{
    plugin.arpeggiator = new MAudioPlugin::MArp(plugin);
    int const before = plugin.GetAutomationCount();
    plugin.AddParameters_SubSystems();
    int learn = -1, arp = -1;
    // Notes the first index at which each name appears. The -1 start values let the assertions
    // below report a missing entry before the two indices are compared.
    for (int i = before; i < plugin.GetAutomationCount(); ++i)
    {
        std::string const name = plugin.GetAutomaton(i).hostName;
        if (learn < 0 && name == "MIDI controllers - 1 Enabled")
            learn = i;
        if (arp < 0 && name == "Arpeggiator - Enabled")
            arp = i;
    }
    ASSERT_GE(learn, 0);
    ASSERT_GE(arp, 0);
    EXPECT_LT(learn, arp);
    // The arpeggiator's first entry sits 11 from the end, so its block runs to the last index and
    // nothing is registered after it.
    EXPECT_EQ(arp, plugin.GetAutomationCount() - 11) << "the arpeggiator comes last";
}

// ---------------------------------------------------------------------------
// the trigger's release through the block pipeline

namespace
{

class LearnPipelineTest : public EventLockTest
{
};

// The probe writes its level's processing value to its output: a trigger
// at sample 0 shows the high end until the release, 1024 samples later,
// whatever the host's block size.
TEST_F(LearnPipelineTest, TheTriggerReleaseArrivesAfter1024SamplesInEveryBlockSize)
{
    // At 64 and 1024 samples the release falls on the first sample of a block, while at 4096 it
    // falls inside one, so the event has to split the block at the right place.
    for (int block : {64, 1024, 4096})
    {
        ManualTimer timer;
        TestAdapter adapter;
        auto* plugin = new ProbePlugin();
        adapter.SetPlugin(*plugin, MStringT<60>("VST3"));
        // The input is silent throughout, so processing must not be suspended on silence or the
        // output would not show the level.
        plugin->disableOnSilence = 0;
        adapter.Prepare(48000.0, 2, 2, 4096);
        ASSERT_GE(plugin->controllers.GetCount(), 1);
        MC& link = *plugin->controllers[0];
        link.targetID = "Level";
        link.UpdateParameterAssociation();
        ASSERT_GE(link.targetIndex, 0);
        link.enabled.SetParameterEdited(1.0);
        link.controller.SetIndex(70);
        link.trigger = 1;
        plugin->controllersEnabled = 1;
        char press[4] = {static_cast<char>(0xB0), 70, 127, 1};
        // The press is scheduled before the first render, so it takes effect at sample 0 of the
        // first block. The release is not sent by the test: it comes from the link's trigger
        // setting.
        ASSERT_TRUE(plugin->ScheduleMIDIEvent(0, press));
        std::vector<float> left;
        int const total = 4096;
        std::vector<std::vector<float>> silence(2, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
        for (int done = 0; done < total; done += block)
        {
            auto out = adapter.Render(silence, block);
            left.insert(left.end(), out[0].begin(), out[0].end());
        }
        ASSERT_GE(left.size(), 4096u);
        EXPECT_FLOAT_EQ(left[0], 1.0f) << block;
        // Samples 1023 and 1024 pin the edge exactly: the last high sample and the first low one.
        // Sample 4095 shows that the level then stays low.
        EXPECT_FLOAT_EQ(left[1023], 1.0f) << block;
        EXPECT_FLOAT_EQ(left[1024], 0.0f) << block;
        EXPECT_FLOAT_EQ(left[4095], 0.0f) << block;
    }
}

} // namespace

} // namespace MControllerTestFile
