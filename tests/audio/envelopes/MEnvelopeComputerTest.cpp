#include "envelopes/MEnvelopeComputer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <limits>
#include <thread>
#include <vector>

#include "EnvelopeTestSupport.h"
#include "runtime/MException.h"
#include "threads/MLock.h"
#include "threads/MRWLock.h"
#include "threads/MSynchronizer.h"

using EnvelopeTest::PointSpec;
using EnvelopeTest::SetPoints;
using Computer = MEnvelopeComputer;

namespace
{
constexpr int Mode1 = MEnvelopeItemType::Mode1;
constexpr int Free1 = MEnvelopeItemType::Free1;
constexpr int Smooth1 = MEnvelopeItemType::Smooth1;
constexpr int Smooth2 = MEnvelopeItemType::Smooth2;
constexpr int Stairs = MEnvelopeItemType::Stairs;
constexpr int Pulses = MEnvelopeItemType::Pulses;
constexpr int Saw = MEnvelopeItemType::Saw;
constexpr int Sines = MEnvelopeItemType::Sines;

MEnvelope Make(const std::vector<PointSpec>& points)
{
    MEnvelope envelope;
    SetPoints(envelope, points);
    return envelope;
}

// Accepts a float result that matches the curve at the position either in
// double or rounded to float (the float kernels may take either).
bool FloatMatches(Computer& reference, double x, float value)
{
    const double atDouble = reference.Get(x);
    const double atFloat = reference.Get(static_cast<double>(static_cast<float>(x)));
    return std::fabs(value - atDouble) <= 1e-4 || std::fabs(value - atFloat) <= 1e-4;
}

// A lock that refuses every try and counts how it was asked.
class BusySynchronizer : public MSynchronizer
{
public:
    bool Enter(bool wait, int mode, bool) override
    {
        ++enters;
        lastWait = wait;
        lastMode = mode;
        if (!busy || wait)
        {
            ++held;
            return true;
        }
        return false;
    }
    void Exit(int) override { --held; }

    bool busy = false;
    int enters = 0;
    int held = 0;
    bool lastWait = true;
    int lastMode = -1;
};
} // namespace

// Every form of evaluation against curves worked out independently from the
// shapes' definitions (make_envelope_fixtures.py): one position at a time in
// rising and in falling order, increasing runs and position lists, in double
// and float.
TEST(EnvelopeComputer, FollowsTheReferenceCurves)
{
    const auto curves = EnvelopeTest::ReadReferenceCurves("envelopes/fixtures/envelope_curves.txt");
    ASSERT_EQ(19u, curves.size());
    for (const auto& curve : curves)
    {
        SCOPED_TRACE(curve.name);
        MEnvelope envelope = Make(curve.points);
        Computer computer(envelope);
        Computer reference(envelope);
        EXPECT_EQ(curve.silentFrom, computer.GetSilentFrom());

        const int n = static_cast<int>(curve.positions.size());
        std::vector<double> runDouble(n), listDouble(n);
        std::vector<float> runFloat(n), listFloat(n), floatPositions(n);
        for (int k = 0; k < n; ++k)
            floatPositions[k] = static_cast<float>(curve.positions[k]);
        computer.GetIncreasing(runDouble.data(), curve.start, curve.step, n);
        computer.GetByIndices(listDouble.data(), curve.positions.data(), n);
        computer.GetIncreasing(runFloat.data(), curve.start, curve.step, n);
        computer.GetByIndices(listFloat.data(), floatPositions.data(), n);
        for (int k = 0; k < n; ++k)
        {
            if (!curve.checked[k])
                continue;
            const double x = curve.positions[k];
            const double expected = curve.values[k];
            ASSERT_NEAR(expected, computer.Get(x), curve.tolerance) << "rising, at " << x;
            ASSERT_NEAR(expected, runDouble[k], curve.tolerance) << "run, at " << x;
            ASSERT_NEAR(expected, listDouble[k], curve.tolerance) << "list, at " << x;
            ASSERT_TRUE(FloatMatches(reference, x, runFloat[k])) << "float run, at " << x << ": " << runFloat[k];
            ASSERT_TRUE(FloatMatches(reference, x, listFloat[k])) << "float list, at " << x << ": " << listFloat[k];
        }
        for (int k = n - 1; k >= 0; --k)
            if (curve.checked[k])
            {
                ASSERT_NEAR(curve.values[k], computer.Get(curve.positions[k]), curve.tolerance)
                    << "falling, at " << curve.positions[k];
            }
    }
}

