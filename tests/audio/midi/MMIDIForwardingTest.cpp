/*
 * Calls a parent processor's handlers directly and checks which attached children hear the event,
 * in what order, and what the parent's own state is at that moment. Child writes a log and can run
 * a callback in the middle of the parent's walk, which lets a test read or change the parent while
 * it is forwarding. LoggingChild and BlockingFilter do the same job for volume, panorama, stop,
 * sostenuto, panic and all-notes-off. Logs are compared as ordered lists, so the sequence of calls
 * in a test matters as much as their number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "midi/MMIDIProcessorBase.h"
#include "threads/MLock.h"

// The child-forwarding rule of the MIDI processing base, beyond the
// listener cases of MMIDIProcessorBaseTest: what a child sees of its parent
// while it runs, and how the walk follows changes of the child list.

namespace
{

// A key of 255 fits the unsigned byte unchanged; the pressure test relies on that.
MMIDINoteParams Note(int channel, int key, std::uint8_t kind = MMIDINoteParams::NoteOn)
{
    MMIDINoteParams note;
    note.channel = static_cast<char>(channel);
    note.note = static_cast<std::uint8_t>(key);
    note.kind = kind;
    note.velocity = 0.75;
    return note;
}

// A child that records what reaches it and, optionally, runs a step while
// it handles a note.
class Child : public MMIDIProcessorBase
{
public:
    std::vector<std::string> seen;
    // The callbacks are optional: an empty std::function would throw when called, so the handlers
    // test it first.
    std::function<void()> duringNote;
    std::function<void()> duringBend;

    void ProcessNotePerform(MMIDINoteParams& p, char perform) override
    {
        // Logs the perform value as the parent passed it on, which need not be the one the test
        // gave the parent: "perform64/1" can come from a call with 0.
        seen.push_back("perform" + std::to_string(p.note) + "/" + std::to_string(int(perform)));
        // Runs before the base handler, so during the callback this child has not yet processed
        // the note itself.
        if (duringNote)
            duringNote();
        MMIDIProcessorBase::ProcessNotePerform(p, perform);
    }
    void ProcessSustain(int offset, double position, char channel, char down, double value) override
    {
        seen.push_back(down ? "sustain down" : "sustain up");
        MMIDIProcessorBase::ProcessSustain(offset, position, channel, down, value);
    }
    void ProcessAftertouch(MMIDINoteParams& p) override
    {
        // The signed cast makes key 255 show up as "pressure-1", while keys up to 127 keep their
        // number.
        seen.push_back("pressure" + std::to_string(int(static_cast<signed char>(p.note))));
        MMIDIProcessorBase::ProcessAftertouch(p);
    }
    void ProcessPitchBend(int offset, double position, char channel, double bend) override
    {
        seen.push_back("bend");
        if (duringBend)
            duringBend();
        MMIDIProcessorBase::ProcessPitchBend(offset, position, channel, bend);
    }
};

} // namespace

TEST(MIDIForwarding, EnabledFlagIsReadThroughItsPointer)
{
    MMIDIProcessorBase parent;
    Child child;
    bool shared = false;
    // Deliberately the opposite of shared: if the child's own flag counted, the three events below
    // would get through.
    child.enabled = true;
    child.enabledFlag = &shared; // an owner's switch decides
    parent.AddListener(&child);
    MMIDINoteParams note = Note(0, 60);
    parent.ProcessNotePerform(note, 1);
    parent.ProcessSustain(0, 0.0, 0, 1, 1.0);
    parent.ProcessPitchBend(0, 0.0, 0, 0.5);
    EXPECT_TRUE(child.seen.empty());
    // Changed after the child was attached, and the next event already obeys it, so the pointer
    // must be read at each event and not copied in AddListener.
    shared = true;
    parent.ProcessPitchBend(0, 0.0, 0, 0.5);
    EXPECT_EQ(child.seen, std::vector<std::string>{"bend"});
}

TEST(MIDIForwarding, ChildrenRunBeforeTheParentBooksTheNote)
{
    MMIDIProcessorBase parent;
    Child child;
    // Starts at -1 so that a callback that did not run cannot pass for a held count of 0.
    int heldWhenChildRan = -1;
    child.duringNote = [&]
    {
        heldWhenChildRan = parent.GetHeldCount(3, 64);
    };
    parent.AddListener(&child);
    MMIDINoteParams note = Note(3, 64);
    // The 0 concerns the parent's own handler. The note is still forwarded, with perform 1, and
    // still counted by parent and child.
    parent.ProcessNotePerform(note, 0);
    EXPECT_EQ(heldWhenChildRan, 0) << "the parent's counters change after its children";
    EXPECT_EQ(parent.GetHeldCount(3, 64), 1);
    EXPECT_EQ(child.seen, std::vector<std::string>{"perform64/1"}) << "children always perform";
    EXPECT_EQ(child.GetHeldCount(3, 64), 1);
}

TEST(MIDIForwarding, PitchBendIsStoredBeforeTheChildrenRunAndForAnyChannel)
{
    MMIDIProcessorBase parent;
    Child child;
    // Bit 5 alone, so the child takes channel 5 and the later bend on channel 2 passes it by.
    child.channelMask = 1u << 5;
    // A value no bend here produces; it shows that the callback really ran and read the parent.
    double seenByChild = 99.0;
    child.duringBend = [&]
    {
        seenByChild = parent.pitchBend;
    };
    parent.AddListener(&child);
    parent.ProcessPitchBend(0, 0.0, 5, -1.0);
    EXPECT_EQ(seenByChild, -1.0);
    // 8191/8192 has a power of two below the line and is exact in a double, so comparing with
    // EXPECT_EQ is sound.
    parent.ProcessPitchBend(0, 0.0, 2, 8191.0 / 8192.0);
    EXPECT_EQ(parent.pitchBend, 8191.0 / 8192.0) << "recorded although no child takes channel 2";
    EXPECT_EQ(child.seen.size(), 1u);
}

TEST(MIDIForwarding, PressureIgnoresTheNoteRangeAndAProcessorWithoutChildrenDoesNothing)
{
    MMIDIProcessorBase alone;
    MMIDINoteParams pressure = Note(0, 255, MMIDINoteParams::Pressure);
    alone.ProcessAftertouch(pressure);
    EXPECT_EQ(alone.GetHeldInAll(), 0);

    MMIDIProcessorBase parent;
    Child narrow;
    // Key 70 lies outside 60..62: the note on it is dropped, but pressure on the same key arrives,
    // and so does pressure with key 255. The log therefore holds two pressures and no "perform"
    // entry.
    narrow.lowestNote = 60;
    narrow.highestNote = 62;
    parent.AddListener(&narrow);
    MMIDINoteParams outside = Note(0, 70);
    parent.ProcessNotePerform(outside, 1);
    MMIDINoteParams keyPressure = Note(0, 70, MMIDINoteParams::Pressure);
    parent.ProcessAftertouch(keyPressure);
    parent.ProcessAftertouch(pressure);
    EXPECT_EQ(narrow.seen, (std::vector<std::string>{"pressure70", "pressure-1"}));
}

TEST(MIDIForwarding, RemovalDuringTheWalkShortensIt)
{
    MMIDIProcessorBase parent;
    Child first, second;
    // The first child removes the second while the walk still stands on the first. A walk over a
    // copy of the list, or one with its end fixed at the start, would go wrong here.
    first.duringNote = [&]
    {
        parent.RemoveListener(&second);
    };
    parent.AddListener(&first);
    parent.AddListener(&second);
    MMIDINoteParams note = Note(0, 40);
    parent.ProcessNotePerform(note, 1);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_TRUE(second.seen.empty());
    EXPECT_EQ(parent.GetListenerCount(), 1);
}

TEST(MIDIForwarding, SustainReachesAcceptingChildrenBeforeTheParent)
{
    MMIDIProcessorBase parent;
    Child on, otherChannel;
    // Admits channel 9 alone, while the pedal events come on channel 1. The accepting child must
    // get the release as well as the press, or its pedal would stay down.
    otherChannel.channelMask = 1u << 9;
    parent.AddListener(&on);
    parent.AddListener(&otherChannel);
    parent.ProcessSustain(0, 0.0, 1, 1, 0.9);
    parent.ProcessSustain(0, 0.0, 1, 0, 0.1);
    EXPECT_EQ(on.seen, (std::vector<std::string>{"sustain down", "sustain up"}));
    EXPECT_TRUE(otherChannel.seen.empty());
}

// The child list changes on the main thread while the audio thread walks
// it: a change waits for the walk, which holds the MIDI lock.
TEST(MIDIForwarding, ChildListChangesWaitForTheMidiLockOfARunningWalk)
{
    MLock lock;
    MMIDIProcessorBase parent;
    parent.midiLock = &lock;
    Child walker, added;
    // Holds the second thread back until the walk has begun; otherwise its AddListener could
    // finish before there is any walk to wait for.
    std::latch inWalk(1);
    std::atomic<bool> changed{false};
    // A plain bool is enough, since the callback runs on the test's own thread inside
    // ProcessPitchBend. The variable changed crosses threads and has to be atomic.
    bool listChangedDuringWalk = false;
    walker.duringBend = [&]
    {
        inWalk.count_down();
        // Keeps the walk open for many yields so that the other thread gets the chance to try its
        // AddListener. Either sign of a change in that time, the flag or a count other than 1, is
        // remembered.
        for (int i = 0; i < 20000; ++i)
        {
            if (changed.load() || parent.GetListenerCount() != 1)
                listChangedDuringWalk = true;
            std::this_thread::yield();
        }
    };
    parent.AddListener(&walker);
    std::thread main(
        [&]
        {
            inWalk.wait();
            parent.AddListener(&added);
            // Set after AddListener has returned, so true means the change is complete.
            changed = true;
        });
    parent.ProcessPitchBend(0, 0.0, 0, 0.25);
    // Joined before the final count is read and before the locals that the thread captured by
    // reference go away.
    main.join();
    EXPECT_FALSE(listChangedDuringWalk);
    EXPECT_EQ(parent.GetListenerCount(), 2);
}

namespace
{

// A child that logs every forwarded event kind it receives.
class LoggingChild : public MMIDIProcessorBase
{
public:
    std::vector<std::string> log;

    void ProcessVolume(int o, double p, char c, double v) override
    {
        // Each handler logs before it calls the base, so "stop" comes ahead of the "allnotesoff"
        // that the base handler sets off. Panic and all-notes-off carry no channel and are logged
        // by name alone.
        log.push_back("volume" + std::to_string(int(c)));
        MMIDIProcessorBase::ProcessVolume(o, p, c, v);
    }
    void ProcessPanorama(int o, double p, char c, double v) override
    {
        log.push_back("panorama" + std::to_string(int(c)));
        MMIDIProcessorBase::ProcessPanorama(o, p, c, v);
    }
    void ProcessStop(int o, double p, char c) override
    {
        log.push_back("stop" + std::to_string(int(c)));
        MMIDIProcessorBase::ProcessStop(o, p, c);
    }
    void ProcessSostenuto(int o, double p, char c, char d, double v) override
    {
        log.push_back("sostenuto" + std::to_string(int(c)));
        MMIDIProcessorBase::ProcessSostenuto(o, p, c, d, v);
    }
    void ProcessPanic() override
    {
        log.push_back("panic");
        MMIDIProcessorBase::ProcessPanic();
    }
    void ProcessAllNotesOff(int o, double p) override
    {
        log.push_back("allnotesoff");
        MMIDIProcessorBase::ProcessAllNotesOff(o, p);
    }
};

// A filter that blocks every kind it can decide.
class BlockingFilter : public MMIDIFilter
{
public:
    // Returning false withholds the event. There is no override for panic, which is why the
    // blocking row below still expects it.
    bool ProcessNote(MMIDINoteParams&) override { return false; }
    bool ProcessMIDIController(int, double, char, char, double) override { return false; }
    bool ProcessSustain(int, double, char, char, double) override { return false; }
    bool ProcessSostenuto(int, double, char, char, double) override { return false; }
    bool ProcessStop(int, double, char) override { return false; }
    bool ProcessVolume(int, double, char, double) override { return false; }
    bool ProcessPanorama(int, double, char, double) override { return false; }
};

} // namespace

TEST(MIDIForwarding, ChildrenByInputSwitchChannelMaskAndFilter)
{
    // Volume, panorama, sostenuto and stop on one channel, then a panic. The
    // parent's own all-notes-off after the stop reaches every child (the
    // note bookkeeping's rule), so it appears in every row.
    struct Case
    {
        char const* what;
        bool inputOn;
        // Bit n admits channel n, and the channel wraps at 32: 32 mod 32 = 0, so mask 1 accepts
        // channel 32 as it does channel 0.
        std::uint32_t mask;
        bool blocking;
        int channel;
        // Two "allnotesoff" entries in a row mean that the child handled the stop itself, which
        // gives the first, and then received the parent's, which gives the second. A child that
        // was refused the stop has just the parent's. Panic passes mask and filter but not the
        // input switch.
        std::vector<std::string> expected;
    } const cases[] = {
        {"mask bit 0, channel 0",
         true,
         1u,
         false,
         0,
         {"volume0", "panorama0", "sostenuto0", "stop0", "allnotesoff", "allnotesoff", "panic"}},
        {"mask bit 0, channel 1", true, 1u, false, 1, {"allnotesoff", "panic"}},
        {"channel 32 tests bit 0",
         true,
         1u,
         false,
         32,
         {"volume32", "panorama32", "sostenuto32", "stop32", "allnotesoff", "allnotesoff", "panic"}},
        {"switch off", false, 0xFFFFFFFFu, false, 0, {"allnotesoff"}},
        {"blocking filter, panic still passes", true, 0xFFFFFFFFu, true, 0, {"allnotesoff", "panic"}},
    };
    for (Case const& c : cases)
    {
        // New objects for every row, so stored values, pedals and logs do not carry over.
        MMIDIProcessorBase parent;
        LoggingChild child;
        BlockingFilter filter;
        child.enabled = c.inputOn;
        child.channelMask = c.mask;
        child.filter = c.blocking ? &filter : nullptr;
        parent.AddListener(&child);
        char const channel = static_cast<char>(c.channel);
        parent.ProcessVolume(0, 0.0, channel, 0.25);
        parent.ProcessPanorama(0, 0.0, channel, -0.5);
        parent.ProcessSostenuto(0, 0.0, channel, 1, 1.0);
        parent.ProcessStop(0, 0.0, channel);
        parent.ProcessPanic();
        EXPECT_EQ(child.log, c.expected) << c.what;
        // The parent keeps the values in the rows where its child was refused them too.
        EXPECT_EQ(parent.volume, 0.25) << c.what;
        EXPECT_EQ(parent.panorama, -0.5) << c.what;
    }
}

TEST(MIDIForwarding, WithoutChildrenStopStillEndsInAllNotesOffAndValuesAreStored)
{
    LoggingChild alone;
    alone.ProcessVolume(0, 0.0, 3, 0.125);
    alone.ProcessPanorama(0, 0.0, 3, 0.75);
    alone.ProcessStop(0, 0.0, 3);
    EXPECT_EQ(alone.volume, 0.125);
    EXPECT_EQ(alone.panorama, 0.75);
    // One "allnotesoff" here against two in the table above: with no parent, just the processor's
    // own stop produces it.
    EXPECT_EQ(alone.log, (std::vector<std::string>{"volume3", "panorama3", "stop3", "allnotesoff"}));
}

TEST(MIDIForwarding, SostenutoForwardsBeforeTheOwnPedal)
{
    MMIDIProcessorBase parent;
    LoggingChild child;
    parent.AddListener(&child);
    MMIDINoteParams on;
    on.note = 60;
    on.kind = MMIDINoteParams::NoteOn;
    // Has to come before the pedal, which captures the notes held at the moment it goes down; that
    // gives the captured count of 1 at the end.
    parent.ProcessNotePerformCore(on, 0);
    parent.ProcessSostenutoForward(0, 0.0, 0, 1, 1.0);
    EXPECT_EQ(child.log, (std::vector<std::string>{"sostenuto0"}));
    EXPECT_FALSE(parent.sostenutoDown) << "the forwarding step leaves the own pedal";
    // The full handler also moves the processor's own pedal, which the forwarding step alone left
    // up.
    parent.ProcessSostenuto(0, 0.0, 0, 1, 1.0);
    EXPECT_TRUE(parent.sostenutoDown);
    EXPECT_EQ(parent.GetCapturedCount(0, 60), 1);
}

// The forwarding tests of each child: a note range of 60..60 passes note
// 60 and not 61 but every pedal change; a channel mask of 1 passes only
// channel 0; a cleared enabled flag stops notes and pedal changes alike.
TEST(MIDIForwarding, RangeMaskAndEnabledFlagPickTheChildren)
{
    MMIDIProcessorBase parent;
    Child child;
    child.enabled = true;
    child.lowestNote = 60;
    child.highestNote = 60;
    parent.AddListener(&child);
    for (int key : {59, 60, 61})
    {
        MMIDINoteParams note = Note(0, key);
        parent.ProcessNotePerformForward(note, 1);
    }
    // A pedal change has no key, so the range of 60..60 does not apply to it.
    parent.ProcessSustainForward(0, 0.0, 0, 1, 1.0);
    EXPECT_EQ(child.seen, (std::vector<std::string>{"perform60/1", "sustain down"}));

    child.seen.clear();
    child.channelMask = 1u;
    // Key 60 is inside the range, so the channel is the one thing that can stop this note.
    MMIDINoteParams other = Note(1, 60);
    parent.ProcessNotePerformForward(other, 1);
    parent.ProcessSustainForward(0, 0.0, 1, 0, 0.0);
    EXPECT_TRUE(child.seen.empty());
    // A note off passes the same tests as a note on, and the log entry is the same because Child
    // writes key and perform but not the kind.
    MMIDINoteParams first = Note(0, 60, MMIDINoteParams::NoteOff);
    parent.ProcessNotePerformForward(first, 1);
    EXPECT_EQ(child.seen, (std::vector<std::string>{"perform60/1"}));

    child.seen.clear();
    child.enabled = false;
    MMIDINoteParams again = Note(0, 60);
    parent.ProcessNotePerformForward(again, 1);
    parent.ProcessSustainForward(0, 0.0, 0, 0, 0.0);
    EXPECT_TRUE(child.seen.empty());
    parent.RemoveListener(&child);
}
