// The envelope context window's point commands on plain envelopes: the
// expected coordinates are worked out by hand from the commands' rules
// (even spacing, mirror formulas); the randomiser's come from a Python
// script on the shared generator's rule.
#include "graphs/envelope/MEnvelopePointOperations.h"

#include "DriftBuildPaths.h"
#include "common/MRand.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace MEnvelopePointOperationsTest
{
using Ops = MEnvelopePointOperations;

// A point as the tests write it down. The flags are added to those every new point gets; where the
// struct holds expected values they are not used.
struct Pt
{
    double x;
    double y;
    unsigned char flags;
};

// Appends to what is already there, so it may be called once for a whole envelope or point by
// point. The cast is needed because the bitwise or yields an int.
void Fill(MEnvelope& envelope, std::initializer_list<Pt> points)
{
    for (Pt const& p : points)
    {
        auto* item = new MEnvelopeItem(p.x, p.y, 0.0);
        item->flags = static_cast<unsigned char>(MEnvelopeItem::NewPointFlags | p.flags);
        envelope.items.Add(item);
    }
}

// Collects the addresses of the envelope's own points, not copies, so a command given this list
// changes the envelope itself.
void All(MEnvelope& envelope, Ops::Items& items)
{
    items.Clear();
    for (int i = 0; i < envelope.items.GetCount(); ++i)
        items.Add(&envelope.items.Point(i));
}

constexpr unsigned char FX = MEnvelopeItem::FixedX;
constexpr unsigned char FY = MEnvelopeItem::FixedY;

// Keeps the item number of each event, so both how many came and what they reported can be
// checked.
struct Log : MEventTarget
{
    std::vector<int> items;
    void On(MOnItemParams<int>& params) { items.push_back(params.Item); }
};

TEST(MEnvelopePointOperationsTest, DistributeSpacesInnerItemsEvenly)
{
    struct Case
    {
        std::vector<double> xs;
        std::vector<double> expected;
    };
    // The first and last points stay and the rest share the distance between them. In the second
    // case the step is (0.6 - 0.2) / 4 = 0.1, which gives 0.3, 0.4 and 0.5. With two points there
    // is nothing in between, so nothing moves.
    Case const cases[] = {
        {{0.0, 0.9, 1.0}, {0.0, 0.5, 1.0}},
        {{0.2, 0.21, 0.22, 0.23, 0.6}, {0.2, 0.3, 0.4, 0.5, 0.6}},
        {{0.1, 0.8}, {0.1, 0.8}},
    };
    for (Case const& c : cases)
    {
        MEnvelope envelope;
        for (double x : c.xs)
            Fill(envelope, {{x, 0.5, 0}});
        Ops::Items items;
        All(envelope, items);
        Ops::Distribute(envelope, items);
        ASSERT_EQ(envelope.items.GetCount(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < envelope.items.GetCount(); ++i)
        {
            EXPECT_NEAR(envelope.items.Point(i).x, c.expected[i], 1e-12) << i;
        }
    }
}

TEST(MEnvelopePointOperationsTest, RandomizeMovesEveryPointWithoutFixedYByTheGenerator)
{
    std::ifstream file(DRIFT_POINT_RANDOMIZE_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_POINT_RANDOMIZE_REFERENCE;
    std::string word;
    int cases = 0;
    std::uint64_t seed = 0;
    // Each record is a word, which is skipped, then a seed and the four expected levels. The loop
    // ends when no further record can be read.
    while (file >> word >> seed)
    {
        double expected[4] = {};
        for (double& y : expected)
            file >> y;
        MEnvelope envelope;
        envelope.minY = -1.0;
        envelope.maxY = 3.0;
        // All start at the same level. Only FixedY on the first point holds a level back; FixedX
        // on the third does not stop it from moving.
        Fill(envelope, {{0.0, 1.0, FY}, {0.3, 1.0, 0}, {0.6, 1.0, FX}, {1.0, 1.0, 0}});
        // The command draws from the global generator, so it is seeded anew for each record;
        // otherwise the result would depend on the draws made before.
        MRandT<MRandBase, unsigned int>::Global.SetSeed(seed);
        Ops::Randomize(envelope);
        ASSERT_EQ(envelope.items.GetCount(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(envelope.items.Point(i).y, expected[i], 1e-12) << "seed " << seed << " point " << i;
        }
        ++cases;
    }
    // An empty or shortened reference file would end the loop early without a failed check, so the
    // number of records is checked too.
    EXPECT_EQ(cases, 4);
}

TEST(MEnvelopePointOperationsTest, MirrorXKeepsFixedEndsAndSwapsTheirLevels)
{
    MEnvelope envelope;
    Fill(envelope, {{0.0, 0.1, FX}, {0.2, 0.7, 0}, {0.7, 0.4, 0}, {1.0, 0.9, FX}});
    Ops::Items items;
    All(envelope, items);
    Ops::InvertX(envelope, items);
    // Inner points move to 1 - x, so 0.2 becomes 0.8 and 0.7 becomes 0.3. That reverses their
    // order, and the list is sorted again: the old third point is now second. The ends are fixed
    // in x, so they trade their levels 0.1 and 0.9 instead.
    Pt const expected[] = {{0.0, 0.9, 0}, {0.3, 0.4, 0}, {0.8, 0.7, 0}, {1.0, 0.1, 0}};
    ASSERT_EQ(envelope.items.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(envelope.items.Point(i).x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(envelope.items.Point(i).y, expected[i].y, 1e-12) << i;
    }
}

TEST(MEnvelopePointOperationsTest, MirrorYMapsTheRangeOntoItselfAndSkipsFixedY)
{
    MEnvelope envelope;
    envelope.minY = -2.0;
    envelope.maxY = 6.0;
    Fill(envelope, {{0.0, -2.0, 0}, {0.5, 1.0, 0}, {1.0, 5.0, FY}});
    Ops::Items items;
    All(envelope, items);
    // A level y becomes minY + maxY - y, here 4 - y: -2 goes to 6 and 1 to 3. The last point is
    // fixed in y and keeps its 5, where the formula would give -1.
    Ops::InvertY(envelope, items);
    EXPECT_DOUBLE_EQ(envelope.items.Point(0).y, 6.0);
    EXPECT_DOUBLE_EQ(envelope.items.Point(1).y, 3.0);
    EXPECT_DOUBLE_EQ(envelope.items.Point(2).y, 5.0);
}

TEST(MEnvelopePointOperationsTest, ClearPointsKeepsFixedEnds)
{
    MEnvelope envelope;
    // The last point has only FixedY and still stays; the two inner points have neither flag and
    // are removed.
    Fill(envelope, {{0.0, 0.0, FX}, {0.3, 0.5, 0}, {0.6, 0.2, 0}, {1.0, 1.0, FY}});
    Ops::Items items;
    All(envelope, items);
    Ops::ClearPoints(envelope, items);
    ASSERT_EQ(envelope.items.GetCount(), 2);
    EXPECT_DOUBLE_EQ(envelope.items.Point(0).x, 0.0);
    EXPECT_DOUBLE_EQ(envelope.items.Point(1).x, 1.0);
    // The command also drops the removed points from the caller's list, which would otherwise hold
    // pointers to points no longer in the envelope. What remains are the same objects, not new
    // ones.
    ASSERT_EQ(items.GetCount(), 2);
    EXPECT_EQ(items[0], &envelope.items.Point(0));
}

TEST(MEnvelopePointOperationsTest, PropertyCommandsWriteEveryItem)
{
    MEnvelope envelope;
    Fill(envelope, {{0.0, 0.0, MEnvelopeItem::Locked}, {0.5, 0.5, 0}, {1.0, 1.0, 0}});
    // Takes the flag off one point, so that setting it below has something to change.
    envelope.items.Point(1).flags &= static_cast<unsigned char>(~MEnvelopeItem::SymmetricSmoothing);
    // Gives every point curvature and smoothing, so that clearing shows, and so that the third
    // point can prove it was left out.
    for (int i = 0; i < 3; ++i)
    {
        envelope.items.Point(i).curvature = 0.4;
        envelope.items.Point(i).curvatureX = 0.2;
        envelope.items.Point(i).smoothX1 = 0.1;
        envelope.items.Point(i).smoothX2 = 0.05;
    }
    // A segment: its two points.
    Ops::Items items;
    items.Add(&envelope.items.Point(0));
    items.Add(&envelope.items.Point(1));
    Ops::SetType(envelope, items, MEnvelopeItemType::Sines);
    Ops::SetFlag(envelope, items, MEnvelopeItem::SymmetricSmoothing, true);
    Ops::SetFlag(envelope, items, MEnvelopeItem::Locked, false);
    Ops::SetSmoothingType(envelope, items, true);
    Ops::ClearCurvature(envelope, items);
    Ops::ClearSmoothing(envelope, items);
    for (int i = 0; i < 2; ++i)
    {
        MEnvelopeItem const& p = envelope.items.Point(i);
        EXPECT_EQ(p.type, MEnvelopeItemType::Sines) << i;
        EXPECT_TRUE(p.HasFlag(MEnvelopeItem::SymmetricSmoothing)) << i;
        EXPECT_FALSE(p.HasFlag(MEnvelopeItem::Locked)) << i;
        EXPECT_EQ(p.smoothingType, MEnvelopeSmoothingType::Mode2) << i;
        EXPECT_EQ(p.curvature, 0.0) << i;
        EXPECT_EQ(p.curvatureX, 0.0) << i;
        EXPECT_EQ(p.smoothX1 + p.smoothX2, 0.0) << i;
    }
    MEnvelopeItem const& untouched = envelope.items.Point(2);
    // Fill never sets a type, so this is the one a new item starts with.
    EXPECT_EQ(untouched.type, MEnvelopeItemType::Mode2);
    EXPECT_EQ(untouched.curvature, 0.4);
    EXPECT_EQ(untouched.smoothX1, 0.1);
    // Out-of-range kinds clamp.
    Ops::SetType(envelope, items, -3);
    // Mode1 is the lowest type and Sines the highest, so -3 and 40 end at the two ends of the
    // list.
    EXPECT_EQ(envelope.items.Point(0).type, MEnvelopeItemType::Mode1);
    Ops::SetType(envelope, items, 40);
    EXPECT_EQ(envelope.items.Point(0).type, MEnvelopeItemType::Sines);
}

TEST(MEnvelopePointOperationsTest, StepsBecomeStairsPointsKeepingFixedEnds)
{
    MEnvelope envelope;
    Fill(envelope, {{0.0, 0.0, FX}, {0.5, 0.5, 0}, {1.0, 1.0, FX}});
    double const values[4] = {0.1, 0.4, 0.2, 0.8};
    Ops::BuildSteps(envelope, 4, values);
    // Four steps need five points at i / 4. The last one only closes the final step, so it repeats
    // that step's level of 0.8. The old inner point at 0.5 takes the third value, 0.2, like any
    // other step.
    double const xs[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
    double const ys[5] = {0.1, 0.4, 0.2, 0.8, 0.8};
    ASSERT_EQ(envelope.items.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        MEnvelopeItem const& p = envelope.items.Point(i);
        EXPECT_DOUBLE_EQ(p.x, xs[i]) << i;
        EXPECT_DOUBLE_EQ(p.y, ys[i]) << i;
        EXPECT_EQ(p.type, MEnvelopeItemType::Stairs) << i;
        EXPECT_EQ(p.curvature, 0.0) << i;
        // Only the two ends are fixed in x; the step points between them stay free.
        EXPECT_EQ(p.HasFlag(FX), i == 0 || i == 4) << i;
    }
}

TEST(MEnvelopePointOperationsTest, CommitAdvancesAndReportsTheWholeEnvelopeOnce)
{
    MEnvelope envelope;
    Log log;
    envelope.onPointChanged.Add(&log, &Log::On);
    std::int32_t const before = envelope.changeCounter;
    // One call advances the counter and sends a single event, whose item number of -1 stands for
    // the whole envelope and not for one point.
    Ops::Commit(&envelope, nullptr, nullptr);
    EXPECT_NE(envelope.changeCounter, before);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0], -1);
    // Without an envelope there is nothing to commit, and the call has to return without touching
    // it.
    Ops::Commit(nullptr, nullptr, nullptr);
}
} // namespace MEnvelopePointOperationsTest
