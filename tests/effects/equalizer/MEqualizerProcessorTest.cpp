// The static equalizer: its default band layouts, the checks of Create, the
// flat section list a rebuild makes from the bands (frequency limits,
// harmonic series, cascades of equal stages, solo, audition, gain scale,
// channel switches), the cut cascades at 32, 44.1 and 48 kHz, the stored
// keys, the fallback when a rebuild cannot take its lock, the hand-over of a
// new list at a block boundary and the change announcement.

#include "equalizer/MEqualizerProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "EqualizerXmlSupport.h"
#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "equalizer/MHighPassType.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "threads/MLock.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEqualizerProcessorTestFile
{

using namespace EqualizerXml;

namespace
{
using Eq = MEqualizerProcessor<0>;
// The Q of a second-order Butterworth section, which has no resonance at its corner. Band uses it
// when a test gives no Q.
constexpr double SqrtHalf = 0.7071067811865476;

// The Q a band of the default width is designed with.
double DefaultQ()
{
    return MEqualizerBandPoint::WidthToQ(MEqualizerBandPoint::DefaultWidth);
}

// Tests write band points directly and then call Rebuild; until then the section list is still the
// one from the last rebuild. A test that needs several equalizers makes its own, because Create is
// accepted once per object.
class StaticEqualizer : public ::testing::Test
{
protected:
    // A created equalizer set up for the rate, every band disabled.
    void Make(int bands, double rate, int channels = 1)
    {
        eq.Create(module, bands, 0);
        eq.Setup(channels, rate);
        // Setup has already built a list from the default layout, which may have an enabled band.
        // Disabling the bands here does not change that list, so a test calls Rebuild before it
        // looks at sections.
        for (int i = 0; i < bands; ++i)
            eq.GetBandPoint(i).Enabled = false;
    }
    // Enables a band and sets its type, position, gain and width. Order, harmonics, mute and
    // channel switches stay as they were. The reference lets a caller change one more field in the
    // same statement, as in Band(...).mute = true.
    MEqualizerBandPoint& Band(int i, int type, double hz, double gain = 0.0, double q = SqrtHalf)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = type;
        b.X = std::log10(hz);
        b.Y = gain;
        b.width = MEqualizerBandPoint::QToWidth(q);
        return b;
    }
    // The copies come first so that Initialize works from the bands as they are now. Calling
    // Initialize directly rebuilds whether or not a change is marked.
    void Rebuild()
    {
        eq.TakeProcessingCopies();
        eq.Initialize();
    }

    MModule module;
    Eq eq;
};

struct Section
{
    int type;
    double frequency;
    double gain;
    double q;
};

// Compares the whole list in order, so a section too many, too few or in the wrong place fails.
// The count is asserted first because the loop indexes the equalizer by the expected size; a
// failed assertion leaves this helper, while the calling test goes on.
void ExpectSections(const Eq& eq, const std::vector<Section>& expected)
{
    ASSERT_EQ(eq.GetFilterCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const MFilter& f = eq.GetFilter(static_cast<int>(i));
        EXPECT_EQ(f.type, expected[i].type) << i;
        EXPECT_NEAR(f.frequency, expected[i].frequency, 1e-6 * expected[i].frequency) << i;
        // Pass, notch and band-pass sections have no gain of their own, so the gain written in
        // their expected rows is ignored.
        if (MFilterType::HasGain(f.type))
        {
            EXPECT_NEAR(f.gain, expected[i].gain, 1e-9) << i;
        }
        EXPECT_NEAR(f.q, expected[i].q, 1e-9) << i;
    }
}

std::string TypeName(const MEqualizerBandPoint& b)
{
    return b.GetTypes().names[b.type];
}
} // namespace

// ---- defaults and Create ---------------------------------------------------

TEST_F(StaticEqualizer, DefaultLayoutsOfThreeAndOtherBandCounts)
{
    // Other than with three bands, band j of n sits at 20 * 1000^((j + 1) / (n + 1)) Hz: the first
    // of six is at 53.65 Hz. The first is a low shelf and the last a high shelf, which wins when
    // there is one band. Band n / 2 is enabled. The three-band layout has its own frequencies,
    // gains and width, with all bands off.
    struct
    {
        int bands;
        std::vector<std::string> types;
        std::vector<double> hz;
        std::vector<double> gains;
        std::vector<int> enabled;
        double width;
    } cases[] = {
        {6,
         {"LowShelf", "Peak", "Peak", "Peak", "Peak", "HighShelf"},
         {53.65, 143.94, 386.14, 1035.89, 2778.99, 7455.19},
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 1, 0, 0},
         MEqualizerBandPoint::DefaultWidth},
        {3, {"LowShelf", "Peak", "HighShelf"}, {200.0, 1414.21, 10000.0}, {-3, 3, -3}, {0, 0, 0}, 0.9},
        {4,
         {"LowShelf", "Peak", "Peak", "HighShelf"},
         {79.62, 316.98, 1261.91, 5023.77},
         {0, 0, 0, 0},
         {0, 0, 1, 0},
         MEqualizerBandPoint::DefaultWidth},
        {1, {"HighShelf"}, {632.46}, {0}, {1}, MEqualizerBandPoint::DefaultWidth},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, c.bands, 0);
        ASSERT_EQ(e.GetBandPointCount(), c.bands);
        for (int j = 0; j < c.bands; ++j)
        {
            SCOPED_TRACE(testing::Message() << c.bands << " bands, band " << j);
            const MEqualizerBandPoint& b = e.GetBandPoint(j);
            EXPECT_EQ(TypeName(b), c.types[j]);
            EXPECT_NEAR(std::pow(10.0, b.X), c.hz[j], 0.01);
            EXPECT_EQ(b.Y, c.gains[j]);
            EXPECT_EQ(b.Enabled, c.enabled[j] != 0);
            EXPECT_EQ(b.width, c.width);
            // Create has already taken the processing copies of the default layout, so an
            // equalizer can build its sections without an extra TakeProcessingCopies.
            EXPECT_EQ(b.processX, b.X);
            EXPECT_EQ(b.processY, b.Y);
        }
    }
}

TEST_F(StaticEqualizer, ANewSixBandEqualizerBuildsOnlyItsFlatMiddlePeak)
{
    eq.Create(module, 6, 0);
    eq.Setup(1, 48000.0); // off the audio thread the rebuild follows at once
    EXPECT_FALSE(eq.IsChanged());
    // Band 3 of six is the enabled one, at 20 * 1000^(4 / 7) = 1035.89 Hz. The other five are
    // disabled and give no section.
    ExpectSections(eq, {{MFilterType::Peak, 20.0 * std::pow(1000.0, 4.0 / 7.0), 0.0, DefaultQ()}});
    // Room for 17 sections per band: the first one and up to 16 more from its order or its
    // harmonics. Six bands need 102.
    EXPECT_EQ(eq.GetSectionCapacity(), 6 * 17);
}

