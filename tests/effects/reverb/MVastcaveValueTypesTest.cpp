/*
 * Checks the value types behind the reverb's parameters: the scales between a 0 to 1 ratio and a
 * value, the texts in both directions, gain ramps, and XML storage. Most tests build a fresh
 * module and work on its right delay, predelay or an early generator, so no state passes from one
 * test to the next. The gate range has no module here and is a bare parameter that a helper
 * configures first. Expected numbers are worked out by hand from the scale's power curve, and
 * exact comparisons are kept for limits, texts and values that must come back unchanged.
 */
#include "VastcaveTestSupport.h"

#include <cmath>
#include <memory>

#include "kernel/xml/XmlTestSupport.h"
#include "values/MValueRatio.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

using GateRange = MParameterGainT<MValueScalePowerT<MValueGainCO, 4>>;

// Prepares a bare gain parameter running from 1 to 96. The limits come first and are announced
// through OnRangeChanged before the default and the value are set against them. InitializeByEdited
// comes last, so the processing side starts from the edited value; the ramp checks rely on that
// starting point.
void Range(GateRange& range, double value)
{
    range.value.SetMinimum(1.0);
    range.value.SetMaximum(96.0);
    range.value.OnRangeChanged();
    range.value.SetDefaultValue(96.0);
    range.value.SetValue(value);
    range.SetD(nullptr, "Range", "DGateRange", "");
    range.InitializeByEdited();
}

} // namespace

// The scale is symmetric about ratio 0.5: the distance from the centre, doubled, is raised to the
// fourth power and multiplied by 0.1 s, keeping its sign. For 0.9 that is 0.8^4 * 0.1 = 0.04096 s,
// shown as 41 ms; 0.1 gives the same with a minus.
TEST(VastcaveValueTypes, RightDelayTextsOnTheSymmetricFourthPowerScale)
{
    VastcaveModule module;
    MVastcaveRightDelay& delay = module.plugin.rightDelay;
    struct
    {
        double ratio;
        double seconds;
        char const* text;
    } const cases[] = {{0.5, 0.0, "0 ms"},     {0.9, 0.04096, "41 ms"}, {0.1, -0.04096, "-41 ms"},
                       {0.0, -0.1, "-100 ms"}, {1.0, 0.1, "100 ms"},    {0.8, 0.01296, "13 ms"}};
    for (auto const& c : cases)
    {
        EXPECT_NEAR(delay.value.RatioToValue(c.ratio), c.seconds, 1e-15) << c.ratio;
        EXPECT_EQ(Utf8(delay.GetParameterValueTextFrom01(c.ratio)), c.text) << c.ratio;
    }
    // Well below a millisecond the text changes from whole milliseconds to three decimals, where
    // rounding would otherwise show 0.
    SetValue(delay, 0.00005);
    EXPECT_EQ(Utf8(delay.GetParameterValueText()), "0.050 ms");
}

TEST(VastcaveValueTypes, TypedTimesAreMillisecondsAndNaNChangesNothing)
{
    VastcaveModule module;
    MVastcaveRightDelay& delay = module.plugin.rightDelay;
    // The typed unit does not scale the number: "5 s" still means 5 ms. A comma is accepted as the
    // decimal separator.
    EXPECT_NEAR(delay.value.RatioToValue(delay.ParseParameterValueText("5 s")), 0.005, 1e-15);
    EXPECT_NEAR(delay.value.RatioToValue(delay.ParseParameterValueText("-12,5")), -0.0125, 1e-15);
    // A value away from the default of 0 makes "unchanged" distinguishable from "reset". Parsing
    // NaN hands back the current ratio and SetText_ reports false, whereas infinity is limited to
    // the top ratio, 1.
    SetValue(delay, 0.02);
    double const ratio = delay.GetParameterEdited();
    EXPECT_EQ(delay.ParseParameterValueText("nan"), ratio);
    EXPECT_FALSE(delay.value.SetText_("NaN ms"));
    EXPECT_EQ(delay.GetEditedValue(), 0.02);
    EXPECT_EQ(delay.value.ParseRatioText("Infinity"), 1.0);
}

