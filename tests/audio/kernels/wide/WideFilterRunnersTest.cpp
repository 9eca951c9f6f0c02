// The harness of the filter runners' builds: their arguments are sections,
// states and fused sections, so they are compared here rather than by the
// generic harness (WideRules.cpp names this suite for them). Every build is
// called by name on the same sections and inputs; the wide builds must
// follow the portable build and a scalar direct form in long double (float
// runners within 120 dB signal-to-difference, double runners within 1e-12 of
// the output's RMS), the scipy fixtures of MFilterRunnerFixtures.inc, and
// each other bit for bit (outputs and state records). Signals stay short:
// a table of counts (0, 1, 7, 8, 9 to 11, 255 to 257, 300, 603) and one
// noise block of 4096 samples per section.

#include "kernels/MFilterRunners.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
#include "kernels/MFilterRunnerFixtures.inc"

// One build of every family, in list order.
#define DRIFT_RUNNER_MEMBER(name, result, parameters, arguments) result(*name) parameters;
struct RunnerBuild
{
    const char* label;
    DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_MEMBER)
};
#undef DRIFT_RUNNER_MEMBER

#define DRIFT_RUNNER_DEFAULT(name, result, parameters, arguments) &name##_Default,
#define DRIFT_RUNNER_AVX2(name, result, parameters, arguments) &name##_AVX2,
#define DRIFT_RUNNER_AVX512(name, result, parameters, arguments) &name##_AVX512,
const RunnerBuild Builds[3] = {
    {"_Default", DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_DEFAULT)},
    {"_AVX2", DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_AVX2)},
    {"_AVX512", DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_AVX512)},
};
#undef DRIFT_RUNNER_DEFAULT
#undef DRIFT_RUNNER_AVX2
#undef DRIFT_RUNNER_AVX512
const RunnerBuild& Portable = Builds[0];
const RunnerBuild& AVX2 = Builds[1];
const RunnerBuild& AVX512 = Builds[2];

// The runners reach each other through the family pointers (a cascade its
// block and single-section runners, a block runner the row builders), so
// that a build called by name runs the bound build's inner steps. While one
// of these lives, every filter runner pointer holds the given build, so that
// a build under test is that build throughout; the bound builds come back
// afterwards. The tests run on one thread.
class BindRunners
{
public:
    explicit BindRunners(const RunnerBuild& build)
    {
#define DRIFT_RUNNER_BIND(name, result, parameters, arguments)                                                         \
    saved.name = name##Ptr.Get();                                                                                      \
    name##Ptr.Store(build.name);
        DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_BIND)
#undef DRIFT_RUNNER_BIND
    }
    ~BindRunners()
    {
#define DRIFT_RUNNER_RESTORE(name, result, parameters, arguments) name##Ptr.Store(saved.name);
        DRIFT_FILTER_RUNNER_KERNELS(DRIFT_RUNNER_RESTORE)
#undef DRIFT_RUNNER_RESTORE
    }
    BindRunners(const BindRunners&) = delete;
    BindRunners& operator=(const BindRunners&) = delete;

private:
    RunnerBuild saved{};
};

// The builds this processor runs: the portable one always, the wide ones
// from AVX2 with FMA on. Tests of behaviour that every build must have (the
// limit, the fused histories, whole blocks) run the portable build below
// that level too.
std::vector<const RunnerBuild*> RunnableBuilds()
{
    if (!WideBuildUnavailable(WideBuild::AVX2).empty())
        return {&Portable};
    return {&Portable, &AVX2, &AVX512};
}

const std::vector<int> EdgeCounts = {0, 1, 7, 8, 9, 10, 11, 255, 256, 257, 300, 603};

MFilter Section(double b0, double b1, double b2, double f1, double f2)
{
    MFilter f;
    f.b0 = b0;
    f.b1 = b1;
    f.b2 = b2;
    f.f1 = f1;
    f.f2 = f2;
    f.changed = 1;
    return f;
}

MFilter FixtureSection(int k)
{
    const double* c = RunnerCoefficients[k];
    return Section(c[0], c[1], c[2], c[3], c[4]);
}

// A stable section: a complex pole pair of radius 0.2 to 0.98 (or, one time
// in four, two real poles inside 0.98), zeros anywhere.
MFilter RandomSection(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double f1, f2;
    if (random() % 4 == 0)
    {
        const double p = 0.98 * unit(random), q = 0.98 * unit(random);
        f1 = p + q;
        f2 = -p * q;
    }
    else
    {
        const double r = 0.2 + 0.78 * std::uniform_real_distribution<double>(0.0, 1.0)(random);
        const double angle = std::uniform_real_distribution<double>(0.02, 3.12)(random);
        f1 = 2.0 * r * std::cos(angle);
        f2 = -r * r;
    }
    return Section(0.2 + 0.8 * std::fabs(unit(random)), unit(random), unit(random), f1, f2);
}

std::vector<MFilter> RandomSections(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<MFilter> sections;
    for (int k = 0; k < count; ++k)
        sections.push_back(RandomSection(random));
    return sections;
}

// Copies of the sections' designs: no arrays, no fused blocks, flags set.
std::vector<MFilter> Fresh(const std::vector<MFilter>& designs)
{
    return std::vector<MFilter>(designs.begin(), designs.end());
}

// Noise of float values in [-1, 1).
std::vector<double> Noise(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x)
        v = unit(random);
    return x;
}

template <class T>
std::vector<T> As(const std::vector<double>& x)
{
    return std::vector<T>(x.begin(), x.end());
}

// The scalar direct form, section after section, in long double.
std::vector<double> DirectForm(const std::vector<MFilter>& sections, std::vector<MFilterState> states,
                               const std::vector<double>& x)
{
    std::vector<double> y = x;
    for (size_t k = 0; k < sections.size(); ++k)
    {
        const MFilter& f = sections[k];
        long double x1 = states[k].x1, x2 = states[k].x2, y1 = states[k].y1, y2 = states[k].y2;
        for (double& v : y)
        {
            const long double in = v;
            const long double out = f.b0 * in + f.b1 * x1 + f.b2 * x2 + f.f1 * y1 + f.f2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = out;
            v = static_cast<double>(out);
        }
    }
    return y;
}

template <class T>
double SignalToDifferenceDb(const std::vector<double>& reference, const std::vector<T>& got)
{
    double signal = 0.0, difference = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        const double d = static_cast<double>(got[i]) - reference[i];
        signal += reference[i] * reference[i];
        difference += d * d;
    }
    if (difference == 0.0)
        return 400.0;
    if (signal == 0.0 || !std::isfinite(difference))
        return -400.0;
    return 10.0 * std::log10(signal / difference);
}

// The largest difference over the reference's RMS.
template <class T>
double RelativeToRms(const std::vector<double>& reference, const std::vector<T>& got)
{
    double signal = 0.0, worst = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        signal += reference[i] * reference[i];
        const double d = std::fabs(static_cast<double>(got[i]) - reference[i]);
        worst = std::isnan(d) ? INFINITY : std::max(worst, d);
    }
    if (worst == 0.0)
        return 0.0;
    return signal == 0.0 ? INFINITY : worst / std::sqrt(signal / static_cast<double>(reference.size()));
}

// The bound of the float runners (in dB) or the double runners (relative).
template <class T>
void ExpectFollows(const std::vector<double>& reference, const std::vector<T>& got, bool fused,
                   const std::string& where)
{
    if constexpr (std::is_same_v<T, float>)
        EXPECT_GE(SignalToDifferenceDb(reference, got), fused ? 110.0 : 120.0) << where;
    else
        EXPECT_LE(RelativeToRms(reference, got), fused ? 1e-9 : 1e-12) << where;
}