TEST_F(StaticEqualizer, CreateTakesOneToThirtyTwoBandsOnce)
{
    for (int count : {0, -1, 33, 1000})
    {
        Eq e;
        // A refused count must leave the object as it was, without any bands.
        EXPECT_THROW(e.Create(module, count, 0), MException) << count;
        EXPECT_EQ(e.GetBandCount(), 0);
    }
    for (int count : {1, 32})
    {
        Eq e;
        e.Create(module, count, 0);
        EXPECT_EQ(e.GetBandPointCount(), count);
        // A second Create is refused although its band count is valid, and the existing bands
        // survive the exception.
        EXPECT_THROW(e.Create(module, 6, 0), MException);
        EXPECT_EQ(e.GetBandPointCount(), count);
    }
}

TEST_F(StaticEqualizer, ForcedLayoutResetsEveryBandButThreeBandsKeepTheirOtherFields)
{
    Make(6, 48000.0);
    // Each field is set to something the default layout does not have, so the checks after the
    // forced layout can tell a reset from a value that was left alone.
    MEqualizerBandPoint& b = Band(2, MFilterType::Notch, 5000.0, 4.0, 3.0);
    b.order = 4;
    b.harmonicsDepth = 0.5;
    b.harmonicsEnabled[3] = 0;
    b.right = false;
    b.mute = true;
    eq.InitEqualizerGraph(0); // the list holds the band count: kept
    EXPECT_EQ(b.type, MFilterType::Notch);
    eq.InitEqualizerGraph(1);
    EXPECT_EQ(b.type, MFilterType::Peak);
    EXPECT_EQ(b.order, 0);
    EXPECT_EQ(b.harmonicsDepth, 0.0);
    EXPECT_EQ(b.harmonicsEnabled[3], 1);
    EXPECT_TRUE(b.right);
    EXPECT_FALSE(b.mute);
    // Band 2 was enabled by Band and is off again, since the six-band layout enables band 3.
    EXPECT_FALSE(b.Enabled);
    EXPECT_EQ(b.width, MEqualizerBandPoint::DefaultWidth);

    MModule m;
    Eq three;
    three.Create(m, 3, 0);
    MEqualizerBandPoint& middle = three.GetBandPoint(1);
    middle.order = 5;
    middle.mute = true;
    // The forced three-band layout writes position and width again but leaves order and mute,
    // unlike the layout for other band counts.
    three.InitEqualizerGraph(1);
    EXPECT_EQ(middle.order, 5);
    EXPECT_TRUE(middle.mute);
    EXPECT_EQ(middle.width, 0.9);
    EXPECT_NEAR(middle.X, 3.1505149978319906, 1e-15);
}

// ---- the section list --------------------------------------------------------

TEST_F(StaticEqualizer, BandFrequenciesStayBetween20HzAndHalfTheRateLessOneHertz)
{
    // The factor is applied before the limits. 16000 Hz times 2 is 32000 Hz and is held at 44100 /
    // 2 - 1 = 22049 Hz; 30 Hz times 0.5 is 15 Hz and is raised to 20 Hz. The section then applies
    // its own limit: 15999 Hz at a rate of 32000 becomes 0.499 * 32000 = 15968 Hz.
    struct
    {
        double rate;
        double hz;
        double factor;
        double designed; // what the band asks of its section
    } cases[] = {
        {32000.0, 20000.0, 1.0, 15999.0}, {44100.0, 16000.0, 2.0, 22049.0}, {48000.0, 30.0, 0.5, 20.0},
        {48000.0, 20.0, 0.25, 20.0},      {48000.0, 1000.0, 1.5, 1500.0},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(1, c.rate);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.type = MFilterType::Peak;
        b.X = std::log10(c.hz);
        b.Y = 6.0;
        e.frequencyFactor = c.factor;
        e.TakeProcessingCopies();
        e.Initialize();
        ASSERT_EQ(e.GetFilterCount(), 1);
        // The section itself keeps its design within 0.499 of the rate.
        EXPECT_NEAR(e.GetFilter(0).frequency, std::min(c.designed, 0.499 * c.rate), 1e-9 * c.designed)
            << c.rate << " " << c.hz;
    }
}

