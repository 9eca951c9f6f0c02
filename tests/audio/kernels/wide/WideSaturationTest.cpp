// The wide builds of the saturation routines (kernels/wide/
// MSaturationKernels_Wide.cpp): the selection against the portable
// selector's, every routine against the portable build (plain within 1e-6,
// anti-aliased within 1e-7), _AVX512 equal to _AVX2 bit for bit with the
// state records, the worked values of saturation_reference.py singly and in
// blocks (the soft and the clipping curves), the anti-aliased output that
// decays in silence, and "Clip 1" beyond full scale where the lane tanh's
// unused branch once was NaN.

#include "DriftBuildPaths.h"
#include "kernels/MSaturationKernels.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace WideSaturationTestFile
{

namespace
{
using Selector = MSaturationProcessSamplesFn (*)(char, char, char, int);
using Kind = int (*)(MSaturationProcessSamplesFn);

struct Build
{
    const char* name;
    Selector select;
    Kind kind;
};

const Build Builds[3] = {
    {"_Default", &MGetSaturationProcessSamplesFn_Default, &MSaturationRoutineKind_Default},
    {"_AVX2", &MGetSaturationProcessSamplesFn_AVX2, &MSaturationRoutineKind_AVX2},
    {"_AVX512", &MGetSaturationProcessSamplesFn_AVX512, &MSaturationRoutineKind_AVX512},
};

struct SwitchGuard
{
    char saved = MSaturation::SaturationAntialiasing.load();
    SwitchGuard() { MSaturation::SaturationAntialiasing.store(1); }
    ~SwitchGuard() { MSaturation::SaturationAntialiasing.store(saved); }
};

MSaturation Configured(int mode, double threshold, char normalise, char antialias, float amount, float even)
{
    MSaturation s;
    s.Initialize(mode, threshold, normalise, antialias);
    s.amount = amount;
    s.evenHarmonics = even;
    return s;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// |a - b| <= absolute + relative max(|b|, |scale|); NaN matches NaN, an
// infinity itself.
bool Near(double a, double b, double absolute, double relative, double scale = 0.0)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) <= absolute + relative * std::max(std::fabs(b), std::fabs(scale));
}

// One call's output between canaries, at an offset into its block.
struct Call
{
    std::vector<float> block;
    float* out = nullptr;
    MSaturationState state;
    static constexpr int guard = 16;
    static constexpr float canary = -12345.0f;

    Call(const std::vector<float>& input, int offset, bool inPlace, const MSaturationState& start) : state(start)
    {
        block.assign(input.size() + 2 * guard + 8, canary);
        out = block.data() + guard + offset;
        if (inPlace)
            std::copy(input.begin(), input.end(), out);
    }
    bool Intact(std::size_t count) const
    {
        const float* first = out;
        for (const float* p = block.data(); p < first; ++p)
            if (!SameBits(*p, canary))
                return false;
        for (const float* p = first + count; p < block.data() + block.size(); ++p)
            if (!SameBits(*p, canary))
                return false;
        return true;
    }
};

// The routines of every curve: the four plain ones and the anti-aliased one.
struct Routine
{
    int mode;
    char antialias, knee, fold;
};
std::vector<Routine> EveryRoutine()
{
    std::vector<Routine> routines;
    for (int mode = 0; mode <= 6; ++mode)
    {
        for (char knee : {0, 1})
            for (char fold : {0, 1})
                routines.push_back({mode, 0, knee, fold});
        routines.push_back({mode, 1, 0, 0});
    }
    return routines;
}

struct Worked
{
    std::string kind;
    int mode = 0, normalise = 0, knee = 0, fold = 0;
    double threshold = 0.0;
    std::vector<float> x, y;
};

std::vector<Worked> ReadWorked()
{
    std::ifstream file(std::string(DRIFT_AUDIO_TEST_FIXTURES) + "/wide_saturation_worked.txt");
    std::vector<Worked> cases;
    std::string text;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        Worked c;
        line >> c.kind;
        float x = 0, y = 0;
        if (c.kind == "plain")
        {
            line >> c.mode >> c.threshold >> c.normalise >> c.knee >> c.fold >> x >> y;
            c.x = {x};
            c.y = {y};
        }
        else if (c.kind == "aa")
        {
            int n = 0;
            line >> c.mode >> c.normalise >> n;
            c.x.resize(size_t(n));
            c.y.resize(size_t(n));
            for (float& v : c.x)
                line >> v;
            for (float& v : c.y)
                line >> v;
        }
        else
            continue;
        cases.push_back(c);
    }
    return cases;
}

