// The dynamics follower against its independent model (gen_follower_fixtures.py
// writes the levels of every mode for one detector signal), against closed
// forms for the edges of each stage, and its stored settings against
// hand-written documents.

#include "dynamics/MDynamicsProcessorFollower.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "AudioTestSupport.h"

namespace
{
using Follower = MDynamicsProcessorFollower;
using ARMode = Follower::MAttackReleaseProcessor::Mode;
using RTMode = Follower::MReleaseTimeProcessor::Mode;

// A follower with one channel, reset and initialised for the settings.
struct Rig
{
    Follower follower;
    Follower::State state;

    explicit Rig(Follower::Settings settings) { Apply(settings); }

    void Apply(Follower::Settings& settings)
    {
        follower.Initialize(settings);
        follower.ResetState(state);
        follower.InitializeState(state);
    }

    // Runs the squared detector values through the follower in blocks of the
    // given sizes (the last size repeats).
    std::vector<float> Run(std::vector<float> x, std::vector<int> blocks = {4096})
    {
        size_t at = 0;
        size_t k = 0;
        while (at < x.size())
        {
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blocks[k]), x.size() - at));
            follower.ProcessFollower(state, x.data() + at, n);
            at += static_cast<size_t>(n);
            k = std::min(k + 1, blocks.size() - 1);
        }
        return x;
    }
};

Follower::Settings At(double rate)
{
    Follower::Settings s;
    s.SampleRate = rate;
    return s;
}

double Coefficient(double seconds, double rate)
{
    return std::exp(-1.0 / (seconds * rate));
}

// --- the model's fixture

struct ReferenceCase
{
    std::string name;
    Follower::Settings settings;
    std::vector<float> levels;
};

std::vector<double> Numbers(std::istringstream& line)
{
    std::vector<double> values;
    std::string token;
    while (line >> token)
    {
        double v = 0.0;
        std::from_chars(token.data(), token.data() + token.size(), v);
        values.push_back(v);
    }
    return values;
}

std::vector<float> Floats(const std::vector<double>& values)
{
    return std::vector<float>(values.begin(), values.end());
}

bool ReadReference(const std::string& path, std::vector<int>& blocks, std::vector<float>& input,
                   std::vector<ReferenceCase>& cases)
{
    std::ifstream file(path);
    std::string text;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind == "blocks")
            for (double b : Numbers(line))
                blocks.push_back(static_cast<int>(b));
        else if (kind == "in")
            input = Floats(Numbers(line));
        else if (kind == "case")
        {
            ReferenceCase c;
            line >> c.name;
            const std::vector<double> f = Numbers(line);
            if (f.size() != 15)
                return false;
            Follower::Settings& s = c.settings;
            s.SampleRate = f[0];
            s.Attack = f[1];
            s.Floor = f[2];
            s.Release = f[3];
            s.ReleaseMin = f[4];
            s.AutoReleaseSpeed = f[5];
            s.Threshold = f[6];
            s.RMSLength = f[7];
            s.PeakHold = f[8];
            s.TrueRMS = f[9] != 0.0;
            s.TrueHold = f[10] != 0.0;
            s.LimitLevel = f[11] != 0.0;
            s.ReleaseTimeMode = static_cast<RTMode::Enum>(static_cast<int>(f[12]));
            s.AttackMode = static_cast<ARMode::Enum>(static_cast<int>(f[13]));
            s.ReleaseMode = static_cast<ARMode::Enum>(static_cast<int>(f[14]));
            cases.push_back(c);
        }
        else if (kind == "out" && !cases.empty())
            cases.back().levels = Floats(Numbers(line));
    }
    return !blocks.empty() && !input.empty() && !cases.empty();
}
} // namespace

TEST(DynamicsFollower, EveryModeMatchesTheIndependentModel)
{
    std::vector<int> blocks;
    std::vector<float> input;
    std::vector<ReferenceCase> cases;
    ASSERT_TRUE(ReadReference("dynamics/fixtures/follower_levels.txt", blocks, input, cases));
    ASSERT_GE(cases.size(), 30u);
    for (ReferenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(input.size(), c.levels.size());
        Rig rig(c.settings);
        // In the model's blocks: the log-domain steps start every block from
        // the level.
        const std::vector<float> got = rig.Run(input, blocks);
        double worst = 0.0;
        size_t worstAt = 0;
        for (size_t i = 0; i < got.size(); ++i)
        {
            const double want = c.levels[i];
            const double error = std::fabs(got[i] - want) / (std::fabs(want) * 1e-6 + 1e-9);
            if (!(error <= worst))
            {
                worst = error;
                worstAt = i;
            }
        }
        EXPECT_LE(worst, 1.0) << "sample " << worstAt << ": " << got[worstAt] << " instead of " << c.levels[worstAt];
        EXPECT_EQ(got.back(), static_cast<float>(rig.state.level));
        float maximum = 0.0f;
        for (size_t i = got.size() - static_cast<size_t>(blocks.back()); i < got.size(); ++i)
            maximum = std::max(maximum, got[i]);
        EXPECT_EQ(maximum, static_cast<float>(rig.state.blockMaximum));
    }
}