TEST_F(StaticEqualizer, HarmonicSeriesOfPeaksAndShelves)
{
    const double q0 = DefaultQ();
    // In a linear series the Q grows from one harmonic to the next by this rule; in a geometric
    // series it stays at the band's own Q.
    const double q1 = q0 * 0.9 + 2.0;
    const double q2 = q1 * 0.9 + 2.0;
    // Harmonic n has the band's gain times depth^n. A geometric series puts it at 2^(n * semitones
    // / 12) times the band's frequency, a linear one at (n + 1)^(2^(semitones / 12) / 2) times,
    // which for an octave is 2000, 3000 Hz and so on. Geometric octaves from 1000 Hz stop after
    // 16000 Hz because 32000 Hz is above half the rate; fifths fit eight times.
    struct
    {
        const char* name;
        double depth;
        double semitones;
        bool linear;
        int maxCount;
        int switchedOff; // -1: none
        int expectedCount;
        std::vector<Section> first; // the leading sections
    } cases[] = {
        {"geometric octaves",
         0.5,
         12.0,
         false,
         16,
         -1,
         5,
         {{0, 1000, 6, q0}, {0, 2000, 3, q0}, {0, 4000, 1.5, q0}, {0, 8000, 0.75, q0}, {0, 16000, 0.375, q0}}},
        {"linear octaves", 0.5, 12.0, true, 16, -1, 13, {{0, 1000, 6, q0}, {0, 2000, 3, q1}, {0, 3000, 1.5, q2}}},
        {"first harmonic off", 0.5, 12.0, false, 16, 0, 4, {{0, 1000, 6, q0}, {0, 4000, 1.5, q0}, {0, 8000, 0.75, q0}}},
        {"depth 0", 0.0, 12.0, false, 16, -1, 1, {{0, 1000, 6, q0}}},
        {"two harmonics at most", 0.5, 12.0, false, 2, -1, 3, {{0, 1000, 6, q0}, {0, 2000, 3, q0}, {0, 4000, 1.5, q0}}},
        {"fifths",
         0.5,
         7.0,
         false,
         16,
         -1,
         8,
         {{0, 1000, 6, q0}, {0, 1000 * std::pow(2.0, 7.0 / 12), 3, q0}, {0, 1000 * std::pow(2.0, 14.0 / 12), 1.5, q0}}},
        {"linear fifths",
         0.5,
         7.0,
         true,
         16,
         -1,
         13,
         {{0, 1000, 6, q0},
          {0, 1000 * std::pow(2.0, std::pow(2.0, 7.0 / 12) / 2), 3, q1},
          {0, 1000 * std::pow(3.0, std::pow(2.0, 7.0 / 12) / 2), 1.5, q2}}},
        {"alternating signs", -0.5, 12.0, false, 16, -1, 5, {{0, 1000, 6, q0}, {0, 2000, -3, q0}, {0, 4000, 1.5, q0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(1, 48000.0);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.type = MFilterType::Peak;
        b.X = 3.0;
        b.Y = 6.0;
        b.harmonicsDepth = c.depth;
        b.harmonicsSemitones = c.semitones;
        b.harmonicsLinear = c.linear;
        b.harmonicsMaxCount = c.maxCount;
        // Switch 0 belongs to the first harmonic, not to the band itself. Turning it off drops the
        // section at 2000 Hz, while 4000 Hz keeps the gain of a second harmonic, 1.5 dB.
        if (c.switchedOff >= 0)
            b.harmonicsEnabled[c.switchedOff] = 0;
        e.TakeProcessingCopies();
        e.Initialize();
        // The count covers the whole series, while the table lists just its leading sections.
        ASSERT_EQ(e.GetFilterCount(), c.expectedCount);
        for (size_t i = 0; i < c.first.size(); ++i)
        {
            const MFilter& f = e.GetFilter(static_cast<int>(i));
            EXPECT_EQ(f.type, MFilterType::Peak);
            EXPECT_NEAR(f.frequency, c.first[i].frequency, 1e-9 * c.first[i].frequency) << i;
            EXPECT_NEAR(f.gain, c.first[i].gain, 1e-12) << i;
            EXPECT_NEAR(f.q, c.first[i].q, 1e-12) << i;
        }
    }
}

TEST_F(StaticEqualizer, LinearSeriesEndsBelowAThousandthOfADecibel)
{
    Make(1, 48000.0);
    MEqualizerBandPoint& b = Band(0, MFilterType::Peak, 1000.0, 6.0);
    b.harmonicsDepth = 0.5;
    b.harmonicsLinear = true;
    Rebuild();
    ASSERT_EQ(eq.GetFilterCount(), 13);
    // Carries the expected Q along the series, starting from the band's own and updated after each
    // comparison.
    double q = DefaultQ();
    for (int k = 0; k < 13; ++k)
    {
        const MFilter& f = eq.GetFilter(k);
        EXPECT_NEAR(f.frequency, 1000.0 * (k + 1), 1e-9 * 1000.0 * (k + 1));
        EXPECT_NEAR(f.gain, 6.0 * std::pow(0.5, k), 1e-12);
        EXPECT_NEAR(f.q, q, 1e-12);
        q = q * 0.9 + 2.0;
    }
    // The last section built has 6 * 0.5^12 = 0.0015 dB. The next would have 0.0007 dB, which is
    // under the limit, so the series stops at 13 although the frequencies still have room.
    EXPECT_LT(6.0 * std::pow(0.5, 13), 0.001); // the fourteenth
}

TEST_F(StaticEqualizer, PassBandsBuildOrderPlusOneEqualStages)
{
    // A pass band gives order + 1 stages, less those switched off: a low-pass of order 2 gives
    // three, or two with one switch off. An order of 40 is held at 16 and gives 17. A negative
    // order, the type AllPass6 and the type -1 give no section.
    struct
    {
        int type;
        int order;
        int switchedOff;
        int count;
    } cases[] = {
        {MFilterType::LowPass, 2, -1, 3},    {MFilterType::LowPass, 2, 1, 2},   {MFilterType::HighPass6, 0, -1, 1},
        {MFilterType::BandPass, 1, -1, 2},   {MFilterType::Notch, 3, 0, 3},     {MFilterType::AllPass, 4, -1, 5},
        {MFilterType::HighPass, 40, -1, 17}, // beyond the switches: held at 16
        {MFilterType::LowPass, -1, -1, 0},   {MFilterType::AllPass6, 0, -1, 0}, {-1, 0, -1, 0},
    };
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 1, 0);
        e.Setup(1, 48000.0);
        MEqualizerBandPoint& b = e.GetBandPoint(0);
        b.type = c.type;
        b.X = std::log10(2500.0);
        b.Y = 5.0;
        b.order = c.order;
        b.harmonicsDepth = 0.9; // no harmonics for pass types
        if (c.switchedOff >= 0)
            b.harmonicsEnabled[c.switchedOff] = 0;
        e.TakeProcessingCopies();
        e.Initialize();
        ASSERT_EQ(e.GetFilterCount(), c.count) << c.type << " order " << c.order;
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(e.GetFilter(i).type, c.type);
            EXPECT_NEAR(e.GetFilter(i).frequency, 2500.0, 1e-9);
            // Exact comparison is intended: the stages share one design, so their coefficients
            // match to the last bit.
            EXPECT_EQ(e.GetFilter(i).b0, e.GetFilter(0).b0);
            EXPECT_EQ(e.GetFilter(i).f2, e.GetFilter(0).f2);
        }
    }
}

TEST_F(StaticEqualizer, GainScaleDisabledAndMutedBands)
{
    Make(4, 48000.0);
    Band(0, MFilterType::Peak, 500.0, 6.0);
    // One band is muted and the next is disabled. Either is enough to keep a band out of the list,
    // and the remaining sections close up without a gap.
    Band(1, MFilterType::HighShelf, 4000.0, -10.0).mute = true;
    Band(2, MFilterType::Peak, 2000.0, 8.0).Enabled = false;
    Band(3, MFilterType::LowShelf, 100.0, -4.0);
    Rebuild();
    ExpectSections(eq, {{MFilterType::Peak, 500.0, 6.0, SqrtHalf}, {MFilterType::LowShelf, 100.0, -4.0, SqrtHalf}});

    // The scale multiplies the gain in decibels, not the signal: 6 dB at 0.5 is designed as 3 dB.
    eq.dryWet = 0.5f;
    Rebuild();
    ExpectSections(eq, {{MFilterType::Peak, 500.0, 3.0, SqrtHalf}, {MFilterType::LowShelf, 100.0, -2.0, SqrtHalf}});

    // Without gain no band section; the cuts still run.
    eq.ActivateHP();
    eq.highPassCut.frequencyLog = 2.0;
    // A tiny scale counts as zero, so the bands are left out and not built as sections that do
    // nothing.
    for (float scale : {0.0f, 1e-11f})
    {
        eq.dryWet = scale;
        Rebuild();
        EXPECT_EQ(eq.GetFilterCount(), 0) << scale;
        EXPECT_TRUE(eq.GetCutFilters().highPassOn);
    }
}

