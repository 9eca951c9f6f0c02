/*
 * Checks how a multiparameter turns its 0 to 1 ratio into text and parses text back, then what its
 * host parameter reports: identifiers, value counts, help text and automation entries. The tests
 * drive a multiparameter of the fixture's plugin by assigning its fields directly, then compare
 * literal strings or ratios. State carries over from one step to the next inside a test, so the
 * order of assignments matters there. The fixture also switches the process-wide C locale for the
 * length of each test and sets it to "C" afterwards.
 */
#include "modulation/MMultiParameter.h"

#include "MultiParameterTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "text/MLocale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMultiParameterTextTestFile
{

namespace
{

using namespace MultiParameterTest;

// Texts never depend on the C locale: every case runs under a comma one.
class MultiParameterTextTest : public MultiParameterFixture
{
protected:
    // The base fixture is set up first and torn down last. If the locale is missing, the fatal
    // assertion makes googletest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        MultiParameterFixture::SetUp();
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 is missing; run scripts/setup";
    }
    void TearDown() override
    {
        // setlocale acts on the whole process, so leaving the comma locale in place would leak
        // into tests of other fixtures in the same run.
        std::setlocale(LC_ALL, "C");
        MultiParameterFixture::TearDown();
    }
    // Puts m in Banks mode with one bank per name, in list order. It can be called again within a
    // test to replace the setup, but it assigns only the fields seen here; others, such as
    // allowSteppedContinuous, are not reset by it directly.
    void Banks(MP& m, std::initializer_list<char const*> names, bool cyclic, int valueMode)
    {
        m.mode = MMultiParameterMode::Banks;
        // The count is set before the names so that each index written below belongs to an
        // existing bank.
        m.SetBankCount(static_cast<int>(names.size()));
        int i = 0;
        for (char const* name : names)
            m.bankNames[i++] = name;
        m.cyclic = cyclic ? 1 : 0;
        m.valueMode = valueMode;
    }
};

// Expected texts pass through the same percent formatter, so a test using this checks the ratio
// that was chosen and not the number format.
std::string Percent(double r)
{
    return Text(Locale.PercentsToString(r));
}

TEST_F(MultiParameterTextTest, PercentTextsSnapToTheSteps)
{
    MP& m = plugin.M(0);
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "50.0%");
    EXPECT_EQ(Text(m.GetRatioText(0.005)), "0.50%");
    struct Case
    {
        int steps;
        double ratio;
        // The ratio whose percent text is expected once the input has snapped to a step.
        double shown;
    };
    // With n steps the ratio snaps to multiples of 1/(n-1): for 5 steps, 0.3 * 4 = 1.2 rounds to
    // 1, giving 0.25. One step means no snapping, so 0.3 stays 0.3.
    for (Case const& c : {Case{5, 0.3, 0.25}, Case{2, 0.3, 0.0}, Case{2, 0.7, 1.0}, Case{1, 0.3, 0.3}})
    {
        // The parameter takes a normalized value, with 1 to 1000 steps spread over 0 to 1. Five
        // steps are therefore 4/999.
        m.stepCount.SetParameterEdited((c.steps - 1) / 999.0);
        EXPECT_EQ(Text(m.GetRatioText(c.ratio)), Percent(c.shown)) << c.steps << " " << c.ratio;
    }
}

TEST_F(MultiParameterTextTest, BipolarPercentsShowSignsAndParseBack)
{
    MP& m = plugin.M(0);
    m.valueMode = MMultiParameterValueMode::PercentsBipolar;
    EXPECT_EQ(Text(m.GetRatioText(1.0)), "+100.0%");
    EXPECT_EQ(Text(m.GetRatioText(0.0)), "-100.0%");
    EXPECT_DOUBLE_EQ(m.ParseRatioText("-100"), 0.0);
    // Bipolar text maps -100..100 onto 0..1, so 50 becomes (50 + 100) / 200 = 0.75.
    EXPECT_DOUBLE_EQ(m.ParseRatioText("50"), 0.75);
    m.valueMode = MMultiParameterValueMode::Percents;
    EXPECT_DOUBLE_EQ(m.ParseRatioText("12,5"), 0.125) << "a comma reads as the decimal point";
}

