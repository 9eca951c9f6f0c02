#include "delays/MDelay.h"
#include "delays/MDelayCopy.h"
#include "kernels/MDelayLineKernels.h"
#include "AudioTestSupport.h"
#include "MDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using AudioTest::Signal;

using MDelayTest::Content;

enum class Form
{
    InPlace,
    InToOut,
    Mixed
};

// Runs x through the line in blocks of the given sizes (cycled).
std::vector<float> RunBlocks(MDelay<float>& line, const std::vector<float>& x, const std::vector<int>& blocks,
                             Form form)
{
    std::vector<float> y(x.size(), 99.0f);
    std::vector<float> work;
    size_t at = 0;
    for (size_t b = 0; at < x.size(); ++b)
    {
        const int n = std::min<int>(blocks[b % blocks.size()], static_cast<int>(x.size() - at));
        const bool inPlace = form == Form::InPlace || (form == Form::Mixed && b % 2 == 0);
        if (inPlace)
        {
            work.assign(x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(at) + n);
            line.ProcessSamples(work.data(), n);
            std::copy(work.begin(), work.end(), y.begin() + static_cast<long>(at));
        }
        else
            line.ProcessSamples(x.data() + at, y.data() + at, n);
        at += static_cast<size_t>(n);
    }
    return y;
}
} // namespace

TEST(Delay, FreshLinePassesAudioThrough)
{
    const std::vector<float> x = Signal(300, 1);
    for (Form form : {Form::InPlace, Form::InToOut})
    {
        MDelay<float> line;
        EXPECT_TRUE(line.IsBypassed());
        EXPECT_EQ(x, RunBlocks(line, x, {7, 128, 200}, form));
    }
}

// Every path (steps of 128, 16 or 1 in place; pieces of the length or single
// samples from in to out) gives out[n] = in[n - D] over any block split, the
// first D outputs after a clear being zeros.
TEST(Delay, EveryPathDelaysByTheLength)
{
    const int delays[] = {1, 2, 15, 16, 17, 127, 128, 129, 300, 1000, 4999};
    const std::vector<std::vector<int>> splits = {{1},
                                                  {15},
                                                  {16},
                                                  {127},
                                                  {128},
                                                  {129},
                                                  {4096},
                                                  {3, 128, 16, 1, 129, 15, 127, 500},
                                                  {4, 5, 8, 9, 17, 24, 25, 31, 32, 33}};
    std::mt19937 random(5);
    for (int d : delays)
        for (const std::vector<int>& split : splits)
            for (Form form : {Form::InPlace, Form::InToOut, Form::Mixed})
            {
                const std::vector<float> x = Signal(6000, static_cast<unsigned>(d));
                MDelay<float> line;
                ASSERT_TRUE(line.SetCountZeroIfChanged(d));
                std::vector<int> blocks = split;
                if (split.size() > 1)
                    std::shuffle(blocks.begin(), blocks.end(), random);
                const std::vector<float> y = RunBlocks(line, x, blocks, form);
                for (size_t n = 0; n < x.size(); ++n)
                    ASSERT_EQ(n < static_cast<size_t>(d) ? 0.0f : x[n - static_cast<size_t>(d)], y[n])
                        << "delay " << d << " split " << split[0] << " form " << static_cast<int>(form) << " at " << n;
            }
}

