#include "threads/MRWLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "threads/MThreadTestSupport.h"

namespace
{
// A thread that takes exclusive access once and marks that it had it.
std::thread Writer(MRWLock& lock, std::atomic<bool>& written)
{
    return std::thread(
        [&lock, &written]
        {
            lock.Enter(true, 1);
            written = true;
            lock.Exit(1);
        });
}

bool TryOnOtherThread(MRWLock& lock, int mode)
{
    return OnOtherThread(
        [&]
        {
            const bool got = lock.Enter(false, mode);
            if (got)
                lock.Exit(mode);
            return got;
        });
}
} // namespace

TEST(RWLock, ReadersShareAndAWriterWaitsForAllOfThem)
{
    MRWLock lock;
    std::latch bothReading(3), release(1);
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back(
            [&]
            {
                lock.Enter(true, 0);
                bothReading.arrive_and_wait(); // both hold shared access at once
                release.wait();
                lock.Exit(0);
            });
    bothReading.arrive_and_wait();
    EXPECT_FALSE(TryOnOtherThread(lock, 1));
    EXPECT_TRUE(TryOnOtherThread(lock, 0));

    std::atomic<bool> written{false};
    std::thread writer = Writer(lock, written);
    EXPECT_FALSE(written.load());
    release.count_down();
    for (auto& r : readers)
        r.join();
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_TRUE(TryOnOtherThread(lock, 1));
}

TEST(RWLock, SoleReaderUpgradesAndWriterNestsAndReadsOnTop)
{
    MRWLock lock;
    EXPECT_TRUE(lock.Enter(true, 0));
    EXPECT_TRUE(lock.Enter(false, 1)); // the only reader may write
    EXPECT_TRUE(lock.Enter(false, 1)); // nested: depth 2
    EXPECT_TRUE(lock.Enter(false, 0)); // a writer reads on top
    lock.Exit(0);
    lock.Exit(0);
    lock.Exit(1);
    EXPECT_FALSE(TryOnOtherThread(lock, 0));
    lock.Exit(1);
    EXPECT_TRUE(TryOnOtherThread(lock, 0));
    EXPECT_TRUE(TryOnOtherThread(lock, 1));
    lock.Exit(0); // no entry for this thread: nothing happens
    EXPECT_TRUE(TryOnOtherThread(lock, 1));
}

TEST(RWLock, WaitingWriterTurnsNewReadersAwayButNotCurrentOnes)
{
    MRWLock lock;
    ASSERT_TRUE(lock.Enter(true, 0));
    std::atomic<bool> writerIn{false};
    std::thread writer = Writer(lock, writerIn);
    // While the writer waits, a new reader's try fails, ours succeeds.
    ASSERT_TRUE(Eventually([&] { return !TryOnOtherThread(lock, 0); }));
    EXPECT_TRUE(lock.Enter(false, 0));
    lock.Exit(0);
    EXPECT_FALSE(writerIn.load());
    lock.Exit(0);
    writer.join();
    EXPECT_TRUE(writerIn.load());
}

TEST(RWLock, ReadersFirstLockIgnoresWaitingWriters)
{
    MRWLock lock(true);
    ASSERT_TRUE(lock.Enter(true, 0));
    std::thread writer(
        [&]
        {
            lock.Enter(true, 1);
            lock.Exit(1);
        });
    // A writer may or may not be waiting yet: new readers get in either way.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(TryOnOtherThread(lock, 0));
    lock.Exit(0);
    writer.join();
}

TEST(RWLock, MixedThreadsKeepWritersExclusive)
{
    MRWLock lock;
    std::atomic<int> readers{0}, writers{0}, violations{0};
    long long value = 0;
    constexpr int threads = 4, rounds = 3000;
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                for (int i = 0; i < rounds; ++i)
                {
                    if ((i + t) % 4 == 0)
                    {
                        MLockerT<1> locker(lock, true, 1);
                        if (writers.fetch_add(1) != 0 || readers.load() != 0)
                            ++violations;
                        ++value;
                        writers.fetch_sub(1);
                    }
                    else
                    {
                        MLockerT<0> locker(lock, true, 0);
                        readers.fetch_add(1);
                        if (writers.load() != 0)
                            ++violations;
                        const long long seen = value;
                        (void)seen;
                        readers.fetch_sub(1);
                    }
                }
            });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(value, static_cast<long long>(threads) * rounds / 4);
}

// More readers at once than there are reader slots: those that share a slot
// are counted in the list, every one of them still shares the lock, each
// may read again on top while a writer waits (none waits for itself), and
// the writer gets in once all have left.
TEST(RWLock, ReadersBeyondTheSlotsShareAndReadAgainWhileAWriterWaits)
{
    MRWLock lock;
    constexpr int threads = 40;
    std::latch reading(threads + 1), writerStarted(1), again(threads + 1), release(1);
    std::atomic<int> readAgain{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < threads; ++t)
        readers.emplace_back(
            [&]
            {
                lock.Enter(true, 0);
                reading.arrive_and_wait();
                writerStarted.wait();
                if (lock.Enter(true, 0))
                    ++readAgain;
                again.arrive_and_wait();
                release.wait();
                lock.Exit(0);
                lock.Exit(0);
            });
    reading.arrive_and_wait();
    EXPECT_FALSE(TryOnOtherThread(lock, 1));

    std::atomic<bool> written{false};
    std::thread writer = Writer(lock, written);
    // Once the writer waits, new readers are turned away.
    EXPECT_TRUE(Eventually([&] { return !TryOnOtherThread(lock, 0); }));
    writerStarted.count_down();
    again.arrive_and_wait();
    EXPECT_EQ(readAgain.load(), threads);
    EXPECT_FALSE(written.load());
    release.count_down();
    for (auto& r : readers)
        r.join();
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_TRUE(TryOnOtherThread(lock, 1));
    EXPECT_TRUE(TryOnOtherThread(lock, 0));
}