TEST_F(StaticEqualizer, ASoloedBandBecomesWhatItAddsOrRemoves)
{
    // A soloed pass band is replaced by its opposite with the same number of stages, so that one
    // hears what it takes away; a band-pass stays as it is. The other types give one section
    // whatever their order, designed so that the unfiltered signal is subtracted.
    struct
    {
        const char* name;
        int type;
        double gain;
        int order;
        int expectedType;
        int count;
        bool minusOne;
    } cases[] = {
        {"flat peak", MFilterType::Peak, 0.0, 0, MFilterType::Peak, 1, true},
        {"raised peak", MFilterType::Peak, 6.0, 0, MFilterType::Peak, 1, true},
        {"lowered shelf", MFilterType::LowShelf, -12.0, 0, MFilterType::LowShelf, 1, true},
        {"notch", MFilterType::Notch, 0.0, 3, MFilterType::Notch, 1, true},
        {"all-pass", MFilterType::AllPass, 0.0, 2, MFilterType::AllPass, 1, true},
        {"low-pass of order 1", MFilterType::LowPass, 0.0, 1, MFilterType::HighPass, 2, false},
        {"high-pass", MFilterType::HighPass, 0.0, 0, MFilterType::LowPass, 1, false},
        {"one-pole low-pass", MFilterType::LowPass6, 0.0, 2, MFilterType::HighPass6, 3, false},
        {"one-pole high-pass", MFilterType::HighPass6, 0.0, 0, MFilterType::LowPass6, 1, false},
        {"band-pass", MFilterType::BandPass, 0.0, 1, MFilterType::BandPass, 2, false},
        {"negative order", MFilterType::LowPass, 0.0, -1, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MModule m;
        Eq e;
        e.Create(m, 3, 0);
        e.Setup(1, 48000.0);
        // All bands are enabled and have harmonics, so the counts also show that a solo leaves out
        // the other bands and the harmonics of the soloed one.
        for (int i = 0; i < 3; ++i)
        {
            MEqualizerBandPoint& b = e.GetBandPoint(i);
            b.Enabled = true;
            b.type = MFilterType::Peak;
            b.Y = 3.0;
            b.harmonicsDepth = 0.5;
        }
        MEqualizerBandPoint& b = e.GetBandPoint(1);
        b.type = c.type;
        b.X = 3.0;
        b.Y = c.gain;
        b.order = c.order;
        b.width = MEqualizerBandPoint::QToWidth(2.0);
        e.autoListenEnabled = 1;
        e.autoListenBand = 1;
        // The high-pass is switched on with a valid corner so that its absence below is caused by
        // the solo.
        e.ActivateHP();
        e.highPassCut.frequencyLog = 2.0;
        e.TakeProcessingCopies();
        e.Initialize();
        ASSERT_EQ(e.GetFilterCount(), c.count);
        EXPECT_FALSE(e.GetCutFilters().highPassOn); // no cut while a band is soloed
        for (int i = 0; i < c.count; ++i)
        {
            const MFilter& f = e.GetFilter(i);
            EXPECT_EQ(f.type, c.expectedType);
            EXPECT_NEAR(f.frequency, 1000.0, 1e-9);
            if (!c.minusOne)
                continue;
            // The design at the gain of the band plus the unit signal (6.02 dB
            // for a flat band), less the unit signal.
            const double listenGain = 20.0 * std::log10(std::pow(10.0, c.gain / 20.0) + 1.0);
            // Worked values: a band at 6 dB is a factor of 1.995, plus 1 gives 2.995, or 9.53 dB.
            // A band at -12 dB gives 1.251, or 1.95 dB, so the design gain is positive even for a
            // cut.
            MFilter reference;
            reference.Initialize(static_cast<MFilterType::Enum>(c.type), listenGain, 1000.0, 48000.0, 2.0);
            if (MFilterType::HasGain(c.type))
            {
                EXPECT_NEAR(f.gain, listenGain, 1e-12);
            }
            // Feedback terms are added in this filter form, so the denominator is 1 - f1 z^-1 - f2
            // z^-2. Subtracting 1 from the response subtracts that denominator from the numerator:
            // b0 - 1, b1 + f1 and b2 + f2, while f1 and f2 stay the same.
            EXPECT_NEAR(f.b0, reference.b0 - 1.0, 1e-12);
            EXPECT_NEAR(f.b1, reference.b1 + reference.f1, 1e-12);
            EXPECT_NEAR(f.b2, reference.b2 + reference.f2, 1e-12);
            EXPECT_NEAR(f.f1, reference.f1, 1e-12);
            EXPECT_NEAR(f.f2, reference.f2, 1e-12);
        }
    }
}

TEST_F(StaticEqualizer, SoloSelectsOneBandHeldOrListenedAndBuildsNothingForAnOffBand)
{
    Make(4, 48000.0);
    for (int i = 0; i < 4; ++i)
        Band(i, MFilterType::LowPass, 1000.0 * (i + 1));
    eq.autoListenBand = 7; // beyond the last band: the last
    Rebuild();
    EXPECT_EQ(eq.GetFilterCount(), 4); // neither switch on: no solo
    // Holding is enough to solo, without the enable switch. Band index 7 is brought down to 3, the
    // low-pass at 4000 Hz, which appears as its opposite high-pass.
    eq.autoListenHeld = 1;
    Rebuild();
    ExpectSections(eq, {{MFilterType::HighPass, 4000.0, 0.0, SqrtHalf}});
    eq.autoListenHeld = 0;
    eq.autoListenEnabled = 1;
    eq.autoListenBand = 1;
    Rebuild();
    ExpectSections(eq, {{MFilterType::HighPass, 2000.0, 0.0, SqrtHalf}});

    // Soloing a band that is off must give silence in the list and not fall back to the other
    // three bands. The same holds for a muted band below.
    eq.GetBandPoint(1).Enabled = false;
    Rebuild();
    EXPECT_EQ(eq.GetFilterCount(), 0);
    eq.GetBandPoint(1).Enabled = true;
    eq.GetBandPoint(1).mute = true;
    Rebuild();
    EXPECT_EQ(eq.GetFilterCount(), 0);

    // Nothing built: the channel passes unfiltered.
    Eq::State state;
    // The filter memories belong to the caller, one State per channel, and are reset before the
    // first block.
    eq.ResetState(state);
    std::vector<float> in(64), out(64);
    for (int i = 0; i < 64; ++i)
        in[i] = std::sin(0.3f * i);
    eq.ProcessSamples(0, state, in.data(), out.data(), 64);
    // The samples must be equal bit for bit, which a pass through any real filter would not give.
    EXPECT_EQ(in, out);
}

TEST_F(StaticEqualizer, AnAuditionIsOneBandPassOnBothChannelsWithoutBandsOrCuts)
{
    // An audition is limited just by the section's own bound of 0.499 times the rate: 20000 Hz at
    // 32000 becomes 15968 Hz, and 25000 Hz at 44100 becomes 22005.9 Hz.
    struct
    {
        double rate;
        double hz;
        double designed;
    } cases[] = {{32000.0, 20000.0, 15968.0}, {48000.0, 3000.0, 3000.0}, {44100.0, 25000.0, 22005.9}};
    for (const auto& c : cases)
    {
        MModule m;
        Eq e;
        e.Create(m, 2, 0);
        e.Setup(2, c.rate);
        // The enabled band with its left switch off and the activated low-pass would each show up
        // in the checks below if the audition did not replace them.
        e.GetBandPoint(0).Enabled = true;
        e.GetBandPoint(0).left = false;
        e.ActivateLP();
        e.lowPassCut.frequencyLog = 3.0;
        e.listening = 1;
        e.listenFrequency = c.hz;
        e.listenWidth = 0.5;
        e.TakeProcessingCopies();
        e.Initialize();
        ExpectSections(e, {{MFilterType::BandPass, c.designed, 0.0, MEqualizerBandPoint::WidthToQ(0.5)}});
        EXPECT_EQ(e.GetFilter(0).left, 1);
        EXPECT_EQ(e.GetFilter(0).right, 1);
        EXPECT_FALSE(e.GetCutFilters().lowPassOn);
        EXPECT_FALSE(e.ChannelsDiffer()); // no band processed
    }
}

TEST_F(StaticEqualizer, ChannelSwitchesTagSectionsAndOddChannelsFollowTheRightSwitch)
{
    Make(3, 48000.0, 2);
    // The left channel gets the peak and the shelf, the right one the shelf and the low-pass. All
    // three sections stay in one shared list and carry tags that say which channel skips them.
    Band(0, MFilterType::Peak, 1000.0, 12.0, 1.0).right = false;
    Band(1, MFilterType::HighShelf, 6000.0, -6.0);
    Band(2, MFilterType::LowPass, 3000.0).left = false;
    Rebuild();
    ASSERT_EQ(eq.GetFilterCount(), 3);
    EXPECT_EQ(eq.GetFilter(0).left, 1);
    EXPECT_EQ(eq.GetFilter(0).right, 0);
    EXPECT_EQ(eq.GetFilter(2).left, 0);
    EXPECT_EQ(eq.GetFilter(2).right, 1);
    EXPECT_TRUE(eq.ChannelsDiffer());

    // Channel parity picks the switch: 0 and 2 the left, 1 and 3 the right.
    std::vector<float> in(256);
    // A sine at the centre of the 12 dB peak, which runs on the left channel alone, so the two
    // outputs differ clearly.
    for (int i = 0; i < 256; ++i)
        in[i] = std::sin(2.0f * 3.14159265f * 1000.0f * i / 48000.0f);
    std::vector<std::vector<float>> outs;
    for (int channel = 0; channel < 4; ++channel)
    {
        // A fresh State for each channel lets all four start from zero memories; otherwise
        // channels 0 and 2 would not match exactly.
        Eq::State state;
        eq.ResetState(state);
        std::vector<float> out(256);
        eq.ProcessSamples(channel, state, in.data(), out.data(), 256);
        outs.push_back(out);
    }
    EXPECT_EQ(outs[0], outs[2]);
    EXPECT_EQ(outs[1], outs[3]);
    EXPECT_NE(outs[0], outs[1]);
    // The right channel runs the shelf and the low-pass only.
    MFilter shelf, lowPass;
    shelf.Initialize(MFilterType::HighShelf, -6.0, 6000.0, 48000.0, SqrtHalf);
    lowPass.Initialize(MFilterType::LowPass, 0.0, 3000.0, 48000.0, SqrtHalf);
    MFilterState s1, s2;
    double maxDifference = 0.0;
    for (int i = 0; i < 256; ++i)
    {
        const double x = in[i];
        const double y1 = shelf.b0 * x + shelf.b1 * s1.x1 + shelf.b2 * s1.x2 + shelf.f1 * s1.y1 + shelf.f2 * s1.y2;
        // The braces give the newest output and input first and then the previous pair. The new
        // state is built completely before it is assigned, so the old y1 and x1 can move into
        // second place in one statement.
        s1 = {y1, x, s1.y1, s1.x1};
        const double y2 =
            lowPass.b0 * y1 + lowPass.b1 * s2.x1 + lowPass.b2 * s2.x2 + lowPass.f1 * s2.y1 + lowPass.f2 * s2.y2;
        s2 = {y2, y1, s2.y1, s2.x1};
        maxDifference = std::max(maxDifference, std::fabs(y2 - outs[1][i]));
    }
    // The reference runs in double precision and the output is float, so the tolerance allows for
    // float rounding.
    EXPECT_LT(maxDifference, 1e-6);

    eq.GetBandPoint(0).right = true;
    eq.GetBandPoint(2).left = true;
    Rebuild();
    EXPECT_FALSE(eq.ChannelsDiffer());
    // With one channel a switched-off right side has no channel to apply to, so the answer must be
    // no although the band's switches differ.
    Eq mono;
    mono.Create(module, 1, 0);
    mono.Setup(1, 48000.0);
    mono.GetBandPoint(0).right = false;
    mono.TakeProcessingCopies();
    mono.Initialize();
    EXPECT_FALSE(mono.ChannelsDiffer()); // one channel: nothing to differ
}

TEST_F(StaticEqualizer, SwitchingTheBandStageOffLeavesTheCuts)
{
    Make(1, 48000.0);
    Band(0, MFilterType::Peak, 1000.0, 12.0);
    Rebuild();
    // Switched off after the rebuild: the peak is still in the list but is not run, so the block
    // comes out unchanged.
    eq.eqProcessingEnabled = false;
    Eq::State state;
    eq.ResetState(state);
    std::vector<float> in(100, 0.25f), out(100);
    eq.ProcessSamples(0, state, in.data(), out.data(), 100);
    EXPECT_EQ(in, out);
    eq.ActivateHP();
    eq.highPassCut.frequencyLog = 3.0;
    Rebuild();
    eq.ProcessSamples(0, state, in.data(), out.data(), 100);
    EXPECT_LT(std::fabs(out[99]), 0.1f); // the high-pass takes the constant away
}

// ---- cut cascades --------------------------------------------------------------

TEST_F(StaticEqualizer, CutLimitsAtThreeRates)
{
    // A high-pass runs from about 21 Hz up to 0.499 times the rate, which is 15968, 22005.9 and
    // 23952 Hz at the three rates. A low-pass needs to be below both 19999 Hz and that same bound,
    // and has no lower limit here. Most rows sit just beside one of these edges.
    struct
    {
        bool highPass;
        double hz;
        bool on32;
        bool on44;
        bool on48;
    } cases[] = {
        {true, 20.0, false, false, false},     {true, 20.99, false, false, false},
        {true, 21.01, true, true, true},       {true, 15967.0, true, true, true},
        {true, 16000.0, false, true, true},    {true, 22005.0, false, true, true},
        {true, 22007.0, false, false, true},   {true, 23951.0, false, false, true},
        {true, 23953.0, false, false, false},  {false, 20000.0, false, false, false},
        {false, 19999.1, false, false, false}, {false, 19998.9, false, true, true},
        {false, 15967.0, true, true, true},    {false, 15969.0, false, true, true},
        {false, 15.0, true, true, true},
    };
    for (double rate : {32000.0, 44100.0, 48000.0})
        for (const auto& c : cases)
        {
            MModule m;
            Eq e;
            e.Create(m, 1, 0);
            e.Setup(1, rate);
            MEqualizerCore::CutSetting& cut = c.highPass ? e.highPassCut : e.lowPassCut;
            cut.type = 3;
            cut.frequencyLog = std::log10(c.hz);
            // Built once before activation: a cut with a valid corner and slope still does not run
            // until it is activated.
            e.Initialize();
            EXPECT_FALSE(c.highPass ? e.GetCutFilters().highPassOn : e.GetCutFilters().lowPassOn); // not activated
            c.highPass ? e.ActivateHP() : e.ActivateLP();
            e.Initialize();
            // Comparing the rates with == is exact here, because they come from the same literals
            // in the loop header.
            const bool expected = rate == 32000.0 ? c.on32 : (rate == 44100.0 ? c.on44 : c.on48);
            const MEqualizerCore::CutFilters& cuts = e.GetCutFilters();
            EXPECT_EQ(c.highPass ? cuts.highPassOn != 0 : cuts.lowPassOn != 0, expected)
                << (c.highPass ? "high-pass " : "low-pass ") << c.hz << " Hz at " << rate;
        }
}

TEST_F(StaticEqualizer, CutSlopesAreButterworthCascades)
{
    Make(1, 48000.0);
    eq.ActivateHP();
    eq.ActivateLP();
    eq.highPassCut.frequencyLog = 2.0;
    eq.lowPassCut.frequencyLog = 4.0;
    // Type 0 has no section, type 1 is a single one-pole section, and from type 2 on there are t -
    // 1 second-order sections. "HP 48" is type 5 and has four of them, which makes order 8 at 6 dB
    // per octave each.
    for (int t = 0; t < MHighPassType::Count; ++t)
    {
        eq.highPassCut.type = t;
        eq.lowPassCut.type = t;
        eq.Initialize();
        const MEqualizerCore::CutFilters& cuts = eq.GetCutFilters();
        EXPECT_TRUE(cuts.highPassOn); // "Off" runs, without a section
        const int sections = t == 0 ? 0 : (t == 1 ? 1 : t - 1);
        ASSERT_EQ(cuts.highPass.count, sections) << t;
        ASSERT_EQ(cuts.lowPass.count, sections) << t;
        for (int k = 0; k < sections; ++k)
        {
            // The Q table starts with the one-section filter, so type 2 reads entry 0. The
            // one-pole type is not in the table, and its Q is not compared.
            const double q = t == 1 ? SqrtHalf : MHigherOrderFilterDefinitions[t - 2].q[k];
            EXPECT_EQ(cuts.highPass.sections[k].type, t == 1 ? MFilterType::HighPass6 : MFilterType::HighPass);
            EXPECT_EQ(cuts.lowPass.sections[k].type, t == 1 ? MFilterType::LowPass6 : MFilterType::LowPass);
            EXPECT_NEAR(cuts.highPass.sections[k].frequency, 100.0, 1e-9);
            EXPECT_NEAR(cuts.lowPass.sections[k].frequency, 10000.0, 1e-7);
            if (t > 1)
            {
                EXPECT_EQ(cuts.highPass.sections[k].q, q);
                // Butterworth sections of order 2 (t - 1), highest Q first.
                const int s = t - 1;
                // For two sections this gives 1 / (2 cos(3 pi / 8)) = 1.307 for k = 0 and 1 / (2
                // cos(pi / 8)) = 0.541 for k = 1. Checking against the formula guards the table
                // itself, not just its use.
                EXPECT_NEAR(q, 1.0 / (2.0 * std::cos((2.0 * (s - 1 - k) + 1.0) * M_PI / (4.0 * s))), 1e-9);
            }
        }
    }
    // "HP 24" at 100 Hz: -24 dB an octave below the corner, once settled.
    eq.highPassCut.type = 3;
    // The upper frequency limit turns the low-pass off, so the measurement below sees the
    // high-pass alone.
    eq.lowPassCut.frequencyLog = MEqualizerCore::MAXEQFREQUENCYLOG; // off
    eq.Initialize();
    Eq::State state;
    eq.ResetState(state);
    std::vector<float> sine(48000), out(48000);
    for (int i = 0; i < 48000; ++i)
        sine[i] = std::sin(2.0f * 3.14159265f * 50.0f * i / 48000.0f);
    eq.ProcessSamples(0, state, sine.data(), out.data(), 48000);
    double peak = 0.0;
    // The first half second is left out so that the filter's start-up does not count as the peak.
    // A fourth-order Butterworth is 10 log10(1 + 2^8) = 24.1 dB down at half its corner, inside
    // the tolerance.
    for (int i = 24000; i < 48000; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(out[i])));
    EXPECT_NEAR(20.0 * std::log10(peak), -24.0, 0.3);
}

