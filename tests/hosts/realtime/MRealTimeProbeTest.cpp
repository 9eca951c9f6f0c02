// The shipped module under the real-time probe, through both plug-in
// formats and three block regimes: ten seconds of audio with every
// published parameter automated in every block, the main thread setting,
// reading and formatting values, round-tripping the state every 100 ms and
// flipping the process mode once a second (in two cases resuming on a new
// audio thread after each flip). Nothing may allocate, wait,
// sleep or touch a file on the audio thread: the count is exactly zero.
#include "MRealTimeProbe.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "DriftBuildPaths.h"
#include "support/gui/MX11DisplayLock.h"

namespace
{
double FromEnvironment(char const* name, double fallback)
{
    char const* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::atof(text) : fallback;
}

// What the counted calls are blamed on, first match wins. None is
// expected: the engine prepares every change off the audio thread (grid
// schedules, late networks, early-reflection lines), so a count of any
// cause fails the run; the markers only name where a count came from.
std::vector<MRealTimeCause> const Causes = {
    {"MAudioPluginInterface::Setup", "a set-up on the audio thread", false},
    {"MThreadPool::Submit", "the pool's locked submission", false},
    {"MAudioPluginModular::ProcessGrid", "a grid compile on the audio thread", false},
    {"MLateReverbEngine::Build", "the late engine builds a network on the audio thread", false},
    {"MEarlyTapRenderer::Render", "the early reflections grow their lines on the audio thread", false},
};

struct ProbeCase
{
    char const* name;
    bool vst3;
    int block;
    // The host resumes on a new audio thread after every flip.
    bool newThreads = false;
};

void PrintTo(ProbeCase const& c, std::ostream* out)
{
    *out << c.name;
}

class RealTimeProbe : public testing::TestWithParam<ProbeCase>
{
};

std::string NameOf(testing::TestParamInfo<ProbeCase> const& info)
{
    return info.param.name;
}
} // namespace

