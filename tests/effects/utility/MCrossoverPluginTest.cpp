/*
 * Checks a plug-in that splits one input bus into bands, one per output bus, by frequency, level,
 * stereo image or spectrum. The numeric helpers measure impulse responses, sum the bands and find
 * crossing points, so that the audio tests judge the output against closed-form rules and not
 * stored samples. A typical test builds a module with the shared support fixture, sets limits and
 * other values, calls Use to put a type in force, runs blocks through Buses and compares. The
 * later tests change parameters inside a real-time scope, where a heavy design is left to a worker
 * and taken over by a following block. They therefore depend on the order of request, block, wait
 * and next block.
 */
#include "utility/MCrossoverPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CrossoverTestSupport.h"
#include "RatioTestSupport.h"
#include "events/MRealTimeScope.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MCrossoverPluginTestFile
{

using namespace CrossoverTest;

namespace
{

constexpr double Pi = 3.141592653589793;
// The lower end of the band limit range. Limits are held as log10 of Hz, so adding 3 gives the
// upper end, 20 kHz.
constexpr double Log10Of20 = 1.3010299956639813;

// |H(f)| of an impulse response at a rate.
// The products are those of std::complex written out on the parts: an
// unoptimised sanitizer build calls an operator per product, and these sums
// of tens of thousands of terms were a fifth of the tests' time there.
double Magnitude(std::vector<double> const& h, double f, double rate)
{
    // One sample's rotation at f. Multiplying z by it for each term gives the powers of the
    // Fourier sum, so any frequency can be measured without being a bin of a transform, and no
    // sine or cosine is taken per sample.
    std::complex<double> const step = std::polar(1.0, -2.0 * Pi * f / rate);
    double const stepRe = step.real(), stepIm = step.imag();
    double sumRe = 0.0, sumIm = 0.0;
    double zRe = 1.0, zIm = 0.0;
    for (double x : h)
    {
        sumRe += x * zRe;
        sumIm += x * zIm;
        // Held back in a local because the next line still needs the old zRe; writing zRe first
        // would mix two time steps.
        double const re = zRe * stepRe - zIm * stepIm;
        zIm = zRe * stepIm + zIm * stepRe;
        zRe = re;
    }
    return std::abs(std::complex<double>(sumRe, sumIm));
}

// Adds the bands sample by sample. There must be at least one band, and the first one sets the
// length, so no other may be shorter.
std::vector<double> Sum(std::vector<std::vector<double>> const& bands)
{
    std::vector<double> s(bands[0].size(), 0.0);
    for (auto const& band : bands)
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] += band[i];
    return s;
}

// Finds the largest sample by magnitude, so an inverted impulse counts as well. The strict
// comparison keeps the earliest of equal peaks, and an empty response gives 0.
std::size_t PeakIndex(std::vector<double> const& h)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < h.size(); ++i)
        if (std::fabs(h[i]) > std::fabs(h[best]))
            best = i;
    return best;
}

// Sets the band limits to frequencies (Hz), processing values included.
void SetLimits(MCrossoverPlugin& p, std::vector<double> const& hz)
{
    // The list may be no longer than bandLimits. Limits past its end keep their values, so a test
    // gives one frequency fewer than it has bands. 1000 Hz is stored as 3.
    for (std::size_t k = 0; k < hz.size(); ++k)
        SetValue(*p.bandLimits[k], std::log10(hz[k]));
}

// Reads back in Hz the limits that are in use, one fewer than the bands. The module makes
// parameters for all its possible bands, so the size of bandLimits would be too many. Before a
// set-up the band count is -1 and the result is empty.
std::vector<double> Limits(MCrossoverPlugin& p)
{
    std::vector<double> hz;
    for (int k = 0; k + 1 < p.GetBandCount(); ++k)
        hz.push_back(std::pow(10.0, p.bandLimits[static_cast<std::size_t>(k)]->GetProcessingValue()));
    return hz;
}

// Each adjacent pair of bands crosses within 2 % of its limit: the lower
// band is the louder one 2 % below the limit, the upper one 2 % above.
void ExpectCrossingsAtTheLimits(std::vector<std::vector<double>> const& h, std::vector<double> const& limits,
                                double rate, std::string const& what)
{
    // Needs one more response than there are limits, since limit k lies between bands k and k + 1.
    // For a limit of 1000 Hz the two are compared at 980 and 1020 Hz, and the louder one has to
    // change in between.
    for (std::size_t k = 0; k < limits.size(); ++k)
    {
        double const below = 0.98 * limits[k];
        double const above = 1.02 * limits[k];
        EXPECT_GT(Magnitude(h[k], below, rate), Magnitude(h[k + 1], below, rate))
            << what << ", limit " << limits[k] << " Hz";
        EXPECT_LT(Magnitude(h[k], above, rate), Magnitude(h[k + 1], above, rate))
            << what << ", limit " << limits[k] << " Hz";
    }
}

// Reproducible noise in -1 .. 1.
std::vector<float> Noise(int n, std::uint32_t seed)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same sequence on
        // every platform.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits, shifted to be centred on zero, fit a float exactly. Seed 0 gives
        // 3960563 - 8388608 = -4428045 first, which is about -0.53. The largest value stays one
        // step below 1.
        x = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
    }
    return v;
}

// The gain of band i (dB) of the level split at a level L (dB), by the
// rule's own closed form: below its threshold a band is cut with the
// slope, at it both neighbours are 6 dB down.
double LevelRuleDb(int band, int bands, double level, std::vector<double> const& thresholds, double sigma)
{
    // Thresholds under the band cut it when the level is below them, those over it when the level
    // is above. The cap at 0 keeps a distant threshold from boosting. With a slope of 0.37, a
    // threshold of -40 and a level of -50, the upper neighbour gets -3.7 - 6 = -9.7 dB and the
    // lower one 3.7 - 6 = -2.3 dB. Needs bands - 1 thresholds.
    double g = 0.0;
    for (int k = 0; k < band; ++k)
        g += std::min(sigma * (level - thresholds[k]) - 6.0, 0.0);
    for (int k = band; k + 1 < bands; ++k)
        g += std::min(sigma * (thresholds[k] - level) - 6.0, 0.0);
    return g;
}

} // namespace

// ---------------------------------------------------------------------------
// identity, parameters and their count

