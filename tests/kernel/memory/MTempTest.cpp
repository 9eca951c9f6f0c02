#include "memory/MTemp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Each test starts with empty free lists.
class Temp : public ::testing::Test
{
protected:
    void SetUp() override { MTemp::Close(); }
    void TearDown() override { MTemp::Close(); }
};

int FreeCount(int sizeClass)
{
    return sizeClass < 0 ? MTemp::PipelineUnlimited.Count : MTemp::Pipelines[sizeClass].Count;
}
} // namespace

TEST_F(Temp, RequestsRoundUpToTheirSizeClass)
{
    struct Case
    {
        int request, capacity, pipeline;
    };
    Case const cases[] = {
        {-7, 256, 0},     {0, 256, 0},       {1, 256, 0},       {2, 256, 0},       {3, 256, 0},
        {256, 256, 0},    {257, 1024, 1},    {1024, 1024, 1},   {1025, 4096, 2},   {4096, 4096, 2},
        {4097, 16384, 3}, {16384, 16384, 3}, {16385, 65536, 4}, {65536, 65536, 4}, {65537, 65537, -1},
    };
    for (Case const& c : cases)
    {
        MTemp t(c.request);
        EXPECT_EQ(t.GetBlock()->capacity, c.capacity) << c.request;
        EXPECT_EQ(t.GetBlock()->pipeline, c.pipeline) << c.request;
        EXPECT_EQ(t.GetFree(), c.request > 0 ? c.request : 0);
    }
}

TEST_F(Temp, ReturnedBlockIsReusedLastInFirstOut)
{
    MTemp::Block* first;
    MTemp::Block* second;
    {
        MTemp a(1000);
        MTemp b(600);
        first = a.GetBlock();
        second = b.GetBlock();
        EXPECT_NE(first, second);
        EXPECT_EQ(FreeCount(1), 0);
    } // b returns first, then a
    EXPECT_EQ(FreeCount(1), 2);
    // After warm-up the class serves from its free list: same blocks, no new ones.
    for (int round = 0; round < 3; ++round)
    {
        MTemp c(300);
        EXPECT_EQ(c.GetBlock(), first);
        EXPECT_EQ(FreeCount(1), 1);
        MTemp d(1024);
        EXPECT_EQ(d.GetBlock(), second);
        EXPECT_EQ(FreeCount(1), 0);
    }
    EXPECT_EQ(FreeCount(1), 2);
    EXPECT_EQ(FreeCount(0), 0); // nothing leaked into other classes
}

TEST_F(Temp, TakeHandsOutConsecutiveSlices)
{
    MTemp t(100);
    char* start = static_cast<char*>(t.GetBlock()->Data);
    float* a = t.Take<float>(10);
    void* b = t.Take(20);
    EXPECT_EQ(reinterpret_cast<char*>(a), start);
    EXPECT_EQ(static_cast<char*>(b), start + 40);
    EXPECT_EQ(t.GetFree(), 40);
}

TEST_F(Temp, LargeRequestTakesFirstBlockThatFits)
{
    MTemp::Block* big;
    MTemp::Block* small;
    {
        MTemp a(100000);
        MTemp b(70000);
        big = a.GetBlock();
        small = b.GetBlock();
    } // free list: 100000, then 70000
    EXPECT_EQ(FreeCount(-1), 2);
    {
        MTemp c(80000);
        EXPECT_EQ(c.GetBlock(), big);
        EXPECT_EQ(c.GetBlock()->capacity, 100000); // taken whole
        MTemp d(70000);
        EXPECT_EQ(d.GetBlock(), small);
    }
}

TEST_F(Temp, LargeRequestGrowsTheLargestFreeBlock)
{
    MTemp::Block* big;
    {
        MTemp b(70000);
        MTemp a(100000);
        big = a.GetBlock();
    } // free list: 70000, then 100000
    MTemp c(200000);
    EXPECT_EQ(c.GetBlock(), big);
    EXPECT_EQ(c.GetBlock()->capacity, 200000);
    EXPECT_EQ(FreeCount(-1), 1);
    std::memset(c.Take(200000), 0x5A, 200000); // the grown block is usable
}

TEST_F(Temp, CloseFreesBlocksButNotThoseInUse)
{
    MTemp::Block* held;
    {
        MTemp warm(10);
    }
    EXPECT_EQ(FreeCount(0), 1);
    {
        MTemp h(10);
        held = h.GetBlock();
        MTemp::Close();
        EXPECT_EQ(FreeCount(0), 0);
        std::memset(h.Take(10), 1, 10); // still valid
    }
    EXPECT_EQ(FreeCount(0), 1); // came back to the emptied list
    MTemp again(10);
    EXPECT_EQ(again.GetBlock(), held);
    MTemp fresh(10); // list now empty: a new block
    EXPECT_NE(fresh.GetBlock(), held);
}

