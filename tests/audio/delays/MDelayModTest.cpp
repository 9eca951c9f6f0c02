#include "delays/MDelayMod.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// The whole input history, read at any (fractional) time by linear
// interpolation: the continuous signal a gliding delay samples.
struct History
{
    std::vector<double> x;

    double At(double t) const
    {
        if (t < 0.0)
            return 0.0;
        const size_t i = static_cast<size_t>(t);
        const double a = i < x.size() ? x[i] : 0.0;
        const double b = i + 1 < x.size() ? x[i + 1] : 0.0;
        return a + (t - static_cast<double>(i)) * (b - a);
    }
};

using AudioTest::Signal;

// Feeds x in blocks, recording the input history and the output.
std::vector<float> Feed(MDelayMod<float>& line, History& history, const std::vector<float>& x, int block)
{
    std::vector<float> y(x);
    for (size_t at = 0; at < y.size(); at += static_cast<size_t>(block))
    {
        const int n = std::min<int>(block, static_cast<int>(y.size() - at));
        line.ProcessSamples(y.data() + at, n);
    }
    for (float v : x)
        history.x.push_back(v);
    return y;
}
} // namespace

TEST(DelayMod, FirstLengthDelaysExactlyOverAnyBlocks)
{
    for (int d : {1, 3, 15, 16, 100, 128, 129, 1000})
        for (int block : {1, 15, 16, 17, 127, 128, 129, 1024})
        {
            MDelayMod<float> line;
            ASSERT_EQ(1, line.SetCount(d));
            EXPECT_EQ(0, line.SetCount(d));
            EXPECT_GT(line.GetRingSize(), d);
            History h;
            const std::vector<float> x = Signal(3000, static_cast<unsigned>(d));
            const std::vector<float> y = Feed(line, h, x, block);
            for (size_t n = 0; n < x.size(); ++n)
                ASSERT_EQ(n < static_cast<size_t>(d) ? 0.0f : x[n - static_cast<size_t>(d)], y[n])
                    << d << " " << block << " " << n;
        }
}

// A change of length glides: over the next a output samples the read point
// covers the old delay's worth of history, so the delay moves linearly from
// the old value to a; afterwards it is a exactly. Growing beyond the ring,
// with the write point wrapped before the read point, keeps the history.
TEST(DelayMod, LengthChangesGlideOverTheNewLength)
{
    struct Case
    {
        int from, to, warmUp, block;
    };
    const Case cases[] = {{100, 200, 500, 64}, {200, 100, 700, 33},  {100, 300, 250, 128},
                          {100, 300, 270, 1},  {50, 1000, 333, 100}, {1000, 7, 1500, 16}};
    for (const Case& c : cases)
    {
        MDelayMod<float> line;
        line.SetCount(c.from);
        History h;
        Feed(line, h, Signal(c.warmUp, 1), c.block);
        const double writtenBefore = static_cast<double>(h.x.size());
        ASSERT_EQ(1, line.SetCount(c.to));
        EXPECT_DOUBLE_EQ(static_cast<double>(c.from) / c.to, line.GetGlideIncrement());
        EXPECT_EQ(c.to, line.GetGlideRemaining());

        const std::vector<float> x = Signal(c.to + 2000, 2);
        const std::vector<float> y = Feed(line, h, x, c.block);
        const double step = static_cast<double>(c.from) / c.to;
        for (int k = 0; k < c.to; ++k)
        {
            const double t = writtenBefore - c.from + k * step;
            ASSERT_NEAR(h.At(t), y[static_cast<size_t>(k)], 1e-5) << c.from << " -> " << c.to << " at " << k;
        }
        for (size_t k = static_cast<size_t>(c.to); k < x.size(); ++k)
            ASSERT_EQ(x[k - static_cast<size_t>(c.to)], y[k]) << c.from << " -> " << c.to << " at " << k;
        EXPECT_EQ(0, line.GetGlideRemaining());
    }
}

