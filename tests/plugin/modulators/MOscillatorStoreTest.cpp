/*
 * Exercises the oscillator through its public fields and calls: generating harmonics from a seed
 * or sample, converting a waveform to harmonics, loading and analysing samples, and storing
 * settings as XML. Expected values come from tabulated cases, closed formulas or a replay of the
 * random generator. The storage tests pass settings through one two-way store routine, whose
 * direction is fixed by the store object, and then check settings, rendered tables or saved bytes.
 * Two pieces of process-wide state are touched, the global random generator and the C locale, so
 * the order of steps matters where they are used.
 */
#include "modulators/MOscillator.h"

#include "common/MRand.h"
#include "events/MRealTimeScope.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MOscillatorStoreTestFile
{

namespace
{
#include "MHarmonicFixtures.inc"

constexpr int N = MOscillator::TableSize;

MStringAndHashT<24> Key(char const* text)
{
    return MStringAndHashT<24>(MStringT<60>(text));
}

std::string Saved(MXmlItem const& root)
{
    MMemoryStream stream;
    root.SaveXML(stream, 0, 0);
    // The length comes from the stream, so the bytes need no terminator and two saves can be
    // compared exactly.
    return std::string(reinterpret_cast<char const*>(stream.GetData()), static_cast<std::size_t>(stream.GetSize()));
}

void Save(MOscillator& osc, MXmlItem& root)
{
    // The flag selects writing; Load passes false to the same Store call, so a setting's saving
    // and loading share one entry point.
    MXmlStore store(root, true);
    osc.Store(store);
}

void Load(MOscillator& osc, MXmlItem& root)
{
    MXmlStore store(root, false);
    osc.Store(store);
}

// ---- harmonic generator ----------------------------------------------------

TEST(HarmonicGenerator, MatchesTheReferenceDraws)
{
    for (HarmonicCase const& c : HarmonicCases)
    {
        MOscillator osc;
        osc.seed = c.seed;
        MOscillator::ParameterSetHarmonics set;
        c.set(set);
        osc.HarmonicGenerator(set);
        for (int k = 0; k < MOscillator::HarmonicCount; ++k)
        {
            ASSERT_NEAR(set.magnitudes[k], c.magnitudes[k], 1e-6) << c.name << " magnitude " << k;
            ASSERT_NEAR(set.phases[k], c.phases[k], 1e-6) << c.name << " phase " << k;
        }
        // A fresh parameter set goes through the same oscillator without setting the seed again.
        // The bitwise match therefore also requires that generating leaves osc.seed unchanged.
        MOscillator::ParameterSetHarmonics again;
        c.set(again);
        osc.HarmonicGenerator(again);
        EXPECT_EQ(std::memcmp(again.magnitudes.begin(), set.magnitudes.begin(), sizeof(float) * 256), 0)
            << "same seed, same harmonics";
    }
}

TEST(HarmonicGenerator, ClosedFormCases)
{
    MOscillator osc;
    osc.seed = 3;
    // Slope 0, full fullness and harmonicity 0: every level is a plain draw.
    MOscillator::ParameterSetHarmonics flat;
    flat.slope = 0.0;
    flat.fullness = 0.0;
    flat.harmonicity = 0.0;
    osc.HarmonicGenerator(flat);
    // The loop starts at 1, so the fundamental at index 0 is not covered by the off-or-on rule.
    for (int k = 1; k < 256; ++k)
        ASSERT_TRUE(flat.magnitudes[k] == 0.0f || flat.magnitudes[k] > 0.5f) << "fullness 0 gates off or on: " << k;
    // Clean 0.5: 0.47 -> (0.47 - 0.45) x 9.999998, 0.44 removed; harmonize
    // halves per octave from the fundamental.
    MOscillator sample;
    // Marking a sample as available and filling its arrays by hand avoids running the analysis.
    // With sampleRatio at 1 the results below follow from these arrays alone.
    sample.sampleAvailable = 1;
    std::fill(sample.sampleMagnitudes.begin(), sample.sampleMagnitudes.end(), 0.0f);
    sample.sampleMagnitudes[0] = 1.0f;
    sample.sampleMagnitudes[1] = 0.47f;
    sample.sampleMagnitudes[2] = 0.44f;
    sample.samplePhases[1] = 0.3f;
    MOscillator::ParameterSetHarmonics clean;
    clean.sampleRatio = 1.0;
    clean.clean = 0.5;
    sample.HarmonicGenerator(clean);
    // The threshold here is 0.45: 0.47 leaves 0.02, which scales to about 0.2, while 0.44 lies
    // below it and becomes exactly 0.
    EXPECT_NEAR(clean.magnitudes[1], (0.47 - 0.45) * 9.999998, 1e-6);
    EXPECT_EQ(clean.magnitudes[2], 0.0f);
    EXPECT_EQ(clean.phases[1], 0.3f) << "the sample's phases stay";
    MOscillator::ParameterSetHarmonics octaves;
    octaves.sampleRatio = 1.0;
    // Only the fundamental is left, so whatever appears at higher indices was added by harmonize.
    sample.sampleMagnitudes[1] = sample.sampleMagnitudes[2] = 0.0f;
    octaves.harmonize = 0.5;
    sample.HarmonicGenerator(octaves);
    // Index k holds harmonic k + 1. Index 1 is one octave up (0.5), index 3 two octaves (0.25) and
    // index 255 eight octaves (0.5^8 = 0.00390625). Index 2 is the third harmonic, not a whole
    // number of octaves up, so it stays 0.
    EXPECT_FLOAT_EQ(octaves.magnitudes[1], 0.5f);
    EXPECT_FLOAT_EQ(octaves.magnitudes[3], 0.25f);
    EXPECT_FLOAT_EQ(octaves.magnitudes[255], 0.00390625f);
    EXPECT_EQ(octaves.magnitudes[2], 0.0f);
}

TEST(HarmonicGenerator, BusyLockOnTheAudioThreadLeavesTheFlag)
{
    MOscillator osc;
    MOscillator::ParameterSetHarmonics set;
    set.fullness = 1.0;
    MOscillator::ParameterSetHarmonics const before = set;
    // This thread holds the lock while another one calls the generator, and the join comes before
    // Exit, so the lock stays busy for the whole call.
    osc.renderLock.Enter(true, 1, false);
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            osc.HarmonicGenerator(set);
        });
    audio.join();
    osc.renderLock.Exit(1);
    EXPECT_EQ(std::memcmp(set.magnitudes.begin(), before.magnitudes.begin(), sizeof(float) * 256), 0);
    // The call gives up without touching the magnitudes, and the flag left at 1 keeps the request
    // pending.
    EXPECT_EQ(osc.regenerateHarmonics.load(), 1);
}