TEST(CrossoverModule, IdentityAndParametersInOrderWithRangesDefaultsAndNotifications)
{
    Configure();
    // The factory hands back a reference to a heap object that the test owns, hence the delete of
    // its address at the end.
    MAudioPlugin& made = MCrossoverPluginBasicInterface(GridParams());
    auto& p = static_cast<MCrossoverPlugin&>(made);
    // Has to come before InitializePlugin, which makes the limits and gains from the lane count:
    // six lanes give five limits and six gains.
    p.laneCount = 6;
    p.InitializePlugin();
    EXPECT_NE(dynamic_cast<MCrossoverPluginBasic*>(&p), nullptr);
    EXPECT_TRUE(p.basic);
    EXPECT_EQ(Text(p.GetPluginID()), "MCrossover");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Filter");
    EXPECT_EQ(p.inputBusCount, 1);
    // Before the first set-up: no bands, nothing reported.
    EXPECT_EQ(p.GetBandCount(), -1);
    EXPECT_EQ(p.GetLatency(), 0);
    EXPECT_EQ(p.GetModeInForce(), 0);

    struct Row
    {
        char const* name;
        char const* storedAs;
        double minimum, maximum, defaultValue;
    };
    std::vector<Row> const rows = {
        {"Level value", "#LevelValue", 0.0, 1.0, 0.5},
        {"Level slope", "#LevelSlope", 0.0, 1.0, 0.5},
        {"Transient release", "#TransientRelease", 0.0, 1.0, 0.05},
        {"Transient resolution", "#TransientResolution", 0.0, 0.2, 0.05},
        {"Smoothing", "#Smoothing", 0.0, 1.0, 0.0},
        {"Spectral resolution", "#SpectralResolution", 0.0, 1.0, 0.5},
        {"Tone", "#Tone", -12.0, 12.0, 0.0},
    };
    // The two choices, the seven values of the table, five limits and six gains, at indices 0 to
    // 1, 2 to 8, 9 to 13 and 14 to 19. An assertion that stops the test, because the lines below
    // index into this list.
    ASSERT_EQ(p.GetParameterListCount(), 2 + 7 + 5 + 6);
    EXPECT_EQ(&p.GetParameterListItem(0), &p.crossover);
    EXPECT_EQ(Text(p.crossover.GetName()), "Crossover");
    EXPECT_EQ(Text(p.crossover.GetStorageIdentifier(1, 0)), "#Crossover");
    EXPECT_EQ(p.crossover.GetParameterValueCount(), 13);
    EXPECT_EQ(p.crossover.GetIndex(), Type::Analog);
    EXPECT_EQ(&p.GetParameterListItem(1), &p.slope);
    EXPECT_EQ(Text(p.slope.GetStorageIdentifier(1, 0)), "#Slope");
    EXPECT_EQ(p.slope.GetParameterValueCount(), 8);
    EXPECT_EQ(p.slope.GetIndex(), MCrossoverGeneralizedType::Order24);
    std::vector<std::string> names;
    for (int i = 0; i < MCrossoverPlugin::MCrossoverType::Count; ++i)
        names.push_back(MCrossoverPlugin::MCrossoverType::Names[i]);
    // The type is stored by its text, so renaming an entry would keep saved states from finding
    // it. The reserved names hold their places in the list for the same reason.
    EXPECT_EQ(names, (std::vector<std::string>{"Analog", "Analog LP", "Linear-phase", "Hybrid", "Level", "Panorama",
                                               "Mid/Side", "Spectrum", "Tonal/Transient", "Reserved 1", "Reserved 2",
                                               "Reserved 3", "Reserved 4"}));

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        Row const& row = rows[i];
        auto& parameter = static_cast<MParameterDoubleBase&>(p.GetParameterListItem(static_cast<int>(i) + 2));
        EXPECT_EQ(Text(parameter.GetName()), row.name);
        EXPECT_EQ(Text(parameter.GetStorageIdentifier(1, 0)), row.storedAs);
        // An unchecked cast, valid because the value behind each of these parameters has exactly
        // this number type. A row added for a parameter with another value type would need its own
        // access.
        auto const& value = static_cast<MValueNumber<double, double, 0, 0> const&>(*parameter.GetValue());
        EXPECT_EQ(value.GetMinimum(), row.minimum) << row.name;
        EXPECT_EQ(value.GetMaximum(), row.maximum) << row.name;
        EXPECT_EQ(value.GetDefault(), row.defaultValue) << row.name;
    }
    // 20 * 1000^(k/6) Hz, stored as log10 Hz.
    double const limitsHz[] = {63.2456, 200.0, 632.456, 2000.0, 6324.56};
    for (int k = 1; k <= 5; ++k)
    {
        auto& limit = *p.bandLimits[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(&p.GetParameterListItem(8 + k), &limit);
        EXPECT_EQ(Text(limit.GetName()), "Band limit " + std::to_string(k));
        EXPECT_EQ(Text(limit.GetStorageIdentifier(1, 0)), "#BandLimit" + std::to_string(k));
        // A relative tolerance, since the expected frequencies are rounded to six digits. For k =
        // 1 the rule gives 20 * 1000^(1/6) = 63.2456 Hz.
        EXPECT_NEAR(std::pow(10.0, limit.GetProcessingValue()), limitsHz[k - 1], 1e-3 * limitsHz[k - 1]);
        EXPECT_DOUBLE_EQ(limit.value.GetMinimum(), Log10Of20);
        EXPECT_DOUBLE_EQ(limit.value.GetMaximum(), Log10Of20 + 3.0);
    }
    for (int k = 1; k <= 6; ++k)
    {
        auto& gain = *p.bandGains[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(&p.GetParameterListItem(13 + k), &gain);
        EXPECT_EQ(Text(gain.GetName()), "Band gain " + std::to_string(k));
        EXPECT_EQ(Text(gain.GetStorageIdentifier(1, 0)), "#BandGain" + std::to_string(k));
        EXPECT_EQ(gain.value.GetMinimum(), -12.0);
        EXPECT_EQ(gain.value.GetMaximum(), 12.0);
        EXPECT_EQ(gain.GetProcessingValue(), 0.0);
    }
    // Only the control level is read by the block without a rebuild.
    for (int i = 0; i < p.GetParameterListCount(); ++i)
    {
        MParameter& parameter = p.GetParameterListItem(i);
        EXPECT_EQ(parameter.HasFlag(MParameter::FlagMarksUpdate), &parameter != &p.levelValue) << i;
    }
    p.DestroyPlugin();
    delete &made;
}

// In both cases with a host the host's lane count replaces the module's own. Without one the own
// count stands, and a count of 1 leaves a gain but no limit at all.
TEST(CrossoverModule, TheMaximumBandCountComesFromTheHostOrElseTheModulesOwn)
{
    Configure();
    struct Case
    {
        int hostLanes; // 0: no host
        int ownLanes;
        int expected;
    } const cases[] = {{6, 1, 6}, {16, 6, 16}, {0, 3, 3}, {0, 1, 1}};
    for (Case const& c : cases)
    {
        MAudioPlugin& hostMade = MCrossoverPluginBasicInterface(GridParams());
        MAudioPlugin& made = MCrossoverPluginBasicInterface(GridParams());
        auto& p = static_cast<MCrossoverPlugin&>(made);
        hostMade.laneCount = c.hostLanes;
        // The parent is set before InitializePlugin, as the parameters are made there and their
        // number depends on it.
        if (c.hostLanes > 0)
            p.parent = &hostMade;
        p.laneCount = c.ownLanes;
        p.InitializePlugin();
        EXPECT_EQ(p.GetMaximumBandCount(), c.expected) << c.hostLanes << "/" << c.ownLanes;
        EXPECT_EQ(static_cast<int>(p.bandLimits.size()), c.expected - 1);
        EXPECT_EQ(static_cast<int>(p.bandGains.size()), c.expected);
        // The default limits divide the range evenly on the logarithmic scale, whatever the band
        // count: with three bands 20 * 1000^(1/3) = 200 Hz and 20 * 1000^(2/3) = 2000 Hz.
        if (c.expected == 3)
        {
            EXPECT_NEAR(std::pow(10.0, p.bandLimits[0]->GetProcessingValue()), 200.0, 1e-9);
            EXPECT_NEAR(std::pow(10.0, p.bandLimits[1]->GetProcessingValue()), 2000.0, 1e-9);
        }
        p.DestroyPlugin();
        // The module is taken off its host before either is deleted, so that no pointer to a
        // deleted host is left in it.
        p.parent = nullptr;
        delete &made;
        delete &hostMade;
    }
    // Fewer connected outputs than the grid has lanes: still every band's
    // parameters.
    Crossover x(2);
    EXPECT_EQ(x.p.GetBandCount(), 2);
    EXPECT_EQ(x.p.bandLimits.size(), 5u);
    EXPECT_EQ(x.p.bandGains.size(), 6u);
}

// ---------------------------------------------------------------------------
// storage

TEST(CrossoverModule, MuteAttributesLoadAndOnlyMutedBandsAreWritten)
{
    Crossover x(6);
    // Mute attributes count bands from 0, so this mutes the second band. The stored limits and
    // gains count from 1: "#BandLimit1" is bandLimits[0].
    RatioTest::Load(x.p, "Mute1=\"1\"");
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(x.p.IsBandMuted(b), b == 1) << b;

    // A flag is set by a non-empty text that does not begin with "0", in a
    // child's "value" or in the attribute; missing ones play.
    MXmlItem state(MStringT<60>("S"));
    state.SetAttribute(MStringKey("Mute0"), MVariant(MStringT<60>("0")));
    state.SetAttribute(MStringKey("Mute1"), MVariant(MStringT<60>("")));
    state.GetSubItem(MStringT<60>("Mute2"))->SetAttribute(MStringKey("value"), MVariant(MStringT<60>("1")));
    state.SetAttribute(MStringKey("Mute4"), MVariant(MStringT<60>("yes")));
    state.SetAttribute(MStringKey("Mute5"), MVariant(MStringT<60>("01")));
    {
        MXmlStore load(state, false);
        x.p.Store(load);
    }
    // Band 1 was muted by the load before and plays again, so a load replaces the old flags
    // instead of adding to them. Band 3 has no entry, and the "01" of band 5 begins with a zero:
    // both play.
    bool const expected[] = {false, false, true, false, true, false};
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(x.p.IsBandMuted(b), expected[b]) << b;

    x.p.SetBandMuted(2, false);
    x.p.SetBandMuted(0, true);
    // Muted at this point are band 4 from the load and band 0 from the call above.
    std::string const saved = RatioTest::State(x.p);
    EXPECT_NE(saved.find("Mute0=\"1\""), std::string::npos) << saved;
    // Loaded as "yes" and written as "1": the flag is kept, not the text it came from.
    EXPECT_NE(saved.find("Mute4=\"1\""), std::string::npos) << saved;
    // Leaving out the bands that play loses nothing, because a missing entry loads as playing.
    for (char const* absent : {"Mute1", "Mute2", "Mute3", "Mute5"})
        EXPECT_EQ(saved.find(absent), std::string::npos) << saved;
}

// A band is soloed when it is the one band in use that plays while others are muted. Of three
// bands with 0 and 2 muted, band 1 is soloed, although the lanes 3 to 5 beyond the band count are
// not muted. Two playing bands, no playing band, or a module with a single band give no solo.
TEST(CrossoverModule, TheSoloFlagsFollowFromTheMuteFlags)
{
    struct Case
    {
        int bands;
        std::vector<int> muted;
        int soloed; // -1: none
    } const cases[] = {
        {3, {0, 2}, 1},          {3, {}, -1}, {3, {1}, -1}, {2, {0}, 1}, {3, {0, 1, 2}, -1}, {1, {}, -1},
        {6, {0, 1, 2, 4, 5}, 3},
    };
    for (Case const& c : cases)
    {
        Crossover x(c.bands);
        std::string attributes;
        for (int b : c.muted)
            attributes += "Mute" + std::to_string(b) + "=\"1\" ";
        RatioTest::Load(x.p, attributes);
        for (int b = 0; b < 6; ++b)
            EXPECT_EQ(x.p.IsBandSoloed(b), b == c.soloed) << c.bands << " bands, band " << b;
        // Saving derives them again.
        (void)RatioTest::State(x.p);
        for (int b = 0; b < 6; ++b)
            EXPECT_EQ(x.p.IsBandSoloed(b), b == c.soloed) << c.bands << " bands, band " << b;
    }
}

// The parameter keeps the stored type while the mode in force is the one that really runs. Writing
// the mode back into the parameter would turn a saved "Reserved 2" into another type at the next
// save.
TEST(CrossoverModule, AStoredReservedTypeLoadsAsItselfAndRunsAsTonalTransient)
{
    Crossover x(3);
    RatioTest::Load(x.p, "#=\"1\" #Crossover=\"Reserved 2\" #BandLimit1=\"3\"");
    EXPECT_EQ(x.p.crossover.GetIndex(), Type::Reserved2);
    EXPECT_EQ(Text(x.p.crossover.GetParameterValueText()), "Reserved 2");
    // The stored text is the log10 value itself, so "3" means 1000 Hz.
    EXPECT_EQ(x.p.bandLimits[0]->GetProcessingValue(), 3.0);
    x.p.AnyChangeNotify();
    EXPECT_EQ(x.p.GetModeInForce(), Type::TonalTransient);
    // The spectral latency at the default resolution of 0.5 and 48 kHz.
    EXPECT_EQ(x.p.GetLatency(), 2048);
    std::string const saved = RatioTest::State(x.p);
    EXPECT_NE(saved.find("#Crossover=\"Reserved 2\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("#BandLimit1=\"3\""), std::string::npos) << saved;
    for (int t = Type::Reserved1; t <= Type::Reserved4; ++t)
        EXPECT_EQ(MCrossoverPlugin::ProcessingType(t), Type::TonalTransient) << t;
}

// ---------------------------------------------------------------------------
// set-up: splitter, latency and tail

TEST(CrossoverModule, LatencyAndTailOfEveryTypeFollowItsLengthRule)
{
    using S = MCrossoverGeneralizedType;
    // In the FIR rows the latency is 1.5 times the taps and the tail twice the latency: 2048 taps
    // give 3072 and 6144. In the spectral rows each quarter of resolution doubles the latency,
    // from 512 at 0 to 8192 at 1, and the tail is again twice as long. The mode differs from the
    // type where a type runs as another one: first-order "Analog LP" as "Analog", reserved types
    // as "Tonal/Transient".
    struct Case
    {
        double rate;
        int type;
        int slope;
        double resolution;
        int mode;
        int latency;
        int tail;
    } const cases[] = {
        {48000, Type::Analog, S::Order24, 0.5, Type::Analog, 0, 4096},
        {48000, Type::AnalogLP, S::FirstOrderA, 0.5, Type::Analog, 0, 4096},
        {48000, Type::AnalogLP, S::FirstOrderB, 0.5, Type::Analog, 0, 4096},
        // FIR latency: the taps and half the transform of twice the taps.
        {48000, Type::AnalogLP, S::SecondOrder, 0.5, Type::AnalogLP, 3072, 6144},
        {48000, Type::AnalogLP, S::Order48, 0.5, Type::AnalogLP, 3072, 6144},
        {48000, Type::AnalogLP, S::Order72, 0.5, Type::AnalogLP, 6144, 12288},
        // 6144 taps lie as far from 4096 as from 8192: the lower one.
        {48000, Type::AnalogLP, S::Order96, 0.5, Type::AnalogLP, 6144, 12288},
        {48000, Type::AnalogLP, S::Order120, 0.5, Type::AnalogLP, 12288, 24576},
        {48000, Type::LinearPhase, S::Order24, 0.5, Type::LinearPhase, 3072, 6144},
        {48000, Type::Hybrid, S::Order24, 0.5, Type::Hybrid, 3072, 6144},
        {48000, Type::Level, S::Order24, 0.5, Type::Level, 0, 0},
        {48000, Type::Panorama, S::Order24, 0.5, Type::Panorama, 0, 0},
        {48000, Type::MidSide, S::Order24, 0.5, Type::MidSide, 0, 0},
        {48000, Type::Spectrum, S::Order24, 0.0, Type::Spectrum, 512, 1024},
        {48000, Type::Spectrum, S::Order24, 0.25, Type::Spectrum, 1024, 2048},
        {48000, Type::Spectrum, S::Order24, 0.5, Type::Spectrum, 2048, 4096},
        {48000, Type::Spectrum, S::Order24, 0.75, Type::Spectrum, 4096, 8192},
        {48000, Type::Spectrum, S::Order24, 1.0, Type::Spectrum, 8192, 16384},
        {48000, Type::TonalTransient, S::Order24, 0.5, Type::TonalTransient, 2048, 4096},
        {48000, Type::Reserved4, S::Order24, 0.5, Type::TonalTransient, 2048, 4096},
        // 1881.6 taps: 2048; 4096 at 96 kHz; 3072 at 72 kHz is a tie: 2048.
        {44100, Type::LinearPhase, S::Order24, 0.5, Type::LinearPhase, 3072, 6144},
        {96000, Type::LinearPhase, S::Order24, 0.5, Type::LinearPhase, 6144, 12288},
        {72000, Type::LinearPhase, S::Order24, 0.5, Type::LinearPhase, 3072, 6144},
        {96000, Type::AnalogLP, S::Order120, 0.5, Type::AnalogLP, 24576, 49152},
        {44100, Type::Spectrum, S::Order24, 0.5, Type::Spectrum, 2048, 4096},
        {96000, Type::Spectrum, S::Order24, 0.5, Type::Spectrum, 4096, 8192},
    };
    for (Case const& c : cases)
    {
        Crossover x(3, 1, c.rate);
        // Set before Use, because the latency and tail read right after it must already follow
        // from the resolution.
        SetValue(x.p.spectralResolution, c.resolution);
        x.Use(c.type, c.slope);
        std::string const what = std::string(MCrossoverPlugin::MCrossoverType::Names[c.type]) + " " +
                                 MCrossoverGeneralizedType::Names[c.slope] + " at " + std::to_string(c.rate) +
                                 ", resolution " + std::to_string(c.resolution);
        EXPECT_EQ(x.p.GetModeInForce(), c.mode) << what;
        EXPECT_EQ(x.p.GetLatency(), c.latency) << what;
        EXPECT_EQ(x.p.GetTailSamples(), c.tail) << what;
    }
}

TEST(CrossoverModule, ALatencyChangeIsToldOnceThroughTheCoresEvent)
{
    // Declared ahead of the module, so it outlives it, and taken off the event again at the end of
    // the test.
    struct Counter : MEventTarget
    {
        int count = 0;
        void On(MOnNotifyParams&) { ++count; }
    } counter;
    Crossover x(3);
    // Added after the fixture has done its first set-up, so the count starts with the changes made
    // here. The first one goes from 0 for "Analog" to 3072.
    x.p.latencyChangeEvent.Add(&counter, &Counter::On);
    x.Use(Type::LinearPhase);
    EXPECT_EQ(counter.count, 1);
    // The same latency: nothing to tell.
    x.Use(Type::Hybrid);
    SetValue(*x.p.bandLimits[0], 2.5);
    x.p.AnyChangeNotify();
    EXPECT_EQ(counter.count, 1);
    x.Use(Type::Level);
    // From 3072 back to 0 is a change too. "Panorama" after it also has 0, so the count stays.
    EXPECT_EQ(counter.count, 2);
    x.Use(Type::Panorama);
    EXPECT_EQ(counter.count, 2);
    x.p.latencyChangeEvent.Delete(&counter);
}

// ---------------------------------------------------------------------------
// processing

TEST(CrossoverModule, OneOutputBusIsAPlainCopyWhateverTheType)
{
    for (int type = 0; type < MCrossoverPlugin::MCrossoverType::Count; ++type)
    {
        // With a single band there is nothing to split, so even the types with long filters have
        // to report no latency and return the very same samples.
        Crossover x(1, 2);
        x.Use(type);
        EXPECT_EQ(x.p.GetLatency(), 0) << type;
        Buses in(1, 2, 300);
        Buses out(1, 2, 300);
        for (int c = 0; c < 2; ++c)
            in.Set(0, c, Noise(300, 7u + static_cast<std::uint32_t>(c)));
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), 300);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(out.At(0, c), in.At(0, c)) << type;
    }
}

TEST(CrossoverModule, AnalogBandsOfEverySlopeSumToAnAllPassAndCrossAtTheirLimits)
{
    constexpr double Rate = 48000;
    // Runs every slope with two, three and six bands. Six bands keep the default limits, from
    // about 63 Hz to 6.3 kHz.
    for (int slope = 0; slope < MCrossoverGeneralizedType::Count; ++slope)
        for (int bands : {2, 3, 6})
        {
            Crossover x(bands);
            if (bands == 2)
                SetLimits(x.p, {1000.0});
            if (bands == 3)
                SetLimits(x.p, {150.0, 3000.0});
            x.Use(Type::Analog, slope);
            // 65536 samples are about 1.4 s at 48 kHz. The recursive filters have to ring out
            // within the measured length, or the cut-off end would show as ripple in the 0.1 dB
            // check.
            auto const h = ImpulseResponses(x, 1 << 16);
            std::string const what =
                std::string(MCrossoverGeneralizedType::Names[slope]) + ", " + std::to_string(bands) + " bands";
            std::vector<double> const sum = Sum(h);
            // An all-pass: no delay of its own, flat magnitude.
            EXPECT_GT(std::fabs(sum[0]), 1e-5) << what;
            // Steps of about a third of an octave, 31 frequencies from 20 Hz to about 16.2 kHz.
            for (double f = 20.0; f <= 20000.0; f *= 1.25)
                EXPECT_NEAR(20.0 * std::log10(Magnitude(sum, f, Rate)), 0.0, 0.1) << what << " at " << f << " Hz";
            // The first- and second-order bands overlap so widely that a
            // neighbour's skirt moves their crossings (and the "B" one-poles
            // are no mirror images): their crossings are checked with two
            // bands only, where the design puts them.
            if (slope >= MCrossoverGeneralizedType::Order24 ||
                (bands == 2 && slope != MCrossoverGeneralizedType::FirstOrderB))
                ExpectCrossingsAtTheLimits(h, Limits(x.p), Rate, what);
        }
}

TEST(CrossoverModule, LinearPhaseAndHybridBandsSumToTheInputDelayedByTheLatency)
{
    constexpr double Rate = 48000;
    for (int type : {Type::LinearPhase, Type::Hybrid})
        for (int bands : {2, 3, 6})
        {
            // Limits the FIR length resolves (the default lowest one, 63 Hz,
            // is a band narrower than the filters can draw).
            Crossover x(bands);
            if (bands == 2)
                SetLimits(x.p, {1000.0});
            if (bands == 3)
                SetLimits(x.p, {300.0, 3000.0});
            if (bands == 6)
                SetLimits(x.p, {250.0, 700.0, 2000.0, 5000.0, 12000.0});
            x.Use(type);
            int const latency = x.p.GetLatency();
            // Stops the test if the latency is off, since the length of the measurement and the
            // expected peak are both taken from it.
            ASSERT_EQ(latency, 3072);
            // Three latencies are 9216 samples, more than the tail of 6144, so no part of the
            // response is missed in the error sum.
            auto const h = ImpulseResponses(x, 3 * latency);
            std::string const what =
                std::string(MCrossoverPlugin::MCrossoverType::Names[type]) + ", " + std::to_string(bands) + " bands";
            std::vector<double> sum = Sum(h);
            EXPECT_EQ(PeakIndex(sum), static_cast<std::size_t>(latency)) << what;
            // Taking away the ideal unit impulse leaves the error alone, whose whole energy is
            // compared: -80 dB is 1e-8 and -50 dB is 1e-5 relative to the impulse. A perfect
            // result gives the logarithm of 0, minus infinity, and passes.
            sum[static_cast<std::size_t>(latency)] -= 1.0;
            double error = 0.0;
            for (double e : sum)
                error += e * e;
            // A middle band is LP_b (1 - LP_b-1), so the sum misses the
            // products LP_b-1 (1 - LP_b): nothing for long filters, but the
            // shortened low-passes of "Hybrid" leave about -56 dB with four
            // middle bands (-80 dB holds for one).
            double const floor = type == Type::Hybrid && bands == 6 ? -50.0 : -80.0;
            EXPECT_LT(10.0 * std::log10(error), floor) << what;
            ExpectCrossingsAtTheLimits(h, Limits(x.p), Rate, what);
        }
}

TEST(CrossoverModule, AnalogLPBandsAreDelayedByTheLatencyAndCrossAtTheirLimits)
{
    constexpr double Rate = 48000;
    // Starts at the second order because the two first-order slopes run as "Analog", with no
    // latency and no symmetry to look for.
    for (int slope = MCrossoverGeneralizedType::SecondOrder; slope < MCrossoverGeneralizedType::Count; ++slope)
    {
        Crossover x(3);
        SetLimits(x.p, {300.0, 3000.0});
        x.Use(Type::AnalogLP, slope);
        int const latency = x.p.GetLatency();
        auto const h = ImpulseResponses(x, 3 * latency);
        std::string const what = MCrossoverGeneralizedType::Names[slope];
        std::vector<double> const sum = Sum(h);
        EXPECT_EQ(PeakIndex(sum), static_cast<std::size_t>(latency)) << what;
        // Each band is checked by itself, as an asymmetry in one could cancel against another in
        // the sum. The latency is at least 3072 here, so counting back 63 samples stays inside the
        // response.
        for (auto const& band : h)
            for (int i = 1; i < 64; ++i)
                EXPECT_NEAR(band[static_cast<std::size_t>(latency - i)], band[static_cast<std::size_t>(latency + i)],
                            1e-6)
                    << what << ": linear phase around the latency";
        ExpectCrossingsAtTheLimits(h, Limits(x.p), Rate, what);
    }
}

TEST(CrossoverModule, SpectralBandsComeBackOneFrameLater)
{
    struct Case
    {
        int type;
        double resolution;
    } const cases[] = {
        {Type::Spectrum, 0.0}, {Type::Spectrum, 0.5}, {Type::Spectrum, 1.0}, {Type::TonalTransient, 0.5}};
    for (Case const& c : cases)
    {
        Crossover x(3);
        SetValue(x.p.spectralResolution, c.resolution);
        x.Use(c.type);
        int const latency = x.p.GetLatency();
        // Twice the latency is the tail of the spectral types. The extra 1024 samples show that
        // nothing follows it.
        auto const h = ImpulseResponses(x, 2 * latency + 1024);
        std::vector<double> const sum = Sum(h);
        EXPECT_EQ(PeakIndex(sum), static_cast<std::size_t>(latency)) << c.type << " " << c.resolution;
        // The impulse comes back at the latency, within 2 dB (the bands'
        // gains are not exact complements, and the overlap of 0.6 and 0.9
        // leaves a window ripple); before and after it the sum stays 60 dB
        // down (the per-bin gains spread a frame's output over the frame).
        double const peak = sum[static_cast<std::size_t>(latency)];
        // Two decibels allow a peak between about 0.79 and 1.26.
        EXPECT_NEAR(20.0 * std::log10(std::fabs(peak)), 0.0, 2.0) << c.type << " " << c.resolution;
        for (std::size_t i = 0; i < sum.size(); ++i)
        {
            if (i == static_cast<std::size_t>(latency))
                continue;
            // An assertion that ends the test at the first bad sample, as a wrong frame would
            // otherwise report thousands of them.
            ASSERT_LT(std::fabs(sum[i]), 1e-3 * std::fabs(peak)) << c.type << " " << c.resolution << " at " << i;
        }
    }
}

TEST(CrossoverModule, LevelSplitsByTheControlLevelAndRampsAChangeOverOneBlock)
{
    constexpr int Block = 200;
    Crossover x(3);
    // The first limit at 20 Hz: position 0, threshold -80 dB.
    SetLimits(x.p, {20.0, 2000.0});
    SetValue(x.p.levelSlope, 0.3);
    SetValue(x.p.levelValue, 0.01);
    x.Use(Type::Level);
    // The slope parameter enters by its cube: 0.3 gives 10 * 0.027 + 0.1 = 0.37 dB per dB.
    double const sigma = 10.0 * 0.3 * 0.3 * 0.3 + 0.1;
    // A limit's position in the range of three decades, 2 / 3 for 2000 Hz. Its square is the
    // threshold amplitude, 4 / 9 or about -7.04 dB.
    double const p1 = (std::log10(2000.0) - Log10Of20) / 3.0;
    std::vector<double> const thresholds = {-80.0, 20.0 * std::log10(p1 * p1)};
    auto ruleGain = [&](int band, double v)
    {
        // The control is squared before it becomes a level, and 1e-4 keeps it at -80 dB or above,
        // so a value of 0 never reaches the logarithm. A value of 0.01 lies exactly on that floor,
        // 0.6 gives about -8.9 dB.
        return std::pow(10.0, LevelRuleDb(band, 3, 20.0 * std::log10(std::max(v * v, 1e-4)), thresholds, sigma) / 20.0);
    };

    Buses in(1, 2, Block);
    Buses out(3, 2, Block);
    in.Set(0, 0, Noise(Block, 99u));
    auto run = [&]
    {
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    };

    // At -80 dB both bands beside the 20 Hz threshold are 6 dB down (the
    // first block ramps from the value of the set-up).
    run();
    run();
    // The third band is left out: it lies under both thresholds at this level and is cut by about
    // 39 dB.
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < Block; ++i)
            ASSERT_NEAR(out.At(b, 0)[i], in.At(0, 0)[i] * std::pow(10.0, -6.0 / 20.0), 1e-6) << b;

    // A change ramps over the next block from the previous value...
    double const from = 0.01;
    double const to = 0.6;
    // No change notification follows. This is the one parameter that does not mark an update, and
    // the block reads it by itself.
    MoveValue(x.p.levelValue, to);
    run();
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < Block; ++i)
        {
            // The ramp starts exactly at the old value and stops one step short of the new one:
            // the last of the 200 samples uses 0.59705, and 0.6 is first reached in the next
            // block.
            double const v = from + i * (to - from) / Block;
            ASSERT_NEAR(out.At(b, 0)[i], in.At(0, 0)[i] * ruleGain(b, v), 2e-5) << b << " at " << i;
        }
    // ...and the next block holds the value it ramped to.
    run();
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < Block; ++i)
            ASSERT_NEAR(out.At(b, 0)[i], in.At(0, 0)[i] * ruleGain(b, to), 1e-6) << b << " at " << i;
}

