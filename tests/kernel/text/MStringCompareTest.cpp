/*
 * Checks the three text comparisons (ignoring case, minding case, and natural number order), the
 * equality operators and the text hash. ASCII cases run through ExpectAllPairings, which stores
 * both sides as literals and as units in turn, so that the result can't depend on the storage.
 * Comparisons drop accents, while the hash folds ASCII case but keeps accents, so texts that
 * compare equal may hash differently.
 */
#include "text/MStringCompare.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{

using ::Wide;

// Reduces a result to -1, 0 or 1, for cases where the order matters and the size of the difference
// doesn't.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

constexpr int All = MStringCompare::MaximumCount;

// Every ASCII case runs over the four storage pairings (literal or units on
// either side), since each pairing has its own loop.
template <typename Compare>
void ExpectAllPairings(Compare compare, char const* lhs, char const* rhs, int expected, bool exact)
{
    MStringT<60> const literals[2] = {MStringT<60>(lhs), MStringT<60>(rhs)};
    MStringT<60> const wides[2] = {Wide(lhs), Wide(rhs)};
    for (int pairing = 0; pairing < 4; ++pairing)
    {
        // Bit 0 picks the storage of the left side and bit 1 that of the right: 0 is literal
        // against literal, 1 units against literal, 3 units on both sides.
        MStringT<60> const& l = (pairing & 1) ? wides[0] : literals[0];
        MStringT<60> const& r = (pairing & 2) ? wides[1] : literals[1];
        int const result = compare(l, 0, r, 0, All);
        if (exact)
            EXPECT_EQ(result, expected) << "'" << lhs << "' against '" << rhs << "', pairing " << pairing;
        else
            EXPECT_EQ(Sign(result), expected) << "'" << lhs << "' against '" << rhs << "', pairing " << pairing;
    }
}

struct CompareCase
{
    char const* lhs;
    char const* rhs;
    // The precise return value or just its sign, depending on the exact flag the table is run
    // with.
    int expected;
};

TEST(CompareStrings, IgnoresAsciiCaseAndReturnsUnitDifference)
{
    // The result is the difference of the first two folded units that differ. A text that has
    // ended counts as 0 there, so "ab" against "abc" gives 0 - 'c' = -99.
    CompareCase const cases[] = {
        {"Gain", "GAIN", 0}, {"a", "b", -1},  {"b", "a", 1},         {"ab", "abc", -99}, {"abc", "ab", 99},
        {"", "", 0},         {"", "x", -120}, {"ZEBRA", "zebra", 0}, {"[", "a", -6}, // "[" lies between "Z" and "a": folding must not touch it
    };
    for (CompareCase const& c : cases)
        ExpectAllPairings(MStringCompare::CompareStrings, c.lhs, c.rhs, c.expected, true);
}

TEST(CompareStrings, IgnoresDiacriticsButNotCaseOutsideAscii)
{
    EXPECT_EQ(MStringCompare::CompareStrings(Wide(u"caf\u00e9"), 0, MStringT<60>("CAFE"), 0, All), 0);
    EXPECT_EQ(MStringCompare::CompareStrings(Wide(u"\u00c9t\u00e9"), 0, Wide(u"ete"), 0, All), 0);
    // U+00E6 and U+00C6 have no decomposition and keep their case.
    EXPECT_EQ(MStringCompare::CompareStrings(Wide(u"\u00e6"), 0, Wide(u"\u00c6"), 0, All), 0xE6 - 0xC6);
}

TEST(CompareStrings, ReachableAsMembersOfEverySize)
{
    EXPECT_EQ(MStringT<60>::CompareStrings(MStringT<24>("Gain"), 0, MStringT<60>("GAIN"), 0, All), 0);
    // With case kept, 'G' - 'g' is 71 - 103 = -32.
    EXPECT_EQ(MStringT<24>::CompareStringsCS(MStringT<24>("Gain"), 0, MStringT<24>("gain"), 0, All), -32);
    EXPECT_EQ(MStringT<60>::CompareStringsAlphaNum(MStringT<60>("x 007"), 0, MStringT<60>("x 7"), 0, All), 0);
}

