// The ring of four-line steps (its lines are lists of pointers that it moves
// on, which the generic harness does not make): every build, called by its
// own name, against the same build's four-line step called network by
// network and against the portable build's ring, bit for bit, on rings of
// 1 to 17 networks, counts that leave every remainder of a group of 8, both
// matrices, written and added outputs, and rows of their own or chained as
// a ring's lines are (network b > 0 writing the rows network b - 1 read).
// Nothing outside the rows and out is written, and every pointer moves on
// by the count.

#include "kernels/MDelayLineKernels.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace WideFourLineRingTestFile
{
using Ring = void (*)(float*, const float*, float**, const float**, const float* const*, int, int, char, char);
using Step = void (*)(float*, float*, float*, float*, float*, const float*, const float*, const float*, const float*,
                      const float*, const float*, int, char, char);

// One whole vector of 16 floats, the widest store a 512-bit build makes, started exactly at the
// end of an array still lands inside its guard, so such an overrun is caught by GuardsOf instead
// of corrupting the heap.
constexpr int Guard = 16;
// Exactly representable and far outside the drawn samples of [-2, 2) and the special values, so a
// plain comparison tells an untouched element from a written one.
constexpr float Canary = -1234.5f;

// The buffers of one call: out, in, the rows read (4 per network), the rows
// written (4 per network, unused by the chained networks b > 0) and the
// coefficients, every array with a guard on either side.
struct Buffers
{
    std::vector<float> out, in;
    std::vector<std::vector<float>> s, d;
    // One array of 12 coefficients per network, while s and d hold four rows per network each.
    std::vector<std::vector<float>> k;

    // The address of element 0 behind the leading guard. It points into this vector's own storage,
    // so copying a Buffers calls for fresh pointers into the copy.
    static float* At(std::vector<float>& v) { return v.data() + Guard; }
};

// Returns n elements between two guards. Without fill the elements keep the canary too, so a row
// the kernel should have written but skipped stays recognisable.
std::vector<float> Guarded(int n, std::mt19937& random, bool fill)
{
    std::uniform_real_distribution<float> sample(-2.0f, 2.0f);
    // Both bounds are included, so 8 of the 41 outcomes take a special value, about one element in
    // five: p = 3 gives -1e-40f, while p = 8 and above draw a sample.
    std::uniform_int_distribution<int> pick(0, 40);
    static const float specials[] = {0.0f, -0.0f, 1e-40f, -1e-40f, INFINITY, -INFINITY, 3e38f, -3e38f};
    std::vector<float> v(static_cast<std::size_t>(n + 2 * Guard), Canary);
    if (fill)
        for (int i = 0; i < n; ++i)
        {
            const int p = pick(random);
            v[static_cast<std::size_t>(Guard + i)] = p < 8 ? specials[p] : sample(random);
        }
    return v;
}

// The pointer lists of the call on b's buffers.
struct Lists
{
    std::vector<float*> to;
    std::vector<const float*> from;
    std::vector<const float*> gains;
};

// Chained, network n > 0 writes where network n - 1 reads: for n = 2 and j = 1 the target is s[5]
// and the source s[9]. Only the first four rows of d are then used, and the rest must keep their
// canaries. The lists borrow b's storage, so b must outlive them and its vectors must not be
// resized.
Lists Point(Buffers& b, int blocks, bool chained)
{
    Lists l;
    for (int n = 0; n < blocks; ++n)
    {
        for (int j = 0; j < 4; ++j)
        {
            l.to.push_back(chained && n > 0 ? Buffers::At(b.s[static_cast<std::size_t>(4 * (n - 1) + j)])
                                            : Buffers::At(b.d[static_cast<std::size_t>(4 * n + j)]));
            l.from.push_back(Buffers::At(b.s[static_cast<std::size_t>(4 * n + j)]));
        }
        l.gains.push_back(Buffers::At(b.k[static_cast<std::size_t>(n)]));
    }
    return l;
}

// "" when both calls left the same bits everywhere (guards included).
std::string Differ(const Buffers& a, const Buffers& b)
{
    // Compares bytes, not values: a NaN then matches an identical NaN, which == would reject, and
    // +0 differs from -0, which == would accept.
    auto same = [](const std::vector<float>& x, const std::vector<float>& y)
    {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(float) * x.size()) == 0;
    };
    if (!same(a.out, b.out))
        return "out";
    // One index walks s and d of both arguments, so both must have the same number of rows, as
    // copies of one start have.
    for (std::size_t r = 0; r < a.s.size(); ++r)
    {
        if (!same(a.s[r], b.s[r]))
            return "read row " + std::to_string(r);
        if (!same(a.d[r], b.d[r]))
            return "written row " + std::to_string(r);
    }
    return "";
}