TEST_F(MultiParameterTextTest, BankNumbersNamesAndPercentsFollowTheSpan)
{
    MP& m = plugin.M(0);
    Banks(m, {"A", "B", "C", "D"}, false, MMultiParameterValueMode::ByBankNumber);
    // Four banks that do not wrap span three intervals, so the position is ratio * 3. One third
    // lands on index 1, shown as number 2 because the numbers start at one; parsing "3" goes back
    // through (3 - 1) / 3.
    EXPECT_EQ(Text(m.GetRatioText(1.0 / 3.0)), "2.00");
    EXPECT_NEAR(m.ParseRatioText("3"), 2.0 / 3.0, 1e-15);
    EXPECT_DOUBLE_EQ(m.ParseRatioText("9"), 1.0) << "clamped";
    m.valueMode = MMultiParameterValueMode::ByBankNamesWithPercents;
    // Position 1.5 lies halfway between indices 1 and 2, so both names appear with their weights.
    // Exactly on a bank, as in the next check, the name stands alone.
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "50% B, 50% C");
    EXPECT_EQ(Text(m.GetRatioText(1.0 / 3.0)), "B");
    m.valueMode = MMultiParameterValueMode::ByBankName;
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "C") << "1.5 rounds to even";
    // Cyclic banks add an interval from the last bank back to the first, so the span grows from 3
    // to 4 and ratio 1.0 reaches index 4.
    m.cyclic = 1;
    EXPECT_EQ(Text(m.GetRatioText(1.0)), "A") << "index 4 wraps";
    Banks(m, {"Room", "Hall"}, false, MMultiParameterValueMode::ByBankNamesWithPercents);
    EXPECT_EQ(Text(m.GetRatioText(0.25)), "75% Room, 25% Hall");
}

TEST_F(MultiParameterTextTest, BankNamesParseByTheirSimilarity)
{
    MP& m = plugin.M(0);
    Banks(m, {"Room", "Hall", "Plate", "Spring"}, false, MMultiParameterValueMode::ByBankName);
    EXPECT_NEAR(m.ParseRatioText("Hall"), 1.0 / 3.0, 1e-15);
    // The text need not match a name in full or in case: "plat" picks Plate, index 2 of a span of
    // 3.
    EXPECT_NEAR(m.ParseRatioText("plat"), 2.0 / 3.0, 1e-15);
    EXPECT_DOUBLE_EQ(m.ParseRatioText("xyz"), 0.0) << "nothing shared: the first bank";
    // With a single bank the span is zero, so a ratio cannot be had by dividing the index by it;
    // the result must still be a plain 0.
    m.SetBankCount(1);
    EXPECT_DOUBLE_EQ(m.ParseRatioText("Room"), 0.0) << "one bank spans nothing";
}

TEST_F(MultiParameterTextTest, InterpolatedNamesMatchTheScriptsGrid)
{
    MP& m = plugin.M(0);
    Banks(m, {"100 Hz", "300 Hz", "+2000 Hz"}, false, MMultiParameterValueMode::ByBankNameInterpolated);
    // The path is relative, so the test depends on the working directory it is started from.
    std::ifstream in("modulation/fixtures/multiparameter_texts.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line))
    {
        // A row holds mode, ratio and expected text, separated by tabs. The last field takes the
        // rest of the line, so spaces in it survive.
        std::istringstream fields(line);
        std::string mode, ratioText, shown;
        std::getline(fields, mode, '\t');
        std::getline(fields, ratioText, '\t');
        std::getline(fields, shown);
        double ratio = 0.0;
        // from_chars ignores the locale. A parser that follows it, such as strtod, would stop at
        // the point in "0.5" under the comma locale.
        std::from_chars(ratioText.data(), ratioText.data() + ratioText.size(), ratio);
        m.valueMode = mode == "log" ? MMultiParameterValueMode::ByBankNameInterpolatedLog
                                    : MMultiParameterValueMode::ByBankNameInterpolated;
        EXPECT_EQ(Text(m.GetRatioText(ratio)), shown) << mode << " " << ratio;
        // Parse then show again: the same text.
        EXPECT_EQ(Text(m.GetRatioText(m.ParseRatioText(MStringT<60>(shown.c_str())))), shown) << mode << " " << ratio;
        ++rows;
    }
    // If the file could not be opened the loop would run no checks and the test would pass, so the
    // row count is pinned. It has to change along with the fixture rows.
    EXPECT_EQ(rows, 34);
}

TEST_F(MultiParameterTextTest, InterpolatedNamesKeepSignsAndFallBackToPlainNames)
{
    MP& m = plugin.M(0);
    Banks(m, {"+2 dB", "+6 dB"}, false, MMultiParameterValueMode::ByBankNameInterpolated);
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "+4.00 dB");
    Banks(m, {"100 Hz", "300 Hz"}, false, MMultiParameterValueMode::ByBankNameInterpolated);
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "200.0 Hz");
    Banks(m, {"Low", "High"}, false, MMultiParameterValueMode::ByBankNameInterpolated);
    // Names without numbers cannot be interpolated, so the nearest bank's name is shown. Position
    // 0.5 is a tie and goes to the even index 0, hence Low and not High.
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "Low");
    EXPECT_EQ(Text(m.GetRatioText(0.9)), "High");
    Banks(m, {"100 Hz", "300 Hz"}, false, MMultiParameterValueMode::ByBankNameInterpolated);
    m.allowSteppedContinuous = 1;
    EXPECT_EQ(Text(m.GetRatioText(0.7)), "300 Hz") << "stepped continuous: the plain name";
}

