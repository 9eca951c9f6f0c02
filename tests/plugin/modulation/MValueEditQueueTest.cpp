// The editor's multiparameter edits beside the blocks: the queue on its own
// (order, a full queue, a refused edit), and the plug-in's use of it (an
// edit never takes the blocks' automation lock while the host plays; with
// the host stopped it applies at once, after whatever was still queued).
#include "MultiParameterTestSupport.h"
#include "core/MAudioPluginBase.h"
#include "events/MRealTimeScope.h"
#include "core/MValueEditQueue.h"
#include "support/threads/MHeldElsewhere.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueEditQueueTestFile
{

namespace
{

using namespace MultiParameterTest;
using Taken = std::vector<std::pair<int, double>>;

// What a drain hands over, refusing from the refuseAt-th edit on.
struct Log
{
    Taken taken;
    int refuseAt = -1;
    static bool Take(void* context, int index, double input)
    {
        Log& log = *static_cast<Log*>(context);
        if (log.refuseAt >= 0 && static_cast<int>(log.taken.size()) >= log.refuseAt)
            return false;
        log.taken.emplace_back(index, input);
        return true;
    }
};

struct QueueCase
{
    char const* name;
    int capacity;
    Taken pushed;
    Taken expected;
};

TEST(MultiParameterEditQueue, EditsArriveInOrderAndAFullQueueKeepsTheNewestOfEachValueAfterIt)
{
    QueueCase const cases[] = {
        {"room for all", 8, {{0, 0.1}, {1, 0.2}, {0, 0.3}}, {{0, 0.1}, {1, 0.2}, {0, 0.3}}},
        // Full after two: every later edit goes to its value's slot, the
        // newest of each, taken after the queue in index order.
        {"full",
         2,
         {{2, 0.1}, {0, 0.2}, {2, 0.3}, {1, 0.4}, {2, 0.5}, {1, 0.6}},
         {{2, 0.1}, {0, 0.2}, {1, 0.6}, {2, 0.5}}},
        // The value already queued is not overtaken by its slot.
        {"one slot", 1, {{0, 0.1}, {0, 0.2}, {0, 0.3}}, {{0, 0.1}, {0, 0.3}}},
        {"out of range", 4, {{-1, 0.1}, {3, 0.2}, {1, 0.3}}, {{1, 0.3}}},
    };
    for (QueueCase const& c : cases)
    {
        MValueEditQueue edits;
        edits.Prepare(3, c.capacity);
        for (auto const& [index, input] : c.pushed)
            EXPECT_EQ(edits.Push(index, input), index >= 0 && index < 3) << c.name;
        EXPECT_FALSE(edits.IsEmpty()) << c.name;
        Log log;
        EXPECT_EQ(edits.Drain(&Log::Take, &log), static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(log.taken, c.expected) << c.name;
        EXPECT_TRUE(edits.IsEmpty()) << c.name;
    }
}

// The process's resident bytes (the second field of /proc/self/statm, in
// pages); 0 where the system does not say.
long long ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(file);
    return static_cast<long long>(resident) * sysconf(_SC_PAGESIZE);
}

// A large plug-in prepares room for four edits of each of its thousands of
// values: the ring's pages must come as edits reach them, not all at set-up
// (a ring written through at Prepare made megabytes of every instance
// resident before anyone edited a value). The edits it holds still arrive.
TEST(MultiParameterEditQueue, PreparedRoomBecomesResidentOnlyAsEditsReachIt)
{
    if (ResidentBytes() == 0)
        GTEST_SKIP() << "the system reports no resident set";
    constexpr int Capacity = 1 << 21; // 32 MB of edits
    MValueEditQueue edits;
    long long const before = ResidentBytes();
    edits.Prepare(4, Capacity);
    long long const grown = ResidentBytes() - before;
    EXPECT_LT(grown, 4ll << 20) << "the ring was written through at Prepare";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(edits.Push(i, 0.25 * i));
    Log log;
    EXPECT_EQ(edits.Drain(&Log::Take, &log), 3);
    EXPECT_EQ(log.taken, (Taken{{0, 0.0}, {1, 0.25}, {2, 0.5}}));
}

// A block asks the owner's flag over its queues before their counts: the
// flag goes up with the first edit a queue takes (into the ring or, when
// full, a value's slot), stays up after the drain, and an edit the queue
// refuses (no such value) leaves it down.
TEST(MultiParameterEditQueue, TheFirstEditTakenRaisesTheOwnersFlagForGood)
{
    struct Case
    {
        char const* name;
        int capacity;
        Taken pushed;
        bool raised;
    };
    Case const cases[] = {
        {"nothing pushed", 4, {}, false},
        {"a value the queue has none of", 4, {{7, 0.5}, {-1, 0.5}}, false},
        {"into the ring", 4, {{1, 0.5}}, true},
        {"the ring full, into a slot", 1, {{0, 0.1}, {1, 0.2}}, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<bool> posted{false};
        MValueEditQueue first;
        MValueEditQueue second;
        first.SetPostedFlag(&posted);
        second.SetPostedFlag(&posted);
        first.Prepare(2, c.capacity);
        second.Prepare(2, c.capacity);
        for (auto const& [index, input] : c.pushed)
            second.Push(index, input);
        EXPECT_EQ(posted.load(), c.raised);
        EXPECT_EQ(!second.IsEmpty(), c.raised);
        Log log;
        second.Drain(&Log::Take, &log);
        first.Drain(&Log::Take, &log);
        EXPECT_TRUE(second.IsEmpty());
        EXPECT_EQ(posted.load(), c.raised);
    }
}

TEST(MultiParameterEditQueue, ARefusedEditStaysFirstAndNothingOvertakesIt)
{
    for (int capacity : {8, 2})
    {
        MValueEditQueue edits;
        edits.Prepare(2, capacity);
        edits.Push(0, 0.1);
        edits.Push(1, 0.2);
        edits.Push(0, 0.3);
        Log log;
        log.refuseAt = 1;
        EXPECT_EQ(edits.Drain(&Log::Take, &log), 1) << capacity;
        EXPECT_FALSE(edits.IsEmpty()) << capacity;
        // A later edit of the refused value lands behind it.
        edits.Push(1, 0.4);
        log.refuseAt = -1;
        edits.Drain(&Log::Take, &log);
        Taken const expected = capacity == 8 ? Taken{{0, 0.1}, {1, 0.2}, {0, 0.3}, {1, 0.4}}
                                             : Taken{{0, 0.1}, {1, 0.2}, {0, 0.3}, {1, 0.4}};
        EXPECT_EQ(log.taken, expected) << capacity;
        EXPECT_TRUE(edits.IsEmpty()) << capacity;
    }
}

TEST(MultiParameterEditQueue, AProducerAndAConsumerOnTwoThreadsLoseNoValuesNewestAndKeepEachValuesOrder)
{
    constexpr int Values = 4;
    constexpr int Edits = 20000;
    MValueEditQueue edits;
    edits.Prepare(Values, 16);
    std::atomic<bool> done{false};
    struct Seen
    {
        double last[Values] = {-1.0, -1.0, -1.0, -1.0};
        bool ordered = true;
        static bool Take(void* context, int index, double input)
        {
            Seen& seen = *static_cast<Seen*>(context);
            // A slot's edit may come twice (its newest again), never an
            // older one after a newer.
            seen.ordered = seen.ordered && input >= seen.last[index];
            seen.last[index] = input;
            return true;
        }
    } seen;
    std::thread consumer(
        [&]
        {
            while (!done.load(std::memory_order_acquire))
                edits.Drain(&Seen::Take, &seen);
            edits.Drain(&Seen::Take, &seen);
        });
    for (int i = 0; i < Edits; ++i)
        edits.Push(i % Values, static_cast<double>(i));
    done.store(true, std::memory_order_release);
    consumer.join();
    EXPECT_TRUE(seen.ordered) << "an edit overtook an earlier one of its value";
    for (int v = 0; v < Values; ++v)
        EXPECT_EQ(seen.last[v], static_cast<double>(Edits - Values + v)) << "the newest edit of value " << v;
}

class MultiParameterEditQueueInPlugin : public MultiParameterFixture
{
protected:
    // As if the host had just played a block, or long ago.
    void Playing(bool playing)
    {
        plugin.blockSinceSetup.store(playing);
        plugin.lastBlockTime.store(MPluginMilliseconds());
    }
    // An editor's edit: the host value set as a control sets it.
    void Edit(MP& m, double ratio) { Host(m, ratio); }
    // The block's start, with its locks.
    void BlockStart()
    {
        MRealTimeScope realTime;
        MLockerT<1> processing(plugin.GetProcessingLock());
        MLockerT<1> automation(plugin.GetAutomationLock());
        plugin.DrainEditorEdits();
    }
};

TEST_F(MultiParameterEditQueueInPlugin, WhileTheHostPlaysAnEditTakesNoLockAndTheNextBlockAppliesIt)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Edit(m, 0.1);
    ASSERT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.1) << "stopped: applied at once";
    Playing(true);
    // Another thread (a block that is running) holds the automation lock
    // throughout the edit, which must not wait for it.
    EXPECT_TRUE(MReturnsWhileHeldElsewhere(plugin.GetAutomationLock(),
                                           [&]
                                           {
                                               Edit(m, 0.6);
                                               Edit(m, 0.7);
                                           }))
        << "the edit waited for the blocks' lock";
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.1) << "not before the block";
    EXPECT_FALSE(plugin.multiParameterEdits.IsEmpty());
    BlockStart();
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.7);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterProcessing(), 0.7);
    EXPECT_TRUE(plugin.multiParameterEdits.IsEmpty());
}