// The block path's short copy writes exactly the count samples it is given,
// bit for bit (a NaN's payload and a zero's sign too), at every count about
// its ways (single samples, moves of 4 and 8 that overlap, the library's
// copy past 32) and at every alignment, and nothing before or after them.
TEST(Delay, ShortCopyWritesExactlyItsSamples)
{
    constexpr int Guard = 8;
    constexpr std::uint32_t Untouched = 0x7FC0DEADu;
    std::vector<float> from(80);
    for (size_t i = 0; i < from.size(); ++i)
    {
        // Distinct bit patterns: a quiet NaN with a payload, -0 and ordinary
        // values of both signs.
        const std::uint32_t bits = i % 7 == 3   ? 0x7FC00000u + static_cast<std::uint32_t>(i)
                                   : i % 7 == 5 ? 0x80000000u
                                                : 0x3F800000u + static_cast<std::uint32_t>(i) * 0x10001u;
        std::memcpy(&from[i], &bits, sizeof bits);
    }
    for (int count = 0; count <= 40; ++count)
        for (int offset = 0; offset < 4; ++offset)
        {
            std::vector<float> to(static_cast<size_t>(count + 2 * Guard + 4));
            for (float& sample : to)
                std::memcpy(&sample, &Untouched, sizeof Untouched);
            float* const target = to.data() + Guard + offset;
            MDelayCopySamples(from.data() + offset, target, count);
            for (int i = -Guard - offset; i < count + Guard + 4 - offset; ++i)
            {
                std::uint32_t got = 0;
                std::memcpy(&got, target + i, sizeof got);
                std::uint32_t want = Untouched;
                if (i >= 0 && i < count)
                    std::memcpy(&want, &from[static_cast<size_t>(offset + i)], sizeof want);
                ASSERT_EQ(want, got) << "count " << count << " offset " << offset << " at " << i;
            }
        }
}

TEST(Delay, ProcessingKeepsItsStorage)
{
    MDelay<float> line;
    line.SetCountZeroIfChanged(1000);
    const float* storage = line.GetSamples().GetData();
    const int capacity = line.GetSamples().GetCapacity();
    std::vector<float> x = Signal(5000, 2), y(5000);
    RunBlocks(line, x, {1, 16, 128, 4096, 33}, Form::Mixed);
    line.GetSamplesAndMultiply(-7, y.data(), 1000, 0.5f, 1);
    EXPECT_EQ(storage, line.GetSamples().GetData());
    EXPECT_EQ(capacity, line.GetSamples().GetCapacity());
}

// The setters' change rules: SetCountZeroIfChanged and SetCountNoInterpolation
// compare the request itself, SetCount compares max(request, 1); every setter
// records the request, which alone decides the bypass.
TEST(Delay, SettersFollowTheirChangeRules)
{
    enum Setter
    {
        Zero,
        NoInterpolation,
        Interpolated
    };
    struct Step
    {
        Setter setter;
        int request;
        bool changed;
        int delayLength;
        bool bypassed;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{Zero, 4, true, 4, false}, {Zero, 4, false, 4, false}, {Zero, 0, true, 1, true}, {Zero, 1, false, 1, false}},
        {{Zero, 1, true, 1, false}, {Interpolated, 0, false, 1, true}, {Interpolated, 1, false, 1, false}},
        {{Interpolated, -5, true, 1, true}, {Interpolated, 3, true, 3, false}, {Interpolated, 3, false, 3, false}},
        {{NoInterpolation, 8, true, 8, false},
         {NoInterpolation, 8, false, 8, false},
         {NoInterpolation, -1, true, 1, true},
         {Zero, 1, false, 1, false}},
    };
    for (const std::vector<Step>& sequence : sequences)
    {
        MDelay<float> line;
        int index = 0;
        for (const Step& s : sequence)
        {
            bool changed = false;
            switch (s.setter)
            {
            case Zero:
                changed = line.SetCountZeroIfChanged(s.request);
                break;
            case NoInterpolation:
                changed = line.SetCountNoInterpolation(s.request);
                break;
            case Interpolated:
                changed = line.SetCount(s.request);
                break;
            }
            EXPECT_EQ(s.changed, changed) << "step " << index;
            EXPECT_EQ(s.delayLength, line.GetDelayLength()) << "step " << index;
            EXPECT_EQ(s.bypassed, line.IsBypassed()) << "step " << index;
            EXPECT_EQ(s.request, line.GetRequestedLength()) << "step " << index;
            ++index;
        }
    }

    // A clear gives n zeros then the signal; the same length again keeps it.
    MDelay<float> line;
    line.SetCountZeroIfChanged(5);
    std::vector<float> ones(8, 1.0f);
    line.ProcessSamples(ones.data(), 8);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 1, 1, 1}), ones);
    EXPECT_FALSE(line.SetCountZeroIfChanged(5));
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1, 1}), Content(line));
}