// Two channels through ProcessFollowers, against each channel through its
// own ProcessFollower calls, bit for bit: every fixture case with itself
// (one follower and two states, as a processor's channels; and two
// followers), and with the next case (other coefficients, bounds and
// release-time modes, or other modes, which run one after the other).
TEST(DynamicsFollower, TwoChannelsInOnePassGiveTheLevelsOfOneAfterTheOther)
{
    std::vector<int> blocks;
    std::vector<float> input;
    std::vector<ReferenceCase> cases;
    ASSERT_TRUE(ReadReference("dynamics/fixtures/follower_levels.txt", blocks, input, cases));
    const std::vector<float> other(input.rbegin(), input.rend());
    const auto sameBits = [](const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    const auto sameState = [](const Follower::State& a, const Follower::State& b)
    {
        return std::memcmp(&a.level, &b.level, sizeof(double)) == 0 &&
               std::memcmp(&a.blockMaximum, &b.blockMaximum, sizeof(double)) == 0 &&
               std::memcmp(&a.releaseCoefficient, &b.releaseCoefficient, sizeof(double)) == 0 &&
               std::memcmp(&a.detector, &b.detector, sizeof(double)) == 0 &&
               std::memcmp(&a.adaptiveReleaseTime, &b.adaptiveReleaseTime, sizeof(double)) == 0 &&
               a.counter == b.counter;
    };
    for (size_t i = 0; i < cases.size(); ++i)
        for (const size_t j : {i, (i + 1) % cases.size()})
            for (const bool shared : {false, true})
            {
                if (shared && j != i)
                    continue;
                SCOPED_TRACE(cases[i].name + " with " + cases[j].name + (shared ? " (one follower)" : ""));
                Rig alone0(cases[i].settings);
                Rig alone1(cases[j].settings);
                Rig paired0(cases[i].settings);
                Rig paired1(cases[j].settings);
                Follower& second = shared ? paired0.follower : paired1.follower;
                Follower::State state1;
                second.ResetState(state1);
                second.InitializeState(state1);
                std::vector<float> want0 = input;
                std::vector<float> want1 = other;
                std::vector<float> got0 = input;
                std::vector<float> got1 = other;
                size_t at = 0;
                size_t k = 0;
                while (at < input.size())
                {
                    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blocks[k]), input.size() - at));
                    alone0.follower.ProcessFollower(alone0.state, want0.data() + at, n);
                    alone1.follower.ProcessFollower(alone1.state, want1.data() + at, n);
                    Follower::ProcessFollowers(paired0.follower, paired0.state, got0.data() + at, second, state1,
                                               got1.data() + at, n);
                    at += static_cast<size_t>(n);
                    k = std::min(k + 1, blocks.size() - 1);
                }
                EXPECT_TRUE(sameBits(want0, got0));
                EXPECT_TRUE(sameBits(want1, got1));
                EXPECT_TRUE(sameState(alone0.state, paired0.state));
                EXPECT_TRUE(sameState(alone1.state, state1));
            }
}

// Blocks that share samples, and one state twice, are one call after the
// other.
TEST(DynamicsFollower, TwoChannelsSharingSamplesRunOneAfterTheOther)
{
    Follower::Settings settings = At(8000.0);
    std::vector<float> input(64);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(0.25 + 0.2 * std::sin(0.37 * static_cast<double>(i)));
    Rig alone(settings);
    std::vector<float> want = input;
    alone.follower.ProcessFollower(alone.state, want.data(), 48);
    alone.follower.ProcessFollower(alone.state, want.data() + 16, 48);
    Rig paired(settings);
    std::vector<float> got = input;
    Follower::ProcessFollowers(paired.follower, paired.state, got.data(), paired.follower, paired.state,
                               got.data() + 16, 48);
    EXPECT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(float)));
    EXPECT_EQ(alone.state.level, paired.state.level);
}

// --- the same step both ways, bit for bit

namespace MDynamicsProcessorFollowerTest
{
// The attack/release stage as a branch on the direction, each branch its
// own step with its own coefficient (the modes whose two steps are the same
// linear-domain formula), over detector values without a window or hold:
// the root of each value, the step, the floor or the cap, the output
// rounded to float.
enum class SameStep
{
    Linear,
    Root,
    Square
};

double StepOf(SameStep kind, double y, double v, double c)
{
    switch (kind)
    {
    case SameStep::Linear:
        return v + (y - v) * c;
    case SameStep::Root:
    {
        const double root = std::sqrt(v);
        const double s = root + (std::sqrt(y) - root) * c;
        return s * s;
    }
    case SameStep::Square:
        break;
    }
    const double v2 = v * v;
    return std::sqrt(v2 + (y * y - v2) * c);
}

struct Branching
{
    SameStep kind;
    double a, r, floor;
    bool cap;
    double y = 0.0;
    // The release-time step, asked after every sample (it counts its own
    // period on the state it is given), or none (manual).
    Follower* times = nullptr;
    Follower::State* timeState = nullptr;
    float maximum = -3.4e38f;

