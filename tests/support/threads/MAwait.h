#pragma once

#include <chrono>
#include <thread>

// Waits for a condition that another thread (a pool's worker, a child
// process, a timer) brings about: asks done until it holds or a hard
// deadline has passed, and answers done's last answer. The deadline is
// generous, there only for a hang: a busy machine (a loaded CI runner, a
// sanitized build) may run the other side many times slower than an idle
// one, so a wait is never bounded by a count of rounds or a short time.
template <class Done>
bool MAwait(Done&& done, std::chrono::milliseconds patience = std::chrono::seconds(60))
{
    auto const deadline = std::chrono::steady_clock::now() + patience;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
