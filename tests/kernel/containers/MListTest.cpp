/*
 * Fixes the rules of the list templates: capacity, positions, ownership, relocation of elements,
 * sorting and searching. MStaticList holds plain values, MStaticListC objects with constructors,
 * MList owned pointers and MPointerList borrowed ones; the number in the template is the count of
 * inline slots. Helpers reveal what the contents alone would not: Tracked counts live objects,
 * SelfPointing notices a missed repair, and PointsInside tells inline storage from heap storage.
 * Sorting is measured against std::stable_sort, and sorted insertion into long lists against
 * MAlgorithms::BinarySearch.
 */
#include "containers/MList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/MException.h"
#include "text/MString.h"

namespace
{
// Counts live instances so that ownership mistakes show up as numbers.
struct Tracked
{
    static inline int Live = 0;
    int Value = 0;
    Tracked() { ++Live; }
    explicit Tracked(int value) : Value(value) { ++Live; }
    Tracked(const Tracked& other) : Value(other.Value) { ++Live; }
    // Assignment neither creates nor ends an object, so the count stays as it is.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --Live; }
    int Compare(const Tracked& other) const { return Value - other.Value; }
};

// Keeps a pointer to its own member; must be repaired after every move.
struct SelfPointing
{
    // Tells the lists that the object may be moved as raw bytes, provided RepairAfterRelocation is
    // called at the new place.
    static constexpr MRelocationKind MRelocation = MRelocationKind::BitwiseRepair;
    int Value = 0;
    int* self = &Value;
    explicit SelfPointing(int value) : Value(value) {}
    // self is deliberately not copied; its initialiser points it at the new object's own Value.
    SelfPointing(const SelfPointing& other) : Value(other.Value) {}
    SelfPointing& operator=(const SelfPointing& other)
    {
        Value = other.Value;
        return *this;
    }
    void RepairAfterRelocation() noexcept { self = &Value; }
    bool Sound() const { return self == &Value; }
};

template <class L>
bool PointsInside(const L& list)
{
    // The addresses are compared as integers because pointers into unrelated blocks have no
    // defined order. A list without storage has null data and counts as outside.
    auto data = reinterpret_cast<std::uintptr_t>(list.GetData());
    auto self = reinterpret_cast<std::uintptr_t>(&list);
    return data >= self && data < self + sizeof(L);
}

template <class L>
std::vector<int> Values(const L& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(static_cast<int>(list[i]));
    return out;
}

std::string MessageText(const MException& e)
{
    // Narrows unit by unit, which is enough for ASCII messages like the one compared here.
    const auto& m = e.GetMessage();
    std::string out;
    for (int i = 0; i < m.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(m[i]));
    return out;
}
} // namespace

// ---------------------------------------------------------------------------
// Capacity rules

template <int N>
std::vector<int> GrowthSequence(int appends)
{
    MStaticList<int, N> list;
    std::vector<int> capacities;
    for (int i = 0; i < appends; ++i)
    {
        // The capacity is noted after each append, so the sequence shows exactly which append
        // grows the storage.
        list.Add(i);
        capacities.push_back(list.GetCapacity());
    }
    return capacities;
}

