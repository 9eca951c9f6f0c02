#pragma once

// The interface of every lock. Enter acquires (a single try when wait is
// false; mode 0 asks for shared access, any other value for exclusive
// access; spinOnly keeps a waiting thread spinning instead of yielding) and
// returns whether it did; Exit releases one acquisition made with the same
// mode on the same thread. Locks are not deleted through this interface.
class MSynchronizer
{
public:
    virtual bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) = 0;
    virtual void Exit(int mode = 1) = 0;

protected:
    MSynchronizer() noexcept = default;
    MSynchronizer(const MSynchronizer&) noexcept = default;
    MSynchronizer& operator=(const MSynchronizer&) noexcept = default;
    ~MSynchronizer() = default;
};