TEST(CrossoverModule, PanoramaAndMidSideBandsAddUpToTheInputAndShareFurtherChannels)
{
    constexpr int Block = 256;
    for (int type : {Type::Panorama, Type::MidSide})
    {
        Crossover x(3, 3);
        x.Use(type);
        Buses in(1, 3, Block);
        Buses out(3, 3, Block);
        for (int c = 0; c < 3; ++c)
            in.Set(0, c, Noise(Block, 5u + static_cast<std::uint32_t>(c)));
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < Block; ++i)
            {
                double const sum = out.At(0, c)[i] + out.At(1, c)[i] + out.At(2, c)[i];
                ASSERT_NEAR(sum, in.At(0, c)[i], 1e-5) << type << " channel " << c << " at " << i;
                // The image is formed by the first two channels. The third has no partner, so each
                // band gets an equal share of it, a third with three bands.
                if (c == 2)
                {
                    for (int b = 0; b < 3; ++b)
                        ASSERT_FLOAT_EQ(out.At(b, c)[i], in.At(0, c)[i] / 3.0f) << type;
                }
            }
        // The bands differ: the shares split the image.
        EXPECT_NE(out.At(0, 0), out.At(2, 0));
    }
    // A mono input has no image: all of it on the first band.
    Crossover mono(3, 1);
    mono.Use(Type::Panorama);
    Buses in(1, 2, Block);
    Buses out(3, 2, Block);
    in.Set(0, 0, Noise(Block, 3u));
    for (int b = 0; b < 3; ++b)
        std::fill(out.At(b, 0).begin(), out.At(b, 0).end(), std::numeric_limits<float>::quiet_NaN());
    mono.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    EXPECT_EQ(out.At(0, 0), in.At(0, 0));
    for (int b = 1; b < 3; ++b)
        for (float v : out.At(b, 0))
            ASSERT_EQ(v, 0.0f) << b;
}

