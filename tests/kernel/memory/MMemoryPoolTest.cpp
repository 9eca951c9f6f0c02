#include "memory/MMemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Item64
{
    unsigned char bytes[64];
};

// A pooled class as the byte buffer and the XML element are.
class PooledNode
{
public:
    using Pool = MMemoryPoolT<PooledNode, 1, 4096>;
    static void* operator new(std::size_t size) { return Pool::Global().New(size); }
    static void operator delete(void* p, std::size_t size) { Pool::Global().Delete(p, size); }

    PooledNode() = default;
    virtual ~PooledNode() = default;
    long long payload[3] = {1, 2, 3};
};

// A derived class is larger than the pool's items (as a resource library
// is larger than the XML element it derives from).
class LargerNode : public PooledNode
{
public:
    LargerNode() { std::memset(extra, 0x5A, sizeof(extra)); }
    unsigned char extra[200];
};
} // namespace

TEST(MemoryPool, ReleasedItemsAreReusedLastInFirstOut)
{
    MMemoryPoolT<Item64, 1, 4096> pool;
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    void* c = pool.Alloc();
    EXPECT_NE(a, b);
    pool.Release(a);
    pool.Release(c);
    EXPECT_EQ(pool.Alloc(), c);
    EXPECT_EQ(pool.Alloc(), a);
    void* d = pool.Alloc(); // free list empty: a new item
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
    for (void* p : {a, b, c, d})
        pool.Release(p);
}

TEST(MemoryPool, GroupsAreTakenAndGivenBackAsSingleItemsAre)
{
    // Released a, b, c, d (d last): one at a time they come back d, c, b, a;
    // a group of up to three gives the first of them, then the rest follow.
    MMemoryPoolT<Item64, 1, 4096> pool;
    void* items[4];
    for (void*& item : items)
        item = pool.Alloc();
    pool.ReleaseSome(items, 4);
    void* taken[3] = {};
    const int got = pool.AllocSome(taken, 3);
    ASSERT_GE(got, 1);
    ASSERT_LE(got, 3);
    std::vector<void*> order(taken, taken + got);
    while (order.size() < 4)
        order.push_back(pool.Alloc());
    EXPECT_EQ(order, (std::vector<void*>{items[3], items[2], items[1], items[0]}));
    // Given back as a group, in order: the last of the group is served first.
    pool.ReleaseSome(order.data(), 4);
    EXPECT_EQ(pool.Alloc(), items[0]);
    EXPECT_EQ(pool.Alloc(), items[1]);
    void* rest[2] = {items[2], items[3]};
    pool.ReleaseSome(rest, 2);
    void* none[1] = {};
    pool.ReleaseSome(none, 0);
    EXPECT_EQ(pool.Alloc(), items[3]);
    for (void* item : {items[0], items[1], items[3]})
        pool.Release(item);
    pool.Release(items[2]);
    // A group from a fresh pool holds never-used items, each once.
    MMemoryPoolT<Item64, 1, 4096> fresh;
    void* first[8] = {};
    const int n = fresh.AllocSome(first, 8);
    ASSERT_GE(n, 1);
    std::set<void*> seen(first, first + n);
    EXPECT_EQ(static_cast<int>(seen.size()), n);
    fresh.ReleaseSome(first, n);
}

