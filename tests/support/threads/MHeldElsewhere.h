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
            // Let go at the bound: a work that waited for the lock returns
            // now, and is told from one that returned while it was held.
            int holding = 1;
            stage.compare_exchange_strong(holding, 3);
        });
    while (stage.load() == 0)
        std::this_thread::yield();
    work();
    bool const returned = stage.exchange(2) == 1;
    holder.join();
    return returned;
}
