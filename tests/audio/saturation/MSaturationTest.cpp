#include "saturation/MSaturation.h"

#include "kernels/MKernelDispatch.h"
#include "kernels/MSaturationKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MSaturationTestFile
{

namespace
{

// Restores the process-wide anti-aliasing switch when a test ends.
struct SwitchGuard
{
    char saved = MSaturation::SaturationAntialiasing.load();
    ~SwitchGuard() { MSaturation::SaturationAntialiasing.store(saved); }
};

struct FixtureCase
{
    int type;
    double threshold;
    int normalise;
    int antialias;
    double amount;
    double even;
    std::vector<float> expected;
};

std::vector<float> ReadValues(std::istringstream& line)
{
    std::vector<float> values;
    double v;
    while (line >> v)
        values.push_back(static_cast<float>(v));
    return values;
}

// The cases written by make_saturation_fixtures.py from the curve formulas.
bool ReadFixture(std::vector<float>& input, std::vector<FixtureCase>& cases)
{
    std::ifstream file("saturation/fixtures/saturation_curves.txt");
    std::string text;
    FixtureCase current{};
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string tag;
        line >> tag;
        if (tag == "in")
            input = ReadValues(line);
        else if (tag == "case")
            line >> current.type >> current.threshold >> current.normalise >> current.antialias >> current.amount >>
                current.even;
        else if (tag == "out")
        {
            current.expected = ReadValues(line);
            cases.push_back(current);
        }
    }
    return !input.empty() && !cases.empty();
}

std::string Describe(const FixtureCase& c)
{
    std::ostringstream s;
    s << "type " << c.type << " threshold " << c.threshold << " normalise " << c.normalise << " antialias "
      << c.antialias << " amount " << c.amount << " even " << c.even;
    return s.str();
}

std::vector<float> RunBlock(MSaturation& sat, const std::vector<float>& in, double amount)
{
    MSaturationState state;
    std::vector<float> out(in.size());
    sat.ProcessSamples(state, in.data(), out.data(), static_cast<int>(in.size()), amount, 0.0);
    return out;
}

double Rms(const std::vector<float>& v, size_t from)
{
    double sum = 0;
    for (size_t i = from; i < v.size(); ++i)
        sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(v.size() - from));
}

} // namespace

// Every mode, threshold, normalisation and anti-aliasing request against the
// independent reference, through all three paths: the block routine, the
// per-sample routine (ramped call with zero steps) and the direct routine.
// The per-sample and direct paths agree sample for sample, and so does the
// block routine of the portable build.
TEST(Saturation, EveryPathMatchesTheCurveFormulas)
{
    SwitchGuard guard;
    MSaturation::SaturationAntialiasing.store(1);
    std::vector<float> input;
    std::vector<FixtureCase> cases;
    ASSERT_TRUE(ReadFixture(input, cases));
    ASSERT_EQ(cases.size(), 192u);
    // The portable block routines give the per-sample routine's bits; the
    // wide ones (bound at level 8 and above) may differ in the last bits.
    const bool portable = MKernelLevel() < MSystemInformationBase::LevelAVX2;
    const int n = static_cast<int>(input.size());
    for (const FixtureCase& c : cases)
    {
        SCOPED_TRACE(Describe(c));
        ASSERT_EQ(c.expected.size(), input.size());
        MSaturation sat;
        sat.Initialize(c.type, c.threshold, char(c.normalise), char(c.antialias));

        MSaturationState blockState;
        std::vector<float> block(input.size());
        sat.ProcessChannels(&blockState, std::vector<float*>{input.data()}.data(),
                            std::vector<float*>{block.data()}.data(), n, 1, 0, c.amount, 0.0, 1.0, 0.0, c.even, 0.0);

        MSaturationState sampleState;
        std::vector<float> perSample(input.size());
        float* in = input.data();
        float* out = perSample.data();
        sat.ProcessChannels(&sampleState, &in, &out, n, 1, 1, c.amount, 0.0, 1.0, 0.0, c.even, 0.0);

        MSaturationState directState;
        std::vector<float> direct(input.size());
        (sat.*sat.directRoutine)(directState, input.data(), direct.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const float want = c.expected[size_t(i)];
            EXPECT_NEAR(block[size_t(i)], want, 2e-6f * std::max(1.0f, std::fabs(want))) << "sample " << i;
            EXPECT_EQ(direct[size_t(i)], perSample[size_t(i)]) << "sample " << i;
            if (portable)
            {
                EXPECT_EQ(perSample[size_t(i)], block[size_t(i)]) << "sample " << i;
            }
            else
            {
                EXPECT_NEAR(perSample[size_t(i)], block[size_t(i)], 1e-6f * std::max(1.0f, std::fabs(want)))
                    << "sample " << i;
            }
        }
    }
}

