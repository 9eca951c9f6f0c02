/*
 * Checks shared ownership in MRefCountedObject through Handle, whose payload Counted keeps a
 * running total of live instances. The tests cover copying, moving and self-assignment, then
 * MakePrivate on shared, sole and empty handles, then copying from several threads. Each test sets
 * the total to zero, keeps its handles in an inner scope and expects zero again after it, so a
 * leaked or doubly destroyed value shows up.
 */
#include "memory/MRefCountedObject.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace MRefCountedObjectTest
{
// A value that counts how many of it are alive.
struct Counted
{
    static inline int alive = 0;
    int value = 0;
    Counted() { ++alive; }
    explicit Counted(int v) : value(v) { ++alive; }
    // Written out because an implicit copy constructor would skip the increment while the
    // destructor still decrements.
    Counted(Counted const& other) : value(other.value) { ++alive; }
    ~Counted() { --alive; }
};

class Handle : public MRefCountedObject<Counted>
{
public:
    Handle() = default;
    explicit Handle(int v) { Create(v); }
};

TEST(MRefCountedObject, CopiesShareTheBlockAndTheLastShareDestroysIt)
{
    Counted::alive = 0;
    {
        Handle a(7);
        Handle b = a;
        Handle c;
        c = b;
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_EQ(a.GetReferenceCount(), 3);
        EXPECT_TRUE(c.SharesBlockWith(a));
        // The move hands over b's share instead of adding one, so the count stays 3 (a, c, moved)
        // and b is left empty.
        Handle moved(std::move(b));
        EXPECT_EQ(b.Get(), nullptr);
        EXPECT_EQ(b.GetReferenceCount(), 0);
        EXPECT_EQ(moved.GetReferenceCount(), 3);
        // Assigning c to itself through a reference must not drop its share or the value.
        Handle const& same = c;
        c = same;
        EXPECT_EQ(c.Get()->value, 7);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(MRefCountedObject, MakePrivateCopiesASharedBlockOnly)
{
    Counted::alive = 0;
    {
        Handle a(1);
        Handle b = a;
        Counted const* shared = a.Get();
        // Two shares exist here, so b gets a copy: each count falls from 2 to 1 and two values are
        // alive.
        b.MakePrivate().value = 2;
        EXPECT_EQ(a.Get(), shared);
        EXPECT_EQ(a.Get()->value, 1);
        EXPECT_EQ(b.Get()->value, 2);
        EXPECT_EQ(a.GetReferenceCount(), 1);
        EXPECT_EQ(b.GetReferenceCount(), 1);
        EXPECT_EQ(Counted::alive, 2);
        // A block of its own is changed in place; an empty handle gets a
        // default value.
        Counted* own = &b.MakePrivate();
        EXPECT_EQ(own, b.Get());
        Handle empty;
        EXPECT_EQ(empty.MakePrivate().value, 0);
        EXPECT_EQ(Counted::alive, 3);
        empty.Release();
        EXPECT_EQ(Counted::alive, 2);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// Copies made and dropped on several threads at once, and one of them
// writing through MakePrivate, leave one value alive and the original
// unchanged.
TEST(MRefCountedObject, SharesAreCountedAcrossThreads)
{
    Counted::alive = 0;
    {
        // This share outlives the workers, so none of their copies is ever the last one, and
        // MakePrivate in thread 0 finds a shared block every time. Only thread 0 therefore creates
        // and destroys values during the loops, which is why the plain int total suffices.
        Handle const original(5);
        std::latch start(4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&original, &start, t]
                {
                    start.arrive_and_wait();
                    for (int i = 0; i < 2000; ++i)
                    {
                        Handle copy = original;
                        if (t == 0)
                            copy.MakePrivate().value = i;
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(original.GetReferenceCount(), 1);
        EXPECT_EQ(original.Get()->value, 5);
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}
} // namespace MRefCountedObjectTest