// ---- stored form ---------------------------------------------------------------

TEST_F(StaticEqualizer, StoredKeysAndTheirFallbacks)
{
    Make(2, 48000.0);
    // Not created: nothing stored.
    {
        Eq uncreated;
        auto saved = Save(uncreated, "Eq");
        EXPECT_TRUE(AttributeNames(*saved).empty());
        EXPECT_TRUE(ChildNames(*saved).empty());
    }
    auto plain = Save(eq, "Eq");
    EXPECT_EQ(ChildNames(*plain), (std::vector<std::string>{"Graph", "Areas"}));
    // With everything at its default no attribute is written; the bands and areas are stored as
    // children all the same.
    EXPECT_TRUE(AttributeNames(*plain).empty());
    EXPECT_EQ(ChildNames(*Child(*plain, "Graph")), (std::vector<std::string>{"point", "point"}));

    eq.autoListenEnabled = 1;
    eq.ActivateHP();
    eq.ActivateLP();
    eq.highPassCut.type = 5;
    auto full = Save(eq, "Eq");
    // The slope types are stored once the cuts are activated. The frequencies are still at their
    // defaults and are left out; LowPassF appears when its corner is moved.
    EXPECT_EQ(AttributeNames(*full), (std::vector<std::string>{"AutoListenEnabled", "HighPassType", "LowPassType"}));
    EXPECT_EQ(Std(Attribute(*full, "HighPassType").GetString()), "HP 48");
    EXPECT_EQ(Std(Attribute(*full, "LowPassType").GetString()), "LP 12");
    eq.lowPassCut.frequencyLog = 4.0;
    EXPECT_EQ(Attribute(*Save(eq, "Eq"), "LowPassF").GetDouble(), 4.0);

    // Names are read without regard to case. An unknown or empty name falls back to type 2, the 12
    // dB slope, while an absent one leaves the type alone. An absent frequency goes back to its
    // lower limit and does not keep the old value.
    struct
    {
        const char* text;
        int highType;
        double highLog;
        int lowType;
    } loads[] = {
        {R"(<Eq HighPassType="HP 96" LowPassType="lp 6" HighPassF="2.5"/>)", 9, 2.5, 1},
        {R"(<Eq HighPassType="HP 13" LowPassType=""/>)", 2, MEqualizerCore::MINEQFREQUENCYLOG, 2},
        {R"(<Eq/>)", 7, MEqualizerCore::MINEQFREQUENCYLOG, 4}, // missing types keep theirs
    };
    for (const auto& l : loads)
    {
        // These start values differ from the fallbacks, so a kept value, a fallback and a loaded
        // value can be told apart in every row.
        eq.highPassCut.type = 7;
        eq.lowPassCut.type = 4;
        eq.highPassCut.frequencyLog = 3.0;
        Load(eq, l.text);
        EXPECT_EQ(eq.highPassCut.type, l.highType) << l.text;
        EXPECT_EQ(eq.lowPassCut.type, l.lowType) << l.text;
        EXPECT_EQ(eq.highPassCut.frequencyLog, l.highLog) << l.text;
        EXPECT_EQ(eq.autoListenEnabled, 0);
    }
}

