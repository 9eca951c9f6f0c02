/*
 * Tests the hash maps for several kinds of keys and for values that are held directly, owned or
 * borrowed. Text keys match across ASCII case, while numbers, characters and pointers match
 * exactly. The buckets are created late, keep their items sorted by key, and can be renumbered by
 * Initialize without losing any. TrackedValue counts its instances to show what an owning map
 * deletes and copies.
 */
#include "containers/MHashMap.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct TrackedValue
{
    static inline int Live = 0;
    int Value;
    explicit TrackedValue(int value) : Value(value) { ++Live; }
    // Copies count as well, so a deep copy of a map shows up as a higher number.
    TrackedValue(const TrackedValue& other) : Value(other.Value) { ++Live; }
    ~TrackedValue() { --Live; }
};

using IntByText = MHashMapStringT<int, MItemType::Value>;
} // namespace

TEST(HashMap, TextKeysFindEachOtherAcrossAsciiCase)
{
    IntByText map;
    map.Add("Gain", 1);
    ASSERT_NE(map.Get("GAIN"), nullptr);
    EXPECT_EQ(*map.Get("gain"), 1);
    EXPECT_TRUE(map.Exists("gAiN"));
    EXPECT_FALSE(map.Exists("Gains"));
    // Add does not replace: two items now share the key, and a lookup may return either of them.
    map.Add("Gain", 2); // no check for an equal key
    EXPECT_EQ(map.GetCount(), 2);
    const int found = *map.Get("Gain");
    EXPECT_TRUE(found == 1 || found == 2);
    // Each Delete removes one matching item, so the two equal keys take two calls.
    map.Delete("GAIN");
    map.Delete("gain");
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Get("Gain"), nullptr);
}

TEST(HashMap, LookupsOnANewMapCreateNothingButDeleteCreatesTheBuckets)
{
    IntByText map;
    EXPECT_EQ(map.Get("x"), nullptr);
    EXPECT_FALSE(map.Exists("x"));
    EXPECT_EQ(map.GetBucketCount(), 0);
    // Even a Delete that finds nothing sets up the 32 default buckets, while lookups leave the map
    // bare. Clear drops the buckets again, and the next Add brings them back.
    map.Delete("x");
    EXPECT_EQ(map.GetBucketCount(), 32);
    EXPECT_EQ(map.GetCount(), 0);
    map.Clear();
    EXPECT_EQ(map.GetBucketCount(), 0);
    map.Add("y", 3);
    EXPECT_EQ(map.GetBucketCount(), 32);
}

TEST(HashMap, OwnedValuesAreDeletedUnlessKept)
{
    TrackedValue::Live = 0;
    {
        MHashMapStringT<TrackedValue, MItemType::Owned> map;
        for (int i = 0; i < 50; ++i)
            map.Add(MStringT<60>(i), new TrackedValue(i));
        EXPECT_EQ(TrackedValue::Live, 50);
        EXPECT_EQ(map.Get(MStringT<60>(17))->Value, 17);

        TrackedValue* kept = map.Get(MStringT<60>(3));
        // With keep the map forgets the pointer but the object lives on: still 50 until the test
        // deletes it, then 48 after the plain Delete of key 4.
        map.Delete(MStringT<60>(3), true);
        EXPECT_EQ(TrackedValue::Live, 50);
        delete kept;
        map.Delete(MStringT<60>(4));
        EXPECT_EQ(TrackedValue::Live, 48);

        // The copy clones the 48 remaining objects, 96 in all, and each map deletes its own at the
        // end of the block.
        auto copy = map; // deep copy
        EXPECT_EQ(TrackedValue::Live, 96);
        EXPECT_NE(copy.Get(MStringT<60>(5)), map.Get(MStringT<60>(5)));
    }
    EXPECT_EQ(TrackedValue::Live, 0);
}

