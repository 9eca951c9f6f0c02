// The comb series' builds (its rings are a list of pointers, which the
// generic harness does not make): every build, called by its own name,
// against a sample-by-sample model of the series, bit for bit, on rings
// from one sample to several tiles long (of either tile the wide builds
// take), positions at either end of a ring, counts that leave every
// remainder of a tile and wrap the short rings many times, in place and
// not. Nothing outside the outputs and rings is written.

#include "kernels/MDelayLineKernels.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace WideCombSeriesTestFile
{
using Series = void (*)(float*, const float*, float* const*, const int*, int*, const float*, const float*, int, float,
                        int);

struct Lines
{
    std::vector<std::vector<float>> rings;
    std::vector<int> lengths, positions;
    std::vector<float> feedbacks, gains;
};

// The series as documented, one sample through every stage in turn.
void Model(float* out, const float* in, Lines& s, float firstGain, int n)
{
    const int stages = static_cast<int>(s.lengths.size());
    for (int i = 0; i < n; ++i)
    {
        float v = 0.0f;
        for (int k = 0; k < stages; ++k)
        {
            float& d = s.rings[k][static_cast<std::size_t>(s.positions[k])];
            if (k == 0)
            {
                const float t = s.feedbacks[0] * d;
                d = in[i] + t;
                v = t * firstGain;
            }
            else
            {
                const float u = s.feedbacks[k] * d + v;
                d = u;
                v = u * s.gains[k];
            }
            s.positions[k] = s.positions[k] + 1 == s.lengths[k] ? 0 : s.positions[k] + 1;
        }
        out[i] = v;
    }
}

constexpr int Guard = 16;
constexpr float Canary = -1234.5f;

// Runs one build on a copy of the lines; "" when it agrees with the model
// to the bit and leaves the guards, else what differed.
std::string Compare(Series series, const Lines& start, const std::vector<float>& input, int n, bool inPlace,
                    float firstGain)
{
    Lines model = start, lines = start;
    std::vector<float> expected(static_cast<std::size_t>(n));
    Model(expected.data(), input.data(), model, firstGain, n);
    std::vector<float> out(static_cast<std::size_t>(n + 2 * Guard), Canary);
    std::vector<float> in = input;
    float* const to = out.data() + Guard;
    if (inPlace && n > 0)
        std::memcpy(to, input.data(), sizeof(float) * static_cast<std::size_t>(n));
    std::vector<float*> rings;
    for (auto& ring : lines.rings)
        rings.push_back(ring.data());
    series(to, inPlace ? to : in.data(), rings.data(), lines.lengths.data(), lines.positions.data(),
           lines.feedbacks.data(), lines.gains.data(), static_cast<int>(rings.size()), firstGain, n);
    for (int g = 0; g < Guard; ++g)
        if (out[static_cast<std::size_t>(g)] != Canary || out[static_cast<std::size_t>(Guard + n + g)] != Canary)
            return "wrote outside out";
    if (n > 0 && std::memcmp(to, expected.data(), sizeof(float) * static_cast<std::size_t>(n)) != 0)
        for (int i = 0; i < n; ++i)
            if (std::memcmp(to + i, &expected[static_cast<std::size_t>(i)], sizeof(float)) != 0)
                return "out[" + std::to_string(i) + "] " + std::to_string(to[i]) + " against " +
                       std::to_string(expected[static_cast<std::size_t>(i)]);
    for (std::size_t k = 0; k < rings.size(); ++k)
    {
        if (lines.positions[k] != model.positions[k])
            return "position of ring " + std::to_string(k);
        if (std::memcmp(lines.rings[k].data(), model.rings[k].data(), sizeof(float) * lines.rings[k].size()) != 0)
            return "ring " + std::to_string(k);
    }
    return "";
}
} // namespace WideCombSeriesTestFile

