// The tap sum's builds on the delays the wide builds find every tap's start
// for eight taps at a time: every build, called by its own name, against
// the portable build, bit for bit, with tap counts around every group of 8
// (a whole group, one lane more or less), delays at and past either end of
// the ring (0, the length, below 0, above the length, the integer limits)
// in every lane of a group, positions at either end of the ring and counts
// around a tile and up to a short ring's length, on rings shorter and
// longer than a tile.
// Nothing outside out is written.

#include "kernels/MDelayLineKernels.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace WideTapSumTestFile
{
using TapSum = void (*)(float*, const float*, int, int, const int*, const float*, int, int);

constexpr int Guard = 16;
constexpr float Canary = -1234.5f;

// Every build's output of one call, with a guard on either side.
std::vector<float> Summed(TapSum sum, const std::vector<float>& ring, int position, const std::vector<int>& delays,
                          const std::vector<float>& gains, int n)
{
    std::vector<float> out(static_cast<std::size_t>(n + 2 * Guard), Canary);
    sum(out.data() + Guard, ring.data(), static_cast<int>(ring.size()), position, delays.data(), gains.data(),
        static_cast<int>(delays.size()), n);
    return out;
}
} // namespace WideTapSumTestFile

TEST(WideTapSum, EveryBuildIsThePortableBuildOnDelaysAtAndPastTheRingsEnds)
{
    using namespace WideTapSumTestFile;
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<TapSum> builds = {&MDelayLines_TapSum_Float_AVX2, &MDelayLines_TapSum_Float_AVX512};
    std::mt19937 random(20261230u);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    int failures = 0;
    for (const int length : {5, 31, 32, 33, 100, 4096})
    {
        std::vector<float> ring(static_cast<std::size_t>(length));
        for (float& s : ring)
            s = sample(random);
        // The delays that are not in [0, length], and its ends.
        const std::vector<int> edges = {0, length, -1, length + 1, -length, -length - 1, 2 * length, INT_MIN, INT_MAX};
        for (const int taps : {1, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64})
            for (const int position : {0, 1, length / 2, length - 1})
                for (const int n : {1, 8, 31, 32, 33, 65, length})
                {
                    if (n > length || (n == length && length > 100))
                        continue;
                    // In range only, then one edge in each lane of the
                    // first, a middle and the last group.
                    std::vector<int> lanes = {-1};
                    for (const int lane : {0, 7, 8, 15, taps / 2, taps - 1})
                        if (lane < taps)
                            lanes.push_back(lane);
                    for (const int lane : lanes)
                        for (std::size_t e = 0; e < (lane < 0 ? 1 : edges.size()); ++e)
                        {
                            std::uniform_int_distribution<int> delay(0, length);
                            std::vector<int> delays(static_cast<std::size_t>(taps));
                            std::vector<float> gains(static_cast<std::size_t>(taps));
                            for (int k = 0; k < taps; ++k)
                            {
                                delays[static_cast<std::size_t>(k)] = delay(random);
                                gains[static_cast<std::size_t>(k)] = sample(random);
                            }
                            if (lane >= 0)
                                delays[static_cast<std::size_t>(lane)] = edges[e];
                            const std::vector<float> expected =
                                Summed(&MDelayLines_TapSum_Float_Default, ring, position, delays, gains, n);
                            for (std::size_t b = 0; b < builds.size(); ++b)
                            {
                                const std::vector<float> got = Summed(builds[b], ring, position, delays, gains, n);
                                if (std::memcmp(got.data(), expected.data(), sizeof(float) * got.size()) == 0)
                                    continue;
                                ADD_FAILURE() << "build " << b << ", ring " << length << ", position " << position
                                              << ", count " << n << ", " << taps << " taps, tap " << lane << " delayed "
                                              << (lane < 0 ? 0 : edges[e]);
                                ASSERT_LT(++failures, 10);
                            }
                        }
                }
    }
}
