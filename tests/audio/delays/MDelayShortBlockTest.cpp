#include "delays/MDelayShortBlock.h"
#include "AudioTestSupport.h"
#include "MDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
using AudioTest::Signal;

using MDelayTest::Content;

bool SameBits(const float* a, const float* b, int count)
{
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(float)) == 0;
}
} // namespace

// Two lines of one length take the same signal in the same blocks, one
// through the line's own calls, the other through the short block where it
// takes the block (the line's calls elsewhere, as its callers do): every
// block's output, the ring and its position stay the same bit for bit, in
// place and from input to output, across the ring's end, and the delayed
// signal is the input one length earlier. The signal carries both zeros, a
// NaN and denormals, which a move must keep as they are.
TEST(DelayShortBlock, MovesTheSamplesTheLineMoves)
{
    const int lengths[] = {2, 17, 32, 33, 63, 64, 65, 100, 1000};
    const std::vector<std::vector<int>> splits = {{32}, {1}, {63, 64, 65, 1}, {5, 31, 64, 2, 17, 40}, {128, 32, 3}};
    for (int length : lengths)
    {
        int taken = 0;
        for (const std::vector<int>& split : splits)
            for (int form = 0; form < 3; ++form) // in place, in to out, alternating
            {
                std::vector<float> x = Signal(3000, static_cast<unsigned>(length * 7 + form));
                x[5] = -0.0f;
                x[6] = std::numeric_limits<float>::quiet_NaN();
                x[7] = std::numeric_limits<float>::denorm_min();
                MDelay<float> reference;
                MDelay<float> line;
                ASSERT_TRUE(reference.SetCountZeroIfChanged(length));
                ASSERT_TRUE(line.SetCountZeroIfChanged(length));
                std::vector<float> expected(x.size());
                std::vector<float> got(x.size());
                size_t at = 0;
                for (size_t b = 0; at < x.size(); ++b)
                {
                    const int n = std::min<int>(split[b % split.size()], static_cast<int>(x.size() - at));
                    const bool inPlace = form == 0 || (form == 2 && b % 2 == 0);
                    float* const e = expected.data() + at;
                    float* const g = got.data() + at;
                    const float* const in = x.data() + at;
                    if (inPlace)
                    {
                        std::memcpy(e, in, static_cast<size_t>(n) * sizeof(float));
                        std::memcpy(g, in, static_cast<size_t>(n) * sizeof(float));
                        reference.ProcessSamples(e, n);
                        if (MDelayShortBlock::Process(line, g, g, n))
                            ++taken;
                        else
                            line.ProcessSamples(g, n);
                    }
                    else
                    {
                        reference.ProcessSamples(in, e, n);
                        if (MDelayShortBlock::Process(line, in, g, n))
                            ++taken;
                        else
                            line.ProcessSamples(in, g, n);
                    }
                    ASSERT_TRUE(SameBits(e, g, n))
                        << "length " << length << " split " << split[0] << " form " << form << " block at " << at;
                    ASSERT_EQ(reference.GetPosition(), line.GetPosition()) << "length " << length << " at " << at;
                    at += static_cast<size_t>(n);
                }
                const std::vector<float> a = Content(reference);
                const std::vector<float> c = Content(line);
                EXPECT_TRUE(SameBits(a.data(), c.data(), length)) << "length " << length;
                for (size_t i = static_cast<size_t>(length); i < x.size(); ++i)
                    ASSERT_TRUE(SameBits(&x[i - static_cast<size_t>(length)], &got[i], 1))
                        << "length " << length << " at " << i;
            }
        // Some of the blocks shorter than the line take the short way.
        EXPECT_GT(taken, 0) << "length " << length;
    }
}

// The blocks the short way leaves to the line, untouched: a bypassed line, no
// samples, a block as long as the line or longer, or one longer than the
// longest short block.
TEST(DelayShortBlock, LeavesOtherBlocksToTheLine)
{
    struct Case
    {
        int request;
        int count;
    };
    const Case cases[] = {{0, 8},
                          {-3, 8},
                          {100, 0},
                          {8, 8},
                          {8, 9},
                          {1, 1},
                          {MDelayShortBlock::Longest + 10, MDelayShortBlock::Longest + 1}};
    for (const Case& c : cases)
    {
        MDelay<float> line;
        line.SetCountZeroIfChanged(c.request);
        line.SetPosition(line.GetDelayLength() - 1);
        std::vector<float> block = Signal(80, 3);
        const std::vector<float> before = block;
        const std::vector<float> ring = Content(line);
        EXPECT_FALSE(MDelayShortBlock::Process(line, block.data(), block.data(), c.count))
            << "request " << c.request << " count " << c.count;
        EXPECT_EQ(before, block);
        EXPECT_EQ(ring, Content(line));
        EXPECT_EQ(line.GetDelayLength() - 1, line.GetPosition());
    }
}
