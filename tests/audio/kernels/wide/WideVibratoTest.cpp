// The vibrato's builds on the positions a vibrato gives (a sine well below a
// sample of change per sample, so that a group's reads mostly start at
// consecutive indices), where the generic harness draws positions at
// random: every build, called by its own name, against a sample-by-sample
// model of the documented read, bit for bit, output and ring, on rings from
// a few groups to many long, write indices that put the reads across the
// ring's end, counts that leave every remainder of a group, in place and
// not. Nothing outside the output is written.

#include "kernels/MDelayLineKernels.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace WideVibratoTestFile
{
using Vibrato = void (*)(float*, const float*, float*, int, int, const double*, double, int);

// The read as documented, one sample after the other.
void Model(float* out, const float* in, std::vector<float>& ring, int w, const double* positions, double offset, int n)
{
    const int length = static_cast<int>(ring.size());
    const int mask = length - 1;
    for (int j = 0; j < n; ++j)
    {
        const float x = in[j];
        const double a = positions[j] + offset;
        const int k = static_cast<int>(a);
        const float t = static_cast<float>(a - k);
        const int i = w + length + k;
        const float p0 = ring[static_cast<std::size_t>((i - 1) & mask)];
        const float p1 = ring[static_cast<std::size_t>(i & mask)];
        const float p2 = ring[static_cast<std::size_t>((i + 1) & mask)];
        const float p3 = ring[static_cast<std::size_t>((i + 2) & mask)];
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = ((p0 - 2.5f * p1) + 2.0f * p2) - 0.5f * p3;
        const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
        out[j] = ((c3 * t + c2) * t + c1) * t + p1;
        ring[static_cast<std::size_t>(w)] = x;
        w = (w + 1) & mask;
    }
}

constexpr int Guard = 16;
constexpr float Canary = -1234.5f;

// Runs one build on a copy of the ring; "" when it agrees with the model to
// the bit and leaves the guards, else what differed.
std::string Compare(Vibrato vibrato, const std::vector<float>& start, int w, const std::vector<double>& positions,
                    double offset, const std::vector<float>& input, int n, bool inPlace)
{
    std::vector<float> model = start, ring = start;
    std::vector<float> expected(static_cast<std::size_t>(n));
    Model(expected.data(), input.data(), model, w, positions.data(), offset, n);
    std::vector<float> out(static_cast<std::size_t>(n + 2 * Guard), Canary);
    float* const to = out.data() + Guard;
    if (inPlace && n > 0)
        std::memcpy(to, input.data(), sizeof(float) * static_cast<std::size_t>(n));
    vibrato(to, inPlace ? to : input.data(), ring.data(), static_cast<int>(ring.size()), w, positions.data(), offset,
            n);
    for (int g = 0; g < Guard; ++g)
        if (out[static_cast<std::size_t>(g)] != Canary || out[static_cast<std::size_t>(Guard + n + g)] != Canary)
            return "wrote outside out";
    for (int i = 0; i < n; ++i)
        if (std::memcmp(to + i, &expected[static_cast<std::size_t>(i)], sizeof(float)) != 0)
            return "out[" + std::to_string(i) + "] " + std::to_string(to[i]) + " against " +
                   std::to_string(expected[static_cast<std::size_t>(i)]);
    if (std::memcmp(ring.data(), model.data(), sizeof(float) * ring.size()) != 0)
        return "ring";
    return "";
}
} // namespace WideVibratoTestFile

TEST(WideVibrato, EveryBuildFollowsTheSampleBySampleModelOnASmoothVibrato)
{
    using namespace WideVibratoTestFile;
    struct Case
    {
        int length;
        double depth; // samples: positions run from -2 depth to 0
        double omega; // radians per sample
        double phase;
    };
    const std::vector<Case> cases = {
        // A few groups long: the reads wrap within most groups.
        {16, 2.5, 0.01, 0.3},
        {64, 20.0, 0.002, 4.0},
        // The usual vibrato: a whole delay that changes slowly.
        {512, 150.0, 0.0007, 1.1},
        {4096, 600.0, 0.00013, 5.9},
        // No change at all, and one of about one sample per sample.
        {256, 40.0, 0.0, 2.0},
        {1024, 200.0, 0.005, 0.0},
    };
    std::vector<Vibrato> builds = {&MDelayLines_CubicVibrato_Float_Default};
    if (WideBuildUnavailable(WideBuild::AVX2).empty())
        builds.insert(builds.end(), {&MDelayLines_CubicVibrato_Float_AVX2, &MDelayLines_CubicVibrato_Float_AVX512});
    std::mt19937 random(20261220u);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<int> counts;
    for (int c = 0; c <= 40; ++c)
        counts.push_back(c);
    for (const int c : {63, 64, 65, 255, 1024})
        counts.push_back(c);
    int failures = 0;
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        const Case& v = cases[c];
        // Write indices at the ring's start, its middle and its end.
        for (const int w : {0, v.length / 2 + 3, v.length - 5, v.length - 1})
            for (const int n : counts)
                for (const bool inPlace : {false, true})
                {
                    std::vector<float> ring(static_cast<std::size_t>(v.length));
                    for (float& x : ring)
                        x = sample(random);
                    std::vector<float> input(static_cast<std::size_t>(n));
                    for (float& x : input)
                        x = sample(random);
                    std::vector<double> positions(static_cast<std::size_t>(n));
                    for (int j = 0; j < n; ++j)
                        positions[static_cast<std::size_t>(j)] = v.depth * (std::sin(v.phase + j * v.omega) - 1.0);
                    const double offset = v.length - 3.0;
                    for (std::size_t b = 0; b < builds.size(); ++b)
                    {
                        const std::string why = Compare(builds[b], ring, w, positions, offset, input, n, inPlace);
                        if (!why.empty())
                        {
                            ADD_FAILURE() << "build " << b << ", case " << c << ", write index " << w << ", count " << n
                                          << (inPlace ? " in place: " : ": ") << why;
                            ASSERT_LT(++failures, 10);
                        }
                    }
                }
    }
}