// Groups larger than a thread's cache holds, given back in steps of every
// size around it (the cache spills its oldest items on the way), come back
// in the order that one-by-one releases of the same items give.
TEST(MemoryPool, LargeGroupsComeBackAsSingleReleasesDo)
{
    const std::vector<std::vector<int>> steps = {
        {1, 15, 16, 17}, {31, 32, 33}, {32, 32, 32}, {50, 7, 64}, {100}, {2, 200, 1}, {63, 65, 1, 129},
    };
    for (const std::vector<int>& groups : steps)
    {
        MMemoryPoolT<Item64, 1, 65536> grouped;
        MMemoryPoolT<Item64, 1, 65536> single;
        int total = 0;
        for (int n : groups)
            total += n;
        std::vector<void*> a(static_cast<std::size_t>(total)), b(static_cast<std::size_t>(total));
        for (int i = 0; i < total; ++i)
        {
            a[static_cast<std::size_t>(i)] = grouped.Alloc();
            b[static_cast<std::size_t>(i)] = single.Alloc();
        }
        // The same places of both, in a mixed order.
        std::vector<int> order;
        for (int i = 0; i < total; ++i)
            order.push_back((i * 37) % total);
        std::vector<void*> released;
        int at = 0;
        for (int n : groups)
        {
            released.clear();
            for (int k = 0; k < n; ++k)
                released.push_back(a[static_cast<std::size_t>(order[static_cast<std::size_t>(at + k)])]);
            grouped.ReleaseSome(released.data(), n);
            for (int k = 0; k < n; ++k)
                single.Release(b[static_cast<std::size_t>(order[static_cast<std::size_t>(at + k)])]);
            at += n;
        }
        std::vector<int> servedGrouped, servedSingle;
        for (int i = 0; i < total; ++i)
        {
            void* x = grouped.Alloc();
            void* y = single.Alloc();
            servedGrouped.push_back(static_cast<int>(std::find(a.begin(), a.end(), x) - a.begin()));
            servedSingle.push_back(static_cast<int>(std::find(b.begin(), b.end(), y) - b.begin()));
        }
        EXPECT_EQ(servedGrouped, servedSingle) << groups.size() << " groups from " << groups[0];
        for (int i = 0; i < total; ++i)
        {
            grouped.Release(a[static_cast<std::size_t>(i)]);
            single.Release(b[static_cast<std::size_t>(i)]);
        }
    }
}

// Requests for groups larger than a batch or a thread's cache, of every
// size around them, after releases that left the cache partly full and
// several batches shared: the items come in the order that one-by-one
// Allocs of the same pool state give, never-used ones included once the
// released ones run out.
TEST(MemoryPool, LargeGroupsAreTakenAsSingleAllocsTakeThem)
{
    const std::vector<int> released = {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 100, 130};
    const std::vector<std::vector<int>> requests = {
        {64}, {15, 16, 17}, {31, 32, 33}, {2, 64, 64}, {65, 1, 129}, {200}, {16, 16, 16, 16, 16},
    };
    for (int count : released)
        for (const std::vector<int>& groups : requests)
        {
            // Both pools carve their items from one block in the same
            // order, so an item is known by its distance from the first.
            MMemoryPoolT<Item64, 1, 65536> grouped;
            MMemoryPoolT<Item64, 1, 65536> single;
            std::vector<void*> a, b;
            for (int i = 0; i < count + 8; ++i)
            {
                a.push_back(grouped.Alloc());
                b.push_back(single.Alloc());
            }
            char* const baseA = static_cast<char*>(a[0]);
            char* const baseB = static_cast<char*>(b[0]);
            // The same places of both given back one by one, in a mixed
            // order; a few stay in use.
            for (int i = 0; i < count; ++i)
            {
                const std::size_t at = static_cast<std::size_t>((i * 37) % (count + 8));
                grouped.Release(a[at]);
                single.Release(b[at]);
                a[at] = b[at] = nullptr;
            }
            std::vector<void*> takenA, takenB;
            for (int n : groups)
            {
                std::vector<void*> out(static_cast<std::size_t>(n));
                int got = 0;
                while (got < n)
                {
                    const int step = grouped.AllocSome(out.data() + got, n - got);
                    ASSERT_GE(step, 1);
                    ASSERT_LE(step, n - got);
                    got += step;
                }
                takenA.insert(takenA.end(), out.begin(), out.end());
                for (int i = 0; i < n; ++i)
                    takenB.push_back(single.Alloc());
            }
            std::vector<long> servedGrouped, servedSingle;
            for (std::size_t i = 0; i < takenA.size(); ++i)
            {
                servedGrouped.push_back(static_cast<long>(static_cast<char*>(takenA[i]) - baseA));
                servedSingle.push_back(static_cast<long>(static_cast<char*>(takenB[i]) - baseB));
            }
            EXPECT_EQ(servedGrouped, servedSingle)
                << count << " released, " << groups.size() << " groups from " << groups[0];
            EXPECT_EQ(std::set<void*>(takenA.begin(), takenA.end()).size(), takenA.size());
            for (void* item : takenA)
                grouped.Release(item);
            for (void* item : takenB)
                single.Release(item);
            for (void* item : a)
                if (item != nullptr)
                    grouped.Release(item);
            for (void* item : b)
                if (item != nullptr)
                    single.Release(item);
        }
}