TEST(HashMap, BucketsKeepItemsSortedBeyondTheirInlineRoom)
{
    IntByText map;
    map.Initialize(1); // one bucket: every key collides
    EXPECT_EQ(map.GetBucketCount(), 1);
    // Adding from 99 down to 0 makes the bucket insert against its order instead of simply
    // appending.
    for (int i = 99; i >= 0; --i)
        map.Add(MStringT<60>("key") << MStringT<60>(i), i);
    const auto& bucket = map.GetBucket(0);
    ASSERT_EQ(bucket.GetCount(), 100);
    // The order is that of texts, not of numbers: "key10" comes before "key2". It must be strict
    // here, since no key repeats.
    for (int i = 1; i < bucket.GetCount(); ++i)
        EXPECT_LT(MOrder<MStringT<60>>::Compare(bucket[i - 1].GetKey(), bucket[i].GetKey()), 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(*map.Get(MStringT<60>("KEY") << MStringT<60>(i)), i);
}

TEST(HashMap, InitializeRoundsToPowersOfTwoAndKeepsStoredItems)
{
    struct Case
    {
        // Requests are rounded up to a power of two, so 3 gives 4 and 100 gives 128; 0 leaves the
        // map without buckets.
        int requested, buckets;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {32, 32}, {100, 128}};
    for (const auto& c : cases)
    {
        IntByText map;
        map.Initialize(c.requested);
        EXPECT_EQ(map.GetBucketCount(), c.buckets) << c.requested;
    }

    IntByText map;
    for (int i = 0; i < 300; ++i)
        map.Add(MStringT<60>(i), i);
    // The 300 items now share four buckets, so they must be spread anew, and again for 512.
    map.Initialize(4);
    EXPECT_EQ(map.GetBucketCount(), 4);
    map.Initialize(512);
    EXPECT_EQ(map.GetBucketCount(), 512);
    EXPECT_EQ(map.GetCount(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(*map.Get(MStringT<60>(i)), i);
    map.Initialize(0);
    EXPECT_EQ(map.GetBucketCount(), 32); // the items need buckets again
    EXPECT_EQ(*map.Get(MStringT<60>(299)), 299);
}

TEST(HashMap, NumberCharacterAndPointerKeys)
{
    MHashMapT<int, MItemType::Value, double, MItemType::Value> numbers;
    // The keys run from -500 to 494 in steps of 7, so negative numbers are hashed too and -499
    // falls into a gap.
    for (int i = -500; i < 500; i += 7)
        numbers.Add(i, i * 0.5);
    EXPECT_EQ(*numbers.Get(-500), -250.0);
    EXPECT_EQ(numbers.Get(-499), nullptr);

    MHashMapT<MChar, MItemType::Value, char, MItemType::Value> characters;
    characters.Add(MChar(u'\u00e9'), 'e');
    characters.Add(MChar('A'), 'a');
    EXPECT_EQ(*characters.Get(MChar(u'\u00e9')), 'e');
    EXPECT_EQ(characters.Get(MChar('a')), nullptr); // numbers: no folding
    EXPECT_EQ(MHashKeyTraits<MChar>::Hash(MChar(u'\u00e9')), 0xE9u);

    // Only the addresses of these integers are used as keys; their values are not read.
    int objects[40];
    // An object on the stack, stored forty times: the map must not delete a borrowed value.
    TrackedValue borrowed(9);
    MHashMapT<MPtr<int, false>, MItemType::Value, TrackedValue, MItemType::Borrowed> pointers;
    for (int& o : objects)
        pointers.Add(MPtr<int, false>(&o), &borrowed);
    EXPECT_EQ(pointers.Get(MPtr<int, false>(&objects[17])), &borrowed);
    EXPECT_EQ(pointers.Get(MPtr<int, false>(nullptr)), nullptr);
    // The hash mixes higher address bits into the low ones, which alignment leaves equal: 0x1000
    // becomes 0x1000 ^ 0x20 = 0x1020.
    const auto p = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&objects[3]));
    EXPECT_EQ((MHashKeyTraits<MPtr<int, false>>::Hash(&objects[3])), p ^ (p >> 7));
}

TEST(HashMap, TextsToTexts)
{
    MHashMapStringToString map;
    map.Add("Attack", "Time before the full effect.");
    // Literal texts are borrowed, not copied: keep the bytes alive.
    const std::string lower(80, 'k'), upper(80, 'K');
    MStringT<60> longKey(lower.c_str());
    longKey.PrepareToModify(); // a heap text of its own
    map.Add(longKey, "long key");
    EXPECT_EQ(Text(*map.Get("attack")), "Time before the full effect.");
    EXPECT_EQ(Text(*map.Get(MStringT<60>(upper.c_str()))), "long key");
    MHashMapStringToString moved(std::move(map));
    // The moved-from map is left empty and can still be asked for its count.
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(moved.GetCount(), 2);
    EXPECT_NE(moved.Get("ATTACK"), nullptr);
}