TEST(CrossoverModule, BandGainsScaleTheirBusesAndMutedBandsAreSilent)
{
    constexpr int Block = 512;
    for (int type : {Type::Analog, Type::LinearPhase, Type::Level, Type::Panorama, Type::Spectrum})
    {
        Crossover plain(3, 2);
        Crossover shaped(3, 2);
        plain.Use(type);
        shaped.Use(type);
        SetValue(*shaped.p.bandGains[1], 6.0);
        // Together with the exact comparison below, this requires that a tiny leftover gain leaves
        // the band's samples untouched.
        SetValue(*shaped.p.bandGains[0], 1e-11); // below the threshold: no gain at all
        shaped.p.SetBandMuted(2, true);
        Buses in(1, 2, Block);
        Buses a(3, 2, Block);
        Buses b(3, 2, Block);
        for (int c = 0; c < 2; ++c)
            in.Set(0, c, Noise(Block, 11u + static_cast<std::uint32_t>(c)));
        // Eight blocks are 4096 samples, past the latencies of 3072 and 2048, so the last block,
        // the one compared, carries signal for the delayed types too.
        for (int k = 0; k < 8; ++k)
        {
            plain.p.ProcessBasicPlugin(in.Get(), a.Get(), Block);
            shaped.p.ProcessBasicPlugin(in.Get(), b.Get(), Block);
        }
        float const factor = static_cast<float>(std::pow(10.0, 6.0 / 20.0));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Block; ++i)
            {
                ASSERT_EQ(b.At(0, c)[i], a.At(0, c)[i]) << type;
                ASSERT_NEAR(b.At(1, c)[i], a.At(1, c)[i] * factor, 1e-6) << type;
                ASSERT_EQ(b.At(2, c)[i], 0.0f) << type;
            }
    }
}

