/*
 * Checks MAudioAmp against reference samples from a fixture file and against properties that hold
 * without one: the make-up gain formula, the decay of a constant input, the clip of "Modern" and
 * silence for a null source. The audio tests call Initialize with the rate, then SetParameters,
 * then ProcessSamples. The signal history lives in a State that the caller owns, so one amp can
 * run several independent streams, and a stream continues only if its State is passed again.
 */
#include "saturation/MAudioAmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct AmpCase
{
    int type;
    double drive;
    double character;
    int oversample;
    double rate;
    std::vector<float> expected;
};

// Reads from the current position, after the tag, until something is not a number or the line
// ends. A line without numbers gives an empty vector.
std::vector<float> Values(std::istringstream& line)
{
    std::vector<float> v;
    double x;
    while (line >> x)
        v.push_back(float(x));
    return v;
}

// Written by make_amp_fixtures.py from the model's description.
bool ReadFixture(std::vector<float>& input, std::vector<AmpCase>& cases)
{
    // The path is relative, so the test depends on its working directory. If the file cannot be
    // opened, the loop never runs, both lists keep their contents and empty ones make the result
    // false.
    std::ifstream file("saturation/fixtures/amp.txt");
    std::string text;
    // Lives outside the loop because a case spans two lines: "case" fills in the settings, and the
    // "out" line after it adds the samples and stores a copy.
    AmpCase current{};
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string tag;
        line >> tag;
        if (tag == "in")
            input = Values(line);
        else if (tag == "case")
            line >> current.type >> current.drive >> current.character >> current.oversample >> current.rate;
        else if (tag == "out")
        {
            current.expected = Values(line);
            cases.push_back(current);
        }
    }
    return !input.empty() && !cases.empty();
}

// Turns the process-wide anti-aliasing switch on and puts the old value back at scope end, also
// when a failed ASSERT leaves the test early, so other tests do not see the change.
struct SwitchOn
{
    char saved = MSaturation::SaturationAntialiasing.exchange(1);
    ~SwitchOn() { MSaturation::SaturationAntialiasing.store(saved); }
};

} // namespace

// Every type, with and without oversampling, against the reference chain;
// the same stream cut into blocks of 1, 100 and 299 samples (stack and pooled
// work memory) gives the same samples.
TEST(AudioAmp, MatchesTheReferenceChainOverAnyBlockSplit)
{
    SwitchOn on;
    std::vector<float> input;
    std::vector<AmpCase> cases;
    ASSERT_TRUE(ReadFixture(input, cases));
    // Catches a shortened fixture, which would otherwise pass with fewer cases.
    ASSERT_EQ(cases.size(), 5u);
    for (const AmpCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " drive " << c.drive << " character " << c.character
                                        << " oversample " << c.oversample);
        MAudioAmp amp;
        amp.Initialize(c.rate);
        amp.SetParameters(MAudioAmp::Type::Enum(c.type), c.drive, c.character, char(c.oversample));
        MAudioAmp::State whole;
        std::vector<float> out(input.size());
        amp.ProcessSamples(whole, input.data(), out.data(), int(input.size()));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], c.expected[i], 2e-5f) << "sample " << i;

        // A fresh State, so the split run starts from the same history as the whole one and not
        // from its end.
        MAudioAmp::State split;
        std::vector<float> chunks = input; // in place
        const int cuts[] = {1, 100, 299};
        int at = 0;
        for (int len : cuts)
        {
            amp.ProcessSamples(split, chunks.data() + at, chunks.data() + at, len);
            at += len;
        }
        // 1 + 100 + 299 = 400 must cover the input exactly, or the comparison below would include
        // unprocessed samples.
        ASSERT_EQ(at, int(input.size()));
        // Exact equality, not a tolerance: a block boundary or working in place must not change a
        // single bit.
        EXPECT_EQ(chunks, out);
    }
}

TEST(AudioAmp, MakeUpGain)
{
    // P gives the gain in dB at character 0 and Q the factor at character 1, both over the squared
    // drive. Drive 0.6 gives v = 0.36 and P = 11.78 dB, a make-up gain of 10^(-11.78 / 20) =
    // 0.258. Characters in between blend the factor linearly from 1 to Q, as the 0.5 case shows.
    auto P = [](double v)
    {
        return 17.5264136643 * v * v * v - 46.6135516388 * v * v + 47.040933354 * v + 0.0649834137338;
    };
    auto Q = [](double v)
    {
        return -0.00296672684567 * v * v + 0.036371507976 * v + 1.07280905924;
    };
    struct
    {
        double drive;
        double character;
        double db; // -G
    } cases[] = {
        {0.0, 0.0, -0.0649834137338},
        {0.0, 1.0, -0.0649834137338 * Q(0.0)}, // Q(0) is not 1: the character still counts at drive 0
        {0.6, 0.0, -P(0.36)},
        {0.6, 1.0, -P(0.36) * Q(0.36)},
        {0.9, 0.5, -P(0.81) * (0.5 * Q(0.81) + 0.5)},
    };
    for (const auto& c : cases)
    {
        MAudioAmp amp;
        amp.Initialize(44100.0);
        amp.SetParameters(MAudioAmp::Type::Vintage2, c.drive, c.character, 0);
        EXPECT_NEAR(amp.GetMakeUpGain(), std::pow(10.0, c.db / 20.0), 1e-6) << c.drive << " " << c.character;
    }
    // The make-up gain needs no Initialize, as it does not depend on the rate. Modern at zero
    // drive gives the same -0.065 dB as the first case, or 0.9925.
    MAudioAmp amp;
    amp.SetParameters(MAudioAmp::Type::Modern, 0.0, 0.0, 0);
    EXPECT_NEAR(amp.GetMakeUpGain(), 0.9925, 1e-4);
}