TEST(ListCapacity, GrowthFollowsInlineRoomThenPowersOfTwo)
{
    struct Case
    {
        // Within the inline slots the capacity equals the count; beyond them it is a power of two.
        // With five slots the fifth append still gives 5 and the sixth jumps to 8; without slots
        // the third gives 4 and the fifth 8.
        std::vector<int> actual;
        std::vector<int> expected;
    } cases[] = {
        {GrowthSequence<0>(9), {1, 2, 4, 4, 8, 8, 8, 8, 16}}, {GrowthSequence<1>(5), {1, 2, 4, 4, 8}},
        {GrowthSequence<4>(9), {1, 2, 3, 4, 8, 8, 8, 8, 16}}, {GrowthSequence<5>(9), {1, 2, 3, 4, 5, 8, 8, 8, 16}},
        {GrowthSequence<6>(8), {1, 2, 3, 4, 5, 6, 8, 8}},     {GrowthSequence<8>(10), {1, 2, 3, 4, 5, 6, 7, 8, 16, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(ListCapacity, FitRuleKeepsInlineCountsExactAndRoundsHeapUp)
{
    struct Case
    {
        // fit is the capacity for exactly count elements, growth the one for a further append. For
        // 4 elements and 4 inline slots the fit is 4, but one more needs the heap and gives 8.
        int count, inlineCapacity;
        long long fit, growth;
    } cases[] = {
        {0, 0, 0, 1}, {1, 0, 1, 2}, {3, 0, 4, 4}, {4, 0, 4, 8},   {5, 0, 8, 8},
        {3, 4, 3, 4}, {4, 4, 4, 8}, {5, 4, 8, 8}, {9, 4, 16, 16}, {144, 144, 144, 256},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MListBase::FitCapacity(c.count, c.inlineCapacity), c.fit) << c.count << "/" << c.inlineCapacity;
        EXPECT_EQ(MListBase::GrowthCapacity(c.count, c.inlineCapacity), c.growth) << c.count << "/" << c.inlineCapacity;
    }
}

TEST(ListCapacity, FifthElementMovesToHeapAndShrinkMovesBack)
{
    MStaticList<int, 4> list;
    // Without elements there is no storage to point at, even though inline slots exist.
    EXPECT_EQ(list.GetData(), nullptr);
    for (int i = 0; i < 4; ++i)
        list.Add(i * 10);
    EXPECT_TRUE(PointsInside(list));
    list.Add(40);
    EXPECT_EQ(list.GetCapacity(), 8);
    EXPECT_FALSE(PointsInside(list));
    // The last argument asks for the storage to be fitted: four elements remain, which is just
    // what the inline slots hold.
    list.Delete(0, false, true);
    EXPECT_EQ(list.GetCapacity(), 4);
    EXPECT_TRUE(PointsInside(list));
    EXPECT_EQ(Values(list), (std::vector<int>{10, 20, 30, 40}));
}

TEST(ListCapacity, RemovalKeepsStorageUnlessAsked)
{
    MStaticList<int, 0> list;
    for (int i = 0; i < 8; ++i)
        list.Add(i);
    list.Delete(7);
    // The range includes both ends, so four elements are left, yet the block of 8 stays for later
    // appends.
    list.DeleteRange(0, 2);
    EXPECT_EQ(list.GetCapacity(), 8);
    list.Clear();
    EXPECT_EQ(list.GetCapacity(), 8);
    // The second argument gives the storage back; with no inline slots the list returns to a null
    // pointer.
    list.Clear(false, true);
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
}

// Appends to a list given an exact capacity first: the capacity after each
// append, for plain values and for borrowed pointers, which must agree.
template <int N>
std::vector<int> GrowthFromExact(int allocated, int appends)
{
    // Static targets stay valid for the borrowed pointers; 64 of them are enough for the longest
    // case with 17 appends.
    static int targets[64];
    MStaticList<int, N> plain;
    MPointerList<int, N> pointers;
    plain.AllocateSpecific(allocated);
    pointers.AllocateSpecific(allocated);
    std::vector<int> capacities;
    for (int i = 0; i < appends; ++i)
    {
        plain.Add(i);
        pointers.Add(&targets[i]);
        capacities.push_back(plain.GetCapacity());
        // A pointer list that disagrees puts a negative number into the result, which no expected
        // sequence contains. Wrong contents are reported in the same way below, from -1000
        // downwards.
        if (pointers.GetCapacity() != plain.GetCapacity())
            capacities.push_back(-pointers.GetCapacity());
    }
    for (int i = 0; i < appends; ++i)
        if (plain[i] != i || pointers[i] != &targets[i])
            capacities.push_back(-1000 - i);
    return capacities;
}

TEST(ListCapacity, AppendsKeepAnExactCapacityUntilTheGrowthRuleExceedsIt)
{
    // Beyond the inline room an append needs the next power of two above
    // the count, so a block that is not a power of two is left early.
    struct Case
    {
        // With 13 slots the first eight appends keep the block. The ninth finds 8 elements, the
        // next power of two is 16, and as that exceeds 13 the list grows although five slots are
        // free. With 4 inline slots and a capacity of 3, the fourth append first uses the last
        // inline slot.
        std::vector<int> actual;
        std::vector<int> expected;
    } cases[] = {
        {GrowthFromExact<0>(1, 3), {1, 2, 4}},
        {GrowthFromExact<0>(6, 6), {6, 6, 6, 6, 8, 8}},
        {GrowthFromExact<0>(13, 10), {13, 13, 13, 13, 13, 13, 13, 13, 16, 16}},
        {GrowthFromExact<0>(9, 9), {9, 9, 9, 9, 9, 9, 9, 9, 16}},
        {GrowthFromExact<0>(16, 17), {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 32}},
        {GrowthFromExact<4>(3, 6), {3, 3, 3, 4, 8, 8}},
        {GrowthFromExact<4>(5, 6), {5, 5, 5, 5, 8, 8}},
        {GrowthFromExact<4>(12, 10), {12, 12, 12, 12, 12, 12, 12, 12, 16, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(ListCapacity, AllocateSpecificSetsExactCapacityAcrossInlineAndHeap)
{
    MStaticList<int, 4> list;
    list.Add(1);
    list.Add(2);
    // 13 is taken literally and not rounded up to 16; as it exceeds the four inline slots, the
    // elements move to the heap.
    list.AllocateSpecific(13);
    EXPECT_EQ(list.GetCapacity(), 13);
    EXPECT_FALSE(PointsInside(list));
    // A capacity within the inline room brings the elements back into the object and must release
    // the heap block.
    list.AllocateSpecific(3);
    EXPECT_EQ(list.GetCapacity(), 3);
    EXPECT_TRUE(PointsInside(list));
    list.AllocateSpecific(1); // never below the count
    EXPECT_EQ(list.GetCapacity(), 2);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------
// Positions and errors

TEST(ListPositions, DeleteOutsideRangeThrowsAndChangesNothing)
{
    MStaticList<int, 0> list;
    for (int i = 0; i < 5; ++i)
        list.Add(i);
    // 5 is the count and thus the first invalid index; -1 and 100 lie further out on either side.
    for (int bad : {5, -1, 100})
    {
        try
        {
            list.Delete(bad, false, false);
            // Reached only when Delete returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception for " << bad;
        }
        catch (const MException& e)
        {
            EXPECT_EQ(MessageText(e), "Index out of range.");
        }
    }
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ListPositions, InsertClampsIndexAndReturnsIt)
{
    MStaticList<int, 0> list;
    list.Add(1);
    list.Add(2);
    list.Add(3);
    // Index 100 becomes the count, 3, and -2 becomes 0. The steps are 1 2 3 9, then 0 1 2 3 9,
    // then 0 1 5 2 3 9.
    EXPECT_EQ(list.Insert(100, 9), 3);
    EXPECT_EQ(list.Insert(-2, 0), 0);
    EXPECT_EQ(list.Insert(2, 5), 2);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 5, 2, 3, 9}));
}

TEST(ListPositions, DeleteAllFromAndDeleteRangeClamp)
{
    MStaticList<int, 0> list;
    for (int i = 0; i < 5; ++i)
        list.Add(i);
    // A start beyond the count does nothing at all, not even fit the storage.
    list.DeleteAllFrom(7);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetCapacity(), 8);
    list.DeleteAllFrom(5); // same count, storage fitted
    EXPECT_EQ(list.GetCapacity(), 8);
    // The end is cut to the last element, so 3 and 4 go.
    list.DeleteRange(3, 100);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
    // A negative start is not clamped but makes the call do nothing, and so does an end before the
    // start.
    list.DeleteRange(-1, 1);
    list.DeleteRange(2, 1);
    EXPECT_EQ(list.GetCount(), 3);
    // Here a negative start does count as 0, and with nothing left the storage is released.
    list.DeleteAllFrom(-3);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_EQ(list.GetData(), nullptr);
}

// ---------------------------------------------------------------------------
// Element kinds

TEST(ListKinds, OwnedListDeletesCopiesDeeplyAndKeepForgets)
{
    Tracked::Live = 0;
    {
        MList<Tracked, 0> list;
        list.Add(new Tracked(1));
        list.Add(new Tracked(2));
        list.Add(new Tracked(3));
        EXPECT_EQ(Tracked::Live, 3);

        // Copying an owning list clones the objects, since two lists holding the same pointers
        // would both delete them.
        MList<Tracked, 0> copy(list);
        EXPECT_EQ(Tracked::Live, 6);
        EXPECT_NE(copy[0], list[0]);
        EXPECT_EQ(copy[2]->Value, 3);

        list.Delete(1);
        EXPECT_EQ(Tracked::Live, 5);

        Tracked* kept = list[0];
        // keep leaves the object to the caller: the count stays at 5 until the test deletes it,
        // then 4 remain, one in list and three in copy.
        list.Delete(0, true);
        EXPECT_EQ(Tracked::Live, 5);
        delete kept;

        copy = list; // the old copies go, one new copy comes
        EXPECT_EQ(Tracked::Live, 2);
        const auto& same = copy;
        // Assigning a list to itself must not delete the objects it is about to copy.
        copy = same;
        EXPECT_EQ(Tracked::Live, 2);
        EXPECT_EQ(copy[0]->Value, 3);
    }
    EXPECT_EQ(Tracked::Live, 0);
}

TEST(ListKinds, ClearWithKeepForgetsOwnedPointersAndKeepsStorage)
{
    // These objects live on the stack, so the owning list must have forgotten them before its
    // destructor runs; Clear with keep does that.
    Tracked a(1), b(2);
    MList<Tracked, 0> list;
    list.Add(&a);
    list.Add(&b);
    const int capacity = list.GetCapacity();
    list.Clear(true, false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), capacity);
    EXPECT_EQ(a.Value, 1); // still alive: the list did not delete them
}

TEST(ListKinds, ObjectListRunsConstructorsAndDestructorsInPlace)
{
    Tracked::Live = 0;
    {
        // Ten objects outgrow the two inline slots several times; each relocation has to end the
        // old objects, or the count would exceed 10.
        MStaticListC<Tracked, 2> list;
        for (int i = 0; i < 10; ++i)
            list.Add(Tracked(i));
        EXPECT_EQ(Tracked::Live, 10);
        list.Delete(3);
        list.DeleteRange(0, 1);
        // One object went by Delete and two by DeleteRange, leaving 10 - 1 - 2 = 7.
        EXPECT_EQ(Tracked::Live, 7);
        list.Insert(1, Tracked(42));
        EXPECT_EQ(list[1].Value, 42);
        // The inserted object made it eight; positions 4 to 7 are destroyed here and four remain.
        list.DeleteAllFrom(4);
        EXPECT_EQ(Tracked::Live, 4);
    }
    EXPECT_EQ(Tracked::Live, 0);
}

TEST(ListKinds, BorrowedListNeverDeletes)
{
    Tracked::Live = 0;
    Tracked a(1);
    {
        MPointerList<Tracked, 2> list;
        // The same address may be held more than once. If either list deleted its pointers, the
        // count would not be 1 at the end.
        list.Add(&a);
        list.Add(&a);
        list.Add(&a);
        MPointerList<Tracked, 2> copy(list);
        EXPECT_EQ(copy[2], &a);
    }
    EXPECT_EQ(Tracked::Live, 1);
}

TEST(ListKinds, AddingAnElementOfTheSameListSurvivesGrowth)
{
    MStaticListC<std::string, 2> list;
    // Forty characters do not fit the short-text buffer of common string implementations, so
    // reading a source element after its release would be likely to show.
    list.Add(std::string(40, 'x'));
    list.Add(std::string(40, 'y'));
    list.Add(list[0]);       // the storage moves to the heap while copying
    list.Insert(0, list[2]); // and the shift moves the source element
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], std::string(40, 'x'));
    EXPECT_EQ(list[3], std::string(40, 'x'));
    // The value passed is again an element of the list, and adding three copies to four elements
    // outgrows the capacity, so it must survive the move.
    list.AddMultiple(3, list[1]);
    EXPECT_EQ(list.GetCount(), 7);
    EXPECT_EQ(list[6], std::string(40, 'x'));
}

// Plain data is inserted by shifting in place when there is room and by
// growing otherwise; either way an element of the list passed as the value
// is read before anything moves, and heap blocks on both sides of the
// allocator's small-block size keep every element.
TEST(ListKinds, PlainListInsertsItsOwnElementsWithAndWithoutRoom)
{
    struct
    {
        // The first three rows have room to shift in place, the others include full lists that
        // must grow. from lies before, at or after the insertion point, so the source element may
        // itself be shifted.
        int count;
        int capacity;
        int at;
        int from;
    } const cases[] = {{4, 8, 0, 3}, {4, 8, 1, 1},        {4, 8, 3, 0},       {4, 4, 0, 3},
                       {8, 8, 2, 7}, {300, 512, 10, 299}, {256, 256, 0, 255}, {255, 256, 255, 254}};
    for (const auto& c : cases)
    {
        MStaticList<int, 0> list;
        // The exact capacity is set first; appending count elements must not change it, or the row
        // would test a different path.
        list.AllocateSpecific(c.capacity);
        std::vector<int> expected;
        for (int i = 0; i < c.count; ++i)
        {
            list.Add(i * 10);
            expected.push_back(i * 10);
        }
        ASSERT_EQ(list.GetCapacity(), c.capacity);
        // std::vector has to accept its own elements as the inserted value, so it can serve as the
        // model here.
        expected.insert(expected.begin() + c.at, expected[static_cast<std::size_t>(c.from)]);
        EXPECT_EQ(list.Insert(c.at, list[c.from]), c.at);
        EXPECT_EQ(Values(list), expected) << c.count << " " << c.at;
        list.Add(list[0]);
        expected.push_back(expected[0]);
        EXPECT_EQ(Values(list), expected) << c.count << " " << c.at;
    }
}

TEST(ListKinds, SetCountAndZeroFill)
{
    Tracked::Live = 0;
    {
        MList<Tracked, 0> owned;
        // For an owning list a higher count creates new objects, not null pointers.
        owned.SetCount(3, false);
        EXPECT_EQ(Tracked::Live, 3);
        // Without the second argument set, SetCount only raises the count, so asking for 1 leaves
        // all three objects alive.
        owned.SetCount(1, false);
        EXPECT_EQ(owned.GetCount(), 3);
        owned.SetCount(1, true);
        EXPECT_EQ(Tracked::Live, 1);
    }
    MStaticList<int, 2> plain;
    plain.Add(7);
    // The existing 7 stays and the four new places become 0. Five elements exceed the two inline
    // slots, which gives a heap block of 8.
    plain.SetCountZeroIfChanged(5);
    EXPECT_EQ(Values(plain), (std::vector<int>{7, 0, 0, 0, 0}));
    EXPECT_EQ(plain.GetCapacity(), 8);
    plain[4] = 9;
    // A negative count is treated as 0 and releases the storage.
    plain.SetCountZeroIfChanged(-1);
    EXPECT_EQ(plain.GetCount(), 0);
    EXPECT_EQ(plain.GetCapacity(), 0);
    // The arguments are the number of copies and then the value: three 4s, which need a block of 4
    // because only two fit inline.
    plain.AddMultiple(3, 4);
    EXPECT_EQ(Values(plain), (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(plain.GetCapacity(), 4);
}

// ---------------------------------------------------------------------------
// Relocation

TEST(ListRelocation, NestedInlineListsStayConsistentAfterOuterGrowth)
{
    MStaticListC<MStaticList<int, 4>, 2> outer;
    for (int i = 0; i < 40; ++i)
    {
        MStaticList<int, 4> inner;
        // The inner lists get 1 to 6 elements, so those with more than four have heap storage and
        // the others point into themselves.
        for (int j = 0; j <= i % 6; ++j) // some stay inline, some go to the heap
            inner.Add(i * 100 + j);
        outer.Add(inner);
    }
    outer.Delete(0);
    // The inserted value is an element of the same list, and its own inline pointer must be right
    // after the shift.
    outer.Insert(3, outer[10]);
    outer.MergeSort(MStaticListC<MStaticList<int, 4>, 2>::ComparatorUserFunction{
        [](const MStaticList<int, 4>& a, const MStaticList<int, 4>& b)
        {
            // The swapped operands sort by falling first element.
            return b[0] - a[0];
        }});
    int previous = INT32_MAX;
    for (int i = 0; i < outer.GetCount(); ++i)
    {
        const auto& inner = outer[i];
        // After being moved, an inline list must point into its new place and a heap list must
        // still point outside.
        EXPECT_EQ(PointsInside(inner), inner.GetCapacity() <= 4) << i;
        EXPECT_LE(inner[0], previous);
        previous = inner[0];
        for (int j = 0; j < inner.GetCount(); ++j)
            EXPECT_EQ(inner[j], inner[0] + j);
    }
    // Fitting to 40 elements and then widening to 80 moves the outer block twice more, and each
    // move must repair the inner lists.
    outer.AllocateSpecific(outer.GetCount());
    outer.AllocateSpecific(2 * outer.GetCount());
    for (int i = 0; i < outer.GetCount(); ++i)
        EXPECT_EQ(PointsInside(outer[i]), outer[i].GetCapacity() <= 4);
}

TEST(ListRelocation, ListsOfInlineListsOfSelfPointingObjectsAreRepairedAtEveryLevel)
{
    using Inner = MStaticListC<SelfPointing, 3>;
    // A list with inline slots holds a pointer into itself, so it needs repair after a bytewise
    // move just as its elements do.
    static_assert(Inner::MRelocation == MRelocationKind::BitwiseRepair);
    MStaticListC<Inner, 1> outer;
    for (int i = 0; i < 20; ++i)
    {
        Inner inner;
        for (int j = 0; j < 1 + i % 4; ++j)
            inner.Add(SelfPointing(j));
        // Inserting at the front shifts all earlier lists each time, so each of them is relocated
        // again and again.
        outer.Insert(0, inner);
    }
    MStaticListC<Inner, 1> moved(std::move(outer));
    MStaticListC<Inner, 1> target;
    // The target already holds one empty list, so MoveTo has to append instead of passing its
    // block over: 1 + 20 = 21.
    target.Add(Inner());
    moved.MoveTo(target);
    EXPECT_EQ(target.GetCount(), 21);
    for (int i = 0; i < target.GetCount(); ++i)
        for (int j = 0; j < target[i].GetCount(); ++j)
        {
            EXPECT_TRUE(target[i][j].Sound()) << i << "," << j;
            EXPECT_EQ(target[i][j].Value, j);
        }
}

TEST(ListRelocation, TypesWithoutDeclarationAreMovedByConstruction)
{
    // A type that declares nothing is moved by construction. Lists with inline slots take this
    // over from their elements, whereas a list without slots never moves its elements along with
    // itself and may be moved as bytes.
    static_assert(MRelocationTraits<std::string>::Kind == MRelocationKind::Construct);
    static_assert(MStaticListC<std::string, 2>::MRelocation == MRelocationKind::Construct);
    static_assert(MStaticListC<std::string, 0>::MRelocation == MRelocationKind::Bitwise);
    static_assert(MStaticList<int, 8>::MRelocation == MRelocationKind::BitwiseRepair);

    // Short strings keep their text inside the object: a bytewise move would
    // leave them pointing at the old place.
    MStaticListC<MStaticListC<std::string, 2>, 1> outer;
    for (int i = 0; i < 12; ++i)
    {
        MStaticListC<std::string, 2> inner;
        std::string name = std::to_string(i);
        name.insert(name.begin(), 's');
        inner.Add(name);
        // Every second inner list also holds a long text, so texts kept inside the string object
        // and texts on the heap are relocated together.
        if (i % 2)
            inner.Add(std::string(30, char('a' + i)));
        outer.Insert(i / 2, std::move(inner));
    }
    outer.DeleteRange(1, 2);
    MStaticListC<MStaticListC<std::string, 2>, 1> copy = outer;
    // The original is emptied before the copy is read, so storage shared between the two would be
    // noticed.
    outer.Clear(false, true);
    ASSERT_EQ(copy.GetCount(), 10);
    for (const auto& inner : copy)
        EXPECT_EQ(inner[0][0], 's');

    // Sorting moves such elements by construction too.
    MStaticListC<std::string, 4> texts;
    std::vector<std::string> expected;
    std::mt19937 random(5);
    for (int i = 0; i < 50; ++i)
    {
        std::string text = std::to_string(random() % 1000);
        // Long and short texts are mixed, so the merge moves both kinds of string.
        if (i % 3 == 0)
            text.append(30, 'z');
        texts.Add(text);
        expected.push_back(text);
    }
    texts.MergeSort(MStaticListC<std::string, 4>::ComparatorUserFunction{[](const std::string& a, const std::string& b)
                                                                         {
                                                                             return a.compare(b);
                                                                         }});
    std::stable_sort(expected.begin(), expected.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(texts[i], expected[i]);
}

// ---------------------------------------------------------------------------
// MoveTo

TEST(ListMoveTo, IntoEmptyListPassesTheStorageOver)
{
    MStaticList<int, 0> source, target;
    for (int i = 0; i < 5; ++i)
        source.Add(i);
    target.Add(1);
    target.Delete(0); // empty, but with storage of its own
    // The same address afterwards proves that the block changed hands and that no element was
    // copied.
    const int* block = source.GetData();
    source.MoveTo(target);
    EXPECT_EQ(target.GetData(), block);
    EXPECT_EQ(target.GetCount(), 5);
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(source.GetCapacity(), 0);
}

TEST(ListMoveTo, IntoFilledListSetsExactCapacityThenGrows)
{
    MStaticList<int, 0> source, target;
    for (int i = 0; i < 3; ++i)
        target.Add(i);
    source.Add(10);
    source.Add(11);
    // After the exact fit to 5, the second append needs 8 by the growth rule.
    source.MoveTo(target);
    EXPECT_EQ(target.GetCapacity(), 8);
    EXPECT_EQ(Values(target), (std::vector<int>{0, 1, 2, 10, 11}));
    EXPECT_EQ(source.GetData(), nullptr);

    // Here 3 + 1 fits 4 exactly, and an append to three elements needs no more than 4, so the
    // exact capacity stays.
    MStaticList<int, 0> one, three;
    one.Add(5);
    for (int i = 0; i < 3; ++i)
        three.Add(i);
    one.MoveTo(three);
    EXPECT_EQ(three.GetCapacity(), 4);
}

TEST(ListMoveTo, InlineStorageIsCopiedNotShared)
{
    MStaticList<int, 4> source, target;
    source.Add(1);
    source.Add(2);
    // Inline slots belong to the source object, so unlike a heap block they cannot be handed over;
    // the elements have to be copied.
    source.MoveTo(target);
    EXPECT_TRUE(PointsInside(target));
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------
// Sorting and sorted insertion

namespace
{
struct Keyed
{
    int key;
    // Not looked at by ByKey; it records the original position so that the order of equal keys can
    // be checked.
    int sequence;
};
struct ByKey
{
    int Compare(const Keyed& a, const Keyed& b) const { return a.key - b.key; }
};
} // namespace

TEST(ListSort, MergeSortIsStableLikeStdStableSortForAllSizes)
{
    std::mt19937 random(7);
    // 30000 elements of 8 bytes exceed the stack limit and sort on the heap.
    for (int n : {0, 1, 2, 3, 7, 8, 9, 31, 100, 1000, 30000})
    {
        MStaticList<Keyed, 0> list;
        std::vector<Keyed> expected;
        for (int i = 0; i < n; ++i)
        {
            // With 17 different keys the larger lists are full of ties.
            Keyed k{static_cast<int>(random() % 17), i};
            list.Add(k);
            expected.push_back(k);
        }
        const Keyed* block = list.GetData();
        list.MergeSort(ByKey());
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        ASSERT_EQ(list.GetCount(), n);
        // The sorted elements must end up in the list's own block, whatever scratch memory the
        // merge used.
        EXPECT_EQ(list.GetData(), block);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(list[i].key, expected[i].key) << n << ":" << i;
            ASSERT_EQ(list[i].sequence, expected[i].sequence) << n << ":" << i;
        }
    }
}

TEST(ListSort, PointerListsSortByTheObjects)
{
    Tracked a(3), b(1), c(2), d(1);
    MPointerList<Tracked, 0> list;
    for (Tracked* t : {&a, &b, &c, &d})
        list.Add(t);
    // Without a comparator the sort calls Compare of the pointed-to objects, not the pointers. b
    // and d are equal and keep their order.
    list.MergeSort();
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &d);
    EXPECT_EQ(list[2], &c);
    EXPECT_EQ(list[3], &a);
}

TEST(ListSort, InsertSortedPlacesTiesByListLength)
{
    // Short lists: before all equal elements; long lists: after them when
    // the last one is equal.
    MStaticList<Keyed, 0> shortList;
    for (int k : {1, 5, 9})
        shortList.Add(Keyed{k, 0});
    // The new 5 goes in front of the old one at 1. The list is then 1 5 5 9, so 10 goes to the end
    // at 4.
    EXPECT_EQ(shortList.InsertSorted(Keyed{5, 1}, ByKey()), 1);
    EXPECT_EQ(shortList.InsertSorted(Keyed{10, 1}, ByKey()), 4);
    EXPECT_EQ(shortList.InsertSorted(Keyed{0, 1}, ByKey()), 0);

    MStaticList<Keyed, 0> longList;
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9})
        longList.Add(Keyed{k, 0});
    // Nine elements count as long, so the equal 9 goes behind the last one. Two insertions later
    // the list has 11 elements, and 100 lands at index 11.
    EXPECT_EQ(longList.InsertSorted(Keyed{9, 1}, ByKey()), 9);
    EXPECT_EQ(longList.InsertSorted(Keyed{0, 1}, ByKey()), 0);
    EXPECT_EQ(longList.InsertSorted(Keyed{100, 1}, ByKey()), 11);

    MStaticList<int, 0> sorted;
    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i)
        sorted.InsertSorted(static_cast<int>(random() % 50));
    for (int i = 1; i < sorted.GetCount(); ++i)
        ASSERT_LE(sorted[i - 1], sorted[i]);
}