// The other two bands must match a module with nothing muted bit for bit. Whatever they need from
// the pass over the first band has to be done even though that band's output is silent.
TEST(CrossoverModule, MutingTheFirstSpectralBandKeepsTheAnalysisForTheOthers)
{
    constexpr int Block = 512;
    Crossover plain(3);
    Crossover muted(3);
    plain.Use(Type::Spectrum);
    muted.Use(Type::Spectrum);
    muted.p.SetBandMuted(0, true);
    std::vector<float> const signal = Noise(Block * 12, 2u);
    Buses in(1, 2, Block);
    Buses a(3, 2, Block);
    Buses b(3, 2, Block);
    // Guards against a test that passes on silence: two modules without output would agree as
    // well. The 6144 samples reach well past the latency of 2048.
    double energy = 0.0;
    for (int k = 0; k < 12; ++k)
    {
        std::copy(signal.begin() + k * Block, signal.begin() + (k + 1) * Block, in.At(0, 0).begin());
        plain.p.ProcessBasicPlugin(in.Get(), a.Get(), Block);
        muted.p.ProcessBasicPlugin(in.Get(), b.Get(), Block);
        for (int i = 0; i < Block; ++i)
        {
            ASSERT_EQ(b.At(0, 0)[i], 0.0f);
            ASSERT_EQ(b.At(1, 0)[i], a.At(1, 0)[i]);
            ASSERT_EQ(b.At(2, 0)[i], a.At(2, 0)[i]);
            energy += a.At(1, 0)[i] * a.At(1, 0)[i] + a.At(0, 0)[i] * a.At(0, 0)[i];
        }
    }
    EXPECT_GT(energy, 1.0);
}