float Ulp(float v)
{
    return std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
}
} // namespace

// For every flag set and mode -1 .. 10 and 100 the wide selectors return the
// kind of routine the portable selector returns (null outside 0 .. 8; the
// anti-aliased routine of the curve whatever the other flags; modes 7 and 8
// the "Soft 2" and "Clip 3" routines), and their own routines, apart for
// each build.
TEST(WideSaturation, SelectionFollowsThePortableSelector)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    std::vector<int> modes;
    for (int mode = -1; mode <= 10; ++mode)
        modes.push_back(mode);
    modes.push_back(100);
    for (const int mode : modes)
        for (const char antialias : {0, 1})
            for (const char knee : {0, 1})
                for (const char fold : {0, 1})
                {
                    const std::string where = "mode " + std::to_string(mode) + " antialias " +
                                              std::to_string(antialias) + " knee " + std::to_string(knee) + " fold " +
                                              std::to_string(fold);
                    const MSaturationProcessSamplesFn portable = Builds[0].select(antialias, knee, fold, mode);
                    const bool valid = mode >= 0 && mode <= 8;
                    const int curve = mode == 7 ? 1 : mode == 8 ? 6 : mode;
                    const int expected = !valid ? -1 : curve * 8 + (antialias ? 4 : knee * 2 + fold);
                    EXPECT_EQ(Builds[0].kind(portable), expected) << where;
                    MSaturationProcessSamplesFn wide[2] = {nullptr, nullptr};
                    for (int b = 1; b <= 2; ++b)
                    {
                        wide[b - 1] = Builds[b].select(antialias, knee, fold, mode);
                        EXPECT_EQ(wide[b - 1] == nullptr, !valid) << Builds[b].name << " " << where;
                        EXPECT_EQ(Builds[b].kind(wide[b - 1]), expected) << Builds[b].name << " " << where;
                        if (valid)
                        {
                            EXPECT_NE(wide[b - 1], portable) << Builds[b].name << " " << where;
                        }
                    }
                    if (valid)
                    {
                        EXPECT_NE(wide[0], wide[1]) << where;
                    }
                }
}