TEST(Saturation, NormalisedSoft1IsTheSineUpToOneThenExactlyOne)
{
    MSaturation sat;
    sat.Initialize(MSaturationMode::Soft1, 0.0, 1, 0);
    const std::vector<float> in = {0.1f, -0.3f, 0.5f, 0.99f, 1.0f, -1.0f, 1.5f, -7.0f};
    const std::vector<float> out = RunBlock(sat, in, 1.0);
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (std::fabs(in[i]) >= 1.0f)
            EXPECT_EQ(out[i], in[i] > 0 ? 1.0f : -1.0f) << in[i];
        else
            EXPECT_NEAR(out[i], std::sin(M_PI / 2 * in[i]), 1e-6) << in[i];
    }
}

TEST(Saturation, ThresholdScalesTheLinearPartByTheOutputGain)
{
    MSaturation sat;
    sat.Initialize(MSaturationMode::Clip1, 0.5, 1, 0);
    // end value = c_out * 0.5 * tanh(pi), gain = 1 / (0.5 + end value)
    const double gain = 1.0 / (0.5 + 0.31830987 * 0.5 * std::tanh(M_PI));
    const std::vector<float> out = RunBlock(sat, {0.2f, -0.4f, 1.0f, 3.0f}, 1.0);
    EXPECT_NEAR(out[0], 0.2 * gain, 1e-6);
    EXPECT_NEAR(out[1], -0.4 * gain, 1e-6);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
}

TEST(Saturation, FolderShapesTheFoldedMagnitude)
{
    MSaturation folder;
    folder.Initialize(MSaturationMode::Folder1, 0.0, 1, 0);
    MSaturation soft2;
    soft2.Initialize(MSaturationMode::Soft2, 0.0, 1, 0);
    const std::vector<float> folded = RunBlock(folder, {2.5f, 3.0f, -2.5f}, 1.0);
    const std::vector<float> plain = RunBlock(soft2, {0.5f, 1.0f, -0.5f}, 1.0);
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_FLOAT_EQ(folded[i], plain[i]) << i;
}

// Anti-aliasing is requested but must not run: with a threshold, for the
// folding modes, and with the process-wide switch off.
TEST(Saturation, AntialiasingOnlyWhereItApplies)
{
    SwitchGuard guard;
    struct
    {
        int type;
        double threshold;
        char allowed;
        bool active;
    } cases[] = {
        {MSaturationMode::Soft1, 0.0, 1, true},     {MSaturationMode::Clip3, 1e-8, 1, true},
        {MSaturationMode::Soft1, 0.2, 1, false},    {MSaturationMode::Folder1, 0.0, 1, false},
        {MSaturationMode::Folder2, 0.0, 1, false},  {MSaturationMode::Soft1, 0.0, 0, false},
        {MSaturationMode::Disabled, 0.0, 1, false},
    };
    for (const auto& c : cases)
    {
        MSaturation::SaturationAntialiasing.store(c.allowed);
        MSaturation sat;
        sat.Initialize(c.type, c.threshold, 1, 1);
        EXPECT_EQ(sat.IsAntialiasingActive(), c.active) << c.type << " " << c.threshold << " " << int(c.allowed);
    }
}

