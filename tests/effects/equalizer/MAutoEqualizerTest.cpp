// The automatic equalizer: the stored keys of the analysis and the core
// (every rule on hand-written documents), the correction-curve
// preparation, the long-term spectrum (a sine's level, the channel modes,
// the reset taken by the feeding thread), one analysis at a time, the
// equalize command's no-op paths, and an equalization end to end on two
// recorded noise spectra (make_auto_equalizer_fixtures.py) whose bands
// must match the correction curve within 1 dB from 50 Hz to 10 kHz.

#include "equalizer/MAutoEqualizerCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "EqualizerXmlSupport.h"
#include "equalizer/MDynamicEqPluginProcessor.h"
#include "envelopes/MEnvelopeItem.h"
#include "files/MFile.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAutoEqualizerTestFile
{

namespace
{
#include "MAutoEqualizerFixtures.inc"

using namespace EqualizerXml;
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr double Pi = 3.14159265358979323846;

// A core bound to a created 7-band dynamic equalizer at 48 kHz.
struct Rig
{
    // The order matters: the bands must exist and the equalizer must know its rate before the core
    // is bound to it. Actualise then gives the core the same 48 kHz that Sine assumes.
    Rig()
    {
        static_cast<MEqualizerCore&>(eq).Create(module, 7, 0);
        eq.Setup(2, 48000.0);
        core.equalizer = &eq;
        core.Initialize();
        core.Actualise(48000.0, 1);
    }
    // A fit started by Equalize may still be running when a test returns, and it works on the core
    // and the equalizer's bands, so it has to finish before the members are destroyed.
    ~Rig() { core.WaitForFit(); }

    // Members are destroyed in reverse order, so the core goes first, while the equalizer it
    // points to and the module that equalizer was created with still exist. Keep this order.
    MModule module;
    MDynamicEqPluginProcessor eq;
    MAutoEqualizerCore core;
};

// The phase starts at zero and the rate is fixed at 48 kHz. A test at another rate has to generate
// its own samples.
std::vector<float> Sine(int n, double frequency, double amplitude)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = float(amplitude * std::sin(2 * Pi * frequency * i / 48000.0));
    return x;
}

// Nearest point of the 1024-point logarithmic grid, which spans three decades from 20 Hz to 20 kHz
// in 1023 steps, or 341 steps per decade. For 1000 Hz: (3 - 1.30103) * 341 = 579.35, so index 579.
// There is no clamping, so the frequency must lie between 20 Hz and 20 kHz.
int GridIndex(double frequency)
{
    return int(std::lround((std::log10(frequency) - std::log10(20.0)) * 1023.0 / 3.0));
}

// The dB response of the enabled bands on the grid.
std::vector<double> BandsResponse(MAutoEqualizerCore& core, MDynamicEqPluginProcessor& eq)
{
    // The bands act one after another, so their gains multiply and their decibels add. The scratch
    // buffer is reused for the next band and relies on BandResponseDb overwriting all 1024 values.
    std::vector<double> sum(1024, 0.0), one(1024);
    for (int i = 0; i < eq.bands.GetCount(); ++i)
    {
        const auto& b = eq.bands[i];
        if (!b.Enabled)
            continue;
        // X holds the base-10 logarithm of the frequency, and the width is stored in its own
        // scale, so both are converted before the call.
        core.fitter.BandResponseDb(b.type, b.Y, std::pow(10.0, b.X), MEqualizerBandPoint::WidthToQ(b.width),
                                   one.data());
        for (int k = 0; k < 1024; ++k)
            sum[static_cast<std::size_t>(k)] += one[static_cast<std::size_t>(k)];
    }
    return sum;
}
} // namespace

// --- the analysis's stored keys

