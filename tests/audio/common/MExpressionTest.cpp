/*
 * Checks the expression parser and evaluator on doubles, from text to value or error message.
 * Parse turns the text into a tree that the caller owns, and Get computes its value from the
 * parameters given at that moment. Tables of cases fix the grammar and the wording of the faults;
 * separate tests cover depth limits, variables, random numbers and the operator table. The random
 * tests share one global generator, so they set its seed before they draw.
 */
#include "common/MExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/MRand.h"
#include "runtime/MException.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MExpressionTestFile
{

namespace
{
using Expression = MExpressionT<double>;

// Keeps the low byte of each character, which is enough for the plain ASCII messages compared
// here.
std::string Narrow(MStringT<60> const& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(s[i]));
    return out;
}

// The returned tree belongs to the caller, hence the unique_ptr; it is evaluated with the same
// parameters it was parsed with.
double Evaluate(char const* text, Expression::Parameters& parameters)
{
    std::unique_ptr<Expression::Item> tree(Expression::Parse(MStringT<60>(text), parameters));
    return tree->Get(parameters);
}

double Evaluate(char const* text)
{
    Expression::Parameters none;
    return Evaluate(text, none);
}

// The message of the fault, or "" when the text parses.
std::string Fault(char const* text)
{
    Expression::Parameters none;
    try
    {
        // The tree is only built, not evaluated, so just the faults of parsing are reported.
        std::unique_ptr<Expression::Item> tree(Expression::Parse(MStringT<60>(text), none));
    }
    catch (MException const& e)
    {
        return Narrow(e.GetMessage());
    }
    return "";
}

struct ValueCase
{
    char const* text;
    double expected;
};

// Operators of equal rank group from the left, powers and conditionals included: 2^3^2 is 8^2 =
// 64, and 1?2:0?4:5 is (1?2:0)?4:5 = 4. A sign binds tighter than a power, so -2^2 is 4 while
// 0-2^2 is -4. Blanks are dropped before parsing, which makes "1 2" twelve.
TEST(Expression, EvaluatesTheGrammarsCases)
{
    // Comparisons and conditions have a tolerance: a difference of 1e-11 counts as equal, and
    // 1e-11 as false. The logarithm of 0 and the remainder by 0 use 1e-10 in place of the zero.
    // Unknown names read as 0, a missing closing bracket is accepted, and halves round upwards, so
    // -2.5 gives -2.
    ValueCase const cases[] = {
        {"1 2", 12},
        {"2^3^2", 64},
        {"8-3-2", 3},
        {"-2^2", 4},
        {"0-2^2", -4},
        {"2*-3", -6},
        {"2^-1", 0.5},
        {"1e+5", 100000},
        {"1.2.3", 1.2},
        {"PI", 3.141592653589793},
        {"Pi", 3.141592653589793},
        {"e", 2.718281828459045},
        {"ln2", 0.6931471805599453},
        {"SQRT2", 1.4142135623730951},
        {"Sin(pi/2)", 1},
        {"log(8,2)", 3},
        {"round(-2.5)", -2},
        {"round(2.5)", 3},
        {"sgn(-3)", -1},
        {"sgn(0)", 0},
        {"f01(20)", 0},
        {"f01(20000)", 1},
        {"f01(1)", 0},
        {"sinx", 0},
        {"sin2", 0},
        {"unknown", 0},
        {"(1+2", 3},
        {"1+2)", 3},
        {"1?2:3", 2},
        {"0?2:3", 3},
        {"1e-11?2:3", 3},
        {"1?2:0?4:5", 4},
        {"0.1+0.2==0.3", 1},
        {"1<1+1e-11", 0},
        {"1<=1+1e-11", 1},
        {"2>1", 1},
        {"1>=1", 1},
        {"1!=1", 0},
        {"!0", 1},
        {"!0.5==0", 1},
        {"1&&0", 0},
        {"1||0", 1},
        {"1^^1", 0},
        {"1^^0", 1},
        {"7%3", 1},
        {"7%0", std::fmod(7.0, 1e-10)},
        {"max(2,3)+min(2,3)", 5},
        {"sqrt(-4)", 0},
        {"sqr(3)", 9},
        {"abs(-3)", 3},
        {"exp(0)", 1},
        {"inv(4)", 0.25},
        {"ln(0)", std::log(1e-10)},
        {"log10(1000)", 3},
        {"floor(-1.5)+ceil(1.2)", 0},
        {"-sin(pi/2)", -1},
        {"sin(pi/2)^2", 1},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"--2", 2},
        {"atan(1)*4", 3.141592653589793},
    };
    for (ValueCase const& c : cases)
        EXPECT_NEAR(Evaluate(c.text), c.expected, 1e-12) << c.text;
}

