// The editor's commands and a host's values from its main thread beside the
// blocks: while the host plays, the default-value command, a note button's
// note and a host value set off the audio thread take neither of the
// blocks' locks and land in the next block, in the order they were made;
// with the host stopped they apply at once (or at the timer, for what was
// kept just before it stopped).

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "events/MRealTimeScope.h"
#include "midi/MMIDINoteParams.h"
#include "support/plugin/HostHarness.h"
#include "support/threads/MAwait.h"
#include "support/threads/MHeldElsewhere.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEditorEditQueueTestFile
{

namespace
{

// Counts the times the editor's thread set the parameter, or played a
// note, while it held a lock the blocks take and they were running.
struct LockWatch
{
    MAudioPlugin* plugin = nullptr;
    std::thread::id editor = std::this_thread::get_id();
    std::atomic<int> underBlockLocks{0};

    void Look()
    {
        if (plugin == nullptr || std::this_thread::get_id() != editor)
            return;
        bool const held = plugin->GetProcessingLock().IsOwnedByCurrentThread() ||
                          plugin->GetAutomationLock().IsOwnedByCurrentThread();
        if (held && plugin->IsRunningBlocks())
            underBlockLocks.fetch_add(1);
    }
};

class WatchedParameter : public ProbeParameter
{
public:
    WatchedParameter(MPlugin* plugin, LockWatch& watch_) : ProbeParameter(plugin, "Watched", 0.5), watch(watch_) {}
    bool SetParameterEdited(double ratio) override
    {
        watch.Look();
        return ProbeParameter::SetParameterEdited(ratio);
    }
    bool SetParameterProcessing(double ratio) override
    {
        watch.Look();
        return ProbeParameter::SetParameterProcessing(ratio);
    }
    double GetParameterDefaultValue() override { return 0.25; }

    LockWatch& watch;
};

// The probe with a watched parameter, whose notes say whether they came on
// or off.
class WatchedProbe : public ProbePlugin
{
public:
    WatchedProbe() : watched(this, watch) { watch.plugin = this; }
    void ProcessNote(MMIDINoteParams& params) override
    {
        watch.Look();
        if (played.size() < played.capacity())
            played.emplace_back(static_cast<int>(params.note), params.kind == MMIDINoteParams::NoteOn);
        ProbePlugin::ProcessNote(params);
    }

    LockWatch watch;
    WatchedParameter watched;
    std::vector<std::pair<int, bool>> played;
};

class EditorEditQueue : public CoreTest
{
protected:
    static constexpr int N = 64;

    void SetUp() override
    {
        CoreTest::SetUp();
        adapter = std::make_unique<TestAdapter>();
        plugin = new WatchedProbe();
        adapter->SetPlugin(*plugin, MStringT<60>("VST2"));
        plugin->disableOnSilence = 0;
        adapter->Prepare(48000.0, 2, 2, 512);
        plugin->played.reserve(64);
        index = plugin->GetParameterIndex(plugin->watched);
        ASSERT_GE(index, 0);
    }
    void Block() { adapter->Render(silence, N); }
    void Play()
    {
        Block();
        ASSERT_TRUE(plugin->IsRunningBlocks());
    }
    // The host played its last block long ago.
    void Stop() { plugin->lastBlockTime.store(MPluginMilliseconds() - 5000); }
    // An editor's drag of the watched parameter (queued while blocks run).
    void Drag(double ratio)
    {
        plugin->watched.SetParameterEdited(ratio);
        plugin->watched.NotifyChanged(1, 0, 1);
    }
    void Default() { plugin->ProcessParameterRClickMenu(index, MAudioPlugin::MenuDefaultValue, nullptr); }
    double Processing() { return plugin->watched.GetParameterProcessing(); }
    // A VST 2 host's setParameter on its main thread, as the adapter passes
    // it on.
    void HostValue(double ratio)
    {
        if (!plugin->ProcessHostValueBesideBlocks(index, ratio))
            plugin->ProcessHostAutomationRequest(MAudioPluginBase::NoOffset, index, ratio);
    }

    std::vector<std::vector<float>> const silence{2, std::vector<float>(N, 0.0f)};
    // The clock stands still: the host counts as playing from a block on
    // until Stop.
    ManualTimer timer;
    MessageCapture messages;
    std::unique_ptr<TestAdapter> adapter;
    WatchedProbe* plugin = nullptr;
    int index = -1;
};

TEST_F(EditorEditQueue, TheDefaultValueWhileBlocksRunTakesNoLockAndTheNextBlockSetsItAfterEarlierEdits)
{
    Play();
    // A drag's glide, then the default, then the default after a drag: the
    // block takes them in this order.
    struct Case
    {
        bool dragFirst;
        bool dragAfter;
        double expected;
    };
    for (Case const c : {Case{true, false, 0.25}, Case{false, true, 0.75}})
    {
        SCOPED_TRACE(c.dragFirst);
        plugin->watched.SetParameterEdited(0.5);
        plugin->watched.SetParameterProcessing(0.5);
        plugin->watch.underBlockLocks.store(0);
        EXPECT_TRUE(MReturnsWhileHeldElsewhere(plugin->GetAutomationLock(),
                                               [&]
                                               {
                                                   if (c.dragFirst)
                                                       Drag(0.9);
                                                   Default();
                                                   if (c.dragAfter)
                                                       Drag(0.75);
                                               }))
            << "the command waited for the blocks' lock";
        EXPECT_EQ(plugin->watch.underBlockLocks.load(), 0);
        EXPECT_DOUBLE_EQ(plugin->watched.GetParameterEdited(), c.dragAfter ? 0.75 : 0.25) << "read back at once";
        EXPECT_DOUBLE_EQ(Processing(), 0.5) << "not before the block";
        Block();
        if (!c.dragAfter)
        {
            EXPECT_DOUBLE_EQ(Processing(), 0.25) << "at once, the drag's glide dropped";
        }
        for (int b = 0; b < 20; ++b)
            Block();
        EXPECT_DOUBLE_EQ(Processing(), c.expected);
        EXPECT_FALSE(plugin->HasEditorEdits());
    }
}

TEST_F(EditorEditQueue, TheDefaultValueWithTheHostStoppedOrAfterItStoppedAppliesAtOnce)
{
    Play();
    Default();
    ASSERT_DOUBLE_EQ(Processing(), 0.5);
    Stop();
    plugin->OnTimer();
    EXPECT_DOUBLE_EQ(Processing(), 0.25) << "kept as the host stopped: the timer sets it";
    plugin->watched.SetParameterEdited(0.5);
    plugin->watched.SetParameterProcessing(0.5);
    Default();
    EXPECT_DOUBLE_EQ(Processing(), 0.25) << "stopped: at once";
}

TEST_F(EditorEditQueue, AnUndoOfValuesWhileBlocksRunTakesNoLockAndTheNextBlockSetsItAfterEarlierEdits)
{
    Play();
    plugin->undoEnabled = 1;
    plugin->watched.SetParameterEdited(0.5);
    plugin->watched.SetParameterProcessing(0.5);
    plugin->watch.underBlockLocks.store(0);
    EXPECT_TRUE(MReturnsWhileHeldElsewhere(plugin->GetAutomationLock(),
                                           [&]
                                           {
                                               Drag(0.9);
                                               plugin->UndoStore(index, 0.5);
                                               plugin->Undo();
                                           }))
        << "the undo waited for the blocks' lock";
    EXPECT_EQ(plugin->watch.underBlockLocks.load(), 0);
    EXPECT_DOUBLE_EQ(plugin->watched.GetParameterEdited(), 0.5) << "read back at once";
    Block();
    EXPECT_DOUBLE_EQ(Processing(), 0.5) << "at once, the drag's glide dropped";
    EXPECT_EQ(plugin->GetAutomationQueueCount(), 0);
    // And redone with the host stopped: at once, as before.
    Stop();
    plugin->Redo();
    EXPECT_DOUBLE_EQ(plugin->watched.GetParameterEdited(), 0.9);
    EXPECT_DOUBLE_EQ(Processing(), 0.9);
}

TEST_F(EditorEditQueue, NotesFromTheEditorWhileBlocksRunTakeNoLockAndPlayInTheNextBlockInOrder)
{
    Play();
    EXPECT_TRUE(MReturnsWhileHeldElsewhere(plugin->GetAutomationLock(),
                                           [&]
                                           {
                                               plugin->PlayNoteFromEditor(60, true, 0.8);
                                               plugin->PlayNoteFromEditor(64, true, 0.5);
                                               plugin->PlayNoteFromEditor(60, false, 0.0);
                                           }))
        << "the note waited for the blocks' lock";
    EXPECT_EQ(plugin->watch.underBlockLocks.load(), 0);
    EXPECT_TRUE(plugin->played.empty()) << "not before the block";
    Block();
    std::vector<std::pair<int, bool>> const expected{{60, true}, {64, true}, {60, false}};
    EXPECT_EQ(plugin->played, expected);
    EXPECT_FALSE(plugin->HasEditorEdits());
    // Stopped: at once, after what was still queued.
    plugin->PlayNoteFromEditor(64, false, 0.0);
    Stop();
    plugin->PlayNoteFromEditor(67, true, 1.0);
    std::vector<std::pair<int, bool>> const after{{60, true}, {64, true}, {60, false}, {64, false}, {67, true}};
    EXPECT_EQ(plugin->played, after);
}

TEST_F(EditorEditQueue, AHostValueOffTheAudioThreadWhileBlocksRunTakesNoLockAndTheNextBlockAppliesIt)
{
    Play();
    // A VST 2 host's setParameter on its main thread: a block that came
    // meanwhile would find the locks held while the value is set.
    HostValue(0.125);
    HostValue(0.375);
    EXPECT_EQ(plugin->watch.underBlockLocks.load(), 0) << "the value was set under the blocks' locks";
    EXPECT_DOUBLE_EQ(Processing(), 0.5) << "not before the block";
    Block();
    EXPECT_DOUBLE_EQ(plugin->watched.GetParameterEdited(), 0.375);
    EXPECT_DOUBLE_EQ(Processing(), 0.375);
    EXPECT_FALSE(plugin->HasEditorEdits());
    // Queued as the host stops: the timer schedules it as a host value
    // given with the host stopped is (over the next block).
    HostValue(0.625);
    EXPECT_DOUBLE_EQ(plugin->watched.GetParameterEdited(), 0.625) << "read back at once";
    ASSERT_TRUE(plugin->HasEditorEdits());
    Stop();
    plugin->OnTimer();
    EXPECT_FALSE(plugin->HasEditorEdits());
    EXPECT_EQ(plugin->GetAutomationQueueCount(), 1);
    // Stopped: under the locks at once, as before.
    HostValue(0.875);
    EXPECT_FALSE(plugin->HasEditorEdits());
    EXPECT_DOUBLE_EQ(plugin->watched.GetParameterEdited(), 0.875);
    Block();
    EXPECT_DOUBLE_EQ(Processing(), 0.875);
}

TEST_F(EditorEditQueue, EditsNotesAndHostValuesBesideARealAudioThreadAllLandAndNeverUnderItsLocks)
{
    Play();
    int const rounds = 200;
    std::atomic<bool> done{false};
    std::latch started(1);
    std::atomic<long> blocks{0};
    std::thread audio(
        [&]
        {
            started.count_down();
            while (!done.load(std::memory_order_acquire))
            {
                adapter->Render(silence, N);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
    started.wait();
    for (int r = 0; r < rounds; ++r)
    {
        Drag(0.5 + 0.25 * (r % 2));
        plugin->PlayNoteFromEditor(r % 128, r % 2 == 0, 0.5);
        Default();
        HostValue(0.125);
    }
    // The last round's host value, after every edit, lands in a block.
    bool const landed = MAwait([&] { return !plugin->HasPendingHostValues() && !plugin->HasEditorEdits(); });
    long const seen = blocks.load();
    EXPECT_TRUE(MAwait([&] { return blocks.load() > seen + 2; }));
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(landed);
    EXPECT_EQ(plugin->watch.underBlockLocks.load(), 0);
    EXPECT_DOUBLE_EQ(plugin->watched.GetParameterEdited(), 0.125);
    EXPECT_DOUBLE_EQ(Processing(), 0.125);
    // Notes of one number may coalesce when the queue is full, never vanish.
    EXPECT_FALSE(plugin->played.empty());
}

} // namespace

} // namespace MEditorEditQueueTestFile
