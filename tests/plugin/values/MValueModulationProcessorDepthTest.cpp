#include "values/MValueModulationProcessorDepth.h"

#include "kernel/text/MStringTestSupport.h"
#include "modulation/MModulationProcessor.h"
#include "parameters/MParameter.h"
#include "text/MStringFormatter.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueModulationProcessorDepthTestFile
{

namespace
{

// A modulated parameter at a given ratio whose text names the ratio.
class Modulated : public MParameterWithGUI
{
public:
    explicit Modulated(double ratio) : ratio(ratio) {}
    double GetParameterEdited() override { return ratio; }
    // Prints the ratio it is asked about, not its own, so the test sees exactly which ratio the
    // depth value computed.
    MStringT<60> GetParameterValueTextFrom01(double r) override
    {
        return MStringFormatter("at {0.4}").arg(r).GetString();
    }

    double ratio;
};

} // namespace

TEST(ModulationDepth, ShowsTheDepthAndTheTextTheFullDepthReaches)
{
    struct Case
    {
        // The depth is 2 * ratio - 1, so 0.75 is 50%, and it is added to the parameter's ratio.
        // 0.8 + 0.5 = 1.3 is limited to 1.0, or wraps to 0.3 when circular. Going down, 0.5 - 1 =
        // -0.5 gives 0.0 or, circular, 0.5.
        double parameter;
        bool circular;
        double ratio;
        char const* text;
    } const cases[] = {
        {0.5, false, 0.75, "50.00% , max at 1.0000"},  {0.5, false, 0.5, "0.00% , max at 0.5000"},
        {0.8, false, 0.75, "50.00% , max at 1.0000"},  {0.8, true, 0.75, "50.00% , max at 0.3000"},
        {0.5, false, 0.0, "-100.00% , max at 0.0000"}, {0.5, true, 0.0, "-100.00% , max at 0.5000"},
        {0.25, true, 0.625, "25.00% , max at 0.5000"}, {0.9, true, 1.0, "100.00% , max at 0.9000"},
    };
    InEveryLocale(
        [&]
        {
            for (Case const& c : cases)
            {
                Modulated parameter(c.parameter);
                MModulationProcessor processor;
                processor.SetCircular(c.circular);
                MValueModulationProcessorDepth value(0.0, -1, 1);
                value.SetReferences(&parameter, &processor);
                EXPECT_EQ(Text(value.GetRatioText(c.ratio)), c.text) << c.parameter << " " << c.ratio;
            }
        });
}

TEST(ModulationDepth, WithoutItsReferencesShowsTheDepthAlone)
{
    MValueModulationProcessorDepth value(0.5, -1, 1);
    EXPECT_EQ(Text(value.GetText_()), "50.00%");
    EXPECT_EQ(Text(value.GetRatioText(0.25)), "-50.00%");
    Modulated parameter(0.5);
    // One reference is not enough: without the processor the text stays the bare percentage.
    value.SetReferences(&parameter, nullptr);
    EXPECT_EQ(Text(value.GetText_()), "50.00%");
    MModulationProcessor processor;
    value.SetReferences(&parameter, &processor);
    EXPECT_EQ(Text(value.GetText_()), "50.00% , max at 1.0000");
}

TEST(ModulationDepth, TypedPercentagesAreRatiosAndTheTextsFollowTheRatio)
{
    MValueModulationProcessorDepth value(0.0, -1, 1);
    // (0.5 + 1) / 2 = 0.75. The same formula takes 150% to 1.25, so a caller of ParseRatioText has
    // to expect ratios above 1, whereas SetText_ limits what it stores.
    EXPECT_EQ(value.ParseRatioText("50"), 0.75);
    EXPECT_EQ(value.ParseRatioText("-100"), 0.0);
    EXPECT_EQ(value.ParseRatioText("150"), 1.25) << "not limited";
    EXPECT_TRUE(value.SetText_("50"));
    EXPECT_EQ(value.GetValue(), 0.5);
    EXPECT_TRUE(value.SetText_("300"));
    EXPECT_EQ(value.GetValue(), 1) << "the value is limited";
    // Depth 0 lies at ratio 0.5, the middle of the range.
    EXPECT_EQ(value.GetOrigin(), 0.5);
    EXPECT_EQ(value.GetInc(), 0.0005);
    EXPECT_EQ(value.GetMaxInc(), 0.005);
    EXPECT_EQ(Text(value.GetString()), "1") << "stored as the number";
}

} // namespace MValueModulationProcessorDepthTestFile
