/*
 * Tests a byte buffer that either owns its bytes or borrows them through Attach, and the pool its
 * objects are allocated from. The first tests follow ownership through copy, move, Clear and
 * Allocate; the next check ranges and terminated strings at their limits. The last two create and
 * destroy many buffers, on one thread and then on four.
 */
#include "data/MBuffer.h"

#include "streams/MStreamTestSupport.h"

#include <cstring>
#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

TEST(Buffer, CopyIsOwnedEvenOfBorrowedBytes)
{
    unsigned char bytes[3] = {1, 2, 3};
    MBuffer borrowed;
    borrowed.Attach(bytes, 3);
    MBuffer copy(borrowed);
    EXPECT_FALSE(copy.IsAttached());
    EXPECT_NE(copy.GetData(), bytes);
    ASSERT_EQ(copy.GetSize(), 3);
    // Changing the borrowed array after the copy shows that the copy holds its own bytes and not a
    // second view.
    bytes[0] = 9;
    EXPECT_EQ(copy.GetData()[0], 1);

    MBuffer empty;
    MBuffer emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetSize(), 0);
    EXPECT_FALSE(emptyCopy.IsAttached());
}

TEST(Buffer, MoveLeavesSourceEmptyAndOwned)
{
    unsigned char bytes[2] = {5, 6};
    MBuffer source;
    source.Attach(bytes, 2);
    MBuffer target(std::move(source));
    EXPECT_EQ(target.GetData(), bytes);
    EXPECT_TRUE(target.IsAttached());
    // Reading the source after the move is intended: it must have given up both the pointer and
    // the borrowed state.
    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetSize(), 0);
    EXPECT_FALSE(source.IsAttached());
}

TEST(Buffer, ClearForgetsBorrowedBytesAndBecomesOwned)
{
    unsigned char bytes[4] = {};
    MBuffer b;
    b.Attach(bytes, 4);
    b.Clear();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_FALSE(b.IsAttached());
}

TEST(Buffer, AllocateKeepsBytesUpToTheSmallerSize)
{
    MBuffer b;
    b.Allocate(4);
    std::memcpy(b.GetData(), "abcd", 4);
    b.Allocate(100);
    EXPECT_EQ(std::memcmp(b.GetData(), "abcd", 4), 0);
    b.Allocate(2);
    EXPECT_EQ(b.GetSize(), 2);
    EXPECT_EQ(std::memcmp(b.GetData(), "ab", 2), 0);
}

TEST(Buffer, AllocateNeverResizesBorrowedBytes)
{
    unsigned char bytes[3] = {7, 8, 9};
    MBuffer b;
    b.Attach(bytes, 3);
    // Growing a borrowed buffer moves it to storage of its own and carries the three old bytes
    // over; the caller's array stays as it was.
    b.Allocate(5);
    EXPECT_FALSE(b.IsAttached());
    EXPECT_NE(b.GetData(), bytes);
    EXPECT_EQ(b.GetData()[2], 9);
    EXPECT_EQ(bytes[0], 7);
}

TEST(Buffer, EnsureAvailableChecksWithoutOverflow)
{
    // An empty range may start at the end (10, 0) but not past it (11, 0). In the last three cases
    // the sum of position and count exceeds 64 bits: 5 + 0x7ffffffffffffffb is one more than the
    // largest value, so a check that adds them first could wrap to a negative end and pass.
    MBuffer b;
    b.Allocate(10);
    struct
    {
        long long pos, count;
        bool ok;
    } const cases[] = {
        {0, 10, true},
        {10, 0, true},
        {9, 1, true},
        {9, 2, false},
        {-1, 1, false},
        {0, -1, false},
        {11, 0, false},
        {1, 0x7fffffffffffffff, false},
        {0x7fffffffffffffff, 1, false},
        {5, 0x7ffffffffffffffb, false},
    };
    for (auto const& c : cases)
    {
        if (c.ok)
            EXPECT_NO_THROW(b.EnsureAvailable(c.pos, c.count)) << c.pos << " " << c.count;
        else
            ExpectRaises([&] { b.EnsureAvailable(c.pos, c.count); }, "Data range not available.", 0);
    }
}

TEST(Buffer, StringLengthNeedsTerminatorInsideTheBuffer)
{
    unsigned char bytes[] = {'a', 'b', 0, 'c'};
    MBuffer b;
    b.Attach(bytes, 4);
    EXPECT_EQ(b.GetStringLength(0), 2);
    EXPECT_EQ(b.GetStringLength(2), 0);
    // Position 3 is inside but no zero follows before the end; position 4 equals the size and is
    // refused as a position, with another message.
    ExpectRaises([&] { b.GetStringLength(3); }, "Not a terminated string for GetStringLength.", 0);
    ExpectRaises([&] { b.GetStringLength(4); }, "Invalid buffer GetStringLength call.", 0);
    ExpectRaises([&] { b.GetStringLength(-1); }, "Invalid buffer GetStringLength call.", 0);
}

TEST(BufferPool, ObjectsComeFromThePoolAndAreReusedLastInFirstOut)
{
    // Many buffers created and destroyed on the class allocation; the bytes
    // they own are freed with them (checked by the sanitizer builds).
    for (int i = 0; i < 1000; ++i)
    {
        std::unique_ptr<MBuffer> b(new MBuffer);
        b->Allocate(i % 37);
    }
    // Released objects are reused last in first out.
    MBuffer* first = new MBuffer;
    delete first;
    MBuffer* second = new MBuffer;
    // Holds only while no other buffer is created between the delete and the new.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetSize(), 0);
    delete second;
}

TEST(BufferPool, BuffersMadeAndDroppedOnManyThreadsAtOnce)
{
    constexpr int threads = 4;
    std::latch start(threads);
    std::vector<std::thread> workers;
    std::atomic<long long> total{0};
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                std::vector<std::unique_ptr<MBuffer>> held;
                for (int i = 0; i < 2000; ++i)
                {
                    held.emplace_back(new MBuffer);
                    held.back()->Allocate(1 + (i + t) % 13);
                    // Dropping the oldest buffer while newer ones stay makes the order of release
                    // differ from the order of creation. Each thread ends with 1333 of its 2000
                    // buffers, each of at least one byte, so the total must be positive.
                    if (i % 3 == 0)
                        held.erase(held.begin());
                }
                long long sum = 0;
                for (auto const& b : held)
                    sum += b->GetSize();
                total += sum;
            });
    for (auto& w : workers)
        w.join();
    EXPECT_GT(total.load(), 0);
}
