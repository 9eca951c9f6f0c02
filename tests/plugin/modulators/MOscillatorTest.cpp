/*
 * Renders oscillator tables and compares them with closed forms, with reference values from the
 * fixture include, and with each other. Most tests follow one path: change the edited settings,
 * copy them into the processing settings, render, then read the table. The basic shapes are static
 * and shared between oscillators, so a render can be checked directly against `Essentials`. Tests
 * that expect exact shape samples often switch `normalize` off, since scaling would change the
 * numbers. The last test covers the change flags and a render refused while the lock is held
 * elsewhere.
 */
#include "modulators/MOscillator.h"

#include "common/MRand.h"
#include "events/MRealTimeScope.h"

#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MOscillatorTestFile
{

namespace
{
#include "MOscillatorFixtures.inc"

// The tests count on 8192 samples per period: 2048 is a quarter, 4096 a half and 6144 three
// quarters.
constexpr int N = MOscillator::TableSize;

// Distance in units in the last place.
int Ulps(float a, float b)
{
    // Also catches +0 and -0, which compare equal although their bit patterns differ.
    if (a == b)
        return 0;
    // Neighbouring floats of one sign have neighbouring bit patterns, so subtracting them as
    // integers counts the steps between: 1.0f is 0x3F800000 and the next float 0x3F800001, a
    // distance of 1.
    std::int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Across zero the integer difference means nothing. Two tiny values count as equal; other
    // pairs get a distance far beyond the tolerance used here.
    if ((ia < 0) != (ib < 0))
        return std::fabs(a - b) < 1e-30f ? 0 : 1 << 30;
    // Both integers have the same sign here, so the subtraction cannot overflow.
    return std::abs(ia - ib);
}

// Takes the edited settings over and renders them. The result is a copy, because the next render
// of the same oscillator writes into the same table and the tests compare successive renders.
// Initialize can return false when the render lock is busy, hence the check on its result.
std::vector<float> RenderProcessing(MOscillator& osc)
{
    osc.InitializeByEdited();
    EXPECT_TRUE(osc.Initialize());
    return std::vector<float>(osc.GetTable(), osc.GetTable() + N);
}

TEST(OscillatorTables, TwoThreadsBuildTheTablesOnce)
{
    // One thread asks for the tables directly, the other through a constructor. Both are joined
    // before the flag is read, so the check sees the finished state.
    std::thread a([] { MOscillator::InitializeEssentialShapes(); });
    std::thread b([] { MOscillator osc; });
    a.join();
    b.join();
    EXPECT_TRUE(MOscillator::PrecomputationDone.load());
    EXPECT_EQ(MOscillator::Sine, 5.0);
}

TEST(OscillatorTables, MatchTheirFormulas)
{
    MOscillator::InitializeEssentialShapes();
    // Entry k of a reference row belongs to table index TableIndexes[k], so the index list and the
    // value rows must keep the same order and length.
    int const n = static_cast<int>(sizeof TableIndexes / sizeof TableIndexes[0]);
    for (int t = 0; t < MOscillator::EssentialCount; ++t)
        for (int k = 0; k < n; ++k)
            ASSERT_LE(Ulps(MOscillator::Essentials[t][TableIndexes[k]], EssentialValues[t][k]), 1)
                << MOscillator::TypeNames[t] << " at " << TableIndexes[k];
    // These values must match exactly, while the shapes above may differ by one unit in the last
    // place.
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(MOscillator::EssentialsRectangleHFO[TableIndexes[k]], RectangleHFOValues[k]);
    int const m = static_cast<int>(sizeof StepIndexes / sizeof StepIndexes[0]);
    for (int t = 0; t < MOscillator::StepShapeCount; ++t)
        for (int k = 0; k < m; ++k)
            ASSERT_LE(Ulps(MOscillator::StepSequencerShapes[t][StepIndexes[k]], StepValues[t][k]), 1)
                << "step shape " << t << " at " << StepIndexes[k];
}

TEST(OscillatorTables, KnownSamplesAndPositions)
{
    MOscillator osc;
    auto const& e = MOscillator::Essentials;
    // 2531011 shifted right by 16 bits is 38, and mapping 0..32767 onto -1..1 gives 76 / 32767 -
    // 1, about -0.9977.
    EXPECT_EQ(e[14][0], static_cast<float>(38 * 2.0 / 32767.0 - 1.0)) << "noise from state 2531011";
    // Shape 11 starts at 0 and has reached 1 by sample 15, whereas the HFO rectangle is 1 from its
    // first sample.
    EXPECT_EQ(e[11][0], 0.0f);
    EXPECT_EQ(e[11][15], 1.0f);
    EXPECT_EQ(e[11][16], 1.0f);
    EXPECT_EQ(MOscillator::EssentialsRectangleHFO[0], 1.0f);
    EXPECT_EQ(e[8][0], 0.0f);
    EXPECT_EQ(e[8][N - 1], 0.0f);
    // Closed forms at known phases.
    EXPECT_EQ(e[5][2048], 1.0f);
    EXPECT_EQ(e[5][6144], -1.0f);
    // Sample 1024 is an eighth of a period, so the sine gives sin(pi/4) and the triangle is
    // halfway to its peak. The saw falls from 1 by 2 per period, which leaves 1 - 2 * 2048 / 8192
    // = 0.5 at a quarter.
    EXPECT_FLOAT_EQ(e[5][1024], std::sin(M_PI / 4));
    EXPECT_FLOAT_EQ(e[1][1024], 0.5f);
    EXPECT_FLOAT_EQ(e[13][2048], 0.5f);
    EXPECT_EQ(e[11][5000], -1.0f);
    EXPECT_EQ(MOscillator::StepSequencerShapes[2][0], 1.0f) << "down is the reversed up";
    // The named positions double as indexes into `Essentials`: 13.0 selects e[13], and a
    // fractional position lies between two shapes.
    EXPECT_EQ(MOscillator::Triangle, 1.0);
    EXPECT_EQ(MOscillator::Default, 5.0);
    EXPECT_EQ(MOscillator::Rectangle, 11.0);
    EXPECT_EQ(MOscillator::Saw, 13.0);
    EXPECT_STREQ(MOscillator::StepSequencerTypeNames[25], "Wobble 1") << "names repeat; the index selects";
}

TEST(OscillatorText, NamesShapePositions)
{
    // The fraction is the share of the next shape, so 5.25 gives 75% and 25%. At 4.996 and 5.004
    // the smaller share is 0.4%, and the nearer shape is named alone. Positions outside 0..15 take
    // the name of the nearest end.
    struct Case
    {
        double position;
        char const* text;
    } const cases[] = {{5.25, "75% Sine, 25% Harmonics"},
                       {4.996, "Sine"},
                       {5.004, "Sine"},
                       {15.0, "Mess"},
                       {20.0, "Mess"},
                       {-3.0, "Exponential"},
                       {0.5, "50% Exponential, 50% Triangle"}};
    MOscillator::InitializeEssentialShapes();
    for (Case const& c : cases)
        EXPECT_EQ(Text(MOscillator::GetText(c.position)), std::string(c.text)) << c.position;
}

TEST(OscillatorModel, DefaultsAndSeedFromTheSharedGenerator)
{
    MOscillator osc;
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    // Seeded after the constructor has run, so that a draw made during construction cannot shift
    // the sequence SetDefault reads from.
    global.SetSeed(12345);
    // One step of a 48-bit linear congruential generator. The product exceeds 2^48 once, so the
    // mask leaves 29803012144720; dropping the low 16 bits gives the seed 454757875. The 32 bits
    // that remain fit the cast without loss.
    std::uint64_t const next = (12345ULL * 25214903917ULL + 11ULL) & ((1ULL << 48) - 1);
    osc.SetDefault();
    EXPECT_EQ(osc.seed, static_cast<std::uint32_t>(next >> 16));
    EXPECT_EQ(osc.mode, MOscillatorMode::Normal);
    EXPECT_EQ(osc.harmonicCount, 32);
    EXPECT_EQ(osc.editedNormal.shapePosition, 5.0);
    EXPECT_EQ(osc.editedNormal.stepValues[0], 1.0);
    EXPECT_EQ(osc.editedNormal.stepValues[31], -1.0);
    EXPECT_EQ(osc.editedNormal.postScale, 1.0);
    EXPECT_EQ(osc.editedHarmonics.magnitudes[0], 1.0f);
    EXPECT_EQ(osc.editedHarmonics.slope, -0.5);
    EXPECT_EQ(osc.editedHarmonics.fundamentalMinimum, 0.75);
    EXPECT_EQ(osc.settingsNormal.stepCount, 8);
    EXPECT_EQ(osc.detectionMode, MOscillator::MHarmonicDetectionMode::AccurateByPitch);
    // The interpolator points into this oscillator's own table, so it reads whatever the latest
    // render left there.
    EXPECT_EQ(osc.interpolator.table, osc.GetTable());
    EXPECT_EQ(osc.interpolator.ratio, 1.0);
    EXPECT_EQ(osc.interpolator.length, 8192.0);
    EXPECT_EQ(osc.GetRenderLock(), &osc.renderLock);
    auto const& shape = osc.settingsNormal.customShape;
    ASSERT_EQ(shape.items.GetCount(), 4);
    // One cycle drawn with four points: up to 1 at a quarter, down to -1 at three quarters, back
    // to 0 at the end.
    double const xs[] = {0.0, 0.25, 0.75, 1.0}, ys[] = {0.0, 1.0, -1.0, 0.0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(shape.items.Point(i).x, xs[i]);
        EXPECT_EQ(shape.items.Point(i).y, ys[i]);
    }
    EXPECT_EQ(shape.minY, -1.0);
    EXPECT_EQ(osc.settingsNormal.amplitudeTransform.minX, -1.0);
    EXPECT_EQ(osc.settingsNormal.transform.items.Point(1).y, 1.0);
}

TEST(OscillatorRender, DefaultIsTheSineWithGuards)
{
    MOscillator osc;
    // Read without a call to Initialize: construction alone must leave a rendered table. The
    // samples at -1, N and N + 1 lie outside the period and continue it cyclically, so a reader
    // near either end finds its neighbours without wrapping the index.
    float const* t = osc.GetTable();
    EXPECT_EQ(std::memcmp(t, MOscillator::Essentials[5], sizeof(float) * N), 0);
    EXPECT_EQ(t[-1], t[N - 1]);
    EXPECT_EQ(t[N], t[0]);
    EXPECT_EQ(t[N + 1], t[1]);
    // With this switch off the guards repeat the nearest edge sample instead of wrapping. The saw
    // shows the difference well, as it starts at 1 and ends near -1.
    osc.interpolate10 = 0;
    osc.editedNormal.shapePosition = 13.0;
    RenderProcessing(osc);
    EXPECT_EQ(t[N], t[N - 1]);
    EXPECT_EQ(t[N + 1], t[N - 1]);
    EXPECT_EQ(t[-1], t[0]);
}

TEST(OscillatorRender, MorphsAndClampsThePosition)
{
    MOscillator osc;
    osc.normalize = 0;
    osc.editedNormal.shapePosition = 5.5;
    std::vector<float> const mean = RenderProcessing(osc);
    for (int i = 0; i < N; i += 7)
        ASSERT_FLOAT_EQ(mean[i], 0.5f * MOscillator::Essentials[5][i] + 0.5f * MOscillator::Essentials[6][i]) << i;
    EXPECT_EQ(osc.morphFraction.load(), 0.5);
    // The last shape has no successor to blend with. Position 15 is therefore rendered as shapes
    // 14 and 15 with a fraction of 1, which must give shape 15 bit for bit.
    osc.editedNormal.shapePosition = 15.0;
    std::vector<float> const mess = RenderProcessing(osc);
    EXPECT_EQ(osc.morphFraction.load(), 1.0);
    EXPECT_EQ(std::memcmp(mess.data(), MOscillator::Essentials[15], sizeof(float) * N), 0);
    osc.editedNormal.shapePosition = 40.0;
    osc.InitializeByEdited();
    osc.Initialize();
    EXPECT_EQ(osc.processingNormal.shapePosition, 15.0) << "written back clamped";
}

TEST(OscillatorRender, StepSequenceBlocks)
{
    MOscillator osc;
    // Full depth replaces the sine by the steps. Eight steps over 8192 samples are 1024 samples
    // each, and the default values alternate between 1 and -1.
    osc.editedNormal.stepDepth = 1.0;
    osc.settingsNormal.stepBaseLowest = 0;
    std::vector<float> eight = RenderProcessing(osc);
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(eight[i], (i / 1024) % 2 == 0 ? 1.0f : -1.0f) << i;
    // 8192 / 3 is not whole. The steps start at the rounded-down positions 0, 2730 and 5461, so
    // the first is one sample shorter than the others.
    osc.settingsNormal.stepCount = 3;
    std::vector<float> three = RenderProcessing(osc);
    EXPECT_EQ(three[2729], 1.0f);
    EXPECT_EQ(three[2730], -1.0f);
    EXPECT_EQ(three[5460], -1.0f);
    EXPECT_EQ(three[5461], 1.0f);
    // A step type rises from -1 with the base at its lowest.
    osc.normalize = 0;
    osc.settingsNormal.stepBaseLowest = 1;
    osc.settingsNormal.stepTypes[0] = 1;
    std::vector<float> ramp = RenderProcessing(osc);
    EXPECT_EQ(ramp[0], -1.0f);
    // The tolerance is one entry of a 1024-entry ramp, which covers a span of 2 in 1023 intervals.
    EXPECT_NEAR(ramp[2729], 1.0f, 2.0f / 1023 + 1e-6f);
    // Out of range counts and types stay inside the tables.
    osc.settingsNormal.stepCount = 500;
    osc.settingsNormal.stepTypes[1] = 99;
    std::vector<float> const wide = RenderProcessing(osc);
    EXPECT_TRUE(std::isfinite(wide[N - 1]));
}

TEST(OscillatorRender, PhaseDelaysTheShape)
{
    MOscillator osc;
    osc.editedNormal.shapePosition = 13.0;
    std::vector<float> const saw = RenderProcessing(osc);
    // A positive phase moves the shape later: what was sample 0 now stands at 2048. The modulo
    // brings the last quarter round to the start.
    osc.editedNormal.phase = 0.25;
    std::vector<float> const shifted = RenderProcessing(osc);
    for (int i = 0; i < N; i += 13)
        ASSERT_EQ(shifted[(i + 2048) % N], saw[i]) << i;
    // A whole period in either direction must reproduce the unshifted table exactly, not just
    // closely.
    for (double p : {1.0, -1.0})
    {
        osc.editedNormal.phase = p;
        EXPECT_EQ(RenderProcessing(osc), saw) << p;
    }
}

TEST(OscillatorRender, MatchesTheReferenceWarpsAndSmoothing)
{
    int const n = static_cast<int>(sizeof TableIndexes / sizeof TableIndexes[0]);
    for (RenderCase const& c : RenderCases)
    {
        // A fresh oscillator per case keeps one case's settings out of the next.
        MOscillator osc;
        osc.normalize = 0;
        osc.editedNormal.shapePosition = c.position;
        c.set(osc.editedNormal);
        std::vector<float> const out = RenderProcessing(osc);
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(out[TableIndexes[k]], c.values[k], 2e-6) << c.name << " at " << TableIndexes[k];
        // The editors' render of the same settings agrees.
        std::vector<float> edited(N);
        // RenderEdited writes N samples into the caller's buffer, so the buffer must hold a whole
        // table.
        osc.RenderEdited(edited.data());
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(edited[TableIndexes[k]], c.values[k], 2e-6) << c.name << " (edited)";
    }
}

TEST(OscillatorRender, CustomSampleAndTransform)
{
    MOscillator osc;
    osc.editedNormal.customSampleDepth = 1.0;
    RenderProcessing(osc);
    // The requested depth is dropped when there is nothing to blend in, so the base shape remains.
    EXPECT_EQ(osc.processingNormal.customSampleDepth, 0.0) << "no sample present";
    // A quiet custom sample comes out raised at most 10 times.
    osc.settingsNormal.customSamplePresent = 1;
    for (int i = 0; i < N; ++i)
        osc.settingsNormal.customSample[i] = 0.05f * MOscillator::Essentials[5][i];
    osc.editedNormal.customSampleDepth = 1.0;
    osc.editedNormal.shapePosition = 13.0;
    std::vector<float> const quiet = RenderProcessing(osc);
    // The sample peaks at 0.05 and would need a factor of 20 to reach 1. The limit of 10 gives 0.5
    // at the sine's peak.
    EXPECT_FLOAT_EQ(quiet[2048], 0.5f);
    // A transform that reaches 1 reads sample 0.
    MOscillator warp;
    warp.normalize = 0;
    warp.editedNormal.shapePosition = 13.0;
    warp.settingsNormal.transformEnable = 1;
    std::vector<float> const line = RenderProcessing(warp);
    // The default transform runs from 0 to 1, so the last output sample reads position 1, which
    // wraps to the saw's first value 1 instead of its end near -1. The saw changes by about
    // 0.00024 per sample, so 1e-3 in the next check allows a shift of about four samples.
    EXPECT_EQ(line[N - 1], MOscillator::Essentials[13][0]);
    EXPECT_NEAR(line[4096], MOscillator::Essentials[13][4096], 1e-3);
}

TEST(OscillatorRender, PostScaleWrapAndInvert)
{
    MOscillator osc;
    osc.normalize = 0;
    osc.editedNormal.shapePosition = 13.0; // saw: 1 at sample 0, 0.5 at 2048
    osc.editedNormal.postEnable = 1;
    osc.editedNormal.postScale = 1.0;
    // An offset of 0.5 adds 1.0, half of the range -1..1. The saw's 1, 0.5 and -0.5 thus become 2,
    // 1.5 and 0.5 before the limit.
    osc.editedNormal.postAdd = 0.5;
    std::vector<float> const clipped = RenderProcessing(osc);
    EXPECT_EQ(clipped[0], 1.0f) << "2.0 clamped";
    EXPECT_EQ(clipped[2048], 1.0f) << "1.5 clamped";
    EXPECT_EQ(clipped[6144], 0.5f);
    // Wrapping subtracts the range's width of 2 instead of clamping: 1.5 becomes -0.5 and 2.0
    // becomes 0.
    osc.editedNormal.postWrap = 1;
    std::vector<float> const folded = RenderProcessing(osc);
    EXPECT_EQ(folded[2048], -0.5f) << "1.5 folds";
    EXPECT_EQ(folded[0], 0.0f) << "2.0 folds";
    // The sign flips after the wrap, so -0.5 becomes 0.5.
    osc.invert = 1;
    std::vector<float> const inverted = RenderProcessing(osc);
    EXPECT_EQ(inverted[2048], 0.5f);
}

TEST(OscillatorRender, Harmonics)
{
    MOscillator osc;
    osc.normalize = 0;
    osc.mode = MOscillatorMode::Harmonics;
    osc.harmonicCount = 1;
    std::vector<float> const one = RenderProcessing(osc);
    for (int i = 0; i < N; i += 11)
        ASSERT_NEAR(one[i], std::sin(2 * M_PI * i / N), 2e-6) << i;
    // sin(x) + sin(2x) peaks near 1.7602. The harmonic render divides by its peak even though
    // `normalize` is off.
    osc.harmonicCount = 2;
    osc.editedHarmonics.magnitudes[1] = 1.0f;
    std::vector<float> const two = RenderProcessing(osc);
    float peak = 0;
    for (float v : two)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 1.0f, 1e-6f) << "scaled to peak 1";
    EXPECT_NEAR(two[1000], (std::sin(2 * M_PI * 1000 / N) + std::sin(4 * M_PI * 1000 / N)) / 1.7602, 1e-3);
    // A phase of a quarter period turns the sine into a cosine.
    osc.harmonicCount = 1;
    // Phases here count in periods and advance the sine, so it starts at 1; the `phase` of the
    // normal mode delays the shape.
    osc.editedHarmonics.phases[0] = 0.25f;
    std::vector<float> const cosine = RenderProcessing(osc);
    EXPECT_NEAR(cosine[0], 1.0f, 1e-5f);
    EXPECT_NEAR(cosine[2048], 0.0f, 1e-5f);
}

TEST(OscillatorRender, FlagsAndTheLock)
{
    MOscillator osc;
    osc.mode = MOscillatorMode::Harmonics;
    osc.SetChangedHarmonicGenerator();
    EXPECT_EQ(osc.changed.load(), 1);
    std::vector<float> buffer(N);
    // The editors' render must leave the regeneration flag set. If it cleared the flag, the
    // following processing render would miss the request.
    osc.RenderEdited(buffer.data());
    EXPECT_EQ(osc.regenerateHarmonics.load(), 1) << "left for the processing render";
    EXPECT_TRUE(osc.Initialize());
    EXPECT_EQ(osc.regenerateHarmonics.load(), 0);
    // Busy on the audio thread: nothing rendered, the caller retries.
    osc.renderLock.Enter(true, 1, false);
    bool rendered = true;
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            rendered = osc.Initialize();
        });
    audio.join();
    osc.renderLock.Exit(1);
    EXPECT_FALSE(rendered);
    // A plain change does not ask for new harmonics; that takes SetChangedHarmonicGenerator.
    osc.SetChanged();
    EXPECT_EQ(osc.regenerateHarmonics.load(), 0);
}
} // namespace

} // namespace MOscillatorTestFile