// Delays of two samples or less jump at once, the whole ring holding the last
// sample written.
TEST(DelayMod, ShortDelaysJumpAndFillTheRing)
{
    MDelayMod<float> line;
    line.SetCount(2);
    std::vector<float> x = {0.25f, 0.5f, -0.75f};
    line.ProcessSamples(x.data(), 3);
    ASSERT_EQ(1, line.SetCount(5));
    EXPECT_EQ(0, line.GetGlideRemaining());
    for (int i = 0; i < line.GetRingSize(); ++i)
        EXPECT_EQ(-0.75f, line.GetRing()[i]);
    std::vector<float> y = {1, 2, 3, 4, 5, 6, 7};
    line.ProcessSamples(y.data(), 7);
    EXPECT_EQ((std::vector<float>{-0.75f, -0.75f, -0.75f, -0.75f, -0.75f, 1, 2}), y);

    // With the write point just wrapped to 0 the last sample is the ring's end.
    MDelayMod<float> wrapped;
    wrapped.SetCount(1); // ring of 2
    std::vector<float> z = {3.0f, 4.0f, 6.0f};
    wrapped.ProcessSamples(z.data(), 3);
    ASSERT_EQ(0, wrapped.GetWritePosition());
    wrapped.SetCount(2);
    for (int i = 0; i < wrapped.GetRingSize(); ++i)
        EXPECT_EQ(6.0f, wrapped.GetRing()[i]);
}

TEST(DelayMod, ZeroLengthPassesSignalsThrough)
{
    MDelayMod<float> fresh;
    std::vector<float> x = Signal(50, 4), y = x;
    fresh.ProcessSamples(y.data(), 50);
    EXPECT_EQ(x, y);

    MDelayMod<float> line;
    line.SetCount(10);
    line.ProcessSamples(y.data(), 50);
    EXPECT_EQ(1, line.SetCount(0));
    EXPECT_EQ(0, line.GetLength());
    y = x;
    line.ProcessSamples(y.data(), 50);
    EXPECT_EQ(x, y);
    // Set up again from silence.
    line.SetCount(4);
    y = {1, 2, 3, 4, 5};
    line.ProcessSamples(y.data(), 5);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 1}), y);
}

