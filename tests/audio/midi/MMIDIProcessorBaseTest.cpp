/*
 * Sends raw MIDI messages through a Recorder and checks the note bookkeeping: how many instances
 * of a key are held, which releases a pedal keeps back, and when those are finally sent. Counts
 * and pedal state build up from one Send to the next, so the order of messages within a test is
 * part of what it checks. The listener tests attach further processors to a parent and check what
 * the enabled flag, channel mask, note range and filter let through. The last test checks that the
 * MIDI lock is held inside the note handler and given back afterwards.
 */
#include "midi/MMIDIProcessorBase.h"

#include "midi/MIDIRecorder.h"
#include "threads/MLock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

using MIDITest::Call;
using MIDITest::Recorder;

// Held notes are counted by instance, not as on or off: two note ons and one off on key 60 run 1,
// 2, 1. The counts in a recorded call already include that event.
TEST(MIDINotes, SameNoteTwiceThenOneOffLeavesOneHeld)
{
    Recorder r;
    r.Send({0x90, 60, 100});
    r.Send({0x90, 60, 100});
    r.Send({0x80, 60, 0});
    const std::vector<Call> notes = r.Notes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].noteCount, 2);
    EXPECT_EQ(notes[1].channelCount, 2);
    EXPECT_EQ(notes[2].noteCount, 1);
    EXPECT_EQ(notes[2].channelCount, 1);
    EXPECT_FALSE(notes[2].heldBack);
    EXPECT_EQ(r.GetHeldCount(0, 60), 1);
    EXPECT_EQ(r.GetHeldTotal(60), 1);
    EXPECT_EQ(r.GetHeldInAll(), 1);
}

TEST(MIDINotes, OffForANoteNotHeldChangesNothing)
{
    Recorder r;
    // The low four bits of the status byte are the channel, so 0x82 is a note off on channel 2.
    // The handler still runs, but the counts stay at 0 and do not go to -1.
    r.Send({0x82, 61, 0});
    const std::vector<Call> notes = r.Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].noteCount, 0);
    EXPECT_EQ(notes[0].channelCount, 0);
    EXPECT_EQ(r.GetHeldOnChannel(2), 0);
    EXPECT_EQ(r.GetHeldInAll(), 0);
}

// The pedal holds a released note; releasing the pedal sends one note off
// per held-back release, on every channel whatever channel the pedal came
// on.
TEST(MIDINotes, SustainHoldsReleasesUntilThePedalGoesUp)
{
    Recorder r;
    r.Send({0x90, 60, 100});
    r.Send({0x90, 60, 100});
    r.Send({0x93, 40, 100});
    r.Send({0xB0, 64, 127});
    EXPECT_TRUE(r.sustainDown);
    r.Send({0x80, 60, 0});
    r.Send({0x80, 60, 0});
    r.Send({0x83, 40, 0});
    std::vector<Call> notes = r.Notes();
    // Three note ons followed by three note offs, so entries 3 to 5 are the releases under the
    // pedal.
    ASSERT_EQ(notes.size(), 6u);
    for (size_t i = 3; i < 6; ++i)
        EXPECT_TRUE(notes[i].heldBack) << i;
    // Entry 4 is the second release of key 60. Both instances still count as held, because a
    // release that is kept back does not lower the count until the pedal goes up.
    EXPECT_EQ(notes[4].noteCount, 2);
    EXPECT_EQ(r.GetHeldCount(0, 60), 2);
    EXPECT_EQ(r.GetDeferredCount(0, 60), 2);
    EXPECT_EQ(r.GetDeferredTotal(60), 2);

    r.calls.clear();
    r.Send({0xB5, 64, 0}); // released on channel 5
    notes = r.Notes();
    ASSERT_EQ(notes.size(), 3u);
    // Counts the offs by key instead of checking positions, so the test does not depend on the
    // order in which the keys are released.
    int offsOn60 = 0;
    for (const Call& c : notes)
    {
        EXPECT_EQ(c.kind, 0);
        offsOn60 += c.number == 60 ? 1 : 0;
    }
    EXPECT_EQ(offsOn60, 2);
    EXPECT_EQ(r.GetHeldInAll(), 0);
    EXPECT_EQ(r.GetDeferredTotal(60), 0);
    EXPECT_EQ(notes.back().channelCount, 0);
}

TEST(MIDINotes, SustainPedalThresholdAndSwitch)
{
    Recorder r;
    r.Send({0xB0, 64, 64}); // (64 - 1) / 126 = 0.5 exactly: pressed
    EXPECT_TRUE(r.sustainDown);
    // (63 - 1) / 126 is about 0.492, just under one half, so this counts as released.
    r.Send({0xB0, 64, 63});
    EXPECT_FALSE(r.sustainDown);
    // With the switch off the pedal message no longer sets sustainDown, so the note off below ends
    // key 50 at once.
    r.sustainEnabled = false;
    r.Send({0x90, 50, 1});
    r.Send({0xB0, 64, 127});
    EXPECT_FALSE(r.sustainDown);
    r.Send({0x80, 50, 1});
    EXPECT_EQ(r.GetHeldCount(0, 50), 0);
}