TEST(AudioAmp, ParametersReachSaturationAndHarmonics)
{
    MAudioAmp amp;
    amp.Initialize(48000.0);
    amp.SetParameters(MAudioAmp::Type::Vintage1, 0.5, 0.4, 1);
    EXPECT_EQ(amp.saturation.type, MSaturationMode::Clip2);
    // The amount is the squared drive, 0.5 * 0.5.
    EXPECT_FLOAT_EQ(amp.saturation.amount, 0.25f);
    EXPECT_FLOAT_EQ(amp.saturation.evenHarmonics, 1.8f);
    EXPECT_DOUBLE_EQ(amp.harmonics.weights[2], -0.1);
    EXPECT_DOUBLE_EQ(amp.harmonics.weights[4], 0.25);
    // Drive and character stay the same, so the new curve and the change of the fifth weight from
    // 0.25 to 0.3 come from the type alone.
    amp.SetParameters(MAudioAmp::Type::Modern, 0.5, 0.4, 0);
    EXPECT_EQ(amp.saturation.type, MSaturationMode::Clip3);
    EXPECT_DOUBLE_EQ(amp.harmonics.weights[4], 0.3);
    // The owner's own settings stay.
    amp.harmonics.weights[1] = 0.7;
    amp.SetParameters(MAudioAmp::Type::Vintage2, 0.9, 0.1, 0);
    EXPECT_EQ(amp.harmonics.weights[1], 0.7);
    EXPECT_EQ(MAudioAmp::Type::ParseString("Modern"), MAudioAmp::Type::Modern);
}

// A constant input dies away through the 20 Hz high-pass, with and without
// oversampling.
TEST(AudioAmp, DirectCurrentDecays)
{
    for (char oversample : {char(0), char(1)})
    {
        MAudioAmp amp;
        amp.Initialize(48000.0);
        amp.SetParameters(MAudioAmp::Type::Vintage1, 0.7, 0.5, oversample);
        // One State for all 200 blocks; a new one for each block would restart the high-pass, and
        // the output would never settle.
        MAudioAmp::State state;
        std::vector<float> block(480, 0.4f);
        float last = 1.0f;
        for (int i = 0; i < 200; ++i) // two seconds
        {
            // The block is processed in place, so without the refill the amp would be fed its own
            // output.
            std::fill(block.begin(), block.end(), 0.4f);
            amp.ProcessSamples(state, block.data(), block.data(), int(block.size()));
            last = block.back();
        }
        EXPECT_LT(std::fabs(last), 1e-3f) << int(oversample);
    }
}

// "Modern" clips at 1 before the make-up gain: a loud tone swings no more
// than twice the make-up gain from its lowest to its highest sample (the DC
// blocker moves the swing but barely scales 1 kHz); the same tone through
// "Vintage 2", the same curve without the clip, swings further.
TEST(AudioAmp, ModernSwingsNoFurtherThanTheClip)
{
    auto swing = [](MAudioAmp::Type::Enum type, float& makeUp)
    {
        MAudioAmp amp;
        amp.Initialize(48000.0);
        amp.SetParameters(type, 1.0, 1.0, 0);
        makeUp = amp.GetMakeUpGain();
        MAudioAmp::State state;
        std::vector<float> tone(9600);
        // A peak of 4 at full drive lies far beyond the clip level of 1.
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(4.0 * std::sin(2 * M_PI * 1000.0 * double(i) / 48000.0));
        amp.ProcessSamples(state, tone.data(), tone.data(), int(tone.size()));
        // Skips the first 0.1 s, about twelve time constants of a 20 Hz high-pass, so the start-up
        // shift does not widen the swing. The rest is 100 full periods.
        const auto [low, high] = std::minmax_element(tone.begin() + 4800, tone.end());
        return *high - *low;
    };
    float modernGain = 0.0f;
    float vintageGain = 0.0f;
    const float modern = swing(MAudioAmp::Type::Modern, modernGain);
    const float vintage = swing(MAudioAmp::Type::Vintage2, vintageGain);
    // The lower bound shows that the tone really gets near the clip; a quiet output would meet the
    // upper bound alone. A full swing from -1 to 1 is 2 times the gain, and 2.1 leaves 5 % for the
    // DC blocker.
    EXPECT_GT(modern, 1.5f * modernGain);
    EXPECT_LT(modern, 2.1f * modernGain);
    EXPECT_GT(vintage, 2.5f * vintageGain);
}

TEST(AudioAmp, NullSourceIsSilence)
{
    for (char oversample : {char(0), char(1)})
    {
        MAudioAmp amp;
        amp.Initialize(44100.0);
        amp.SetParameters(MAudioAmp::Type::Vintage2, 0.5, 0.5, oversample);
        MAudioAmp::State state;
        // Filled with 9 so that the zeros must have been written by the call, not left over from
        // the allocation.
        std::vector<float> out(64, 9.0f);
        amp.ProcessSamples(state, nullptr, out.data(), 64);
        EXPECT_EQ(out, std::vector<float>(64, 0.0f)) << int(oversample);
    }
}