    void Run(float* x, int n)
    {
        maximum = -3.4e38f;
        for (int i = 0; i < n; ++i)
        {
            const float in = std::sqrt(x[i]);
            const double value = in;
            if (y >= value)
                y = StepOf(kind, y, value, r);
            else
                y = StepOf(kind, y, value, a);
            if (floor > 1e-5)
                y = std::max(y, floor);
            else if (cap)
                y = std::min(y, 1.0);
            if (times != nullptr)
                r = times->releaseTimeStep(times->params, *timeState, r, y);
            x[i] = static_cast<float>(y);
            maximum = std::max(maximum, x[i]);
        }
    }
};

// Squared detector values: silence, zeros of both signs, subnormals, the
// smallest normal, a rise and a fall, values about the cap, the largest
// float, noise, silence again and, last (its level stays not a number),
// infinity.
std::vector<float> Detected()
{
    std::vector<float> x(64, 0.0f);
    for (float v : {-0.0f, 1e-45f, 1e-40f, 1.17549435e-38f, 1e-20f, 1e-6f, 0.25f, 1.0f, 0.999f, 1.001f, 4.0f, 0.0f,
                    3.4028235e38f, 0.5f, 0.0f})
        x.insert(x.end(), 40, v);
    unsigned seed = 12345u;
    for (int i = 0; i < 3000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float u = static_cast<float>(seed >> 8) / 16777216.0f;
        x.push_back(u * u * (i % 700 < 350 ? 2.0f : 0.01f));
    }
    x.insert(x.end(), 500, 0.0f);
    x.insert(x.end(), 40, std::numeric_limits<float>::infinity());
    return x;
}
} // namespace MDynamicsProcessorFollowerTest

// Each direction's own step against one step with the direction's
// coefficient: the same bits, one channel alone and two in one pass, with
// and without a floor or a cap, a manual or an adapting release time, in
// blocks of several lengths.
TEST(DynamicsFollower, SameStepBothWaysGivesTheBranchesBits)
{
    using namespace MDynamicsProcessorFollowerTest;
    struct Modes
    {
        SameStep kind;
        ARMode::Enum attack, release;
    };
    const Modes modes[] = {{SameStep::Linear, ARMode::Fast, ARMode::Slow},
                           {SameStep::Root, ARMode::Slow, ARMode::Medium},
                           {SameStep::Square, ARMode::Fastest, ARMode::Slowest}};
    struct Bound
    {
        double floor;
        bool cap;
    };
    const Bound bounds[] = {{0.0, false}, {0.0, true}, {0.02, false}, {0.02, true}};
    const RTMode::Enum times[] = {RTMode::Manual, RTMode::Automatic, RTMode::Linear1};
    const std::vector<float> input = Detected();
    // The second channel: the same values before the infinity in the
    // opposite order.
    std::vector<float> other(input.rbegin() + 40, input.rend());
    other.insert(other.end(), input.end() - 40, input.end());
    const int blocks[] = {1, 7, 32, 33, 128, 1024};
    for (const Modes& m : modes)
        for (const Bound& b : bounds)
            for (const RTMode::Enum t : times)
            {
                SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(m.kind) << " floor " << b.floor
                                                  << " cap " << b.cap << " release time " << static_cast<int>(t));
                Follower::Settings s = At(48000.0);
                s.AttackMode = m.attack;
                s.ReleaseMode = m.release;
                s.ReleaseTimeMode = t;
                s.Threshold = 0.3;
                s.Attack = 0.002;
                s.Release = 0.05;
                s.RMSLength = 0.0;
                s.PeakHold = 0.0;
                s.TrueRMS = false;
                s.TrueHold = false;
                s.Floor = b.floor;
                s.LimitLevel = b.cap;
                Rig alone(s);
                Rig paired0(s);
                Rig paired1(s);
                Rig timing0(s);
                Rig timing1(s);
                ASSERT_NE(alone.state.attackCoefficient, alone.state.releaseCoefficient);
                const bool adapts = t != RTMode::Manual;
                Branching model0{
                    m.kind,           alone.state.attackCoefficient, alone.state.releaseCoefficient, b.floor, b.cap,
                    alone.state.level};
                model0.times = adapts ? &timing0.follower : nullptr;
                model0.timeState = &timing0.state;
                Branching model1 = model0;
                model1.times = adapts ? &timing1.follower : nullptr;
                model1.timeState = &timing1.state;
                const double firstRelease = model0.r;
                bool releaseMoved = false;
                std::vector<float> want0 = input, want1 = other, got = input, got0 = input, got1 = other;
                size_t at = 0;
                for (int k = 0; at < input.size(); ++k)
                {
                    const int n =
                        static_cast<int>(std::min<size_t>(static_cast<size_t>(blocks[k % 6]), input.size() - at));
                    model0.Run(want0.data() + at, n);
                    model1.Run(want1.data() + at, n);
                    alone.follower.ProcessFollower(alone.state, got.data() + at, n);
                    Follower::ProcessFollowers(paired0.follower, paired0.state, got0.data() + at, paired1.follower,
                                               paired1.state, got1.data() + at, n);
                    ASSERT_EQ(0, std::memcmp(want0.data() + at, got.data() + at, sizeof(float) * n)) << "at " << at;
                    ASSERT_EQ(0, std::memcmp(want0.data() + at, got0.data() + at, sizeof(float) * n)) << "at " << at;
                    ASSERT_EQ(0, std::memcmp(want1.data() + at, got1.data() + at, sizeof(float) * n)) << "at " << at;
                    ASSERT_EQ(0, std::memcmp(&model0.y, &alone.state.level, sizeof(double))) << "at " << at;
                    ASSERT_EQ(0, std::memcmp(&model1.y, &paired1.state.level, sizeof(double))) << "at " << at;
                    ASSERT_EQ(static_cast<double>(model0.maximum), alone.state.blockMaximum) << "at " << at;
                    ASSERT_EQ(0, std::memcmp(&model0.r, &alone.state.releaseCoefficient, sizeof(double)))
                        << "at " << at;
                    at += static_cast<size_t>(n);
                    if (at + 40 <= input.size())
                        releaseMoved = releaseMoved || model0.r != firstRelease;
                }
                // An adapting release time moved the coefficient before the
                // infinity.
                EXPECT_EQ(adapts, releaseMoved);
            }
}