template <class T>
std::vector<double> Doubles(const std::vector<T>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameBits(const MFilterState& a, const MFilterState& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const std::vector<MFilterState>& a, const std::vector<MFilterState>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MFilterState)) == 0);
}

bool WithinOneUlp(double a, double b)
{
    return a == b || std::nextafter(a, b) == b;
}

bool StatesWithinOneUlp(const MFilterState& a, const MFilterState& b)
{
    return WithinOneUlp(a.y1, b.y1) && WithinOneUlp(a.x1, b.x1) && WithinOneUlp(a.y2, b.y2) && WithinOneUlp(a.x2, b.x2);
}

bool Bounded(double v)
{
    return std::fabs(v) <= MFilterRunnerLimit; // false for NaN
}

bool Bounded(const MFilterState& s)
{
    return Bounded(s.y1) && Bounded(s.y2);
}

std::string Where(const RunnerBuild& build, const std::string& what, int count)
{
    return std::string(build.label) + " " + what + " count " + std::to_string(count);
}

// A cascade of one build, contiguous or through pointers.
template <class T>
void RunCascade(const RunnerBuild& build, bool pointers, std::vector<MFilter>& f, std::vector<MFilterState>& s,
                const T* in, T* out, int count, char pairing, int sections = -1)
{
    const BindRunners bind(build);
    const int n = sections < 0 ? static_cast<int>(f.size()) : sections;
    std::vector<MFilter*> fp;
    std::vector<MFilterState*> sp;
    for (size_t k = 0; k < f.size(); ++k)
    {
        fp.push_back(&f[k]);
        sp.push_back(&s[k]);
    }
    if constexpr (std::is_same_v<T, float>)
    {
        if (pointers)
            build.MFilterMultiProcessSamples_Pointers(fp.data(), sp.data(), n, in, out, count, pairing);
        else
            build.MFilterMultiProcessSamples(f.data(), s.data(), n, in, out, count, pairing);
    }
    else
    {
        if (pointers)
            build.MFilterMultiProcessSamplesDouble_Pointers(fp.data(), sp.data(), n, in, out, count, pairing);
        else
            build.MFilterMultiProcessSamplesDouble(f.data(), s.data(), n, in, out, count, pairing);
    }
}

template <class T>
void RunSingle(const RunnerBuild& build, MFilter& f, MFilterState& s, const T* in, T* out, int count)
{
    const BindRunners bind(build);
    if constexpr (std::is_same_v<T, float>)
        build.MFilterProcessSamplesFloat(f, s, in, out, count);
    else
        build.MFilterProcessSamplesDouble(f, s, in, out, count);
}

const MFilterState StartState{0.25, -0.5, 0.125, 0.75};

// A single section's run of one build from StartState, with guard elements
// around the output and the input.
struct SingleRun
{
    static constexpr int guard = 8;
    std::vector<double> output;
    MFilterState state;
    bool guardsIntact = true;
};

template <class T>
SingleRun RunGuarded(const RunnerBuild& build, const MFilter& design, const std::vector<double>& x, bool inPlace,
                     int offset)
{
    const int count = static_cast<int>(x.size());
    const int g = SingleRun::guard;
    const T canary = static_cast<T>(-12345.0);
    std::vector<T> in(static_cast<size_t>(count + 2 * g + offset), canary);
    std::vector<T> out(in.size(), canary);
    for (int i = 0; i < count; ++i)
        in[static_cast<size_t>(g + offset + i)] = static_cast<T>(x[static_cast<size_t>(i)]);
    T* target = inPlace ? in.data() + g + offset : out.data() + g + offset;
    MFilter f = design;
    SingleRun run;
    run.state = StartState;
    RunSingle<T>(build, f, run.state, in.data() + g + offset, target, count);
    const std::vector<T>& written = inPlace ? in : out;
    for (int i = 0; i < count; ++i)
        run.output.push_back(static_cast<double>(written[static_cast<size_t>(g + offset + i)]));
    for (int i = 0; i < g + offset; ++i)
        run.guardsIntact = run.guardsIntact && written[static_cast<size_t>(i)] == canary;
    for (size_t i = static_cast<size_t>(g + offset + count); i < written.size(); ++i)
        run.guardsIntact = run.guardsIntact && written[i] == canary;
    return run;
}

template <class T>
void CheckSingleRunnerOverTheCounts()
{
    const std::vector<MFilter> designs = RandomSections(8, 11);
    unsigned seed = 0;
    for (const MFilter& design : designs)
        for (int count : EdgeCounts)
            for (bool inPlace : {false, true})
            {
                const std::vector<double> x = Noise(count, ++seed);
                const int offset = static_cast<int>(seed % 3);
                const std::vector<double> reference = DirectForm({design}, {StartState}, x);
                SingleRun runs[3];
                for (int b = 0; b < 3; ++b)
                {
                    const BindRunners bind(Builds[b]);
                    runs[b] = RunGuarded<T>(Builds[b], design, x, inPlace, offset);
                    const std::string where = Where(Builds[b], inPlace ? "in place" : "", count);
                    EXPECT_TRUE(runs[b].guardsIntact) << where;
                    ExpectFollows(reference, As<T>(runs[b].output), false, where);
                }
                ExpectFollows(runs[0].output, As<T>(runs[1].output), false, Where(AVX2, "against _Default", count));
                EXPECT_TRUE(SameBits(runs[1].output, runs[2].output)) << Where(AVX512, "outputs", count);
                EXPECT_TRUE(SameBits(runs[1].state, runs[2].state)) << Where(AVX512, "state", count);
                if (count == 0)
                {
                    for (const SingleRun& run : runs)
                        EXPECT_TRUE(SameBits(run.state, StartState));
                }
            }
}
} // namespace

// The single-section runners over the table of counts, in place and apart,
// at start offsets 0 to 2, from a state that is not silence: the direct
// form, the portable build, nothing written outside the output, and the two
// wide builds bit for bit.
TEST(WideFilterRunners, SectionRunnersFollowTheDirectFormOverTheCounts)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    CheckSingleRunnerOverTheCounts<float>();
    CheckSingleRunnerOverTheCounts<double>();
}

// 4096 samples of noise through random stable sections: the float, double,
// block and saturating runners of the wide builds against the portable build
// and the direct form, and against each other bit for bit.
TEST(WideFilterRunners, SectionRunnersFollowThePortableBuildOverNoise)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<MFilter> designs = RandomSections(8, 23);
    for (size_t d = 0; d < designs.size(); ++d)
    {
        const std::vector<double> x = Noise(4096, static_cast<unsigned>(100 + d));
        const std::vector<double> reference = DirectForm({designs[d]}, {MFilterState()}, x);
        std::vector<float> floats[3];
        std::vector<double> doubles[3], blocks[3];
        std::vector<float> saturated[3];
        MFilterState states[3][4];
        for (int b = 0; b < 3; ++b)
        {
            const BindRunners bind(Builds[b]);
            MFilter f = designs[d];
            floats[b] = As<float>(x);
            Builds[b].MFilterProcessSamplesFloat(f, states[b][0], floats[b].data(), floats[b].data(), 4096);
            doubles[b] = x;
            Builds[b].MFilterProcessSamplesDouble(f, states[b][1], doubles[b].data(), doubles[b].data(), 4096);
            MFilter g = designs[d];
            blocks[b].assign(x.size(), 0.0);
            Builds[b].MFilterProcessSamplesBlock4(g, states[b][2], const_cast<double*>(x.data()), blocks[b].data(),
                                                  4096);
            MFilter h = designs[d];
            saturated[b] = As<float>(x);
            for (float& v : saturated[b])
                v *= 4.0f;
            Builds[b].MFilterProcessSamplesFloatWithSaturation(h, states[b][3], saturated[b].data(),
                                                               saturated[b].data(), 4096, 0.5);
            const std::string where = std::string(Builds[b].label) + " section " + std::to_string(d);
            ExpectFollows(reference, floats[b], false, where + " float");
            ExpectFollows(reference, doubles[b], false, where + " double");
            ExpectFollows(reference, blocks[b], false, where + " blocks");
        }
        const std::string where = "section " + std::to_string(d);
        ExpectFollows(Doubles(floats[0]), floats[1], false, where + " float against _Default");
        ExpectFollows(doubles[0], doubles[1], false, where + " double against _Default");
        ExpectFollows(blocks[0], blocks[1], false, where + " blocks against _Default");
        ExpectFollows(Doubles(saturated[0]), saturated[1], false, where + " saturating against _Default");
        EXPECT_TRUE(SameBits(floats[1], floats[2]) && SameBits(doubles[1], doubles[2]) &&
                    SameBits(blocks[1], blocks[2]) && SameBits(saturated[1], saturated[2]))
            << where;
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(SameBits(states[1][r], states[2][r])) << where << " state " << r;
    }
}

