/*
 * Checks the running mean of the last L values that MRMS keeps in a ring with a running sum.
 * Expected values are worked out independently, by closed form, by adding up a plain deque or by
 * direct interpolation, and compared with the outputs. Several tests also read ring, position, sum
 * and scale directly, so they pin the internal layout as well as the results. Two helpers supply
 * repeatable non-negative input and unroll the ring into time order.
 */
#include "delays/MRMS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace
{
std::vector<float> Powers(int n, unsigned seed)
{
    // The fixed seed repeats the data from run to run, but the distribution's exact values depend
    // on the standard library, so tests must not hard-code them.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 2.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = value(random) * value(random);
    return x;
}

// The oldest-first history held by the window, read from its ring.
std::vector<float> History(const MRMS& rms)
{
    // position is both the next slot to write and the oldest value. With length 10 and position 3
    // the slots are read as 3..9, then 0..2. An empty window skips the loop, so the modulo never
    // divides by zero.
    std::vector<float> h;
    const int n = rms.GetWindowLength();
    for (int i = 0; i < n; ++i)
        h.push_back(rms.ring[(rms.position + i) % n]);
    return h;
}
} // namespace

TEST(RMS, WindowLengthIsWholeSamplesAndAtLeastOne)
{
    struct Case
    {
        double samples;
        int length;
    };
    // Fractions are cut, not rounded (3.9 gives 3), and anything below one, negative or NaN ends
    // up as 1, which keeps scale finite.
    const Case cases[] = {{0.4, 1}, {3.9, 3}, {0.0, 1},         {-7.0, 1},
                          {8.0, 8}, {9.5, 9}, {17640.0, 17640}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const Case& c : cases)
    {
        MRMS rms;
        rms.SetWindowSize(c.samples);
        EXPECT_EQ(c.length, rms.GetWindowLength()) << c.samples;
        EXPECT_DOUBLE_EQ(1.0 / c.length, rms.scale) << c.samples;
    }

    // The same length again keeps the running state.
    MRMS rms;
    rms.SetWindowSize(4);
    // Three values in a window of four leave position at 3, not wrapped to 0, so a restart by the
    // second sizing call would show. 4.7 is cut to 4, the length already set.
    const float v[3] = {1.0f, 2.0f, 3.0f};
    rms.WriteSamplesLinear(v, 3);
    rms.SetWindowSize(4.7);
    EXPECT_EQ(3, rms.position);
    EXPECT_EQ(6.0, rms.sum);
    rms.Reset();
    EXPECT_EQ(4, rms.GetWindowLength());
    EXPECT_EQ(0.0, rms.sum);
    EXPECT_EQ(std::vector<float>(4, 0.0f), History(rms));
}

// A constant c reaches c after one window length and stays; after the input
// stops the output never goes below zero.
TEST(RMS, ConstantInputReachesItsLevelAfterOneWindow)
{
    // 8 and 9 lie on either side of the room held inside the object; 1 is the smallest window.
    for (int length : {1, 5, 8, 9, 441})
    {
        MRMS rms;
        rms.SetWindowSize(length);
        std::vector<float> in(static_cast<size_t>(3 * length), 0.3f), out(in.size());
        rms.ProcessSamplesLinear(in.data(), out.data(), static_cast<int>(in.size()));
        for (int i = 0; i < 3 * length; ++i)
        {
            // Until the window fills, its initial zeros still count: with length 5, the second
            // output is 0.3 * 2 / 5 = 0.12.
            const float want = 0.3f * static_cast<float>(std::min(i + 1, length)) / static_cast<float>(length);
            ASSERT_NEAR(want, out[static_cast<size_t>(i)], 1e-6f) << length << " " << i;
        }
        // The silence outlasts the window by x.size() samples, so every non-zero value has left by
        // the end and only rounding residue may remain in the sum. Both calls below also use one
        // buffer as input and output.
        std::vector<float> x = Powers(2 * length + 50, 9), silence(x.size() + static_cast<size_t>(length), 0.0f);
        rms.ProcessSamplesLinear(x.data(), x.data(), static_cast<int>(x.size()));
        rms.ProcessSamplesLinear(silence.data(), silence.data(), static_cast<int>(silence.size()));
        for (float v : silence)
            ASSERT_GE(v, 0.0f);
        EXPECT_LT(silence.back(), 1e-6f);
    }
}