// --- edges of the stages, by closed forms

TEST(DynamicsFollower, DefaultsRiseLinearlyAndFallInTheLogDomain)
{
    const double rate = 48000.0;
    Rig rig(At(rate));
    std::vector<float> x(200, 1.0f);
    x.resize(400, 0.01f);
    const std::vector<float> y = rig.Run(x);
    const double a = Coefficient(0.001, rate);
    const double r = Coefficient(0.01, rate);
    double expected = 0.0;
    for (int i = 0; i < 200; ++i)
    {
        expected = 1.0 + (expected - 1.0) * a;
        ASSERT_NEAR(expected, y[i], 1e-6) << i;
    }
    double logLevel = std::log(expected);
    const double target = std::log(0.1);
    for (int i = 200; i < 400; ++i)
    {
        logLevel = target + (logLevel - target) * r;
        ASSERT_NEAR(std::exp(logLevel), y[i], 2e-6) << i;
    }
}

TEST(DynamicsFollower, AttackZeroJumpsToEveryHigherInput)
{
    Follower::Settings s = At(44100.0);
    s.Attack = 0.0;
    Rig rig(s);
    std::vector<float> x;
    for (float level : {0.1f, 0.3f, 0.5f, 0.9f, 1.7f})
        x.insert(x.end(), 5, level * level);
    const std::vector<float> y = rig.Run(x);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_FLOAT_EQ(std::sqrt(x[i]), y[i]) << i;
}

TEST(DynamicsFollower, TrueRMSReachesTheStepPowerAfterExactlyTheWindow)
{
    // 32.7 samples: the window holds the last 32 squared values.
    const double rate = 8000.0;
    Follower::Settings s = At(rate);
    s.RMSLength = 32.7 / rate;
    s.Attack = 0.0;
    Rig rig(s);
    const float power = 0.25f;
    std::vector<float> x(40, power);
    const std::vector<float> y = rig.Run(x, {7});
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(std::sqrt(power * (i + 1) / 32.0), y[i], 1e-6) << i;
    EXPECT_EQ(0.5f, y[31]);
    EXPECT_EQ(0.5f, y[39]);
}

TEST(DynamicsFollower, OnePoleDetectionWithoutTrueRMS)
{
    const double rate = 8000.0;
    Follower::Settings s = At(rate);
    s.RMSLength = 0.004;
    s.TrueRMS = false;
    s.Attack = 0.0;
    Rig rig(s);
    const std::vector<float> y = rig.Run(std::vector<float>(100, 1.0f));
    const double g = std::exp(-1.0 / 32.0);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(std::sqrt(1.0 - std::pow(g, i + 1)), y[i], 2e-6) << i;
}

TEST(DynamicsFollower, PeakHoldDecaysOrHoldsExactly)
{
    const double rate = 1000.0;
    struct Case
    {
        const char* name;
        double rms;
        bool trueRMS;
    };
    // Hold 4 samples. Decaying: the squared level falls by the hold decay per
    // sample, with or without a detection window in front.
    for (const Case& c : {Case{"no window", 0.0, true}, Case{"window of 1", 1.0 / rate, true}})
    {
        SCOPED_TRACE(c.name);
        Follower::Settings s = At(rate);
        s.PeakHold = 0.004;
        s.TrueHold = false;
        s.RMSLength = c.rms;
        s.TrueRMS = c.trueRMS;
        s.Attack = 0.0;
        s.Release = 0.0;
        Rig rig(s);
        std::vector<float> x(30, 0.0f);
        x[10] = 0.64f;
        const std::vector<float> y = rig.Run(x);
        const double decay = Coefficient(0.004, rate);
        EXPECT_LT(y[9], 1e-6);
        for (int k = 0; k < 20; ++k)
            EXPECT_NEAR(std::sqrt(0.64 * std::pow(decay, k)), y[10 + k], 2e-6) << k;
    }
    // True hold: the maximum of the last hold + 1 = 5 samples, then the drop.
    Follower::Settings s = At(rate);
    s.PeakHold = 0.004;
    s.TrueHold = true;
    s.Attack = 0.0;
    s.Release = 0.0;
    Rig rig(s);
    std::vector<float> x(30, 0.0f);
    x[10] = 0.64f;
    x[12] = 0.25f;
    const std::vector<float> y = rig.Run(x, {3});
    EXPECT_LT(y[9], 1e-6);
    for (int i = 10; i <= 14; ++i)
        EXPECT_FLOAT_EQ(0.8f, y[i]) << i;
    for (int i = 15; i <= 16; ++i)
        EXPECT_FLOAT_EQ(0.5f, y[i]) << i;
    EXPECT_LT(y[17], 1e-6);
}