TEST(HarmonicGenerator, RandomizeDrawsInOrder)
{
    MOscillator osc;
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    global.SetSeed(777);
    // A local replay of the global generator, started from the same seed. It has to take its draws
    // in the same number and order as the code under test, since one extra or missing draw shifts
    // every later expectation.
    std::uint64_t state = 777;
    auto out = [&]
    {
        // A 48-bit linear congruential step. The 64-bit product may wrap, which does no harm
        // because the mask keeps only the low 48 bits.
        state = (state * 25214903917ULL + 11ULL) & ((1ULL << 48) - 1);
        std::uint32_t const v = static_cast<std::uint32_t>(state >> 16);
        // The result is the upper 32 bits of the state. The largest value is replaced by 0, so
        // out() / 4294967295.0 stays below 1.
        return v == 0xFFFFFFFFu ? 0u : v;
    };
    auto u = [&]
    {
        return out() / 4294967295.0;
    };
    osc.RandomizeHarmonicGenerator(1.0);
    auto const& set = osc.editedHarmonics;
    // With seed 777 the first draw is 298949895, so u is about 0.0696, its square root about 0.264
    // and harmonicity about -0.472.
    EXPECT_DOUBLE_EQ(set.harmonicity, 2 * std::sqrt(u()) - 1);
    // The draw is kept in a variable because it is squared; calling out() twice would consume two
    // draws.
    double const o = out();
    // The factor equals 2 / 4294967295^2, so slope is 2u^2 - 1, from -1 up to just under 1.
    EXPECT_DOUBLE_EQ(set.slope, o * o * 1.0842021729903754e-19 - 1);
    EXPECT_DOUBLE_EQ(set.fullness, u());
    EXPECT_DOUBLE_EQ(set.fundamentalMinimum, std::sqrt(u()));
    EXPECT_EQ(osc.seed, out());
    double const sharpenDraw = u();
    // The second draw is taken only when the first is at most 0.5, so the number of draws depends
    // on the values. The conditional operator evaluates one branch, and the macro evaluates its
    // arguments once, which keeps the replay in step.
    EXPECT_DOUBLE_EQ(set.sharpen, sharpenDraw > 0.5 ? -1.0 : 2.0 * out() / 4294967295.0 - 1.0);
    // The list order is the draw order. As with sharpen, a value above 0.5 in the deciding draw
    // gives the resting value, here 0, and skips the second draw.
    for (double value : {set.noise, set.clean, set.compress, set.harmonize, set.sampleRatio})
    {
        double const d = u();
        EXPECT_DOUBLE_EQ(value, d > 0.5 ? 0.0 : u());
    }
    std::uint64_t const seedBefore = osc.seed;
    // A copy is needed because set is a reference to the edited harmonics, which the next call
    // changes.
    double const harmonicityBefore = set.harmonicity;
    // A partial amount moves the old value instead of replacing it: at 0.25 harmonicity shifts by
    // at most 0.25 either way, then is clamped to -1..1. The seed is kept, unlike at 1.0.
    osc.RandomizeHarmonicGenerator(0.25);
    EXPECT_DOUBLE_EQ(set.harmonicity,
                     std::clamp(harmonicityBefore + (2.0 * out() / 4294967295.0 - 1.0) * 0.25, -1.0, 1.0));
    EXPECT_EQ(osc.seed, seedBefore);
}

