#include "memory/MTemp.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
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
        EXPECT_EQ(t.GetBlock()->Capacity, c.capacity) << c.request;
        EXPECT_EQ(t.GetBlock()->Pipeline, c.pipeline) << c.request;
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
        EXPECT_EQ(c.GetBlock()->Capacity, 100000); // taken whole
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
    EXPECT_EQ(c.GetBlock()->Capacity, 200000);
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

TEST(FFTTemp, DestructionFreesTheBlock)
{
    MFFTTempType t;
    t.Memory = std::malloc(64);
    t.Current = t.Memory;
    // Freed by the destructor; the leak checker of the sanitizer build tells.
}
