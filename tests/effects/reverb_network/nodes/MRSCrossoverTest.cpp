/*
 * Tests a band-splitting network node in its recursive and its linear-phase form. A Rig builds a
 * network from a short text; a test then either reads the node's settings from its fields or runs
 * noise and tones through it and compares the result with the input, a second network or a known
 * amplitude. Filter states persist between runs on one Rig, so a pass that must start from silence
 * builds a new Rig or calls Reset and then Reinitialize.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSCrossover.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSCrossoverTestFile
{

namespace
{
using namespace NodeTest;

// The amplitude of one frequency in y[from, end) by correlation.
double Amplitude(Signal const& y, double frequency, double rate, std::size_t from)
{
    // A sine of amplitude A correlates to A / 2 per sample, hence the factor 2 on return. No
    // window is applied, so the span should hold whole periods: 12000 samples at 48 kHz hold 25
    // periods of 100 Hz. An empty span would divide by zero.
    std::complex<double> sum = 0;
    for (std::size_t i = from; i < y.size(); ++i)
        sum += static_cast<double>(y[i]) *
               std::polar(1.0, -2 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
    return 2 * std::abs(sum) / static_cast<double>(y.size() - from);
}

TEST(CrossoverNode, SlopeAndSplitsFollowTheText)
{
    struct Case
    {
        char const* text;
        int slope;
        int type;
        double split0, split1; // < 0: not checked
    };
    // With no split given, the first lands at the geometric mean of 20 Hz and 20 kHz: sqrt(20 *
    // 20000) = 632.46. After a split of 200 the next is sqrt(200 * 20000) = 2000. Given splits are
    // held within 20 to 20000, and an empty one becomes 20. Slopes are held within 6 to 120, the
    // linear-phase form starting at 12; odd values such as 7 and 47 are kept.
    Case const cases[] = {
        {"cross(24)[s;s]", 24, 3, 632.4555320336759, -1},
        {"cross(24;200)[s;s;s]", 24, 3, 200, 2000},
        {"cross(3)[s;s]", 6, 0, -1, -1},
        {"cross(7)[s;s]", 7, 0, -1, -1},
        {"cross(12)[s;s]", 12, 2, -1, -1},
        {"cross(47)[s;s]", 47, 3, -1, -1},
        {"cross(96)[s;s]", 96, 6, -1, -1},
        {"cross(500)[s;s]", 120, 7, -1, -1},
        {"cross(-99999999999)[s;s]", 6, 0, -1, -1},
        {"cross(24;5;90000)[s;s;s]", 24, 3, 20, 20000},
        {"cross(24;;300)[s;s;s]", 24, 3, 20, 300},
        {"crosslp(6)[s;s]", 12, 2, -1, -1},
        {"crosslp(13)[s;s]", 13, 2, -1, -1},
    };
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        ASSERT_TRUE(rig.ok) << test.text;
        MRS::Processor& root = rig.Root();
        int slope = 0;
        MCrossoverGeneralizedType::Enum type{};
        double const* splits = nullptr;
        if (auto* iir = dynamic_cast<MRS::CrossoverT<0>*>(&root))
            slope = iir->slope, type = iir->crossover.GetType(), splits = iir->frequencies;
        else
        {
            // The cast to a reference throws std::bad_cast if the root is neither form, so splits
            // cannot stay null below.
            auto& fir = dynamic_cast<MRS::CrossoverT<1>&>(root);
            slope = fir.slope, type = fir.crossover.GetType(), splits = fir.frequencies;
        }
        EXPECT_EQ(slope, test.slope) << test.text;
        EXPECT_EQ(type, test.type) << test.text;
        if (test.split0 >= 0)
        {
            EXPECT_NEAR(splits[0], test.split0, 1e-9 * test.split0) << test.text;
        }
        if (test.split1 >= 0)
        {
            EXPECT_NEAR(splits[1], test.split1, 1e-9 * test.split1) << test.text;
        }
    }
}

TEST(CrossoverNode, FirTapsArePowersOfTwoNearestTheScaledLength)
{
    struct Case
    {
        int length;
        double rate;
        int taps;
    };
    // Lengths count at 48 kHz: 1000 at 44.1 kHz scales to 918.75, nearest to 1024. 768 lies midway
    // between 512 and 1024 and goes down; 769 goes up.
    Case const cases[] = {{1000, 44100, 1024}, {512, 48000, 512}, {512, 96000, 1024},   {768, 48000, 512},
                          {769, 48000, 1024},  {64, 32000, 32},   {8192, 192000, 32768}};
    for (Case const& test : cases)
        EXPECT_EQ(MRS::CrossoverT<1>::TapsOf(test.length, test.rate), test.taps) << test.length << " " << test.rate;

    Rig rig("crosslp(24;1000)[s;s]", Generator(44100));
    ASSERT_TRUE(rig.ok);
    // The length 1000 gives 1024 taps at this rate, and the delay is one and a half times that:
    // 1536. A lone band reports none.
    EXPECT_EQ(rig.Root().GetDelay(0), 1536);
    Rig one("crosslp(24;1000)[s]", Generator(44100));
    EXPECT_EQ(one.Root().GetDelay(0), 0);
    Rig iir("cross(24)[d(10);d(10)]");
    EXPECT_EQ(iir.Root().GetDelay(0), 0); // the children's delays are not added
}

TEST(CrossoverNode, PassThroughBandsSumToTheInputOrAnAllPassCopy)
{
    Signal const noise = Noise(6000, 3);
    for (bool inPlace : {false, true})
    {
        // First-order bands are complementary: the sum is the input.
        Rig first("cross(6;500;3000)[s;s;s]");
        EXPECT_LT(MaxDifference(first.Run(noise, 128, inPlace), noise), 2e-6) << inPlace;

        // Steeper bands add up to an all-pass: every frequency keeps its
        // amplitude.
        for (char const* text : {"cross(24;700)[s;s]", "cross(48;200;2000;8000)[s;s;s;s]", "cross(12;1000)[s;s]"})
        {
            for (double f : {100.0, 700.0, 1000.0, 5000.0})
            {
                Rig rig(text);
                Signal const y = rig.Run(Sine(24000, f, 48000), 100, inPlace);
                // The first 12000 samples let the filters settle; the remaining quarter second
                // holds whole periods of the four tones. A relative error of 0.0012 is about 0.01
                // dB.
                EXPECT_NEAR(Amplitude(y, f, 48000, 12000), 0.5, 0.5 * 0.0012) << text << " " << f;
            }
        }
    }
}

TEST(CrossoverNode, LinearPhaseBandsSumToADelayedCopy)
{
    Rig rig("crosslp(24;512;1000)[s;s]");
    ASSERT_TRUE(rig.ok);
    int const delay = rig.Root().GetDelay(0);
    ASSERT_EQ(delay, 768);
    Signal const x = Sine(8000, 2500, 48000);
    for (bool inPlace : {false, true})
    {
        // A new Rig for each pass, since a used one would still hold the tail of the tone before.
        Rig again("crosslp(24;512;1000)[s;s]");
        Signal const y = again.Run(x, 128, inPlace);
        double worst = 0;
        // Starting at 3000 keeps i - delay inside the input and skips the filters' onset.
        for (std::size_t i = 3000; i < y.size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(y[i]) - x[i - delay]));
        EXPECT_LT(worst, 0.5 * 0.01) << inPlace;
    }
}

TEST(CrossoverNode, EachBandReachesItsOwnChild)
{
    // Muting one band leaves the other: a 100 Hz tone lives in band 0, a
    // 5 kHz tone in band 1.
    Signal low = Sine(24000, 100, 48000), high = Sine(24000, 5000, 48000);
    Rig lowMuted("cross(24;1000)[l(-200);s]");
    Rig highMuted("cross(24;1000)[s;l(-200)]");
    // 0.002 is 48 dB below the tone's 0.5, which leaves room for what the open band still passes
    // of a tone beyond the split.
    EXPECT_LT(Amplitude(lowMuted.Run(low, 256, false), 100, 48000, 12000), 0.002);
    EXPECT_NEAR(Amplitude(lowMuted.Run(high, 256, false), 5000, 48000, 12000), 0.5, 0.002);
    EXPECT_LT(Amplitude(highMuted.Run(high, 256, true), 5000, 48000, 12000), 0.002);
    EXPECT_NEAR(Amplitude(highMuted.Run(low, 256, true), 100, 48000, 12000), 0.5, 0.002);
}

TEST(CrossoverNode, OneOrNoChildAndSplitsAboveNyquist)
{
    Signal const noise = Noise(1000, 8);
    Rig none("cross(24)");
    EXPECT_EQ(none.Run(noise, 100, false), noise);
    Rig one("cross(24;1000)[l(-6)]");
    // 0.50118 is 10^(-6/20): the only child gets the full-range input, although the text names a
    // split.
    Signal const y = one.Run(noise, 100, false);
    for (std::size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR(y[i], noise[i] * 0.5011872336272722, 1e-6) << i;

    // 20 kHz at 32 kHz lies above the Nyquist limit: the split is designed
    // just below it and the sum stays an all-pass copy.
    Rig high("cross(24;1000;20000)[s;s;s]", Generator(32000));
    Signal const z = high.Run(Sine(16000, 3000, 32000), 128, false);
    for (float v : z)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(Amplitude(z, 3000, 32000, 8000), 0.5, 0.5 * 0.002);
}

TEST(CrossoverNode, AllChannelsAtOnceMatchChannelByChannel)
{
    // A multi-channel child (swap) makes the crossover run all channels at
    // once; with swap in both bands the result is the swapped all-pass copy.
    MRS::GeneratorSettings g = Generator(48000, 2);
    Rig rig("cross(24;1000)[swap;swap]", g);
    ASSERT_TRUE(rig.ok);
    EXPECT_TRUE(rig.Root().multiChannel);
    Rig plain("cross(24;1000)[s;s]", g);
    std::vector<Signal> const x = {Noise(3000, 1), Noise(3000, 2)};
    for (bool inPlace : {false, true})
    {
        std::vector<Signal> const y = rig.RunAll(x, 200, inPlace);
        Rig reference("cross(24;1000)[s;s]", g);
        // Channel 0 of the swapped result is input 1, so input 1 goes through the reference's
        // channel 0, and input 0 through its channel 1.
        Signal const left = reference.Run(x[1], 200, false, 0);
        Signal const right = reference.Run(x[0], 200, false, 1);
        EXPECT_LT(MaxDifference(y[0], left), 1e-6);
        EXPECT_LT(MaxDifference(y[1], right), 1e-6);
        rig.Root().Reset();
        rig.Reinitialize();
    }
}

TEST(CrossoverNode, ResetClearsAndStatesSurviveInitialize)
{
    Rig rig("cross(24;1000)[s;s]");
    Signal const x = Noise(2000, 5);
    Signal const whole = rig.Run(x, 2000, false);
    rig.Root().Reset();
    rig.Reinitialize();
    // Equality to the bit: any state left over from the first run would show here.
    EXPECT_EQ(rig.Run(x, 2000, false), whole);

    // Initialize between two halves does not interrupt the signal.
    rig.Root().Reset();
    rig.Reinitialize();
    Signal first(x.begin(), x.begin() + 1000), second(x.begin() + 1000, x.end());
    Signal a = rig.Run(first, 1000, false);
    // No Reset this time: the filter states must carry over, or the second half would start with a
    // new onset and differ from the whole run.
    rig.Reinitialize();
    Signal b = rig.Run(second, 1000, false);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, whole);

    Rig lp("crosslp(24;256;1000)[s;s]");
    Signal const lpWhole = lp.Run(x, 300, false);
    lp.Root().Reset();
    lp.Reinitialize();
    EXPECT_EQ(lp.Run(x, 300, false), lpWhole);
}
} // namespace

} // namespace MRSCrossoverTestFile