// A note held when the sostenuto pedal goes down keeps sounding after its
// note off until the pedal is released; a note started later ends at its
// note off.
TEST(MIDINotes, SostenutoKeepsOnlyTheNotesHeldWhenPressed)
{
    Recorder r;
    r.Send({0x90, 60, 100});
    r.Send({0xB0, 66, 127});
    EXPECT_TRUE(r.sostenutoDown);
    EXPECT_EQ(r.GetCapturedCount(0, 60), 1);
    // Starts after the pedal went down and is therefore not captured. Its note off drops the count
    // to 0, while that of key 60 is held back with the count still at 1.
    r.Send({0x90, 64, 100});
    r.Send({0x80, 60, 0});
    r.Send({0x80, 64, 0});
    std::vector<Call> notes = r.Notes();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_TRUE(notes[2].heldBack);
    EXPECT_EQ(notes[2].noteCount, 1);
    EXPECT_FALSE(notes[3].heldBack);
    EXPECT_EQ(notes[3].noteCount, 0);
    EXPECT_EQ(r.GetHeldOnChannel(0), 1);

    r.calls.clear();
    // Releasing the pedal sends the one off that was kept back, for key 60. Key 64 ended earlier
    // and must not get a second.
    r.Send({0xB0, 66, 0});
    notes = r.Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].number, 60);
    EXPECT_EQ(notes[0].kind, 0);
    EXPECT_EQ(r.GetHeldInAll(), 0);
}

TEST(MIDINotes, AllNotesOffReleasesEveryInstance)
{
    Recorder r;
    r.Send({0x91, 70, 100});
    r.Send({0x91, 70, 100});
    r.Send({0x91, 70, 100});
    r.calls.clear();
    // Controller 123 is all notes off in the MIDI standard. Three instances of key 70 give three
    // separate offs, the first leaving 2 and the last 0.
    EXPECT_EQ(r.Send({0xB1, 123, 0}), 1);
    const std::vector<Call> notes = r.Notes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].noteCount, 2);
    EXPECT_EQ(notes[2].noteCount, 0);
    EXPECT_EQ(notes[2].channelCount, 0);
    EXPECT_EQ(r.GetHeldCount(1, 70), 0);
    EXPECT_EQ(r.GetHeldInAll(), 0);
}

// A channel's counts start from zero at its first note, and again at the
// first note after a clear, whatever the memory under them held: the
// processor is made over memory filled with another pattern, and the
// channels that hear no note report nothing.
TEST(MIDINotes, ChannelCountsStartAtZeroOverDirtyMemory)
{
    // An object built by placement new is not freed by plain delete: the destructor has to be
    // called by hand, then the memory returned with the same alignment it was requested with.
    struct Storage
    {
        void operator()(Recorder* r) const
        {
            r->~Recorder();
            ::operator delete(static_cast<void*>(r), std::align_val_t(alignof(Recorder)));
        }
    };
    void* const memory = ::operator new(sizeof(Recorder), std::align_val_t(alignof(Recorder)));
    // Each byte becomes 90, so a counter read before it was set would show up as non-zero.
    std::memset(memory, 0x5A, sizeof(Recorder));
    // Owned from the start, since a failing ASSERT_EQ returns from the test early.
    std::unique_ptr<Recorder, Storage> const made(new (memory) Recorder);
    Recorder& r = *made;
    for (int c = 0; c < MMIDIProcessorBase::Channels; ++c)
        for (int k : {0, 60, 127})
        {
            EXPECT_EQ(r.GetHeldCount(c, k), 0) << c << " " << k;
            EXPECT_EQ(r.GetDeferredCount(c, k), 0) << c << " " << k;
            EXPECT_EQ(r.GetCapturedCount(c, k), 0) << c << " " << k;
        }
    struct
    {
        int status;
        int note;
        // The first, a middle and the last channel with keys 60, 0 and 127, so both ends of the
        // tables are touched.
        int channel;
    } const firsts[] = {{0x90, 60, 0}, {0x97, 0, 7}, {0x9F, 127, 15}};
    // The second round runs on counts that the first left at 1 and ClearMIDI then dropped; a first
    // note reporting 2 would mean old values had survived.
    for (int round = 0; round < 2; ++round)
    {
        for (auto const& f : firsts)
        {
            r.calls.clear();
            r.Send({f.status, f.note, 100});
            std::vector<Call> const notes = r.Notes();
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].noteCount, 1) << f.channel << " round " << round;
            EXPECT_EQ(notes[0].channelCount, 1) << f.channel << " round " << round;
            EXPECT_EQ(r.GetHeldCount(f.channel, f.note), 1);
            // Another key on the same channel must still read 0: key 0 for notes 60 and 127, key 1
            // for note 0.
            EXPECT_EQ(r.GetHeldCount(f.channel, f.note == 0 ? 1 : 0), 0);
            EXPECT_EQ(r.GetDeferredCount(f.channel, f.note), 0);
            EXPECT_EQ(r.GetCapturedCount(f.channel, f.note), 0);
            // The pedals: releasing sustain and sostenuto sends nothing for
            // counts that were never deferred or captured.
            r.calls.clear();
            r.Send({0xB0 | f.channel, 64, 0});
            r.Send({0xB0 | f.channel, 66, 0});
            EXPECT_TRUE(r.Notes().empty()) << f.channel << " round " << round;
            EXPECT_EQ(r.GetHeldCount(f.channel, f.note), 1);
        }
        // Channel 3 heard no note in either round, while the total of 3 is one note on each of the
        // three channels used.
        EXPECT_EQ(r.GetHeldCount(3, 60), 0);
        EXPECT_EQ(r.GetHeldInAll(), 3);
        // Released: the next notes make the counts again.
        r.ClearMIDI();
        EXPECT_EQ(r.GetHeldInAll(), 0);
        for (auto const& f : firsts)
            EXPECT_EQ(r.GetHeldCount(f.channel, f.note), 0) << f.channel;
    }
}