TEST(AutoEqualizerStore, SavesItsKeysInOrderAndSpectraAsLittleEndianBlobs)
{
    Rig rig;
    // Every point gets a different value, so a shifted or reordered blob cannot compare equal
    // after the round trip.
    for (int k = 0; k < 1024; ++k)
        rig.core.targetSpectrum[k] = 1.0f + k;
    rig.core.targetDefined = 1;
    auto saved = Save(rig.core, "AutoEqualizer");
    EXPECT_EQ(AttributeNames(*saved),
              (std::vector<std::string>{"MaxAdaptionBars", "DisablePassNotch", "AdaptionAlgorithm",
                                        "TargetAnalysisDefined", "SourceAnalysisDefined"}))
        << "NeverAmplify and ResonancePeakFilters are not written while off";
    EXPECT_EQ(ChildNames(*saved),
              (std::vector<std::string>{"TargetAnalysis", "AdaptionFrequencyMin", "AdaptionFrequencyMax",
                                        "SpaceInMixLimit", "AutoEqEnvelope", "SourceAnalysisEnvelope"}))
        << "no source spectrum while it is not defined";
    EXPECT_EQ(Std(Attribute(*saved, "AdaptionAlgorithm").GetString()), "Default");
    EXPECT_EQ(Attribute(*saved, "MaxAdaptionBars").GetInt32(), 4);
    unsigned char bytes[4100] = {};
    // 1024 floats of four bytes make 4096. The buffer has room for one float more, so the expected
    // count is not simply the size of the buffer.
    ASSERT_EQ(Child(*saved, "TargetAnalysis")->GetValue(bytes, 4100, 0, 2), 4096);
    // Point 2 holds 3.0f: 0x40400000, low byte first.
    EXPECT_EQ(bytes[8], 0x00);
    EXPECT_EQ(bytes[10], 0x40);
    EXPECT_EQ(bytes[11], 0x40);

    // A core with no equalizer bound is enough for loading. The spectrum is compared byte for
    // byte, because the blob must not lose precision as a decimal text would.
    MAutoEqualizerCore back;
    Load(back, *saved);
    EXPECT_EQ(back.targetDefined, 1);
    EXPECT_EQ(std::memcmp(back.targetSpectrum, rig.core.targetSpectrum, 4096), 0);
    EXPECT_EQ(back.sourceDefined, 0);
}

// An absent key has two outcomes. The bar count, ResonancePeakFilters and NeverAmplify fall back
// to 4, 0 and 0, which fits the saving side, where the two switches are left out while off.
// AdaptionAlgorithm and DisablePassNotch keep what the core held before. A present but unknown or
// empty algorithm text is different from an absent one and gives 0.
TEST(AutoEqualizerStore, KeyRulesOnLoad)
{
    struct Case
    {
        const char* name;
        const char* document;
        // Expected values after the load. The bar count is limited to the range from 1 to the
        // number of bands, so with the seven bands of Rig 99 becomes 7 and -5 becomes 1.
        int bars, algorithm, resonancePeak, disablePassNotch, neverAmplify;
        double spaceLimit;
    };
    // Every case starts from a core whose fields are all set away from
    // their defaults (bars 6, Optimized, peak resonances, pass/notch off,
    // never amplify on).
    const Case cases[] = {
        {"missing keys", "<AutoEqualizer/>", 4, 1, 0, 1, 0, -40.0},
        {"stored values",
         "<AutoEqualizer MaxAdaptionBars=\"3\" AdaptionAlgorithm=\"Optimized\" "
         "ResonancePeakFilters=\"1\" DisablePassNotch=\"0\" NeverAmplify=\"1\">"
         "<SpaceInMixLimit value=\"-12\"/></AutoEqualizer>",
         3, 1, 1, 0, 1, -12.0},
        {"unknown algorithm", "<AutoEqualizer AdaptionAlgorithm=\"Fastest\"/>", 4, 0, 0, 1, 0, -40.0},
        {"empty algorithm", "<AutoEqualizer AdaptionAlgorithm=\"\"/>", 4, 0, 0, 1, 0, -40.0},
        {"bars above the band count", "<AutoEqualizer MaxAdaptionBars=\"99\"/>", 7, 1, 0, 1, 0, -40.0},
        {"bars below one", "<AutoEqualizer MaxAdaptionBars=\"-5\"/>", 1, 1, 0, 1, 0, -40.0},
    };
    for (const Case& c : cases)
    {
        // A fresh Rig per case keeps one document's values from reaching the next, which matters
        // because some absent keys keep the old value.
        Rig rig;
        auto& core = rig.core;
        core.maxAdaptionBars.SetValue(6);
        core.adaptionAlgorithm = 1;
        core.resonancePeakFilters = 1;
        core.disablePassNotch = 1;
        core.neverAmplify = 1;
        Load(core, c.document);
        EXPECT_EQ(core.maxAdaptionBars.GetValue(), c.bars) << c.name;
        EXPECT_EQ(core.adaptionAlgorithm, c.algorithm) << c.name;
        EXPECT_EQ(core.resonancePeakFilters, c.resonancePeak) << c.name;
        EXPECT_EQ(core.disablePassNotch, c.disablePassNotch) << c.name << ": a missing key keeps the value";
        EXPECT_EQ(core.neverAmplify, c.neverAmplify) << c.name;
        EXPECT_DOUBLE_EQ(core.spaceInMixLimit.GetValue(), c.spaceLimit) << c.name;
    }
}