// Pushes in blocks shorter and longer than the window, with and without
// output, against the mean of the last L values.
TEST(RMS, MeanFollowsTheLastWindowOfValues)
{
    const int length = 37;
    MRMS rms;
    rms.SetWindowSize(length);
    // Starts with L zeros like the fresh window, so early means are divided by the full 37 too.
    std::deque<double> window(static_cast<size_t>(length), 0.0);
    std::vector<float> x = Powers(5000, 3);
    // Sizes 36, 37 and 38 surround the window length. Eight sizes against a period of three for
    // the output choice means each size runs both ways within 24 blocks.
    const int blocks[] = {1, 5, 36, 37, 38, 100, 7, 64};
    size_t at = 0;
    for (int b = 0; at < x.size(); ++b)
    {
        // The last block is cut to what is left: after 17 rounds of 288 samples and four more
        // blocks, 25 remain for the block of 38.
        const int n = std::min<int>(blocks[b % 8], static_cast<int>(x.size() - at));
        std::vector<float> out(static_cast<size_t>(n));
        if (b % 3 == 0)
            rms.ProcessSamplesLinear(x.data() + at, out.data(), n);
        else
            rms.WriteSamplesLinear(x.data() + at, n);
        for (int i = 0; i < n; ++i)
        {
            window.pop_front();
            window.push_back(x[at + static_cast<size_t>(i)]);
            if (b % 3 == 0)
            {
                double mean = 0;
                for (double v : window)
                    mean += v;
                ASSERT_NEAR(mean / length, out[static_cast<size_t>(i)], 1e-5) << at + static_cast<size_t>(i);
            }
        }
        at += static_cast<size_t>(n);
        double mean = 0;
        for (double v : window)
            mean += v;
        // Checked after both kinds of call, which is how blocks written without output are
        // verified.
        ASSERT_NEAR(mean / length, rms.GetMean(), 1e-5) << at;
    }
}

TEST(RMS, LongBlocksRestartTheWindowFromTheirEnd)
{
    MRMS rms;
    rms.SetWindowSize(6);
    const std::vector<float> x = Powers(20, 4);
    rms.WriteSamplesLinear(x.data(), 3);
    rms.WriteSamplesLinear(x.data(), 20);
    EXPECT_EQ(0, rms.position);
    // Added in float and oldest first, because the comparison is exact; summing in double or in
    // another order could differ in the last bits.
    float sum = 0.0f;
    for (int i = 14; i < 20; ++i)
        sum += x[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<double>(sum), rms.sum);
    EXPECT_EQ(std::vector<float>(x.begin() + 14, x.end()), History(rms));
}