TEST_F(MultiParameterTextTest, EqualNeighboursAreSkippedWhenParsing)
{
    MP& m = plugin.M(0);
    // The first pair holds no position between its equal numbers.
    Banks(m, {"5 ms", "5 ms", "15 ms"}, false, MMultiParameterValueMode::ByBankNameInterpolated);
    // Three banks span 2. The text 10 lies halfway between 5 and 15 in the second pair, so its
    // position is 1.5 and the ratio 1.5 / 2 = 0.75.
    EXPECT_DOUBLE_EQ(m.ParseRatioText("10 ms"), 0.75);
    // In the first pair the fraction would be (5 - 5) / (5 - 5). Skipping it leaves the start of
    // the second pair, position 1, which gives 1 / 2.
    EXPECT_DOUBLE_EQ(m.ParseRatioText("5 ms"), 0.5) << "found in the next pair";
    m.valueMode = MMultiParameterValueMode::ByBankNameInterpolatedLog;
    EXPECT_DOUBLE_EQ(m.ParseRatioText("15 ms"), 1.0);
}

TEST_F(MultiParameterTextTest, FirstParameterTextsGoThroughTheTarget)
{
    MP& m = plugin.M(0);
    m.valueMode = MMultiParameterValueMode::ByFirstParameter;
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "50.0%") << "no link";
    Item& link = Link(m, "Mix", 0.2, 0.6);
    // The link maps the ratio onto its own range: 0.2 + 0.5 * (0.6 - 0.2) = 0.4. Parsing reverses
    // it, (0.5 - 0.2) / 0.4 = 0.75.
    EXPECT_EQ(Text(m.GetRatioText(0.5)), Text(plugin.mix.GetParameterValueTextFrom01(0.4)));
    EXPECT_NEAR(m.ParseRatioText(plugin.mix.GetParameterValueTextFrom01(0.5)), 0.75, 1e-8);
    link.targetIndex = 99;
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "") << "a bad index gives empty text";
}

TEST_F(MultiParameterTextTest, TextReEntryIsCutPerThread)
{
    // A target whose own text asks the multiparameter again: on the same
    // thread the inner call gives plain percents, on another thread the
    // full conversion.
    struct Echo : MParameterDoubleT<MValuePercents, double>
    {
        MStringT<60> GetParameterValueTextFrom01(double) override
        {
            // Ends the recursion: the second arrival here, from the other thread, gets a fixed
            // text and starts no further calls.
            if (++depth > 1)
                return MStringT<60>("T");
            // This call must not reach the target again; if it did, depth would be 2 and inner
            // would hold "T" instead of percents.
            inner = Text(multi->GetRatioText(0.5));
            std::thread other([this] { otherThread = Text(multi->GetRatioText(0.5)); });
            // Joining while the outer GetRatioText is still running keeps access to depth and the
            // strings in sequence. It also means that a guard which made the other thread wait for
            // the outer call would hang here.
            other.join();
            return MStringT<60>("outer");
        }
        MP* multi = nullptr;
        int depth = 0;
        std::string inner;
        std::string otherThread;
    } echo;
    echo.SetD(&plugin, "Echo", "Echo", "");
    plugin.AddParameter(echo, "");
    MP& m = plugin.M(0);
    // Must be set before the first text request, because the override calls through this pointer.
    echo.multi = &m;
    m.valueMode = MMultiParameterValueMode::ByFirstParameter;
    Link(m, "Echo");
    EXPECT_EQ(Text(m.GetRatioText(0.5)), "outer");
    EXPECT_EQ(echo.inner, "50.0%");
    EXPECT_EQ(echo.otherThread, "T") << "not mistaken for re-entry";
}

// ---------------------------------------------------------------------------
// host parameter

TEST_F(MultiParameterTextTest, HostIdentifiersTakeTheGroup)
{
    MP& m = plugin.M(0);
    MP::MParameterMultiParameter& p = m.GetParameter();
    EXPECT_FALSE(p.HasParameterIDForHost());
    EXPECT_EQ(Text(p.GetParameterIDForHost(0)), "");
    m.name = "Drive";
    m.group = "FX";
    EXPECT_TRUE(p.HasParameterIDForHost());
    // Argument 0 asks for the name with the group in brackets, argument 1 for the group in front.
    // A leading asterisk empties the first form only, as the last two checks show.
    EXPECT_EQ(Text(p.GetParameterIDForHost(0)), "Drive (FX)");
    EXPECT_EQ(Text(p.GetParameterIDForHost(1)), "FX -> Drive");
    m.name = "*Hidden";
    m.group.InitializeEmptyString();
    EXPECT_EQ(Text(p.GetParameterIDForHost(0)), "");
    EXPECT_EQ(Text(p.GetParameterIDForHost(1)), "*Hidden");
}