TEST(MIDINotes, StopEndsTheNotesToo)
{
    Recorder r;
    r.Send({0x90, 10, 100});
    r.calls.clear();
    // Controller 126 ends held notes as well: key 10 gets its one note off.
    EXPECT_EQ(r.Send({0xB0, 126, 0}), 1);
    EXPECT_EQ(r.Notes().size(), 1u);
    EXPECT_EQ(r.GetHeldInAll(), 0);
}

TEST(MIDIControllers, PanoramaAndVolume)
{
    struct
    {
        int value;
        // Pan follows 2 * (value - 1) / 126 - 1, limited at the lower end. 64 gives exactly 0, 127
        // gives 1, and both 0 and 1 give -1, which is what puts the centre on a whole controller
        // value.
        double pan;
    } cases[] = {{64, 0.0}, {127, 1.0}, {0, -1.0}, {1, -1.0}};
    for (const auto& c : cases)
    {
        Recorder r;
        EXPECT_EQ(r.Send({0xB0, 10, c.value}), 1);
        EXPECT_DOUBLE_EQ(r.panorama, c.pan) << c.value;
    }
    Recorder r;
    r.Send({0xB0, 7, 127});
    EXPECT_DOUBLE_EQ(r.volume, 1.0);
}

namespace
{
// A listener that counts what reaches it.
class Listener : public MMIDIProcessorBase
{
public:
    std::vector<std::string> seen;
    // Does not call the base, yet the listener's held counts still change, because they are kept
    // outside this handler.
    void ProcessNote(MMIDINoteParams& p) override { seen.push_back("note" + std::to_string(p.note)); }
    void ProcessAftertouch(MMIDINoteParams& p) override
    {
        seen.push_back("pressure" + std::to_string(p.note));
        MMIDIProcessorBase::ProcessAftertouch(p);
    }
    void ProcessPitchBend(int o, double p, char c, double v) override
    {
        seen.push_back("bend");
        MMIDIProcessorBase::ProcessPitchBend(o, p, c, v);
    }
    void ClearMIDI() override
    {
        seen.push_back("clear");
        MMIDIProcessorBase::ClearMIDI();
    }
};

class Gate : public MMIDIFilter
{
public:
    bool open = true;
    // Covers notes, controllers and sustain. Pressure and pitch bend have no override here, so a
    // closed gate still lets them through.
    bool ProcessNote(MMIDINoteParams&) override { return open; }
    bool ProcessMIDIController(int, double, char, char, double) override { return open; }
    bool ProcessSustain(int, double, char, char, double) override { return open; }
};
} // namespace