// Every routine of every build on random and special inputs, counts 0 to 19,
// 31, 67, 256 and 257, two offsets, in place and apart: the wide builds
// within 1e-6 of the portable build (plain) or 1e-7 (anti-aliased, scalar
// double in both), each widened by the roundings of the output formula at
// the size of the input, x + w (y - x) (2.5 units in the last place plain,
// one anti-aliased: an input of 3 rounds y - x to 2.4e-7); the states alike;
// _AVX512 equal to _AVX2 bit for bit; nothing written outside the output;
// a count of 0 leaves the state as it was.
TEST(WideSaturation, RoutinesFollowThePortableBuild)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    SwitchGuard guard;
    const double thresholds[] = {0.5, 0.3, 0.75, 0.9999995};
    const float amounts[] = {1.0f, 0.6f, 0.0f, 0.25f};
    const float evens[] = {0.0f, 1e-8f, 2e-8f, 0.4f};
    const float specials[] = {0.0f,  -0.0f, 1.0f, -1.0f, 0.3f,      -0.75f, INFINITY, -INFINITY, NAN,   1e-40f,
                              -2.0f, 1.5f,  3.0f, 0.5f,  0.999999f, 1e9f,   -3e12f,   2.5f,      -1.25f};
    std::vector<int> counts;
    for (int c = 0; c <= 19; ++c)
        counts.push_back(c);
    for (const int c : {31, 67, 256, 257})
        counts.push_back(c);
    unsigned seed = 0;
    int failures = 0;
    for (const Routine& r : EveryRoutine())
        for (const bool special : {false, true})
            for (const int count : counts)
                for (const int offset : {0, 3})
                    for (const bool inPlace : {false, true})
                    {
                        ++seed;
                        std::mt19937 random(seed);
                        std::uniform_real_distribution<float> value(-3.5f, 3.5f);
                        std::vector<float> input(static_cast<std::size_t>(count));
                        for (int i = 0; i < count; ++i)
                            input[size_t(i)] =
                                special && i % 3 == 1 ? specials[(size_t(i) / 3 + seed) % 19] : value(random);
                        // The set-up pairs a threshold with the knee routines only.
                        const double threshold = r.antialias || !r.knee ? 0.0 : thresholds[seed % 4];
                        const MSaturation s = Configured(r.mode, threshold, char(seed / 4 % 2), r.antialias,
                                                         amounts[seed / 8 % 4], evens[seed / 32 % 4]);
                        MSaturationState start;
                        if (seed % 3 == 0)
                            start = {0.4, 0.07, 0.3};
                        std::vector<float> outputs[3];
                        MSaturationState states[3];
                        for (int b = 0; b < 3; ++b)
                        {
                            const MSaturationProcessSamplesFn routine =
                                Builds[b].select(r.antialias, r.knee, r.fold, r.mode);
                            ASSERT_NE(routine, nullptr);
                            Call call(input, offset, inPlace, start);
                            routine(s, call.state, inPlace ? call.out : input.data(), call.out, count);
                            if (!call.Intact(size_t(count)))
                            {
                                ADD_FAILURE() << Builds[b].name << " wrote outside its output, count " << count;
                                ++failures;
                            }
                            outputs[b].assign(call.out, call.out + count);
                            states[b] = call.state;
                        }
                        const double absolute = r.antialias ? 1e-7 : 1e-6;
                        const double relative = r.antialias ? 1.2e-7 : 3e-7;
                        const std::string where = "mode " + std::to_string(r.mode) + " antialias " +
                                                  std::to_string(r.antialias) + " knee " + std::to_string(r.knee) +
                                                  " fold " + std::to_string(r.fold) + " count " +
                                                  std::to_string(count) + " seed " + std::to_string(seed);
                        for (int i = 0; i < count; ++i)
                        {
                            const float x = input[size_t(i)];
                            if (!Near(outputs[1][size_t(i)], outputs[0][size_t(i)], absolute, relative, x))
                            {
                                ADD_FAILURE()
                                    << "_AVX2 against _Default, " << where << " sample " << i << " input " << x << ": "
                                    << outputs[1][size_t(i)] << " against " << outputs[0][size_t(i)];
                                ++failures;
                                break;
                            }
                            if (!SameBits(outputs[2][size_t(i)], outputs[1][size_t(i)]))
                            {
                                ADD_FAILURE() << "_AVX512 against _AVX2, " << where << " sample " << i;
                                ++failures;
                                break;
                            }
                        }
                        const double* wide = &states[1].previousInput;
                        const double* portable = &states[0].previousInput;
                        const double* other = &states[2].previousInput;
                        for (int k = 0; k < 3; ++k)
                        {
                            EXPECT_TRUE(Near(wide[k], portable[k], 1e-7, 1e-9))
                                << "state " << k << " " << where << ": " << wide[k] << " against " << portable[k];
                            EXPECT_TRUE(SameBits(other[k], wide[k])) << "state " << k << " " << where;
                            if (count == 0 || !r.antialias)
                            {
                                EXPECT_TRUE(SameBits(wide[k], (&start.previousInput)[k])) << where;
                            }
                        }
                        ASSERT_LT(failures, 10) << "stopping after 10 failures";
                    }
}