TEST_F(MultiParameterTextTest, ValueCountsFollowModeEditorAndSteps)
{
    MP& m = plugin.M(0);
    MP::MParameterMultiParameter& p = m.GetParameter();
    // Zero tells the host that the parameter is continuous.
    EXPECT_EQ(p.GetParameterValueCount(), 0);
    m.stepCount.SetParameterEdited(2.0 / 999.0);
    EXPECT_EQ(p.GetParameterValueCount(), 3);
    m.stepCount.SetParameterEdited(1.0 / 999.0);
    EXPECT_EQ(p.GetParameterValueCount(), 0) << "two steps are continuous for the host";
    m.mode = MMultiParameterMode::Switch;
    EXPECT_EQ(p.GetParameterValueCount(), 2);
    m.mode = MMultiParameterMode::Banks;
    m.SetBankCount(5);
    m.cyclic = 1;
    m.editorMode = 14;
    // Five cyclic banks give six values, since the end of the span, where the first bank comes
    // round again, counts as its own position.
    EXPECT_EQ(p.GetParameterValueCount(), 6);
}

TEST_F(MultiParameterTextTest, HelpTextsBecomeMarkUp)
{
    MP& m = plugin.M(0);
    m.info = "Line one\nLine two";
    // Text without tags gets its line breaks turned into <p>; text that already has tags is passed
    // on unchanged, line break included.
    EXPECT_EQ(Text(m.GetParameter().GetHelpMessage()), "Line one<p>Line two");
    m.info = "<b>Bold</b>\nkept";
    EXPECT_EQ(Text(m.GetHelpMessage()), "<b>Bold</b>\nkept");
    // In this editor mode only the part from the first tag onwards is returned, so text without a
    // tag yields nothing.
    m.editorMode = MMultiParameterEditorMode::Order;
    m.info = "No mark-up";
    EXPECT_EQ(Text(m.GetHelpMessage()), "");
    m.info = "skip<i>this</i>";
    EXPECT_EQ(Text(m.GetHelpMessage()), "<i>this</i>");
}

TEST_F(MultiParameterTextTest, AutomationLayoutWithTheExtendedFeature)
{
    // The total checked at the end covers the whole automation list, so entries from earlier setup
    // would upset it.
    plugin.ClearParameters();
    plugin.extendedMultiParameterAutomation = true;
    plugin.leadingMultiParameterCount = 1;
    plugin.multiParameterAutomationVersion = 90000;
    plugin.multiParameterAutomationFirstIndex = 1;
    for (int i = 0; i < 2; ++i)
    {
        plugin.M(i).parameterRangesEnabled = 1;
        plugin.M(i).UpdateParameterSet();
        plugin.M(i).AddAutomation();
    }
    std::ostringstream dump;
    for (int i = 0; i < plugin.GetAutomationCount(); ++i)
    {
        MParameter& p = *plugin.GetAutomaton(i).parameter;
        char const* const hostName = plugin.GetAutomaton(i).hostName;
        // Streaming a null char pointer is undefined behaviour, so a missing host name is written
        // as an empty one.
        dump << (hostName != nullptr ? hostName : "") << " " << p.GetHostNumber() << " "
             << (p.HasFlag(MParameter::FlagShownToHost) ? 1 : 0) << "\n";
    }
    std::string const text = dump.str();
    // Each dumped line holds host name, host number and the shown-to-host flag. Searching for
    // substrings leaves the order of entries free, while the closing newline keeps a flag or
    // number from matching only in part.
    EXPECT_NE(text.find("Param 1 -2 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MultiParameters - Param 1 - Enabled 100500 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MultiParameters - Param 1 - Parameter 1 Value 3 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MultiParameters - Param 1 - Speed 80501 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MultiParameters - Param 1 - Step count 100400 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MultiParameters - Param 1 - Parameter 8 Range 120000 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Param 2 90000 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MultiParameters - Param 2 - Switch time 90000 0\n"), std::string::npos) << text;
    // Per multiparameter: the value, enabled, visible, 24 proxies and
    // three of its own.
    EXPECT_EQ(plugin.GetAutomationCount(), 2 * (3 + 24 + 3));
}

} // namespace

} // namespace MMultiParameterTextTestFile