// Items given back come back in exactly the reverse order, however many
// (the releasing thread's cache spills its oldest into shared batches on
// the way, or all of them when the thread ends), however they are given
// back and taken (one by one or in groups of any size), and also to a
// thread that has no cache for the pool (its caches all serve other
// pools): a structure built after another was dropped takes the dropped
// one's memory in order, backwards.
TEST(MemoryPool, ReleasedItemsComeBackInExactlyTheReverseOrder)
{
    enum class Taker
    {
        SameThread,     // the releasing thread, its cache and the batches
        CachelessThread // another thread after the releasing one ended
    };
    struct Case
    {
        int items;
        int releaseGroup; // 1: Release
        int takeGroup;    // 1: Alloc
        Taker taker;
    };
    const Case cases[] = {
        {1, 1, 1, Taker::SameThread},         {16, 1, 1, Taker::SameThread},        {17, 1, 1, Taker::SameThread},
        {33, 1, 1, Taker::SameThread},        {100, 1, 1, Taker::SameThread},       {100, 64, 1, Taker::SameThread},
        {100, 1, 64, Taker::SameThread},      {200, 64, 64, Taker::SameThread},     {200, 7, 16, Taker::SameThread},
        {47, 3, 5, Taker::SameThread},        {31, 1, 1, Taker::CachelessThread},   {33, 1, 1, Taker::CachelessThread},
        {100, 64, 1, Taker::CachelessThread}, {200, 5, 64, Taker::CachelessThread},
    };
    for (const Case& c : cases)
    {
        MMemoryPoolT<Item64, 1, 65536> pool;
        std::vector<void*> released;
        std::vector<void*> taken;
        auto release = [&]
        {
            for (int i = 0; i < c.items; ++i)
                released.push_back(pool.Alloc());
            for (int at = 0; at < c.items; at += c.releaseGroup)
            {
                const int n = std::min(c.releaseGroup, c.items - at);
                if (c.releaseGroup == 1)
                    pool.Release(released[static_cast<std::size_t>(at)]);
                else
                    pool.ReleaseSome(&released[static_cast<std::size_t>(at)], n);
            }
        };
        auto take = [&]
        {
            while (static_cast<int>(taken.size()) < c.items)
            {
                const int n = std::min(c.takeGroup, c.items - static_cast<int>(taken.size()));
                if (c.takeGroup == 1)
                {
                    taken.push_back(pool.Alloc());
                    continue;
                }
                std::vector<void*> out(static_cast<std::size_t>(n));
                const int got = pool.AllocSome(out.data(), n);
                ASSERT_GE(got, 1);
                taken.insert(taken.end(), out.begin(), out.begin() + got);
            }
        };
        std::vector<std::unique_ptr<MMemoryPoolT<Item64, 1, 4096>>> others;
        if (c.taker == Taker::SameThread)
            std::thread([&] { release(), take(); }).join();
        else
        {
            std::thread(release).join();
            // Eight other pools bind every cache of the taking thread first.
            for (int i = 0; i < 8; ++i)
                others.push_back(std::make_unique<MMemoryPoolT<Item64, 1, 4096>>());
            std::thread(
                [&]
                {
                    for (auto& other : others)
                        other->Release(other->Alloc());
                    take();
                })
                .join();
        }
        const std::vector<void*> reversed(released.rbegin(), released.rend());
        EXPECT_EQ(taken, reversed) << c.items << " items, groups of " << c.releaseGroup << " and " << c.takeGroup
                                   << (c.taker == Taker::SameThread ? "" : ", cacheless");
        for (void* item : taken)
            pool.Release(item);
    }
}

TEST(MemoryPool, ItemsOfLargeBlocksStartOnACacheLine)
{
    struct Item320
    {
        unsigned char bytes[320];
    };
    MMemoryPoolT<Item320, 1, 1048576> pool;
    std::vector<void*> items;
    for (int i = 0; i < 8; ++i)
    {
        items.push_back(pool.Alloc());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(items.back()) % 64, 0u);
    }
    for (void* item : items)
        pool.Release(item);
}