// A float position list goes piece by piece, each position to the piece
// that holds it as a double: runs of every length within a piece, positions
// on and next to the ends (0.1 rounds up as a float, so 0.1f lies after the
// jump there and the float below it before; 0.7 rounds down, so 0.7f lies
// before that jump and the float above it after), outside the curve,
// infinite and not numbers, at every offset from the start of the list.
TEST(EnvelopeComputer, FloatListsGoToThePiecesHoldingTheirPositions)
{
    MEnvelope envelope =
        Make({{0, 0}, {0.1, 1}, {0.1, 0}, {0.25, 1}, {0.5, 0}, {0.5, 1}, {0.7, 0.5}, {0.7, 0}, {1, 0.5}});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float ends[] = {0.1f,  std::nextafter(0.1f, 0.0f),
                          0.25f, std::nextafter(0.25f, 0.0f),
                          0.5f,  std::nextafter(0.5f, 0.0f),
                          0.7f,  std::nextafter(0.7f, 1.0f),
                          0.0f,  -0.0f,
                          1.0f,  inf,
                          -inf,  nan};
    const float within[] = {0.05f, 0.2f, 0.3f, 0.6f, 0.8f, 0.3f, -1.0f, 2.0f, 0.05f};
    constexpr int Ends = sizeof(ends) / sizeof(ends[0]);
    constexpr int Pieces = sizeof(within) / sizeof(within[0]);
    std::vector<float> positions;
    for (int run = 1; run <= 9; ++run)
        for (int piece = 0; piece < Pieces; ++piece)
        {
            for (int t = 0; t < run; ++t)
                positions.push_back(within[piece] + 0.001f * static_cast<float>(t));
            positions.push_back(ends[(run * Pieces + piece) % Ends]);
        }
    Computer reference(envelope);
    for (int offset = 0; offset < 4; ++offset)
    {
        Computer computer(envelope);
        const int n = static_cast<int>(positions.size()) - offset;
        std::vector<float> out(n);
        computer.GetByIndices(out.data(), positions.data() + offset, n);
        for (int k = 0; k < n; ++k)
        {
            const float x = positions[offset + k];
            if (!std::isnan(x))
            {
                ASSERT_TRUE(FloatMatches(reference, x, out[k]))
                    << "offset " << offset << ", at " << k << " (" << x << "): " << out[k];
            }
        }
    }
}