TEST(VastcaveValueTypes, ScalesInvertAndTheirArrayFormsAgree)
{
    VastcaveModule module;
    MValue const* scales[] = {&module.plugin.rightDelay.value, &module.plugin.predelay.value};
    GateRange range;
    Range(range, 96.0);
    MValueScaleSqrT<MValueRatioT<20>> const ratio(MValueRatioT<20>::Storage(8.0), 1.0, 20.0);
    // Holds the symmetric, fourth-power and square-root scales behind the common base, so the same
    // round trip and array checks run on each.
    MValue const* all[] = {scales[0], scales[1], &range.value, &ratio};
    for (MValue const* scale : all)
    {
        double ratios[11];
        float floats[11];
        for (int i = 0; i <= 10; ++i)
        {
            double const r = i / 10.0;
            EXPECT_NEAR(scale->ConvertRatio(scale->ConvertRatioBack(r)), r, 1e-12);
            ratios[i] = r;
            floats[i] = static_cast<float>(r);
        }
        scale->ConvertRatioBackArray(ratios, 11);
        scale->ConvertRatioBackArray(floats, 11);
        for (int i = 0; i <= 10; ++i)
        {
            EXPECT_DOUBLE_EQ(ratios[i], scale->ConvertRatioBack(i / 10.0));
            // The reference also starts from the ratio rounded to float, since 0.1 as a float
            // differs slightly from 0.1 as a double. The comparison then measures the conversion
            // and not the input's rounding.
            EXPECT_FLOAT_EQ(floats[i], static_cast<float>(scale->ConvertRatioBack(static_cast<float>(i / 10.0))));
        }
        // A count of zero must leave the buffer alone.
        float untouched = 0.3f;
        scale->ConvertRatioBackArray(&untouched, 0);
        EXPECT_EQ(untouched, 0.3f);
    }
}

// A step is taken in ratio, not in seconds: 0.04096 s sits at ratio 0.9, and one step leads to
// 0.90025. At either end of the range Increase returns false, and at the top the value is checked
// to stay exactly 0.1.
TEST(VastcaveValueTypes, SteppingMovesOneFourThousandthOfTheTravel)
{
    VastcaveModule module;
    MValueScalePower11T<MValueTimeMS, 4>& value = module.plugin.rightDelay.value;
    value.SetValue(0.04096);
    double const before = value.GetRatio();
    EXPECT_TRUE(value.Increase(1));
    EXPECT_NEAR(value.GetRatio() - before, 0.00025, 1e-12);
    value.SetValue(0.1);
    EXPECT_FALSE(value.Increase(3));
    EXPECT_EQ(value.GetValue(), 0.1);
    value.SetValue(-0.1);
    EXPECT_FALSE(value.Increase(-1));
}