TEST(HarmonicConversion, SineAtHarmonicAndPhase)
{
    MOscillator osc;
    // Normalising would rescale the rendered table, and the comparison with the input period below
    // would no longer hold.
    osc.normalize = 0;
    std::vector<float> period(N);
    for (int n = 0; n < N; ++n)
        period[n] = static_cast<float>(0.25 * std::sin(2 * M_PI * 3 * n / N + 2 * M_PI * 0.2));
    osc.ConvertBufferToHarmonics(period.data(), osc.editedHarmonics.magnitudes, osc.editedHarmonics.phases);
    // The input is the third harmonic, stored at index 2, with amplitude 0.25, whose square root
    // is 0.5. Phases are in turns, so an offset of 2 * pi * 0.2 reads back as 0.2.
    EXPECT_NEAR(osc.editedHarmonics.magnitudes[2], 0.5, 1e-5) << "square root of the amplitude";
    EXPECT_NEAR(osc.editedHarmonics.phases[2], 0.2, 1e-5);
    EXPECT_NEAR(osc.editedHarmonics.magnitudes[0], 0.0, 1e-3);
    EXPECT_EQ(osc.editedHarmonics.phases[0], 0.0f) << "no phase for an absent harmonic";
    EXPECT_EQ(osc.mode, MOscillatorMode::Harmonics);
    EXPECT_EQ(osc.harmonicCount, 256);
    for (int n = 0; n < N; n += 17)
        ASSERT_NEAR(osc.GetTable()[n], period[n], 1e-5) << "rendered back: " << n;

    MOscillator sine;
    sine.normalize = 0;
    sine.ConvertShapeToHarmonics();
    EXPECT_NEAR(sine.editedHarmonics.magnitudes[0], 1.0, 1e-4);
    EXPECT_NEAR(sine.editedHarmonics.phases[0], 0.0, 1e-4);
    EXPECT_LT(sine.editedHarmonics.magnitudes[1], 0.01);
    std::vector<float> const table(sine.GetTable(), sine.GetTable() + N);
    // The first conversion switched the mode to Harmonics, so this second one must leave the table
    // exactly as it was.
    sine.ConvertShapeToHarmonics();
    EXPECT_EQ(std::vector<float>(sine.GetTable(), sine.GetTable() + N), table) << "nothing in Harmonics mode";
}