// Each fixture section after the other over the scipy input: in double
// scipy's cascades; in float (rounded between the sections) each section
// against the direct form on the very float input it was given, and the
// first against scipy.
TEST(WideFilterRunners, SectionAfterSectionGivesTheScipyCascades)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<double> input(RunnerInput, RunnerInput + RunnerLength);
    for (const RunnerBuild& build : Builds)
    {
        const BindRunners bind(build);
        std::vector<float> floats = As<float>(input);
        std::vector<double> doubles = input;
        for (int k = 0; k < RunnerSections; ++k)
        {
            MFilter f = FixtureSection(k), g = FixtureSection(k);
            MFilterState s, t;
            const std::vector<double> given = Doubles(floats);
            build.MFilterProcessSamplesFloat(f, s, floats.data(), floats.data(), RunnerLength);
            build.MFilterProcessSamplesDouble(g, t, doubles.data(), doubles.data(), RunnerLength);
            const std::vector<double> scipy(RunnerCascade[k], RunnerCascade[k] + RunnerLength);
            const std::string sections = "sections 0 to " + std::to_string(k);
            ExpectFollows(DirectForm({FixtureSection(k)}, {MFilterState()}, given), floats, false,
                          Where(build, "float, section " + std::to_string(k), RunnerLength));
            if (k == 0)
                ExpectFollows(scipy, floats, false, Where(build, "float, " + sections, RunnerLength));
            ExpectFollows(scipy, doubles, false, Where(build, "double, " + sections, RunnerLength));
        }
    }
}

// The wide builds' split of a call: under 8 samples sample steps only (the
// same as one call per sample), from 8 on blocks of four (the block runner's
// results) and then the 1 to 3 left by sample steps; a long call sample by
// sample follows the blocks within the bound.
TEST(WideFilterRunners, CountsSplitIntoBlocksAndSampleSteps)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<MFilter> designs = RandomSections(4, 37);
    for (const RunnerBuild* build : {&AVX2, &AVX512})
        for (const MFilter& design : designs)
            for (int count : {1, 3, 7, 8, 9, 10, 11, 603})
            {
                const BindRunners bind(*build);
                const std::vector<double> x = Noise(count, static_cast<unsigned>(count));
                MFilter f = design, g = design, h = design;
                MFilterState whole = StartState, steps = StartState, split = StartState;
                std::vector<double> y(x.size()), bySteps(x.size()), bySplit(x.size());
                build->MFilterProcessSamplesDouble(f, whole, x.data(), y.data(), count);
                for (int i = 0; i < count; ++i)
                    build->MFilterProcessSamplesDouble(g, steps, x.data() + i, bySteps.data() + i, 1);
                const int blocked = count >= 8 ? count & ~3 : 0;
                build->MFilterProcessSamplesBlock4(h, split, const_cast<double*>(x.data()), bySplit.data(), blocked);
                for (int i = blocked; i < count; ++i)
                    build->MFilterProcessSamplesDouble(h, split, x.data() + i, bySplit.data() + i, 1);
                const std::string where = Where(*build, "", count);
                EXPECT_TRUE(SameBits(y, bySplit) && SameBits(whole, split)) << where;
                if (count < 8)
                    EXPECT_TRUE(SameBits(y, bySteps) && SameBits(whole, steps)) << where;
                else
                    ExpectFollows(bySteps, y, false, where + ": blocks against sample steps");
                // The float runner is the double runner on widened samples.
                std::vector<float> floats = As<float>(x);
                MFilter e = design;
                MFilterState s = StartState;
                build->MFilterProcessSamplesFloat(e, s, floats.data(), floats.data(), count);
                EXPECT_TRUE(SameBits(floats, As<float>(y)) && SameBits(s, whole)) << where << " float";
            }
}

// One call of 300 or 603 samples and the same samples in calls of 256 + 44
// or 256 + 256 + 88 + 3: the same outputs, states within 1 ulp, for the
// single runners and every cascade form, fused and not.
TEST(WideFilterRunners, ChunkSplitsContinueAsOneRun)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<MFilter> designs = RandomSections(5, 41);
    const std::vector<std::vector<int>> splits = {{300}, {256, 44}, {603}, {256, 256, 88, 3}};
    for (const RunnerBuild& build : Builds)
        for (size_t pattern = 0; pattern < splits.size(); pattern += 2)
        {
            const BindRunners bind(build);
            const int total = splits[pattern][0];
            const std::vector<double> x = Noise(total, 7);
            struct Result
            {
                std::vector<float> single;
                MFilterState singleState;
                std::vector<double> cascade[2][2];
                std::vector<MFilterState> cascadeStates[2][2];
            } results[2];
            for (int way = 0; way < 2; ++way)
            {
                const std::vector<int>& blocks = splits[pattern + static_cast<size_t>(way)];
                Result& r = results[way];
                MFilter f = designs[0];
                r.single = As<float>(x);
                r.singleState = StartState;
                for (int start = 0, b = 0; start < total; start += blocks[static_cast<size_t>(b++)])
                    build.MFilterProcessSamplesFloat(f, r.singleState, r.single.data() + start, r.single.data() + start,
                                                     blocks[static_cast<size_t>(b)]);
                for (int pairing = 0; pairing < 2; ++pairing)
                    for (int pointers = 0; pointers < 2; ++pointers)
                    {
                        std::vector<MFilter> sections = Fresh(designs);
                        sections[0].pairable = 1;
                        std::vector<MFilterState> states(sections.size());
                        std::vector<double> y(x.size());
                        for (int start = 0, b = 0; start < total; start += blocks[static_cast<size_t>(b++)])
                            RunCascade<double>(build, pointers != 0, sections, states, x.data() + start,
                                               y.data() + start, blocks[static_cast<size_t>(b)],
                                               static_cast<char>(pairing));
                        r.cascade[pairing][pointers] = y;
                        r.cascadeStates[pairing][pointers] = states;
                    }
            }
            const std::string where = Where(build, "split", total);
            EXPECT_TRUE(SameBits(results[0].single, results[1].single)) << where;
            EXPECT_TRUE(StatesWithinOneUlp(results[0].singleState, results[1].singleState)) << where;
            for (int pairing = 0; pairing < 2; ++pairing)
                for (int pointers = 0; pointers < 2; ++pointers)
                {
                    EXPECT_TRUE(SameBits(results[0].cascade[pairing][pointers], results[1].cascade[pairing][pointers]))
                        << where << " cascade pairing " << pairing << " pointers " << pointers;
                    for (size_t k = 0; k < designs.size(); ++k)
                        EXPECT_TRUE(StatesWithinOneUlp(results[0].cascadeStates[pairing][pointers][k],
                                                       results[1].cascadeStates[pairing][pointers][k]))
                            << where << " cascade pairing " << pairing << " section " << k;
                }
        }
}