// The lock works in both directions: the key is left out of the saved element, and a stored value
// is ignored on load.
TEST(AutoEqualizerStore, LockedPassNotchIsNeitherSavedNorLoadedAndOptionsWrittenWhenOn)
{
    Rig rig;
    rig.core.passNotchLocked = 1;
    rig.core.disablePassNotch = 1;
    rig.core.resonancePeakFilters = 1;
    rig.core.neverAmplify = 1;
    rig.core.adaptionAlgorithm = 1;
    auto saved = Save(rig.core, "AutoEqualizer");
    EXPECT_FALSE(Has(*saved, "DisablePassNotch"));
    EXPECT_EQ(Attribute(*saved, "ResonancePeakFilters").GetInt32(), 1);
    EXPECT_EQ(Attribute(*saved, "NeverAmplify").GetInt32(), 1);
    EXPECT_EQ(Std(Attribute(*saved, "AdaptionAlgorithm").GetString()), "Optimized");
    // The document holds the opposite of the current value, so a load that ignored the lock would
    // turn the 1 into 0.
    Load(rig.core, "<AutoEqualizer DisablePassNotch=\"0\"/>");
    EXPECT_EQ(rig.core.disablePassNotch, 1);
}

// An envelope element that is present but empty must not leave a curve without points. It gives
// the identity line from (0, 0) to (1, 1), and the value at 0.25 shows that the line is straight
// between its ends.
TEST(AutoEqualizerStore, TransferCurveWithoutPointsFallsBackToTheLine)
{
    MAutoEqualizerCore core;
    Load(core, "<AutoEqualizer><AutoEqEnvelope/></AutoEqualizer>");
    ASSERT_EQ(core.autoEqEnvelope.items.GetCount(), 2);
    EXPECT_DOUBLE_EQ(core.autoEqEnvelope.Get(0.0), 0.0);
    EXPECT_DOUBLE_EQ(core.autoEqEnvelope.Get(1.0), 1.0);
    EXPECT_NEAR(core.autoEqEnvelope.Get(0.25), 0.25, 1e-12);
}

// --- the correction curve's preparation

TEST(AutoEqualizerPreprocess, FillsOutsideTheRangeFromTheNearestPointInside)
{
    MAutoEqualizerCore core;
    core.adaptionFrequencyMin.SetValue(100.0);
    core.adaptionFrequencyMax.SetValue(5000.0);
    std::vector<float> curve(1024);
    for (int k = 0; k < 1024; ++k)
        curve[static_cast<std::size_t>(k)] = float(std::sin(k * 0.05) * 6.0);
    const auto original = curve;
    // With NoFill the points outside the range take the value at its edge. The calls further down
    // pass 0.0f as the fill value instead.
    core.PreprocessTarget(curve.data(), 1024, MAutoEqualizerAnalysis::NoFill);
    const double step = 3.0 / 1023.0;
    // First grid point at or above 100 Hz: 0.69897 / step = 238.35, so 239. The last point at or
    // below 5000 Hz is 817, from 817.7. The 1e-6 keeps a limit that lies exactly on a grid point
    // from being rounded past it.
    const int j = int(std::ceil((std::log10(100.0) - std::log10(20.0)) / step - 1e-6));
    const int l = int(std::floor((std::log10(5000.0) - std::log10(20.0)) / step + 1e-6));
    for (int k = 0; k < j; ++k)
        ASSERT_EQ(curve[static_cast<std::size_t>(k)], original[static_cast<std::size_t>(j)]) << k;
    for (int k = l; k < 1024; ++k)
        ASSERT_EQ(curve[static_cast<std::size_t>(k)], original[static_cast<std::size_t>(l)]) << k;
    // The identity transfer curve leaves the inside as it was.
    for (int k = j; k < l; ++k)
        ASSERT_NEAR(curve[static_cast<std::size_t>(k)], original[static_cast<std::size_t>(k)], 1e-5) << k;
}