// Threads take, fill, check and return blocks of a shared size class at the
// same time; no block may be handed to two holders at once.
TEST_F(Temp, ConcurrentTakeAndReturnNeverSharesABlock)
{
    constexpr int Threads = 6, Rounds = 2000;
    std::barrier start(Threads);
    std::vector<int> failures(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                for (int r = 0; r < Rounds; ++r)
                {
                    int const size = (r % 3 == 0) ? 70000 + t : 200 + t;
                    MTemp m(size);
                    unsigned char* p = m.Take<unsigned char>(size);
                    std::memset(p, t + 1, static_cast<size_t>(size));
                    std::this_thread::yield();
                    for (int i = 0; i < size; i += 61)
                        if (p[i] != t + 1)
                            ++failures[t];
                }
            });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(failures[t], 0) << t;
    // At most one block per thread was ever made for each pipeline.
    EXPECT_LE(FreeCount(0), Threads);
    EXPECT_LE(FreeCount(-1), Threads);
}

// Blocks taken on one thread and returned on another stay counted while the
// returning thread caches them, and come back whole when it ends: the next
// takes of the class are served by exactly those blocks.
TEST_F(Temp, BlocksReturnedOnAnotherThreadAreCountedAndReused)
{
    constexpr int Held = 12;
    std::vector<MTemp::Block*> blocks;
    std::thread taker(
        [&]
        {
            for (int i = 0; i < Held; ++i)
                blocks.push_back(MTemp::GetBuffer(1000));
        });
    taker.join();
    std::set<MTemp::Block*> const taken(blocks.begin(), blocks.end());
    ASSERT_EQ(taken.size(), static_cast<size_t>(Held));
    EXPECT_EQ(FreeCount(1), 0);

    std::latch returned(1), release(1);
    std::thread giver(
        [&]
        {
            for (MTemp::Block* b : blocks)
                MTemp::ReturnBuffer(b);
            returned.count_down();
            release.wait();
        });
    returned.wait();
    EXPECT_EQ(FreeCount(1), Held); // the living thread's cache counts
    release.count_down();
    giver.join();
    EXPECT_EQ(FreeCount(1), Held);

    std::set<MTemp::Block*> again;
    for (int i = 0; i < Held; ++i)
        again.insert(MTemp::GetBuffer(600));
    EXPECT_EQ(again, taken);
    EXPECT_EQ(FreeCount(1), 0);
    for (MTemp::Block* b : again)
        MTemp::ReturnBuffer(b);
}

// A thread that ends with blocks in its cache (fewer than a cache holds, and
// more) leaks none of them.
TEST_F(Temp, ThreadEndingWithCachedBlocksGivesThemBack)
{
    for (int const held : {1, 5, 20})
    {
        SCOPED_TRACE(held);
        MTemp::Close();
        std::set<MTemp::Block*> made;
        std::thread worker(
            [&]
            {
                std::vector<MTemp::Block*> mine;
                for (int i = 0; i < held; ++i)
                    mine.push_back(MTemp::GetBuffer(4096));
                made.insert(mine.begin(), mine.end());
                for (MTemp::Block* b : mine)
                    MTemp::ReturnBuffer(b);
            });
        worker.join();
        EXPECT_EQ(FreeCount(2), held);
        std::set<MTemp::Block*> reused;
        for (int i = 0; i < held; ++i)
            reused.insert(MTemp::GetBuffer(2000));
        EXPECT_EQ(reused, made);
        for (MTemp::Block* b : reused)
            MTemp::ReturnBuffer(b);
    }
}

// Close also frees what a living thread keeps in its cache; that thread's
// next takes get new blocks (the address sanitizer build catches a freed
// block handed out again).
TEST_F(Temp, CloseFreesBlocksCachedByAnotherLivingThread)
{
    std::latch cached(1), closed(1);
    int afterClose = -1;
    std::thread worker(
        [&]
        {
            {
                MTemp a(100), b(200), c(256);
            }
            cached.count_down();
            closed.wait();
            {
                MTemp a(100), b(200), c(256);
                for (MTemp* t : {&a, &b, &c})
                    std::memset(t->Take(256), 0x3C, 256);
            }
            afterClose = FreeCount(0);
        });
    cached.wait();
    EXPECT_EQ(FreeCount(0), 3);
    MTemp::Close();
    EXPECT_EQ(FreeCount(0), 0);
    closed.count_down();
    worker.join();
    EXPECT_EQ(afterClose, 3);
    EXPECT_EQ(FreeCount(0), 3);
}