TEST(CrossoverModule, AnInputThatIsAlsoAnOutputSplitsAsSeparateBuffersDo)
{
    constexpr int Block = 300;
    for (int type : {Type::Analog, Type::LinearPhase, Type::Level, Type::Panorama, Type::Spectrum})
    {
        Crossover apart(3, 2);
        Crossover shared(3, 2);
        apart.Use(type);
        shared.Use(type);
        Buses in(1, 2, Block);
        Buses a(3, 2, Block);
        Buses b(3, 2, Block);
        for (int k = 0; k < 16; ++k)
        {
            // Every block and channel has its own seed, so samples left over from an earlier block
            // cannot pass for the right ones.
            for (int c = 0; c < 2; ++c)
                in.Set(0, c, Noise(Block, static_cast<std::uint32_t>(100 * k + c)));
            apart.p.ProcessBasicPlugin(in.Get(), a.Get(), Block);
            // The input in the second band's buffers, in place.
            for (int c = 0; c < 2; ++c)
                b.Set(1, c, in.At(0, c));
            float* sharedIn[2] = {b.At(1, 0).data(), b.At(1, 1).data()};
            // The first input pointer equals an output pointer. A split that wrote the second band
            // before it had finished reading the input would feed that band's signal to the rest.
            shared.p.ProcessBasicPlugin(sharedIn, b.Get(), Block);
            for (int band = 0; band < 3; ++band)
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(b.At(band, c), a.At(band, c)) << type << " band " << band;
        }
    }
}

