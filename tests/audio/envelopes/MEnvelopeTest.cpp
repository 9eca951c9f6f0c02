/*
 * Exercises MEnvelope and its items through small point lists whose results can be worked out by
 * hand. A typical test fills an envelope with SetPoints, runs one operation and reads the list
 * back through Xs or Ys, so values and order are checked together. Several tests also watch
 * changeCounter and boundPoints, the state that tells other code about an edit; the counter is set
 * or noted after SetPoints, so that the operation alone is measured. Tests that depend on a random
 * counter seed the shared generator through NextDraw, which must be alive when the draw happens.
 */
#include "envelopes/MEnvelope.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "EnvelopeTestSupport.h"
#include "common/MRand.h"
#include "runtime/MException.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEnvelopeTestFile
{

using EnvelopeTest::PointSpec;
using EnvelopeTest::SetPoints;
using EnvelopeTest::Text;

namespace
{
constexpr int FixedX = MEnvelopeItem::FixedX;
constexpr int FixedY = MEnvelopeItem::FixedY;
constexpr int Locked = MEnvelopeItem::Locked;
constexpr int Selected = MEnvelopeItem::Selected;
constexpr int New = MEnvelopeItem::NewPointFlags;

// Returns the X values in list order, so one comparison covers both the count and the order.
// Vector equality is exact on doubles, with no tolerance.
std::vector<double> Xs(const MEnvelope& e)
{
    std::vector<double> xs;
    for (int i = 0; i < e.items.GetCount(); ++i)
        xs.push_back(e.items.Point(i).x);
    return xs;
}

std::vector<double> Ys(const MEnvelope& e)
{
    std::vector<double> ys;
    for (int i = 0; i < e.items.GetCount(); ++i)
        ys.push_back(e.items.Point(i).y);
    return ys;
}

// Seeds the shared generator so that its next draw is the given number, and
// puts the old seed back at the end of the scope.
class NextDraw
{
public:
    // The old seed is saved in the initialiser, before the body overwrites it. The inverse exists
    // only for an odd multiplier.
    explicit NextDraw(std::uint32_t value) : saved(MRandT<MRandBase, unsigned int>::Global.GetSeed())
    {
        // seed * M + 11 = (value << 16) mod 2^48, with M's inverse mod 2^64
        // found by Newton's iteration.
        std::uint64_t inverse = MRandBase::Multiplier;
        // An odd number is its own inverse mod 8, so the start value has 3 correct bits. Each
        // round doubles them: 3, 6, 12, 24, 48, 96, so six rounds more than cover 64 bits.
        // Unsigned wrap-around supplies the modulus.
        for (int i = 0; i < 6; ++i)
            inverse *= 2 - MRandBase::Multiplier * inverse;
        // The wanted number sits above 16 low bits, which are left at zero; many states would give
        // the same draw, and this picks one.
        const std::uint64_t next = static_cast<std::uint64_t>(value) << 16;
        MRandT<MRandBase, unsigned int>::Global.SetSeed(((next - MRandBase::Increment) * inverse) & MRandBase::Mask);
    }
    // Restoring in the destructor also covers a test that leaves its scope early, so later tests
    // see the generator as it was.
    ~NextDraw() { MRandT<MRandBase, unsigned int>::Global.SetSeed(saved); }

private:
    std::uint64_t saved;
};
} // namespace

TEST(Envelope, StartsEmptyWithTheDefaults)
{
    MEnvelope e;
    EXPECT_EQ(0, e.items.GetCount());
    EXPECT_EQ(0.0, e.minX);
    EXPECT_EQ(1.0, e.maxX);
    EXPECT_EQ(0.0, e.minY);
    EXPECT_EQ(1.0, e.maxY);
    EXPECT_EQ(0x0A, e.flags);
    EXPECT_EQ(1, e.assignable);
    // The bound points carry their defaults from construction on, before the envelope has any
    // items; index 31 shows that this holds far into the array as well.
    EXPECT_EQ(0x8C, e.boundPoints[31].flags);
    EXPECT_EQ(MEnvelopeItemType::Mode2, e.boundPoints[0].type);
}

// The counter comes from the shared generator, except that -1 (what an
// evaluator that has compiled nothing remembers) is never used.
TEST(Envelope, DrawsItsCounterAndNeverTakesMinusOne)
{
    {
        NextDraw draw(0x12345678u);
        EXPECT_EQ(0x12345678, MEnvelope().changeCounter);
    }
    {
        // All bits set reads as -1 in a signed 32-bit counter, and the constructor turns that into
        // 0.
        NextDraw draw(0xFFFFFFFFu);
        EXPECT_EQ(0, MEnvelope().changeCounter);
    }
    // Both envelopes are built before the draw is seeded, because their constructors draw too and
    // would use up the prepared number before the assignment.
    MEnvelope source;
    MEnvelope target;
    {
        NextDraw draw(0xFFFFFFFFu);
        target = source;
    }
    EXPECT_EQ(0, target.changeCounter);
}

// Advancing never overflows: after the largest value the counter passes a
// negative number and comes back through 0.
TEST(Envelope, AdvancesItsCounterWithoutOverflow)
{
    struct Case
    {
        std::int32_t before;
        std::int32_t after;
    };
    // Every negative start leads to 0, not just -1. From INT_MAX the path is INT_MIN and then 0,
    // so -1 is not reached on the way round.
    const Case cases[] = {{5, 6}, {-1, 0}, {-2, 0}, {INT_MIN, 0}, {INT_MAX, INT_MIN}, {0, 1}};
    for (const Case& c : cases)
    {
        MEnvelope e;
        e.changeCounter = c.before;
        e.AdvanceChangeCounter();
        EXPECT_EQ(c.after, e.changeCounter) << c.before;
    }
}

TEST(Envelope, AddEnvelopePointsSpansTheRange)
{
    MEnvelope e;
    e.minX = 2.0;
    e.maxX = 5.0;
    // Three inner points go in, so that the count of two below proves the old list is replaced and
    // not extended.
    SetPoints(e, {{2.5, 0.1}, {3, 0.2}, {4, 0.3}});
    e.changeCounter = 40;
    e.AddEnvelopePoints(0.2, 0.7);
    ASSERT_EQ(2, e.items.GetCount());
    // One call moves the counter by two, from 40 to 42.
    EXPECT_EQ(42, e.changeCounter);
    const double expected[2][2] = {{2.0, 0.2}, {5.0, 0.7}};
    for (int i = 0; i < 2; ++i)
    {
        const MEnvelopeItem& p = e.items.Point(i);
        EXPECT_EQ(expected[i][0], p.x);
        EXPECT_EQ(expected[i][1], p.y);
        EXPECT_EQ(0x8D, p.flags);
        EXPECT_EQ(0.0, p.curvature);
        EXPECT_EQ(MEnvelopeItemType::Mode2, p.type);
        // The bound copy is already up to date when the call returns, with no separate refresh.
        EXPECT_EQ(expected[i][0], e.boundPoints[i].x);
    }
}

TEST(Envelope, SortsByXAndLetsFullyFixedPointsFirstAmongEquals)
{
    struct Case
    {
        std::vector<PointSpec> points;
        std::vector<double> ys; // the order after sorting, by Y
    };
    const double a = 0.5;
    // b lies 5e-11 above a, within the tolerance of 1e-10, so the two count as equal in X. A point
    // then moves ahead of its equal only if both axes are fixed; FixedX alone leaves the order as
    // it was, and so does a tie between two fully fixed points.
    const double b = 0.5 + 5e-11;
    const Case cases[] = {
        {{{0.7, 1}, {0.2, 2}, {0.5, 3}, {0.1, 4}}, {4, 2, 3, 1}},
        {{{a, 1}, {b, 2, 1, 0, 0, New | FixedX | FixedY}}, {2, 1}},
        {{{a, 1}, {b, 2, 1, 0, 0, New | FixedX}}, {1, 2}},
        {{{a, 1, 1, 0, 0, New | FixedX | FixedY}, {b, 2, 1, 0, 0, New | FixedX | FixedY}}, {1, 2}},
        {{{b, 1}, {a, 2}}, {1, 2}}, // equal within 1e-10: kept as they are
        {{{0.3, 1}, {0.3, 2}, {0.3, 3}, {0.1, 4}, {0.3, 5}}, {4, 1, 2, 3, 5}},
    };
    for (const Case& c : cases)
    {
        MEnvelope e;
        SetPoints(e, c.points);
        const std::int32_t counter = e.changeCounter;
        e.Sort();
        EXPECT_EQ(c.ys, Ys(e));
        // Sorting leaves the counter alone, so a caller who needs the change noticed has to
        // advance it separately.
        EXPECT_EQ(counter, e.changeCounter);
    }
}

TEST(Envelope, RepairKeepsPointsInRangeAndOrder)
{
    struct Case
    {
        const char* what;
        std::vector<PointSpec> points;
        std::vector<double> xs;
        std::vector<double> ys;
    };
    // Movable points give way to fixed or locked ones. With a wall at 0.1, the point at 0.3 before
    // it lands on 0.1 - 1e-10, while a point at 0.4 after a wall at 0.5 lands on 0.5 + 1e-10.
    // Between two movable points there is no gap: 0.1 after 0.2 becomes 0.2. The expected limits
    // are compared exactly.
    const Case cases[] = {
        {"a point behind its neighbour stops at it", {{0.2, 0.5}, {0.1, 0.6}}, {0.2, 0.2}, {0.5, 0.6}},
        {"a point past a fixed one stops short of it",
         {{0.3, 0.5}, {0.1, 0.6, 1, 0, 0, New | FixedX}},
         {0.1 - 1e-10, 0.1},
         {0.5, 0.6}},
        {"clamped into the range", {{-0.5, -2}, {1.5, 3}}, {0.0, 1.0}, {0.0, 1.0}},
        {"a locked point is a wall", {{0.5, 0, 1, 0, 0, New | Locked}, {0.4, 0}}, {0.5, 0.5 + 1e-10}, {0, 0}},
        {"a fixed point is a wall from the right",
         {{0.2, 0}, {0.7, 0}, {0.6, 0, 1, 0, 0, New | FixedX}},
         {0.2, 0.6 - 1e-10, 0.6},
         {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        MEnvelope e;
        SetPoints(e, c.points);
        const std::int32_t counter = e.changeCounter;
        e.Repair();
        EXPECT_EQ(c.xs, Xs(e)) << c.what;
        EXPECT_EQ(c.ys, Ys(e)) << c.what;
        EXPECT_EQ(counter, e.changeCounter) << c.what;
    }
}

TEST(Envelope, RepairRefreshesTheBoundCopyOnlyWhenXMoved)
{
    MEnvelope e;
    SetPoints(e, {{0.2, 0.5}, {0.8, 0.5}});
    // The envelope is marked as bound and its copy is filled first, so that the checks below can
    // tell a stale copy from a fresh one.
    e.flags |= MEnvelope::ParameterBound;
    e.RefreshBoundPoints();
    e.items.Point(1).y = 2.0; // clamped to 1, but X stays
    e.Repair();
    EXPECT_EQ(0.5, e.boundPoints[1].y);
    // X is clamped from 3 to 1, which counts as a move. The refresh then copies Y as well, so the
    // 1 left over from the previous repair arrives only now.
    e.items.Point(1).x = 3.0;
    e.Repair();
    EXPECT_EQ(1.0, e.boundPoints[1].x);
    EXPECT_EQ(1.0, e.boundPoints[1].y);

    e.items.Point(0).y = 0.25;
    const std::int32_t counter = e.changeCounter;
    // Y is in range and X is unmoved, so Repair would have left the copy stale. RepairFull
    // refreshes it regardless and advances the counter by one.
    e.RepairFull();
    EXPECT_EQ(0.25, e.boundPoints[0].y);
    EXPECT_EQ(counter + 1, e.changeCounter);
}

TEST(Envelope, NormalizeYStretchesOntoTheRange)
{
    for (char keepFirst = 0; keepFirst < 2; ++keepFirst)
    {
        MEnvelope e;
        SetPoints(e, {{0, 2}, {0.5, 4}, {1, 6}});
        e.NormalizeY(keepFirst);
        // The span is 2 to 6, so 4 becomes (4 - 2) / 4 = 0.5. With keepFirst set, the first point
        // stays at 2 but still counts towards the span, as the other results are unchanged.
        const std::vector<double> expected =
            keepFirst ? std::vector<double>{2, 0.5, 1} : std::vector<double>{0, 0.5, 1};
        EXPECT_EQ(expected, Ys(e));
    }
    // A flat curve has a span of zero and nothing to divide by, so its points stay at 3 even
    // though that is outside the range.
    MEnvelope flat;
    SetPoints(flat, {{0, 3}, {1, 3}});
    flat.NormalizeY(0);
    EXPECT_EQ((std::vector<double>{3, 3}), Ys(flat));
}

TEST(Envelope, FindsTheSegmentOfAPosition)
{
    MEnvelope e;
    EXPECT_EQ(0, e.GetSegmentIndex(0.5));
    SetPoints(e, {{0, 0}, {0.5, 1}, {1, 0}});
    const double xs[] = {-1.0, 0.0, 0.25, 0.5, 0.75, 1.0, 2.0};
    // A position on a point belongs to the segment that starts there: 0.5 gives 1. Before the
    // first point the result is -1, and at or after the last one it is the point count, 3, not the
    // last index. An empty envelope gives 0, so callers can't use the result as an index
    // unchecked.
    const int expected[] = {-1, 0, 0, 1, 1, 3, 3};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], e.GetSegmentIndex(xs[i])) << xs[i];
}

TEST(Envelope, DeletesDuplicatesAndSelections)
{
    MEnvelope e;
    SetPoints(e, {{0, 0}, {5e-11, 5e-11}, {0.5, 1}, {0.5, 1 + 2e-10}, {0.5, 1}});
    // The result is the number of points left, not removed. Only neighbours are compared, on both
    // axes: the second point is within 1e-10 of the first and goes, while the last equals the
    // third but survives because 1 + 2e-10 stands between them.
    EXPECT_EQ(4, e.DeleteDuplicities());
    EXPECT_EQ((std::vector<double>{0, 1, 1 + 2e-10, 1}), Ys(e));

    SetPoints(e, {{0, 0, 1, 0, 0, New | Selected | FixedY},
                  {0.2, 0, 1, 0, 0, New | Selected},
                  {0.4, 0},
                  {0.6, 0, 1, 0, 0, New | Selected | FixedX},
                  {0.8, 0, 1, 0, 0, New | Selected}});
    EXPECT_EQ(4, e.GetSelectedCount());
    // A point fixed on either axis survives deletion even when selected, so 0 and 0.6 remain
    // beside the unselected 0.4.
    e.DeleteSelection();
    EXPECT_EQ((std::vector<double>{0, 0.4, 0.6}), Xs(e));
    e.SelectAll();
    EXPECT_EQ(3, e.GetSelectedCount());
    e.ClearSelection();
    EXPECT_EQ(0, e.GetSelectedCount());
    EXPECT_EQ(New | FixedY, e.items.Point(0).flags);

    try
    {
        // Three points remain, so index 3 equals the count and is the first invalid one.
        e.items.Delete(3, false, true);
        ADD_FAILURE() << "deleted beyond the list";
    }
    catch (const MException& error)
    {
        EXPECT_EQ("Index out of range.", Text(error.GetMessage()));
    }
}

TEST(Envelope, ScalesAndMovesPointsAndRange)
{
    MEnvelope e;
    SetPoints(e, {{0.25, 0.5}, {1, 1}});
    e.changeCounter = 10;
    // The last argument says whether the range follows the points. Here it is 0, so maxX stays at
    // 1 while a point goes to 2, and nothing is clamped.
    e.MultiplyX(2.0, 0);
    e.MultiplyY(0.5, 1);
    EXPECT_EQ((std::vector<double>{0.5, 2}), Xs(e));
    EXPECT_EQ((std::vector<double>{0.25, 0.5}), Ys(e));
    EXPECT_EQ(1.0, e.maxX);
    EXPECT_EQ(0.5, e.maxY);
    e.Move({1.0, -0.25}, 1);
    EXPECT_EQ((std::vector<double>{1.5, 3}), Xs(e));
    EXPECT_EQ((std::vector<double>{0, 0.25}), Ys(e));
    EXPECT_EQ(1.0, e.minX);
    EXPECT_EQ(2.0, e.maxX);
    EXPECT_EQ(-0.25, e.minY);
    EXPECT_EQ(1.5, e.boundPoints[0].x);
    // Three edits, one step each: 10 becomes 13.
    EXPECT_EQ(13, e.changeCounter);
}

TEST(Envelope, IsUndefinedWhenFlatAtTheValue)
{
    MEnvelope e;
    EXPECT_TRUE(e.IsUndefined(0.3));
    // The second point is 5e-11 off the value, which still counts as equal to it. An envelope
    // without points is undefined for the value asked as well.
    SetPoints(e, {{0, 0.3}, {1, 0.3 + 5e-11}});
    EXPECT_TRUE(e.IsUndefined(0.3));
    EXPECT_FALSE(e.IsUndefined(0.4));
}

TEST(Envelope, GivesTheRoomForRounding)
{
    struct Case
    {
        int flags;
        int index;
        double left;
        double right;
    };
    const int sym = New;
    const int asym = New & ~MEnvelopeItem::SymmetricWidthLimits;
    // Each side reaches halfway to the neighbour: for 0.2 between 0 and 1 that is 0.1 and 0.6.
    // Symmetric limits use the smaller distance, 0.1, on both sides, giving 0.1 and 0.3. An end
    // point has one neighbour and mirrors that distance, so the first gets -0.1 to 0.1 with either
    // flag.
    const Case cases[] = {
        {sym, 0, -0.1, 0.1},  {sym, 1, 0.1, 0.3},  {sym, 2, 0.6, 1.4},
        {asym, 0, -0.1, 0.1}, {asym, 1, 0.1, 0.6}, {asym, 2, 0.6, 1.4},
    };
    for (const Case& c : cases)
    {
        MEnvelope e;
        SetPoints(e, {{0, 0, 1, 0, 0, c.flags}, {0.2, 0, 1, 0, 0, c.flags}, {1.0, 0, 1, 0, 0, c.flags}});
        double left = 0;
        double right = 0;
        e.items.GetSmoothWidthExtremes(c.index, left, right);
        EXPECT_NEAR(c.left, left, 1e-15) << c.flags << " " << c.index;
        EXPECT_NEAR(c.right, right, 1e-15) << c.flags << " " << c.index;
    }
}

TEST(Envelope, ShowsTheCurvatureOfEachKind)
{
    struct Case
    {
        int type;
        double curvature;
        double curvatureX;
        int flags;
        const char* text;
    };
    const int fractional = New & ~MEnvelopeItem::WholeRepetitions;
    // Repeating kinds show a count that grows with curvature, for sines up to 64 at 1, and never
    // reads less than one; the noun turns singular at one. Smooth1 and the bare number 99 give
    // empty text. Free1 puts curvatureX first.
    const Case cases[] = {
        {MEnvelopeItemType::Mode1, -0.333, 0, New, "-33%"},
        {MEnvelopeItemType::Double2, 0.125, 0, New, "12%"}, // ties go to even
        {MEnvelopeItemType::Free1, -1.0, 0.5, New, "50% x -100%"},
        {MEnvelopeItemType::Stairs, 0.25, 0, New, "4 stairs"},
        {MEnvelopeItemType::Stairs, 0.1, 0, New, "1 stair"},
        {MEnvelopeItemType::Stairs, 0.1, 0, fractional, "1 stair"},
        {MEnvelopeItemType::Pulses, 0.5, 0, New, "16 pulses"},
        {MEnvelopeItemType::Saw, 0.3, 0, New, "6 teeth"},
        {MEnvelopeItemType::Saw, 0.0, 0, New, "1 tooth"},
        {MEnvelopeItemType::Triangles, 0.3, 0, fractional, "6 triangles"},
        {MEnvelopeItemType::Sines, 0.0, 0, fractional, "1 wave"}, // 0.5 rounds to 0
        {MEnvelopeItemType::Sines, 1.0, 0, New, "64 waves"},
        {MEnvelopeItemType::Smooth1, 0.5, 0, New, ""},
        {99, 0.5, 0, New, ""},
    };
    for (const Case& c : cases)
    {
        MEnvelopeItem p(0, 0, c.curvature);
        p.type = static_cast<MEnvelopeItemType::Enum>(c.type);
        p.curvatureX = c.curvatureX;
        p.flags = static_cast<unsigned char>(c.flags);
        EXPECT_EQ(c.text, Text(p.GetCurvatureString())) << c.type << " " << c.curvature;
    }
}

TEST(Envelope, CopySettingsTakesTheKindsAndShapeFlags)
{
    MEnvelopeItem from(0.1, 0.2, 0.3);
    from.type = MEnvelopeItemType::Saw;
    from.smoothingType = MEnvelopeSmoothingType::Mode2;
    from.flags = MEnvelopeItem::FixedX | MEnvelopeItem::SymmetricWidthLimits;
    MEnvelopeItem to(0.5, 0.6, 0.7);
    to.flags = MEnvelopeItem::Selected | MEnvelopeItem::SymmetricSmoothing | MEnvelopeItem::WholeRepetitions;
    to.CopySettings(from);
    EXPECT_EQ(MEnvelopeItemType::Saw, to.type);
    EXPECT_EQ(MEnvelopeSmoothingType::Mode2, to.smoothingType);
    // Shape flags are replaced, not merged: the two that the source lacks are cleared. FixedX does
    // not come across, and the target's own Selected stays.
    EXPECT_EQ(MEnvelopeItem::Selected | MEnvelopeItem::SymmetricWidthLimits, to.flags);
    EXPECT_EQ(0.5, to.x);
    EXPECT_EQ(0.7, to.curvature);
}

TEST(Envelope, CopiesAreDeepAndAssignmentStartsAfresh)
{
    // The locks are declared before the envelopes that point to them, so they are destroyed after
    // them.
    MLock lock;
    MLock other;
    MEnvelope source;
    SetPoints(source, {{0, 0.1}, {1, 0.9}});
    source.synchronizer = &lock;
    source.flags = 0x0F;
    source.assignable = 0;
    source.drawingMode = 3;
    source.minY = -1.0;
    source.boundPoints[7].y = 0.77;

    MEnvelope copy(source);
    EXPECT_EQ(source.changeCounter, copy.changeCounter);
    EXPECT_EQ(&lock, copy.synchronizer);
    EXPECT_EQ(0x0F, copy.flags);
    EXPECT_EQ(0, copy.assignable);
    // The values match but the items are different objects, so editing one envelope can't alter
    // the other.
    EXPECT_NE(source.items[0], copy.items[0]);
    EXPECT_EQ((std::vector<double>{0.1, 0.9}), Ys(copy));

    MEnvelope target;
    target.synchronizer = &other;
    {
        NextDraw draw(77u);
        target = source;
    }
    EXPECT_EQ(77, target.changeCounter);
    EXPECT_EQ(&other, target.synchronizer);
    // Assignment takes 0x0F over without its lowest bit, and the target also keeps its own
    // assignable and synchronizer. The copy constructor above takes all three unchanged.
    EXPECT_EQ(0x0E, target.flags);
    EXPECT_EQ(1, target.assignable);
    EXPECT_EQ(3, target.drawingMode);
    EXPECT_EQ(-1.0, target.minY);
    EXPECT_EQ(0.77, target.boundPoints[7].y);
    EXPECT_NE(source.items[1], target.items[1]);
    EXPECT_EQ((std::vector<double>{0.1, 0.9}), Ys(target));
}

TEST(Envelope, GetEvaluatesTheCurve)
{
    MEnvelope e;
    // The curvature of 1 on the first point shapes the segment after it: halfway along, the curve
    // is at 0.25, where a straight line would give 0.5.
    SetPoints(e, {{0, 0, MEnvelopeItemType::Mode1, 1.0}, {1, 1}});
    EXPECT_DOUBLE_EQ(0.25, e.Get(0.5));
}

} // namespace MEnvelopeTestFile