// The wide runners build a section's rows before their first block only:
// when the rows are missing or the coefficients changed. A call under 8
// samples leaves both alone but already runs the new coefficients.
TEST(WideFilterRunners, RowsAreRebuiltBeforeTheFirstBlockOnly)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<MFilter> designs = RandomSections(2, 53);
    for (const RunnerBuild* build : {&AVX2, &AVX512})
    {
        const BindRunners bind(*build);
        MFilter f = designs[0];
        MFilterState s;
        std::vector<float> x = As<float>(Noise(64, 3));
        build->MFilterProcessSamplesFloat(f, s, x.data(), x.data(), 7);
        EXPECT_EQ(nullptr, f.arrays);
        EXPECT_EQ(1, f.changed);
        build->MFilterProcessSamplesFloat(f, s, x.data(), x.data(), 8);
        ASSERT_NE(nullptr, f.arrays);
        EXPECT_EQ(0, f.changed);
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(f.arrays) % 32);
        MFilter portable = designs[0];
        Portable.MFilterUpdateArrays(portable);
        for (int i = 0; i < 24; ++i)
            EXPECT_NEAR(f.arrays[i], portable.arrays[i], 1e-14 * std::max(1.0, std::fabs(portable.arrays[i])))
                << build->label << " row " << i / 4 << " lane " << i % 4;

        // New coefficients between calls: the flag is set, the short call
        // leaves it and the rows, the next long one rebuilds them.
        const std::vector<double> input = Noise(40, 4);
        MFilterState start = s;
        f.b0 = designs[1].b0;
        f.b1 = designs[1].b1;
        f.b2 = designs[1].b2;
        f.f1 = designs[1].f1;
        f.f2 = designs[1].f2;
        f.changed = 1;
        const double oldRow = f.arrays[4];
        std::vector<double> y = input;
        build->MFilterProcessSamplesDouble(f, s, y.data(), y.data(), 5);
        EXPECT_EQ(1, f.changed);
        EXPECT_EQ(oldRow, f.arrays[4]);
        build->MFilterProcessSamplesDouble(f, s, y.data() + 5, y.data() + 5, 35);
        EXPECT_EQ(0, f.changed);
        EXPECT_EQ(designs[1].f1, f.arrays[4]);
        ExpectFollows(DirectForm({designs[1]}, {start}, input), y, false, build->label);
    }
}

// A fused record's coefficients are the products of its sections' (scipy's
// polymul), its rows are the portable build's within rounding and are
// rebuilt before the first block after each change, and the rows times the
// known values give the block's four outputs.
TEST(WideFilterRunners, FusedSectionsTheirRowsAndTheirBlocks)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    for (const RunnerBuild& build : Builds)
        for (int k = 0; k + 1 < RunnerSections; ++k)
        {
            const BindRunners bind(build);
            const MFilter first = FixtureSection(k), second = FixtureSection(k + 1);
            MFilterOrder4 fused;
            build.MFilterOrder4Initialize(fused, first, second);
            const double got[9] = {fused.b0, fused.b1, fused.b2, fused.b3, fused.b4,
                                   fused.a1, fused.a2, fused.a3, fused.a4};
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(got[i], RunnerFused[k][i], 1e-15 * std::max(1.0, std::fabs(RunnerFused[k][i])))
                    << build.label << " pair " << k << " coefficient " << i;
            EXPECT_EQ(1, fused.arraysStale);

            MFilterOrder4 portable = fused;
            portable.matrix = nullptr;
            Portable.MFilterOrder4UpdateArrays(portable);
            MFilterOrder4State state{0.3, -0.7, 0.2, 0.9, 0.25, 0.5, -0.35, 0.1};
            const MFilterOrder4State before = state;
            double data[4] = {-0.4, 0.8, 0.1, -0.6};
            const double known[12] = {0.3, -0.7, 0.2, 0.9, -0.4, 0.8, 0.1, -0.6, 0.25, 0.5, -0.35, 0.1};
            build.MFilterOrder4ProcessSamplesBlock4(fused, state, data, 4);
            if (&build != &Portable) // the portable runner reads no rows
            {
                ASSERT_NE(nullptr, fused.matrix) << build.label;
                EXPECT_EQ(0, fused.arraysStale);
                EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(fused.matrix) % 32);
                for (int i = 0; i < 48; ++i)
                    EXPECT_NEAR(fused.matrix[i], portable.matrix[i],
                                1e-13 * std::max(1.0, std::fabs(portable.matrix[i])))
                        << build.label << " pair " << k << " row " << i / 4 << " lane " << i % 4;
            }
            MFilterOrder4 rebuilt = fused;
            rebuilt.matrix = nullptr;
            build.MFilterOrder4UpdateArrays(rebuilt);
            EXPECT_EQ(0, rebuilt.arraysStale);
            for (int i = 0; i < 48; ++i)
                EXPECT_NEAR(rebuilt.matrix[i], portable.matrix[i], 1e-13 * std::max(1.0, std::fabs(portable.matrix[i])))
                    << build.label << " pair " << k << " rebuilt row " << i / 4 << " lane " << i % 4;
            for (int j = 0; j < 4; ++j)
            {
                long double y = 0.0L;
                for (int r = 0; r < 12; ++r)
                    y += static_cast<long double>(portable.matrix[r * 4 + j]) * known[r];
                EXPECT_NEAR(data[j], static_cast<double>(y), 1e-12) << build.label << " output " << j;
            }
            EXPECT_EQ(state.x1, -0.6);
            EXPECT_EQ(state.x4, -0.4);
            EXPECT_EQ(state.y1, data[3]);
            EXPECT_EQ(state.y4, data[0]);
            // A count of 0: neither the samples nor the state change.
            MFilterOrder4State unchanged = before;
            build.MFilterOrder4ProcessSamplesBlock4(fused, unchanged, data, 0);
            EXPECT_EQ(0, std::memcmp(&unchanged, &before, sizeof before));
        }
}

