#pragma once

#include <string>
#include <vector>

// A real-time probe of a built plug-in module, driven as a busy host drives
// it: an audio thread renders blocks, every published parameter automated
// in every block, while the host's main thread sets, reads and formats
// values in a loop, saves and loads the state every statePeriod seconds of
// audio and flips the process mode between real time and offline every
// flipPeriod seconds. Only the audio thread's calls into the module are
// watched (VST3 process; VST2 setParameter and processReplacing): the
// allocation trap and the wait probe count there, and the recorder keeps
// the stack of each counted call.
//
// The audio thread runs at most speed times faster than real time, each
// block no sooner after the one before than its length allows, so that the
// main thread's work overlaps a fixed amount of audio whatever the machine
// and a slow stretch is not made up by a burst of blocks.
struct MRealTimeScenario
{
    double seconds = 10.0;
    double sampleRate = 48000.0;
    // The host's block; 0 for sizes drawn from 1 to maxBlock.
    int block = 128;
    int maxBlock = 512;
    double speed = 6.0;
    double statePeriod = 0.1;
    double flipPeriod = 1.0;
    // Whether the host resumes on a new audio thread after every stop of its
    // blocks (the earlier threads live on, parked), so that first blocks on
    // a thread are watched too.
    bool newThreadAfterStop = false;
    // Whether the editor is open meanwhile, in a host window on the display
    // of DISPLAY, and dragged: the left button pressed at dragX, dragY
    // (editor pixels), the pointer moved up and down through XTest and the
    // button released, once a second for the whole run.
    bool editor = false;
    int dragX = 0, dragY = 0;
    // Whether the button stays pressed for the whole run, the pointer moving
    // up and down throughout, instead of a press every half second.
    bool continuousDrag = false;
    // Threads that spin on the processor meanwhile (0: none), so that the
    // host's main thread is preempted now and then as on a loaded machine.
    int loadThreads = 0;
    // Whether the host's main thread sets, reads and formats values in a
    // loop meanwhile.
    bool hostValueCalls = true;
    // A label for reports ("block 128").
    std::string Describe() const;
};

// Counted calls on the audio thread with one stack, and where they came
// from.
struct MRealTimeEvent
{
    std::string what;                   // "malloc", "futex wait", ...
    long count = 0;                     // calls with this stack
    std::vector<std::string> functions; // innermost first, module frames only
};

struct MRealTimeReport
{
    std::string error; // empty when the run went through
    long blocks = 0;
    long counted = 0;        // allocations and waits together
    long countedOffline = 0; // of them, in blocks the host rendered offline
    long overflow = 0;
    int stateRoundTrips = 0;
    int flips = 0;
    int stops = 0;        // flips that stopped the audio thread between blocks
    int audioThreads = 0; // the threads that ran blocks
    long mainThreadCalls = 0;
    // With the editor: the edits the host was told of (VST 3 performEdit,
    // VST 2 audioMasterAutomate) and the drags made.
    long editorEdits = 0;
    int drags = 0;
    // Blocks that played the busy way (their output the plain input, sample
    // for sample), away from the main thread's own state round trips and
    // mode flips, which hold the processing lock by design; and those during
    // them.
    long busyBlocks = 0;
    long busyBlocksDuringOwnLocks = 0;
    std::vector<MRealTimeEvent> events;
    // The duration of every watched block, in microseconds.
    std::vector<double> blockMicroseconds;
    double MedianMicroseconds() const;
    double WorstMicroseconds() const;
};

// What a counted call is blamed on: the first entry of the table whose
// marker is part of the name of any function on its stack. Expected causes
// are known faults that other work owns: counted and reported apart.
struct MRealTimeCause
{
    char const* marker;
    char const* cause;
    bool expected;
};

// Whether the probe can count in this build (not under a sanitizer).
bool MRealTimeProbeAvailable();
// Why the editor cannot be shown (no DISPLAY, no server); empty when it can.
std::string MRealTimeProbeDisplayUnavailable();
MRealTimeReport MProbeVST3Module(std::string const& bundle, MRealTimeScenario const& scenario);
MRealTimeReport MProbeVST2Module(std::string const& path, MRealTimeScenario const& scenario);

// The events grouped by cause (unmatched: "unattributed", not expected),
// kind and innermost frames, with counts: unexpected causes first, then
// the biggest groups.
struct MRealTimeGroup
{
    std::string cause;
    bool expected = false;
    std::string what;
    std::string where; // the innermost module frames, " < " between
    long count = 0;
};
// Counted calls of unexpected causes, with those the recorder could not keep.
long MCountUnexpected(MRealTimeReport const& report, std::vector<MRealTimeGroup> const& groups);
std::vector<MRealTimeGroup> MGroupRealTimeEvents(MRealTimeReport const& report,
                                                 std::vector<MRealTimeCause> const& causes);
std::string MFormatRealTimeReport(MRealTimeReport const& report, std::vector<MRealTimeGroup> const& groups);