TEST(CompareStrings, CaseSensitiveVariantStillIgnoresDiacritics)
{
    CompareCase const cases[] = {{"Gain", "gain", -32}, {"gain", "gain", 0}, {"ab", "abc", -99}};
    for (CompareCase const& c : cases)
        ExpectAllPairings(MStringCompare::CompareStringsCS, c.lhs, c.rhs, c.expected, true);
    EXPECT_EQ(MStringCompare::CompareStringsCS(Wide(u"\u00e9"), 0, MStringT<60>("e"), 0, All), 0);
    // The accent goes but the case stays, so the capital is compared as a plain 'E'.
    EXPECT_EQ(MStringCompare::CompareStringsCS(Wide(u"\u00c9"), 0, MStringT<60>("e"), 0, All), 'E' - 'e');
}

TEST(CompareStrings, CountAndStartIndexesLimitTheComparedParts)
{
    MStringT<60> const text("Gain out");
    EXPECT_EQ(MStringCompare::CompareStrings(text, 0, MStringT<60>("gain"), 0, 4), 0); // prefix test
    // A text that ends within the count isn't a match: its fourth unit reads as the end, against
    // 'n'.
    EXPECT_NE(MStringCompare::CompareStrings(MStringT<60>("Gai"), 0, MStringT<60>("gain"), 0, 4), 0);
    // A count of 0 compares nothing, so different texts come out equal.
    EXPECT_EQ(MStringCompare::CompareStrings(MStringT<60>("a"), 0, MStringT<60>("b"), 0, 0), 0);
    EXPECT_EQ(MStringCompare::CompareStrings(text, 5, Wide("xOUT"), 1, All), 0);
    EXPECT_EQ(MStringCompare::CompareStrings(text, 5, MStringT<60>("o"), 0, 1), 0);
}

TEST(CompareStrings, LiteralBytesWidenAsSignedBytes)
{
    // A literal byte 0xE9 reads as unit 0xFFE9, not as U+00E9.
    MStringT<60> const literal("\xE9");
    EXPECT_EQ(MStringCompare::CompareStrings(literal, 0, Wide(u"\uFFE9"), 0, All), 0);
    // Read as U+00E9 the byte would lose its accent and equal "e"; as 0xFFE9 it sorts after it.
    EXPECT_GT(MStringCompare::CompareStrings(literal, 0, Wide(u"e"), 0, All), 0);
}

TEST(CompareStrings, EqualityOperatorsUseCaseInsensitiveComparison)
{
    // Both sides may differ in inline size, and a plain literal may stand on either side.
    EXPECT_TRUE(MStringT<60>("Gain") == MStringT<24>("GAIN"));
    EXPECT_TRUE(Wide(u"caf\u00e9") == "Cafe");
    EXPECT_TRUE("gain" == MStringT<60>("GAIN"));
    EXPECT_TRUE(MStringT<60>("Gain") != "Gains");
    EXPECT_FALSE(MStringT<60>("Gain") == MStringT<4>("Gai"));
}

// The natural order: numbers at the start or after a blank compare by
// value, numbers inside a word unit by unit. 'a2' therefore sorts after
// 'a10', and only 'a 2' sorts before 'a 10'.
TEST(CompareStringsAlphaNum, NumbersAfterBlanksCompareByValue)
{
    // Leading zeros don't count ("007" equals "7"), nor does a blank between a number and a letter
    // ("5 b" equals "5b"). The minus is no sign and no blank, so in "-5" against "-12" the digits
    // go unit by unit and '5' beats '1'.
    CompareCase const sign[] = {
        {"Item 9", "Item 10", -1},
        {"item 10", "Item 10", 0},
        {"a9", "a10", 1},
        {"a2", "a10", 1},
        {"a 2", "a 10", -1},
        {"file2", "file10", 1},
        {"file 2", "file 10", -1},
        {"10", "a", -1},
        {"5 b", "5b", 0},
        {"x 007", "x 7", 0},
        {"12", "9", 1},
        {"-5", "-12", 1},
        {"2 apples", "10 apples", -1},
        {"7", "7", 0},
        {"", "", 0},
    };
    for (CompareCase const& c : sign)
        ExpectAllPairings(MStringCompare::CompareStringsAlphaNum, c.lhs, c.rhs, c.expected, false);

    // Swapping the sides flips the sign but not always the size: "3" against "3a" gives -97, the
    // other way round just 1. Callers can rely on the sign alone.
    CompareCase const exact[] = {{"3", "3a", -97}, {"3a", "3", 1}, {"ab", "abc", -99}};
    for (CompareCase const& c : exact)
        ExpectAllPairings(MStringCompare::CompareStringsAlphaNum, c.lhs, c.rhs, c.expected, true);
}

