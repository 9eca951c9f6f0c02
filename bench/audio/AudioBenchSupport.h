#pragma once

// Ratios against a reference measured in the same run: both bodies are timed
// the same way (best of a few rounds on the steady clock), and the counter
// holds reference time / subject time, so values above 1 mean the subject is
// faster than the reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace AudioBench
{
template <class Body>
double BestSeconds(Body&& body, int repetitions)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repetitions; ++i)
            body();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / repetitions);
    }
    return best;
}

template <class Subject, class Reference>
void ReportRatio(benchmark::State& state, const std::string& name, Subject&& subject, Reference&& reference,
                 int repetitions)
{
    const double s = BestSeconds(subject, repetitions);
    const double r = BestSeconds(reference, repetitions);
    state.counters[name] = r / s;
}
} // namespace AudioBench