TEST(MemoryPool, BlocksAreCarvedIntoAlignedItemsAndTakenOnlyWhenFull)
{
    // 4096-byte blocks of 64-byte items: the link word comes first, so 63 fit.
    MMemoryPoolT<Item64, 1, 4096> pool;
    EXPECT_EQ(pool.GetItemSize(), 64u);
    EXPECT_EQ(pool.GetBlockCount(), 0);
    std::set<std::uintptr_t> seen;
    std::vector<Item64*> items;
    for (int i = 0; i < 63; ++i)
    {
        Item64* item = pool.Alloc();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(item) % alignof(Item64), 0u);
        std::memset(item, i, sizeof(Item64));
        EXPECT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(item)).second);
        items.push_back(item);
    }
    EXPECT_EQ(pool.GetBlockCount(), 1);
    items.push_back(pool.Alloc());
    EXPECT_EQ(pool.GetBlockCount(), 2);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(items[i]->bytes[63], static_cast<unsigned char>(i)); // no item overlaps another
    for (Item64* item : items)
        pool.Release(item);

    // Items smaller than two pointers still hold a released item's two words.
    MMemoryPoolT<char, 1, 4096> tiny;
    EXPECT_EQ(tiny.GetItemSize(), 2 * sizeof(void*));
    char* x = tiny.Alloc();
    tiny.Release(x);
    EXPECT_EQ(tiny.Alloc(), x);
    tiny.Release(x);
}

TEST(MemoryPool, OperatorNewOfDerivedClassFallsBackToTheHeap)
{
    PooledNode* base = new PooledNode();
    delete base;
    // Own size: the pool hands the released item back.
    PooledNode* again = new PooledNode();
    EXPECT_EQ(again, base);

    // Larger size: from the heap, not the freed pool item, and writing all
    // of it overflows nothing (the sanitizer build checks).
    delete again;
    PooledNode* larger = new LargerNode();
    EXPECT_NE(larger, base);
    EXPECT_EQ(static_cast<LargerNode*>(larger)->extra[199], 0x5A);
    delete larger; // through the base: the sized delete sees the derived size
    EXPECT_EQ(new PooledNode(), base);
    delete base;
}

TEST(MemoryPool, ThreadsNeverShareAnItem)
{
    MMemoryPoolT<Item64, 1, 4096> pool;
    constexpr int threads = 4, rounds = 2000, held = 16;
    std::latch start(threads);
    std::vector<int> corrupted(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                std::vector<Item64*> mine;
                for (int i = 0; i < rounds; ++i)
                {
                    Item64* item = pool.Alloc();
                    std::memset(item->bytes, t + 1, sizeof(item->bytes));
                    mine.push_back(item);
                    if (static_cast<int>(mine.size()) == held)
                    {
                        for (Item64* m : mine)
                        {
                            if (m->bytes[8] != t + 1 || m->bytes[63] != t + 1)
                                ++corrupted[t];
                            pool.Release(m);
                        }
                        mine.clear();
                    }
                }
                for (Item64* m : mine)
                    pool.Release(m);
            });
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(corrupted[t], 0) << t;
    // Reuse kept the pool small: at most every thread's held items at once.
    EXPECT_LE(pool.GetBlockCount(), 2);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(MemoryPool, SanitizerCatchesUseOfAReleasedItem)
{
    MMemoryPoolT<Item64, 1, 4096> pool;
    Item64* item = pool.Alloc();
    pool.Release(item);
    EXPECT_DEATH({ item->bytes[40] = 1; }, "use-after-poison");
}
#endif

// Threads that run the pool dry together each take a block from the system
// without the pool's lock; every item still goes to one caller only, and no
// more blocks are put in use than the items need.
TEST(MemoryPool, BlocksTakenByThreadsTogetherServeEveryItemOnce)
{
    MMemoryPoolT<Item64, 1, 4096> pool;
    constexpr int threads = 4, perThread = 3000;
    std::latch start(threads);
    std::vector<std::vector<Item64*>> taken(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                for (int i = 0; i < perThread; ++i)
                {
                    Item64* item = pool.Alloc();
                    std::memset(item->bytes, t + 1, sizeof(item->bytes));
                    taken[t].push_back(item);
                }
            });
    for (auto& w : workers)
        w.join();
    std::set<Item64*> distinct;
    for (int t = 0; t < threads; ++t)
        for (Item64* item : taken[t])
        {
            EXPECT_EQ(item->bytes[0], t + 1);
            EXPECT_EQ(item->bytes[63], t + 1);
            distinct.insert(item);
        }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threads * perThread));
    // 63 items of 64 bytes fit a block of 4096 behind its 8-byte link.
    EXPECT_EQ(pool.GetBlockCount(), (threads * perThread + 62) / 63);
    for (auto& mine : taken)
        for (Item64* item : mine)
            pool.Release(item);
}