namespace
{
// The blocks of a fused pair against the pair's two sections run apart.
template <class T>
void CheckFusedAgainstSeparate()
{
    for (int sections = 2; sections <= 6; ++sections)
        for (int count : {603, 4096})
        {
            const std::vector<MFilter> designs = RandomSections(sections, static_cast<unsigned>(60 + sections));
            const std::vector<double> x = Noise(count, static_cast<unsigned>(count + sections));
            const std::vector<double> reference = DirectForm(designs, std::vector<MFilterState>(designs.size()), x);
            std::vector<T> outputs[3][2];
            std::vector<MFilterState> states[3][2];
            for (int b = 0; b < 3; ++b)
                for (int pairing = 0; pairing < 2; ++pairing)
                {
                    std::vector<MFilter> f = Fresh(designs);
                    f[0].pairable = 1;
                    states[b][pairing].assign(designs.size(), MFilterState());
                    outputs[b][pairing] = As<T>(x);
                    T* data = outputs[b][pairing].data();
                    RunCascade<T>(Builds[b], (sections + pairing) % 2 == 1, f, states[b][pairing], data, data, count,
                                  static_cast<char>(pairing));
                    EXPECT_EQ(pairing == 1, f[0].order4 != nullptr);
                    const std::string where = Where(
                        Builds[b], std::to_string(sections) + " sections pairing " + std::to_string(pairing), count);
                    ExpectFollows(reference, outputs[b][pairing], pairing == 1, where);
                }
            const std::string where = std::to_string(sections) + " sections count " + std::to_string(count);
            ExpectFollows(Doubles(outputs[0][1]), outputs[1][1], true, where + " fused, _AVX2 against _Default");
            ExpectFollows(Doubles(outputs[0][0]), outputs[1][0], false, where + " _AVX2 against _Default");
            ExpectFollows(Doubles(outputs[1][0]), outputs[1][1], true, where + " fused against separate");
            for (int pairing = 0; pairing < 2; ++pairing)
                EXPECT_TRUE(SameBits(outputs[1][pairing], outputs[2][pairing]) &&
                            SameBits(states[1][pairing], states[2][pairing]))
                    << where << " _AVX512 against _AVX2, pairing " << pairing;
        }
}

// Every cascade form of one build over the scipy input, fused and not.
template <class T>
void CheckCascadesAgainstScipy(const RunnerBuild& build)
{
    const std::vector<double> input(RunnerInput, RunnerInput + RunnerLength);
    for (int pairing = 0; pairing < 2; ++pairing)
        for (int pointers = 0; pointers < 2; ++pointers)
            for (int count = 1; count <= RunnerSections; ++count)
            {
                std::vector<MFilter> sections;
                for (int k = 0; k < count; ++k)
                    sections.push_back(FixtureSection(k));
                sections[0].pairable = 1;
                std::vector<MFilterState> states(sections.size());
                std::vector<T> y = As<T>(input);
                RunCascade<T>(build, pointers != 0, sections, states, y.data(), y.data(), RunnerLength,
                              static_cast<char>(pairing));
                const std::vector<double> scipy(RunnerCascade[count - 1], RunnerCascade[count - 1] + RunnerLength);
                ExpectFollows(scipy, y, pairing == 1,
                              Where(build,
                                    std::to_string(count) + " sections pairing " + std::to_string(pairing) +
                                        " pointers " + std::to_string(pointers),
                                    RunnerLength));
            }
}
} // namespace

// A fused pair follows its two sections run one after the other (1e-9 of
// the RMS in double, 110 dB in float), in every build and form, from 2 to
// 6 sections (pairs and an odd last section); the wide builds follow the
// portable one and agree bit for bit; and every form gives scipy's cascades.
TEST(WideFilterRunners, FusedPairsFollowTheirSectionsAndScipy)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    CheckFusedAgainstSeparate<double>();
    CheckFusedAgainstSeparate<float>();
    for (const RunnerBuild& build : Builds)
    {
        const BindRunners bind(build);
        CheckCascadesAgainstScipy<double>(build);
        CheckCascadesAgainstScipy<float>(build);
    }
}

// The cascade's special cases: no sections copies the input (in place
// nothing), a count of 0 touches no state, one section is the single
// runner, pairing without the first section's permission is no pairing,
// 13 samples are 12 in blocks and one sample step, and with five sections
// the pairs (0, 1) and (2, 3) are fused and section 4 runs alone.
TEST(WideFilterRunners, CascadeEdges)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<MFilter> designs = RandomSections(5, 71);
    const std::vector<float> x = As<float>(Noise(603, 9));
    for (const RunnerBuild& build : Builds)
    {
        const BindRunners bind(build);
        const std::string where = build.label;
        std::vector<float> y(x.size(), 7.0f);
        build.MFilterMultiProcessSamples(nullptr, nullptr, 0, x.data(), y.data(), 603, 1);
        EXPECT_TRUE(SameBits(x, y)) << where;
        std::vector<double> d = Doubles(x), e(x.size(), 7.0);
        build.MFilterMultiProcessSamplesDouble_Pointers(nullptr, nullptr, -1, d.data(), e.data(), 603, 0);
        EXPECT_TRUE(SameBits(d, e)) << where;
        build.MFilterMultiProcessSamples(nullptr, nullptr, 0, y.data(), y.data(), 603, 1);
        EXPECT_TRUE(SameBits(x, y)) << where;

        for (int pairing = 0; pairing < 2; ++pairing)
            for (int pointers = 0; pointers < 2; ++pointers)
            {
                std::vector<MFilter> f = Fresh(designs);
                f[0].pairable = 1;
                std::vector<MFilterState> s(designs.size(), StartState);
                std::vector<float> out(x.size(), 7.0f);
                RunCascade<float>(build, pointers != 0, f, s, x.data(), out.data(), 0, static_cast<char>(pairing));
                EXPECT_EQ(std::vector<float>(x.size(), 7.0f), out) << where;
                for (const MFilterState& state : s)
                    EXPECT_TRUE(SameBits(state, StartState)) << where << " count 0 pairing " << pairing;
                EXPECT_EQ(nullptr, f[0].order4);
            }

        // One section with pairing: the single-section runner, bit for bit.
        for (int count : {7, 603})
        {
            std::vector<MFilter> f = Fresh({designs[0]});
            f[0].pairable = 1;
            std::vector<MFilterState> s(1);
            std::vector<float> cascade(x.begin(), x.begin() + count), single = cascade;
            RunCascade<float>(build, false, f, s, cascade.data(), cascade.data(), count, 1);
            MFilter g = designs[0];
            MFilterState t;
            build.MFilterProcessSamplesFloat(g, t, single.data(), single.data(), count);
            EXPECT_TRUE(SameBits(cascade, single) && SameBits(s[0], t)) << where << " one section, count " << count;
        }

        // Pairing asked, not allowed: the same as not asked.
        for (int count : {7, 603})
        {
            std::vector<float> outputs[2];
            for (int pairing = 0; pairing < 2; ++pairing)
            {
                std::vector<MFilter> f = Fresh(designs);
                std::vector<MFilterState> s(f.size());
                outputs[pairing].assign(x.begin(), x.begin() + count);
                RunCascade<float>(build, false, f, s, outputs[pairing].data(), outputs[pairing].data(), count,
                                  static_cast<char>(pairing));
                EXPECT_EQ(nullptr, f[0].order4) << where;
            }
            EXPECT_TRUE(SameBits(outputs[0], outputs[1])) << where << " not allowed, count " << count;
        }

        // 13 samples through three sections: 12 in blocks, then one step.
        for (int pairing = 0; pairing < 2; ++pairing)
        {
            std::vector<float> outputs[2];
            std::vector<MFilterState> states[2];
            for (int way = 0; way < 2; ++way)
            {
                std::vector<MFilter> f = Fresh({designs[0], designs[1], designs[2]});
                f[0].pairable = 1;
                states[way].assign(3, MFilterState());
                outputs[way].assign(x.begin(), x.begin() + 13);
                float* data = outputs[way].data();
                if (way == 0)
                    RunCascade<float>(build, false, f, states[way], data, data, 13, static_cast<char>(pairing));
                else
                {
                    RunCascade<float>(build, false, f, states[way], data, data, 12, static_cast<char>(pairing));
                    RunCascade<float>(build, false, f, states[way], data + 12, data + 12, 1,
                                      static_cast<char>(pairing));
                }
            }
            EXPECT_TRUE(SameBits(outputs[0], outputs[1]) && SameBits(states[0], states[1]))
                << where << " 13 samples, pairing " << pairing;
        }

        // Five sections fused: blocks and per-sample runs alike.
        for (int count : {7, 603})
        {
            std::vector<MFilter> f = Fresh(designs);
            f[0].pairable = 1;
            std::vector<MFilterState> s(f.size());
            std::vector<float> out(x.begin(), x.begin() + count);
            RunCascade<float>(build, true, f, s, out.data(), out.data(), count, 1);
            EXPECT_TRUE(f[0].order4 != nullptr && f[2].order4 != nullptr) << where;
            EXPECT_TRUE(f[1].order4 == nullptr && f[3].order4 == nullptr && f[4].order4 == nullptr) << where;
            ExpectFollows(DirectForm(designs, std::vector<MFilterState>(5),
                                     Doubles(std::vector<float>(x.begin(), x.begin() + count))),
                          out, true, where + " five sections fused, count " + std::to_string(count));
        }
    }
}

