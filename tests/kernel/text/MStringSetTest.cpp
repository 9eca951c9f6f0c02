#include "text/MStringSet.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using S = MStringT<60>;
} // namespace

TEST(StringSet, StableCopiesInBlocks)
{
    MStringSet set;
    const char* literal = "Literal";
    EXPECT_EQ(set.Add(S(literal)), literal);
    EXPECT_EQ(set.GetBlockCount(), 0);

    const char* cafe = set.Add(Wide(u"Caf\u00E9"));
    EXPECT_STREQ(cafe, "Cafe");
    EXPECT_EQ(set.GetBlockCount(), 1);

    std::u16string big(4100, u'x');
    const char* first = set.Add(Wide(big));
    const char* second = set.Add(Wide(big));
    EXPECT_EQ(set.GetBlockCount(), 2); // 5 + 4101 fit, the next 4101 does not
    EXPECT_EQ(std::strlen(first), 4100u);
    EXPECT_EQ(std::strlen(second), 4100u);
    EXPECT_STREQ(cafe, "Cafe");

    EXPECT_EQ(std::strlen(set.Add(Wide(std::u16string(8191, u'y')))), 8191u);
    EXPECT_EQ(set.GetBlockCount(), 3);
    try
    {
        set.Add(Wide(std::u16string(8192, u'z')));
        ADD_FAILURE();
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "MStringSet failure");
    }
    EXPECT_EQ(set.GetBlockCount(), 3);
    EXPECT_STREQ(cafe, "Cafe");
}

// Every unit is folded wherever it stands in a long text: those below
// U+00C0 as they are, the others to their base character (or their low
// byte when they have none), around the edges of four-unit groups.
TEST(StringSet, FoldsEveryUnitAtEveryPosition)
{
    struct
    {
        char16_t unit;
        char expected;
    } const cases[] = {{u'a', 'a'},         {u'\u007F', '\x7F'}, {u'\u0080', '\x80'},
                       {u'\u00BF', '\xBF'}, {u'\u00C0', 'A'},    {u'\u00E9', 'e'},
                       {u'\u0107', 'c'},    {u'\u2013', '\x13'}, {u'\u4E00', '\x00'}};
    MStringSet set;
    for (auto const& c : cases)
        for (int position = 0; position < 13; ++position)
        {
            std::u16string text(13, u'm');
            text[static_cast<std::size_t>(position)] = c.unit;
            std::string expected(13, 'm');
            expected[static_cast<std::size_t>(position)] = c.expected;
            const char* folded = set.Add(Wide(text));
            EXPECT_EQ(std::string(folded, 13), expected) << int(c.unit) << " at " << position;
            EXPECT_EQ(folded[13], '\0');
        }
}

// A moved set takes its blocks along: the copies stay where they were.
TEST(StringSet, AMovedSetKeepsItsCopies)
{
    MStringSet set;
    const char* first = set.Add(Wide(u"Caf\u00E9 au lait"));
    MStringSet moved(std::move(set));
    EXPECT_STREQ(first, "Cafe au lait");
    const char* second = moved.Add(Wide(u"Second"));
    MStringSet assigned;
    assigned.Add(Wide(u"Gone"));
    assigned = std::move(moved);
    EXPECT_STREQ(first, "Cafe au lait");
    EXPECT_STREQ(second, "Second");
    EXPECT_EQ(assigned.GetBlockCount(), 1);
    EXPECT_STREQ(set.Add(Wide(u"Again")), "Again");
}

namespace MStringSetTestFile
{

// What Add keeps of the text MStringT makes of head, separator and tail.
std::string JoinedByAdd(MStringSet& set, MStringT<60> const& head, char const* separator, char const* tail)
{
    MStringT<60> joined(head);
    joined << separator << tail;
    return set.Add(joined);
}

std::string JoinedByAdd(MStringSet& set, MStringT<60> const& head, char const* separator, MStringT<60> const& tail)
{
    MStringT<60> joined(head);
    joined << separator << tail;
    return set.Add(joined);
}

} // namespace MStringSetTestFile

// A joined copy reads as the copy of the joined text would: the head folded
// as Add folds it (literal or not), the 8-bit parts as MStringT widens them.
TEST(StringSet, JoinedCopiesFoldLikeTheJoinedText)
{
    struct
    {
        MStringT<60> head;
        char const* separator;
        char const* tail;
        char const* expected;
    } const cases[] = {
        {S("Reverb"), " - ", "Early 1 - Tap 12 Level", "Reverb - Early 1 - Tap 12 Level"},
        {Wide(u"Caf\u00E9 Gr\u00FCn"), " - ", "Size", "Cafe Grun - Size"},
        {S("Grid - "), "", "Size", "Grid - Size"},
        {S("Literal"), "", "", "Literal"},
        {MStringT<60>(), " - ", "Tail", " - Tail"},
    };
    MStringSet set;
    for (auto const& c : cases)
    {
        char const* joined = set.AddJoined(c.head, c.separator, c.tail);
        EXPECT_STREQ(joined, c.expected);
        EXPECT_EQ(std::string(joined), MStringSetTestFile::JoinedByAdd(set, c.head, c.separator, c.tail));
        // The head and separator made once give the same copy.
        MStringSet::Prefix const prefix(c.head, c.separator);
        EXPECT_STREQ(set.AddJoined(prefix, c.tail), c.expected);
        EXPECT_STREQ(set.AddJoined(prefix, c.tail), c.expected);
    }
    // Never the literal itself: the copy lives in the set.
    char const* literal = "Literal";
    EXPECT_NE(set.AddJoined(S(literal), "", ""), literal);
}