TEST(DynamicsFollower, FloorWinsOverLimitLevel)
{
    Follower::Settings s = At(8000.0);
    s.Attack = 0.0;
    s.Release = 0.0;
    s.LimitLevel = true;
    std::vector<float> x(20, 0.0f);
    x.resize(40, 4.0f);
    x.resize(60, 0.0f);
    {
        Rig capped(s);
        const std::vector<float> y = capped.Run(x);
        for (float v : y)
            EXPECT_LE(v, 1.0f);
        EXPECT_EQ(1.0f, y[30]);
    }
    s.Floor = 0.01;
    Rig floored(s);
    const std::vector<float> y = floored.Run(x);
    for (float v : y)
        EXPECT_GE(v, 0.01f);
    EXPECT_EQ(0.01f, y[5]);
    EXPECT_EQ(2.0f, y[30]);
    EXPECT_EQ(0.01f, y[50]);
}

TEST(DynamicsFollower, LogDomainStepsLeaveTheFloorAndTheCapAtOnce)
{
    // Both steps in the log domain: while the bound holds the level, the
    // accumulator stays with the bounded level, so the next attack starts
    // at the floor and the next release at 1.0, whatever the block sizes.
    const double rate = 8000.0;
    struct Case
    {
        const char* name;
        double floor;
        bool limit;
        ARMode::Enum attack, release;
        float before, after; // powers
    };
    const Case cases[] = {
        {"floor", 0.05, false, ARMode::Medium, ARMode::Fast, 0.0f, 1.0f},
        {"cap", 0.0, true, ARMode::Slowest, ARMode::Extreme, 4.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Follower::Settings s = At(rate);
        s.Floor = c.floor;
        s.LimitLevel = c.limit;
        s.AttackMode = c.attack;
        s.ReleaseMode = c.release;
        std::vector<float> x(400, c.before);
        x.resize(500, c.after);
        const std::vector<float> whole = Rig(s).Run(x);
        const std::vector<float> single = Rig(s).Run(x, {1});
        // From the time the level has reached the bound (the rise from
        // silence itself depends on the blocks near -300 dB).
        for (size_t i = 300; i < x.size(); ++i)
            ASSERT_NEAR(whole[i], single[i], 1e-6 * whole[i]) << i;
        ASSERT_NEAR(c.limit ? 1.0 : c.floor, whole[399], 1e-6);
        const double a = Coefficient(0.001, rate);
        const double r = Coefficient(0.01, rate);
        double expected;
        if (c.limit)
        {
            // DistanceSqrRelease from 1.0 towards 0.5.
            const double d = std::max(0.5 * 2.1 + 0.7, 0.9);
            expected = std::exp(std::log(0.5) * std::min(d * d * (1.0 - r), 1.0));
        }
        else
        {
            // DistanceLinearAttack from the floor towards 1.0.
            const double k = std::min((0.9 - c.floor + 1.0) * (1.0 - a), 1.0);
            expected = std::exp(std::log(c.floor) * (1.0 - k));
        }
        EXPECT_NEAR(expected, whole[400], 1e-6);
    }
}

TEST(DynamicsFollower, FlatCustomCurvesAreTheLinearSteps)
{
    std::vector<float> x(300);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.5 + 0.5 * std::sin(0.05 * static_cast<double>(i * i % 997)));
    Follower::Settings linear = At(8000.0);
    linear.Attack = 0.002;
    linear.Release = 0.01;
    linear.AttackMode = ARMode::Fast;
    linear.ReleaseMode = ARMode::Slow;
    Follower::Settings custom = linear;
    custom.AttackMode = ARMode::Custom;
    custom.ReleaseMode = ARMode::Custom;
    const std::vector<float> a = Rig(linear).Run(x);
    const std::vector<float> b = Rig(custom).Run(x);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

TEST(DynamicsFollower, CustomCurvesSetTheStepGain)
{
    // The attack curve at 2 gives the step gain min(4 (1 - a), 1); the release
    // curve at 0 leaves only the 1e-10 term, so the level hardly falls.
    const double rate = 8000.0;
    Follower::Settings s = At(rate);
    s.Attack = 0.004;
    s.Release = 0.001;
    s.AttackMode = ARMode::Custom;
    s.ReleaseMode = ARMode::Custom;
    Rig rig(s);
    rig.follower.GetAttackCurve().AddEnvelopePoints(2.0, 2.0);
    rig.follower.GetReleaseCurve().AddEnvelopePoints(0.0, 0.0);
    rig.Apply(s);
    const std::vector<float> y = rig.Run({0.25f, 0.0f});
    const double a = Coefficient(0.004, rate);
    const double k = std::min((4.0 + 1e-10) * (1.0 - a), 1.0);
    EXPECT_NEAR(0.5 * k, y[0], 1e-7);
    EXPECT_NEAR(0.5 * k * (1.0 - 1e-10 * (1.0 - Coefficient(0.001, rate))), y[1], 1e-7);

    // The log-domain variant moves ln y by the same gain.
    s.AttackMode = ARMode::CustomLogarithmic;
    rig.Apply(s);
    const std::vector<float> z = rig.Run({0.25f});
    const double from = std::log(1e-15);
    EXPECT_NEAR(std::exp(from + (std::log(0.5) - from) * k), z[0], 1e-6);
}

TEST(DynamicsFollower, AutomaticFastMovesTheReleaseTimeBySteps)
{
    // Threshold 0.5, 16 * speed = 4 samples per update, minimum 1 sample,
    // release 16 samples (so the level is below the threshold at the first
    // update of a silent passage).
    const double rate = 1000.0;
    Follower::Settings s = At(rate);
    s.Attack = 0.0;
    s.Release = 0.016;
    s.ReleaseMin = 0.001;
    s.Threshold = 0.5;
    s.AutoReleaseSpeed = 0.25;
    s.ReleaseTimeMode = RTMode::AutomaticFast;
    s.ReleaseMode = ARMode::Slow;
    Rig rig(s);
    std::vector<double> times;
    auto run = [&](float power, int updates)
    {
        for (int k = 0; k < updates; ++k)
        {
            rig.Run(std::vector<float>(16, power));
            times.push_back(rig.state.adaptiveReleaseTime);
        }
    };
    run(0.0f, 2);
    run(1.0f, 5);
    run(0.0f, 4);
    const std::vector<double> expected = {1, 1, 5, 9, 13, 16, 16, 12, 8, 4, 1};
    ASSERT_EQ(expected.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(expected[i], times[i], 1e-9) << i;
    EXPECT_NEAR(std::exp(-1.0), rig.state.releaseCoefficient, 1e-12);
}

TEST(DynamicsFollower, AutomaticGrowsWithTheDistanceFromTheThreshold)
{
    // Silence: +0.5 * 16 = 8 samples per update, past the release time of 100;
    // the first update above the threshold brings it back to 100.
    const double rate = 1000.0;
    Follower::Settings s = At(rate);
    s.Attack = 0.0;
    s.Release = 0.1;
    s.ReleaseMin = 0.001;
    s.Threshold = 0.5;
    s.AutoReleaseSpeed = 1.0;
    s.ReleaseTimeMode = RTMode::Automatic;
    s.ReleaseMode = ARMode::Slow;
    Rig rig(s);
    rig.Run(std::vector<float>(15, 0.0f));
    EXPECT_EQ(0.0, rig.state.releaseCoefficient) << "no update before the 16th sample";
    rig.Run(std::vector<float>(1, 0.0f));
    EXPECT_NEAR(8.0, rig.state.adaptiveReleaseTime, 1e-9);
    rig.Run(std::vector<float>(16 * 19, 0.0f));
    EXPECT_NEAR(160.0, rig.state.adaptiveReleaseTime, 1e-9);
    rig.Run(std::vector<float>(16, 0.81f)); // level 0.9
    EXPECT_DOUBLE_EQ(100.0, rig.state.adaptiveReleaseTime);
    EXPECT_NEAR(std::exp(-1.0 / 100.0), rig.state.releaseCoefficient, 1e-12);
}

TEST(DynamicsFollower, LinearModesAtThresholdZeroHaveNoLowerTimeLimit)
{
    // Release 0. "Linear 2" runs to the release time at full level, "Opto"
    // at silence; there the time is 0 and the fall immediate when the
    // threshold is 0, while any other threshold keeps at least 0.1 ms.
    struct Case
    {
        RTMode::Enum mode;
        float power; // while the release time is worked out
    };
    const double rate = 48000.0;
    for (const Case& c : {Case{RTMode::Linear2, 1.0f}, Case{RTMode::Opto, 0.0f}})
    {
        for (double threshold : {0.0, 2e-10})
        {
            SCOPED_TRACE(std::string(RTMode::Names[c.mode]) + " at " + std::to_string(threshold));
            Follower::Settings s = At(rate);
            s.Attack = 0.0;
            s.Release = 0.0;
            s.Threshold = threshold;
            s.ReleaseTimeMode = c.mode;
            s.ReleaseMode = ARMode::Slow;
            Rig rig(s);
            // The 16th sample sets the coefficient; then a full-scale sample
            // and the fall from it.
            std::vector<float> x(16, c.power);
            x.push_back(1.0f);
            x.push_back(0.0f);
            const std::vector<float> y = rig.Run(x);
            EXPECT_EQ(1.0f, y[16]);
            const double expected = threshold == 0.0 ? 0.0 : Coefficient(0.0001, rate);
            EXPECT_NEAR(expected, y[17], 1e-6);
        }
    }
}

TEST(DynamicsFollower, NegativeTimesRespondAtOnceInsteadOfDiverging)
{
    // A time below zero (say from a damaged document) would make the
    // coefficient exceed 1 and the level grow without bound.
    struct Case
    {
        const char* name;
        double attack, release, rms;
        bool trueRMS;
        RTMode::Enum mode;
    };
    const Case cases[] = {
        {"attack", -0.01, 0.01, 0.0, true, RTMode::Manual},
        {"release", 0.001, -0.01, 0.0, true, RTMode::Manual},
        {"one-pole window", 0.001, 0.01, -0.01, false, RTMode::Manual},
        {"automatic release", 0.001, -0.01, 0.0, true, RTMode::AutomaticFast},
        {"linear release", 0.001, -0.01, 0.0, true, RTMode::Linear2},
    };
    std::vector<float> x(2000, 0.0f);
    for (size_t i = 100; i < 1000; ++i)
        x[i] = 0.5f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Follower::Settings s = At(48000.0);
        s.Attack = c.attack;
        s.Release = c.release;
        s.RMSLength = c.rms;
        s.TrueRMS = c.trueRMS;
        s.Threshold = 0.0;
        s.ReleaseTimeMode = c.mode;
        const std::vector<float> y = Rig(s).Run(x);
        for (float v : y)
            ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << v;
        EXPECT_LT(y.back(), 1e-3);
    }
}

TEST(DynamicsFollower, ResetStateClearsAndInitializeStatePrepares)
{
    Follower::Settings s = At(8000.0);
    s.RMSLength = 0.002;
    s.PeakHold = 0.001;
    Rig rig(s);
    EXPECT_EQ(16, rig.state.rms.GetWindowLength());
    EXPECT_EQ(9, rig.state.runningMaximum.GetWindowSize());
    EXPECT_EQ(&rig.follower, rig.state.follower);
    EXPECT_EQ(Coefficient(0.001, 8000.0), rig.state.attackCoefficient);
    EXPECT_EQ(Coefficient(0.01, 8000.0), rig.state.releaseCoefficient);
    rig.Run(std::vector<float>(50, 0.5f));
    EXPECT_GT(rig.state.level, 0.5);

    rig.follower.ResetState(rig.state);
    EXPECT_EQ(-1.0, rig.state.levelMarker);
    EXPECT_EQ(0.0, rig.state.level);
    EXPECT_EQ(0.0, rig.state.attackCoefficient);
    EXPECT_EQ(0.0, rig.state.releaseCoefficient);
    EXPECT_EQ(0.0, rig.state.rms.GetMean());
    rig.follower.InitializeState(rig.state);
    // A reset state starts from silence again.
    Rig fresh(s);
    EXPECT_EQ(fresh.Run(std::vector<float>(40, 0.3f)), rig.Run(std::vector<float>(40, 0.3f)));

    // A new State has one-sample windows and no follower.
    Follower::State blank;
    EXPECT_EQ(1, blank.rms.GetWindowLength());
    EXPECT_EQ(1, blank.runningMaximum.GetWindowSize());
    EXPECT_EQ(nullptr, blank.follower);
    EXPECT_EQ(-1.0, blank.levelMarker);
}

TEST(DynamicsFollower, DefaultCurvesAreFlatAtOneWithRoomToFour)
{
    Follower follower;
    for (MEnvelope* curve : {&follower.GetAttackCurve(), &follower.GetReleaseCurve()})
    {
        ASSERT_EQ(2, curve->items.GetCount());
        EXPECT_EQ(0.0, curve->items.Point(0).x);
        EXPECT_EQ(1.0, curve->items.Point(1).x);
        EXPECT_EQ(1.0, curve->items.Point(0).y);
        EXPECT_EQ(1.0, curve->items.Point(1).y);
        EXPECT_EQ(0.0, curve->minY);
        EXPECT_EQ(4.0, curve->maxY);
    }
    // InitDefaults puts edited curves back and tells their evaluators.
    follower.GetAttackCurve().AddEnvelopePoints(0.0, 3.0);
    const int counter = follower.GetAttackCurve().changeCounter;
    follower.InitDefaults();
    EXPECT_NE(counter, follower.GetAttackCurve().changeCounter);
    EXPECT_EQ(1.0, follower.GetAttackCurve().items.Point(0).y);
    EXPECT_EQ(1.0, follower.GetAttackCurve().items.Point(1).y);
}

// --- modes by name

TEST(DynamicsFollower, ModesReadTheirNamesWithFallbacks)
{
    struct Case
    {
        const char* text;
        int attackRelease;
        int releaseTime;
    };
    const Case cases[] = {
        {"Slowest", ARMode::Slowest, RTMode::Manual},
        {"custom (LOGARITHMIC)", ARMode::CustomLogarithmic, RTMode::Manual},
        {"Automatic fast", ARMode::Fast, RTMode::AutomaticFast},
        {"opto", ARMode::Fast, RTMode::Opto},
        {"Linear 2", ARMode::Fast, RTMode::Linear2},
        {"", ARMode::Fast, RTMode::Manual},
        {"Faster", ARMode::Fast, RTMode::Manual},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.attackRelease, ARMode::ParseString(MStringT<60>(c.text))) << c.text;
        EXPECT_EQ(c.releaseTime, RTMode::ParseString(MStringT<60>(c.text))) << c.text;
    }
}