// The switch only chooses between the anti-aliased and the plain curve: the
// level stays the same for every curve, normalised or not (a 100 Hz sine at
// 48 kHz, well inside the curve).
TEST(Saturation, AntialiasingSwitchKeepsTheLevel)
{
    SwitchGuard guard;
    std::vector<float> sine(4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(0.3 * std::sin(2 * M_PI * 100.0 * double(i) / 48000.0));
    for (int type = 0; type < 7; ++type)
        for (char normalise : {char(0), char(1)})
        {
            MSaturation::SaturationAntialiasing.store(1);
            MSaturation on;
            on.Initialize(type, 0.0, normalise, 1);
            ASSERT_TRUE(on.IsAntialiasingActive());
            MSaturation::SaturationAntialiasing.store(0);
            MSaturation off;
            off.Initialize(type, 0.0, normalise, 1);
            ASSERT_FALSE(off.IsAntialiasingActive());
            const double ratio = Rms(RunBlock(on, sine, 1.0), 10) / Rms(RunBlock(off, sine, 1.0), 10);
            EXPECT_NEAR(20 * std::log10(ratio), 0.0, 0.01) << "type " << type << " normalise " << int(normalise);
        }
}

// A change of the switch is picked up by the next Initialize of an object
// configured before.
TEST(Saturation, SwitchChangeReachesTheNextInitialize)
{
    SwitchGuard guard;
    MSaturation::SaturationAntialiasing.store(1);
    MSaturation sat;
    sat.Initialize(MSaturationMode::Clip2, 0.0, 1, 1);
    EXPECT_TRUE(sat.IsAntialiasingActive());
    MSaturation::SaturationAntialiasing.store(0);
    sat.Initialize(MSaturationMode::Clip2, 0.0, 1, 1);
    EXPECT_FALSE(sat.IsAntialiasingActive());
}

TEST(Saturation, AntialiasedStepStartsAtFOverTAndSettlesOnTheCurveOnConstantInput)
{
    SwitchGuard guard;
    MSaturation::SaturationAntialiasing.store(1);
    MSaturation sat;
    sat.Initialize(MSaturationMode::Soft4, 0.0, 0, 1);
    MSaturationState state;
    // Soft 4 without threshold: K = 1, F(t) = 0.5 ln(1 + t^2), gain 1.
    const float first = (sat.*sat.sampleRoutine)(state, 0.8f);
    EXPECT_NEAR(first, 0.5 * std::log(1 + 0.64) / 0.8, 1e-7);
    // The input stands still: the curve t / (1 + t^2) at t = 0.8, the limit
    // of the quotient, not the secant from 0 held.
    const double curve = double(0.8f) / (1.0 + double(0.8f) * double(0.8f));
    EXPECT_NEAR((sat.*sat.sampleRoutine)(state, 0.8f), curve, 1e-7);
    EXPECT_NEAR((sat.*sat.sampleRoutine)(state, 0.8f), curve, 1e-7);
    const float next = (sat.*sat.sampleRoutine)(state, 0.6f);
    const double f8 = 0.5 * std::log(1 + 0.64), f6 = 0.5 * std::log(1 + 0.36);
    EXPECT_NEAR(next, (f6 - f8) / (double(0.6f) - double(0.8f)), 1e-6);
}

// A sample followed by silence used to hold the output at the last quotient
// (Soft 1 at about 0.37 after 0.5), a constant offset fed on into the
// reverb: now the second silent sample is the curve at 0, for every curve,
// through the block routine and the per-sample routine alike. A NaN input
// still keeps the quotient before it.
TEST(Saturation, AntialiasedOutputDecaysToZeroInSilence)
{
    SwitchGuard guard;
    MSaturation::SaturationAntialiasing.store(1);
    std::vector<float> input(65, 0.0f);
    input[0] = 0.5f;
    for (int type = MSaturationMode::Soft1; type <= MSaturationMode::Clip3; ++type)
    {
        SCOPED_TRACE(type);
        MSaturation sat;
        sat.Initialize(type, 0.0, 1, 1);
        ASSERT_TRUE(sat.IsAntialiasingActive());
        const std::vector<float> out = RunBlock(sat, input, 1.0);
        EXPECT_GT(std::fabs(out[1]), 0.1f) << "the step down from 0.5 is a real quotient";
        for (size_t i = 2; i < out.size(); ++i)
            ASSERT_NEAR(out[i], 0.0f, 1e-7f) << "sample " << i;
        MSaturationState state;
        for (const float x : input)
            (void)(sat.*sat.sampleRoutine)(state, x);
        EXPECT_EQ(state.previousOutput, 0.0);
        // A NaN keeps the quotient held before it.
        MSaturationState nan;
        (void)(sat.*sat.sampleRoutine)(nan, 0.5f);
        const double held = nan.previousOutput;
        EXPECT_TRUE(std::isnan((sat.*sat.sampleRoutine)(nan, NAN)));
        EXPECT_EQ(nan.previousOutput, held);
    }
}

// Modes 9, -1 and 12 copy the input; amount and even harmonics are not
// applied. Also a fresh object asked for -1 at once, which matches the
// construction values and must still be configured.
TEST(Saturation, DisabledModesCopyTheInput)
{
    const std::vector<float> in = {0.25f, -2.0f, 7.5f, 0.0f};
    for (int type : {9, -1, 12})
    {
        MSaturation sat;
        sat.Initialize(type, 0.0, 1, 1);
        EXPECT_EQ(RunBlock(sat, in, 0.3), in) << type;
        std::vector<float> buffer = in;
        float* p = buffer.data();
        MSaturationState state;
        sat.ProcessChannels(&state, &p, &p, 4, 1, 1, 0.5, 0.01, 1.0, 0.0, 2.0, 0.0);
        EXPECT_EQ(buffer, in) << type;
    }
}

TEST(Saturation, SameConfigurationIsNotRebuilt)
{
    MSaturation sat;
    sat.Initialize(MSaturationMode::Clip1, 0.25, 1, 0);
    const float gain = sat.outputGain;
    sat.outputGain = 123.0f; // a marker that a rebuild would overwrite
    sat.Initialize(MSaturationMode::Clip1, 0.25 + 1e-11, 1, 0);
    EXPECT_EQ(sat.outputGain, 123.0f);
    sat.Initialize(MSaturationMode::Clip1, 0.26, 1, 0);
    EXPECT_NE(sat.outputGain, 123.0f);
    sat.Initialize(MSaturationMode::Clip1, 0.25, 1, 0);
    EXPECT_EQ(sat.outputGain, gain);
}

// A ramped amount takes the per-sample path; the same amounts fed one block
// at a time through the portable block path give the same samples, and
// through the block path the machine binds (a wide build's fused steps
// differ in the last bits) within 1e-6.
TEST(Saturation, RampedAmountMatchesBlockPathPerSample)
{
    MSaturation sat;
    sat.Initialize(MSaturationMode::Clip2, 0.1, 1, 0);
    const MSaturationProcessSamplesFn bound = sat.vectorRoutine;
    std::vector<float> in(32);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(1.4 * std::sin(0.4 * double(i)));
    std::vector<float> ramped(in.size());
    MSaturationState state;
    sat.ProcessSamples(state, in.data(), ramped.data(), int(in.size()), 0.2, 0.025);
    for (size_t i = 0; i < in.size(); ++i)
    {
        float one;
        double amount = 0.2;
        for (size_t k = 0; k < i; ++k)
            amount += 0.025;
        sat.vectorRoutine = MGetSaturationProcessSamplesFn_Default(0, 1, 0, MSaturationMode::Clip2);
        sat.ProcessSamples(state, &in[i], &one, 1, amount, 0.0);
        EXPECT_EQ(one, ramped[i]) << i;
        sat.vectorRoutine = bound;
        sat.ProcessSamples(state, &in[i], &one, 1, amount, 0.0);
        EXPECT_NEAR(one, ramped[i], 1e-6) << i;
    }
}

// Input gain: ramped, constant and unity, in place and out of place, all
// equal to the curve of the pre-scaled input.
TEST(Saturation, ChannelsApplyTheInputGain)
{
    MSaturation sat;
    sat.Initialize(MSaturationMode::Soft2, 0.0, 1, 0);
    const int n = 16;
    struct
    {
        double gain;
        double step;
    } cases[] = {{1.0, 0.0}, {0.5, 0.0}, {0.25, 0.05}};
    for (const auto& c : cases)
    {
        std::vector<float> left(n), right(n), outLeft(n), outRight(n);
        for (int i = 0; i < n; ++i)
        {
            left[size_t(i)] = 0.1f * float(i) - 0.7f;
            right[size_t(i)] = 0.6f - 0.07f * float(i);
        }
        std::vector<float> expectLeft(n), expectRight(n);
        for (int i = 0; i < n; ++i)
        {
            const float g = float(c.gain + i * c.step);
            expectLeft[size_t(i)] = g * left[size_t(i)];
            expectRight[size_t(i)] = g * right[size_t(i)];
        }
        expectLeft = RunBlock(sat, expectLeft, 1.0);
        expectRight = RunBlock(sat, expectRight, 1.0);

        MSaturationState states[2];
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        sat.ProcessChannels(states, in, out, n, 2, 0, 1.0, 0.0, c.gain, c.step, 0.0, 0.0);
        EXPECT_EQ(outLeft, expectLeft) << c.gain;
        EXPECT_EQ(outRight, expectRight) << c.gain;
        sat.ProcessChannels(states, in, in, n, 2, 0, 1.0, 0.0, c.gain, c.step, 0.0, 0.0);
        EXPECT_EQ(left, expectLeft) << c.gain;
        EXPECT_EQ(right, expectRight) << c.gain;
    }
}

TEST(Saturation, ModeNamesParse)
{
    EXPECT_EQ(MSaturationMode::ParseString("Clip 3"), MSaturationMode::Clip3);
    EXPECT_EQ(MSaturationMode::ParseString("folder 2"), MSaturationMode::Folder2);
    EXPECT_EQ(MSaturationMode::ParseString("Tube"), MSaturationMode::Disabled);
    EXPECT_STREQ(MSaturationMode::Names[MSaturationMode::Soft4], "Soft 4");
}

} // namespace MSaturationTestFile