TEST_F(StaticEqualizer, LoadingFewerPointsLeavesTheOtherBandsDisabledAndClamps)
{
    Make(6, 48000.0);
    // All bands start enabled, so the ones without a stored point can be disabled just by the
    // load.
    for (int i = 0; i < 6; ++i)
        eq.GetBandPoint(i).Enabled = true;
    // The first point leaves out Enabled, which reads as on. Its X of 5 is held at the upper
    // frequency limit and its Y of -40 at -24 dB. In the second point an order of 40 becomes 16
    // and a depth of 3 becomes 1.
    Load(eq, R"(<Eq AutoListenEnabled="1"><Graph><point X="5" Y="-40" type="Notch"/>)"
             R"(<point X="2" Y="3" Enabled="0" Order="40" Harmonics.Depth="3"/></Graph></Eq>)");
    EXPECT_EQ(eq.autoListenEnabled, 1);
    const MEqualizerBandPoint& first = eq.GetBandPoint(0);
    EXPECT_TRUE(first.Enabled);
    EXPECT_EQ(first.X, MEqualizerCore::MAXEQFREQUENCYLOG);
    EXPECT_EQ(first.Y, -24.0);
    EXPECT_EQ(first.processX, first.X);
    EXPECT_EQ(first.type, MFilterType::Notch);
    const MEqualizerBandPoint& second = eq.GetBandPoint(1);
    EXPECT_FALSE(second.Enabled);
    EXPECT_EQ(second.order, 16);
    EXPECT_EQ(second.harmonicsDepth, 1.0);
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(eq.GetBandPoint(i).Enabled) << i;
    // The load rebuilt the sections off the audio thread: the notch alone.
    EXPECT_FALSE(eq.IsChanged());
    ASSERT_EQ(eq.GetFilterCount(), 1);
    EXPECT_EQ(eq.GetFilter(0).type, MFilterType::Notch);
    EXPECT_NEAR(eq.GetFilter(0).frequency, 20000.0, 1e-9);

    // The depth is limited on the negative side as well, at -1, since negative depths are valid
    // and alternate the sign of the harmonics.
    Load(eq, R"(<Eq><Graph><point Harmonics.Depth="-7"/></Graph></Eq>)");
    EXPECT_EQ(eq.GetBandPoint(0).harmonicsDepth, -1.0);
}