// Many threads take several blocks of every size class at once, fill and
// check them, and pass some on to be returned by other threads. No block is
// ever held twice, and afterwards every block that was made is free again.
TEST_F(Temp, ManyThreadsNeitherShareNorLoseBlocks)
{
    constexpr int Threads = 8, Rounds = 1000;
    int const sizes[] = {10, 300, 1100, 5000, 20000};
    std::latch start(Threads);
    std::mutex mailboxLock;
    std::vector<MTemp::Block*> mailbox;
    std::vector<int> failures(Threads, 0);
    std::vector<std::set<MTemp::Block*>> seen(Threads);
    // The first and the last bytes of a block carry its holder's tag.
    constexpr int Marked = 256;
    auto fill = [](MTemp::Block* b, int tag)
    {
        auto* p = static_cast<unsigned char*>(b->Data);
        std::memset(p, tag, Marked);
        std::memset(p + b->capacity - Marked, tag, Marked);
    };
    auto intact = [](MTemp::Block* b, int tag)
    {
        auto const* p = static_cast<unsigned char const*>(b->Data);
        for (int i = 0; i < Marked; ++i)
            if (p[i] != tag || p[b->capacity - 1 - i] != tag)
                return false;
        return true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                MTemp::Block* held[12];
                for (int r = 0; r < Rounds; ++r)
                {
                    int const count = 1 + (r * 7 + t) % 12;
                    for (int i = 0; i < count; ++i)
                    {
                        held[i] = MTemp::GetBuffer(sizes[(r + i + t) % 5]);
                        seen[t].insert(held[i]);
                        fill(held[i], t + 1);
                    }
                    for (int i = 0; i < count; ++i)
                        if (!intact(held[i], t + 1))
                            ++failures[t];
                    // Every third round the last block is left for another
                    // thread to return; otherwise one left by another thread
                    // is checked and returned here.
                    int keep = count;
                    MTemp::Block* passed = nullptr;
                    {
                        std::lock_guard<std::mutex> guard(mailboxLock);
                        if (r % 3 == 0)
                            mailbox.push_back(held[--keep]);
                        else if (!mailbox.empty())
                        {
                            passed = mailbox.back();
                            mailbox.pop_back();
                        }
                    }
                    if (passed != nullptr)
                    {
                        int const tag = *static_cast<unsigned char*>(passed->Data);
                        if (tag < 1 || tag > Threads || !intact(passed, tag))
                            ++failures[t];
                        MTemp::ReturnBuffer(passed);
                    }
                    for (int i = keep - 1; i >= 0; --i)
                        MTemp::ReturnBuffer(held[i]);
                }
            });
    for (auto& th : threads)
        th.join();
    for (MTemp::Block* b : mailbox)
        MTemp::ReturnBuffer(b);
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(failures[t], 0) << t;
    std::set<MTemp::Block*> all;
    for (auto const& s : seen)
        all.insert(s.begin(), s.end());
    int made[MTemp::SizeClasses] = {};
    for (MTemp::Block* b : all)
        ++made[b->pipeline];
    for (int d = 0; d < MTemp::SizeClasses; ++d)
        EXPECT_EQ(FreeCount(d), made[d]) << d;
}

// More threads at once than there are thread caches, in two waves (the
// second takes the caches the first gave back): the threads without a cache
// go the shared way, and no block is lost or counted twice.
TEST_F(Temp, MoreThreadsThanCachesShareTheListsCorrectly)
{
    constexpr int Threads = 80, Held = 2;
    auto wave = [](std::set<MTemp::Block*>& seen, int& freeWhileAlive)
    {
        std::latch returned(Threads + 1), release(1);
        std::mutex seenLock;
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back(
                [&]
                {
                    MTemp::Block* mine[Held];
                    for (MTemp::Block*& b : mine)
                        b = MTemp::GetBuffer(64);
                    {
                        std::lock_guard<std::mutex> guard(seenLock);
                        seen.insert(mine, mine + Held);
                    }
                    for (MTemp::Block* b : mine)
                        MTemp::ReturnBuffer(b);
                    returned.arrive_and_wait();
                    release.wait();
                });
        returned.arrive_and_wait();
        freeWhileAlive = FreeCount(0);
        release.count_down();
        for (auto& th : threads)
            th.join();
    };
    std::set<MTemp::Block*> first, second;
    int freeFirst = -1, freeSecond = -1;
    wave(first, freeFirst);
    EXPECT_EQ(freeFirst, static_cast<int>(first.size()));
    EXPECT_EQ(FreeCount(0), static_cast<int>(first.size()));
    wave(second, freeSecond);
    std::set<MTemp::Block*> all = first;
    all.insert(second.begin(), second.end());
    EXPECT_EQ(freeSecond, static_cast<int>(all.size()));
    EXPECT_EQ(FreeCount(0), static_cast<int>(all.size()));
}

// The process ends while another thread keeps taking and returning blocks
// through its cache: the tear-down at exit empties and switches off that
// cache under the thread's feet, and the thread goes on with the shared
// lists until the process is gone (the sanitizer builds check the memory).
TEST(TempDeathTest, ProcessEndsCleanlyWhileAThreadKeepsTakingBlocks)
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
                    for (unsigned n = 0;; ++n)
                    {
                        MTemp a(100 + static_cast<int>(n % 5000)), b(3000);
                        std::memset(a.Take(100), 1, 100);
                        std::memset(b.Take(3000), 2, 3000);
                        running.store(true);
                    }
                })
                .detach();
            while (!running.load())
                std::this_thread::yield();
            {
                MTemp mine(500); // the exiting thread has a cache too
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(FFTTemp, DestructionFreesTheBlock)
{
    MFFTTempType t;
    t.memory = std::malloc(64);
    t.current = t.memory;
    // Freed by the destructor; the leak checker of the sanitizer build tells.
}