namespace
{
void ExpectAllBounded(const std::vector<double>& y, const std::vector<MFilterState>& states, const std::string& where)
{
    for (size_t i = 0; i < y.size(); ++i)
        ASSERT_TRUE(Bounded(y[i])) << where << " output " << i << ": " << y[i];
    for (size_t k = 0; k < states.size(); ++k)
        ASSERT_TRUE(Bounded(states[k])) << where << " state " << k << ": " << states[k].y1 << ", " << states[k].y2;
}

// Unit steps with a few bad samples: an infinity, a not-a-number, a huge
// value.
std::vector<double> Overdrive(int count)
{
    std::vector<double> x(static_cast<size_t>(count), 1.0);
    for (int i = 0; i < count; ++i)
    {
        if (i % 97 == 5)
            x[static_cast<size_t>(i)] = INFINITY;
        else if (i % 97 == 40)
            x[static_cast<size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
        else if (i % 97 == 70)
            x[static_cast<size_t>(i)] = -1e30;
    }
    return x;
}
} // namespace

// An unstable section (f1 = 2.5, f2 = 0, and a resonance outside the unit
// circle) driven by steps, infinities, not-a-numbers and huge values never
// leaves ±100000 in its outputs or its stored outputs: every build, every
// runner, block and per-sample paths, plain and fused cascades with their
// tails and their calls under 8 samples.
TEST(WideFilterRunners, EveryPathStaysWithinTheLimit)
{
    const MFilter unstable[2] = {Section(1.0, 0.0, 0.0, 2.5, 0.0), Section(1.0, 0.5, 0.25, 1.9, -0.5)};
    for (const RunnerBuild* runnable : RunnableBuilds())
        for (const MFilter& design : unstable)
            for (int count : {7, 8, 11, 603})
            {
                const RunnerBuild& build = *runnable;
                const BindRunners bind(build);
                const std::vector<double> x = Overdrive(count);
                const std::string where = Where(build, "", count);
                for (int runner = 0; runner < 4; ++runner)
                {
                    MFilter f = design;
                    std::vector<MFilterState> s(1);
                    std::vector<double> y(x.size());
                    std::vector<float> in = As<float>(x), out(x.size());
                    if (runner == 0)
                        build.MFilterProcessSamplesDouble(f, s[0], x.data(), y.data(), count);
                    else if (runner == 1)
                    {
                        build.MFilterProcessSamplesFloat(f, s[0], in.data(), out.data(), count);
                        y = Doubles(out);
                    }
                    else if (runner == 2)
                    {
                        build.MFilterProcessSamplesFloatWithSaturation(f, s[0], in.data(), out.data(), count, 0.5);
                        y = Doubles(out);
                    }
                    else
                        build.MFilterProcessSamplesBlock4(f, s[0], const_cast<double*>(x.data()), y.data(), count & ~3);
                    ExpectAllBounded(runner == 3 ? std::vector<double>(y.begin(), y.begin() + (count & ~3)) : y, s,
                                     where + " runner " + std::to_string(runner));
                }
                for (int sections = 1; sections <= 5; ++sections)
                    for (int pairing = 0; pairing < 2; ++pairing)
                        for (int pointers = 0; pointers < 2; ++pointers)
                        {
                            std::vector<MFilter> f(static_cast<size_t>(sections), design);
                            f[0].pairable = 1;
                            std::vector<MFilterState> s(f.size());
                            std::vector<double> y = x;
                            // Twice: the second call starts from limited memories.
                            for (int call = 0; call < 2; ++call)
                                RunCascade<double>(build, pointers != 0, f, s, y.data(), y.data(), count,
                                                   static_cast<char>(pairing));
                            ExpectAllBounded(y, s,
                                             where + " cascade of " + std::to_string(sections) + " pairing " +
                                                 std::to_string(pairing));
                            std::vector<float> z = As<float>(x);
                            RunCascade<float>(build, pointers != 0, f, s, z.data(), z.data(), count,
                                              static_cast<char>(pairing));
                            ExpectAllBounded(Doubles(z), s,
                                             where + " float cascade of " + std::to_string(sections) + " pairing " +
                                                 std::to_string(pairing));
                        }
            }
}

// The lines runner gives every line, to the bit, what the single-section
// runner of the same build gives it alone (outputs and state records), and
// the series runner what that runner gives it with the first section and
// then the second (two designs, in either order): one to nine lines (groups
// of four and the lines after them), each from its own states, over the
// counts of sample steps alone, blocks with and without a tail (pairs of
// blocks alone and with a last single block); one line overdriven
// (infinities and NaNs among its inputs, an unstable section) so that the
// limit acts on some lanes and not on others; one line far below
// audibility, whose written-back histories become zeros.
TEST(WideFilterRunners, LinesRunnerGivesEachLineItsSingleRun)
{
    const std::vector<MFilter> designs = {RandomSections(1, 41)[0], Section(1.0, 0.5, 0.25, 1.9, -0.5)};
    // The sections of a call: one design, or a design then the other.
    const std::vector<std::vector<int>> series = {{0}, {1}, {0, 1}, {1, 0}};
    for (const RunnerBuild* runnable : RunnableBuilds())
        for (const std::vector<int>& sections : series)
            for (int lineCount : {1, 3, 4, 5, 9})
                for (int count : {0, 1, 7, 8, 9, 11, 12, 15, 257, 301, 603})
                {
                    const RunnerBuild& build = *runnable;
                    const BindRunners bind(build);
                    std::string where = Where(build, "lines " + std::to_string(lineCount), count) + " sections";
                    for (int design : sections)
                        where += " f1 " + std::to_string(designs[static_cast<size_t>(design)].f1);
                    const int n = static_cast<int>(sections.size());
                    std::vector<std::vector<float>> lines, alone;
                    // states[section][line]
                    std::vector<std::vector<MFilterState>> states(static_cast<size_t>(n)), aloneStates;
                    for (int j = 0; j < lineCount; ++j)
                    {
                        std::vector<double> x =
                            j == 2 ? Overdrive(count) : Noise(count, static_cast<unsigned>(300 + j));
                        for (int k = 0; k < n; ++k)
                        {
                            const double w = 0.125 * j + 0.5 * k;
                            MFilterState state{StartState.y1 * w, StartState.x1 - w, StartState.y2 + w,
                                               StartState.x2 * w};
                            if (j == 3)
                                // Far below audibility: the histories written back become zeros.
                                state = MFilterState{1e-31, -2e-31, 0.0, 1e-32 * (k + 1)};
                            states[static_cast<size_t>(k)].push_back(state);
                        }
                        if (j == 3)
                            for (double& v : x)
                                v *= 1e-33;
                        lines.push_back(As<float>(x));
                    }
                    alone = lines;
                    aloneStates = states;
                    std::vector<MFilter> f, g;
                    for (int design : sections)
                    {
                        f.push_back(designs[static_cast<size_t>(design)]);
                        g.push_back(designs[static_cast<size_t>(design)]);
                    }
                    std::vector<float*> pointers;
                    std::vector<std::vector<MFilterState*>> statePointers(static_cast<size_t>(n));
                    for (int j = 0; j < lineCount; ++j)
                    {
                        pointers.push_back(lines[static_cast<size_t>(j)].data());
                        for (int k = 0; k < n; ++k)
                            statePointers[static_cast<size_t>(k)].push_back(
                                &states[static_cast<size_t>(k)][static_cast<size_t>(j)]);
                    }
                    if (n == 1)
                        build.MFilterProcessSamplesFloatLines(f[0], statePointers[0].data(), pointers.data(), lineCount,
                                                              count);
                    else
                        build.MFilterProcessSamplesFloatLinesSeries(f[0], f[1], statePointers[0].data(),
                                                                    statePointers[1].data(), pointers.data(), lineCount,
                                                                    count);
                    for (int j = 0; j < lineCount; ++j)
                    {
                        float* line = alone[static_cast<size_t>(j)].data();
                        for (int k = 0; k < n; ++k)
                            build.MFilterProcessSamplesFloat(
                                g[static_cast<size_t>(k)], aloneStates[static_cast<size_t>(k)][static_cast<size_t>(j)],
                                line, line, count);
                    }
                    for (int j = 0; j < lineCount; ++j)
                    {
                        EXPECT_TRUE(SameBits(lines[static_cast<size_t>(j)], alone[static_cast<size_t>(j)]))
                            << where << " line " << j;
                        for (int k = 0; k < n; ++k)
                            EXPECT_TRUE(SameBits(states[static_cast<size_t>(k)][static_cast<size_t>(j)],
                                                 aloneStates[static_cast<size_t>(k)][static_cast<size_t>(j)]))
                                << where << " line " << j << " section " << k;
                    }
                }
}

// A pair that changes between fused and separate runs (pairing asked or
// not, the pairable byte) starts from silence instead of reading its records
// in the other layout, while the sections that keep their mode keep their
// history (the odd last section among them): against a direct form in long
// double that runs on through the calls and zeroes just those sections. Two
// channels share the sections; with two section sets over the same records
// (as owners swap a rebuilt set in, each set made ready with the set-up call
// on scratch records) the calls alternate between the sets. Calls of 300, 7
// and 301 samples: blocks, sample steps alone, blocks and a tail. In every
// build, contiguous and through pointers.
TEST(WideFilterRunners, ChangingAPairsModeStartsItFromSilence)
{
    const std::vector<MFilter> designs = RandomSections(4, 83);
    const int lengths[3] = {300, 7, 301};
    struct Call
    {
        int sections;
        char pairing;
        char pairable;
        unsigned silenced; // the sections that start this call from silence
    };
    const Call plans[][3] = {
        {{4, 1, 1, 0}, {4, 0, 1, 0xF}, {4, 1, 1, 0xF}}, // fused, separate, fused again
        {{3, 1, 1, 0}, {3, 0, 1, 0x3}, {3, 1, 1, 0x3}}, // the odd last section keeps its history
        {{4, 1, 1, 0}, {4, 1, 0, 0xF}, {4, 1, 1, 0xF}}, // the pairable byte cleared and set again
        {{4, 1, 1, 0}, {4, 1, 1, 0}, {4, 1, 1, 0}},     // no change, no silence
        {{3, 1, 1, 0}, {3, 1, 1, 0}, {3, 1, 1, 0}},
    };
    for (const RunnerBuild* runnable : RunnableBuilds())
        for (int pointers = 0; pointers < 2; ++pointers)
            for (int setCount = 1; setCount <= 2; ++setCount)
                for (const auto& plan : plans)
                {
                    const RunnerBuild& build = *runnable;
                    const BindRunners bind(build);
                    std::vector<MFilter> sets[2] = {Fresh(designs), Fresh(designs)};
                    for (std::vector<MFilter>& f : sets)
                        for (int k = 0; k + 1 < 4; k += 2)
                        {
                            MFilterState scratch[2];
                            f[static_cast<size_t>(k)].InitializeFilterOrder4Optimization(f[static_cast<size_t>(k + 1)],
                                                                                         scratch[0], scratch[1]);
                        }
                    std::vector<MFilterState> s[2] = {std::vector<MFilterState>(4), std::vector<MFilterState>(4)};
                    long double memory[2][4][4] = {}; // y1, x1, y2, x2 of each channel's sections
                    int start = 0;
                    for (int call = 0; call < 3; ++call)
                    {
                        const Call c = plan[call];
                        const int n = lengths[call];
                        std::vector<MFilter>& f = sets[call % setCount];
                        f[0].pairable = c.pairable;
                        for (int channel = 0; channel < 2; ++channel)
                        {
                            const std::vector<double> x = Noise(start + n, static_cast<unsigned>(13 + channel));
                            std::vector<double> got(x.begin() + start, x.end()), want = got;
                            RunCascade<double>(build, pointers != 0, f, s[channel], got.data(), got.data(), n,
                                               c.pairing, c.sections);
                            for (int k = 0; k < c.sections; ++k)
                            {
                                long double(&m)[4] = memory[channel][k];
                                if (c.silenced & (1u << k))
                                    m[0] = m[1] = m[2] = m[3] = 0.0L;
                                const MFilter& d = designs[static_cast<size_t>(k)];
                                for (double& v : want)
                                {
                                    const long double out =
                                        d.b0 * v + d.b1 * m[1] + d.b2 * m[3] + d.f1 * m[0] + d.f2 * m[2];
                                    m[3] = m[1];
                                    m[1] = v;
                                    m[2] = m[0];
                                    m[0] = out;
                                    v = static_cast<double>(out);
                                }
                            }
                            ExpectFollows(
                                want, got, true,
                                std::string(build.label) + " pointers " + std::to_string(pointers) + " sets " +
                                    std::to_string(setCount) + " channel " + std::to_string(channel) + " call " +
                                    std::to_string(call) + " sections " + std::to_string(c.sections) + " pairing " +
                                    std::to_string(int(c.pairing)) + " pairable " + std::to_string(int(c.pairable)));
                        }
                        start += n;
                    }
                }
}

// A fused pair that passes a steady level exactly leaves records that read
// like two separate histories (the oldest inputs equal the newest outputs);
// the fused runs must still take them for their own history, call after
// call, in blocks and sample steps: two half-sum sections pass 0.5 as 0.5
// from the third sample on, in every build, float and double.
TEST(WideFilterRunners, ASteadyLevelKeepsAFusedPairsHistory)
{
    for (const RunnerBuild* runnable : RunnableBuilds())
    {
        const RunnerBuild& build = *runnable;
        for (int precision = 0; precision < 2; ++precision)
        {
            std::vector<MFilter> f = {Section(0.5, 0.5, 0.0, 0.0, 0.0), Section(0.5, 0.5, 0.0, 0.0, 0.0)};
            f[0].pairable = 1;
            std::vector<MFilterState> s(2);
            int n = 0;
            for (int call = 0; call < 12; ++call)
            {
                const int count = call % 2 == 0 ? 8 : 5;
                std::vector<double> d(static_cast<size_t>(count), 0.5);
                std::vector<float> x(static_cast<size_t>(count), 0.5f);
                if (precision == 0)
                    RunCascade<double>(build, false, f, s, d.data(), d.data(), count, 1);
                else
                {
                    RunCascade<float>(build, false, f, s, x.data(), x.data(), count, 1);
                    d = Doubles(x);
                }
                for (int i = 0; i < count; ++i, ++n)
                {
                    if (n >= 2)
                    {
                        ASSERT_EQ(0.5, d[static_cast<size_t>(i)])
                            << build.label << (precision == 0 ? " double" : " float") << " sample " << n;
                    }
                }
            }
        }
    }
}

// The block runners run whole blocks of four: a count that is not a
// multiple of 4 (which callers never pass, and debug builds assert) runs
// the whole blocks in it and leaves the remainder alone; the input is only
// read, and nothing before or after the output is written (no history slots
// before the input, no block past the count), in every build.
TEST(WideFilterRunners, BlockRunnersRunWholeBlocksOnly)
{
    const MFilter design = RandomSections(1, 91)[0];
    MFilterOrder4 fusedDesign;
    Portable.MFilterOrder4Initialize(fusedDesign, RandomSections(2, 92)[0], RandomSections(2, 92)[1]);
    const double canary = -12345.0;
    const int start = 4;
    for (const RunnerBuild* runnable : RunnableBuilds())
    {
        const RunnerBuild& build = *runnable;
        const BindRunners bind(build);
        for (int count : {8, 6, 0})
        {
            const std::string where = Where(build, "", count);
            std::vector<double> in(20, canary), out(20, canary);
            for (int i = 0; i < 12; ++i)
                in[static_cast<size_t>(start + i)] = 0.1 * (i + 1);
            const std::vector<double> original = in;
            MFilter f = design;
            MFilterState s = StartState;
            MFilterOrder4 fused = fusedDesign;
            fused.matrix = nullptr;
            MFilterOrder4State state{};
            std::vector<double> data = in;
            if (count % 4 != 0)
            {
                EXPECT_DEBUG_DEATH(
                    build.MFilterProcessSamplesBlock4(f, s, in.data() + start, out.data() + start, count), "count % 4");
                EXPECT_DEBUG_DEATH(build.MFilterOrder4ProcessSamplesBlock4(fused, state, data.data() + start, count),
                                   "count % 4");
#ifndef NDEBUG
                continue;
#endif
            }
            else
            {
                build.MFilterProcessSamplesBlock4(f, s, in.data() + start, out.data() + start, count);
                build.MFilterOrder4ProcessSamplesBlock4(fused, state, data.data() + start, count);
            }
            const int written = count & ~3;
            EXPECT_TRUE(SameBits(original, in)) << where << ": the input is only read";
            for (int i = 0; i < static_cast<int>(out.size()); ++i)
            {
                const size_t at = static_cast<size_t>(i);
                const bool inside = i >= start && i < start + written;
                EXPECT_EQ(inside, out[at] != canary) << where << " output slot " << i;
                EXPECT_EQ(inside, data[at] != original[at]) << where << " fused slot " << i;
            }
            if (written == 0)
            {
                EXPECT_TRUE(SameBits(s, StartState)) << where;
                const MFilterOrder4State zero{};
                EXPECT_EQ(0, std::memcmp(&state, &zero, sizeof state)) << where;
                continue;
            }
            const size_t last = static_cast<size_t>(start + written - 1);
            EXPECT_EQ(in[last], s.x1) << where;
            EXPECT_EQ(out[last], s.y1) << where;
            EXPECT_EQ(original[last], state.x1) << where;
            EXPECT_EQ(data[last], state.y1) << where;
        }
    }
}

// The one-pole runner: y = a x + c y from the given y, returned as the new
// state (the last output before rounding to float), over the single, pair
// and block paths, in place, with c = 0 giving a x and a count of 0
// returning y; against the closed form, scipy's lfilter fixture, the
// portable build and each other.
TEST(WideFilterRunners, OnePoleRunnerFollowsItsRecursion)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    struct Case
    {
        double a, c, y;
    } const cases[] = {{0.0625, 0.9375, 0.75}, {1.0, 0.0, 3.0}, {0.3, -0.5, -2.0}, {0.02, 0.98, 10.0}};
    for (const Case& k : cases)
        for (int count : {0, 1, 2, 3, 4, 5, 7, 603})
        {
            const std::vector<double> x = Noise(count, static_cast<unsigned>(count + 5));
            std::vector<long double> reference;
            long double y = k.y;
            for (double v : x)
            {
                y = k.a * v + k.c * y;
                reference.push_back(y);
            }
            double returned[3];
            std::vector<float> outputs[3];
            for (int b = 0; b < 3; ++b)
            {
                outputs[b] = As<float>(x);
                returned[b] =
                    Builds[b].MFilterOrder1ProcessSamples(outputs[b].data(), outputs[b].data(), count, k.a, k.c, k.y);
                const std::string where = Where(Builds[b], "c " + std::to_string(k.c), count);
                if (count == 0)
                {
                    EXPECT_EQ(k.y, returned[b]) << where;
                    continue;
                }
                EXPECT_NEAR(returned[b], static_cast<double>(reference.back()),
                            1e-14 * std::max(1.0L, std::fabs(reference.back())))
                    << where;
                EXPECT_EQ(static_cast<float>(returned[b]), outputs[b].back()) << where;
                for (int i = 0; i < count; ++i)
                    EXPECT_NEAR(outputs[b][static_cast<size_t>(i)],
                                static_cast<double>(reference[static_cast<size_t>(i)]),
                                1e-6 * std::max(1.0L, std::fabs(reference[static_cast<size_t>(i)])))
                        << where << " sample " << i;
                if (k.c == 0.0)
                {
                    EXPECT_EQ(k.a * static_cast<double>(static_cast<float>(x.back())), returned[b]) << where;
                }
            }
            EXPECT_TRUE(SameBits(outputs[1], outputs[2]) &&
                        std::memcmp(&returned[1], &returned[2], sizeof(double)) == 0)
                << count;
        }
    // scipy's lfilter from a state, in every build.
    const std::vector<float> input = As<float>(std::vector<double>(RunnerInput, RunnerInput + RunnerLength));
    for (const RunnerBuild& build : Builds)
    {
        const BindRunners bind(build);
        std::vector<float> y(input.size());
        const double s = build.MFilterOrder1ProcessSamples(y.data(), input.data(), RunnerLength, RunnerOrder1[0],
                                                           RunnerOrder1[1], RunnerOrder1[2]);
        EXPECT_GE(SignalToDifferenceDb(std::vector<double>(RunnerOrder1Output, RunnerOrder1Output + RunnerLength), y),
                  120.0)
            << build.label;
        EXPECT_NEAR(RunnerOrder1Output[RunnerLength - 1], s, 1e-12) << build.label;
    }
}