TEST_F(StaticEqualizer, SavedBandsLoadBackIntoAnotherEqualizer)
{
    Make(6, 48000.0);
    // The two changed bands differ from the default layout that the copy starts with, so they
    // match afterwards only if the stored values were really loaded.
    MEqualizerBandPoint& b = Band(4, MFilterType::HighPass, 3500.0, 0.0, 2.5);
    b.order = 3;
    b.left = false;
    Band(0, MFilterType::LowShelf, 80.0, -6.0).harmonicsDepth = -0.25;
    eq.areas.areas.Add(new MAreasGraphT<MValueFrequencyLog>::Item());
    auto saved = Save(eq, "Eq");

    MModule m;
    Eq copy;
    copy.Create(m, 6, 0);
    Load(copy, *saved);
    for (int i = 0; i < 6; ++i)
    {
        const MEqualizerBandPoint& x = eq.GetBandPoint(i);
        const MEqualizerBandPoint& y = copy.GetBandPoint(i);
        EXPECT_EQ(x.Enabled, y.Enabled) << i;
        // Position and width get a small tolerance for the trip through text, while gain, order
        // and depth must come back exactly.
        EXPECT_NEAR(x.X, y.X, 1e-12) << i;
        EXPECT_EQ(x.Y, y.Y) << i;
        EXPECT_EQ(x.type, y.type) << i;
        EXPECT_EQ(x.order, y.order) << i;
        EXPECT_EQ(x.left, y.left) << i;
        EXPECT_EQ(x.harmonicsDepth, y.harmonicsDepth) << i;
        EXPECT_NEAR(x.width, y.width, 1e-12) << i;
    }
    EXPECT_EQ(copy.areas.areas.GetCount(), 1);
}

// ---- names of the cut slopes -------------------------------------------------

TEST(EqualizerCutTypes, NamesAndLookups)
{
    // The position in these lists is the number a cut's type field holds, so the order of the
    // names is part of what is tested.
    const char* high[] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                          "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
    const char* low[] = {"Off",   "LP 6",  "LP 12", "LP 24", "LP 36",  "LP 48",
                         "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_STREQ(MHighPassType::Names[i], high[i]);
        EXPECT_STREQ(MLowPassType::Names[i], low[i]);
        EXPECT_EQ(MHighPassType::ParseString(MStringT<60>(high[i])), i);
        EXPECT_EQ(MLowPassType::ParseString(MStringT<60>(low[i])), i);
    }
    EXPECT_EQ(MHighPassType::ParseString(MStringT<60>("hp 120")), 11);
    // Each table accepts just its own prefix: a low-pass name gives -1 in the high-pass table. An
    // empty text and the beginning of a longer name, such as "HP 1", give -1 too.
    EXPECT_EQ(MHighPassType::ParseString(MStringT<60>("LP 12")), -1);
    EXPECT_EQ(MLowPassType::ParseString(MStringT<60>("HP 12")), -1);
    EXPECT_EQ(MHighPassType::ParseString(MStringT<60>("")), -1);
    EXPECT_EQ(MHighPassType::ParseString(MStringT<60>("HP 1")), -1);
}

// ---- rebuilds, locks and the block boundary --------------------------------------