// Which listeners a note on channel 2, key 60 (and pressure on key 100,
// outside the range) reaches.
TEST(MIDIListeners, EnabledMaskRangeAndFilterDecide)
{
    struct
    {
        const char* name;
        bool enabled;
        // The events come on channel 2, which needs bit 2 (value 4); a mask of 1 refuses them all.
        std::uint32_t mask;
        int lowest;
        int highest;
        bool filterOpen;
        std::vector<std::string> expected;
    } cases[] = {
        {"everything", true, 0xFFFFFFFFu, 0, 127, true, {"note60", "pressure100", "bend"}},
        {"disabled", false, 0xFFFFFFFFu, 0, 127, true, {}},
        {"other channel", true, 0x1u, 0, 127, true, {}},
        {"note outside range", true, 0xFFFFFFFFu, 61, 127, true, {"pressure100", "bend"}},
        {"filter closed", true, 0xFFFFFFFFu, 0, 127, false, {"pressure100", "bend"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder parent;
        Listener listener;
        // Keeps its default settings and comes second in the list, so it shows that refusing one
        // listener does not end the walk for the next.
        Listener other;
        Gate gate;
        gate.open = c.filterOpen;
        listener.enabled = c.enabled;
        listener.channelMask = c.mask;
        listener.lowestNote = std::uint8_t(c.lowest);
        listener.highestNote = std::uint8_t(c.highest);
        listener.filter = &gate;
        parent.AddListener(&listener);
        parent.AddListener(&other);
        // Note on, key pressure and pitch bend, all on channel 2; the expected lists follow this
        // order.
        parent.Send({0x92, 60, 100});
        parent.Send({0xA2, 100, 50});
        parent.Send({0xE2, 0, 80});
        EXPECT_EQ(listener.seen, c.expected);
        EXPECT_EQ(other.seen, (std::vector<std::string>{"note60", "pressure100", "bend"}));
        // The parent books the note whatever its listeners did.
        EXPECT_EQ(parent.GetHeldCount(2, 60), 1);
    }
}

TEST(MIDIListeners, PerformFlagStaysWithTheParent)
{
    Recorder parent;
    Listener listener;
    parent.AddListener(&listener);
    MMIDINoteParams note;
    note.channel = 0;
    note.note = 64;
    note.kind = MMIDINoteParams::NoteOn;
    // Perform 0 silences the parent's own ProcessNote but neither the booking nor the forwarding:
    // both processors count the note, and the listener's handler runs.
    parent.ProcessNotePerform(note, 0);
    EXPECT_TRUE(parent.Notes().empty());
    EXPECT_EQ(listener.seen, std::vector<std::string>{"note64"});
    EXPECT_EQ(parent.GetHeldCount(0, 64), 1);
    EXPECT_EQ(listener.GetHeldCount(0, 64), 1);
}

TEST(MIDIListeners, SustainReachesListenersAndClearReachesEnabledOnes)
{
    Recorder parent;
    Listener on;
    Listener off;
    off.enabled = false;
    parent.AddListener(&on);
    parent.AddListener(&off);
    // A second AddListener with the same pointer is ignored. If it were kept, the count would be 3
    // and "clear" would arrive twice.
    parent.AddListener(&on); // once only
    EXPECT_EQ(parent.GetListenerCount(), 2);
    parent.Send({0xB0, 64, 127});
    EXPECT_TRUE(on.sustainDown);
    EXPECT_FALSE(off.sustainDown);
    on.seen.clear();
    off.seen.clear();
    // Clearing is passed to listeners too, and a disabled one is left out as it is for events.
    parent.ClearMIDI();
    EXPECT_EQ(on.seen, std::vector<std::string>{"clear"});
    EXPECT_TRUE(off.seen.empty());
    parent.RemoveListener(&on);
    EXPECT_EQ(parent.GetListenerCount(), 1);
}

// A listener appended while an event is being forwarded receives the same
// event in the same walk.
TEST(MIDIListeners, ListenerAddedDuringForwardingIsReached)
{
    struct Adder : public MMIDIProcessorBase
    {
        MMIDIProcessorBase* parent = nullptr;
        MMIDIProcessorBase* late = nullptr;
        // Appends to the list while the parent's walk stands on this entry, so the walk must look
        // at the list's end again after each child. With an end fixed beforehand, late would stay
        // empty.
        void ProcessNote(MMIDINoteParams&) override { parent->AddListener(late); }
    };
    Recorder parent;
    Adder adder;
    Listener late;
    adder.parent = &parent;
    adder.late = &late;
    parent.AddListener(&adder);
    parent.Send({0x90, 30, 100});
    EXPECT_EQ(late.seen, std::vector<std::string>{"note30"});
}

// Every handler holds the owner's lock while it runs.
TEST(MIDINotes, HandlersHoldTheMIDILock)
{
    struct Probe : public Recorder
    {
        MLock* lock = nullptr;
        bool heldInNote = false;
        void ProcessNote(MMIDINoteParams& p) override
        {
            // Asks about the current thread in the middle of the handler; a look after Send would
            // find the lock free again.
            heldInNote = lock->IsOwnedByCurrentThread();
            Recorder::ProcessNote(p);
        }
    };
    MLock lock;
    Probe probe;
    probe.lock = &lock;
    probe.midiLock = &lock;
    probe.Send({0x90, 60, 100});
    EXPECT_TRUE(probe.heldInNote);
    // Back at zero, so each time the lock was taken it was also released.
    EXPECT_EQ(lock.GetCount(), 0);
}