// Bytes above ASCII in the 8-bit parts, at every position around the groups
// of eight, fold as the joined text's units do.
TEST(StringSet, JoinedCopiesFoldHighBytesAtEveryPosition)
{
    char const highs[] = {'\x80', '\xB0', '\xC0', '\xE9', '\xFF'};
    MStringSet set;
    for (char const high : highs)
        for (int position = 0; position < 19; ++position)
        {
            std::string tail(19, 'q');
            tail[static_cast<std::size_t>(position)] = high;
            std::string const expected = MStringSetTestFile::JoinedByAdd(set, S("Head"), " - ", tail.c_str());
            EXPECT_EQ(std::string(set.AddJoined(S("Head"), " - ", tail.c_str())), expected)
                << int(static_cast<unsigned char>(high)) << " at " << position;
            EXPECT_EQ(std::string(set.AddJoined(Wide(u"H\u00E9ad"), tail.c_str(), "")),
                      MStringSetTestFile::JoinedByAdd(set, Wide(u"H\u00E9ad"), tail.c_str(), ""))
                << int(static_cast<unsigned char>(high)) << " at " << position;
        }
}

// The joined length counts against the block size as a text's does.
TEST(StringSet, JoinedCopiesFailAtTheBlockSize)
{
    MStringSet set;
    std::string const half(4095, 'h');
    EXPECT_EQ(std::strlen(set.AddJoined(Wide(std::u16string(4095, u'x')), "+", half.c_str())), 8191u);
    int const blocks = set.GetBlockCount();
    try
    {
        set.AddJoined(Wide(std::u16string(4096, u'x')), "+", half.c_str());
        ADD_FAILURE();
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "MStringSet failure");
    }
    EXPECT_EQ(set.GetBlockCount(), blocks);
    MStringSet::Prefix const fits(Wide(std::u16string(4095, u'x')), "+");
    EXPECT_EQ(std::strlen(set.AddJoined(fits, half.c_str())), 8191u);
    MStringSet::Prefix const tooLong(Wide(std::u16string(4096, u'x')), "+");
    int const before = set.GetBlockCount();
    try
    {
        set.AddJoined(tooLong, half.c_str());
        ADD_FAILURE();
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "MStringSet failure");
    }
    EXPECT_EQ(set.GetBlockCount(), before);
}

// A text as the tail folds as it would inside the joined text, literal or
// not, across the groups of four units.
TEST(StringSet, JoinedCopiesTakeATextAsTheTail)
{
    struct
    {
        MStringT<60> head;
        char const* separator;
        MStringT<60> tail;
        char const* expected;
    } const cases[] = {
        {S("Early reflections 1"), " - ", S("Size"), "Early reflections 1 - Size"},
        {Wide(u"Caf\u00E9"), " - ", Wide(u"T\u00E2p 12 Level"), "Cafe - Tap 12 Level"},
        {S("Grid - "), "", Wide(u"Gr\u00FCn \u00C0 la carte"), "Grid - Grun A la carte"},
        {Wide(u"x"), "", Wide(u"\u2013\u00E9abcdefg\u00E9"),
         "x\x13"
         "eabcdefge"},
    };
    MStringSet set;
    for (auto const& c : cases)
    {
        char const* joined = set.AddJoined(c.head, c.separator, c.tail);
        EXPECT_STREQ(joined, c.expected);
        EXPECT_EQ(std::string(joined), MStringSetTestFile::JoinedByAdd(set, c.head, c.separator, c.tail));
        // The head and separator made once give the same copy.
        MStringSet::Prefix const prefix(c.head, c.separator);
        EXPECT_STREQ(set.AddJoined(prefix, c.tail), c.expected);
        EXPECT_STREQ(set.AddJoined(prefix, c.tail), c.expected);
    }
}

// Texts of every length up to past two groups of sixteen bytes or eight
// units, plain and with one unit or byte that is not, at every position:
// the wide steps, the last group taken again over its neighbours and the
// short texts fold as one unit at a time would.
TEST(StringSet, FoldsTextsOfEveryLengthAtEveryPosition)
{
    struct
    {
        char16_t unit;
        char expected;
    } const units[] = {{u'\u00BF', '\xBF'}, {u'\u00C0', 'A'}, {u'\u00E9', 'e'}, {u'\u2013', '\x13'}};
    char const bytes[] = {'\x80', '\xC0', '\xE9'};
    MStringSet set;
    for (int length = 1; length <= 40; ++length)
    {
        auto const n = static_cast<std::size_t>(length);
        std::u16string plainUnits(n, u'k');
        for (std::size_t k = 0; k < n; ++k)
            plainUnits[k] = static_cast<char16_t>(u' ' + (k * 7) % 95);
        std::string plain(n, 'k');
        for (std::size_t k = 0; k < n; ++k)
            plain[k] = static_cast<char>(plainUnits[k]);
        EXPECT_EQ(std::string(set.Add(Wide(plainUnits))), plain) << length;
        EXPECT_EQ(std::string(set.AddJoined(S("H"), "", plain.c_str())), "H" + plain) << length;
        for (std::size_t position = 0; position < n; ++position)
        {
            for (auto const& c : units)
            {
                std::u16string text = plainUnits;
                text[position] = c.unit;
                std::string expected = plain;
                expected[position] = c.expected;
                EXPECT_EQ(std::string(set.Add(Wide(text))), expected)
                    << int(c.unit) << " at " << position << " of " << length;
            }
            for (char const high : bytes)
            {
                std::string tail = plain;
                tail[position] = high;
                EXPECT_EQ(std::string(set.AddJoined(S("H"), "", tail.c_str())),
                          MStringSetTestFile::JoinedByAdd(set, Wide(u"H"), "", tail.c_str()))
                    << int(static_cast<unsigned char>(high)) << " at " << position << " of " << length;
            }
        }
    }
}