// --- stored settings

namespace
{
using AudioTest::ReadTextFile;

using AudioTest::SavedText;

void Save(Follower::Settings& s, MXmlItem& root, const char* name)
{
    MXmlStore store(root, true);
    MXmlStore nested(store, MStringT<60>(name));
    s.Store(nested);
}

// Settings away from every default (Floor and SampleRate are not stored).
Follower::Settings Changed()
{
    Follower::Settings s;
    s.Attack = 0.005;
    s.Release = 0.25;
    s.ReleaseMin = 0.02;
    s.AutoReleaseSpeed = 0.5;
    s.Threshold = 0.125;
    s.RMSLength = 0.01;
    s.PeakHold = 0.003;
    s.TrueRMS = false;
    s.TrueHold = true;
    s.LimitLevel = true;
    s.ReleaseTimeMode = RTMode::AutomaticFast;
    s.AttackMode = ARMode::CustomLogarithmic;
    s.ReleaseMode = ARMode::Slowest;
    return s;
}

void ExpectSame(const Follower::Settings& a, const Follower::Settings& b)
{
    EXPECT_EQ(a.Attack, b.Attack);
    EXPECT_EQ(a.Release, b.Release);
    EXPECT_EQ(a.ReleaseMin, b.ReleaseMin);
    EXPECT_EQ(a.AutoReleaseSpeed, b.AutoReleaseSpeed);
    EXPECT_EQ(a.Threshold, b.Threshold);
    EXPECT_EQ(a.RMSLength, b.RMSLength);
    EXPECT_EQ(a.PeakHold, b.PeakHold);
    EXPECT_EQ(a.TrueRMS, b.TrueRMS);
    EXPECT_EQ(a.TrueHold, b.TrueHold);
    EXPECT_EQ(a.LimitLevel, b.LimitLevel);
    EXPECT_EQ(a.ReleaseTimeMode, b.ReleaseTimeMode);
    EXPECT_EQ(a.AttackMode, b.AttackMode);
    EXPECT_EQ(a.ReleaseMode, b.ReleaseMode);
}
} // namespace

