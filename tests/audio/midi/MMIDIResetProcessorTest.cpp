/*
 * Sends notes through the retrigger filter and counts how often it asks for a reset, then saves
 * and reloads its settings as XML. Notes enter through `ProcessNotePerform` and an accepted one
 * ends in the virtual `MIDIReset`, which the test subclass counts. Chord handling depends on which
 * notes are already held, so tests must send presses and releases in a realistic order. `Store`
 * serves both directions, with the flag given to `MXmlStore` choosing between saving and loading.
 */
#include "midi/MMIDIResetProcessor.h"

#include "kernel/xml/XmlTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

namespace
{

class Retrigger : public MMIDIResetProcessor
{
public:
    int resets = 0;
    void MIDIReset() override { ++resets; }

    // Builds the note parameters by hand and skips byte decoding, so `channel` is zero-based and
    // `velocity` is already in the 0 to 1 range.
    void Note(int channel, int note, bool on, double velocity)
    {
        MMIDINoteParams p;
        p.channel = char(channel);
        p.note = std::uint8_t(note);
        p.kind = on ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
        p.velocity = velocity;
        ProcessNotePerform(p, 1);
    }
};

} // namespace

TEST(MIDIRetrigger, SettingsDecideWhichNotesReset)
{
    struct
    {
        const char* name;
        // Runs after the test has enabled retriggering, so a row states only what differs from an
        // enabled object with default settings; the first row switches it off again.
        void (*set)(Retrigger&);
        // Channel of the note, counted from 0, while the setting counts from 1: setting 4 accepts
        // note channel 3 and rejects note channel 4.
        int channel;
        int note;
        bool on;
        double velocity;
        bool resets;
    } cases[] = {
        {"defaults are off", [](Retrigger& r) { r.retriggerEnabled = false; }, 0, 60, true, 0.5, false},
        {"note on", [](Retrigger&) {}, 0, 60, true, 0.5, true},
        {"note off ignored", [](Retrigger&) {}, 0, 60, false, 0.5, false},
        {"note off", [](Retrigger& r) { r.noteOff = true; }, 0, 60, false, 0.5, true},
        {"note on ignored", [](Retrigger& r) { r.noteOn = false; }, 0, 60, true, 0.5, false},
        {"below range", [](Retrigger& r) { r.minNote = 61; }, 0, 60, true, 0.5, false},
        {"above range", [](Retrigger& r) { r.maxNote = 59; }, 0, 60, true, 0.5, false},
        {"range edges", [](Retrigger& r) { r.minNote = r.maxNote = 60; }, 0, 60, true, 0.5, true},
        {"channel match", [](Retrigger& r) { r.channel = 4; }, 3, 60, true, 0.5, true},
        {"channel mismatch", [](Retrigger& r) { r.channel = 4; }, 4, 60, true, 0.5, false},
        {"velocity below", [](Retrigger& r) { r.minVelocity = 0.6; }, 0, 60, true, 0.5, false},
        {"velocity above", [](Retrigger& r) { r.maxVelocity = 0.4; }, 0, 60, true, 0.5, false},
        {"velocity edges within 1e-10", [](Retrigger& r) { r.minVelocity = r.maxVelocity = 0.5 + 5e-11; }, 0, 60, true,
         0.5, true},
    };
    for (const auto& c : cases)
    {
        Retrigger r;
        r.retriggerEnabled = true;
        c.set(r);
        // A release needs its key held first, so these rows press the note before the event under
        // test.
        if (!c.on)
            r.Note(c.channel, c.note, true, c.velocity);
        // Drops the reset that the preparing note on causes under the default settings, leaving
        // only the tested event in the count.
        r.resets = 0;
        r.Note(c.channel, c.note, c.on, c.velocity);
        EXPECT_EQ(r.resets, c.resets ? 1 : 0) << c.name;
    }
}

TEST(MIDIRetrigger, OnlyFirstOfAChordAndOnlyLastRelease)
{
    Retrigger r;
    r.retriggerEnabled = true;
    r.noteOnOnlyFirst = true;
    r.noteOff = true;
    r.noteOffOnlyLast = true;
    r.Note(0, 60, true, 1.0);
    r.Note(0, 64, true, 1.0);
    r.Note(0, 67, true, 1.0);
    EXPECT_EQ(r.resets, 1);
    // The first key pressed is released first, which shows that the last release is judged by the
    // keys still held and not by which key started the chord.
    r.Note(0, 60, false, 0.0);
    r.Note(0, 64, false, 0.0);
    EXPECT_EQ(r.resets, 1);
    r.Note(0, 67, false, 0.0);
    EXPECT_EQ(r.resets, 2);
}

TEST(MIDIRetrigger, NameAndOscillatorMax)
{
    Retrigger r;
    EXPECT_EQ(XmlTest::Text(r.name), "MIDI reset - (Re)Trigger");
    EXPECT_EQ(r.GetOscillatorMax(), 1.0);
    r.singleShotReset = false;
    // With `singleShotReset` off the limit stays 1/8192 below 1.
    EXPECT_EQ(r.GetOscillatorMax(), 1.0 - 1.0 / 8192.0);
}

TEST(MIDIRetrigger, StoreWritesChangesInOrderAndLoadsDefaultsForMissing)
{
    Retrigger defaults;
    MXmlItem empty("Retrigger");
    MXmlStore saveDefaults(empty, true);
    defaults.Store(saveDefaults);
    // Values equal to their defaults are not written, so an untouched object leaves the item
    // empty.
    EXPECT_EQ(empty.GetAttributeCount(), 0);

    Retrigger changed;
    changed.retriggerEnabled = true;
    changed.noteOn = false;
    changed.noteOffOnlyLast = true;
    changed.maxVelocity = 0.75;
    changed.channel = 3;
    changed.maxNote = 100;
    changed.phase = 0.25;
    changed.singleShotReset = false;
    MXmlItem item("Retrigger");
    MXmlStore save(item, true);
    changed.Store(save);
    // Compares names, order and number format in one string, so renaming or moving an attribute in
    // `Store` fails here.
    EXPECT_EQ(XmlTest::Dump(item), "Retrigger[Enabled=1,NoteOn=0,NoteOffOnlyLast=1,MaxVelocity=0.75,Channel=3,"
                                   "MaxNote=100,Phase=0.25,SingleShotReset=0]");

    // Loading into an object with other values: present attributes load,
    // missing ones return to their defaults.
    Retrigger loaded;
    // The next four settings were at their defaults when saved and so are absent from the item. If
    // loading skipped absent attributes, the old values, such as a `minNote` of 20, would survive
    // into the loaded settings.
    loaded.noteOnOnlyFirst = true;
    loaded.minVelocity = 0.5;
    loaded.minNote = 20;
    loaded.singleShot = true;
    MXmlStore load(item, false);
    loaded.Store(load);
    EXPECT_TRUE(loaded.retriggerEnabled);
    EXPECT_FALSE(loaded.noteOn);
    EXPECT_FALSE(loaded.noteOnOnlyFirst);
    EXPECT_TRUE(loaded.noteOffOnlyLast);
    EXPECT_EQ(loaded.minVelocity, 0.0);
    EXPECT_EQ(loaded.maxVelocity, 0.75);
    EXPECT_EQ(loaded.channel, 3);
    EXPECT_EQ(loaded.minNote, 0);
    EXPECT_EQ(loaded.maxNote, 100);
    EXPECT_EQ(loaded.phase, 0.25);
    EXPECT_FALSE(loaded.singleShot);
    EXPECT_FALSE(loaded.singleShotReset);
}