TEST(ListSort, InsertSortedInLongListsStopsAtTheFirstEqualMidpoint)
{
    // Ten elements: the first midpoint (4) already holds a 5, so the new 5
    // goes there, inside the run of equal keys rather than at either end.
    MStaticList<Keyed, 0> list;
    for (int k : {1, 2, 3, 5, 5, 5, 5, 5, 5, 9})
        list.Add(Keyed{k, 0});
    EXPECT_EQ(list.InsertSorted(Keyed{5, 1}, ByKey()), 4);
    // The new element took place 4, and the old elements on both sides of it carry sequence 0.
    EXPECT_EQ(list[4].sequence, 1);
    EXPECT_EQ(list[3].sequence, 0);
    EXPECT_EQ(list[5].sequence, 0);
}

TEST(ListSort, InsertSortedInLongListsBisectsLikeTheInsertionSearch)
{
    // Lists of 8 to 70 elements full of equal keys, some with room to spare
    // and some full: every key lands where the insertion-mode binary search
    // with `after` set puts it (at the end when the last one is not above),
    // and the elements around it keep their order.
    struct ByIndex
    {
        const std::vector<int>& keys;
        // Compares by index, as the search expects; keys must therefore stay unchanged and alive
        // while byIndex is in use.
        int Compare(int index, const int& key) const { return keys[static_cast<std::size_t>(index)] - key; }
    };
    std::mt19937 random(11);
    for (int n = 8; n <= 70; ++n)
    {
        std::vector<int> keys(static_cast<std::size_t>(n));
        // The range grows with the list, 0 to 2 for 8 elements and 0 to 17 for 70, so keys repeat
        // throughout.
        for (int& k : keys)
            k = static_cast<int>(random() % static_cast<unsigned>(1 + n / 4));
        std::sort(keys.begin(), keys.end());
        MStaticList<Keyed, 0> list;
        for (int i = 0; i < n; ++i)
            list.Add(Keyed{keys[static_cast<std::size_t>(i)], i});
        ByIndex byIndex{keys};
        // Starts below the smallest possible key and ends above the largest present, so both ends
        // and the gaps between keys are tried.
        for (int key = -1; key <= keys.back() + 1; ++key)
        {
            // The search cannot return a place behind the last element, so a key not below the
            // last one is decided here first.
            const int expected = keys.back() <= key ? n : MAlgorithms::BinarySearch<0>(0, n - 1, byIndex, key, 1);
            // Each key is inserted into a fresh copy, so the expected index always refers to the
            // same unchanged list.
            MStaticList<Keyed, 0> copy(list);
            ASSERT_EQ(copy.InsertSorted(Keyed{key, -1}, ByKey()), expected) << n << " " << key;
            ASSERT_EQ(copy.GetCount(), n + 1);
            for (int i = 0; i <= n; ++i)
            {
                // Elements before the new one keep their number, the new one carries -1, and those
                // behind it have moved up by one.
                const int sequence = i < expected ? i : (i == expected ? -1 : i - 1);
                ASSERT_EQ(copy[i].sequence, sequence) << n << " " << key << " " << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Binary searches

namespace
{
struct Over
{
    std::vector<int> Data;
    int Compare(int index, const int& key) const { return Data[index] - key; }
};
} // namespace

TEST(BinarySearch, ExactModeFindsEqualOrMinusOne)
{
    Over over{{1, 3, 5, 7, 9, 11}};
    struct Case
    {
        // The range includes both ends. first above last is an empty range and gives -1; 11 exists
        // in the data but lies outside 1 to 4, so it is not found.
        int first, last, key, expected;
    } cases[] = {
        {0, 5, 1, 0},   {0, 5, 11, 5}, {0, 5, 7, 3},  {0, 5, 4, -1}, {0, 5, 0, -1},
        {0, 5, 12, -1}, {2, 2, 5, 2},  {2, 2, 3, -1}, {3, 2, 7, -1}, {1, 4, 11, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MAlgorithms::BinarySearch<1>(c.first, c.last, over, c.key, 0), c.expected) << c.key;
}

TEST(BinarySearch, InsertionModeBracketsTheKey)
{
    Over over{{10, 20, 30, 40, 50}};
    struct Case
    {
        int first, last, key;
        // Chooses the neighbour for a key between two elements: for 25, nonzero gives index 2 (30)
        // and zero gives 1 (20). Results stay within the range, so 60 yields 4 and not 5; an empty
        // range yields -1.
        char after;
        int expected;
    } cases[] = {
        {0, 4, 5, 1, 0},  {0, 4, 10, 1, 0}, {0, 4, 50, 1, 4}, {0, 4, 60, 1, 4}, {0, 4, 25, 1, 2}, {0, 4, 25, 0, 1},
        {0, 4, 30, 1, 2}, {0, 4, 45, 1, 4}, {0, 4, 45, 0, 3}, {1, 0, 5, 1, -1}, {0, 0, 99, 1, 0}, {0, 1, 15, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MAlgorithms::BinarySearch<0>(c.first, c.last, over, c.key, c.after), c.expected)
            << c.key << " after " << int(c.after);
}

TEST(BinarySearch, FunctionBisectionFindsCrossingOfRisingAndFallingFunctions)
{
    auto rising = [](double x)
    {
        return x * x;
    };
    auto falling = [](double x)
    {
        return 10.0 - x;
    };
    // The arguments are the target value, the two bounds, the function and the tolerances for
    // value and argument. The crossing must be found for a rising and a falling function without a
    // hint about the direction.
    EXPECT_NEAR(MAlgorithms::BinarySearchFunction(2.0, 0.0, 2.0, rising, 1e-12, 1e-12), 1.41421356, 1e-6);
    EXPECT_NEAR(MAlgorithms::BinarySearchFunction(4.0, 0.0, 10.0, falling, 1e-9, 1e-9), 6.0, 1e-6);
    // f(low) already close enough: low at once.
    int calls = 0;
    auto counted = [&calls](double x)
    {
        ++calls;
        return x;
    };
    // f(0) = 0 is within 0.1 of 0.05, so a single evaluation must be enough.
    EXPECT_EQ(MAlgorithms::BinarySearchFunction(0.05, 0.0, 1.0, counted, 0.1, 1e-6), 0.0);
    EXPECT_EQ(calls, 1);
    // Never reaching the target: low climbs to within the tolerance of high.
    const double r = MAlgorithms::BinarySearchFunction(100.0, 0.0, 1.0, rising, 1e-6, 1e-3);
    // The result approaches the upper bound from below and does not reach it.
    EXPECT_LT(r, 1.0);
    EXPECT_GE(r, 1.0 - 1e-3);
}

TEST(BinarySearch, FunctionBisectionTerminatesForToleranceAtOrBelowZero)
{
    auto rising = [](double x)
    {
        return x;
    };
    auto nan = [](double)
    {
        return std::numeric_limits<double>::quiet_NaN();
    };
    struct Case
    {
        // A distance is never below zero, so negative tolerances cannot be met and the bisection
        // needs another way to end. For the bounds of 1e308 even their difference exceeds the
        // range of double.
        double target, low, high, valueTolerance, argumentTolerance;
    } cases[] = {
        {0.3, 0.0, 1.0, 0.0, 0.0},
        {0.3, 0.0, 1.0, -1.0, -1.0},
        {2.0, 0.0, 1.0, -1.0, -1e-3},
        {0.3, -1e308, 1e308, -1.0, -1.0},
        {0.3, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        const double r =
            MAlgorithms::BinarySearchFunction(c.target, c.low, c.high, rising, c.valueTolerance, c.argumentTolerance);
        // An exact result is required only where the target lies below the upper bound and the
        // bounds are finite; in the other rows it is enough that the call returns.
        if (c.target < c.high && std::isfinite(c.low))
        {
            EXPECT_NEAR(r, c.target, 1e-9);
        }
    }
    // Comparisons with NaN are false, so the function gives no direction; the check is simply that
    // this call comes back.
    MAlgorithms::BinarySearchFunction(0.5, 0.0, 1.0, nan, -1.0, -1.0);
}

// ---------------------------------------------------------------------------
// Texts

namespace
{
std::string TextOf(const MStringT<60>& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(s[i]));
    return out;
}
} // namespace

// Texts sort by CompareStrings, the order of the hash maps' buckets too.
TEST(ListText, SortIsStableAndIgnoresAsciiCase)
{
    MStaticListC<MStringT<60>, 0> list;
    for (const char* t : {"b", "A", "a", "B"})
        list.Add(t);
    // A and a are equal here, as are b and B, so each pair keeps the order in which it was added.
    list.MergeSort();
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(TextOf(s));
    EXPECT_EQ(out, (std::vector<std::string>{"A", "a", "b", "B"}));
}

TEST(ListText, InsertSortedPutsEqualTextBeforeInShortAndAfterInLongLists)
{
    MStaticListC<MStringT<60>, 0> shortList;
    for (const char* t : {"C", "K", "M"})
        shortList.Add(t);
    // The list has three elements, so the equal "k" goes before "K", which moves to index 2.
    EXPECT_EQ(shortList.InsertSorted("k"), 1);
    EXPECT_EQ(TextOf(shortList[2]), "K");

    MStaticListC<MStringT<60>, 0> longList;
    for (const char* t : {"A", "B", "C", "D", "E", "F", "G", "H", "K"})
        longList.Add(t);
    // With nine elements the long-list rule applies and "k" follows the equal last text.
    EXPECT_EQ(longList.InsertSorted("k"), 9);
    EXPECT_EQ(TextOf(longList[9]), "k");
}

// Pointer, capacity and count come first; the inline slots follow; a list
// without inline storage is nothing more.
static_assert(sizeof(MStaticList<int, 0>) == 16);
// 16 bytes of pointer and two counts plus four integers of 4 bytes.
static_assert(sizeof(MStaticList<int, 4>) == 32);
// An owning list stores pointers, so its two slots take 2 * 8 bytes whatever the size of the
// objects.
static_assert(sizeof(MList<std::string, 2>) == 32);