TEST(CustomSample, LoadAndClear)
{
    MOscillator osc;
    MAudioBuffer empty;
    try
    {
        osc.LoadCustomSample(empty);
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), std::string("The specified sample is empty."));
    }
    // A rejected sample must not be marked as present.
    EXPECT_EQ(osc.settingsNormal.customSamplePresent, 0);
    MAudioBuffer loud;
    loud.Create(1, 44100.0, N, true);
    // One sine period with peak 2 across the table. Its maximum falls a quarter of the way in, at
    // index 2048, where the loaded value is 1 after scaling.
    for (int i = 0; i < N; ++i)
        loud.GetChannel(0)[i] = static_cast<float>(2.0 * std::sin(2 * M_PI * i / N));
    osc.LoadCustomSample(loud);
    EXPECT_EQ(osc.settingsNormal.customSamplePresent, 1);
    EXPECT_NEAR(osc.settingsNormal.customSample[2048], 1.0f, 1e-5) << "scaled to peak 1";
    EXPECT_EQ(osc.changed.load(), 1);
    // Clearing resets the presence flag only, so code that reads the samples has to check the flag
    // first.
    osc.ClearCustomSample();
    EXPECT_EQ(osc.settingsNormal.customSamplePresent, 0);
    EXPECT_NEAR(osc.settingsNormal.customSample[2048], 1.0f, 1e-5) << "the samples stay";
}

TEST(SampleAnalysis, DetectsTheSynthesisedPitch)
{
    MOscillator osc;
    // Nothing has been loaded yet, so the analysis reports this through the status text and the
    // flag rather than by throwing.
    osc.HarmonicGeneratorAnalyzeSample();
    EXPECT_EQ(Text(osc.analysisStatus), std::string("Sample was not loaded or is too short."));
    EXPECT_EQ(osc.sampleAvailable, 0);
    double const rate = 44100.0, f = 220.0;
    int const len = 44100;
    osc.loadedSample.Create(1, rate, len, true);
    for (int i = 0; i < len; ++i)
        osc.loadedSample.GetChannel(0)[i] =
            static_cast<float>(0.6 * std::sin(2 * M_PI * f * i / rate) + 0.3 * std::sin(2 * M_PI * 2 * f * i / rate));
    osc.sampleAveraging = 3.0;
    for (auto mode :
         {MOscillator::MHarmonicDetectionMode::Quick, MOscillator::MHarmonicDetectionMode::AccurateByDetection,
          MOscillator::MHarmonicDetectionMode::AccurateByPitch})
    {
        osc.detectionMode = mode;
        // Resetting the flag makes each detection mode prove its own success instead of inheriting
        // that of the previous pass.
        osc.sampleAvailable = 0;
        osc.HarmonicGeneratorAnalyzeSample();
        ASSERT_EQ(osc.sampleAvailable, 1) << Text(osc.analysisStatus);
        std::string const status = Text(osc.analysisStatus);
        // Searching backwards from position 0 is a starts-with test. Only the first digit of the
        // pitch is fixed, which leaves the modes room to differ slightly around 220 Hz.
        EXPECT_EQ(status.rfind("Sample was analyzed successfully.\nDetected pitch 2", 0), 0u) << status;
        // Amplitudes 0.6 and 0.3 give square roots in the ratio 1 : 0.707.
        EXPECT_GT(osc.sampleMagnitudes[0], 0.9f) << mode;
        EXPECT_NEAR(osc.sampleMagnitudes[1] / osc.sampleMagnitudes[0], std::sqrt(0.5), 0.08) << mode;
        EXPECT_LT(osc.sampleMagnitudes[2], 0.2f) << mode;
        EXPECT_EQ(osc.analysedPeriod.GetLength(), N);
        EXPECT_EQ(osc.mode, MOscillatorMode::Harmonics);
    }
    // This sample has the length that was accepted above but no tone written into it, so the
    // failure comes from pitch detection and carries a different text.
    MOscillator silent;
    silent.loadedSample.Create(1, rate, len, true);
    silent.HarmonicGeneratorAnalyzeSample();
    EXPECT_EQ(Text(silent.analysisStatus), std::string("Unable to detect the sample pitch."));
}

