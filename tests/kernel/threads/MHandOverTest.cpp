#include "threads/MHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <mutex>
#include <thread>

namespace MHandOverTestFile
{
// A record of several words, so that a torn read (a build writing it while
// the taker reads) shows as words that disagree.
struct Values
{
    std::int32_t serial = 0;
    std::int32_t words[15] = {};
};

Values Make(std::int32_t serial)
{
    Values v;
    v.serial = serial;
    for (int i = 0; i < 15; ++i)
        v.words[i] = serial * 31 + i;
    return v;
}

bool Whole(Values const& v)
{
    for (int i = 0; i < 15; ++i)
        if (v.words[i] != v.serial * 31 + i)
            return false;
    return true;
}

// The protocol on one thread: whether a build may go on, whether the
// builder's own take was asked for, and whether the taker then finds the
// rebuild wished for, for a record in flight or none and a builder that
// can or cannot take it itself.
TEST(HandOver, ABuildWaitsForTheRecordInFlightOrTakesItWhereNoTakerRuns)
{
    struct Case
    {
        bool inFlight;
        bool takerIdle; // what takeHere() answers
        bool begins;
        bool takeHereAsked;
        bool wishAfterTake;
    } const cases[] = {
        {false, false, true, false, false},
        {false, true, true, false, false},
        // The builder takes the record itself: the wish it made is its own.
        {true, true, true, true, false},
        // The taker runs: the build is left to it, and it asks again.
        {true, false, false, true, true},
    };
    for (Case const& c : cases)
    {
        MHandOverT<Values> handOver;
        if (c.inFlight)
            handOver.Publish(Make(1));
        ASSERT_EQ(handOver.InFlight(), c.inFlight);
        bool asked = false;
        std::int32_t seen = 0;
        bool const begins = handOver.BeginBuild(
            [&]
            {
                asked = true;
                if (!c.takerIdle)
                    return false;
                return handOver.Take([&](Values const& v) { seen = v.serial; });
            });
        EXPECT_EQ(begins, c.begins) << c.inFlight << c.takerIdle;
        EXPECT_EQ(asked, c.takeHereAsked) << c.inFlight << c.takerIdle;
        EXPECT_EQ(seen, c.inFlight && c.takerIdle ? 1 : 0) << c.inFlight << c.takerIdle;
        // The taker's side, after the builder.
        handOver.Take([&](Values const& v) { seen = v.serial; });
        EXPECT_EQ(seen, c.inFlight ? 1 : 0) << c.inFlight << c.takerIdle;
        EXPECT_FALSE(handOver.InFlight());
        EXPECT_EQ(handOver.TakeRebuildWish(), c.wishAfterTake) << c.inFlight << c.takerIdle;
        EXPECT_FALSE(handOver.TakeRebuildWish());
    }
}

TEST(HandOver, ATakeHandsTheLastValuesOnceAndADroppedRecordIsNotTaken)
{
    MHandOverT<Values> handOver;
    int calls = 0;
    Values got;
    auto take = [&]
    {
        return handOver.Take([&](Values const& v) { got = v, ++calls; });
    };
    EXPECT_FALSE(take());
    handOver.Publish(Make(7));
    EXPECT_TRUE(take());
    EXPECT_FALSE(take());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.serial, 7);
    EXPECT_TRUE(Whole(got));
    handOver.Publish(Make(8));
    handOver.Drop();
    EXPECT_FALSE(handOver.InFlight());
    EXPECT_FALSE(take());
    EXPECT_EQ(got.serial, 7);
}

// A builder thread and a taker thread, as the main and the audio thread:
// every build either finds no record in flight or leaves itself to the
// taker, which asks for it again once it took the record; every sixteenth
// build waits for the builders' lock without a record in flight instead.
// The taker sees every record it takes whole, in order, and the last one.
TEST(HandOverThreads, EveryRecordIsTakenWholeInOrderAndNoBuildIsLost)
{
    constexpr std::int32_t Builds = 2000;
    MHandOverT<Values> handOver;
    std::atomic<std::int32_t> asks{0};
    std::atomic<bool> builderDone{false};
    std::latch start(2);

    std::int32_t taken = 0, last = 0, torn = 0, disordered = 0;
    std::thread taker(
        [&]
        {
            start.arrive_and_wait();
            while (last < Builds)
            {
                bool const took = handOver.Take(
                    [&](Values const& v)
                    {
                        torn += Whole(v) ? 0 : 1;
                        disordered += v.serial > last ? 0 : 1;
                        last = v.serial;
                    });
                if (took)
                {
                    ++taken;
                    if (handOver.TakeRebuildWish())
                    {
                        asks.fetch_add(1, std::memory_order_seq_cst);
                        asks.notify_one();
                    }
                }
                else if (builderDone.load(std::memory_order_acquire) && !handOver.InFlight())
                    break;
                std::this_thread::yield();
            }
        });

    std::int32_t leftToTaker = 0, publishedInFlight = 0;
    std::thread builder(
        [&]
        {
            start.arrive_and_wait();
            std::int32_t next = 1;
            while (next <= Builds)
            {
                if (next % 16 == 0)
                {
                    std::unique_lock<std::mutex> lock = handOver.LockWithoutRecordInFlight([] { return false; });
                    publishedInFlight += handOver.InFlight() ? 1 : 0;
                    handOver.Publish(Make(next++));
                    continue;
                }
                std::int32_t const before = asks.load(std::memory_order_seq_cst);
                std::unique_lock<std::mutex> lock(handOver.BuildersLock());
                if (handOver.BeginBuild([] { return false; }))
                {
                    publishedInFlight += handOver.InFlight() ? 1 : 0;
                    handOver.Publish(Make(next++));
                    continue;
                }
                ++leftToTaker;
                lock.unlock();
                // The taker asks for the build again once it took the record.
                asks.wait(before, std::memory_order_seq_cst);
            }
            builderDone.store(true, std::memory_order_release);
        });

    builder.join();
    taker.join();
    EXPECT_EQ(last, Builds);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(disordered, 0);
    EXPECT_EQ(publishedInFlight, 0);
    EXPECT_GE(taken, 1);
    EXPECT_LE(taken, Builds);
    EXPECT_FALSE(handOver.InFlight());
    // Builds left to the taker were asked for again, at least once each.
    EXPECT_GE(asks.load(), leftToTaker > 0 ? 1 : 0);
}
} // namespace MHandOverTestFile