TEST(AutoEqualizerPreprocess, NeverAmplifyLowersTheMaximumToZeroAndTheTransferCurveShapesMagnitudes)
{
    MAutoEqualizerCore core;
    core.neverAmplify = 1;
    std::vector<float> curve(1024, -3.0f);
    curve[400] = 6.0f;
    // The whole curve is shifted and not clipped. The maximum of 6 is taken off everywhere, so the
    // peak lands on 0 and the -3 elsewhere becomes -9, which keeps the shape.
    core.PreprocessTarget(curve.data(), 1024, 0.0f);
    EXPECT_NEAR(curve[400], 0.0f, 1e-6);
    EXPECT_NEAR(curve[100], -9.0f, 1e-5);

    // A transfer curve (0, 0)-(1, 0.5) halves every magnitude (A = 12 here).
    core.neverAmplify = 0;
    core.autoEqEnvelope.AddEnvelopePoints(0.0, 0.5);
    std::vector<float> shaped(1024, 0.0f);
    shaped[300] = -12.0f;
    shaped[600] = 4.0f;
    // The transfer curve works on the magnitude relative to the largest one, and the sign is put
    // back. So 4 / 12 = 0.333 maps to 0.167, times 12 gives 2, and -12 maps to -6.
    core.PreprocessTarget(shaped.data(), 1024, 0.0f);
    EXPECT_NEAR(shaped[300], -6.0f, 1e-5);
    EXPECT_NEAR(shaped[600], 2.0f, 1e-5);
    EXPECT_EQ(shaped[10], 0.0f);

    // A constant curve is not reshaped.
    std::vector<float> flat(1024, 5.0f);
    // The halving transfer curve is still set here, so a reshaped curve would come out as 2.5
    // instead of 5.
    core.PreprocessTarget(flat.data(), 1024, MAutoEqualizerAnalysis::NoFill);
    for (float v : flat)
        ASSERT_EQ(v, 5.0f);
}

// --- the long-term spectrum