TEST_P(RealTimeProbe, TheAudioThreadNeitherAllocatesNorWaits)
{
    if (!MRealTimeProbeAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator and the lock entry points";
    ProbeCase const& c = GetParam();
    MRealTimeScenario scenario;
    scenario.block = c.block;
    scenario.newThreadAfterStop = c.newThreads;
    scenario.seconds = FromEnvironment("DRIFT_PROBE_SECONDS", scenario.seconds);
    scenario.speed = FromEnvironment("DRIFT_PROBE_SPEED", scenario.speed);
    MRealTimeReport const report = c.vst3 ? MProbeVST3Module(DRIFT_PRODUCT_BUNDLE, scenario)
                                          : MProbeVST2Module(DRIFT_PRODUCT_VST2_MODULE, scenario);
    ASSERT_EQ(report.error, "");
    std::vector<MRealTimeGroup> const groups = MGroupRealTimeEvents(report, Causes);
    std::cout << c.name << ", " << scenario.Describe() << ": " << MFormatRealTimeReport(report, groups);
    EXPECT_EQ(MCountUnexpected(report, groups), 0) << "see the report above";
    // Exactly nothing on the audio thread, whatever it is blamed on.
    EXPECT_EQ(report.counted, 0) << "see the report above";
    EXPECT_GT(report.stateRoundTrips, 0);
    EXPECT_GT(report.flips, 0);
    // A new thread after every stop (in VST 2 every other flip stops; a
    // flip after the audio thread's last block stops nothing).
    if (c.newThreads)
    {
        EXPECT_GE(report.audioThreads, 1 + report.stops);
    }
    else
    {
        EXPECT_EQ(report.audioThreads, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Product, RealTimeProbe,
                         testing::Values(ProbeCase{"VST3Block128", true, 128}, ProbeCase{"VST3Block32", true, 32},
                                         ProbeCase{"VST3VariableBlocks", true, 0},
                                         ProbeCase{"VST2Block128", false, 128}, ProbeCase{"VST2Block32", false, 32},
                                         ProbeCase{"VST2VariableBlocks", false, 0},
                                         ProbeCase{"VST3NewAudioThreads", true, 128, true},
                                         ProbeCase{"VST2NewAudioThreads", false, 128, true}),
                         NameOf);

namespace
{
// Why the probes with the editor cannot run here (empty: they can).
std::string EditorProbeUnavailable()
{
    if (!MRealTimeProbeAvailable())
        return "the sanitizer owns the allocator and the lock entry points";
    return MRealTimeProbeDisplayUnavailable();
}

// A scenario with the editor open in the host's window and the knob of
// "Time" (multiparameter 13, 112 x 112 at 48, 104 in the shipped editor)
// dragged through XTest, pressed on its ring above the value display.
MRealTimeScenario TimeKnobDragged()
{
    MRealTimeScenario scenario;
    scenario.editor = true;
    scenario.dragX = 48 + 112 / 2;
    scenario.dragY = 104 + 112 / 5;
    return scenario;
}

// The probe again with the editor open and the knob of "Time" dragged
// meanwhile: the editor's painting, its timer and the edits it sends add
// nothing on the audio thread. Five seconds of audio at twice real
// time, so that the drags overlap the blocks for a few seconds.
void ProbeWithTheEditorDragged(bool vst3)
{
    std::string const why = EditorProbeUnavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    // The drag goes to whatever window lies under the pointer: the server
    // is this test's alone, as the fixtures' X11 tests have theirs.
    MX11DisplayLock display(std::getenv("DISPLAY"));
    ASSERT_TRUE(display.TakeForATest()) << "the X display stayed held by another process's X11 test";
    MRealTimeScenario scenario = TimeKnobDragged();
    scenario.seconds = 5.0;
    scenario.speed = 2.0;
    MRealTimeReport const report =
        vst3 ? MProbeVST3Module(DRIFT_PRODUCT_BUNDLE, scenario) : MProbeVST2Module(DRIFT_PRODUCT_VST2_MODULE, scenario);
    ASSERT_EQ(report.error, "");
    std::vector<MRealTimeGroup> const groups = MGroupRealTimeEvents(report, Causes);
    std::cout << (vst3 ? "VST3" : "VST2") << " with the editor dragged, " << scenario.Describe() << ": "
              << MFormatRealTimeReport(report, groups) << "  " << report.drags << " drags, " << report.editorEdits
              << " edits from the editor\n";
    EXPECT_EQ(report.counted, 0) << "see the report above";
    EXPECT_EQ(MCountUnexpected(report, groups), 0) << "see the report above";
    EXPECT_GE(report.drags, 2);
    EXPECT_GT(report.editorEdits, 0) << "the drags reached the knob";
}
} // namespace

TEST(X11RealTimeProbe, TheVST3AudioThreadCountsNothingWhileTheEditorIsDragged)
{
    ProbeWithTheEditorDragged(true);
}

TEST(X11RealTimeProbe, TheVST2AudioThreadCountsNothingWhileTheEditorIsDragged)
{
    ProbeWithTheEditorDragged(false);
}

namespace
{
// The knob of "Time" held and dragged up and down for ten seconds of audio
// in real time while every processor spins: the main thread is preempted
// now and then in the middle of its edits, and no block may go the busy way
// because of them (the host's own state round trips, which hold the
// processing lock by design, are counted apart).
// The processors this process may run on: a run pinned to a few cores
// (taskset, a container's CPU set) has all of them busy with as many
// spinners, where std::thread::hardware_concurrency counts the machine's
// and would crowd each pinned core with several, stretching the scenario's
// ten seconds many times over without loading any processor more.
int ProcessorsWeMayRunOn()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

void ProbeWithTheEditorDraggedOnALoadedMachine(bool vst3)
{
    std::string const why = EditorProbeUnavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    // The drag goes to whatever window lies under the pointer: the server
    // is this test's alone, as the fixtures' X11 tests have theirs.
    MX11DisplayLock display(std::getenv("DISPLAY"));
    ASSERT_TRUE(display.TakeForATest()) << "the X display stayed held by another process's X11 test";
    MRealTimeScenario scenario = TimeKnobDragged();
    scenario.seconds = 10.0;
    scenario.speed = 1.0;
    scenario.continuousDrag = true;
    // The editor alone edits values meanwhile. No mode flips: a plug-in
    // that finds a new process mode in a block sets itself up later, at its
    // own timer, which the host cannot mark as its own.
    scenario.hostValueCalls = false;
    scenario.flipPeriod = 0.0;
    scenario.loadThreads = ProcessorsWeMayRunOn();
    MRealTimeReport const report =
        vst3 ? MProbeVST3Module(DRIFT_PRODUCT_BUNDLE, scenario) : MProbeVST2Module(DRIFT_PRODUCT_VST2_MODULE, scenario);
    ASSERT_EQ(report.error, "");
    std::vector<MRealTimeGroup> const groups = MGroupRealTimeEvents(report, Causes);
    std::cout << (vst3 ? "VST3" : "VST2") << " with the editor dragged on a loaded machine, " << scenario.Describe()
              << ", " << scenario.loadThreads << " spinning threads: " << MFormatRealTimeReport(report, groups) << "  "
              << report.editorEdits << " edits from the editor\n";
    EXPECT_EQ(report.busyBlocks, 0) << "see the report above";
    EXPECT_EQ(report.counted, 0) << "see the report above";
    EXPECT_EQ(MCountUnexpected(report, groups), 0) << "see the report above";
    EXPECT_GT(report.editorEdits, 0) << "the drag reached the knob";
}
} // namespace

TEST(X11RealTimeProbe, NoVST3BlockGoesTheBusyWayWhileTheEditorIsDraggedOnALoadedMachine)
{
    ProbeWithTheEditorDraggedOnALoadedMachine(true);
}

TEST(X11RealTimeProbe, NoVST2BlockGoesTheBusyWayWhileTheEditorIsDraggedOnALoadedMachine)
{
    ProbeWithTheEditorDraggedOnALoadedMachine(false);
}

// The host's main thread sets, reads and formats values in a loop for ten
// seconds of audio in real time while every processor it may run on spins
// (one spinner each, as above), without the
// editor, state round trips or mode flips: a VST 2 host's setParameter comes
// on that thread, preempted now and then, and no block may go the busy way
// because of it.
TEST(RealTimeProbeLoaded, NoVST2BlockGoesTheBusyWayWhileTheHostSetsValuesOnItsMainThread)
{
    if (!MRealTimeProbeAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator and the lock entry points";
    MRealTimeScenario scenario;
    scenario.seconds = 10.0;
    scenario.speed = 1.0;
    scenario.statePeriod = 0.0;
    scenario.flipPeriod = 0.0;
    scenario.hostValueCalls = true;
    scenario.loadThreads = ProcessorsWeMayRunOn();
    MRealTimeReport const report = MProbeVST2Module(DRIFT_PRODUCT_VST2_MODULE, scenario);
    ASSERT_EQ(report.error, "");
    std::vector<MRealTimeGroup> const groups = MGroupRealTimeEvents(report, Causes);
    std::cout << "VST2 with the host's main thread setting values on a loaded machine, " << scenario.Describe() << ", "
              << scenario.loadThreads << " spinning threads: " << MFormatRealTimeReport(report, groups) << "  "
              << report.mainThreadCalls << " main-thread calls\n";
    EXPECT_EQ(report.busyBlocks, 0) << "see the report above";
    EXPECT_EQ(report.counted, 0) << "see the report above";
    EXPECT_EQ(MCountUnexpected(report, groups), 0) << "see the report above";
    EXPECT_GT(report.mainThreadCalls, 0);
}
