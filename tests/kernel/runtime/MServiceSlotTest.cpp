/*
 * Checks that a service slot hands out the installed implementation, returns the previous one on
 * Install, and gets it back when a scope ends, nested scopes included.
 */
#include "runtime/MServiceSlot.h"

#include <gtest/gtest.h>

namespace MServiceSlotTest
{
struct Greeter
{
    virtual int Greet() = 0;

protected:
    // Protected and not virtual, so an implementation cannot be deleted through a Greeter pointer;
    // its owner destroys it.
    ~Greeter() = default;
};

struct Fixed : Greeter
{
    explicit Fixed(int value) : value(value) {}
    int Greet() override { return value; }
    int value;
};

// Constant-initialised: usable from other static initialisers.
constinit MServiceSlot<Greeter> Slot;

TEST(ServiceSlot, StartsEmptyAndAnswersTheInstalledImplementation)
{
    EXPECT_EQ(nullptr, Slot.Get());
    Fixed one(1);
    EXPECT_EQ(nullptr, Slot.Install(&one));
    ASSERT_EQ(&one, Slot.Get());
    EXPECT_EQ(1, Slot.Get()->Greet());
    EXPECT_EQ(&one, Slot.Install(nullptr));
    EXPECT_EQ(nullptr, Slot.Get());
}

TEST(ServiceSlot, AScopePutsBackWhatWasInstalledBefore)
{
    Fixed outer(1);
    Fixed inner(2);
    Slot.Install(&outer);
    {
        MScopedService<Greeter> scope(Slot, inner);
        EXPECT_EQ(2, Slot.Get()->Greet());
        {
            MScopedService<Greeter> nested(Slot, outer);
            EXPECT_EQ(1, Slot.Get()->Greet());
        }
        EXPECT_EQ(2, Slot.Get()->Greet());
    }
    EXPECT_EQ(&outer, Slot.Get());
    // The tests share Slot, and outer is about to go out of scope, so leaving it installed would
    // give the next user a dangling pointer.
    Slot.Install(nullptr);
}
struct Zero final : Greeter
{
    int Greet() override { return 0; }
};

TEST(ServiceSlot, TheProcessInstanceIsOneObject)
{
    Zero& service = MProcessService<Zero>();
    EXPECT_EQ(&service, &MProcessService<Zero>());
    // The scope leaves the slot empty again for other tests.
    MScopedService<Greeter> scope(Slot, service);
    EXPECT_EQ(0, Slot.Get()->Greet());
}
} // namespace MServiceSlotTest
