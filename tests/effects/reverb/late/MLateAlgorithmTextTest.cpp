/*
 * Checks how an algorithm text is made ready for the compiler, how its status line is worded and
 * how two texts are compared. Prepare replaces $1 to $3 by the parameters and each closed pair of
 * braces by the value of its expression, both written with four decimals, and throws an MException
 * when an expression fails.
 */
#include "reverb/late/MLateAlgorithmText.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/MException.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLateAlgorithmTextTestFile
{

namespace
{
std::string Narrow(MStringT<60> const& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(s[i]));
    return out;
}

struct PrepareCase
{
    char const* text;
    double parameters[3];
    char const* expected; // the text the compiler gets, or the fault's message
    bool fault;
};

TEST(LateAlgorithmText, SubstitutesAndEvaluatesInPlace)
{
    // With $2 at 0.25, {$2*2} gives 0.5000; a parameter of 0.0000001 is written as 0.0000, so its
    // value is lost. A closing brace without an opening one stays as text, while an opening brace
    // that is not closed counts as an empty expression.
    PrepareCase const cases[] = {
        {"a($1)", {1, 1, 1}, "a(1.0000)", false},
        {"{$2*2}", {1, 0.25, 1}, "0.5000", false},
        {"{1}{2}", {1, 1, 1}, "1.00002.0000", false},
        {"x($3;$3)", {1, 1, -0.25}, "x(-0.2500;-0.2500)", false},
        {"x($1)", {0.0000001, 1, 1}, "x(0.0000)", false},
        {"$1$2$3", {-1, 0, 0.5}, "-1.00000.00000.5000", false},
        {"p[{2^3}c]", {1, 1, 1}, "p[8.0000c]", false},
        {"reverb", {1, 1, 1}, "reverb", false},
        {"{ 1 + 2 }x", {1, 1, 1}, "3.0000x", false},
        {"{sgn($1)}", {-0.5, 1, 1}, "-1.0000", false},
        {"a}{1}", {1, 1, 1}, "a}1.0000", false},
        {"{1+2", {1, 1, 1}, "Expression '' is empty.", true},
        {"{}", {1, 1, 1}, "Expression '' is empty.", true},
        {"r{2+}", {1, 1, 1}, "Not enough arguments for '+' in '2+'.", true},
        {"{1/0}", {1, 1, 1}, "Expression '1/0' does not give a finite number.", true},
        {"{0/0}", {1, 1, 1}, "Expression '0/0' does not give a finite number.", true},
    };
    for (PrepareCase const& c : cases)
    {
        std::string got;
        bool fault = false;
        try
        {
            got = Narrow(MLateAlgorithmText::Prepare(MStringT<60>(c.text), c.parameters));
        }
        catch (MException const& e)
        {
            // The message takes the place of the prepared text, so both kinds of case share one
            // comparison and the flag tells them apart.
            got = Narrow(e.GetMessage());
            fault = true;
        }
        EXPECT_EQ(got, c.expected) << c.text;
        EXPECT_EQ(fault, c.fault) << c.text;
    }
}

TEST(LateAlgorithmText, StatusTexts)
{
    EXPECT_EQ(Narrow(MLateAlgorithmText::FormatStatus(MStringT<60>())), "Status: <cgreen>Ok");
    // An empty message means no fault; this one is shown unchanged, in red.
    EXPECT_EQ(Narrow(MLateAlgorithmText::FormatStatus(MStringT<60>("Unknown processor 'q'."))),
              "Status: <cred>Unknown processor 'q'.");
}

TEST(LateAlgorithmText, TextsCompareIgnoringCase)
{
    EXPECT_TRUE(MLateAlgorithmText::SameText("reverb", "Reverb"));
    // Case is ignored but spaces are not: a trailing one makes the texts differ.
    EXPECT_FALSE(MLateAlgorithmText::SameText("reverb", "reverb "));
    EXPECT_FALSE(MLateAlgorithmText::SameText("r", "s"));
}
} // namespace

} // namespace MLateAlgorithmTextTestFile
