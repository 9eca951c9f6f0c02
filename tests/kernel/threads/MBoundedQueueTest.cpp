/*
 * Checks a bounded queue first on one thread, for capacity, order and resizing, then with eight
 * threads at once. Push answers false on a full queue and Pop on an empty one, and the tests build
 * on that: they fill until refused, drain until empty, and retry after a yield when threads
 * compete.
 */
#include "threads/MBoundedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// The payload is derived from the serial, so a record put together from two different ones shows
// up as a mismatch.
struct Record
{
    std::int32_t producer;
    std::int32_t serial;
    double payload[3];
};
} // namespace

TEST(BoundedQueue, CapacityRoundsUpToAPowerOfTwoAndUnsizedRefusesEverything)
{
    struct Case
    {
        int asked;
        int capacity;
    } const cases[] = {{0, 0}, {-5, 0}, {1, 2}, {2, 2}, {3, 4}, {16, 16}, {17, 32}, {1000, 1024}};
    for (Case const& c : cases)
    {
        MBoundedQueueT<int> queue(c.asked);
        EXPECT_EQ(queue.GetCapacity(), c.capacity) << c.asked;
        int pushed = 0;
        // Stops at the first refusal, so the number of accepted elements is the real capacity.
        // Asked for 17, the queue takes 32; asked for 0 or -5, it refuses the first push.
        while (queue.Push(pushed))
            ++pushed;
        EXPECT_EQ(pushed, c.capacity) << c.asked;
        EXPECT_EQ(queue.GetCount(), c.capacity) << c.asked;
    }
}

TEST(BoundedQueue, ElementsComeOutInOrderOverManyLapsAndAFullQueueKeepsWhatItHolds)
{
    MBoundedQueueT<Record> queue(8);
    Record r{};
    EXPECT_FALSE(queue.Pop(r));
    // The serial to push next and the serial due out next; a refused push leaves the first
    // unchanged, so that serial is offered again in the next round.
    int next = 0, expected = 0;
    // Uneven pushes and pops walk the positions round the ring many times.
    for (int round = 0; round < 500; ++round)
    {
        // Rounds offer 1 to 11 records but take out only 1 to 7, so the ring of 8 fills up again
        // and again and refusals really occur.
        for (int k = 0; k < 1 + round % 11; ++k)
        {
            Record const in{1, next, {next * 0.5, -1.0, 2.0}};
            if (!queue.Push(in))
            {
                EXPECT_EQ(queue.GetCount(), 8);
                break;
            }
            ++next;
        }
        // The limit is tested before Pop; the other way round, a record would be taken out and
        // dropped unchecked at the end of a round.
        for (int k = 0; k < 1 + round % 7 && queue.Pop(r); ++k)
        {
            ASSERT_EQ(r.serial, expected);
            EXPECT_EQ(r.payload[0], expected * 0.5);
            ++expected;
        }
    }
    while (queue.Pop(r))
        ASSERT_EQ(r.serial, expected++);
    EXPECT_EQ(expected, next);
    // More than 800 records through 8 places means over 100 laps.
    EXPECT_GT(next, 8 * 100);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(BoundedQueue, ReserveEmptiesTheQueue)
{
    MBoundedQueueT<int> queue(4);
    EXPECT_TRUE(queue.Push(1));
    EXPECT_TRUE(queue.Push(2));
    queue.Reserve(16);
    int v = 0;
    EXPECT_FALSE(queue.Pop(v));
    EXPECT_EQ(queue.GetCapacity(), 16);
    // Back to the unsized state, in which the first push is refused.
    queue.Reserve(0);
    EXPECT_FALSE(queue.Push(3));
    EXPECT_EQ(queue.GetCapacity(), 0);
}

// Four producers and four consumers on a small ring: every element comes
// out exactly once, and each consumer sees each producer's elements in the
// order they were pushed.
TEST(BoundedQueue, ManyProducersAndConsumersLoseAndRepeatNothing)
{
    constexpr int Producers = 4, Consumers = 4, Each = 40000;
    MBoundedQueueT<Record> queue(64);
    // One counter for each record, at producer * Each + serial: producer 2 with serial 5 lands at
    // 80005.
    std::vector<std::atomic<int>> seen(Producers * Each);
    std::atomic<int> popped{0};
    std::atomic<bool> orderBroken{false};
    std::barrier start(Producers + Consumers);
    std::vector<std::thread> threads;
    for (int p = 0; p < Producers; ++p)
        threads.emplace_back(
            [&, p]
            {
                start.arrive_and_wait();
                for (int i = 0; i < Each; ++i)
                {
                    Record const r{p, i, {static_cast<double>(i), 0.0, 0.0}};
                    while (!queue.Push(r))
                        std::this_thread::yield();
                }
            });
    for (int c = 0; c < Consumers; ++c)
        threads.emplace_back(
            [&]
            {
                // Starts at -1 so that serial 0 counts as an advance.
                int last[Producers];
                for (int& l : last)
                    l = -1;
                start.arrive_and_wait();
                Record r{};
                // An empty queue is no reason to leave, since producers may still be pushing; only
                // the shared total of 160000 ends the loop.
                while (popped.load() < Producers * Each)
                {
                    if (!queue.Pop(r))
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    // Serials may skip, because other consumers take the ones between, but within
                    // one producer they must rise.
                    if (r.serial <= last[r.producer] || r.payload[0] != r.serial)
                        orderBroken = true;
                    last[r.producer] = r.serial;
                    seen[r.producer * Each + r.serial].fetch_add(1);
                    popped.fetch_add(1);
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(orderBroken.load());
    int wrong = 0;
    // A lost record would show as 0 here, a repeated one as 2 or more.
    for (auto& s : seen)
        wrong += s.load() != 1 ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(queue.IsEmpty());
}
