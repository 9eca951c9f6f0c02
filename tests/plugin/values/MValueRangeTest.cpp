#include "values/MValueRange.h"

#include "values/MValueGain.h"
#include "values/MValueNumber.h"
#include "values/MValueTestSupport.h"
#include "values/MValueTimeMS.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <latch>
#include <limits>
#include <memory>
#include <thread>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueRangeTestFile
{

namespace
{

using Double = MValueNumber<double, double, 0, 0>;
using Int = MValueNumber<int, int, 1, 0>;

// Everything a range holds, compared field by field.
template <class V>
void ExpectSameRange(V const& value, MValueRangeT<typename V::ValueType> const& range, char const* what)
{
    EXPECT_EQ(value.GetMinimum(), range.minimum) << what;
    EXPECT_EQ(value.GetMaximum(), range.maximum) << what;
    EXPECT_EQ(value.GetInc(), range.inc) << what;
    EXPECT_EQ(value.GetMaxInc(), range.maxinc) << what;
    EXPECT_EQ(value.GetOriginPosition(), range.origin) << what;
    EXPECT_EQ(Utf8(value.GetFormat()), Utf8(range.format)) << what;
}

} // namespace

// A module's thousand tap times are one kind on one range with defaults of
// their own: they keep the range once and their numbers and defaults apart.
TEST(ValueRange, ValuesOfOneKindAndRangeShareOneRangeAndKeepTheirOwnNumbers)
{
    MValueTimeMS first(MValueTimeMS::Storage(0.25), 0.0, 1.0);
    MValueTimeMS second(MValueTimeMS::Storage(0.5), 0.0, 1.0);
    MValueGainCO gain(MValueGainCO::Storage(0.0), 0.0, 1.0);
    EXPECT_EQ(&first.Range(), &second.Range());
    EXPECT_NE(&first.Range(), &gain.Range()) << "the gain's origin and format differ";
    EXPECT_EQ(first.GetDefault(), 0.25);
    EXPECT_EQ(second.GetDefault(), 0.5);
    first.SetValue(0.75);
    EXPECT_EQ(second.GetValue(), 0.5);
    EXPECT_FALSE(first.HasOwnRange());
    EXPECT_EQ(first.GetInc(), 0.00025);
    EXPECT_EQ(Utf8(gain.GetFormat()), "{+0.2} dB");
    EXPECT_EQ(gain.GetOriginPosition(), 0.5);
}

// Every way of changing a range through one value leaves the range of a
// value that shared it as it was, and the changed value takes the one the
// values changed the same way share.
TEST(ValueRange, ARangeChangedThroughOneValueStaysForTheOthers)
{
    MXmlItem definition("value");
    definition.SetAttribute(MStringAndHashT<24>(MStringT<60>("min")), MVariant("-2"));
    definition.SetAttribute(MStringAndHashT<24>(MStringT<60>("format")), MVariant("{0.1} x"));
    struct Case
    {
        char const* what;
        std::function<void(Double&)> change;
    } const cases[] = {
        {"minimum",
         [](Double& v)
         {
             v.SetMinimum(-1.0);
         }},
        {"maximum",
         [](Double& v)
         {
             v.SetMaximum(3.0);
         }},
        {"maximum and increments",
         [](Double& v)
         {
             v.SetMaximum(3.0);
             v.OnRangeChanged();
         }},
        {"both limits",
         [](Double& v)
         {
             v.SetLimits(-1.0, 3.0);
         }},
        {"step",
         [](Double& v)
         {
             v.SetInc(0.5);
         }},
        {"largest step",
         [](Double& v)
         {
             v.SetMaxInc(0.75);
         }},
        {"origin",
         [](Double& v)
         {
             v.SetOriginPosition(0.5);
         }},
        {"format",
         [](Double& v)
         {
             v.SetFormat("{0.3} s");
         }},
        {"definition",
         [&](Double& v)
         {
             v.LoadDefinition(definition);
         }},
    };
    for (Case const& c : cases)
    {
        Double changed(0.5, 0.0, 1.0);
        Double other(0.25, 0.0, 1.0);
        ASSERT_EQ(&changed.Range(), &other.Range()) << c.what;
        MValueRangeT<double> const before = other.Range();
        MValueRangeT<double> const* const shared = &other.Range();
        c.change(changed);
        EXPECT_NE(&changed.Range(), shared) << c.what;
        EXPECT_EQ(&other.Range(), shared) << c.what;
        ExpectSameRange(other, before, c.what);
        EXPECT_TRUE(shared->SameAs(before)) << c.what << ": a shared range never changes";
        Double again(0.75, 0.0, 1.0);
        c.change(again);
        EXPECT_EQ(&again.Range(), &changed.Range()) << c.what << ": changed the same way, shared again";
        EXPECT_EQ(again.GetValue(), 0.75) << c.what;
    }
}

// Both limits in one step leave a value where the minimum and then the
// maximum set one after the other leave it: the same range (the one shared
// pointer), the same number, nothing clamped until the range is taken in.
TEST(ValueRange, BothLimitsAtOnceAreTheMinimumThenTheMaximum)
{
    struct Case
    {
        char const* what;
        double start;
        double minimum;
        double maximum;
    } const cases[] = {
        {"widened", 0.5, -1.0, 3.0},  {"narrowed past the number", 0.9, 0.0, 0.25},
        {"reversed", 0.5, 1.0, -1.0}, {"unchanged", 0.5, 0.0, 1.0},
        {"a point", 0.5, 2.0, 2.0},   {"negative zero", 0.0, -0.0, 1.0},
    };
    for (Case const& c : cases)
    {
        Double apart(c.start, 0.0, 1.0);
        apart.SetMinimum(c.minimum);
        apart.SetMaximum(c.maximum);
        Double together(c.start, 0.0, 1.0);
        together.SetLimits(c.minimum, c.maximum);
        EXPECT_EQ(&together.Range(), &apart.Range()) << c.what;
        ExpectSameRange(together, apart.Range(), c.what);
        EXPECT_EQ(std::signbit(together.GetMinimum()), std::signbit(c.minimum)) << c.what;
        EXPECT_EQ(together.GetValue(), apart.GetValue()) << c.what;
        EXPECT_EQ(together.GetValue(), c.start) << c.what << ": the limits alone clamp nothing";
        apart.OnRangeChanged();
        together.OnRangeChanged();
        EXPECT_EQ(&together.Range(), &apart.Range()) << c.what << ": taken in";
        EXPECT_EQ(together.GetValue(), apart.GetValue()) << c.what << ": taken in";
    }
    Int apart(7, 0, 10);
    apart.SetMinimum(-5);
    apart.SetMaximum(5);
    Int together(7, 0, 10);
    together.SetLimits(-5, 5);
    EXPECT_EQ(&together.Range(), &apart.Range());
    ExpectSameRange(together, apart.Range(), "integer");
}

// The steps taken in again from the limits: a range that has them stays
// the range it is; one whose step or largest step was set otherwise takes
// the limits' steps back (and with them the range the others share); a
// limit that differs only in the sign of its zero is another range.
TEST(ValueRange, StepsFromTheLimitsChangeOnlyARangeWithOtherSteps)
{
    Double value(0.5, 0.0, 1.0);
    MValueRangeT<double> const* const shared = &value.Range();
    value.OnRangeChanged();
    EXPECT_EQ(&value.Range(), shared);
    value.SetLimits(0.0, 1.0);
    EXPECT_EQ(&value.Range(), shared);
    // The steps set otherwise; 0 leaves one as it is.
    struct Steps
    {
        char const* what;
        double inc;
        double maxinc;
    } const cases[] = {
        {"step", 0.5, 0.0},
        {"largest step", 0.0, 0.75},
        {"both steps", 0.5, 0.75},
    };
    for (Steps const& c : cases)
    {
        Double changed(0.25, 0.0, 1.0);
        if (c.inc != 0.0)
            changed.SetInc(c.inc);
        if (c.maxinc != 0.0)
            changed.SetMaxInc(c.maxinc);
        ASSERT_NE(&changed.Range(), shared) << c.what;
        changed.OnRangeChanged();
        EXPECT_EQ(&changed.Range(), shared) << c.what;
        EXPECT_EQ(changed.GetInc(), 0.00025) << c.what;
        EXPECT_EQ(changed.GetMaxInc(), 10 * 0.00025) << c.what;
    }
    Double signed0(0.5, 0.0, 1.0);
    signed0.SetLimits(-0.0, 1.0);
    EXPECT_NE(&signed0.Range(), shared);
    EXPECT_TRUE(std::signbit(signed0.GetMinimum()));
    signed0.SetLimits(0.0, 1.0);
    EXPECT_EQ(&signed0.Range(), shared);

    Int whole(3, 0, 100000);
    MValueRangeT<int> const* const wholeRange = &whole.Range();
    EXPECT_EQ(whole.GetInc(), 25);
    whole.SetInc(1);
    whole.OnRangeChanged();
    EXPECT_EQ(&whole.Range(), wholeRange);
    EXPECT_EQ(whole.GetInc(), 25);
    EXPECT_EQ(whole.GetMaxInc(), 250);
}

// Ranges that differ only where comparisons would call them equal stay
// apart: the sign of a zero and the width of a number matter.
TEST(ValueRange, RangesAreTheSameOnlyBitForBit)
{
    Double positive(0.0, 0.0, 1.0);
    Double negative(0.0, -0.0, 1.0);
    EXPECT_NE(&positive.Range(), &negative.Range());
    EXPECT_TRUE(std::signbit(negative.GetMinimum()));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    Double a(0.0, 0.0, 1.0);
    Double b(0.0, 0.0, 1.0);
    a.SetMaxInc(nan);
    b.SetMaxInc(nan);
    EXPECT_EQ(&a.Range(), &b.Range()) << "the same NaN is the same range";
    Int whole(0, 0, 10);
    EXPECT_EQ(whole.GetInc(), 1);
    EXPECT_EQ(whole.GetMaxInc(), 10);
}

// The audio thread reads a value's range while the main thread moves the
// value between two (each in one step, as a definition gives both ends):
// every reading is one whole range, never the ends of two, and the range
// read before a change stays readable and unchanged.
TEST(ValueRange, AReaderSeesWholeRangesWhileTheRangeMoves)
{
    auto definition = [](char const* minimum, char const* maximum)
    {
        auto element = std::make_unique<MXmlItem>("value");
        element->SetAttribute(MStringAndHashT<24>(MStringT<60>("min")), MVariant(minimum));
        element->SetAttribute(MStringAndHashT<24>(MStringT<60>("max")), MVariant(maximum));
        return element;
    };
    std::unique_ptr<MXmlItem> const low = definition("0", "1");
    std::unique_ptr<MXmlItem> const high = definition("10", "20");
    Double value(0.5, 0.0, 1.0);
    MValueRangeT<double> const* const first = &value.Range();
    std::atomic<bool> done{false};
    std::atomic<long> mixed{0};
    std::atomic<long> readings{0};
    std::latch started(2);
    std::thread reader(
        [&]
        {
            started.arrive_and_wait();
            while (!done.load(std::memory_order_acquire))
            {
                MValueRangeT<double> const& r = value.Range();
                double const minimum = r.minimum;
                double const maximum = r.maximum;
                if (!(minimum == 0.0 && maximum == 1.0) && !(minimum == 10.0 && maximum == 20.0))
                    mixed.fetch_add(1, std::memory_order_relaxed);
                readings.fetch_add(1, std::memory_order_relaxed);
            }
        });
    started.arrive_and_wait();
    // At least a thousand changes, and on until the reader has read a
    // thousand times (however the two threads are scheduled).
    for (int round = 0; round < 1000 || readings.load(std::memory_order_relaxed) < 1000; ++round)
        value.LoadDefinition(round % 2 == 0 ? *high : *low);
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(first->minimum, 0.0) << "the first range is still there, unchanged";
    EXPECT_EQ(first->maximum, 1.0);
    EXPECT_FALSE(value.HasOwnRange());
}

} // namespace MValueRangeTestFile