// The saturating runner: at amount 0 the float runner's sample step (in the
// wide builds bit for bit, outputs and state), and the fixture's recursion
// at amounts 0, 0.5 and 1 on a resonant section driven into the curve, in
// every build and in place.
TEST(WideFilterRunners, SaturatingRunnerFeedsBackTheCurve)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const std::vector<double> noise = Noise(603, 17);
    for (const RunnerBuild* build : {&AVX2, &AVX512})
    {
        const BindRunners bind(*build);
        const MFilter design = RandomSections(1, 97)[0];
        MFilter f = design, g = design;
        MFilterState s = StartState, t = StartState;
        std::vector<float> saturated = As<float>(noise), plain = saturated;
        build->MFilterProcessSamplesFloatWithSaturation(f, s, saturated.data(), saturated.data(), 603, 0.0);
        for (int i = 0; i < 603; ++i)
            build->MFilterProcessSamplesFloat(g, t, plain.data() + i, plain.data() + i, 1);
        EXPECT_TRUE(SameBits(saturated, plain)) << build->label;
        EXPECT_TRUE(s.y1 == t.y1 && s.y2 == t.y2 && s.x1 == t.x1 && s.x2 == t.x2) << build->label;
        EXPECT_EQ(nullptr, f.arrays);
    }
    for (const RunnerBuild& build : Builds)
        for (int a = 0; a < 3; ++a)
        {
            const double* c = RunnerSaturatingSection;
            MFilter f = Section(c[0], c[1], c[2], c[3], c[4]);
            MFilterState s;
            std::vector<float> x = As<float>(std::vector<double>(RunnerInput, RunnerInput + RunnerLength));
            for (float& v : x)
                v *= 30.0f;
            build.MFilterProcessSamplesFloatWithSaturation(f, s, x.data(), x.data(), RunnerLength,
                                                           RunnerSaturatingAmounts[a]);
            EXPECT_GE(
                SignalToDifferenceDb(std::vector<double>(RunnerSaturating[a], RunnerSaturating[a] + RunnerLength), x),
                120.0)
                << build.label << " amount " << RunnerSaturatingAmounts[a];
        }
}