TEST(DynamicsFollowerStore, SavesOnlyChangesInTableOrder)
{
    MXmlItem root("FollowerSettings");
    Follower::Settings defaults;
    Save(defaults, root, "Defaults");
    Follower::Settings changed = Changed();
    Save(changed, root, "Changed");
    // A tiny difference is not a change; TrueHold and LimitLevel only when on.
    Follower::Settings nearly;
    nearly.Attack = 0.001 + 5e-11;
    nearly.TrueHold = false;
    nearly.ReleaseMode = ARMode::Extreme;
    Save(nearly, root, "Nearly");
    EXPECT_EQ(ReadTextFile("dynamics/fixtures/follower_settings_save.xml"), SavedText(root));
}

TEST(DynamicsFollowerStore, LoadsDefaultsForMissingKeysAndFallbacksForUnknownNames)
{
    MXmlItem root;
    root.Load(MStringT<60>("dynamics/fixtures/follower_settings_load.xml"));
    auto load = [&](const char* name)
    {
        Follower::Settings s = Changed();
        s.SampleRate = 44100.0;
        s.Floor = 0.5;
        MXmlItem* element = root.GetExistingSubItem(MStringT<60>(name));
        EXPECT_NE(nullptr, element) << name;
        if (element != nullptr)
        {
            MXmlStore store(*element, false);
            s.Store(store);
        }
        return s;
    };

    // Everything missing: the defaults, except TrueHold, which is false.
    Follower::Settings empty = load("Empty");
    Follower::Settings expected;
    expected.TrueHold = false;
    ExpectSame(expected, empty);
    EXPECT_EQ(44100.0, empty.SampleRate) << "not stored";
    EXPECT_EQ(0.5, empty.Floor) << "not stored";

    // Every key, with names in other cases.
    ExpectSame(Changed(), load("Complete"));

    // Unknown and empty names: "Fast" for the curves, "Manual" for the
    // release time; the other keys load.
    Follower::Settings unknown = load("UnknownNames");
    expected = Follower::Settings();
    expected.TrueHold = true;
    expected.Attack = 0.002;
    ExpectSame(expected, unknown);
}

TEST(DynamicsFollowerStore, SaveLoadSaveKeepsTheBytes)
{
    Follower::Settings cases[3] = {Follower::Settings(), Changed(), Changed()};
    cases[2].TrueHold = false;
    cases[2].TrueRMS = true;
    cases[2].AttackMode = ARMode::Fast;
    for (Follower::Settings& original : cases)
    {
        MXmlItem first("S");
        Save(original, first, "F");
        Follower::Settings loaded = Changed();
        MXmlStore load(*first.GetExistingSubItem(MStringT<60>("F")), false);
        loaded.Store(load);
        MXmlItem second("S");
        Save(loaded, second, "F");
        EXPECT_EQ(SavedText(first), SavedText(second));
        ExpectSame(original, loaded);
    }
}