// The values the shapes must give at telling positions.
TEST(EnvelopeComputer, GivesTheDefiningValues)
{
    struct Case
    {
        const char* what;
        std::vector<PointSpec> points;
        double x;
        double expected;
    };
    const std::vector<PointSpec> line = {{0, 0}, {1, 1}};
    const std::vector<PointSpec> jump = {{0.5, 0}, {0.5, 1}};
    const Case cases[] = {
        {"one point", {{0.3, 0.7}}, -5.0, 0.7},
        {"one point", {{0.3, 0.7}}, 9.0, 0.7},
        {"line", line, 0.25, 0.25},
        {"line before", line, -1.0, 0.0},
        {"line at end", line, 1.0, 1.0},
        {"line after", line, 2.0, 1.0},
        {"mode 1 at +1 is x^2", {{0, 0, Mode1, 1.0}, {1, 1}}, 0.3, 0.09},
        {"mode 1 at -1 is 2x - x^2", {{0, 0, Mode1, -1.0}, {1, 1}}, 0.3, 0.51},
        {"four stairs", {{0, 0, Stairs, 0.25}, {1, 1}}, 0.3, 0.25},
        {"four stairs", {{0, 0, Stairs, 0.25}, {1, 1}}, 0.99, 0.75},
        {"four stairs reach the end", {{0, 0, Stairs, 0.25}, {1, 1}}, 1.0, 1.0},
        {"one stair stays", {{0, 0, Stairs, 0.1}, {1, 1}}, 0.9, 0.0},
        {"pulses", {{0, 0, Pulses, 0.25}, {1, 1}}, 0.05, 1.0},
        {"pulses", {{0, 0, Pulses, 0.25}, {1, 1}}, 0.2, 0.0},
        {"pulses turned", {{0, 0, Pulses, -0.25}, {1, 1}}, 0.05, 0.0},
        {"pulses turned", {{0, 0, Pulses, -0.25}, {1, 1}}, 0.2, 1.0},
        {"saw", {{0, 0, Saw, 0.25}, {1, 1}}, 0.125, 0.5},
        {"saw", {{0, 0, Saw, 0.25}, {1, 1}}, 0.25, 0.0},
        {"saw turned", {{0, 0, Saw, -0.25}, {1, 1}}, 0.0, 1.0},
        {"one sine starts low", {{0, 0, Sines, 0.125}, {1, 1}}, 0.0, 0.0},
        {"one sine passes the middle", {{0, 0, Sines, 0.125}, {1, 1}}, 0.5, 0.5},
        {"one sine ends high", {{0, 0, Sines, 0.125}, {1, 1}}, 1.0 - 1e-9, 1.0},
        {"a jump belongs to the segment after it", jump, 0.5, 1.0},
        {"a fillet rounds the peak", {{0, 0}, {0.5, 1, 1, 0, 0, 0x8C, 1.0}, {1, 0}}, 0.5, 0.75},
    };
    for (const Case& c : cases)
    {
        MEnvelope envelope = Make(c.points);
        Computer computer(envelope);
        EXPECT_NEAR(c.expected, computer.Get(c.x), 1e-12) << c.what << " at " << c.x;
    }

    MEnvelope empty;
    empty.minY = 0.2;
    empty.maxY = 1.0;
    Computer middle(empty);
    EXPECT_DOUBLE_EQ(0.6, middle.Get(0.5));
}

TEST(EnvelopeComputer, FlatSegmentsAreConstantUnlessSmooth)
{
    for (int type = 0; type < 8; ++type)
    {
        MEnvelope envelope = Make({{0, 0.5, type, 0.5, 0.5}, {1, 0.5 + 5e-11}});
        Computer computer(envelope);
        const auto* kind = computer.GetItems()[1].kind;
        if (type == Smooth1 || type == Smooth2)
            EXPECT_EQ(&Computer::ItemCubic::Kind, kind) << type;
        else
            EXPECT_EQ(&Computer::ItemConstant::Kind, kind) << type;
    }
}

// A peak rounded over its whole room: the fillet when the tangents meet in
// the window, the cubic with the tangents' slopes otherwise or when asked.
TEST(EnvelopeComputer, RoundsAPointWithAFilletOrACubic)
{
    for (int rounding = 0; rounding < 2; ++rounding)
    {
        MEnvelope envelope = Make({{0, 0}, {0.5, 1, 1, 0, 0, 0x8C, 1.0, 0, rounding}, {1, 0}});
        Computer computer(envelope);
        const auto& items = computer.GetItems();
        ASSERT_EQ(5, items.GetCount());
        EXPECT_EQ(0.25, items[1].end);
        EXPECT_EQ(0.75, items[2].end);
        EXPECT_EQ(rounding == 0 ? &Computer::ItemBezier::Kind : &Computer::ItemCubic::Kind, items[2].kind);
        EXPECT_NEAR(0.5, items[2].Get(0.25), 1e-12);
        EXPECT_NEAR(0.5, items[2].Get(0.75), 1e-12);
        EXPECT_NEAR(2.0, items[2].GetDerivativeRight(0.25), 1e-5);
        EXPECT_NEAR(-2.0, items[2].GetDerivativeLeft(0.75), 1e-5);
        if (rounding == 1)
        {
            EXPECT_NEAR(0.75, computer.Get(0.5), 1e-12); // the cubic with slopes +-2 peaks at 3/4 as well
        }
    }
}