TEST(WideCombSeries, EveryBuildFollowsTheSampleBySampleModelToTheBit)
{
    using namespace WideCombSeriesTestFile;
    struct Case
    {
        std::vector<int> lengths;
        std::vector<int> positions; // taken modulo each length
    };
    const std::vector<Case> cases = {
        {{32}, {0}},
        {{32, 33}, {31, 32}},
        {{47, 32, 100, 64}, {46, 1, 70, 32}},
        {{1500, 997, 1201}, {1499, 0, 600}},
        // Every ring holds a long tile, some barely: they wrap within tiles.
        {{64, 65, 130, 97}, {63, 1, 100, 40}},
        // A ring shorter than a tile: stage after stage.
        {{40, 31, 50}, {39, 30, 0}},
        {{1}, {0}},
        {{5, 3, 2, 7, 1}, {4, 2, 1, 0, 0}},
    };
    std::vector<Series> builds = {&MDelayLines_CombSeries_Float_Default};
    if (WideBuildUnavailable(WideBuild::AVX2).empty())
        builds.insert(builds.end(), {&MDelayLines_CombSeries_Float_AVX2, &MDelayLines_CombSeries_Float_AVX512});
    std::mt19937 random(20261220u);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<Case> all = cases;
    // Sixty-four stages, as many as the series takes.
    Case many;
    for (int k = 0; k < MDelayLines_TapLimit; ++k)
    {
        many.lengths.push_back(32 + 13 * k);
        many.positions.push_back(7 * k);
    }
    all.push_back(many);
    std::vector<int> counts;
    for (int c = 0; c <= 67; ++c)
        counts.push_back(c);
    for (const int c : {127, 191, 255, 256, 257, 1025})
        counts.push_back(c);
    int failures = 0;
    for (std::size_t c = 0; c < all.size(); ++c)
        for (const int n : counts)
            for (const bool inPlace : {false, true})
            {
                Lines start;
                for (std::size_t k = 0; k < all[c].lengths.size(); ++k)
                {
                    const int length = all[c].lengths[k];
                    std::vector<float> ring(static_cast<std::size_t>(length));
                    for (float& x : ring)
                        x = sample(random);
                    start.rings.push_back(ring);
                    start.lengths.push_back(length);
                    start.positions.push_back(all[c].positions[k] % length);
                    const float a = 0.5f * sample(random);
                    start.feedbacks.push_back(a);
                    start.gains.push_back(sample(random));
                }
                std::vector<float> input(static_cast<std::size_t>(n));
                for (float& x : input)
                    x = sample(random);
                const float firstGain = 1.0f + sample(random);
                for (std::size_t b = 0; b < builds.size(); ++b)
                {
                    const std::string why = Compare(builds[b], start, input, n, inPlace, firstGain);
                    if (!why.empty())
                    {
                        ADD_FAILURE() << "build " << b << ", case " << c << ", count " << n
                                      << (inPlace ? " in place: " : ": ") << why;
                        ASSERT_LT(++failures, 10);
                    }
                }
            }
}

TEST(WideCombSeries, NoStagesGivesSilenceAndNoCountTouchesNothing)
{
    using namespace WideCombSeriesTestFile;
    std::vector<Series> builds = {&MDelayLines_CombSeries_Float_Default};
    if (WideBuildUnavailable(WideBuild::AVX2).empty())
        builds.insert(builds.end(), {&MDelayLines_CombSeries_Float_AVX2, &MDelayLines_CombSeries_Float_AVX512});
    for (const Series series : builds)
    {
        std::vector<float> out(40, 3.0f), in(40, 1.0f), ring(32, 0.5f);
        float* rings[] = {ring.data()};
        int lengths[] = {32}, positions[] = {5};
        float feedbacks[] = {0.25f}, gains[] = {0.5f};
        series(out.data(), in.data(), rings, lengths, positions, feedbacks, gains, 0, 1.0f, 40);
        EXPECT_EQ(out, std::vector<float>(40, 0.0f));
        series(out.data(), in.data(), rings, lengths, positions, feedbacks, gains, 1, 1.0f, 0);
        EXPECT_EQ(ring, std::vector<float>(32, 0.5f));
        EXPECT_EQ(positions[0], 5);
    }
}