struct FaultCase
{
    char const* text;
    char const* message;
};

TEST(Expression, ReportsEachFaultWithItsText)
{
    // Most messages quote the whole text without its blanks, even when only a part is at fault. An
    // exponent needs a sign, so 1e5 fails where 1e+5 parses, and the e of 3exp(1) is taken for an
    // exponent. A surplus closing bracket is a fault only when more text follows it.
    FaultCase const cases[] = {
        {"", "Expression '' is empty."},
        {"()", "Expression '()' is empty."},
        {"max(1)", "Expression 'max(1)' is empty."},
        {"2(3)", "Expression '2(3)' could not be completely parsed."},
        {".5", "Expression '.5' could not be completely parsed."},
        {"1e5", "Invalid floating point number."},
        {"2e", "Invalid floating point number."},
        {"3exp(1)", "Invalid floating point number."},
        {"sin", "Invalid function in 'sin'."},
        {"sin*2", "Invalid function in 'sin*2'."},
        {"1)+2", "Expression '1)+2' terminated before ending."},
        {"1,2", "Expression '1,2' terminated before ending."},
        {"2+", "Not enough arguments for '+' in '2+'."},
        {"a:b", "Not enough arguments for ':' in 'a:b'."},
        {"1 + (2 *", "Not enough arguments for '*' in '1+(2*'."},
        {"1+()", "Expression '1+()' is empty."},
        {"max(1, (2)) 3", "Expression 'max(1,(2))3' could not be completely parsed."},
    };
    for (FaultCase const& c : cases)
        EXPECT_EQ(Fault(c.text), c.message) << c.text;
}

TEST(Expression, BoundsNestingAndTreeHeight)
{
    // The limit is tested from both sides without fixing its exact value: 200 brackets fail and 60
    // pass, 2000 additions fail and 400 pass. A chain of additions counts as deep because each one
    // takes the whole sum before it as its left operand.
    std::string deep(200, '(');
    deep += "1";
    EXPECT_EQ(Fault(deep.c_str()), "Expression '" + deep + "' is nested too deeply.");
    std::string chain = "1";
    for (int i = 0; i < 2000; ++i)
        chain += "+1";
    EXPECT_NE(Fault(chain.c_str()).find("nested too deeply"), std::string::npos);
    std::string prefixes(5000, '!');
    prefixes += "1";
    EXPECT_NE(Fault(prefixes.c_str()).find("nested too deeply"), std::string::npos);
    // Within the bounds the same shapes parse.
    EXPECT_EQ(Evaluate((std::string(60, '(') + "1").c_str()), 1);
    std::string shortChain = "1";
    for (int i = 0; i < 400; ++i)
        shortChain += "+1";
    EXPECT_EQ(Evaluate(shortChain.c_str()), 401);
}

TEST(Expression, VariablesIgnoreCaseAndAreReadAtEvaluation)
{
    Expression::Parameters parameters;
    // AddVariable returns a pointer to the stored value; writing through it changes the next
    // result without parsing again.
    double* x = parameters.AddVariable("x", 3);
    std::unique_ptr<Expression::Item> tree(Expression::Parse("X*2", parameters));
    EXPECT_EQ(tree->Get(parameters), 6);
    *x = 3;
    EXPECT_EQ(tree->Get(parameters), 6);
    *x = 4;
    EXPECT_EQ(tree->Get(parameters), 8);
}