// Needed beside Differ, which stays silent when both calls write the same bits outside their
// arrays. n must be the count the arrays were made with: for n = 5 the guards are elements 0 to 15
// and 21 to 36.
std::string GuardsOf(const Buffers& b, int n)
{
    auto intact = [n](const std::vector<float>& v)
    {
        for (int g = 0; g < Guard; ++g)
            if (v[static_cast<std::size_t>(g)] != Canary || v[static_cast<std::size_t>(Guard + n + g)] != Canary)
                return false;
        return true;
    };
    if (!intact(b.out))
        return "wrote outside out";
    for (std::size_t r = 0; r < b.s.size(); ++r)
        if (!intact(b.s[r]) || !intact(b.d[r]))
            return "wrote outside row " + std::to_string(r);
    return "";
}
} // namespace WideFourLineRingTestFile

TEST(WideFourLineRing, EveryBuildIsItsStepNetworkByNetworkToTheBit)
{
    using namespace WideFourLineRingTestFile;
    // rings and steps are parallel: the same index must name the same build in both, and index 0
    // must stay the portable one, which serves as the reference below.
    std::vector<Ring> rings = {&MDelayLines_FourLineRing_Float_Default};
    std::vector<Step> steps = {&MDelayLines_FourLineStep_Float_Default};
    if (WideBuildUnavailable(WideBuild::AVX2).empty())
    {
        rings.insert(rings.end(), {&MDelayLines_FourLineRing_Float_AVX2, &MDelayLines_FourLineRing_Float_AVX512});
        steps.insert(steps.end(), {&MDelayLines_FourLineStep_Float_AVX2, &MDelayLines_FourLineStep_Float_AVX512});
    }
    std::vector<int> counts;
    for (int c = 1; c <= 67; ++c)
        counts.push_back(c);
    for (const int c : {127, 255, 256, 257, 1025})
        counts.push_back(c);
    // One generator runs through all the loops, so adding a count or reordering a loop changes the
    // data of every later case.
    std::mt19937 random(20261220u);
    std::uniform_real_distribution<float> gain(-1.0f, 1.0f);
    int failures = 0;
    for (const int blocks : {1, 2, 3, 8, 17})
        for (const int n : counts)
            for (const int dense : {0, 1})
                for (const int accumulate : {0, 1})
                    for (const bool chained : {false, true})
                    {
                        Buffers start;
                        // Filled even when the call overwrites it, so that added outputs have
                        // something to add to and a write mistaken for an addition shows.
                        start.out = Guarded(n, random, true);
                        start.in = Guarded(n, random, true);
                        for (int r = 0; r < 4 * blocks; ++r)
                        {
                            start.s.push_back(Guarded(n, random, true));
                            start.d.push_back(Guarded(n, random, false));
                        }
                        for (int b = 0; b < blocks; ++b)
                        {
                            // Finite coefficients: a NaN's sign and payload pass
                            // through whichever operand a build puts first.
                            std::vector<float> k = Guarded(12, random, false);
                            for (int i = 0; i < 12; ++i)
                                k[static_cast<std::size_t>(Guard + i)] = gain(random);
                            start.k.push_back(k);
                        }
                        // Reports a failure and returns whether to go on: the tenth makes it
                        // false, and the ASSERT_TRUE around the call ends the test.
                        auto fail = [&](std::size_t build, const std::string& why)
                        {
                            ADD_FAILURE() << "build " << build << ", " << blocks << " networks, count " << n
                                          << (dense ? ", dense" : ", sparse") << (accumulate ? ", added" : "")
                                          << (chained ? ", chained: " : ": ") << why;
                            return ++failures < 10;
                        };
                        // Run once per case on its own copy of start, then compared with every
                        // build, the portable one included.
                        Buffers portable = start;
                        {
                            Lists l = Point(portable, blocks, chained);
                            rings[0](Buffers::At(portable.out), Buffers::At(portable.in), l.to.data(), l.from.data(),
                                     l.gains.data(), blocks, n, static_cast<char>(dense),
                                     static_cast<char>(accumulate));
                        }
                        for (std::size_t build = 0; build < rings.size(); ++build)
                        {
                            Buffers ring = start, stepped = start;
                            Lists l = Point(ring, blocks, chained);
                            // The ring moves the entries of l themselves, so the starting
                            // addresses are kept for the check of the pointers.
                            const Lists before = l;
                            rings[build](Buffers::At(ring.out), Buffers::At(ring.in), l.to.data(), l.from.data(),
                                         l.gains.data(), blocks, n, static_cast<char>(dense),
                                         static_cast<char>(accumulate));
                            Lists m = Point(stepped, blocks, chained);
                            for (int b = 0; b < blocks; ++b)
                            {
                                float* const* to = m.to.data() + 4 * b;
                                const float* const* from = m.from.data() + 4 * b;
                                // The step adds one network at a time, so only the first may
                                // overwrite out: three networks with accumulate 0 pass 0, 1, 1.
                                // Ascending order matters when chained, since network b overwrites
                                // rows that network b - 1 must already have read.
                                steps[build](Buffers::At(stepped.out), to[0], to[1], to[2], to[3], from[0], from[1],
                                             from[2], from[3], Buffers::At(stepped.in), m.gains[b], n,
                                             static_cast<char>(dense), static_cast<char>(accumulate || b > 0));
                            }
                            std::string why = Differ(ring, stepped);
                            if (why.empty())
                                why = Differ(ring, portable);
                            if (why.empty())
                                why = GuardsOf(ring, n);
                            // Stops at the first wrong entry and is skipped when an earlier check
                            // has already given a reason.
                            for (std::size_t i = 0; why.empty() && i < l.to.size(); ++i)
                                if (l.to[i] != before.to[i] + n || l.from[i] != before.from[i] + n)
                                    why = "pointer " + std::to_string(i) + " not moved on by the count";
                            if (!why.empty())
                            {
                                ASSERT_TRUE(fail(build, why));
                            }
                        }
                    }
}