TEST(VastcaveValueTypes, GateRangeGainOnTheFourthPowerScale)
{
    GateRange range;
    Range(range, 96.0);
    // The curve starts at the minimum: 1 + 95 * 0.5^4 = 6.9375.
    EXPECT_NEAR(range.value.RatioToValue(0.5), 6.9375, 1e-12);
    EXPECT_EQ(range.value.RatioToValue(1.0), 96.0);
    EXPECT_EQ(Utf8(range.GetParameterValueTextFrom01(1.0)), "+96.00 dB");

    // Doubling the gain adds about 6.02 dB, so 90 would become 96.02 and is held at 96. Halving
    // from 1 would give -5.02 and is held at 1. SetGain returns true in both cases.
    Range(range, 90.0);
    EXPECT_TRUE(range.SetGain(2.0));
    EXPECT_EQ(range.GetEditedValue(), 96.0);
    EXPECT_EQ(range.GetProcessingValue(), 96.0);
    Range(range, 1.0);
    EXPECT_TRUE(range.SetGain(0.5));
    EXPECT_EQ(range.GetEditedValue(), 1.0);

    Range(range, 10.0);
    double gain = 0.0;
    double step = 1.0;
    // With no change pending the call returns false, overwrites the step with 0 and yields
    // 10^(10/20) * 0.5, about 1.581.
    EXPECT_FALSE(range.ProcessGainParameter(64, gain, step, 0.5));
    EXPECT_NEAR(gain, 0.5 * std::pow(10.0, 0.5), 1e-12);
    EXPECT_EQ(step, 0.0);
    // Moving only the processing value to 16 dB makes the next block ramp linearly from 3.162 to
    // 6.310, a step of about 0.049 over 64 samples. The start is free of the earlier 0.5 factor,
    // which applies per call. The block after that is steady again.
    range.SetParameterProcessing(range.value.ValueToRatio(16.0));
    EXPECT_TRUE(range.ProcessGainParameter(64, gain, step, 1.0));
    EXPECT_NEAR(gain, std::pow(10.0, 0.5), 1e-12);
    EXPECT_NEAR(gain + 64 * step, std::pow(10.0, 0.8), 1e-9);
    EXPECT_FALSE(range.ProcessGainParameter(64, gain, step, 1.0));
    EXPECT_NEAR(gain, std::pow(10.0, 0.8), 1e-9);
}

// Storage as every continuous parameter: "#" + identifier with the new-ID
// mark, "parameter" + identifier without, nothing at the default, and no
// modulation child left when the processor writes nothing.
TEST(VastcaveValueTypes, StorageOfTheRightDelay)
{
    VastcaveModule module;
    MVastcaveRightDelay& delay = module.plugin.rightDelay;
    MModulationManager manager;
    delay.EnableModulation(manager);

    MXmlItem atDefault("S");
    {
        MXmlStore store(atDefault, true);
        store.StoreNewParameterIDs();
        delay.Store(store, 0);
    }
    EXPECT_EQ(XmlTest::Dump(atDefault), "S[#=1]");

    SetValue(delay, 0.05);
    MXmlItem saved("S");
    {
        MXmlStore store(saved, true);
        store.StoreNewParameterIDs();
        delay.Store(store, 0);
    }
    EXPECT_EQ(XmlTest::Dump(saved), "S[#=1,#RightDelay=0.05]");

    // The old name is read from an item without the new-ID mark, and the result reaches both the
    // edited and the processing value.
    MXmlItem old("S");
    old.SetAttribute(MStringAndHashT<24>(MStringT<60>("parameterRightDelay")), MVariant(-0.02));
    {
        MXmlStore store(old, false);
        delay.Store(store, 0);
    }
    EXPECT_EQ(delay.GetEditedValue(), -0.02);
    EXPECT_EQ(delay.GetProcessingValue(), -0.02);

    // The delay still holds -0.02 here, so ending at 0 proves that a missing attribute restores
    // the default. Reading leaves the item untouched.
    MXmlItem missing("S");
    {
        MXmlStore store(missing, false);
        delay.Store(store, 0);
    }
    EXPECT_EQ(delay.GetEditedValue(), 0.0);
    EXPECT_EQ(XmlTest::Dump(missing), "S");
}

TEST(VastcaveValueTypes, CrossfadesOfTheGenerators)
{
    VastcaveModule module;
    MVastcaveEarlyGenerator& generator = module.plugin.early[1];
    EXPECT_EQ(Utf8(generator.input.GetParameterValueText()), "0% prev, 100% dry");
    EXPECT_EQ(Utf8(generator.output.GetParameterValueText()), "100% out, 100% prev");
    EXPECT_NEAR(generator.input.value.RatioToValue(generator.input.ParseParameterValueText("150")), 1.5, 1e-12);
    // Above 1 the output crossfade keeps "out" at 100% and lowers "prev": 1.5 leaves 50%.
    generator.output.value.SetText_("150");
    EXPECT_EQ(Utf8(generator.output.GetParameterValueText()), "100% out, 50% prev");
}