TEST(CompareStringsAlphaNum, LongDigitRunsCompareExactly)
{
    // These runs are far too long for a 64-bit integer, and bigA and bigB differ in their last
    // digit alone, which a double would lose. The cases keep bare pointers into these strings, so
    // the strings must stay alive until the loop ends.
    std::string const one = "1" + std::string(30, '0'); // 10^30
    std::string const nines = std::string(30, '9');     // 10^30 - 1
    std::string const leadingZeros = std::string(40, '0') + "42";
    std::string const bigA = "v " + std::string(25, '7') + "1";
    std::string const bigB = "v " + std::string(25, '7') + "2";
    std::string const thousand = std::string(1000, '9');
    CompareCase const cases[] = {
        {one.c_str(), nines.c_str(), 1},  {nines.c_str(), one.c_str(), -1},        {leadingZeros.c_str(), "42", 0},
        {bigA.c_str(), bigB.c_str(), -1}, {thousand.c_str(), thousand.c_str(), 0}, {thousand.c_str(), one.c_str(), 1},
    };
    for (CompareCase const& c : cases)
        ExpectAllPairings(MStringCompare::CompareStringsAlphaNum, c.lhs, c.rhs, c.expected, false);
}

TEST(CompareStringsAlphaNum, IgnoresCaseAndDiacritics)
{
    EXPECT_EQ(MStringCompare::CompareStringsAlphaNum(Wide(u"\u00c9t\u00e9 9"), 0, MStringT<60>("ete 9"), 0, All), 0);
    // Unit by unit '9' would sort after '1'; after the blank the numbers count by value, so 9
    // comes before 10.
    EXPECT_LT(MStringCompare::CompareStringsAlphaNum(Wide(u"\u00c9t\u00e9 9"), 0, MStringT<60>("ETE 10"), 0, All), 0);
}

// ---------------------------------------------------------------------------
// Hash

struct HashCase
{
    // A view that owns nothing; the long text below is static, so it outlives the table.
    std::u16string_view units;
    std::uint32_t hash;
};

// Worked out independently of this code (a few lines of Python that apply
// the one-at-a-time steps to the folded units).
TEST(TextHash, MatchesHandComputedVectors)
{
    static std::u16string const longText = []
    {
        std::u16string t;
        for (int i = 0; i < 500; ++i)
            t += u"ab";
        return t;
    }();
    // "id" and "ID" share a hash, since case is folded first, but "cafe" with and without its
    // accent do not. The empty text hashes to 0.
    HashCase const cases[] = {
        {u"", 0x00000000},
        {u"a", 0xCA2E9442},
        {u"id", 0x1B60404D},
        {u"ID", 0x1B60404D},
        {u"abc", 0xED131F5B},
        {u"visible", 0x96C79D31},
        {u"controltype", 0xB4FA74FD},
        {u"Gain", 0x24672FD4},
        {u"Driftchamber", 0x4EF119E9},
        {u"cafe", 0x16544603},
        {u"caf\u00e9", 0xEEFBF723},
        {longText, 0x20467665},
    };
    for (HashCase const& c : cases)
        EXPECT_EQ(MTextHash(Wide(c.units)), c.hash) << "text of " << c.units.size() << " units";
}

TEST(TextHash, LiteralAndUnitFormsHashAlike)
{
    char const* const texts[] = {"", "a", "ID", "controltype", "Some Longer Attribute Name With Capitals"};
    for (char const* text : texts)
        EXPECT_EQ(MTextHash(MStringT<60>(text)), MTextHash(Wide(text))) << text;
    // A literal byte 0xE9 hashes as unit 0xFFE9.
    EXPECT_EQ(MTextHash(MStringT<60>("\xE9")), 0xC3A2BE23u);
    // The same byte value stored as a unit isn't widened with a sign, so it hashes differently
    // from the literal above.
    EXPECT_EQ(MTextHash(Wide(u"\u00e9")), 0x7D4B7A55u);
}

// Hashes worked out by the compiler equal the run-time ones.
static_assert(MTextHash("", 0) == 0);
// The length is passed in and leaves out the terminating zero; the value is the one the run-time
// table expects for "abc".
static_assert(MTextHash("abc", 3) == 0xED131F5B);

} // namespace