TEST(SampleAnalysis, TextsDoNotFollowACommaLocale)
{
    char const* const previous = std::setlocale(LC_ALL, nullptr);
    // The returned text may be overwritten by the next setlocale call, so it is copied before the
    // locale changes.
    std::string const saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no comma locale installed";
    MOscillator osc;
    double const rate = 48000.0;
    osc.loadedSample.Create(1, rate, 20000, true);
    for (int i = 0; i < 20000; ++i)
        osc.loadedSample.GetChannel(0)[i] = static_cast<float>(std::sin(2 * M_PI * 300.0 * i / rate));
    osc.HarmonicGeneratorAnalyzeSample();
    std::string const status = Text(osc.analysisStatus);
    std::string const name = Text(MOscillator::GetText(5.25));
    // Both texts are produced under the comma locale, which is then restored before any assertion
    // can leave the test. Otherwise later tests would run in it, and std::stod below, which
    // follows the C locale, would stop at the decimal point.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(osc.sampleAvailable, 1) << status;
    std::size_t const at = status.find("Detected pitch ");
    ASSERT_NE(at, std::string::npos) << status;
    // 15 is the length of "Detected pitch ", so the number runs from there to the next space.
    std::string const number = status.substr(at + 15, status.find(' ', at + 15) - at - 15);
    EXPECT_NE(number.find('.'), std::string::npos) << status;
    EXPECT_EQ(number.find(','), std::string::npos) << status;
    EXPECT_NEAR(std::stod(number), 300.0, 3.0) << status;
    // The fraction of the position becomes the share of the second shape: 5.25 gives 25% to
    // Harmonics and the remaining 75% to Sine.
    EXPECT_EQ(name, "75% Sine, 25% Harmonics");
}

// ---- storage -------------------------------------------------------------------

TEST(OscillatorStore, DefaultsWriteOnlyTheStepPreset)
{
    MOscillator osc;
    MXmlItem root("Osc");
    Save(osc, root);
    // Settings at their defaults are left out of the XML, so a loader has to treat a missing
    // attribute as the default.
    EXPECT_EQ(root.GetAttributeCount(), 1);
    EXPECT_EQ(Text(root.GetAttribute(Key("STEPPRESET"), MStringT<60>(""))), "0");
    EXPECT_EQ(root.GetSubItemCount(), 0);
}

