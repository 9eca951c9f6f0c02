/*
 * Checks how the extraction cuts names into words and how the string class searches, filters,
 * scores and splits text. The word tests go through Extract8 and Extract16, which pass 8-bit or
 * 16-bit text with an explicit length and turn the resulting list into standard strings through
 * Words. The TextMatching tests call the string's methods directly. Each test builds its own lists
 * and strings, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/MList.h"
#include "core/MExtractWords.h"
#include "kernel/text/MStringTestSupport.h"
#include "text/MStringList.h"

namespace
{

std::vector<std::string> Words(MStringList const& list)
{
    std::vector<std::string> words;
    for (int i = 0; i < list.GetCount(); ++i)
        words.push_back(Text(list[i]));
    return words;
}

std::vector<std::string> Extract8(std::string const& text, char join = 1)
{
    MStringList list;
    MExtractWords_(list, text.data(), static_cast<int>(text.size()), join);
    return Words(list);
}

std::vector<std::string> Extract16(std::u16string const& text, char join = 1)
{
    MStringList list;
    std::vector<MChar> units(text.begin(), text.end());
    MExtractWords_(list, units.data(), static_cast<int>(units.size()), join);
    return Words(list);
}

using List = std::vector<std::string>;

} // namespace

// A run of digits goes to the word before it with one space between, whatever separators stood
// there: "Comp-1-2" becomes "Comp 1 2". "2a" holds a letter, so it stays a word of its own. Text
// made only of separators yields one empty word, while an empty text yields no word.
TEST(ExtractWords, JoinsStandAloneNumbersToTheWordBefore)
{
    struct Case
    {
        char const* text;
        List words;
    } const cases[] = {
        {"Band 1 Gain", {"Band 1", "Gain"}},
        {"Band 1 - Gain", {"Band 1", "Gain"}},
        {"EQ 2a", {"EQ", "2a"}},
        {"Delay L/R 100 ms", {"Delay", "L", "R 100", "ms"}},
        {"Comp-1-2", {"Comp 1 2"}},
        {"1 2 Gain", {"1 2", "Gain"}},
        {"Mod 2 - Rate 10", {"Mod 2", "Rate 10"}},
        {"  ", {""}},
        {"-- / --", {""}},
        {"", {}},
        {"x", {"x"}},
        {"A  ,, 7", {"A 7"}},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(Extract8(c.text), c.words) << c.text;
        // Widening char by char is right only while the rows are plain ASCII; a byte above 127
        // needs its own 16-bit literal, as in the next test.
        std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(Extract16(wide), c.words) << c.text << " (16-bit)";
    }
}

TEST(ExtractWords, CharactersOutsideAsciiSeparate)
{
    // 0xE9 is "e" with an acute accent in Latin-1; above 127 it is never a
    // letter, in either form.
    EXPECT_EQ(Extract8("Gr\xE9n 3"), (List{"Gr", "n 3"}));
    EXPECT_EQ(Extract16(u"Gr\u00E9n 3"), (List{"Gr", "n 3"}));
    EXPECT_EQ(Extract16(u"\u4E2D 1"), (List{"1"}));
}

TEST(ExtractWords, AppendsWithoutClearingAndReadsOnlyTheGivenLength)
{
    MStringList list;
    list.Add(MStringT<60>("kept"));
    char const text[] = "Rate 4 Depth";
    // The length ends right after the 4, inside the array, so reading past it would add "Depth".
    MExtractWords_(list, text, 6, 1); // "Rate 4"
    EXPECT_EQ(Words(list), (List{"kept", "Rate 4"}));
}

TEST(ExtractWords, WithoutJoiningEveryRunIsAWord)
{
    EXPECT_EQ(Extract8("Band 1 - Gain", 0), (List{"Band", "1", "Gain"}));
}

// The kernel's text routines that the plug-in layer matches names with.
TEST(TextMatching, SearchFromEndFindsTheLastOccurrenceAtOrBeforeStart)
{
    // start limits where a match may begin, not where it ends: " - " stands at 6 and 14, so start
    // 13 finds 6 and start 5 finds nothing, while "ab" from 0 still matches in "abab".
    struct Case
    {
        char const* text;
        char const* needle;
        int start;
        int expected;
    } const cases[] = {
        {"Band 1 - Mod 2 - Rate", " - ", 0x7FFFFFFF, 14},
        {"Band 1 - Mod 2 - Rate", " - ", 13, 6},
        {"Band 1 - Mod 2 - Rate", " - ", 5, -1},
        {"abc", "abc", 0x7FFFFFFF, 0},
        {"abc", "ABC", 0x7FFFFFFF, -1},
        {"abab", "ab", 0, 0},
        {"xab", "ab", 0, -1},
        {"ab", "abc", 0x7FFFFFFF, -1},
    };
    for (auto const& c : cases)
        EXPECT_EQ(MStringT<60>(c.text).SearchFromEndCST(MStringT<60>(c.needle), c.start), c.expected)
            << c.text << " / " << c.needle << " from " << c.start;
}

TEST(TextMatching, CutOffInsideKeepsOnlyAsciiLettersAndDigits)
{
    struct Case
    {
        std::u16string text;
        char const* expected;
    } const cases[] = {
        {u"My Preset #1!", "MyPreset1"},
        {u"Gr\u00F6\u00DFe 2", "Gre2"},
        {u"#!? -", ""},
        {u"AZaz09", "AZaz09"},
    };
    for (auto const& c : cases)
    {
        MStringT<60> text = Wide(c.text);
        text.CutOffInsideT(MStringT<60>::CutOffClassificators::AllExceptAlpha());
        EXPECT_EQ(Text(text), c.expected);
    }
}

// Where one text holds the other in any case, the score is occurrences times length times 1000,
// less both lengths: "aa" lies in "aaa" twice, overlapping, so 2 * 2 * 1000 - 3 - 2 = 3995.
// Otherwise the longest prefixes of the first text's words found in the other add up: for "High
// Shelf" and "shelving", "h" gives 1 and "shel" 4, so 5.
TEST(TextMatching, SimilarityScoresContainmentThenWordPrefixes)
{
    struct Case
    {
        char const* self;
        char const* other;
        int expected;
    } const cases[] = {
        {"Low Cut", "cut", 1 * 3 * 1000 - 7 - 3},
        {"Low Cut", "lowpass", 3},
        {"Cut", "cut", (3 + 3) * 1000 - 6},
        {"aaa", "aa", 2 * 2 * 1000 - 3 - 2},
        {"High Shelf", "shelving", 5},
        {"lowpass", "Low Cut", 3},
        {"Gain", "xyz", 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(MStringT<60>(c.self).GetSimilarity_SubStringsT(MStringT<60>(c.other)), c.expected)
            << c.self << " / " << c.other;
}

TEST(TextMatching, MaxSubStringIsTheLongestPrefixFoundAnywhere)
{
    MStringT<60> const word("Release Time");
    EXPECT_EQ(MStringT<60>::MaxSubString(word, 0, MStringT<60>("fast rel"), 7), 3);
    EXPECT_EQ(MStringT<60>::MaxSubString(word, 8, MStringT<60>("TIMER"), 4), 4);
    EXPECT_EQ(MStringT<60>::MaxSubString(word, 8, MStringT<60>("TIMER"), 2), 2);
    EXPECT_EQ(MStringT<60>::MaxSubString(word, 0, MStringT<60>(""), 7), 0);
    EXPECT_EQ(MStringT<60>::MaxSubString(word, 0, MStringT<60>("release"), 0), 0);
}

// Only a field without characters takes the empty value -99; " 5" and "-" have characters but do
// not start with a number and give 0. A separator at the very end opens no further field, so "4,"
// is one value.
TEST(TextMatching, SplitGivesOneIntegerPerFieldAndTheEmptyValueForEmptyFields)
{
    struct Case
    {
        char const* text;
        std::vector<int> values;
    } const cases[] = {
        {"1,2,3", {1, 2, 3}}, {",5", {-99, 5}},  {"1,,3", {1, -99, 3}},
        {"4,", {4}},          {"1,,", {1, -99}}, {"7x,-2", {7, -2}},
        {" 5", {0}},          {"-", {0}},        {"", {}},
    };
    for (auto const& c : cases)
    {
        MListT<int, MItemType::Value, 1, 32> values;
        MStringT<60>(c.text).SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u',')}, values, -99);
        std::vector<int> got(values.begin(), values.end());
        EXPECT_EQ(got, c.values) << c.text;
    }
}

TEST(TextMatching, SplitKeepsEveryValueBeyondTheInlineRoom)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += (i > 0 ? "," : "") + std::to_string(i * 3);
    MListT<int, MItemType::Value, 1, 32> values;
    MStringT<60>(text.c_str()).SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u',')}, values, 0);
    ASSERT_EQ(values.GetCount(), 40);
    EXPECT_EQ(values[39], 117);
}
