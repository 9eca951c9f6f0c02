/*
 * Checks that a key made of a text and its hash gets the same hash whether the compiler or the
 * running program works it out, and that key equality ignores ASCII case but not accents.
 * MStringKey supplies the compile-time side, MTextHash the run-time side, and MStringAndHashT
 * holds the pair under test.
 */
#include "text/MStringAndHash.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using ::Wide;

// Compare whole texts.
constexpr int WholeText = MStringCompare::MaximumCount;

TEST(TextHash, CompileTimeKeysEqualRunTimeHash)
{
    // Being constexpr, these keys are hashed by the compiler; the loop then hashes the same texts
    // at run time, once as literals and once as units.
    static constexpr MStringKey keys[] = {"id", "Visible", "controltype", "PosX", "a", ""};
    for (MStringKey const& key : keys)
    {
        EXPECT_EQ(key.hash, MTextHash(MStringT<60>(key.Text))) << key.Text;
        EXPECT_EQ(key.hash, MTextHash(Wide(key.Text))) << key.Text;
    }
}

// ---------------------------------------------------------------------------
// MStringAndHashT

TEST(StringAndHash, KeyFromTextCarriesHashAndMatchesOtherCase)
{
    MStringAndHashT<24> const key(MStringT<60>("ID"));
    EXPECT_EQ(key.GetHash(), 0x1B60404Du);
    // Compared with case, to show that the key keeps "ID" as given although its hash is that of
    // "id".
    EXPECT_EQ(MStringCompare::CompareStringsCS(key.GetString(), 0, MStringT<60>("ID"), 0, WholeText), 0);

    static constexpr MStringKey IdKey("id");
    EXPECT_TRUE(key == MStringAndHashT<24>(IdKey));
    EXPECT_TRUE(key == MStringAndHashT<24>("id", 0x1B60404D));
    EXPECT_FALSE(key == MStringAndHashT<24>(MStringT<60>("idx")));
}

TEST(StringAndHash, KeysDifferingInDiacriticsDoNotMatch)
{
    MStringAndHashT<24> const plain(MStringT<60>("cafe"));
    MStringAndHashT<24> const accented(Wide(u"caf\u00e9"));
    // The text comparison drops the accent and finds these equal, so key equality can't rest on it
    // alone: the differing hashes must decide.
    EXPECT_EQ(MStringCompare::CompareStrings(plain.GetString(), 0, accented.GetString(), 0, WholeText), 0);
    EXPECT_NE(plain.GetHash(), accented.GetHash());
    EXPECT_FALSE(plain == accented);
}

TEST(StringAndHash, HashIsOverTheStoredText)
{
    // 30 units from an inline MStringT<60> go to a heap block in the key.
    MStringT<60> const thirty = Wide("abcdefghijABCDEFGHIJabcdefghij");
    MStringAndHashT<24> const key(thirty);
    EXPECT_EQ(key.GetString().GetLength(), 30);
    EXPECT_EQ(key.GetHash(), MTextHash(thirty));

    MStringAndHashT<24> const formatted(MStringFormatter("Key{0}").arg(7));
    EXPECT_EQ(formatted.GetHash(), MStringKey("key7").hash);
    EXPECT_TRUE(formatted == MStringAndHashT<24>(MStringKey("KEY7")));
}

// Constant keys hashed by the compiler carry the run-time hash of their text.
static_assert(MStringKey("id").hash == 0x1B60404D);
static_assert(MStringKey("ID").hash == 0x1B60404D);
static_assert(MStringKey("visible").hash == 0x96C79D31);
// The length leaves out the terminating zero.
static_assert(MStringKey("controltype").Length == 11);

} // namespace
