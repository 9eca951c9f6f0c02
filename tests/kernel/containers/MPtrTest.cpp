/*
 * Checks with gtest that an owning pointer empties itself before deleting, that plain pointers
 * sort by address and that a fixed array destroys its elements in reverse. The helper types record
 * what they see while being destroyed, and the tests compare those records.
 */
#include "containers/MPtr.h"

#include <gtest/gtest.h>

#include "containers/MArray.h"
#include "containers/MList.h"

namespace
{
struct Watcher;
struct Holder
{
    MPtrAutoRelease<Watcher, false> held;
};

// Looks at its holder while being destroyed.
struct Watcher
{
    Holder* owner;
    bool* sawEmpty;
    ~Watcher() { *sawEmpty = owner->held.Get() == nullptr; }
};

// Construction and destruction draw from the same counter, so Destroyed[index] tells when an
// object died relative to the others.
struct Ordered
{
    static inline int Next = 0;
    static inline int Destroyed[8] = {};
    int index = Next++;
    ~Ordered() { Destroyed[index] = Next++; }
    int cleared = 0;
    void Clear() { ++cleared; }
};
} // namespace

TEST(Ptr, AutoReleaseEmptiesItselfBeforeDeleting)
{
    Holder holder;
    bool sawEmpty = false;
    holder.held.Set(new Watcher{&holder, &sawEmpty});
    holder.held.Clear();
    EXPECT_TRUE(sawEmpty);
    holder.held.Clear(); // empty: nothing
    EXPECT_EQ(holder.held.Get(), nullptr);
}

TEST(Ptr, PlainPointerOrdersByAddress)
{
    int values[2];
    MPtr<int, false> a(&values[0]), b(&values[1]);
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_EQ(a.Compare(a), 0);
    static_assert(std::is_trivially_copyable_v<MPtr<int, false>>);
    MStaticList<MPtr<int, false>, 2> list;
    // Added in descending address order, so the sort has to swap them.
    list.Add(b);
    list.Add(a);
    list.MergeSort();
    EXPECT_EQ(list[0].Get(), &values[0]);
}

TEST(Ptr, FixedArrayDestroysInReverseOrderAndClearsAll)
{
    Ordered::Next = 0;
    {
        MArray<Ordered, 4> array;
        MClearAll(array);
        MPrivate::MArrayFeatures<0>::Clear(array);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(array[i].index, i);
            EXPECT_EQ(array[i].cleared, 2);
        }
    }
    // Constructed 0..3, destroyed 3, 2, 1, 0.
    EXPECT_EQ(Ordered::Destroyed[3], 4);
    EXPECT_EQ(Ordered::Destroyed[0], 7);

    // Four constructions and four destructions left Next at 8; without this reset the new index
    // would be past the end of Destroyed.
    Ordered::Next = 0;
    MList<Ordered, 0> owned;
    owned.Add(new Ordered());
    MClearAll(owned);
    EXPECT_EQ(owned[0]->cleared, 1);
}