// SetCount resamples the stored history: from a, b, c, d to 7 values it reads
// old positions 0, 0.5, ... 3; squeezing keeps the ends.
TEST(Delay, SetCountStretchesTheHistory)
{
    MDelay<float> line;
    line.SetCountZeroIfChanged(4);
    std::vector<float> abcd = {1.0f, 3.0f, -2.0f, 6.0f};
    line.ProcessSamples(abcd.data(), 4);
    ASSERT_TRUE(line.SetCount(7));
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 3.0f, 0.5f, -2.0f, 2.0f, 6.0f}), Content(line));
    ASSERT_TRUE(line.SetCount(4));
    // Old positions 0, 2, 4, 6 of the seven.
    EXPECT_EQ((std::vector<float>{1.0f, 3.0f, -2.0f, 6.0f}), Content(line));

    // From a single sample every new slot holds it.
    MDelay<float> one;
    one.SetCountZeroIfChanged(1);
    float v = 0.75f;
    one.ProcessSamples(&v, 1);
    one.SetCount(6);
    EXPECT_EQ(std::vector<float>(6, 0.75f), Content(one));

    // An empty line becomes zeros.
    MDelay<float> fresh;
    EXPECT_TRUE(fresh.SetCount(3));
    EXPECT_EQ(std::vector<float>(3, 0.0f), Content(fresh));
}

