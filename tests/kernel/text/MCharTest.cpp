#include "text/MString.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

TEST(Char, DiacriticsTableHas988SortedPairsFromC0ToFB4E)
{
    ASSERT_EQ(MChar::RemoveDiacriticsTabSize, 988);
    EXPECT_EQ(MChar::RemoveDiacriticsTab[0][0], 0x00C0);
    EXPECT_EQ(MChar::RemoveDiacriticsTab[987][0], 0xFB4E);
    for (int i = 1; i < MChar::RemoveDiacriticsTabSize; ++i)
        ASSERT_LT(MChar::RemoveDiacriticsTab[i - 1][0], MChar::RemoveDiacriticsTab[i][0]) << i;
}

TEST(Char, EveryTableEntryIsFoundByBisection)
{
    for (int i = 0; i < MChar::RemoveDiacriticsTabSize; ++i)
    {
        MChar const unit(static_cast<char16_t>(MChar::RemoveDiacriticsTab[i][0]));
        ASSERT_EQ(unit.GetWithoutDiacritics(), MChar::RemoveDiacriticsTab[i][1]) << i;
    }
}

TEST(Char, GetWithoutDiacriticsCases)
{
    struct
    {
        char16_t unit;
        char16_t expected;
    } const cases[] = {
        {0x00C0, 0x0041}, {0x00C5, 0x0041}, {0x00E9, 0x0065}, {0x1E08, 0x0043},
        {0x0385, 0x00A8}, {0x226E, 0x003C}, {0xFB4C, 0x05D1}, {0x00BF, 0x00BF}, // below the table
        {0x00C6, 0x00C6},                                                       // a ligature, not a letter with a mark
        {0x0041, 0x0041}, {0xAC00, 0xAC00},                                     // Hangul syllables stay
        {0x0344, 0x0344}, {0x1B06, 0x1B06},                                     // Balinese letters stay
        {0x212B, 0x212B}, // singleton decomposition (Angstrom sign)
        {0x01C4, 0x01C4}, // compatibility decomposition
        {0xFB4F, 0xFB4F}, // just past the table
        {0xFFFF, 0xFFFF},
    };
    for (auto const& c : cases)
        EXPECT_EQ(MChar(c.unit).GetWithoutDiacritics(), c.expected) << std::hex << int(c.unit);
}

TEST(Char, ConvertHexaToNumberReadsBothCases)
{
    for (int d = 0; d < 16; ++d)
    {
        EXPECT_EQ(MChar(MChar::HexaCharacters[d]).ConvertHexaToNumber(), d);
        EXPECT_EQ(MChar(static_cast<char16_t>(std::tolower(MChar::HexaCharacters[d]))).ConvertHexaToNumber(), d);
    }
}

TEST(Char, ConvertHexaToNumberThrowsForOtherUnits)
{
    for (char16_t const unit : {u'g', u'G', u'/', u':', u'@', u'`', u' ', u'\0', char16_t(0xFF10), char16_t(0xFF21)})
    {
        try
        {
            MChar(unit).ConvertHexaToNumber();
            ADD_FAILURE() << "no exception for " << int(unit);
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Invalid character to be converted to a number.");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetOtherText().IsEmpty());
        }
    }
}

// The percent escapes of links and the colour texts read their digits from
// single bytes: only the 22 digit bytes have a value, bytes from 0x80 up
// (units 0xFF80 and over once widened) none.
TEST(Char, GetHexaValueOfEveryByte)
{
    std::string_view const lower = "0123456789abcdef";
    std::string_view const upper = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b)
    {
        char const byte = static_cast<char>(b);
        std::size_t const inLower = lower.find(byte);
        std::size_t const inUpper = upper.find(byte);
        int const expected = inLower != std::string_view::npos   ? int(inLower)
                             : inUpper != std::string_view::npos ? int(inUpper)
                                                                 : -1;
        EXPECT_EQ(MChar(byte).GetHexaValue(), expected) << b;
    }
}

TEST(Char, HexaCharactersAreUpperCaseDigits)
{
    EXPECT_STREQ(MChar::HexaCharacters, "0123456789ABCDEF");
}

TEST(Char, EightBitCharsWidenAsSigned)
{
    EXPECT_EQ(MChar('a'), u'a');
    EXPECT_EQ(MChar('\xE9'), 0xFFE9);
    EXPECT_EQ(MChar(0x1E08), 0x1E08);
    EXPECT_EQ(MChar(0x11E08u), 0x1E08);
}