TEST(Expression, TheFirstOfTwoEqualNamesIsRead)
{
    Expression::Parameters parameters;
    parameters.AddVariable("a", 1);
    // A name that differs only in case is accepted as a second entry, but the search stops at the
    // first.
    parameters.AddVariable("A", 2);
    EXPECT_EQ(Evaluate("a", parameters), 1);
    EXPECT_EQ(parameters.Find("b"), -1);
}

TEST(Expression, ParameterCapacityGrowsByPowersOfTwo)
{
    Expression::Parameters parameters;
    // The capacity doubles when an entry no longer fits: the third makes it 4, the fifth 8 and the
    // ninth 16.
    int const expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        double* v = parameters.AddVariable(MStringT<60>(i), i * 10.0);
        EXPECT_EQ(*v, i * 10.0);
        EXPECT_EQ(parameters.GetCapacity(), expected[i]) << i;
    }
    // Reads all values again after the last growth, to show that they were carried over each time.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(parameters.GetValue(i), i * 10.0);
}

TEST(Expression, RandDrawsTheSharedSequence)
{
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    // The generator is shared by the whole program, so its state is saved here and put back at the
    // end.
    std::uint64_t const saved = global.GetSeed();
    global.SetSeed(12345);
    // The independent step: state = state * 25214903917 + 11 mod 2^48.
    std::uint64_t state = 12345;
    double expected[3];
    for (double& e : expected)
    {
        // Overflow of the 64-bit product does no harm, because only the low 48 bits are kept.
        state = (state * 25214903917ull + 11) & ((1ull << 48) - 1);
        std::uint32_t r = static_cast<std::uint32_t>(state >> 16);
        // The largest draw is replaced by 0, since it would give 10 itself and the result must
        // stay below 10. The factor is multiplied out first, in the order needed for an exact
        // match.
        e = (10.0 * (1.0 / 4294967295.0)) * (r == 0xFFFFFFFFu ? 0 : r);
    }
    Expression::Parameters none;
    std::unique_ptr<Expression::Item> tree(Expression::Parse("rand(10)", none));
    // Each Get draws once and parsing draws nothing; otherwise the sequence would be shifted.
    for (double e : expected)
        EXPECT_EQ(tree->Get(none), e);
    global.SetSeed(saved);
}

TEST(Expression, EveryOperandIsEvaluated)
{
    // The conditional and the logical operators draw both branches.
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    global.SetSeed(1);
    Evaluate("1?rand(1):rand(1)");
    std::uint64_t after = global.GetSeed();
    global.SetSeed(1);
    // Two plain draws from the same seed must leave the state the conditional left, though it
    // returns only one of its two values.
    global.Get();
    global.Get();
    EXPECT_EQ(global.GetSeed(), after);
}

TEST(Expression, ArithmeticFaultsGiveIeeeValues)
{
    // Division has no substitute for a zero divisor, unlike the remainder. The logarithm of 8 to
    // base 1 divides by ln 1 = 0 and is infinite too.
    EXPECT_TRUE(std::isinf(Evaluate("1/0")));
    EXPECT_TRUE(std::isnan(Evaluate("0/0")));
    EXPECT_TRUE(std::isinf(Evaluate("log(8,1)")));
    // Undefined values are not equal even to themselves, and sgn counts them as positive.
    EXPECT_EQ(Evaluate("0/0==0/0"), 0);
    EXPECT_EQ(Evaluate("sgn(0/0)"), 1);
}

TEST(Expression, TableHasTheFixedRows)
{
    EXPECT_EQ(Expression::OperatorCount, 44);
    int functions = 0;
    for (int r = 0; r < Expression::OperatorCount; ++r)
        functions += Expression::OperatorDescriptors[r].isFunction ? 1 : 0;
    // Pins the layout of the table: 25 of the 44 rows are functions and 19 are not, and the rows
    // checked below must keep their index.
    EXPECT_EQ(functions, 25);
    EXPECT_STREQ(Expression::OperatorDescriptors[32].symbol, "rand");
    EXPECT_EQ(Expression::OperatorDescriptors[43].arity, 3);
}
} // namespace

} // namespace MExpressionTestFile
