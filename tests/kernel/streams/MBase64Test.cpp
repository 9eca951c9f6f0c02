/*
 * Checks base64 encoding for each padding length and the decode table's entries for a few special
 * characters.
 */
#include "streams/MBase64.h"

#include "streams/MStreamTestSupport.h"

#include <string>

TEST(Base64, EncodesGroupsWithTheSystemAlphabet)
{
    // The row 0xFB 0xFF shows the alphabet's end: its bits split into 62, 63 and 60, written "+",
    // "-" and "8", then one "=" as padding. Value 63 is "-" here, where the common alphabet has
    // "/".
    struct
    {
        ByteVector in;
        const char* out;
    } const cases[] = {
        {{}, ""},
        {{'f'}, "Zg=="},
        {{'f', 'o'}, "Zm8="},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
        {{0xFB, 0xFF}, "+-8="},
        {{0xFF, 0xFF, 0xFF}, "----"},
    };
    for (auto const& c : cases)
    {
        char out[16] = {};
        // Encode returns the number of characters written, and the string is cut to that count.
        // The longest row needs 8 of the 16.
        int n = MBase64::Encode<char>(c.in.data(), static_cast<int>(c.in.size()), out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.out);
    }
    EXPECT_EQ(MBase64::CharactersDecode[static_cast<unsigned char>('-')], 63);
    EXPECT_EQ(MBase64::CharactersDecode[static_cast<unsigned char>('/')], MBase64::InvalidMarker);
    EXPECT_EQ(MBase64::CharactersDecode[static_cast<unsigned char>('=')], MBase64::EndMarker);
    EXPECT_EQ(MBase64::CharactersDecode[static_cast<unsigned char>('\n')], MBase64::SkipMarker);
    EXPECT_EQ(MBase64::CharactersDecode[static_cast<unsigned char>('\r')], MBase64::InvalidMarker);
}
