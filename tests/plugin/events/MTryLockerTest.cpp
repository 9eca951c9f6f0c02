// The try-lockers of the audio thread: MTryLocker reaches its lock as an
// MSynchronizer, MTryLockerOf<MLock> as the MLock it is (the block entry's
// form). Both hold a lock exactly when a try could take it, never wait, and
// give it back once at the end of their scope or at the first release.

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "events/MTryLocker.h"
#include "threads/MLock.h"

namespace
{

// Who holds the lock while the locker under test tries it.
enum class Holder
{
    Nobody,
    ThisThread,
    OtherThread
};

// Whether a try from this thread succeeds, with the lock held as given and
// reached by the locker as a View; the lock is free again afterwards
// (checked from another thread).
template <class Locker, class View>
bool TryWith(Holder holder, MLock& lock)
{
    std::latch held(1);
    std::latch tried(1);
    std::thread other;
    if (holder == Holder::OtherThread)
        other = std::thread(
            [&]
            {
                lock.Enter(true);
                held.count_down();
                tried.wait();
                lock.Exit();
            });
    else
        held.count_down();
    if (holder == Holder::ThisThread)
        lock.Enter(true);
    held.wait();
    bool holding = false;
    {
        Locker locker(static_cast<View&>(lock), 0);
        holding = locker.IsHolding();
        EXPECT_EQ(lock.IsOwnedByCurrentThread(), holding || holder == Holder::ThisThread);
        // A second release gives nothing back twice.
        locker.Release();
        EXPECT_FALSE(locker.IsHolding());
        locker.Release();
    }
    if (holder == Holder::ThisThread)
    {
        // The owner's own hold outlives the locker's.
        EXPECT_TRUE(lock.IsOwnedByCurrentThread());
        EXPECT_EQ(lock.GetCount(), 1);
        lock.Exit();
    }
    tried.count_down();
    if (other.joinable())
        other.join();
    bool freeAfter = false;
    std::thread([&] { freeAfter = lock.Enter(false) && (lock.Exit(), true); }).join();
    EXPECT_TRUE(freeAfter);
    return holding;
}

} // namespace

TEST(TryLocker, HoldsExactlyWhenATryCanTakeTheLockAndGivesItBackOnce)
{
    struct Case
    {
        Holder holder;
        bool holds;
    };
    Case const cases[] = {{Holder::Nobody, true}, {Holder::ThisThread, true}, {Holder::OtherThread, false}};
    for (Case const& c : cases)
    {
        MLock lock;
        EXPECT_EQ((TryWith<MTryLocker, MSynchronizer>(c.holder, lock)), c.holds)
            << "as a synchronizer, holder " << static_cast<int>(c.holder);
        MLock direct;
        EXPECT_EQ((TryWith<MTryLockerOf<MLock>, MLock>(c.holder, direct)), c.holds)
            << "as its own class, holder " << static_cast<int>(c.holder);
    }
}

TEST(TryLocker, ScopeEndReleasesWhatTheTryTook)
{
    MLock lock;
    {
        MTryLockerOf<MLock> locker(lock);
        ASSERT_TRUE(locker.IsHolding());
        EXPECT_EQ(lock.GetCount(), 1);
        MTryLockerOf<MLock> nested(lock);
        ASSERT_TRUE(nested.IsHolding());
        EXPECT_EQ(lock.GetCount(), 2);
    }
    EXPECT_EQ(lock.GetCount(), 0);
    EXPECT_FALSE(lock.IsOwnedByCurrentThread());
}
