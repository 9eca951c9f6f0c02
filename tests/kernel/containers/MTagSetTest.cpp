/*
 * Exercises a fixed-size set keyed by tag: where a tag's search starts, probing past taken slots,
 * replacement, refusal when full, and clearing. Ownership is observed through a static count of
 * live objects, which the tests share, so those that read it reset it before creating any.
 */
#include "containers/MTagSet.h"

#include <gtest/gtest.h>

namespace
{
// A four-character code with its bytes in memory order.
constexpr std::int32_t Tag(const char (&code)[5])
{
    // Going through unsigned char keeps a byte above 0x7F from sign-extending over the others, and
    // shifting as unsigned keeps the top byte from overflowing.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24);
}

struct Attached : MTagObject
{
    static inline int Live = 0;
    Attached() { ++Live; }
    ~Attached() override { --Live; }
};

// The tag whose start slot is slot, searching upwards from seed.
template <int N>
std::int32_t TagStartingAt(int slot, std::int32_t seed)
{
    while (MPrivate::MTagStartSlot<N>(seed) != slot)
        ++seed;
    return seed;
}
} // namespace

TEST(TagSet, StartSlotIsTheExclusiveOrOfTheFourBytes)
{
    // For CSBC, 0x43 ^ 0x53 ^ 0x42 ^ 0x43 is 0x11, whose low three bits give slot 1 of 8.
    struct Case
    {
        const char* code;
        int slots, expected;
    } cases[] = {{"CSBC", 8, 1}, {"W3CD", 8, 3}, {"W3WD", 16, 7}, {"CCBI", 16, 11}};
    for (const auto& c : cases)
    {
        const char code[5] = {c.code[0], c.code[1], c.code[2], c.code[3], 0};
        const int slot = c.slots == 8 ? MPrivate::MTagStartSlot<8>(Tag(code)) : MPrivate::MTagStartSlot<16>(Tag(code));
        EXPECT_EQ(slot, c.expected) << c.code;
    }
}

TEST(TagSet, CollidingTagsProbeOnwardAndAbsentTagsVisitEverySlot)
{
    MTagSet<8> set;
    Attached first, second, third;
    // By the exclusive-or rule t1, t2 and t3 are 1002, 1001 and 1010. t3 starts at slot 1 like t1,
    // finds 1 and 2 taken and lands in 3.
    const std::int32_t t1 = TagStartingAt<8>(1, 1000);
    const std::int32_t t2 = TagStartingAt<8>(2, 1000);
    const std::int32_t t3 = TagStartingAt<8>(1, t1 + 1);
    EXPECT_EQ(set.Attach(t1, &first, false), 1);
    EXPECT_EQ(set.Attach(t2, &second, false), 2);
    EXPECT_EQ(set.Attach(t3, &third, false), 3);
    EXPECT_EQ(set.Get(t3), &third);
    EXPECT_EQ(set.Find(t3), 3);
    EXPECT_EQ(set.Get(TagStartingAt<8>(1, t3 + 1)), nullptr);
    EXPECT_EQ(set.Attach(t1, &third, false), 1); // the tag's own slot is reused
    EXPECT_EQ(set.Get(t1), &third);
}

TEST(TagSet, OwnedObjectsAreDeletedBorrowedOnesAreNot)
{
    Attached::Live = 0;
    Attached borrowed;
    {
        MTagSet<16> set;
        set.Attach(Tag("CCBI"), new Attached(), true);
        set.Attach(Tag("W3WD"), &borrowed, false);
        EXPECT_EQ(Attached::Live, 2);
        // Replacing an owned object deletes it.
        set.Attach(Tag("CCBI"), new Attached(), true);
        // Live was 3 while the old and new objects both existed; deleting the old one brings it
        // back to 2.
        EXPECT_EQ(Attached::Live, 2);
    }
    EXPECT_EQ(Attached::Live, 1);
}

TEST(TagSet, FullSetRefusesANewTagAndLeavesTheObjectToTheCaller)
{
    Attached::Live = 0;
    MTagSet<8> set;
    for (int i = 0; i < 8; ++i)
        ASSERT_GE(set.Attach(100 + i, new Attached(), true), 0);
    Attached* extra = new Attached();
    EXPECT_EQ(set.Attach(500, extra, true), -1);
    EXPECT_EQ(set.Get(500), nullptr);
    // Attach returned -1, so passing true did not hand extra over; deleting it here takes Live
    // from 9 to 8.
    delete extra;
    EXPECT_EQ(Attached::Live, 8);
}

// Clear frees every slot (the set takes new tags again) and deletes only
// what it owned.
TEST(TagSet, ClearFreesEverySlotAndDeletesOnlyOwnedObjects)
{
    Attached::Live = 0;
    Attached borrowed;
    MTagSet<8> set;
    for (int i = 0; i < 7; ++i)
        ASSERT_GE(set.Attach(100 + i, new Attached(), true), 0);
    // Tags 100 to 106 start at slots 4 to 7 and 0 to 2, so this one fills the remaining slot 3.
    ASSERT_GE(set.Attach(Tag("W3CD"), &borrowed, false), 0);
    EXPECT_EQ(Attached::Live, 8);
    set.Clear();
    EXPECT_EQ(Attached::Live, 1);
    EXPECT_EQ(set.Find(Tag("W3CD")), -1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(set.GetSlot(i).tag, -1) << i;
    EXPECT_GE(set.Attach(Tag("CSBC"), &borrowed, false), 0);
}