TEST(AutoEqualizerAnalysis, SineReadsHalfItsAmplitudeAndTheMeanModeAveragesThreeChannels)
{
    MAutoEqualizerAccumulator mean, first;
    mean.Prepare(48000.0);
    first.Prepare(48000.0);
    const int n = 48000;
    // Three channels whose mean is a 1 kHz sine of amplitude 0.3.
    auto a = Sine(n, 1000.0, 0.5), b = Sine(n, 1000.0, 0.3), c = Sine(n, 1000.0, 0.1);
    auto m = Sine(n, 1000.0, 0.3);
    const float* three[3] = {a.data(), b.data(), c.data()};
    const float* one[1] = {m.data()};
    // Blocks of 480 samples divide neither the frame of 4096 nor the hop of 2048, so frames
    // straddle block borders and the accumulator has to carry samples from one Add to the next.
    for (int at = 0; at < n; at += 480)
    {
        const float* t[3] = {three[0] + at, three[1] + at, three[2] + at};
        const float* o[1] = {one[0] + at};
        mean.Add(t, 480, 3, MAutoEqualizerAccumulator::MeanOfChannels);
        first.Add(o, 480, 1, MAutoEqualizerAccumulator::FirstChannel);
    }
    std::vector<float> p(1024), q(1024);
    mean.Collect(p.data());
    first.Collect(q.data());
    // A frame counts once its 4096 samples are complete, and a new one starts every 2048: (48000 -
    // 4096) / 2048 = 21 whole hops, plus the first frame, makes 22.
    EXPECT_EQ(mean.GetFrameCount(), (n - 4096) / 2048 + 1);
    const int k = GridIndex(1000.0);
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(p[static_cast<std::size_t>(i)], q[static_cast<std::size_t>(i)], 1e-6) << i;
    // The Hann window's main lobe around the sine's bin holds a / 2 = 0.15
    // at its top, and -6 dB half a bin to either side.
    float top = 0.0f;
    // Bins are 48000 / 4096 = 11.7 Hz apart, so 1 kHz falls at bin 85.3, between two of them. The
    // search over three grid points to either side, about 20 Hz, and the 20 percent tolerance
    // allow for that.
    for (int i = k - 3; i <= k + 3; ++i)
        top = std::max(top, p[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(top, 0.15f, 0.15f * 0.2f);
    EXPECT_LT(p[static_cast<std::size_t>(GridIndex(3000.0))], 0.15f * 1e-3f);
}

// OnAnalyse and AnalyseAsSource are switches: the first call starts an analysis, and the second
// ends it and stores the spectrum. A request of the other kind in between returns false and leaves
// the running analysis as it is.
TEST(AutoEqualizerAnalysis, OneAnalysisAtATimeAndTheResetIsTakenByTheFeedingThread)
{
    Rig rig;
    auto& core = rig.core;
    auto loud = Sine(8192, 500.0, 0.5);
    const float* ch[2] = {loud.data(), loud.data()};
    ASSERT_TRUE(core.OnAnalyse());
    EXPECT_TRUE(core.IsAnalysing());
    EXPECT_FALSE(rig.eq.eqProcessingEnabled.load()) << "the equalizer rests while it is measured";
    EXPECT_FALSE(core.AnalyseAsSource(0)) << "a source request during a target analysis is refused";
    // 8192 samples complete three frames of 4096 at a hop of 2048, enough for a stored spectrum.
    core.Feed(ch, ch, 8192, 2);
    ASSERT_TRUE(core.OnAnalyse());
    EXPECT_EQ(core.targetDefined, 1);
    EXPECT_EQ(core.sourceDefined, 0) << "the running target analysis was not stored as the source";
    EXPECT_TRUE(rig.eq.eqProcessingEnabled.load());
    EXPECT_GT(core.targetSpectrum[GridIndex(500.0)], 0.1f);

    // A new analysis starts from nothing: the reset is handed over, the
    // first block of the new analysis carries it out.
    ASSERT_TRUE(core.AnalyseAsSource(0));
    EXPECT_FALSE(core.OnAnalyse()) << "a target request during a source analysis is refused";
    auto quiet = Sine(8192, 500.0, 0.05);
    const float* q[2] = {quiet.data(), quiet.data()};
    core.Feed(q, q, 8192, 2);
    ASSERT_TRUE(core.AnalyseAsSource(0));
    EXPECT_EQ(core.sourceDefined, 1);
    // The amplitudes are 0.05 and 0.5, hence a ratio of 0.1. Loud frames left over from the target
    // analysis would push it well above that.
    EXPECT_NEAR(core.sourceSpectrum[GridIndex(500.0)] / core.targetSpectrum[GridIndex(500.0)], 0.1f, 1e-3f);
}

// An analysis measures at the rate of the last set-up before it started:
// the accumulation made for 48 kHz is made again for 44.1 kHz, and a set-up
// while an analysis runs changes neither that analysis nor the next one.
TEST(AutoEqualizerAnalysis, AnAnalysisMeasuresAtTheRateOfTheLastSetUpBeforeIt)
{
    Rig rig;
    auto& core = rig.core;
    auto sine = [](double rate)
    {
        std::vector<float> x(16384);
        for (int i = 0; i < 16384; ++i)
            x[static_cast<std::size_t>(i)] = float(0.5 * std::sin(2 * Pi * 1000.0 * i / rate));
        return x;
    };
    // The spectrum's top around 1 kHz, and its value where a 1 kHz sine
    // read at the other rate would show.
    auto analyse = [&](double generatedAt, double otherRate)
    {
        // One full run: start, feed, stop. The second OnAnalyse has to come before the spectrum is
        // read, since that call stores it.
        std::vector<float> x = sine(generatedAt);
        const float* ch[2] = {x.data(), x.data()};
        EXPECT_TRUE(core.OnAnalyse());
        core.Feed(ch, ch, 16384, 2);
        EXPECT_TRUE(core.OnAnalyse());
        const int k = GridIndex(1000.0);
        float top = 0.0f;
        for (int i = k - 3; i <= k + 3; ++i)
            top = std::max(top, core.targetSpectrum[i]);
        EXPECT_NEAR(top, 0.25f, 0.25f * 0.2f) << generatedAt;
        // Samples made at 44.1 kHz but read at 48 kHz would show 1 kHz at 1000 * 48000 / 44100 =
        // 1088 Hz, 13 grid points higher. That is about eight bins away, well clear of the
        // window's main lobe, so a wrong rate fails here.
        EXPECT_LT(core.targetSpectrum[GridIndex(1000.0 * otherRate / generatedAt)], 0.25f * 1e-2f) << generatedAt;
    };
    analyse(48000.0, 44100.0);
    core.Actualise(44100.0, 1);
    analyse(44100.0, 48000.0);

    std::vector<float> x = sine(44100.0);
    const float* ch[2] = {x.data(), x.data()};
    ASSERT_TRUE(core.OnAnalyse());
    // The set-up arrives between start and feed, while the samples that follow are still at 44.1
    // kHz. If it took effect at once, the peak would move away from 1 kHz.
    core.Actualise(48000.0, 1);
    core.Feed(ch, ch, 16384, 2);
    ASSERT_TRUE(core.OnAnalyse());
    EXPECT_GT(core.targetSpectrum[GridIndex(1000.0)], 0.2f) << "the running analysis kept its rate";
    // The 48 kHz set-up made during the run is not applied afterwards either, so the next analysis
    // still expects 44.1 kHz samples.
    analyse(44100.0, 48000.0);
}

TEST(AutoEqualizerAnalysis, SideChainSourceReadsTheSideChain)
{
    Rig rig;
    auto main = Sine(8192, 500.0, 0.5);
    auto side = Sine(8192, 4000.0, 0.5);
    const float* m[2] = {main.data(), main.data()};
    const float* s[2] = {side.data(), side.data()};
    // The argument 1 selects the second set of channels given to Feed. Main and side carry
    // different frequencies at the same amplitude, so reading the main input, or a mix of both,
    // would leave 500 Hz far too strong for the factor of 100.
    ASSERT_TRUE(rig.core.AnalyseAsSource(1));
    rig.core.Feed(m, s, 8192, 2);
    ASSERT_TRUE(rig.core.AnalyseAsSource(1));
    EXPECT_GT(rig.core.sourceSpectrum[GridIndex(4000.0)], 100.0f * rig.core.sourceSpectrum[GridIndex(500.0)]);
}

TEST(AutoEqualizerAnalysis, EditorStateFollowsTheFlags)
{
    struct Case
    {
        const char* name;
        bool target, source; // analyses to start (one at most)
        std::uint8_t blocked;
        // While an analysis runs only the live graph shows, equalizing is off, and just the button
        // that can end the analysis stays enabled. When blocked, the source curve replaces the
        // source graph, and the target and equalize buttons are off while the source buttons stay
        // enabled.
        MAutoEqualizerAnalysis::GuiState expected;
    };
    // live, target, source, source curve graphs; target button; source
    // buttons enabled, switched; equalize buttons.
    const Case cases[] = {
        {"idle, both defined", false, false, 0, {false, true, true, false, true, true, false, true}},
        {"target analysis", true, false, 0, {true, false, false, false, true, false, false, false}},
        {"source analysis", false, true, 0, {true, false, false, false, false, true, true, false}},
        {"blocked", false, false, 1, {false, true, false, true, false, true, false, false}},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        auto& core = rig.core;
        // Setting the flags is enough, because the state follows them and not the contents of the
        // spectra.
        core.targetDefined = core.sourceDefined = 1;
        core.blocked = c.blocked;
        if (c.target)
            core.OnAnalyse();
        if (c.source)
            core.AnalyseAsSource(0);
        // guiState is compared only after this call, which brings it up to date with the flags set
        // above.
        core.ActualiseGUI();
        const auto& g = core.guiState;
        const auto& e = c.expected;
        EXPECT_EQ(g.liveGraph, e.liveGraph) << c.name;
        EXPECT_EQ(g.targetGraph, e.targetGraph) << c.name;
        EXPECT_EQ(g.sourceGraph, e.sourceGraph) << c.name;
        EXPECT_EQ(g.sourceCurveGraph, e.sourceCurveGraph) << c.name;
        EXPECT_EQ(g.targetButtonEnabled, e.targetButtonEnabled) << c.name;
        EXPECT_EQ(g.sourceButtonEnabled, e.sourceButtonEnabled) << c.name;
        EXPECT_EQ(g.sourceButtonSwitched, e.sourceButtonSwitched) << c.name;
        EXPECT_EQ(g.equalizeButtonsEnabled, e.equalizeButtonsEnabled) << c.name;
    }
}

TEST(AutoEqualizerAnalysis, ComparisonsLiveInTheUsersDataFolder)
{
    namespace fs = std::filesystem;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The text is copied before setenv, which may invalidate the pointer that getenv returned.
    // After that the pointer serves only to tell an unset variable from a set one.
    const std::string saved = old != nullptr ? old : "";
    // mkdtemp writes the generated name into this array, so it cannot be a string literal. A
    // failure ends the test before the environment is changed.
    char pattern[] = "/tmp/drift-autoeq-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string root = pattern;
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    // The paths have to be looked up again after the variable changes, otherwise a folder found
    // earlier in the process could be returned.
    MFile::SystemPath::Reset();
    const std::string folder = Std(MAutoEqualizerAnalysis::GetComparisonFolder());
    EXPECT_EQ(folder.rfind(root + "/", 0), 0u) << folder;
    EXPECT_EQ(fs::path(folder).filename().string(), "Comparisons") << folder;
    // The root was empty a moment ago, so asking for the folder must also have created it.
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_STREQ(MAutoEqualizerAnalysis::ComparisonExtension, "MAutoEqComparison");
    // An unset variable is removed again and not set to an empty text, since the two are different
    // states for later tests.
    if (old != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // Without this second reset, later tests could be given paths inside the folder that is
    // deleted next.
    MFile::SystemPath::Reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// --- equalize

TEST(AutoEqualizerEqualize, DoesNothingWithoutBothSpectraOrWithAFlatCurve)
{
    Rig rig;
    auto& core = rig.core;
    // All bands start enabled, so a refused request that still touched them would show in the
    // check at the end.
    for (int i = 0; i < 7; ++i)
        rig.eq.bands[i].Enabled = 1;
    std::copy(WhiteNoiseSpectrum, WhiteNoiseSpectrum + 1024, core.targetSpectrum);
    core.targetDefined = 1;
    EXPECT_FALSE(core.Equalize(0)) << "one analysis only";
    EXPECT_TRUE(core.GetLastMessage().IsEmpty()) << "and nothing said";
    // Equal spectra for target and source give a curve of zeros, which is reported with a message,
    // unlike the silent refusal for a missing analysis.
    std::copy(WhiteNoiseSpectrum, WhiteNoiseSpectrum + 1024, core.sourceSpectrum);
    core.sourceDefined = 1;
    EXPECT_FALSE(core.Equalize(0));
    EXPECT_EQ(Std(core.GetLastMessage()),
              "There is nothing to equalize, because the analysis shows it is already perfect.");
    // Separation with the source entirely below the limit: a zero curve.
    for (float& v : core.sourceSpectrum)
        v = 1.0f;
    core.spaceInMixLimit.SetValue(-0.0);
    core.spaceInMixLimit.SetValue(0.0);
    std::vector<float> curve(1024);
    // The argument 1 asks for separation, as in Equalize(1) below, and 0 for matching. Only the
    // separation message carries the extra hint about the limit.
    core.BuildCurve(curve.data(), 1);
    for (float v : curve)
        ASSERT_EQ(v, 0.0f);
    EXPECT_FALSE(core.Equalize(1));
    EXPECT_EQ(Std(core.GetLastMessage()),
              "There is nothing to equalize, because the analysis shows it is already perfect.\n\nSince you are "
              "trying to separate, you may want to use Settings/Space in mix limit controller to increase the "
              "requested separation limit.");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rig.eq.bands[i].Enabled, 1) << "no band changed";
}

TEST(AutoEqualizerEqualize, CurveOfTheRecordedSpectraIsTheReferenceCurve)
{
    Rig rig;
    std::copy(WhiteNoiseSpectrum, WhiteNoiseSpectrum + 1024, rig.core.targetSpectrum);
    std::copy(PinkNoiseSpectrum, PinkNoiseSpectrum + 1024, rig.core.sourceSpectrum);
    std::vector<float> curve(1024);
    // BuildCurve works from the two spectra alone, so the defined flags need not be set. Checking
    // the curve apart from the fit tells an error in the curve from one in the bands.
    rig.core.BuildCurve(curve.data(), 0);
    for (int k = 0; k < 1024; ++k)
        ASSERT_NEAR(curve[static_cast<std::size_t>(k)], PinkOverWhiteCurve[k], 1e-4) << k;
}

TEST(AutoEqualizerEqualize, PinkOverWhiteWritesBandsMatchingTheCurve)
{
    Rig rig;
    auto& core = rig.core;
    core.passNotchLocked = 1;
    core.disablePassNotch = 1;
    core.maxAdaptionBars.SetValue(7);
    std::copy(WhiteNoiseSpectrum, WhiteNoiseSpectrum + 1024, core.targetSpectrum);
    std::copy(PinkNoiseSpectrum, PinkNoiseSpectrum + 1024, core.sourceSpectrum);
    core.targetDefined = 1;
    core.sourceDefined = 1;
    // Read before the request, so that a rebuild carried out during the fit can be told from
    // earlier ones.
    const int builds = rig.eq.initializeCount.load();
    ASSERT_TRUE(core.Equalize(0));
    // The fit takes a good part of a second: a second request meets it.
    if (!core.Equalize(0))
    {
        EXPECT_EQ(Std(core.GetLastMessage()), "An equalization is still being computed.");
    }
    core.WaitForFit();
    EXPECT_TRUE(core.GetLastMessage().IsEmpty()) << Std(core.GetLastMessage());
    int enabled = 0;
    for (int i = 0; i < 7; ++i)
    {
        const auto& b = rig.eq.bands[i];
        enabled += b.Enabled ? 1 : 0;
        EXPECT_NE(b.type, Type::BandPass);
        EXPECT_NE(b.type, Type::Notch);
        EXPECT_NE(b.type, Type::LowPass);
        EXPECT_NE(b.type, Type::HighPass);
        EXPECT_EQ(b.order, 5);
        EXPECT_EQ(b.processX, b.X);
        EXPECT_EQ(b.processY, b.Y);
    }
    EXPECT_GE(enabled, 1);
    EXPECT_TRUE(rig.eq.needsInitialize.load() != 0 || rig.eq.initializeCount.load() != builds)
        << "the written bands ask for a rebuild";
    const auto response = BandsResponse(core, rig.eq);
    // The greedy fit of seven bands to a 30 dB tilt leaves ripples of about
    // a decibel (1.3 dB at worst here) where one wide shelf meets the next.
    double worst = 0.0, squares = 0.0;
    int points = 0;
    for (int k = GridIndex(50.0); k <= GridIndex(10000.0); ++k, ++points)
    {
        const double error = response[static_cast<std::size_t>(k)] - PinkOverWhiteCurve[k];
        worst = std::max(worst, std::fabs(error));
        squares += error * error;
    }
    EXPECT_LT(worst, 1.5);
    EXPECT_LT(std::sqrt(squares / points), 0.5);
}

TEST(AutoEqualizerEqualize, OneAdaptionBarEnablesExactlyOneBand)
{
    Rig rig;
    auto& core = rig.core;
    core.maxAdaptionBars.SetValue(1);
    core.adaptionAlgorithm = MFAAlgorithm::Optimized;
    for (int i = 0; i < 7; ++i)
        rig.eq.bands[i].Enabled = 1;
    std::copy(WhiteNoiseSpectrum, WhiteNoiseSpectrum + 1024, core.targetSpectrum);
    std::copy(PinkNoiseSpectrum, PinkNoiseSpectrum + 1024, core.sourceSpectrum);
    core.targetDefined = core.sourceDefined = 1;
    ASSERT_TRUE(core.Equalize(0));
    core.WaitForFit();
    int enabled = 0;
    for (int i = 0; i < 7; ++i)
        enabled += rig.eq.bands[i].Enabled ? 1 : 0;
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(rig.eq.bands[0].Enabled, 1);
}

TEST(AutoEqualizerEqualize, FailedFitLeavesTheBandsAndIsReported)
{
    Rig rig;
    auto& core = rig.core;
    core.adaptionAlgorithm = MFAAlgorithm::Optimized;
    for (int i = 0; i < 7; ++i)
        rig.eq.bands[i].Y = 3.0;
    std::vector<float> curve(1024, 0.0f);
    curve[500] = INFINITY;
    curve[501] = -INFINITY;
    EXPECT_THROW(core.PerformEqualization(curve.data(), 1024), MException);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rig.eq.bands[i].Y, 3.0);
}

TEST(AutoEqualizerResonances, PlacesOneBandPerPeakInAscendingFrequency)
{
    struct Case
    {
        int peaks;
        std::uint8_t peakFilters;
        int expected;
        int type;
    };
    const Case cases[] = {{3, 0, 3, Type::Notch}, {9, 1, 7, Type::Peak}};
    for (const Case& c : cases)
    {
        Rig rig;
        rig.core.resonancePeakFilters = c.peakFilters;
        std::vector<float> curve(1024, -50.0f);
        // Peaks from high to low frequency, the highest first, each a
        // parabola whose top lies on a grid point.
        std::vector<int> at;
        for (int i = 0; i < c.peaks; ++i)
        {
            const int p = 900 - 90 * i;
            at.push_back(p);
            for (int d = -5; d <= 5; ++d)
                curve[static_cast<std::size_t>(p + d)] = float(-10.0 - i - d * d);
        }
        rig.core.PerformRemoveResonances(curve.data(), 1024);
        std::vector<double> xs;
        for (int i = 0; i < 7; ++i)
        {
            const auto& b = rig.eq.bands[i];
            if (i < c.expected)
            {
                EXPECT_EQ(b.Enabled, 1);
                EXPECT_EQ(b.type, c.type);
                EXPECT_EQ(b.Y, -18.0);
                EXPECT_NEAR(MEqualizerBandPoint::WidthToQ(b.width), 10.0, 1e-9);
                xs.push_back(b.X);
            }
            else
                EXPECT_EQ(b.Enabled, 0);
        }
        for (std::size_t i = 1; i < xs.size(); ++i)
            EXPECT_LT(xs[i - 1], xs[i]) << "ascending";
        // The highest min(k, bands) peaks: the lowest frequencies drop out.
        const double first = std::log10(20.0) + 3.0 * at[static_cast<std::size_t>(c.expected - 1)] / 1023.0;
        EXPECT_NEAR(xs.front(), first, 1e-5);
    }
}

} // namespace MAutoEqualizerTestFile