// The history is stretched or squeezed in time: the new window reads the old
// oldest-first history at evenly spaced positions.
TEST(RMS, InterpolatedResizeKeepsTheHistory)
{
    // 9 and 11 are the nearest changes from 10, and 19 lands on exact half steps, since 9 / 18 =
    // 0.5.
    for (int to : {3, 9, 11, 19, 50})
        for (char keepNegative : {0, 1})
        {
            MRMS rms;
            rms.SetWindowSize(10);
            std::vector<float> x = {0.5f, -1.0f, 2.0f, 1.5f, -0.25f, 3.0f, 0.0f, 1.0f, 4.0f, -2.0f, 0.75f, 2.5f, 1.25f};
            rms.WriteSamplesLinear(x.data(), 5);
            rms.WriteSamplesLinear(x.data() + 5, 8); // position 3, oldest x[3]
            const std::vector<float> before = History(rms);
            ASSERT_EQ(std::vector<float>(x.begin() + 3, x.end()), before);
            rms.SetWindowSizeInterpolated(to, keepNegative);
            ASSERT_EQ(to, rms.GetWindowLength());
            EXPECT_EQ(0, rms.position);
            EXPECT_DOUBLE_EQ(1.0 / to, rms.scale);
            float sum = 0.0f;
            for (int i = 0; i < to; ++i)
            {
                // First and last values map onto each other: for 3 values t is 0, 4.5 and 9, and
                // the middle one is halfway between 1 and 4, so 2.5. Capping k at 8 keeps k + 1
                // inside the history; at t = 9 the fraction becomes 1 and picks the last value.
                const double t = static_cast<double>(i) * 9.0 / (to - 1);
                const int k = std::min(static_cast<int>(t), 8);
                double want = before[static_cast<size_t>(k)] +
                              (before[static_cast<size_t>(k) + 1] - before[static_cast<size_t>(k)]) * (t - k);
                // Negatives are clamped after interpolating, not before: halfway between 4 and -2
                // gives 1, whereas clamping the -2 first would give 2.
                if (!keepNegative && want < 0)
                    want = 0;
                EXPECT_NEAR(want, rms.ring[i], 1e-6) << to << " " << i;
                sum += rms.ring[i];
            }
            EXPECT_EQ(static_cast<double>(sum), rms.sum);
        }
}

// A window with reserved room changes its length up and down without its
// ring moving; the room is a power of two (8 values stay inside the object).
TEST(RMS, ReservedRoomServesEveryShorterWindowInPlace)
{
    MRMS rms;
    rms.SetWindowSize(3);
    rms.ReserveWindow(100.7);
    EXPECT_EQ(rms.ring.GetCapacity(), 128);
    EXPECT_EQ(rms.GetWindowLength(), 3);
    // Taken after reserving, since that call may move the storage; from here on the address must
    // hold for lengths up to 100.
    const float* ring = rms.ring.GetData();
    for (int to : {100, 1, 57, 8, 100, 2})
    {
        rms.SetWindowSizeInterpolated(to, 0);
        EXPECT_EQ(to, rms.GetWindowLength());
        EXPECT_EQ(ring, rms.ring.GetData()) << to;
        EXPECT_EQ(128, rms.ring.GetCapacity()) << to;
    }
    // Less room than the ring has changes nothing.
    rms.ReserveWindow(20);
    EXPECT_EQ(128, rms.ring.GetCapacity());
    MRMS small;
    // A request that fits inside the object reports 6, not a rounded power of two, and reserving
    // alone does not open a window.
    small.ReserveWindow(6);
    EXPECT_EQ(6, small.ring.GetCapacity());
    EXPECT_EQ(0, small.GetWindowLength());
}

TEST(RMS, ClearedWindowReadsSilence)
{
    MRMS rms;
    rms.SetWindowSize(100);
    // Filling out with 7 proves that processing without a window writes zeros rather than leaving
    // the buffer untouched.
    std::vector<float> x = Powers(50, 5), out(50, 7.0f);
    rms.WriteSamplesLinear(x.data(), 50);
    rms.Clear();
    EXPECT_EQ(0, rms.GetWindowLength());
    EXPECT_EQ(0.0, rms.sum);
    rms.ProcessSamplesLinear(x.data(), out.data(), 50);
    EXPECT_EQ(std::vector<float>(50, 0.0f), out);
    rms.WriteSamplesLinear(x.data(), 50);
    EXPECT_EQ(0.0, rms.sum);
    // With no history to stretch, the new window starts from zeros; values written while it was
    // empty must not reappear.
    rms.SetWindowSizeInterpolated(4, 0);
    EXPECT_EQ(std::vector<float>(4, 0.0f), History(rms));
}
