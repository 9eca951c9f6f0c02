#pragma once

#include "threads/MLock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Whether work returned while another thread held lock throughout (as a
// running block holds its locks): the holder takes the lock before work
// starts and lets go once work returned, or after a generous bound, so that
// a work that waits for the lock ends the test instead of hanging it.
inline bool MReturnsWhileHeldElsewhere(MSynchronizer& lock, std::function<void()> const& work)
{
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            MLockerT<1> held(lock);
            stage.store(1);
            auto const bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (stage.load() != 2 && std::chrono::steady_clock::now() < bound)
                std::this_thread::yield();
        });
    while (stage.load() == 0)
        std::this_thread::yield();
    work();
    bool const returned = stage.load() == 1;
    stage.store(2);
    holder.join();
    return returned;
}