TEST(OscillatorStore, HandBuiltElements)
{
    MOscillator osc;
    // A marker value that shows whether loading touches steps beyond the stored count.
    osc.editedNormal.stepValues[5] = 0.125;
    MXmlItem root("Osc");
    root.SetAttribute(Key("Smoothness"), MVariant(3.0));
    MXmlItem* step = root.AddSubItem("Step");
    // With a count of 3 only steps 0 to 2 are read. Item0 gives 0.5, the missing Item1 and Item2
    // fall back to 1.0, and Item5 is ignored although it is present.
    step->SetAttribute(Key("StepItemCount"), MVariant(3));
    step->SetAttribute(Key("Item0"), MVariant(0.5));
    step->SetAttribute(Key("Item5"), MVariant(0.25));
    step->SetAttribute(Key("Types1"), MVariant(50));
    MXmlItem* operations = root.AddSubItem("Operations");
    operations->SetAttribute(Key("Skew"), MVariant(4.0));
    operations->SetAttribute(Key("Halve"), MVariant(-9.0));
    Load(osc, root);
    // Out-of-range input is clamped, not rejected: smoothness 3 and skew 4 become 1, halve -9
    // becomes -1 and step type 50 becomes 36.
    EXPECT_EQ(osc.editedNormal.smoothness, 1.0);
    EXPECT_EQ(osc.settingsNormal.stepCount, 3);
    EXPECT_EQ(osc.editedNormal.stepValues[0], 0.5);
    EXPECT_EQ(osc.editedNormal.stepValues[1], 1.0);
    EXPECT_EQ(osc.editedNormal.stepValues[2], 1.0);
    EXPECT_EQ(osc.editedNormal.stepValues[5], 0.125) << "beyond the count: kept";
    EXPECT_EQ(osc.settingsNormal.stepTypes[1], 36);
    EXPECT_EQ(osc.editedNormal.skew, 1.0);
    EXPECT_EQ(osc.editedNormal.halve, -1.0);
    // Loading also updates the processing copy, not just the edited one.
    EXPECT_EQ(osc.processingNormal.smoothness, 1.0);

    MXmlItem counts("Osc");
    counts.SetAttribute(Key("Mode"), MVariant("Harmonics"));
    MXmlItem* harmonics = counts.AddSubItem("Harmonics");
    harmonics->SetAttribute(Key("Count"), MVariant(1000));
    harmonics->SetAttribute(Key("DetectionMode"), MVariant("Something"));
    MXmlItem steps("Osc");
    steps.AddSubItem("Step")->SetAttribute(Key("StepItemCount"), MVariant(99));
    MOscillator other;
    // These values differ from what loading should produce, so the checks can tell a reset field
    // from an untouched one.
    other.editedNormal.shapePosition = 7.0;
    other.detectionMode = MOscillator::MHarmonicDetectionMode::Quick;
    other.sampleAveraging = 4.0;
    Load(other, counts);
    EXPECT_EQ(other.mode, MOscillatorMode::Harmonics);
    EXPECT_EQ(other.harmonicCount, 256);
    // An unknown detection name falls back to AccurateByPitch instead of keeping Quick, and the
    // missing averaging value returns to 1.0.
    EXPECT_EQ(other.detectionMode, MOscillator::MHarmonicDetectionMode::AccurateByPitch);
    EXPECT_EQ(other.sampleAveraging, 1.0);
    EXPECT_EQ(other.editedNormal.shapePosition, 7.0) << "Normal settings untouched";
    MXmlItem unknown("Osc");
    unknown.SetAttribute(Key("Mode"), MVariant("Sideways"));
    Load(other, unknown);
    // An unknown mode name selects Normal, even though the oscillator was in Harmonics mode
    // before.
    EXPECT_EQ(other.mode, MOscillatorMode::Normal);
    Load(other, steps);
    // A stored count of 99 is limited to 32.
    EXPECT_EQ(other.settingsNormal.stepCount, 32);
}