TEST(WideFourLineRing, NoCountOrNoNetworkTouchesNothing)
{
    using namespace WideFourLineRingTestFile;
    std::vector<Ring> rings = {&MDelayLines_FourLineRing_Float_Default};
    if (WideBuildUnavailable(WideBuild::AVX2).empty())
        rings.insert(rings.end(), {&MDelayLines_FourLineRing_Float_AVX2, &MDelayLines_FourLineRing_Float_AVX512});
    std::mt19937 random(7u);
    for (const Ring ring : rings)
        for (const auto& [blocks, n] : {std::pair{2, 0}, std::pair{2, -3}, std::pair{0, 40}, std::pair{-1, 40}})
        {
            Buffers start;
            start.out = Guarded(40, random, true);
            start.in = Guarded(40, random, true);
            for (int r = 0; r < 8; ++r)
            {
                start.s.push_back(Guarded(40, random, true));
                // Random here rather than canaries, since no row may change at all.
                start.d.push_back(Guarded(40, random, true));
            }
            for (int b = 0; b < 2; ++b)
                start.k.push_back(Guarded(12, random, true));
            Buffers after = start;
            // Always lists two networks, even when the call passes 0 or -1, so a ring that ignored
            // its network count would change real rows and be reported.
            Lists l = Point(after, 2, true);
            const Lists before = l;
            // Accumulate is 0, so a ring that cleared out before looking at its counts would be
            // caught: no networks must leave out as it was, not zero it.
            ring(Buffers::At(after.out), Buffers::At(after.in), l.to.data(), l.from.data(), l.gains.data(), blocks, n,
                 1, 0);
            EXPECT_EQ(Differ(after, start), "") << blocks << " networks, count " << n;
            // A count of -3 must not move the pointers back by three either.
            EXPECT_EQ(l.to, before.to);
            EXPECT_EQ(l.from, before.from);
        }
}
