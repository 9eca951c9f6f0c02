#pragma once

#include <chrono>

// The time of a path over the time of the one it replaced (a function
// pointer, separate band plug-ins), in the same run: Seconds times rounds
// runs of one side; OursOverTheirs runs each side rounds times, twice, in
// turns, so that neither runs only first.
namespace PointerRatioSupport
{

template <class F>
double Seconds(F&& f, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Ours, class Theirs>
double OursOverTheirs(Ours&& ours, Theirs&& theirs, int rounds)
{
    double a = Seconds(ours, rounds);
    double b = Seconds(theirs, rounds);
    a += Seconds(ours, rounds);
    b += Seconds(theirs, rounds);
    return a / b;
}

} // namespace PointerRatioSupport
