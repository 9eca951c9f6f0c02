#pragma once

#include <chrono>
#include <thread>

// Polls condition without sleeping; false after a generous bound, so a
// thread that never gets there fails the test instead of hanging CI.
template <class Condition>
bool Eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs body on a new thread and waits for it; for one-shot probes such
// as "can another thread take this lock now?".
template <class Body>
auto OnOtherThread(Body body)
{
    decltype(body()) result{};
    std::thread thread([&] { result = body(); });
    thread.join();
    return result;
}

// Whether another thread could take the lock at once; the lock is left as
// it was found.
template <class Lock>
bool FreeElsewhere(Lock& lock)
{
    return OnOtherThread(
        [&]
        {
            bool const free = lock.Enter(false);
            if (free)
                lock.Exit();
            return free;
        });
}
