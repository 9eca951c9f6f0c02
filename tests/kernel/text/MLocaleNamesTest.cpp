/*
 * Checks the language and country tables: their values, their fallbacks, the order of the names
 * and the form of the names. A shared helper tests both tables as a whole, and the other tests add
 * fixed values and the sorting rule. The numbers are spelled out, so inserting or moving an entry
 * shows up as a failure.
 */
#include "text/MLocale.h"

#include "support/text/KeywordTableChecks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace MLocaleNamesTest
{
using KeywordTableChecks::ExpectKeywordTable;
using Language = MLocale::Language;
using Country = MLocale::Country;

std::string Lower(char const* name)
{
    std::string text(name);
    // tolower accepts only values an unsigned char can hold, so a negative char has to be
    // converted first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(MLocaleNames, LanguagesAndCountriesReadTheirNamesInAnyCaseElseTheirFallback)
{
    // The arguments are the expected number of entries and the value for unknown texts. With 142
    // languages the last value is 141.
    ExpectKeywordTable<Language>(142, Language::English);
    ExpectKeywordTable<Country>(241, Country::Default);
}

TEST(MLocaleNames, NamedValuesAndTheTextsThatNameNothing)
{
    // Each text goes through both parsers. A language of 31 or a country of 0 may also be the
    // fallback, so a match is proved by rows with other values: Georgia is country 81 but no
    // language, and Georgian is language 41 but no country. Names match whole, so Korea or a blank
    // inside United States finds nothing.
    struct Case
    {
        char const* text;
        int language, country;
    } const cases[] = {
        {"English", 31, 0},
        {"ENGLISH", 31, 0},
        {"nynorsk", 141, 0},
        {"C", 1, 0},
        {"c", 1, 0},
        {"Zulu", 140, 0},
        {"Default", 0, 0},
        {"", 31, 0},
        {"Klingon", 31, 0},
        {"English ", 31, 0},
        {"UnitedStates", 31, 225},
        {"United States", 31, 0},
        {"unitedkingdom", 31, 224},
        {"Germany", 31, 82},
        {"Korea", 31, 0},
        {"DemocraticRepublicOfKorea", 31, 113},
        {"RepublicOfKorea", 31, 114},
        {"VietNam", 31, 232},
        {"Zimbabwe", 31, 240},
        {"Georgia", 31, 81},
        {"Georgian", 41, 0},
    };
    for (auto const& c : cases)
    {
        MStringT<60> const text(c.text);
        EXPECT_EQ(int(Language::ParseString(text)), c.language) << c.text;
        EXPECT_EQ(int(Country::ParseString(text)), c.country) << c.text;
    }
    EXPECT_EQ(Language::English, 31);
    EXPECT_EQ(Language::Nynorsk, 141);
    EXPECT_EQ(Country::UnitedStates, 225);
    EXPECT_EQ(Country::USVirginIslands, 234);
}

// The order of the tables, checked against their rule rather than against a
// copy: languages alphabetical between "C" and "Nynorsk", countries
// alphabetical except the entries that stand beside their relatives.
TEST(MLocaleNames, TablesKeepTheirAlphabeticalOrderAndItsKnownExceptions)
{
    EXPECT_STREQ(Language::Names[0], "Default");
    EXPECT_STREQ(Language::Names[1], "C");
    EXPECT_STREQ(Language::Names[141], "Nynorsk");
    // The first pair compared is 2 and 3, which leaves out the two leading entries; 140 is the
    // last index before Nynorsk. Lower case is needed because a plain comparison puts all capitals
    // before the small letters.
    for (int i = 3; i <= 140; ++i)
        EXPECT_LT(Lower(Language::Names[i - 1]), Lower(Language::Names[i])) << i;

    struct Placed
    {
        int value;
        char const* name;
    } const placed[] = {
        {49, "DemocraticRepublicOfCongo"},
        {50, "PeoplesRepublicOfCongo"},
        {53, "IvoryCoast"},
        {75, "MetropolitanFrance"},
        {113, "DemocraticRepublicOfKorea"},
        {114, "RepublicOfKorea"},
        {181, "StLucia"},
        {182, "StVincentAndTheGrenadines"},
        {233, "BritishVirginIslands"},
        {234, "USVirginIslands"},
    };
    // The values of the entries that stand outside the alphabetical order.
    std::set<int> out;
    for (auto const& p : placed)
    {
        EXPECT_STREQ(Country::Names[p.value], p.name);
        out.insert(p.value);
    }
    int previous = 1;
    for (int i = 2; i < Country::Count; ++i)
    {
        // A skipped entry doesn't become the previous one. After 49 and 50, entry 51 is therefore
        // compared with 48.
        if (out.count(i))
            continue;
        EXPECT_LT(Lower(Country::Names[previous]), Lower(Country::Names[i])) << i;
        previous = i;
    }
}

TEST(MLocaleNames, NamesAreSingleWordsOfLetters)
{
    auto check = [](char const* const* names, int count, std::size_t longest)
    {
        std::size_t max = 0;
        for (int i = 0; i < count; ++i)
        {
            for (char const* c = names[i]; *c; ++c)
                EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(*c))) << names[i];
            max = std::max(max, std::strlen(names[i]));
        }
        // The exact maximum is tested, so a longer name, or a change to the only longest one, is
        // noticed.
        EXPECT_EQ(max, longest);
    };
    check(Language::Names, Language::Count, 13);
    check(Country::Names, Country::Count, 38);
    EXPECT_STREQ(Country::Names[Country::SouthGeorgiaAndTheSouthSandwichIslands],
                 "SouthGeorgiaAndTheSouthSandwichIslands");
}
} // namespace MLocaleNamesTest