TEST_F(StaticEqualizer, ARebuildThatCannotTakeTheLockLeavesTheSectionsAndTheFlag)
{
    Make(1, 48000.0);
    MLock lock;
    eq.SetSynchronizer(&lock);
    Band(0, MFilterType::Peak, 1000.0, 6.0);
    Rebuild();
    ASSERT_EQ(eq.GetFilterCount(), 1);

    // Steps the two threads: 0 at the start, 1 once the holder has the lock, 2 to let it release.
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            lock.Enter();
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            lock.Exit();
        });
    // Wait until the lock is really held. Otherwise TryInitialize could get it first and the
    // refusal would not be tested.
    while (stage.load() != 1)
        std::this_thread::yield();

    eq.GetBandPoint(0).type = MFilterType::LowPass; // (a test writes without the lock)
    // The mark is cleared so that finding it set afterwards shows that the failed attempt set it.
    // That mark keeps the change from being lost.
    eq.ClearChanged();
    EXPECT_FALSE(eq.TryInitialize());
    EXPECT_TRUE(eq.IsChanged());
    EXPECT_EQ(eq.GetFilter(0).type, MFilterType::Peak);
    // Off the audio thread a request only tries, too.
    eq.RequestInitialize();
    EXPECT_EQ(eq.GetFilter(0).type, MFilterType::Peak);

    // The holder is let go and joined before the next attempt, so the lock is certainly free and
    // the rebuild must succeed.
    stage = 2;
    holder.join();
    EXPECT_TRUE(eq.TryInitialize());
    EXPECT_FALSE(eq.IsChanged());
    // The new type arrives although no processing copies were taken after it was written, so the
    // rebuild reads the type from the band point itself.
    EXPECT_EQ(eq.GetFilter(0).type, MFilterType::LowPass);
}

TEST_F(StaticEqualizer, ANewListTakesOverAtTheNextBlockWithTheMemoriesByPosition)
{
    Make(2, 48000.0);
    Band(0, MFilterType::Peak, 1000.0, 6.0);
    Rebuild();
    Eq::State state;
    eq.ResetState(state);
    std::vector<float> block(64, 1.0f), out(64);
    eq.ProcessSamples(0, state, block.data(), out.data(), 64);
    EXPECT_EQ(state.used, 1);
    // Copied here because the next block overwrites the memories, and the reference calculation
    // below has to start from them.
    const MFilterState kept = state.sections[0];
    // If the memory were zero, a hand-over that cleared it would look the same as one that kept
    // it.
    EXPECT_NE(kept.y1, 0.0);

    // Several rebuilds between two blocks: the block runs the newest.
    for (double gain : {3.0, -3.0, 9.0})
    {
        eq.GetBandPoint(0).Y = gain;
        Rebuild();
    }
    // A second section is added behind the peak, so the next block finds one memory in use and
    // needs two.
    Band(1, MFilterType::LowShelf, 100.0, 4.0);
    Rebuild();
    ASSERT_EQ(eq.GetFilterCount(), 2);

    MFilter peak, shelf;
    peak.Initialize(MFilterType::Peak, 9.0, 1000.0, 48000.0, SqrtHalf);
    shelf.Initialize(MFilterType::LowShelf, 4.0, 100.0, 48000.0, SqrtHalf);
    std::vector<float> expected(64);
    // The first section continues from the memory of the old list's first section, although its
    // gain has changed, and the added section starts from zero.
    MFilterState s0 = kept, s1;
    for (int i = 0; i < 64; ++i)
    {
        const double x = block[i];
        const double y0 = peak.b0 * x + peak.b1 * s0.x1 + peak.b2 * s0.x2 + peak.f1 * s0.y1 + peak.f2 * s0.y2;
        s0 = {y0, x, s0.y1, s0.x1};
        const double y1 = shelf.b0 * y0 + shelf.b1 * s1.x1 + shelf.b2 * s1.x2 + shelf.f1 * s1.y1 + shelf.f2 * s1.y2;
        s1 = {y1, y0, s1.y1, s1.x1};
        expected[i] = static_cast<float>(y1);
    }
    eq.ProcessSamples(0, state, block.data(), out.data(), 64);
    EXPECT_EQ(state.used, 2);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(out[i], expected[i], 2e-6f) << i;

    // Fewer sections: the memories left over are cleared.
    eq.GetBandPoint(1).Enabled = false;
    Rebuild();
    eq.ProcessSamples(0, state, block.data(), out.data(), 64);
    EXPECT_EQ(state.used, 1);
    // Cleared memories matter when a section comes back later at this position: it starts from
    // zero and not from an old signal.
    EXPECT_EQ(state.sections[1].y1, 0.0);
    EXPECT_EQ(state.sections[1].x1, 0.0);
}

namespace
{
// Counts the announcements and notes whether the latest one carried a Processor, which is how this
// test recognises a deferred delivery.
class ChangeCounter : public MEventTarget
{
public:
    void OnChanged(MOnNotifyParams& params)
    {
        ++calls;
        deferred = params.Processor != nullptr;
    }
    int calls = 0;
    bool deferred = false;
};
} // namespace

TEST_F(StaticEqualizer, EveryRebuildAnnouncesTheChangeOnceDeferred)
{
    ChangeCounter counter;
    Make(1, 48000.0);
    eq.OnChanged.Add(&counter, &ChangeCounter::OnChanged);
    // Make has rebuilt already and may have left an announcement waiting. It is delivered now and
    // the counter is set back, so the counts below start from zero.
    MEventProcessor::Global.ExecuteEvents();
    counter.calls = 0;

    // Two rebuilds in a row deliver nothing by themselves. ProcessUpdate returns true once for
    // both, and the listener is called when the event queue runs.
    eq.Initialize();
    eq.Initialize();
    EXPECT_EQ(counter.calls, 0);
    EXPECT_TRUE(eq.ProcessUpdate());
    EXPECT_FALSE(eq.ProcessUpdate());
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(counter.deferred);

    // On a real-time thread the request goes through the lock-free hand-off.
    {
        // Marks this thread as real-time until the end of the block. Inside it a request leaves
        // the rebuild undone, and the two later attempts do it without delivering an announcement
        // directly.
        MRealTimeScope realTime;
        eq.RequestInitialize(); // the audio thread only marks
        EXPECT_TRUE(eq.IsChanged());
        EXPECT_TRUE(eq.TryInitialize());
        EXPECT_TRUE(eq.TryInitialize());
    }
    EXPECT_TRUE(MDeferredNotification::HasPending());
    // The pending hand-off is serviced first and the event queue run after it. Both rebuilds
    // inside the block arrive as one further call, which makes two in total.
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(counter.calls, 2);

    // Before a set-up nothing is built and nothing announced.
    Eq fresh;
    fresh.Create(module, 1, 0);
    fresh.OnChanged.Add(&counter, &ChangeCounter::OnChanged);
    // Create alone gives no sample rate, so Initialize leaves the list empty although the single
    // default band is enabled, and the counter stays at two.
    fresh.Initialize();
    EXPECT_EQ(fresh.GetFilterCount(), 0);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(counter.calls, 2);
}

} // namespace MEqualizerProcessorTestFile