TEST(EnvelopeComputer, TracksWhereTheCurveFallsSilent)
{
    struct Case
    {
        std::vector<PointSpec> points;
        double silentFrom;
    };
    const Case cases[] = {
        {{{0, 1}, {0.5, 0}, {1, 0}}, 0.5},
        {{{0, 0}, {0.5, 1}, {1, 0}}, 1.0},
        {{{0, 0}, {0.5, 1}, {1, 0.2}}, Computer::Far},
        {{{0, 0}, {1, 0}}, 0.0},
        // A rounding that lands on the silent part moves the start of the
        // silence to its end.
        {{{0, 1}, {0.5, 0, 1, 0, 0, 0x8C, 0.5}, {0.8, 0}, {1, 0}}, 0.575},
    };
    for (const Case& c : cases)
    {
        MEnvelope envelope = Make(c.points);
        Computer computer(envelope);
        EXPECT_DOUBLE_EQ(c.silentFrom, computer.GetSilentFrom());
    }
}

TEST(EnvelopeComputer, RecompilesOnlyWhenTheEnvelopeChanged)
{
    MEnvelope envelope = Make({{0, 0}, {1, 1}});
    Computer computer(envelope);
    EXPECT_FALSE(computer.Initialize(envelope, 0, 0));
    envelope.RepairFull();
    EXPECT_TRUE(computer.Initialize(envelope, 0, 0));
    EXPECT_FALSE(computer.Initialize(envelope, 0, 0));
    EXPECT_TRUE(computer.Initialize(envelope, 0, 1));
    EXPECT_TRUE(computer.Initialize(envelope, 0, 1));

    // A counter of 0 never counts as unchanged.
    envelope.changeCounter = 0;
    EXPECT_TRUE(computer.Initialize(envelope, 0, 0));
    EXPECT_TRUE(computer.Initialize(envelope, 0, 0));

    // Nor does another envelope that happens to carry the same counter.
    MEnvelope other = Make({{0, 1}, {1, 0}});
    other.changeCounter = 1234;
    envelope.changeCounter = 1234;
    EXPECT_TRUE(computer.Initialize(envelope, 0, 0));
    EXPECT_TRUE(computer.Initialize(other, 0, 0));
    EXPECT_DOUBLE_EQ(0.75, computer.Get(0.25));
}

TEST(EnvelopeComputer, ReadsTheBoundValuesUnlessToldNotTo)
{
    MEnvelope envelope = Make({{0, 0}, {1, 1}});
    envelope.RefreshBoundPoints();
    envelope.flags |= MEnvelope::ParameterBound;
    envelope.boundPoints[1].y = 0.5;
    envelope.boundPoints[0].curvature = 1.0;
    envelope.boundPoints[0].type = MEnvelopeItemType::Stairs; // kinds come from the list, not the bound copy
    envelope.items.Point(0).type = MEnvelopeItemType::Mode1;

    Computer computer(envelope);
    EXPECT_NEAR(0.5 * 0.25, computer.Get(0.5), 1e-12); // Mode 1 at curvature 1 towards 0.5
    EXPECT_TRUE(computer.Initialize(envelope, 1, 1));
    EXPECT_NEAR(0.5, computer.Get(0.5), 1e-12);
}

// A compile that throws leaves the last complete curve in place and is not
// mistaken for a finished one: the next call compiles again.
TEST(EnvelopeComputer, KeepsTheLastCurveWhenACompileFails)
{
    MEnvelope envelope = Make({{0, 0}, {1, 1}});
    Computer computer(envelope);
    envelope.items.Point(0).type = static_cast<MEnvelopeItemType::Enum>(99);
    envelope.items.Point(0).curvature = 0.5;
    envelope.AdvanceChangeCounter();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            computer.Initialize(envelope, 0, 0);
            ADD_FAILURE() << "an unknown segment kind compiled";
        }
        catch (const MException& e)
        {
            EXPECT_EQ("Invalid control point type.", EnvelopeTest::Text(e.GetMessage()));
        }
        EXPECT_DOUBLE_EQ(0.25, computer.Get(0.25));
    }
    // Mended without advancing the counter: still compiled, since the
    // failed compile never took the counter over.
    envelope.items.Point(0).type = MEnvelopeItemType::Mode1;
    envelope.items.Point(0).curvature = 1.0;
    EXPECT_TRUE(computer.Initialize(envelope, 0, 0));
    EXPECT_NEAR(0.0625, computer.Get(0.25), 1e-12);

    // Vertical, flat and straight segments never look at the kind.
    envelope.items.Point(0).type = static_cast<MEnvelopeItemType::Enum>(-3);
    envelope.items.Point(0).curvature = 0.0;
    EXPECT_TRUE(computer.Initialize(envelope, 0, 1));
    envelope.items.Point(0).curvature = 0.5;
    EXPECT_THROW(Computer failing(envelope), MException);
}

