/*
 * Checks parameters that hold a level or a frequency: scaling by a factor, the start and step a
 * block of samples ramps with, the ranges they are made with, and the logarithm a frequency is
 * stored as. A ramp runs from the previous value to the processing value, and ProcessGainParameter
 * then moves the previous value on, so the order of blocks matters. Between prepares those two
 * values for most ramp tests. Decibel, linear and square-scale kinds go through the same calls and
 * differ in how a value becomes a gain.
 */
#include "parameters/MParameterGain.h"

#include "kernel/text/MStringTestSupport.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterRMS.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueMinOff.h"
#include "values/MValuePitch.h"
#include "values/MValueScaleLog.h"
#include "values/MValueScalePower.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <limits>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterGainTestFile
{

namespace
{

using Gain = MParameterGainT<MValueGain>;
using Volume = MParameterVolumeT<MValueVolume>;
using VolumeSqr = MParameterVolumeSqrT<MValueVolumeSqr>;
using LogFrequency = MParameterFrequency_StoreLogT<MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>>>;

// 10^(dB / 20), the closed form of a decibel gain.
double Linear(double dB)
{
    // -6 dB gives about 0.501, 0 dB gives exactly 1.
    return std::pow(10.0, dB / 20.0);
}

// Sets the values a block ramps between.
template <class P>
void Between(P& parameter, double previous, double processing)
{
    // The order matters: InitializeByEdited copies the edited value to both the previous and the
    // processing value, so the processing value has to be set last or it would be overwritten. The
    // edited value stays at previous.
    parameter.value.SetValue(previous);
    parameter.InitializeByEdited();
    // SetParameterProcessing takes a ratio, not a value, hence the conversion.
    parameter.SetParameterProcessing(parameter.value.ValueToRatio(processing));
}

} // namespace

// On a decibel scale a factor adds 20 * log10(factor): -6 dB times 2 gives about 0.02 dB. The
// result is limited to -24..24 dB, so 23 dB times 2 stops at 24, and a factor of 0, whose
// logarithm is minus infinity, ends at -24.
TEST(ParameterGain, SetGainScalesTheLevelWithinTheRange)
{
    struct Case
    {
        double start;
        double factor;
        double expected;
    } const cases[] = {
        {-6.0, 2.0, -6.0 + 20 * std::log10(2.0)},
        {23.0, 2.0, 24.0},
        {0.0, 0.0, -24.0},
        {0.0, 1e-6, -24.0},
        {3.0, 1.0, 3.0},
    };
    for (Case const& c : cases)
    {
        Gain gain;
        gain.SetD(nullptr, "Gain", "", "");
        gain.value.SetValue(c.start);
        gain.InitializeByEdited();
        // True means the factor was applied, not that the level moved: a factor of 1 also answers
        // true.
        EXPECT_TRUE(gain.SetGain(c.factor));
        EXPECT_NEAR(gain.GetEditedValue(), c.expected, 1e-12) << c.start << " x" << c.factor;
        EXPECT_EQ(gain.GetProcessingValue(), gain.GetEditedValue());
        EXPECT_EQ(gain.GetPreviousValue(), c.start) << "the next block ramps from the old gain";
    }

    // A linear volume is multiplied directly and limited to 1: 0.25 * 2 = 0.5, then 0.5 * 8 = 4
    // becomes 1.
    Volume volume;
    volume.SetD(nullptr, "Volume", "", "");
    volume.value.SetValue(0.25);
    EXPECT_TRUE(volume.SetGain(2.0));
    EXPECT_EQ(volume.GetEditedValue(), 0.5);
    EXPECT_TRUE(volume.SetGain(8.0));
    EXPECT_EQ(volume.GetEditedValue(), 1.0);

    // On the square scale a value of 0.5 plays as a gain of 0.25, so a factor of 4 brings the gain
    // to 1, which is the value 1.
    VolumeSqr root;
    root.SetD(nullptr, "Volume", "", "");
    root.value.SetValue(0.5);
    EXPECT_TRUE(root.SetGain(4.0));
    EXPECT_EQ(root.GetEditedValue(), 1.0);
    EXPECT_FALSE(root.SetGain(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(root.GetProcessingValue(), 1.0) << "a factor that is no number changes nothing";

    MParameterDoubleT<MValueGain> plain;
    EXPECT_FALSE(plain.SetGain(2.0)) << "a plain continuous parameter is no level";
}

TEST(ParameterGain, BlockGainRampsLinearlyFromThePreviousToTheProcessingGain)
{
    Gain gain;
    gain.SetD(nullptr, "Gain", "", "");
    Between(gain, 0.0, -6.0);
    double start = 0, step = 0;
    // The result tells whether the block ramps. The step is the change of the linear gain per
    // sample, so the decibels themselves do not move evenly within the block.
    EXPECT_TRUE(gain.ProcessGainParameter(100, start, step, 1.0));
    EXPECT_NEAR(start, 1.0, 1e-15);
    EXPECT_NEAR(step, (Linear(-6.0) - 1.0) / 100, 1e-15);
    EXPECT_NEAR(gain.GetPreviousValue(), -6.0, 1e-12);
    // The first call moved the previous value to -6 dB, so the same call now holds that gain with
    // a step of 0.
    EXPECT_FALSE(gain.ProcessGainParameter(100, start, step, 1.0));
    EXPECT_NEAR(start, Linear(-6.0), 1e-12);
    EXPECT_EQ(step, 0.0);

    // First row: the gain goes from 0.5 * 2 = 1 to 1.0 * 2 = 2 in 4 samples, a step of 0.25.
    // Second row: a difference of 1e-11 is too small to ramp, and the block holds the processing
    // value, not the previous one; the tolerance of 1e-12 tells the two apart.
    struct Case
    {
        double previous;
        double processing;
        double factor;
        bool ramps;
        double start;
        double step;
    } const volumes[] = {
        {0.5, 1.0, 2.0, true, 1.0, 0.25},
        {0.5, 0.5 + 1e-11, 2.0, false, 1.0 + 2e-11, 0.0},
        {0.25, 0.25, 1.0, false, 0.25, 0.0},
    };
    for (Case const& c : volumes)
    {
        Volume volume;
        volume.SetD(nullptr, "Volume", "", "");
        Between(volume, c.previous, c.processing);
        EXPECT_EQ(volume.ProcessGainParameter(4, start, step, c.factor), c.ramps) << c.previous << " " << c.processing;
        EXPECT_NEAR(start, c.start, 1e-12);
        EXPECT_NEAR(step, c.step, 1e-12);
    }

    VolumeSqr root;
    root.SetD(nullptr, "Volume", "", "");
    // Values 0.5 and 1 are gains 0.25 and 1, so the step is 0.75 / 4 = 0.1875. The ramp is even in
    // the gain, not in the value.
    Between(root, 0.5, 1.0);
    EXPECT_TRUE(root.ProcessGainParameter(4, start, step, 1.0));
    EXPECT_EQ(start, 0.25);
    EXPECT_EQ(step, 0.1875);
    EXPECT_FALSE(root.ProcessGainParameter(4, start, step, 1.0));
    EXPECT_EQ(start, 1.0);
}

TEST(ParameterGain, MeterAndGainKindsStartWithTheirDefaults)
{
    // No SetD here: the range comes from construction alone. The origin 0.5 is where 0 dB lies
    // between -24 and 24.
    MParameterGainT<MValueGainCO> gain;
    EXPECT_EQ(gain.value.GetMinimum(), -24.0);
    EXPECT_EQ(gain.value.GetMaximum(), 24.0);
    EXPECT_EQ(gain.value.GetOriginPosition(), 0.5);
    EXPECT_EQ(gain.GetValueVisualised(), MParameterWithGUI::NoVisualisedValue);

    VolumeSqr root;
    EXPECT_EQ(root.value.GetMinimum(), 0.0);
    EXPECT_EQ(root.value.GetMaximum(), 1.0);
    EXPECT_EQ(root.value.GetDefault(), 1.0);
    EXPECT_EQ(root.GetEditedValue(), 1.0);
    EXPECT_EQ(root.GetProcessingValue(), 1.0);
    EXPECT_DOUBLE_EQ(root.value.GetInc(), 2.5e-4);
    EXPECT_DOUBLE_EQ(root.value.GetMaxInc(), 0.0025);
    double start = 0, step = 0;
    // Previous and processing values both start at the default 1, so there is nothing to ramp
    // between.
    EXPECT_FALSE(root.ProcessGainParameter(64, start, step, 1.0)) << "a new volume does not ramp";
    EXPECT_EQ(start, 1.0);

    MParameterDoubleT<MValuePitch, double> pitch;
    EXPECT_EQ(pitch.value.GetMinimum(), -12.0);
    EXPECT_EQ(pitch.value.GetMaximum(), 12.0);
    EXPECT_EQ(pitch.GetValueVisualised(), MParameterWithGUI::NoVisualisedValue);
}

TEST(ParameterGain, DecibelRampOverABlockThenHeld)
{
    struct Case
    {
        int samples;
        double to;
        bool ramps;
        double start;
        double step;
        double previousAfter;
    } const blocks[] = {
        // 0 dB to -6.0206 dB over 100 samples, then the same value again.
        {100, -6.0206, true, 1.0, (Linear(-6.0206) - 1.0) / 100, -6.0206},
        {100, -6.0206, false, Linear(-6.0206), 0.0, -6.0206},
    };
    // One parameter serves both blocks, because the second expects the previous value the first
    // has left behind.
    MParameterGainT<MValueGainCO> gain;
    gain.SetD(nullptr, "Gain", "", "");
    Between(gain, 0.0, 0.0);
    for (Case const& c : blocks)
    {
        gain.SetParameterProcessing(gain.value.ValueToRatio(c.to));
        double start = 0, step = 0;
        EXPECT_EQ(gain.ProcessGainParameter(c.samples, start, step, 1.0), c.ramps);
        EXPECT_NEAR(start, c.start, 1e-12);
        EXPECT_NEAR(step, c.step, 1e-12);
        EXPECT_NEAR(gain.GetPreviousValue(), c.previousAfter, 1e-12);
    }
    // Ties the computed expectations to round numbers: -6.0206 dB is close to half, so 100 samples
    // fall by about 0.005 each.
    EXPECT_NEAR((Linear(-6.0206) - 1.0) / 100, -0.005, 1e-6);
    EXPECT_NEAR(Linear(-6.0206), 0.5, 1e-5);

    VolumeSqr root;
    root.SetD(nullptr, "Volume", "", "");
    Between(root, 0.5, 0.5);
    double start = 0, step = 0;
    EXPECT_FALSE(root.ProcessGainParameter(16, start, step, 1.0));
    EXPECT_EQ(start, 0.25) << "a square-scale volume of 0.5 is a gain of 0.25";
}

TEST(ParameterGain, EveryBlockGainIsTheExponentialOfItsDecibels)
{
    // Blocks that hold, ramp, come back to a level met before, cross zero
    // of either sign and flush: each start and step is, to the bit, the one
    // computed from std::exp of the decibels the block ramps between.
    double const levels[] = {0.0, 0.0, -6.0, -6.0, -0.0, 0.0, -6.0, 3.5, -6.0, -6.0, 12.0, 12.0, 0.0};
    MParameterGainT<MValueGainCO> gain;
    gain.SetD(nullptr, "Gain", "", "");
    Between(gain, 0.0, 0.0);
    // Uses std::exp rather than Linear's std::pow, because the comparisons below are exact and the
    // two may round differently.
    auto const linear = [](double dB)
    {
        return std::exp(dB * 0.11512925464970228);
    };
    int block = 0;
    for (double to : levels)
    {
        // Each level is met twice: by a block of 32 samples, which ramps or holds, and then by an
        // empty one, which must leave the state for the next level as it was.
        for (int samples : {32, 0})
        {
            // Read before ProcessGainParameter, which overwrites the previous value when it ramps.
            double const from = gain.GetPreviousValue();
            gain.SetParameterProcessing(gain.value.ValueToRatio(to));
            // Read back instead of using the level itself, since the trip through the ratio may
            // round.
            double const processing = gain.GetProcessingValue();
            double start = 0.0, step = 0.0;
            bool const ramps = gain.ProcessGainParameter(samples, start, step, 0.5);
            // An empty block and a ramp both start at the previous value; only a block that holds
            // starts at the processing value.
            double const first = samples < 1 || ramps ? from : processing;
            EXPECT_EQ(start, linear(first) * 0.5) << "block " << block << " to " << to;
            // The division is reached only when the block ramps, so a sample count of 0 never
            // divides.
            EXPECT_EQ(step, ramps ? (linear(processing) * 0.5 - start) / samples : 0.0) << "block " << block;
            ++block;
        }
    }
}

TEST(ParameterGain, BlockOfNoSamplesHoldsThePreviousGain)
{
    // A flush hands the parameters a block of no samples: no division by
    // zero, no step, and the ramp to the new value waits for the next block.
    MParameterGainT<MValueGainCO> gain;
    gain.SetD(nullptr, "Gain", "", "");
    Between(gain, 0.0, -6.0);
    for (int samples : {0, -1})
    {
        // Starts at -1, so an output left unwritten would fail the checks.
        double start = -1, step = -1;
        EXPECT_FALSE(gain.ProcessGainParameter(samples, start, step, 2.0));
        EXPECT_NEAR(start, 2.0, 1e-15);
        EXPECT_EQ(step, 0.0);
        // Keeping 0 dB here is what lets the next real block make the whole ramp to -6 dB instead
        // of jumping there.
        EXPECT_EQ(gain.GetPreviousValue(), 0.0);
    }
    double start = 0, step = 0;
    EXPECT_TRUE(gain.ProcessGainParameter(10, start, step, 1.0));
    EXPECT_NEAR(step, (Linear(-6.0) - 1.0) / 10, 1e-15);

    VolumeSqr root;
    root.SetD(nullptr, "Volume", "", "");
    Between(root, 0.5, 1.0);
    EXPECT_FALSE(root.ProcessGainParameter(0, start, step, 1.0));
    EXPECT_EQ(start, 0.25);
    EXPECT_EQ(step, 0.0);
    EXPECT_TRUE(std::isfinite(step));
}

// The power scale and the "Off" end put the gain on 0..1 instead of -24..24, yet the origin stays
// at 0.5, as it does for the plain gain below.
TEST(ParameterGain, QuarticGainWithOffEndComesOnTheUnitRangeFromTheMiddle)
{
    MParameterGainT<MValueMaxOffT<MValueScalePowerT<MValueGainCO, 4>>> gain;
    EXPECT_EQ(gain.value.GetMinimum(), 0.0);
    EXPECT_EQ(gain.value.GetMaximum(), 1.0);
    EXPECT_EQ(gain.value.GetOriginPosition(), 0.5);
    EXPECT_EQ(Text(gain.value.GetRatioText(1.0)), "Off");
    MParameterGainT<MValueGainCO> centred;
    EXPECT_EQ(centred.value.GetMinimum(), -24.0);
    EXPECT_EQ(centred.value.GetOriginPosition(), 0.5);
}

TEST(ParameterFrequency, ALoadedLogarithmSavesBackUnchanged)
{
    // 10^2.5 in double precision has the logarithm 2.5000000000000004: without
    // the match every save-load cycle moved the stored number.
    LogFrequency frequency;
    // All the stored numbers lie between the logarithms of 20 and 20000, about 1.301 and 4.301, so
    // limiting to the range plays no part and each should return exactly.
    std::vector<double> stored = {2.5, 1.8, 3.2, 3.5, 2.0, 4.0, 1.4, 4.3};
    for (int i = 0; i < 2000; ++i)
        stored.push_back(1.31 + 2.98 * i / 1999.0);
    int matched = 0;
    for (double s : stored)
    {
        double const f = frequency.TransformFromStore(s);
        EXPECT_NEAR(f, std::pow(10.0, s), 1e-12 * f) << s;
        if (frequency.TransformToStore(f) == s)
            ++matched;
        // A second cycle never moves.
        double const again = frequency.TransformToStore(f);
        // Starts from a number that has already been through one cycle, so it checks stability
        // even where the first cycle did not match.
        EXPECT_EQ(frequency.TransformToStore(frequency.TransformFromStore(again)), again) << s;
    }
    EXPECT_EQ(matched, static_cast<int>(stored.size()));
}

// Stored 3 loads as 1000 Hz. Stored 5 would be 100000 Hz and stops at 20000, and stored 0 would be
// 1 Hz and stops at 20. A result very near an end becomes the end: 19999.99995 Hz loads as 20000.
TEST(ParameterFrequency, StoresTheDecimalLogarithmAndSnapsTheRangeEnds)
{
    LogFrequency frequency;
    struct Case
    {
        double stored;
        double loaded;
    } const cases[] = {
        {std::log10(20.0) + 1e-12, 20.0},
        {std::log10(19999.99995), 20000.0},
        {3.0, 1000.0},
        {5.0, 20000.0},
        {0.0, 20.0},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(frequency.TransformFromStore(c.stored), c.loaded, 1e-9) << c.stored;
    EXPECT_EQ(frequency.TransformFromStore(std::log10(20.0) + 1e-12), 20.0) << "exactly the end";

    // The default differs from both the 1000 Hz saved and the 20 Hz set before loading, so a
    // default left in place could not pass for a loaded value.
    frequency.value.SetDefaultValue(440.0);
    frequency.SetD(nullptr, "Frequency", "Freq", "");
    frequency.value.SetValue(1000.0);
    MXmlItem element("S");
    MXmlStore saving(element, true);
    frequency.Store(saving, 0);
    // The key is "#" and the identifier "Freq", not the name. This lookup must come before
    // GetAttribute, which takes no name and reads the attribute just found.
    ASSERT_TRUE(element.HasAttribute(MStringAndHashT<24>(MStringT<60>("#Freq"))));
    EXPECT_NEAR(element.GetAttribute().GetDouble(), 3.0, 1e-15);
    // Moves the value away from 1000 Hz, so only a working load can bring it back.
    frequency.value.SetValue(20.0);
    MXmlStore loading(element, false);
    loading.SetMode(MXmlStore::ModeNewParameterIDs);
    frequency.Store(loading, 0);
    EXPECT_NEAR(frequency.GetEditedValue(), 1000.0, 1e-9);
}

TEST(ParameterRMS, MinimumEndReadsPeak)
{
    MParameterRMS_2 window;
    window.SetD(nullptr, "RMS", "", "");
    EXPECT_EQ(Text(window.GetParameterValueTextFrom01(0.0)), "Peak");
    EXPECT_EQ(window.value.GetMinimum(), 0.0);
    EXPECT_EQ(window.value.GetMaximum(), 1.0);
    // The text is checked by both routes: above from a ratio of 0, here from the value 0 itself.
    window.value.SetValue(0.0);
    EXPECT_EQ(Text(window.GetParameterValueText()), "Peak");
    EXPECT_NE(Text(window.GetParameterValueTextFrom01(0.5)), "Peak");
}

} // namespace MParameterGainTestFile