// The worked values of saturation_reference.py through every build, singly
// (a call of one sample) and in blocks (12 copies: an 8-lane and a 4-lane
// block), within one unit in the last place; "Soft 1" at 0.5 is sinf's
// 0.70710677 singly and the lane sine's 0.70710683 in the wide blocks. The
// anti-aliased sequences from a zeroed state, in one call and split, within
// 1e-7: after a sample of 0.5 the next 0.5 is the curve at 0.5, and the
// second sample of silence is 0.
TEST(WideSaturation, WorkedValuesSinglyAndInBlocks)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    SwitchGuard guard;
    const std::vector<Worked> cases = ReadWorked();
    ASSERT_EQ(cases.size(), 223u + 17u);
    for (const Worked& c : cases)
        for (int b = 0; b < 3; ++b)
        {
            const std::string where = std::string(Builds[b].name) + " " + c.kind + " mode " + std::to_string(c.mode) +
                                      " threshold " + std::to_string(c.threshold) + " knee " + std::to_string(c.knee) +
                                      " fold " + std::to_string(c.fold);
            if (c.kind == "plain")
            {
                const MSaturation s = Configured(c.mode, c.threshold, char(c.normalise), 0, 1.0f, 0.0f);
                const MSaturationProcessSamplesFn routine = Builds[b].select(0, char(c.knee), char(c.fold), c.mode);
                MSaturationState state;
                float single = 0.0f;
                routine(s, state, c.x.data(), &single, 1);
                std::vector<float> block(12, c.x[0]);
                routine(s, state, block.data(), block.data(), 12);
                const float want = c.y[0];
                EXPECT_LE(std::fabs(single - want), Ulp(want)) << where << " x " << c.x[0] << " singly: " << single;
                for (const float y : block)
                    EXPECT_LE(std::fabs(y - want), Ulp(want)) << where << " x " << c.x[0] << " in a block: " << y;
                if (c.mode == 0 && c.threshold == 0.0 && c.knee == 0 && c.fold == 0 && c.x[0] == 0.5f)
                {
                    EXPECT_EQ(single, 0.70710677f) << where;
                    EXPECT_EQ(block[0], b == 0 ? 0.70710677f : 0.70710683f) << where;
                }
            }
            else
            {
                const MSaturation s = Configured(c.mode, 0.0, char(c.normalise), 1, 1.0f, 0.0f);
                ASSERT_TRUE(s.IsAntialiasingActive());
                const MSaturationProcessSamplesFn routine = Builds[b].select(1, 0, 0, c.mode);
                const int n = static_cast<int>(c.x.size());
                MSaturationState whole, split;
                std::vector<float> one(c.x.size()), two(c.x.size());
                routine(s, whole, c.x.data(), one.data(), n);
                routine(s, split, c.x.data(), two.data(), 3);
                const MSaturationState kept = split;
                routine(s, split, c.x.data() + 3, two.data() + 3, 0);
                EXPECT_TRUE(SameBits(kept.previousOutput, split.previousOutput) &&
                            SameBits(kept.previousInput, split.previousInput) &&
                            SameBits(kept.previousAntiderivative, split.previousAntiderivative))
                    << where;
                routine(s, split, c.x.data() + 3, two.data() + 3, n - 3);
                for (int i = 0; i < n; ++i)
                {
                    EXPECT_NEAR(one[size_t(i)], c.y[size_t(i)], 1e-7) << where << " sample " << i;
                    EXPECT_TRUE(SameBits(one[size_t(i)], two[size_t(i)])) << where << " sample " << i;
                }
                EXPECT_TRUE(SameBits(whole.previousOutput, split.previousOutput)) << where;
            }
        }
}

// A sample of 0.5 and 64 of silence: every build's anti-aliased routine of
// every curve comes to within 1e-7 of 0 (the quotient held before the fix
// kept "Soft 1" at about 0.37 for ever).
TEST(WideSaturation, AntialiasedOutputDecaysToZeroInSilence)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    SwitchGuard guard;
    std::vector<float> input(65, 0.0f);
    input[0] = 0.5f;
    for (int mode = 0; mode <= 6; ++mode)
        for (int b = 0; b < 3; ++b)
        {
            const MSaturation s = Configured(mode, 0.0, 1, 1, 1.0f, 0.3f);
            MSaturationState state;
            std::vector<float> out(input.size());
            Builds[b].select(1, 0, 0, mode)(s, state, input.data(), out.data(), 65);
            for (size_t i = 2; i < out.size(); ++i)
                ASSERT_NEAR(out[i], 0.0f, 1e-7f) << Builds[b].name << " mode " << mode << " sample " << i;
            EXPECT_EQ(state.previousOutput, 0.0) << Builds[b].name << " mode " << mode;
        }
}

// "Clip 3" anti-aliased from silence to 0.5: the quotient F(pi) / pi of
// F(t) = |t| atan|t| - ln(1 + t^2) / 2 is 0.88288829 (kept in the state),
// and the normalised output 0.62484783 (the quotient over atan(2 pi)).
TEST(WideSaturation, Clip3AntialiasedQuotientFromSilence)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    SwitchGuard guard;
    const MSaturation s = Configured(MSaturationMode::Clip3, 0.0, 1, 1, 1.0f, 0.0f);
    for (const Build& build : Builds)
    {
        MSaturationState state;
        const float x = 0.5f;
        float y = 0.0f;
        build.select(1, 0, 0, MSaturationMode::Clip3)(s, state, &x, &y, 1);
        EXPECT_NEAR(state.previousOutput, 0.88288829, 1e-8) << build.name;
        EXPECT_NEAR(y, 0.62484783f, 1e-7) << build.name;
    }
}

