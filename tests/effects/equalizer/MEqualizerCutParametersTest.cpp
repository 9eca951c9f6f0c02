// The dynamic equalizer's low-pass frequency parameter: log10 Hz with "Off"
// at 20 kHz, its texts, parsing and its storage through the plug-in's
// parameter store, where the stored number is the logarithm itself, the
// default is left out and the modulation travels in "MOD#" + identifier.

#include "equalizer/MEqualizerCutParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "EqualizerXmlSupport.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "kernel/xml/XmlTestSupport.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"
#include "plugin/parameters/ParameterTestSupport.h"
#include "runtime/MModule.h"

namespace
{
constexpr double Low = 1.3010299956639813; // log10 20
constexpr double High = 4.301029995663981; // log10 20000

class LowPassParameter : public ParameterTest
{
protected:
    void SetUp() override
    {
        ParameterTest::SetUp();
        eq.Create(module, 2, 0);
        eq.ActivateLP(&plugin, MStringT<60>(""));
    }
    // Both pointers are dereferenced unchecked, so this is for use after SetUp has created the
    // equalizer and activated its low-pass.
    MEqualizerCutParameters::LowPassFrequency& Frequency() { return *eq.GetCutParameters()->lowPassFrequency; }
    std::string Save()
    {
        MXmlItem saved("S");
        {
            MXmlStore store(saved, true);
            plugin.Store(store);
        }
        // The dump shows the number rounded, so the full double is kept aside in stored for an
        // exact comparison. When the key was left out, stored keeps its value from an earlier
        // save.
        if (EqualizerXml::Has(saved, "#Low-pass"))
            stored = EqualizerXml::Attribute(saved, "#Low-pass").GetDouble();
        return XmlTest::Dump(saved);
    }
    void Load(const std::string& text)
    {
        auto element = EqualizerXml::Parse(text);
        MXmlStore store(*element, false);
        plugin.Store(store);
    }

    // Members are destroyed in reverse order, so eq goes before the module and the plug-in it was
    // set up with. Keep it declared after them.
    MModule module;
    TestPlugin plugin;
    MDynamicEqProcessor eq;
    double stored = 0.0;
};
} // namespace

TEST_F(LowPassParameter, RangeStepsAndTheOffEnd)
{
    auto& lp = Frequency();
    EXPECT_EQ(lp.value.GetMinimum(), Low);
    EXPECT_EQ(lp.value.GetMaximum(), High);
    EXPECT_EQ(lp.value.GetDefault(), High);
    // The fine step is 1/4000 of the range and multiplies the frequency by 10^0.00075, about 0.17
    // % up; the coarse step is ten times that in the logarithm.
    EXPECT_EQ(lp.value.GetInc(), 0.00075);
    EXPECT_EQ(lp.value.GetMaxInc(), 0.0075);
    EXPECT_EQ(EqualizerXml::Std(lp.value.GetOffText()), "Off");
    EXPECT_EQ(lp.GetProcessingValue(), High);
    EXPECT_EQ(lp.GetEditedValue(), High);
}

TEST_F(LowPassParameter, TextsOfValuesAndRatios)
{
    auto& lp = Frequency();
    // "Off" covers a sliver below the top, not only the exact end: 0.9e-10 under it still counts,
    // 1e-6 under it is already a frequency.
    struct
    {
        double value;
        const char* text;
    } const values[] = {
        {High, "Off"}, {High - 0.9e-10, "Off"}, {High - 1e-6, "20.0 kHz"}, {3.0, "1000 Hz"}, {Low, "20.00 Hz"}};
    for (const auto& c : values)
    {
        lp.value.SetValue(c.value);
        EXPECT_EQ(EqualizerXml::Std(lp.GetParameterValueText()), c.text) << c.value;
    }
    // 1e-6 below the top is about 19999.95 Hz.
    EXPECT_NEAR(std::pow(10.0, High - 1e-6), 19999.954, 0.001);
    // A ratio 5e-11 short of 1 still reads "Off", one 2e-10 short does not.
    struct
    {
        double ratio;
        const char* text;
    } const ratios[] = {
        {1.0, "Off"}, {0.99999999995, "Off"}, {0.9999999998, "20.0 kHz"}, {0.5, "632.5 Hz"}, {0.0, "20.00 Hz"}};
    for (const auto& c : ratios)
        EXPECT_EQ(EqualizerXml::Std(lp.GetParameterValueTextFrom01(c.ratio)), c.text) << c.ratio;
    // Ratio 0.5 is 20 * 1000^0.5 Hz.
    EXPECT_NEAR(std::pow(10.0, lp.value.RatioToValue(0.5)), 632.4555320336759, 1e-9);
    // Zero and negative frequencies have no logarithm and come out as ratio 0.
    struct
    {
        const char* typed;
        double ratio;
    } const typed[] = {{"1 kHz", (3.0 - Low) / 3.0}, {"Off", 0.0}, {"0", 0.0}, {"-5", 0.0}, {"20000", 1.0}};
    for (const auto& c : typed)
        EXPECT_NEAR(lp.ParseParameterValueText(MStringT<60>(c.typed)), c.ratio, 1e-15) << c.typed;
    EXPECT_NEAR(lp.ParseParameterValueText(MStringT<60>("1 kHz")), 0.5663, 5e-5);
}

TEST_F(LowPassParameter, StoredAsTheLogarithmWithoutTheDefaultAndWithItsModulation)
{
    auto& lp = Frequency();
    EXPECT_EQ(Save(), "S[#=1]") << "the default is not written";
    // The argument is a ratio: 0.5 moves the value to Low + 1.5.
    lp.SetParameterEdited(0.5);
    EXPECT_EQ(Save(), "S[#=1,#Low-pass=2.80102999566]");
    EXPECT_EQ(stored, Low + 1.5) << "the logarithm itself";
    MModulationManager manager;
    lp.EnableModulation(manager);
    lp.GetModulationProcessor()->SetCircular(true);
    EXPECT_EQ(Save(), "S[#=1,#Low-pass=2.80102999566]{MOD#Low-pass[Circular=1]}");

    // Stored values beyond the range load at the nearest end, 5.0 at High and -1 at Low; a missing
    // key loads the default.
    struct
    {
        const char* stored;
        double value;
        const char* text;
    } const loads[] = {{"<S #=\"1\" #Low-pass=\"5.0\"/>", High, "Off"},
                       {"<S #=\"1\" #Low-pass=\"-1\"/>", Low, "20.00 Hz"},
                       {"<S #=\"1\" #Low-pass=\"3\"/>", 3.0, "1000 Hz"},
                       {"<S #=\"1\"/>", High, "Off"}};
    for (const auto& c : loads)
    {
        // 2.5 matches none of the expected values, so a load that left the parameter untouched
        // would fail.
        lp.value.SetValue(2.5);
        Load(c.stored);
        EXPECT_EQ(lp.GetEditedValue(), c.value) << c.stored;
        EXPECT_EQ(lp.GetProcessingValue(), c.value) << c.stored;
        EXPECT_EQ(EqualizerXml::Std(lp.GetParameterValueText()), c.text) << c.stored;
    }
    // Circular was switched on above and none of the loaded texts has a "MOD#Low-pass" element.
    EXPECT_FALSE(lp.GetModulationProcessor()->IsCircular()) << "a load without the element resets the modulation";
}