// Items released on a thread other than the one that took them, or kept in
// the cache of a thread that then ends, are not lost: once the thread has
// ended, the whole first block serves the next allocations without a new
// one.
TEST(MemoryPool, ItemsCachedByAnEndedThreadAreReusedWithoutNewBlocks)
{
    struct Case
    {
        int items;
        bool releasedElsewhere; // released by a second thread, not the taker
    } const cases[] = {{1, false}, {20, false}, {40, false}, {63, false}, {1, true}, {40, true}, {63, true}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.items << (c.releasedElsewhere ? " elsewhere" : " by the taker"));
        MMemoryPoolT<Item64, 1, 4096> pool;
        std::vector<Item64*> items;
        std::thread taker(
            [&]
            {
                for (int i = 0; i < c.items; ++i)
                    items.push_back(pool.Alloc());
                if (!c.releasedElsewhere)
                    for (Item64* item : items)
                        pool.Release(item);
            });
        taker.join();
        if (c.releasedElsewhere)
        {
            std::thread releaser(
                [&]
                {
                    for (Item64* item : items)
                        pool.Release(item);
                });
            releaser.join();
        }
        ASSERT_EQ(pool.GetBlockCount(), 1);
        std::set<Item64*> const first(items.begin(), items.end());
        std::set<Item64*> again;
        for (int i = 0; i < 63; ++i)
            again.insert(pool.Alloc());
        EXPECT_EQ(again.size(), 63u);
        EXPECT_EQ(pool.GetBlockCount(), 1);
        EXPECT_TRUE(std::includes(again.begin(), again.end(), first.begin(), first.end()));
        for (Item64* item : again)
            pool.Release(item);
    }
}

// A pool that is destroyed while threads still cache some of its items (as
// the process-wide pools are when a module file is unloaded), and then made
// again in the same place, hands out none of the old items: every thread's
// next item comes from a new block.
TEST(MemoryPool, RemadePoolIsNotServedFromItemsCachedOfTheOldOne)
{
    using Pool = MMemoryPoolT<Item64, 1, 4096>;
    alignas(Pool) unsigned char storage[sizeof(Pool)];
    Pool* pool = ::new (static_cast<void*>(storage)) Pool();
    auto cacheSome = [&]
    {
        Item64* a = pool->Alloc();
        Item64* b = pool->Alloc();
        pool->Release(a);
        pool->Release(b);
    };
    std::latch cached(1), remade(1);
    int otherBlocks = -1;
    std::thread other(
        [&]
        {
            cacheSome();
            cached.count_down();
            remade.wait();
            Item64* item = pool->Alloc();
            std::memset(item, 0x11, sizeof(Item64));
            otherBlocks = pool->GetBlockCount();
            pool->Release(item);
        });
    cacheSome();
    cached.wait();
    pool->~Pool();
    pool = ::new (static_cast<void*>(storage)) Pool();
    remade.count_down();
    other.join();
    EXPECT_EQ(otherBlocks, 1);
    Item64* mine = pool->Alloc();
    std::memset(mine, 0x22, sizeof(Item64));
    EXPECT_EQ(pool->GetBlockCount(), 1);
    pool->Release(mine);
    pool->~Pool();
}

// A thread that uses more pools than it keeps caches for is still served
// last in first out by every one of them.
TEST(MemoryPool, ManyPoolsOnOneThreadAreEachLastInFirstOut)
{
    constexpr int Pools = 20;
    std::vector<std::unique_ptr<MMemoryPoolT<Item64, 1, 4096>>> pools;
    for (int i = 0; i < Pools; ++i)
        pools.push_back(std::make_unique<MMemoryPoolT<Item64, 1, 4096>>());
    std::vector<Item64*> a(Pools), b(Pools);
    for (int i = 0; i < Pools; ++i)
    {
        a[i] = pools[i]->Alloc();
        b[i] = pools[i]->Alloc();
    }
    for (int i = 0; i < Pools; ++i)
    {
        pools[i]->Release(a[i]);
        pools[i]->Release(b[i]);
    }
    for (int i = 0; i < Pools; ++i)
    {
        EXPECT_EQ(pools[i]->Alloc(), b[i]) << i;
        EXPECT_EQ(pools[i]->Alloc(), a[i]) << i;
        EXPECT_EQ(pools[i]->GetBlockCount(), 1) << i;
        pools[i]->Release(a[i]);
        pools[i]->Release(b[i]);
    }
}