TEST(CrossoverModule, ABlockLongerThanTheWorkChunkSplitsAsShortBlocksDo)
{
    constexpr int Long = 1000;
    for (int type : {Type::Analog, Type::LinearPhase, Type::Panorama, Type::Spectrum})
    {
        Crossover whole(3, 1, 48000.0, 6, 256);
        Crossover pieces(3, 1, 48000.0, 6, 256);
        whole.Use(type);
        pieces.Use(type);
        Buses in(1, 2, Long);
        Buses a(3, 2, Long);
        Buses b(3, 2, Long);
        for (int k = 0; k < 6; ++k)
        {
            in.Set(0, 0, Noise(Long, static_cast<std::uint32_t>(k)));
            whole.p.ProcessBasicPlugin(in.Get(), a.Get(), Long);
            // Four pieces of 250 samples make up the block exactly, each below the 256 the modules
            // were built with, while the whole block is well above it.
            for (int done = 0; done < Long; done += 250)
            {
                float* i[2] = {in.At(0, 0).data() + done, in.At(0, 1).data() + done};
                // One pointer per band and channel, three bands of two channels, in the flat order
                // of Buses, each moved on to the current piece.
                float* o[6];
                for (int s = 0; s < 6; ++s)
                    o[s] = b.Get()[s] + done;
                pieces.p.ProcessBasicPlugin(i, o, 250);
            }
            // The same samples up to rounding: the filters group their
            // work by call.
            for (int band = 0; band < 3; ++band)
                for (int s = 0; s < Long; ++s)
                    ASSERT_NEAR(b.At(band, 0)[s], a.At(band, 0)[s], 1e-6) << type << " band " << band << " at " << s;
        }
    }
}

// ---------------------------------------------------------------------------
// changes while audio runs