// Doubling the length plays the history back at half speed, also when the
// ring does not start at index 0.
TEST(Delay, DoublingTheLengthPlaysTheHistoryAtHalfSpeed)
{
    MDelay<float> line;
    line.SetCountZeroIfChanged(100);
    std::vector<float> ramp(137);
    for (int i = 0; i < 137; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<float>(i);
    line.ProcessSamples(ramp.data(), 137); // position 37, the last 100 inputs stored
    ASSERT_EQ(37, line.GetPosition());
    ASSERT_TRUE(line.SetCount(200));
    EXPECT_EQ(0, line.GetPosition());
    std::vector<float> out(200, 0.0f);
    line.ProcessSamples(out.data(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR(37.0 + i * 99.0 / 199.0, out[static_cast<size_t>(i)], 1e-4) << i;
}

// SetCount on a ring of every history: the stretch of its oldest-first
// content by the portable kernel, the ring turned to index 0, and the same
// storage whatever the samples hold. A ring of +0 bits (cleared, or silence
// fed in, with or without an older signal left behind its end) takes a
// shorter way than one with any other sample (-0 included, or a single one
// at either end of the ring or at index 0); both must end where the general
// stretch does. Lengths grow and shrink within and beyond
// the storage's count, the position lies anywhere (up to one sample before
// the ring's end), and an unchanged length changes nothing.
TEST(Delay, SetCountOfEveryHistoryIsThePortableStretch)
{
    enum History
    {
        Silence,
        NegativeZeros,
        OneSampleNewest,
        OneSampleOldest,
        OneSampleAtIndexZero,
        Sounding
    };
    struct Case
    {
        int before; // a longer sounding line squeezed first (0: none)
        int length;
        int fed;
        int request;
    };
    const Case cases[] = {
        {3000, 1000, 1037, 2000}, // grows within the count, past an older signal
        {0, 1000, 1300, 1700},    // grows beyond the count
        {0, 1000, 1037, 400},     // shrinks
        {0, 1000, 1999, 1},       // shrinks to one sample from one before the end
        {0, 500, 999, 501},       // by one either way across the ring's end
        {0, 500, 999, 499},
        {0, 1, 5, 8},                   // from a single sample
        {0, 3, 4, 50},                  // a short ring grown past the groups
        {0, 700, 1234, 700},            // unchanged
        {0, 1300000, 1300017, 1250001}, // shrunk at the storage limit
    };
    // The line at its length, squeezed from a longer sounding one first
    // where the case says so.
    auto Prepare = [](MDelay<float>& line, const Case& c)
    {
        if (c.before > 0)
        {
            line.SetCountZeroIfChanged(c.before);
            std::vector<float> x = Signal(c.before, 3);
            line.ProcessSamples(x.data(), c.before);
            line.SetCount(c.length);
        }
        else
            line.SetCountZeroIfChanged(c.length);
    };
    for (const Case& c : cases)
        for (const History history :
             {Silence, NegativeZeros, OneSampleNewest, OneSampleOldest, OneSampleAtIndexZero, Sounding})
        {
            SCOPED_TRACE(::testing::Message()
                         << "length " << c.length << " to " << c.request << " history " << static_cast<int>(history));
            MDelay<float> line;
            Prepare(line, c);
            std::vector<float> x(static_cast<std::size_t>(c.fed), 0.0f);
            if (history == NegativeZeros)
                std::fill(x.begin(), x.end(), -0.0f);
            else if (history == OneSampleNewest)
                x.back() = 0.25f;
            else if (history == OneSampleOldest)
                x[static_cast<std::size_t>(c.fed - c.length)] = 0.25f;
            else if (history == OneSampleAtIndexZero)
            {
                // The ring starts at index 0 before the history; the sample
                // written last at index 0 is the one position samples ago.
                const int position = c.fed % c.length;
                x[static_cast<std::size_t>(c.fed - (position > 0 ? position : c.length))] = 0.25f;
            }
            else if (history == Sounding)
                x = Signal(c.fed, 5);
            line.ProcessSamples(x.data(), c.fed);

            // The general stretch, by hand: the content oldest first, then
            // the portable kernel in place.
            const int n = c.request;
            std::vector<float> expected = Content(line);
            const int d = static_cast<int>(expected.size());
            expected.resize(static_cast<std::size_t>(std::max(d, n)), 0.0f);
            MDelayLines_Stretch_Float_Default(expected.data(), d, n);
            expected.resize(static_cast<std::size_t>(n));
            // Storage does not depend on what the samples hold: a line with
            // the same lengths and a sounding history is the reference.
            MDelay<float> reference;
            Prepare(reference, c);
            std::vector<float> y = Signal(c.fed, 7);
            reference.ProcessSamples(y.data(), c.fed);
            const bool changed = line.SetCount(c.request);
            reference.SetCount(c.request);

            EXPECT_EQ(changed, n != d);
            EXPECT_EQ(n, line.GetDelayLength());
            const std::vector<float> content = Content(line);
            ASSERT_EQ(expected.size(), content.size());
            EXPECT_EQ(0, std::memcmp(expected.data(), content.data(), expected.size() * sizeof(float)));
            if (changed)
            {
                EXPECT_EQ(0, line.GetPosition());
            }
            EXPECT_EQ(reference.GetSamples().GetCount(), line.GetSamples().GetCount());
            EXPECT_EQ(reference.GetSamples().GetCapacity(), line.GetSamples().GetCapacity());

            // The next samples leave the ring in that order, then the input.
            const std::vector<float> after = Signal(n + 40, 9);
            std::vector<float> out = after;
            line.ProcessSamples(out.data(), n + 40);
            EXPECT_EQ(0, std::memcmp(expected.data(), out.data(), expected.size() * sizeof(float)));
            EXPECT_EQ(0, std::memcmp(after.data(), out.data() + n, 40 * sizeof(float)));
        }
}

// SetCountKeepingPosition holds what the portable stretch of the oldest-first
// content gives, as SetCount does, and plays on from it alike; while the
// oldest sample lies within the first eighth of the ring and the storage
// holds the new length and the samples before it once more, it stretches
// where the ring lies (the position stays, nothing is allocated), elsewhere
// it is SetCount itself (the ring turned to index 0). Lengths grow by a
// little and by much, shrink, stay; the position lies at 0, near 0, at the
// eighth, past it and at or past the new length.
TEST(Delay, SetCountKeepingPositionStretchesAsSetCount)
{
    struct Case
    {
        int length;
        int capacity; // the storage reserved first (0: as the length asks)
        int fed;
        int request;
        bool inPlace; // the ring keeps its position
    };
    const Case cases[] = {
        {6000, 16384, 6032, 6010, true},   // grows by a little, 32 samples after the turn
        {6000, 16384, 6750, 6001, true},   // grows by one, the position at the eighth
        {6000, 16384, 6751, 6001, false},  // past the eighth: SetCount
        {6000, 16384, 6032, 12000, true},  // doubles
        {6000, 16384, 6700, 5990, true},   // shrinks by a little
        {6000, 16384, 6032, 40, true},     // shrinks to little above the position
        {6000, 16384, 6032, 32, false},    // to the position itself: SetCount
        {6000, 0, 6032, 8190, false},      // no room in its 8192 for 32 more: SetCount
        {6000, 16384, 12000, 6100, false}, // position 0: SetCount
        {6000, 16384, 6777, 6000, false},  // unchanged
        {64, 512, 70, 300, true},          // a short ring grown past the groups
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "length " << c.length << " fed " << c.fed << " to " << c.request);
        MDelay<float> line, reference;
        for (MDelay<float>* l : {&line, &reference})
        {
            if (c.capacity > 0)
                l->Reserve(c.capacity);
            l->SetCountZeroIfChanged(c.length);
            std::vector<float> x = Signal(c.fed, 5);
            l->ProcessSamples(x.data(), c.fed);
        }
        const int position = line.GetPosition();
        const float* const storage = line.GetSamples().GetData();
        const int capacity = line.GetSamples().GetCapacity();

        // The portable stretch by hand, of the content oldest first.
        const int n = c.request;
        std::vector<float> expected = Content(line);
        const int d = static_cast<int>(expected.size());
        expected.resize(static_cast<std::size_t>(std::max(d, n)), 0.0f);
        MDelayLines_Stretch_Float_Default(expected.data(), d, n);
        expected.resize(static_cast<std::size_t>(n));

        const bool changed = line.SetCountKeepingPosition(n);
        EXPECT_EQ(reference.SetCount(n), changed);
        EXPECT_EQ(n, line.GetDelayLength());
        EXPECT_EQ(c.inPlace ? position : reference.GetPosition(), line.GetPosition());
        if (c.inPlace)
        {
            EXPECT_EQ(storage, line.GetSamples().GetData());
            EXPECT_EQ(capacity, line.GetSamples().GetCapacity());
        }
        const std::vector<float> content = Content(line);
        ASSERT_EQ(expected.size(), content.size());
        EXPECT_EQ(0, std::memcmp(expected.data(), content.data(), expected.size() * sizeof(float)));

        // Both play the history, then the input, alike.
        const std::vector<float> after = Signal(n + 40, 9);
        std::vector<float> out = after, referenceOut = after;
        line.ProcessSamples(out.data(), n + 40);
        reference.ProcessSamples(referenceOut.data(), n + 40);
        EXPECT_EQ(0, std::memcmp(referenceOut.data(), out.data(), out.size() * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(expected.data(), out.data(), expected.size() * sizeof(float)));
    }
}

TEST(Delay, ShrinkingKeepsStorageBelowTheLimit)
{
    MDelay<float> line;
    line.SetCountZeroIfChanged(100000);
    const float* storage = line.GetSamples().GetData();
    EXPECT_TRUE(line.SetCount(1000));
    EXPECT_EQ(storage, line.GetSamples().GetData());
    EXPECT_EQ(100000, line.GetSamples().GetCount());
    EXPECT_TRUE(line.SetCount(20000));
    EXPECT_EQ(storage, line.GetSamples().GetData());

    MDelay<float> large;
    large.SetCountZeroIfChanged(3000000);
    EXPECT_TRUE(large.SetCount(1300000));
    EXPECT_EQ(1300000, large.GetSamples().GetCount());
    EXPECT_EQ(2097152, large.GetSamples().GetCapacity());

    // The zero-clearing setter releases memory when it shrinks.
    MDelay<float> cleared;
    cleared.SetCountZeroIfChanged(5000);
    cleared.SetCountZeroIfChanged(10);
    EXPECT_EQ(16, cleared.GetSamples().GetCapacity());
}

TEST(Delay, EnsureBeginningChangesNoOutput)
{
    const std::vector<float> x = Signal(700, 3);
    MDelay<float> a, b;
    a.SetCountZeroIfChanged(90);
    b.SetCountZeroIfChanged(90);
    std::vector<float> ya(x.begin(), x.begin() + 250), yb = ya;
    a.ProcessSamples(ya.data(), 250);
    b.ProcessSamples(yb.data(), 250);
    ASSERT_NE(0, b.GetPosition());
    const std::vector<float> before = Content(b);
    b.EnsureBeginning();
    EXPECT_EQ(0, b.GetPosition());
    EXPECT_EQ(before, std::vector<float>(b.GetSamples().GetData(), b.GetSamples().GetData() + 90));
    std::vector<float> ra(x.begin() + 250, x.end()), rb = ra;
    a.ProcessSamples(ra.data(), static_cast<int>(ra.size()));
    b.ProcessSamples(rb.data(), static_cast<int>(rb.size()));
    EXPECT_EQ(ra, rb);
}

// Reads wrap around the ring for every offset and count, scaled or added; a
// line without a length reads as silence.
TEST(Delay, GetSamplesAndMultiplyWrapsEveryOffset)
{
    MDelay<float> line;
    line.SetCountZeroIfChanged(10);
    std::vector<float> x(17);
    for (int i = 0; i < 17; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(i + 1); // ring holds 8..17, oldest 8
    line.ProcessSamples(x.data(), 17);
    ASSERT_EQ(7, line.GetPosition());
    struct Case
    {
        int offset;
        std::vector<float> expected; // before the gain of 2
    };
    const Case cases[] = {{0, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
                          {9, {17}},
                          {8, {16, 17, 8, 9, 10}},
                          {10, {8, 9, 10}},
                          {-1, {17, 8}},
                          {-27, {11, 12, 13, 14}},
                          {-2147483647, {11, 12}},
                          {2147483647, {15, 16, 17}},
                          {3, {11, 12, 13, 14, 15, 16, 17, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 8, 9}}};
    for (const Case& c : cases)
    {
        const int count = static_cast<int>(c.expected.size());
        std::vector<float> out(c.expected.size(), -1.0f);
        line.GetSamplesAndMultiply(c.offset, out.data(), count, 2.0f, 0);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(2.0f * c.expected[static_cast<size_t>(i)], out[static_cast<size_t>(i)]) << c.offset << " " << i;
        std::vector<float> sum(c.expected.size(), 1.0f);
        line.GetSamplesAndMultiply(c.offset, sum.data(), count, 0.5f, 1);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(1.0f + 0.5f * c.expected[static_cast<size_t>(i)], sum[static_cast<size_t>(i)]) << c.offset;
    }

    MDelay<float> empty;
    std::vector<float> out(4, 3.0f);
    empty.GetSamplesAndMultiply(5, out.data(), 4, 1.0f, 1);
    EXPECT_EQ(std::vector<float>(4, 3.0f), out);
    empty.GetSamplesAndMultiply(-5, out.data(), 4, 1.0f, 0);
    EXPECT_EQ(std::vector<float>(4, 0.0f), out);
}

// A line grows within its storage's capacity without a new block, and its
// ring turns in place when no room is left for a copy.
TEST(Delay, ReservedStorageHoldsLongerLengthsAndTheRingTurnsInPlace)
{
    MDelay<float> line;
    line.Reserve(3000);
    EXPECT_TRUE(line.CanHold(4096));
    EXPECT_FALSE(line.CanHold(4097));
    EXPECT_EQ(line.GetHoldableLength(), 4096);
    float const* const storage = line.GetSamples().GetData();
    line.SetCountZeroIfChanged(1000);
    const std::vector<float> x = Signal(1700, 9);
    std::vector<float> y(x);
    line.ProcessSamples(y.data(), 1700);
    ASSERT_NE(0, line.GetPosition());
    // A copy of the same line, grown in storage it always had enough of.
    MDelay<float> reference = line;
    reference.GetSamples().AllocateSpecific(16384);
    line.SetCount(4000);
    reference.SetCount(4000);
    EXPECT_EQ(storage, line.GetSamples().GetData()) << "grown within its capacity";
    EXPECT_EQ(Content(reference), Content(line));
}

// Storage made elsewhere takes the ring over: the same output follows, and
// the old storage comes back to its owner.
TEST(Delay, ExchangedStorageKeepsTheRing)
{
    const std::vector<float> x = Signal(3000, 5);
    MDelay<float> a, b;
    a.SetCountZeroIfChanged(333);
    b.SetCountZeroIfChanged(333);
    std::vector<float> ya(x.begin(), x.begin() + 500), yb = ya;
    a.ProcessSamples(ya.data(), 500);
    b.ProcessSamples(yb.data(), 500);
    MStaticList<float, 0> bigger;
    bigger.SetCountZeroIfChanged(1024);
    float const* const given = bigger.GetData();
    float const* const own = b.GetSamples().GetData();
    b.ExchangeStorage(bigger);
    EXPECT_EQ(given, b.GetSamples().GetData());
    EXPECT_EQ(own, bigger.GetData());
    EXPECT_TRUE(b.CanHold(1024));
    std::vector<float> ra(x.begin() + 500, x.end()), rb = ra;
    a.ProcessSamples(ra.data(), static_cast<int>(ra.size()));
    b.ProcessSamples(rb.data(), static_cast<int>(rb.size()));
    EXPECT_EQ(ra, rb);
    // Storage shorter than the ring is refused.
    MStaticList<float, 0> small;
    small.SetCountZeroIfChanged(100);
    b.ExchangeStorage(small);
    EXPECT_EQ(given, b.GetSamples().GetData());
}

// UpdateChunk is ReadChunk, the computation and WriteChunk in one pass: over
// chunks that wrap, start at the ring's start and span the whole length, each
// step sees the samples ReadChunk gives, with its index, and the line then
// delivers what WriteChunk leaves.
TEST(Delay, UpdateChunkIsReadComputeAndWrite)
{
    MDelay<float> copied, inPlace;
    const std::vector<float> x = Signal(7, 5);
    for (MDelay<float>* line : {&copied, &inPlace})
    {
        line->SetCountZeroIfChanged(7);
        std::vector<float> first(x.begin(), x.begin() + 3);
        line->ProcessSamples(first.data(), 3);
    }
    float counter = 0.0f;
    for (int m : {1, 3, 7, 5, 2, 7, 6, 4})
    {
        auto step = [&](int i, float v)
        {
            return 0.5f * v + static_cast<float>(i) + counter;
        };
        std::vector<float> read(static_cast<size_t>(m)), written(static_cast<size_t>(m));
        copied.ReadChunk(read.data(), m);
        for (int i = 0; i < m; ++i)
            written[static_cast<size_t>(i)] = step(i, read[static_cast<size_t>(i)]);
        copied.WriteChunk(written.data(), m);
        std::vector<float> seen;
        inPlace.UpdateChunk(m,
                            [&](int i, float v)
                            {
                                EXPECT_EQ(static_cast<int>(seen.size()), i);
                                seen.push_back(v);
                                return step(i, v);
                            });
        EXPECT_EQ(read, seen) << "chunk of " << m;
        EXPECT_EQ(Content(copied), Content(inPlace)) << "chunk of " << m;
        counter += 1.0f;
    }
}