// Compiling takes the envelope's lock only when it can have it at once, so
// an evaluator on the audio thread never waits for an editor; the curve it
// had stays until the envelope is free again.
TEST(EnvelopeComputer, KeepsItsCurveWhileTheSynchronizerIsBusy)
{
    BusySynchronizer lock;
    MEnvelope envelope = Make({{0, 0}, {1, 1}});
    envelope.synchronizer = &lock;
    Computer computer(envelope);
    EXPECT_EQ(0, lock.lastMode);

    lock.busy = true;
    SetPoints(envelope, {{0, 1}, {1, 0}});
    EXPECT_FALSE(computer.Initialize(envelope, 0, 1));
    EXPECT_FALSE(lock.lastWait);
    EXPECT_DOUBLE_EQ(0.25, computer.Get(0.25));

    lock.busy = false;
    EXPECT_TRUE(computer.Initialize(envelope, 0, 0));
    EXPECT_DOUBLE_EQ(0.75, computer.Get(0.25));
    EXPECT_EQ(0, lock.held);
}

TEST(EnvelopeComputerSync, KeepsTheCurveWhileAnEditorOnAnotherThreadHoldsTheEnvelope)
{
    MRWLock lock;
    MEnvelope envelope = Make({{0, 0}, {1, 1}});
    envelope.synchronizer = &lock;
    Computer computer(envelope);

    std::latch held(1);
    std::latch edited(1);
    std::latch checked(1);
    std::thread editor(
        [&]
        {
            MLockerT<1> exclusive(lock);
            held.count_down();
            SetPoints(envelope, {{0, 1}, {1, 0}});
            edited.count_down();
            checked.wait();
        });
    held.wait();
    edited.wait();
    EXPECT_FALSE(computer.Initialize(envelope, 0, 0));
    EXPECT_DOUBLE_EQ(0.25, computer.Get(0.25));
    checked.count_down();
    editor.join();
    EXPECT_TRUE(computer.Initialize(envelope, 0, 0));
    EXPECT_DOUBLE_EQ(0.75, computer.Get(0.25));
}

TEST(EnvelopeComputer, LookupStaysOnTheCurveForAnyPosition)
{
    MEnvelope envelope = Make({{0, 0}, {0.5, 1}, {1, 0.25}});
    Computer computer(envelope);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(0.25, computer.Get(inf));
    EXPECT_DOUBLE_EQ(0.25, computer.Get(Computer::Far));
    EXPECT_DOUBLE_EQ(0.0, computer.Get(-inf));
    computer.Get(nan);
    EXPECT_DOUBLE_EQ(0.5, computer.Get(0.25)); // a position that is no number leaves no stale cache
    computer.Get(0.9);
    computer.Get(nan);
    EXPECT_DOUBLE_EQ(0.5, computer.Get(0.25));

    // Runs standing still, running backwards, and lists in any order.
    std::vector<double> out(5);
    computer.GetIncreasing(out.data(), 0.25, 0.0, 5);
    for (double v : out)
        EXPECT_DOUBLE_EQ(0.5, v);
    computer.GetIncreasing(out.data(), 1.0, -0.25, 5);
    const double falling[] = {0.25, 0.625, 1.0, 0.5, 0.0};
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(falling[k], out[k]) << k;
    const double positions[] = {0.75, -1.0, 0.25, inf, 0.5};
    const double expected[] = {0.625, 0.0, 0.5, 0.25, 1.0};
    computer.GetByIndices(out.data(), positions, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(expected[k], out[k]) << k;
}

TEST(EnvelopeComputer, AssignedCopyEvaluatesTheCurveAndCompilesNextTime)
{
    MEnvelope envelope = Make({{0, 0}, {1, 1}});
    MEnvelope other = Make({{0, 1}, {1, 1}});
    Computer first(envelope);
    Computer voice(other);
    voice = first;
    EXPECT_DOUBLE_EQ(0.25, voice.Get(0.25));
    EXPECT_TRUE(voice.Initialize(envelope, 0, 0));
    EXPECT_FALSE(voice.Initialize(envelope, 0, 0));
}