TEST(CrossoverModule, ATypeChangeOnTheAudioThreadPlaysTheOldSplitterUntilTheNewOneIsTakenOver)
{
    struct Counter : MEventTarget
    {
        int count = 0;
        void On(MOnNotifyParams&) { ++count; }
    } counter;
    // The longest design there is (six bands of 16384 taps from their IIR
    // responses), so that the block right after the request surely comes
    // before it.
    Crossover x(6, 1, 96000.0);
    x.p.latencyChangeEvent.Add(&counter, &Counter::On);
    // Compared against instead of zero, so that only the notifications from here on matter.
    int const told = counter.count;
    Buses in(1, 2, 256);
    Buses out(6, 2, 256);
    in.Set(0, 0, Noise(256, 1u));
    {
        // For the length of this scope the thread counts as the audio thread. The design must then
        // go to the worker, and the block has to run with what is already in place.
        MRealTimeScope audio;
        x.p.crossover.SetIndex(Type::AnalogLP);
        x.p.slope.SetIndex(MCrossoverGeneralizedType::Order120);
        x.p.AnyChangeNotify();
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), 256);
    }
    EXPECT_EQ(x.p.GetModeInForce(), Type::Analog);
    EXPECT_EQ(x.p.GetLatency(), 0);
    // Only the design is finished here. Taking it over is left to the next block, which is why one
    // is run before the new mode and latency are read.
    x.p.WaitForWorker();
    {
        MRealTimeScope audio;
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), 256);
    }
    EXPECT_EQ(x.p.GetModeInForce(), Type::AnalogLP);
    // One and a half times the 16384 taps of this design.
    EXPECT_EQ(x.p.GetLatency(), 24576);
    EXPECT_EQ(x.p.GetAdoptedDesignCount(), 1 + 1); // set-up's and this one
    // The host hears of it from the main thread.
    EXPECT_EQ(counter.count, told);
    ServiceEvents();
    EXPECT_EQ(counter.count, told + 1);

    // A light type takes over at once.
    {
        MRealTimeScope audio;
        x.p.crossover.SetIndex(Type::Level);
        x.p.AnyChangeNotify();
        // Read before any block has run: a type without a filter to design is in force as soon as
        // the change is announced.
        EXPECT_EQ(x.p.GetModeInForce(), Type::Level);
        EXPECT_EQ(x.p.GetLatency(), 0);
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), 256);
    }
    x.p.latencyChangeEvent.Delete(&counter);
}

TEST(CrossoverModule, ALimitMovedUnderLinearPhaseKeepsTheFilterMemories)
{
    constexpr int Block = 512;
    Crossover x(3);
    SetLimits(x.p, {300.0, 3000.0});
    x.Use(Type::LinearPhase);
    int const latency = x.p.GetLatency();
    std::vector<float> const signal = Noise(Block * 40, 21u);
    Buses in(1, 2, Block);
    Buses out(3, 2, Block);
    int adoptedAt = -1;
    for (int k = 0; k < 40; ++k)
    {
        std::copy(signal.begin() + k * Block, signal.begin() + (k + 1) * Block, in.At(0, 0).begin());
        MRealTimeScope audio;
        if (k == 10)
        {
            // Moves the lowest limit from 300 Hz to about 631 Hz while signal is inside the
            // filters.
            MoveValue(*x.p.bandLimits[0], 2.8);
            x.p.AnyChangeNotify();
        }
        // One block later the worker is waited for, so the takeover happens in this block at the
        // latest and the test does not hang on the worker's speed.
        if (k == 11)
            x.p.WaitForWorker();
        // The count is compared around the block to find the one that takes the design over.
        int const before = x.p.GetAdoptedDesignCount();
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        if (x.p.GetAdoptedDesignCount() != before)
            adoptedAt = k;
        // The first six blocks make up the latency of 3072 samples, and the signal index below
        // would be negative there. Checking starts with block 6, well before the change.
        if (k * Block < latency)
            continue;
        // Whatever the limit, the bands sum to the delayed input; a design
        // taken over with fresh memories would fall silent for a latency.
        for (int i = 0; i < Block; ++i)
        {
            double const sum = out.At(0, 0)[i] + out.At(1, 0)[i] + out.At(2, 0)[i];
            ASSERT_NEAR(sum, signal[static_cast<std::size_t>(k * Block + i - latency)], 2e-3) << "block " << k;
        }
    }
    // Taken over by the block that asked for it at the earliest.
    EXPECT_TRUE(adoptedAt == 10 || adoptedAt == 11) << adoptedAt;
    EXPECT_NEAR(std::pow(10.0, x.p.bandLimits[0]->GetProcessingValue()), std::pow(10.0, 2.8), 1e-6);
}

TEST(CrossoverModule, ASpectralLimitChangeRetunesTheSplitterInForceAndANewResolutionIsBuilt)
{
    constexpr int Block = 512;
    Crossover x(3);
    x.Use(Type::Spectrum);
    Buses in(1, 2, Block);
    Buses out(3, 2, Block);
    in.Set(0, 0, Noise(Block, 4u));
    int const adopted = x.p.GetAdoptedDesignCount();
    {
        MRealTimeScope audio;
        MoveValue(*x.p.bandLimits[0], 3.5);
        MoveValue(x.p.tone, 3.0);
        x.p.AnyChangeNotify();
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    }
    // A moved limit or tone retunes the running splitter, so no new design is counted. The
    // resolution changes the frame length and needs one.
    EXPECT_EQ(x.p.GetAdoptedDesignCount(), adopted);
    {
        MRealTimeScope audio;
        MoveValue(x.p.spectralResolution, 1.0);
        x.p.AnyChangeNotify();
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
        // The old frame plays on unless the worker was done before the
        // block began.
        EXPECT_TRUE(x.p.GetLatency() == 2048 || x.p.GetLatency() == 8192) << x.p.GetLatency();
    }
    x.p.WaitForWorker();
    {
        MRealTimeScope audio;
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    }
    // Exactly one more, whether the block before or this one took the new frame over.
    EXPECT_EQ(x.p.GetAdoptedDesignCount(), adopted + 1);
    EXPECT_EQ(x.p.GetLatency(), 8192);
}

TEST(CrossoverModule, TheBandLimitsShowTheValuesOfTheModeInForce)
{
    Crossover x(3);
    struct Case
    {
        // The text value a limit is shown through, or null when the mode in force splits by
        // frequency and sets no other display.
        int type;
        MValue* shown;
    } const cases[] = {
        {Type::Level, &x.p.limitVolumeText},
        {Type::Panorama, &x.p.limitPanoramaText},
        {Type::MidSide, &x.p.limitPercentText},
        {Type::Spectrum, &x.p.limitVolumeText},
        {Type::TonalTransient, &x.p.limitPercentText},
        {Type::Analog, nullptr},
        {Type::Hybrid, nullptr},
        {Type::Reserved3, &x.p.limitPercentText},
    };
    for (Case const& c : cases)
    {
        x.Use(c.type);
        // All five limits are checked, though three bands use only two of them. The frequency
        // types come after the others in the table, so a display left over from an earlier mode
        // would be noticed.
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(x.p.GetLimitDisplay(k), c.shown) << c.type << " limit " << k;
    }
    // On the audio thread the display follows with the block.
    Buses in(1, 2, 64);
    Buses out(3, 2, 64);
    {
        MRealTimeScope audio;
        x.p.crossover.SetIndex(Type::Panorama);
        x.p.AnyChangeNotify();
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), 64);
    }
    EXPECT_EQ(x.p.GetLimitDisplay(1), &x.p.limitPanoramaText);
}

} // namespace MCrossoverPluginTestFile