TEST_F(MultiParameterEditQueueInPlugin, ABlockLeavesAnEditWhoseSetIsBeingEditedForTheNextBlock)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Edit(m, 0.1);
    Playing(true);
    Edit(m, 0.8);
    // The editor holds the set's lock (a link edit) throughout the block.
    EXPECT_TRUE(MReturnsWhileHeldElsewhere(m.GetLock(), [&] { BlockStart(); }))
        << "the block waited for the set's lock";
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.1);
    BlockStart();
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.8);
}

TEST_F(MultiParameterEditQueueInPlugin, OnceTheHostStopsTheQueuedEditsApplyHereInOrder)
{
    MP& a = plugin.M(0);
    MP& b = plugin.M(1);
    Link(a, "Mix");
    Link(b, "Size");
    Edit(a, 0.1);
    Edit(b, 0.1);
    Playing(true);
    Edit(a, 0.3);
    Edit(b, 0.4);
    ASSERT_FALSE(plugin.multiParameterEdits.IsEmpty());
    // The host stopped before a block took them: the timer applies them.
    Playing(false);
    plugin.OnTimer();
    EXPECT_TRUE(plugin.multiParameterEdits.IsEmpty());
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.3);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.4);
    // And an edit made with the host stopped comes after what was queued.
    Playing(true);
    Edit(a, 0.5);
    Playing(false);
    Edit(a, 0.9);
    EXPECT_TRUE(plugin.multiParameterEdits.IsEmpty());
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.9);
}

TEST_F(MultiParameterEditQueueInPlugin, AnEditUnderTheBlocksLocksKeepsTheLockedPath)
{
    // A load or an undo holds the locks while it sets values: they apply
    // at once, as before.
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Edit(m, 0.1);
    Playing(true);
    {
        MLockerT<1> processing(plugin.GetProcessingLock());
        MLockerT<1> automation(plugin.GetAutomationLock());
        Edit(m, 0.6);
    }
    EXPECT_TRUE(plugin.multiParameterEdits.IsEmpty());
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.6);
}

} // namespace

} // namespace MValueEditQueueTestFile