TEST(DelayMod, PendingResetDiscardsARunningGlide)
{
    MDelayMod<float> line;
    line.SetCount(100);
    std::vector<float> x = Signal(300, 5);
    line.ProcessSamples(x.data(), 300);
    line.SetCount(150);
    ASSERT_GT(line.GetGlideRemaining(), 0);
    line.resetPending = true;
    EXPECT_EQ(1, line.SetCount(150));
    EXPECT_FALSE(line.resetPending);
    EXPECT_EQ(0, line.GetGlideRemaining());
    std::vector<float> y(160, 1.0f);
    line.ProcessSamples(y.data(), 160);
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(0.0f, y[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(1.0f, y[150]);

    // Without a glide the pending reset only clears itself.
    MDelayMod<float> idle;
    idle.SetCount(10);
    idle.resetPending = true;
    EXPECT_EQ(0, idle.SetCount(10));
    EXPECT_FALSE(idle.resetPending);
}

// Rotating the ring keeps what the line will output.
TEST(DelayMod, EnsureWriteAfterReadKeepsTheOutput)
{
    MDelayMod<float> a, b;
    a.SetCount(100);
    b.SetCount(100);
    std::vector<float> x = Signal(50, 6), xa = x, xb = x;
    a.ProcessSamples(xa.data(), 50);
    b.ProcessSamples(xb.data(), 50);
    ASSERT_LT(b.GetWritePosition(), b.GetReadPosition());
    b.EnsureWriteAfterRead(b.GetReadPosition());
    EXPECT_EQ(0, b.GetReadPosition());
    EXPECT_EQ(100, b.GetWritePosition());
    std::vector<float> y = Signal(400, 7), ya = y, yb = y;
    a.ProcessSamples(ya.data(), 400);
    b.ProcessSamples(yb.data(), 400);
    EXPECT_EQ(ya, yb);
}

namespace MDelayModTestFile
{
// A line reserved for a length glides up and down to any length within it
// without a new block (the storage's address and capacity stay), and says
// where its storage ends.
TEST(DelayMod, ReservedStorageHoldsEveryGlideWithinIt)
{
    MDelayMod<float> line;
    EXPECT_TRUE(line.CanHold(0));
    EXPECT_FALSE(line.CanHold(1));
    EXPECT_EQ(line.GetHoldableLength(), 0);
    line.Reserve(1000);
    EXPECT_TRUE(line.CanHold(1000));
    EXPECT_FALSE(line.CanHold(line.GetHoldableLength() + 1));
    EXPECT_GE(line.GetHoldableLength(), 1000);
    EXPECT_LT(line.GetHoldableLength(), 2000);
    EXPECT_EQ(line.GetRing().GetCount(), 0);
    float const* storage = line.GetRing().GetData();
    int const capacity = line.GetRing().GetCapacity();
    std::mt19937 random(5);
    std::vector<float> block(64);
    for (int step = 0; step < 200; ++step)
    {
        line.SetCount(1 + static_cast<int>(random() % static_cast<unsigned>(line.GetHoldableLength())));
        for (float& x : block)
            x = static_cast<float>(random() % 1000) / 1000.0f;
        line.ProcessSamples(block.data(), 64);
    }
    EXPECT_EQ(line.GetRing().GetData(), storage);
    EXPECT_EQ(line.GetRing().GetCapacity(), capacity);
}
} // namespace MDelayModTestFile

namespace MDelayModTestFile
{
// A settled line delays by exactly its length over blocks of every length
// (one sample, short, a vector's, longer than the line and its ring), at
// every alignment of the block, with the ring's end passed at every place
// within a block: lines far shorter than their ring, and lines whose writes
// run up to their reads across the ring's end (length just below the ring).
// Against a plain delay of the whole history.
TEST(DelayMod, SettledLineDelaysExactlyOverBlocksOfAnyLengthAndAlignment)
{
    constexpr int blocks[] = {0, 1, 3, 7, 8, 31, 32, 33, 255, 1024, 4097};
    for (int d : {16, 17, 100, 127, 600, 1000, 1020, 3000})
        for (int offset = 0; offset < 8; ++offset)
        {
            MDelayMod<float> line;
            line.SetCount(d);
            const std::vector<float> x = Signal(3 * 4097, static_cast<unsigned>(d * 8 + offset));
            std::vector<float> storage(4097 + 8);
            size_t at = 0;
            // Each round starts the blocks a few samples further on, so the
            // ring's end falls at other places in them.
            for (int round = 0; at < x.size(); ++round)
                for (int b = 0; b < static_cast<int>(std::size(blocks)) && at < x.size(); ++b)
                {
                    const int n =
                        std::min<int>(blocks[(b + round) % std::size(blocks)], static_cast<int>(x.size() - at));
                    float* const block = storage.data() + offset;
                    std::copy(x.begin() + static_cast<std::ptrdiff_t>(at),
                              x.begin() + static_cast<std::ptrdiff_t>(at) + n, block);
                    line.ProcessSamplesNonInterpolated(block, n);
                    for (int i = 0; i < n; ++i)
                    {
                        const size_t t = at + static_cast<size_t>(i);
                        ASSERT_EQ(t < static_cast<size_t>(d) ? 0.0f : x[t - static_cast<size_t>(d)], block[i])
                            << "length " << d << " offset " << offset << " block " << n << " sample " << t;
                    }
                    at += static_cast<size_t>(n);
                }
        }
}
} // namespace MDelayModTestFile
