// The X11 tests hold their server alone across processes: two CTest runs
// given one DISPLAY (the sanitizer trees' suites side by side) must not put
// one test's windows over another's, where the covered test's clicks land
// on the other test's editor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "support/gui/MX11DisplayLock.h"
#include "support/gui/MX11Test.h"

namespace X11DisplayLockTestFile
{
// A server name of this process alone, so that no other test's lock file
// is touched.
std::string OwnDisplay(int number)
{
    return "drift-lock-test-" + std::to_string(::getpid()) + ":" + std::to_string(number);
}

struct RemovedAtTheEnd
{
    std::string path;
    ~RemovedAtTheEnd() { std::remove(path.c_str()); }
};
} // namespace X11DisplayLockTestFile

using namespace X11DisplayLockTestFile;

TEST(MX11DisplayLock, EveryNameOfOneServerIsOneLock)
{
    struct Case
    {
        char const* a;
        char const* b;
        bool same;
    };
    Case const cases[] = {
        {":5", ":5.0", true}, {":5", ":5.1", true}, {":5", "unix:5", true},        {"unix:5.2", ":5", true},
        {":5", ":6", false},  {":5", ":51", false}, {"hostA:5", "hostB:5", false}, {"hostA:5", ":5", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MX11DisplayLock::PathFor(c.a) == MX11DisplayLock::PathFor(c.b), c.same) << c.a << " / " << c.b;
}

TEST(MX11DisplayLock, AHeldServerIsRefusedToEveryOtherHolderUntilItIsLetGo)
{
    std::string const name = OwnDisplay(1);
    RemovedAtTheEnd const file{MX11DisplayLock::PathFor(name)};
    RemovedAtTheEnd const otherFile{MX11DisplayLock::PathFor(OwnDisplay(2))};
    auto first = std::make_unique<MX11DisplayLock>(name);
    ASSERT_TRUE(first->TryTake());
    EXPECT_TRUE(first->TryTake()) << "a holder keeps it";
    MX11DisplayLock second(name);
    EXPECT_FALSE(second.TryTake());
    EXPECT_FALSE(second.Take(std::chrono::milliseconds(60))) << "a bound that passes while it is held";
    MX11DisplayLock other(OwnDisplay(2));
    EXPECT_TRUE(other.TryTake()) << "another server is free";

    // A waiter gets it once the holder lets go.
    std::promise<bool> taken;
    std::thread waiter([&] { taken.set_value(second.Take(std::chrono::seconds(60))); });
    first.reset();
    EXPECT_TRUE(taken.get_future().get());
    waiter.join();
    MX11DisplayLock third(name);
    EXPECT_FALSE(third.TryTake()) << "the waiter holds it now";
}

// A process the holder starts (a death test's child, which runs the test's
// set-up again) has the lock of its test; any other process waits.
TEST(MX11DisplayLock, AProcessTheHolderStartsHasItAndNoOtherProcess)
{
    std::string const name = OwnDisplay(3);
    RemovedAtTheEnd const file{MX11DisplayLock::PathFor(name)};
    MX11DisplayLock holder(name);
    ASSERT_TRUE(holder.TryTake());
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::_Exit(MX11DisplayLock(name).TryTake() ? 0 : 1), ::testing::ExitedWithCode(0), "")
        << "a process of the holder's test";
    EXPECT_EXIT(
        {
            ::unsetenv(MX11DisplayLock::HolderVariable);
            std::_Exit(MX11DisplayLock(name).TryTake() ? 0 : 1);
        },
        ::testing::ExitedWithCode(1), "")
        << "a process that is not the holder's";
}

class X11DisplayHeld : public MX11Test
{
};

TEST_F(X11DisplayHeld, NoOtherProcessGetsTheServerWhileAnX11TestRuns)
{
    MX11DisplayLock other(std::getenv("DISPLAY"));
    EXPECT_FALSE(other.TryTake()) << "another process's X11 test would run beside this one";
}
