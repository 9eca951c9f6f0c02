/*
 * Checks how the points of an envelope become parameters and how values move between its two
 * copies. A parameter index holds point and coordinate: index / 4 is the point, index % 4 picks X,
 * Y, curvature or smoothness. Edits go to the items and host writes to boundPoints, with
 * InitializeByEdited or a point-change event bringing the second in line with the first. Other
 * tests cover the life of the parameter set and a lock held by another thread. The last ones leave
 * the extension out and compare block evaluation in the envelope computer with single positions.
 */
#include "modulation/MParameterExtEnvelope.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "core/CoreTestSupport.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "kernel/text/MStringTestSupport.h"
#include "threads/MLock.h"
#include "threads/MRWLock.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterExtEnvelopeTestFile
{

namespace
{

class EnvelopeExtensionTest : public CoreTest
{
protected:
    void TearDown() override
    {
        MEventProcessor::Global.ExecuteEvents();
        CoreTest::TearDown();
    }
};

// An envelope with points at the given X (Y 0.5), range 0..1.
void Fill(MEnvelope& envelope, std::vector<double> const& xs)
{
    // Old points are dropped first, and the final refresh fills boundPoints from the new items.
    // Both copies thus start equal, which the tests that later look for a difference between them
    // depend on.
    envelope.items.Clear();
    for (double x : xs)
        envelope.items.Add(new MEnvelopeItem(x, 0.5, 0.0));
    envelope.RefreshBoundPoints();
}

} // namespace

TEST_F(EnvelopeExtensionTest, ParametersExistOnlyWhileAssignableOrInCompatibilityMode)
{
    CorePlugin plugin;
    MEnvelope envelope;
    Fill(envelope, {0.0, 0.5, 1.0});
    MParameterExtEnvelope extension;
    extension.version = 803;
    extension.hostVisible = 1;
    extension.Create(plugin, envelope, "Shape", 1);
    ASSERT_EQ(extension.GetParameterCount(), 128);
    // The parameters number 128, four for each of 32 points, whatever the envelope holds. The host
    // sees indices 0 to 19, which is five points, although this envelope has three.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(extension.GetPointParameter(i).HasFlag(MParameter::FlagShownToHost), i < 20) << i;
    EXPECT_EQ(extension.GetPointParameter(7).GetHostNumber(), 803);
    EXPECT_TRUE(extension.UpdateParameterSet()) << "unchanged, still there";

    envelope.assignable = 0;
    // The result is true when a set exists after the call and also when this call removed one. It
    // is false when there was none and none is wanted, as the second call shows.
    EXPECT_TRUE(extension.UpdateParameterSet()) << "deleted";
    EXPECT_EQ(extension.GetParameterCount(), 0);
    EXPECT_FALSE(extension.UpdateParameterSet());

    // The mode is a static member shared with other tests, so it is put back at the end. Only
    // EXPECT checks stand in between, so a failed one does not skip the restore.
    signed char const mode = MAudioPluginBase::AutomationCompatibilityMode;
    MAudioPluginBase::AutomationCompatibilityMode = 1;
    EXPECT_TRUE(extension.UpdateParameterSet());
    EXPECT_EQ(extension.GetParameterCount(), 128);
    MAudioPluginBase::AutomationCompatibilityMode = mode;
}

TEST_F(EnvelopeExtensionTest, RegistrationMarksTheEnvelopeAndNamesThePoints)
{
    CorePlugin plugin;
    MEnvelope envelope;
    Fill(envelope, {0.0, 1.0});
    MParameterExtEnvelope extension;
    // Set before Create, because the number of parameters follows from it: 2 points with 4
    // coordinates give the 8 entries counted below. Entry 6 is then point 6 / 4 = 1 with
    // coordinate 2, which the host reads as "Point 2 curvature".
    extension.maxPoints = 2;
    extension.Create(plugin, envelope, "Custom shape", 0);
    int const first = plugin.GetAutomationCount();
    extension.AddParametersToPlugin(plugin);
    EXPECT_TRUE(envelope.HasFlag(MEnvelope::ParameterBound));
    ASSERT_EQ(plugin.GetAutomationCount() - first, 8);
    EXPECT_STREQ(plugin.GetAutomaton(first).hostName, "Custom shape - Point 1 X");
    EXPECT_STREQ(plugin.GetAutomaton(first + 6).hostName, "Custom shape - Point 2 curvature");
    EXPECT_EQ(Text(extension.GetParameterName(7)), "Point 2 smoothness");
    EXPECT_EQ(Text(extension.GetParameterName(-1)), "");
}

TEST_F(EnvelopeExtensionTest, XStaysInsideItsLiveNeighbours)
{
    CorePlugin plugin;
    MEnvelope envelope;
    Fill(envelope, {0.0, 0.3, 0.6, 1.0});
    envelope.items.Point(0).flags = 0;
    envelope.items.Point(1).flags = 0;
    MParameterExtEnvelope extension;
    extension.Create(plugin, envelope, "", 0);
    // The rows run in order on one envelope. Index 8 is the X of point 2, whose neighbours stand
    // at 0.3 and 1.0, so 0.0 and 1.0 stop 1e-10 inside them. Index 4 is the X of point 1, stopped
    // just right of point 0. The 0.75 left by the third row is the value that the FixedX check
    // expects afterwards.
    struct Case
    {
        int index;
        double value, expected;
    } const cases[] = {{8, 0.0, 0.3 + 1e-10}, {8, 1.0, 1.0 - 1e-10}, {8, 0.75, 0.75}, {4, 0.0, 0.0 + 1e-10}};
    for (Case const& c : cases)
    {
        EXPECT_TRUE(extension.SetParameterEdited(c.index, c.value));
        EXPECT_DOUBLE_EQ(envelope.items.Point(c.index / 4).x, c.expected) << c.index << " " << c.value;
    }
    // Fixed and locked points keep what the flags protect.
    envelope.items.Point(2).flags = MEnvelopeItem::FixedX;
    // FixedX holds the X at 0.75 and lets the Y through. Locked, set below in its place, also
    // refuses curvature and smoothness, indices 10 and 11.
    extension.SetParameterEdited(8, 0.4);
    extension.SetParameterEdited(9, 1.0);
    EXPECT_DOUBLE_EQ(envelope.items.Point(2).x, 0.75);
    EXPECT_EQ(envelope.items.Point(2).y, 1.0);
    envelope.items.Point(2).flags = MEnvelopeItem::Locked;
    extension.SetParameterEdited(10, 1.0);
    extension.SetParameterEdited(11, 1.0);
    EXPECT_EQ(envelope.items.Point(2).curvature, 0.0);
    EXPECT_EQ(envelope.items.Point(2).smoothX1, 0.0);
    EXPECT_FALSE(extension.SetParameterEdited(4 * 4, 0.5)) << "no fifth point";
}

TEST_F(EnvelopeExtensionTest, EditsStayApartFromTheProcessingCopy)
{
    CorePlugin plugin;
    MEnvelope envelope;
    Fill(envelope, {0.0, 0.5, 1.0});
    MParameterExtEnvelope extension;
    extension.Create(plugin, envelope, "", 0);
    ASSERT_TRUE(envelope.HasFlag(MParameterExtEnvelope::EditsStayApart));
    extension.SetParameterEdited(5, 1.0);
    EXPECT_EQ(envelope.items.Point(1).y, 1.0);
    EXPECT_EQ(envelope.boundPoints[1].y, 0.5);
    // The two getters read different copies: the edited one sees the new Y in the items, the
    // processing one still the 0.5 in boundPoints.
    EXPECT_EQ(extension.GetParameterEdited(5), 1.0);
    EXPECT_EQ(extension.GetParameterProcessing(5), 0.5);

    std::int32_t const counter = envelope.changeCounter;
    // Curvature runs from -1 to 1 while the host sends 0 to 1, so a ratio of 0.5 means 2 * 0.5 - 1
    // = 0. A host write also has to move the change counter.
    extension.SetParameterProcessing(6, 0.5);
    EXPECT_EQ(envelope.boundPoints[1].curvature, 0.0) << "0.5 is curvature 0";
    EXPECT_NE(envelope.changeCounter, counter);
    extension.SetParameterProcessing(5 * 4 + 1, 1.0);
    EXPECT_EQ(envelope.boundPoints[5].y, 0.0) << "point 5 does not exist: nothing";

    // The argument names index 0, yet the Y of point 1 arrives as well, so the refresh is not
    // limited to the index it was called with.
    extension.InitializeByEdited(0);
    EXPECT_EQ(envelope.boundPoints[1].y, 1.0);

    // Without the flag an edit refreshes the copy at once.
    envelope.flags = static_cast<unsigned char>(envelope.flags & ~MParameterExtEnvelope::EditsStayApart);
    extension.SetParameterEdited(1, 0.25);
    EXPECT_EQ(envelope.boundPoints[0].y, 0.25);
}

TEST_F(EnvelopeExtensionTest, TextsAndParsing)
{
    CorePlugin plugin;
    MEnvelope envelope;
    Fill(envelope, {0.0, 0.5, 1.0});
    envelope.items.Point(1).curvature = -0.5;
    MParameterExtEnvelope extension;
    extension.Create(plugin, envelope, "", 0);
    EXPECT_EQ(Text(extension.GetParameterValueText(4)), "50.0%");
    EXPECT_EQ(Text(extension.GetParameterValueText(6)), "-50.0%") << "curvature as -100 % .. 100 %";
    EXPECT_EQ(Text(extension.GetParameterValueText(40)), "") << "absent point";
    EXPECT_EQ(Text(extension.GetParameterValueTextFrom01(6, 1.0)), "100.0%");
    // Parsing returns a ratio and writes nothing. For curvature, "-100" is the lower end, 0.0; for
    // a Y, "25" is 0.25. The last check still finds point 1 at its curvature of -0.5, which is the
    // ratio (-0.5 + 1) / 2 = 0.25.
    EXPECT_EQ(extension.ParseParameterValueText(6, MStringT<60>("-100")), 0.0);
    EXPECT_EQ(extension.ParseParameterValueText(5, MStringT<60>("25")), 0.25);
    EXPECT_EQ(extension.ParseParameterValueText(-1, MStringT<60>("25")), 0.0);
    EXPECT_EQ(extension.GetParameterEdited(6), 0.25);
}

TEST_F(EnvelopeExtensionTest, WithoutParametersAPointChangeRefreshesTheCopy)
{
    CorePlugin plugin;
    MEnvelope envelope;
    Fill(envelope, {0.0, 1.0});
    envelope.assignable = 0;
    MParameterExtEnvelope extension;
    extension.Create(plugin, envelope, "", 0);
    ASSERT_EQ(extension.GetParameterCount(), 0);
    envelope.items.Point(1).y = 0.9;
    // The last argument is the index of the changed point. With no parameter to carry the value,
    // the handler itself has to bring the directly written Y into boundPoints.
    MOnItemParams<int> record(nullptr, nullptr, 0, 1);
    envelope.onPointChanged.ExecuteImmediately(record);
    EXPECT_EQ(envelope.boundPoints[1].y, 0.9);
}

TEST_F(EnvelopeExtensionTest, BusyLockKeepsAutomationForTheNextCall)
{
    CorePlugin plugin;
    MRWLock lock;
    MEnvelope envelope;
    Fill(envelope, {0.0, 0.5, 1.0});
    MParameterExtEnvelope extension;
    extension.Create(plugin, envelope, "", 0);
    envelope.synchronizer = &lock;
    // The first latch makes sure that the other thread owns the lock before the write is tried;
    // the second keeps it owned until the checks are done.
    std::latch held(1), done(1);
    std::thread holder(
        [&]
        {
            lock.Enter(true, 1);
            held.count_down();
            done.wait();
            lock.Exit(1);
        });
    held.wait();
    // This call must return without waiting. The holder is released only further down, so a write
    // that blocked on the lock would hang the test. The checks up to the join are EXPECT, because
    // leaving early would destroy a thread that is still joinable.
    extension.SetParameterProcessing(5, 1.0);
    EXPECT_TRUE(extension.HasPending());
    EXPECT_EQ(envelope.boundPoints[1].y, 0.5) << "not written while busy";
    done.count_down();
    holder.join();
    // The lock is free once the thread has been joined. Writing the Y of point 0 now also delivers
    // the kept Y of point 1.
    extension.SetParameterProcessing(1, 1.0);
    EXPECT_FALSE(extension.HasPending());
    EXPECT_EQ(envelope.boundPoints[1].y, 1.0) << "the kept value arrives with the next call";
    EXPECT_EQ(envelope.boundPoints[0].y, 1.0);
}

TEST_F(EnvelopeExtensionTest, BlockEvaluationMatchesPositionByPosition)
{
    MEnvelope envelope;
    Fill(envelope, {0.0, 0.5, 1.0});
    // The three Y values 0, 0.5 and 0.25 differ, so a position served by the wrong segment would
    // give another result. The position lists jump back, rise steadily, or leave the range on both
    // sides and hit the middle point exactly.
    envelope.items.Point(0).y = 0.0;
    envelope.items.Point(2).y = 0.25;
    MEnvelopeComputer computer(envelope);
    for (std::vector<float> positions : {std::vector<float>{0.1f, 0.9f, 0.2f}, std::vector<float>{0.1f, 0.2f, 0.9f},
                                         std::vector<float>{-1.0f, 0.5f, 2.0f, 0.49f}})
    {
        std::vector<float> out(positions.size());
        computer.GetByIndices(out.data(), positions.data(), static_cast<int>(positions.size()));
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR(out[i], computer.Get(positions[i]), 1e-6) << positions[i];
    }
}

namespace
{

// Counts the runs a block evaluation hands to the segments: every item of
// the computer gets a copy of its kind whose position-list call counts.
struct CountingKinds
{
    // The counter is static because Count is installed as a plain function pointer and has no
    // object to keep it in. Count still fills the output through the single-position call, so the
    // evaluation stays complete.
    static int& Runs()
    {
        static int runs = 0;
        return runs;
    }
    static void Count(MEnvelopeComputer::Item const& item, float* out, float const* x, int count)
    {
        ++Runs();
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<float>(item.Get(x[i]));
    }

    explicit CountingKinds(MEnvelopeComputer& computer)
    {
        auto& items = const_cast<MEnvelopeComputer::ItemList&>(computer.GetItems());
        // Sized once before any address is taken. Growing the vector later would move its elements
        // and leave the items' kind pointers dangling. For the same reason this object has to live
        // as long as the computer is evaluated.
        kinds.resize(static_cast<size_t>(items.GetCount()));
        for (int i = 0; i < items.GetCount(); ++i)
        {
            // The whole kind is copied and one entry replaced, so the remaining functions of the
            // segment, including the one behind Get, behave as before.
            kinds[static_cast<size_t>(i)] = *items[i].kind;
            kinds[static_cast<size_t>(i)].getByIndicesFloat = &Count;
            items[i].kind = &kinds[static_cast<size_t>(i)];
        }
    }
    std::vector<MEnvelopeComputer::ItemKind> kinds;
};

} // namespace

TEST_F(EnvelopeExtensionTest, BlockEvaluationRunsOncePerStretchInOneSegment)
{
    MEnvelope envelope;
    Fill(envelope, {0.0, 0.5, 1.0});
    MEnvelopeComputer computer(envelope);
    CountingKinds counting(computer);
    // The segment that holds 0.1 and 0.2 ends at 0.5; the one of 0.9 lies
    // beyond.
    struct Case
    {
        // A run ends where the next position lies in another segment. 0.1, 0.9, 0.2 goes first,
        // second, first and needs 3 runs; in rising order the same positions need 2; four
        // positions below 0.5 need 1.
        std::vector<float> positions;
        int runs;
    } const cases[] = {{{0.1f, 0.9f, 0.2f}, 3}, {{0.1f, 0.2f, 0.9f}, 2}, {{0.1f, 0.2f, 0.3f, 0.4f}, 1}};
    for (Case const& c : cases)
    {
        std::vector<float> out(c.positions.size());
        CountingKinds::Runs() = 0;
        computer.GetByIndices(out.data(), c.positions.data(), static_cast<int>(c.positions.size()));
        EXPECT_EQ(CountingKinds::Runs(), c.runs) << c.positions.size();
    }
}

} // namespace MParameterExtEnvelopeTestFile