TEST(OscillatorStore, CustomSamples)
{
    std::vector<float> raw(N);
    for (int i = 0; i < N; ++i)
        raw[i] = static_cast<float>(std::sin(2 * M_PI * 5 * i / N) * 0.5);
    MXmlItem root("Osc");
    MXmlItem* sample = root.AddSubItem("CustomSample");
    sample->SetAttribute(Key("Depth"), MVariant(1.0));
    // Without a flac attribute the value is taken as raw floats: 32768 bytes are 8192 samples of 4
    // bytes, one full table.
    sample->SetValue(raw.data(), 32768, 0);
    MOscillator osc;
    Load(osc, root);
    EXPECT_EQ(osc.settingsNormal.customSamplePresent, 1);
    EXPECT_EQ(std::memcmp(osc.settingsNormal.customSample.begin(), raw.data(), 32768), 0);
    EXPECT_EQ(osc.processingNormal.customSampleDepth, 1.0);
    // Five periods fill the table, so the first peak lies a twentieth of the way in. The raw value
    // there is about 0.5, which normalising lifts to 1.
    EXPECT_NEAR(osc.GetTable()[N / 20], 1.0f, 1e-3) << "rendered from the sample, normalised";

    // Saved as FLAC and read back (16-bit FLAC: within its step).
    MXmlItem saved("Osc");
    Save(osc, saved);
    MXmlItem* flac = saved.GetExistingSubItem("CustomSample");
    ASSERT_NE(flac, nullptr);
    EXPECT_EQ(Text(flac->GetAttribute(Key("flac"), MStringT<60>(""))), "1");
    MOscillator back;
    Load(back, saved);
    // One 16-bit step is 1/32768, about 0.00003, so the tolerance of 0.0001 covers the rounding.
    for (int i = 0; i < N; i += 7)
        ASSERT_NEAR(back.settingsNormal.customSample[i], raw[i], 1e-4) << i;

    // A FLAC of another length loads silence.
    MAudioBuffer shortBuffer;
    shortBuffer.Create(1, 48000.0, 4096, true);
    for (int i = 0; i < 4096; ++i)
        shortBuffer.GetChannel(0)[i] = 0.5f;
    MMemoryStream stream;
    shortBuffer.SaveFLAC(stream);
    // The element keeps its flac attribute and only its data is replaced. Since back already holds
    // a good sample, the zeros below show that loading overwrote it, while the sample still counts
    // as present.
    flac->SetValue(stream.GetData(), stream.GetSize(), 0);
    Load(back, saved);
    EXPECT_EQ(back.settingsNormal.customSamplePresent, 1);
    for (int i = 0; i < N; i += 97)
        ASSERT_EQ(back.settingsNormal.customSample[i], 0.0f) << i;
    // Without the element: absent, depth 0.
    MXmlItem none("Osc");
    Load(back, none);
    EXPECT_EQ(back.settingsNormal.customSamplePresent, 0);
    EXPECT_EQ(back.editedNormal.customSampleDepth, 0.0);
}

TEST(OscillatorStore, SaveLoadSaveGivesTheSameBytes)
{
    auto normal = [](MOscillator& o)
    {
        o.normalize = 0;
        o.editedNormal.shapePosition = 7.25;
        o.editedNormal.stepDepth = 0.5;
        o.editedNormal.stepValues[2] = 0.3;
        o.settingsNormal.stepTypes[1] = 7;
        o.editedNormal.phase = 0.1;
        o.editedNormal.harmonicLevels[3] = 0.4;
        o.editedNormal.postEnable = 1;
        o.settingsNormal.transformEnable = 1;
        o.settingsNormal.transform.AddEnvelopePoints(0.2, 0.9);
        o.settingsNormal.customShape.items.Point(1).y = 0.5;
    };
    auto harmonics = [](MOscillator& o)
    {
        o.mode = MOscillatorMode::Harmonics;
        o.harmonicCount = 12;
        o.editedHarmonics.magnitudes[4] = 0.7f;
        o.editedHarmonics.phases[4] = 0.2f;
        o.editedHarmonics.noise = 0.3;
        // This seed needs more than 32 bits, so a store that shortened it would lose the upper
        // part.
        o.seed = 0x123456789ULL;
        o.detectionMode = MOscillator::MHarmonicDetectionMode::Quick;
        o.sampleAvailable = 1;
        o.sampleMagnitudes[1] = 0.5f;
    };
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two lambdas have different types and the list could not be formed.
    for (auto setUp : {+normal, +harmonics})
    {
        MOscillator osc;
        setUp(osc);
        MXmlItem first("Osc");
        Save(osc, first);
        MOscillator copy;
        Load(copy, first);
        MXmlItem second("Osc");
        Save(copy, second);
        EXPECT_EQ(Saved(first), Saved(second));
        // Loading stored settings must not mark the oscillator as changed.
        EXPECT_EQ(copy.changed.load(), 0);
        std::vector<float> a(osc.GetTable(), osc.GetTable() + N);
        // The fields of osc were set directly, so its table has to be rebuilt from the edited
        // settings before the comparison. The copy gets no such call, which shows that loading
        // alone rendered its table.
        osc.InitializeByEdited();
        osc.Initialize();
        EXPECT_EQ(std::vector<float>(osc.GetTable(), osc.GetTable() + N),
                  std::vector<float>(copy.GetTable(), copy.GetTable() + N))
            << "the loaded table reflects the settings";
    }
}
} // namespace

} // namespace MOscillatorStoreTestFile
