/*
 * Checks the escaping of XML special characters and its reversal. Each row is escaped by a plain
 * convertor, by one prepared with InitializeEncoder and by the static function, which must all
 * agree, and is then turned back. Further rows show which sequences the way back accepts.
 */
#include "text/MEscapeConvertor.h"

#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using S = MStringT<60>;
} // namespace

TEST(EscapeConvertor, SpecialCharactersBothWays)
{
    MEscapeConvertor plain;
    MEscapeConvertor fast;
    fast.InitializeEncoder();
    // An ampersand is escaped even where it already starts a sequence, so escaping twice changes
    // the text twice. The way back removes one level.
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"line\nnext", "line&#10;next"},
        {"it's > 2", "it&apos;s &gt; 2"},
        {"", ""},
        {"&amp;", "&amp;amp;"},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(Text(plain.ConvertSpecialChars(c.in)), c.out);
        EXPECT_EQ(Text(fast.ConvertSpecialChars(c.in)), c.out);
        EXPECT_EQ(Text(MEscapeConvertor::ConvertToXML(c.in)), c.out);
        EXPECT_EQ(Text(plain.ConvertEscapeSequencies(c.out)), c.in);
    }
    // Long texts go through the replacer's staging buffer several times.
    std::string longText;
    std::string longEscaped;
    // 2100 characters grow to 4200, as each < becomes four.
    for (int i = 0; i < 700; ++i)
    {
        longText += "ab<";
        longEscaped += "ab&lt;";
    }
    EXPECT_EQ(Text(fast.ConvertSpecialChars(longText.c_str())), longEscaped);
    EXPECT_EQ(Text(plain.ConvertSpecialChars(longText.c_str())), longEscaped);
    S wide;
    wide << MChar(u'\u0416') << MChar(u'<');
    EXPECT_EQ(Units(fast.ConvertSpecialChars(wide)), u"\u0416&lt;");
}

TEST(EscapeConvertor, UnescapingRows)
{
    // Known names are read in any letter case, and the semicolon may be missing at the end of the
    // text. Elsewhere the character after the name is consumed whatever it is, so &ampX loses its
    // X. Unknown sequences stay as they are. The result isn't read again: &amp;lt; stops at &lt;.
    MEscapeConvertor c;
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;&gt;&apos;&quot;&#10;", "<>'\"\n"},
        {"&AMP;", "&"},
        {"&ampX", "&"},
        {"a & b", "a & b"},
        {"&nbsp;", "&nbsp;"},
        {"&amp;lt;", "&lt;"},
        {"&#13;&#x41;", "&#13;&#x41;"},
        {"&", "&"},
        {"&am", "&am"},
        {"&amp", "&"},
        {"x&lt", "x<"},
    };
    for (auto const& k : cases)
        EXPECT_EQ(Text(c.ConvertEscapeSequencies(k.in)), k.out) << k.in;
}