// "Clip 1" where the lane tanh once gave NaN (its argument pi x between
// 43.65 and 44.4) and far beyond: every plain routine of the wide builds,
// singly and in blocks of 16, gives what the portable build gives (the
// ceiling without the fold, the folded curve with it) and never NaN.
TEST(WideSaturation, Clip1NeverTakesNaNFromTheLanesBeyondFullScale)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const float band[] = {13.894f, 13.9f, 14.0f, 14.1f, 14.13f, -14.0f, 100.0f, 3e5f};
    for (const char knee : {0, 1})
        for (const char fold : {0, 1})
        {
            const MSaturation s = Configured(MSaturationMode::Clip1, knee ? 0.5 : 0.0, 1, 0, 1.0f, 0.0f);
            for (const float x : band)
            {
                std::vector<float> in(16, x), expected(16);
                MSaturationState state;
                Builds[0].select(0, knee, fold, MSaturationMode::Clip1)(s, state, in.data(), expected.data(), 16);
                for (int b = 1; b <= 2; ++b)
                {
                    const MSaturationProcessSamplesFn routine = Builds[b].select(0, knee, fold, MSaturationMode::Clip1);
                    std::vector<float> block(16);
                    float single = 0.0f;
                    routine(s, state, in.data(), block.data(), 16);
                    routine(s, state, &x, &single, 1);
                    const std::string where = std::string(Builds[b].name) + " knee " + std::to_string(knee) + " fold " +
                                              std::to_string(fold) + " x " + std::to_string(x);
                    EXPECT_FALSE(std::isnan(single)) << where;
                    EXPECT_NEAR(single, expected[0], 1e-6) << where;
                    for (const float y : block)
                    {
                        EXPECT_FALSE(std::isnan(y)) << where;
                        EXPECT_NEAR(y, expected[0], 1e-6) << where;
                    }
                }
            }
        }
}

// The plain routines of the wide builds: odd without the even term, the
// even term the same for x and -x, a mix of 0 the input itself, in place the
// same as apart, and 0 to 0 (-0 to +0 before the mix).
TEST(WideSaturation, PlainRoutinesAreOddAndMixAsDefined)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    std::vector<float> x;
    for (int i = 0; i < 61; ++i)
        x.push_back(-3.0f + 0.1f * static_cast<float>(i));
    std::vector<float> negated(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        negated[i] = -x[i];
    const int n = static_cast<int>(x.size());
    for (const Routine& r : EveryRoutine())
    {
        if (r.antialias)
            continue;
        for (int b = 1; b <= 2; ++b)
            for (const double threshold : {0.0, 0.4})
            {
                const std::string where = std::string(Builds[b].name) + " mode " + std::to_string(r.mode) + " knee " +
                                          std::to_string(r.knee) + " fold " + std::to_string(r.fold);
                const MSaturationProcessSamplesFn routine = Builds[b].select(0, r.knee, r.fold, r.mode);
                MSaturationState state;
                const MSaturation odd = Configured(r.mode, threshold, 1, 0, 0.8f, 0.0f);
                std::vector<float> a(x.size()), c(x.size()), inPlace = x;
                routine(odd, state, x.data(), a.data(), n);
                routine(odd, state, negated.data(), c.data(), n);
                routine(odd, state, inPlace.data(), inPlace.data(), n);
                for (size_t i = 0; i < x.size(); ++i)
                {
                    ASSERT_EQ(c[i], -a[i]) << where << " x " << x[i];
                    ASSERT_TRUE(SameBits(inPlace[i], a[i])) << where << " x " << x[i];
                }
                // The even term: out(x) + out(-x) = 2 (out(x) - the odd output at x).
                const std::vector<float> plain = a;
                const MSaturation even = Configured(r.mode, threshold, 1, 0, 0.8f, 0.5f);
                routine(even, state, x.data(), a.data(), n);
                routine(even, state, negated.data(), c.data(), n);
                for (size_t i = 0; i < x.size(); ++i)
                    EXPECT_NEAR(a[i] + c[i], 2.0f * (a[i] - plain[i]), 1e-6) << where << " x " << x[i];
                const MSaturation dry = Configured(r.mode, threshold, 1, 0, 0.0f, 0.5f);
                routine(dry, state, x.data(), a.data(), n);
                EXPECT_EQ(a, x) << where;
                const float zeros[12] = {0.0f, -0.0f, 0.0f, -0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.0f, 0.0f, 0.0f, -0.0f};
                float y[12];
                routine(odd, state, zeros, y, 12);
                for (const float v : y)
                    EXPECT_EQ(v, 0.0f) << where;
            }
    }
}

} // namespace WideSaturationTestFile