// Many threads take batches of items (below and above what a thread
// caches), fill and check them, and leave some for other threads to
// release. No item is held twice, and afterwards every item that was handed
// out is free again: as many allocations take no new block.
TEST(MemoryPool, ManyThreadsNeitherShareNorLoseItems)
{
    MMemoryPoolT<Item64, 1, 4096> pool;
    constexpr int threads = 8, rounds = 1500, most = 45;
    std::latch start(threads);
    std::mutex mailboxLock;
    std::vector<Item64*> mailbox;
    std::vector<int> corrupted(threads, 0);
    std::vector<std::set<Item64*>> seen(threads);
    auto intact = [](Item64 const* item, int tag)
    {
        for (unsigned char byte : item->bytes)
            if (byte != tag)
                return false;
        return true;
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                Item64* held[most];
                for (int r = 0; r < rounds; ++r)
                {
                    int const count = 1 + (r * 13 + t * 5) % most;
                    for (int i = 0; i < count; ++i)
                    {
                        held[i] = pool.Alloc();
                        seen[t].insert(held[i]);
                        std::memset(held[i]->bytes, t + 1, sizeof(held[i]->bytes));
                    }
                    for (int i = 0; i < count; ++i)
                        if (!intact(held[i], t + 1))
                            ++corrupted[t];
                    // Every other round the last item is left for another
                    // thread to release; otherwise one left by another
                    // thread is checked and released here.
                    int keep = count;
                    Item64* passed = nullptr;
                    {
                        std::lock_guard<std::mutex> guard(mailboxLock);
                        if (r % 2 == 0)
                            mailbox.push_back(held[--keep]);
                        else if (!mailbox.empty())
                        {
                            passed = mailbox.back();
                            mailbox.pop_back();
                        }
                    }
                    if (passed != nullptr)
                    {
                        int const tag = passed->bytes[8];
                        if (tag < 1 || tag > threads || !intact(passed, tag))
                            ++corrupted[t];
                        pool.Release(passed);
                    }
                    for (int i = 0; i < keep; ++i)
                        pool.Release(held[i]);
                }
            });
    for (auto& w : workers)
        w.join();
    for (Item64* item : mailbox)
        pool.Release(item);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(corrupted[t], 0) << t;

    std::set<Item64*> all;
    for (auto const& s : seen)
        all.insert(s.begin(), s.end());
    int const blocks = pool.GetBlockCount();
    std::vector<Item64*> again;
    for (std::size_t i = 0; i < all.size(); ++i)
        again.push_back(pool.Alloc());
    EXPECT_EQ(pool.GetBlockCount(), blocks);
    EXPECT_EQ(std::set<Item64*>(again.begin(), again.end()), all);
    for (Item64* item : again)
        pool.Release(item);
}

// More threads at once than there are thread caches: the threads without
// one go the shared way, and every item comes back once they have ended.
TEST(MemoryPool, MoreThreadsThanCachesLoseNoItem)
{
    MMemoryPoolT<Item64, 1, 4096> pool;
    constexpr int threads = 80, held = 3;
    std::latch released(threads);
    std::mutex seenLock;
    std::set<Item64*> seen;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                Item64* mine[held];
                for (Item64*& item : mine)
                    item = pool.Alloc();
                {
                    std::lock_guard<std::mutex> guard(seenLock);
                    seen.insert(mine, mine + held);
                }
                for (Item64* item : mine)
                    pool.Release(item);
                released.arrive_and_wait(); // all alive at once
            });
    for (auto& w : workers)
        w.join();
    int const blocks = pool.GetBlockCount();
    std::set<Item64*> again;
    for (std::size_t i = 0; i < seen.size(); ++i)
        again.insert(pool.Alloc());
    EXPECT_EQ(again, seen);
    EXPECT_EQ(pool.GetBlockCount(), blocks);
    for (Item64* item : again)
        pool.Release(item);
}

// The process ends while another thread keeps using a process-wide pool
// through its cache: the tear-down at exit gives that cache back and
// switches it off under the thread's feet, and the thread goes on with the
// shared free list until the process is gone.
TEST(MemoryPoolDeathTest, ProcessEndsCleanlyWhileAThreadKeepsUsingAPool)
{
    // A fresh process: the child starts threads of its own.
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> running{false};
            std::thread(
                [&]
                {
                    for (;;)
                    {
                        PooledNode* a = new PooledNode();
                        PooledNode* b = new PooledNode();
                        a->payload[0] = b->payload[2];
                        delete a;
                        delete b;
                        running.store(true);
                    }
                })
                .detach();
            while (!running.load())
                std::this_thread::yield();
            delete new PooledNode(); // the exiting thread has a cache too
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
