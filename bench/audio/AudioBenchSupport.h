#pragma once

// Ratios against a reference measured in the same run: both bodies are timed
// the same way (best of a few rounds on the steady clock), and the counter
// holds reference time / subject time, so values above 1 mean the subject is
// faster than the reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// The plain reference of the dynamics benchmarks: one-pole follower (1 ms
// attack, 10 ms release) and hard-knee 4:1 gain above 0.1 per channel, in
// double like the engines' running values.
template <int Channels>
struct ScalarCompressor
{
    explicit ScalarCompressor(double rate)
        : attack(std::exp(-1.0 / (0.001 * rate))), release(std::exp(-1.0 / (0.01 * rate)))
    {
    }

    double envelope[Channels] = {};
    double attack;
    double release;
    double threshold = 0.1;
    double slope = 0.25;

    void Process(float** x, int n)
    {
        for (int k = 0; k < Channels; ++k)
        {
            double e = envelope[k];
            float* v = x[k];
            for (int i = 0; i < n; ++i)
            {
                double const m = std::fabs(v[i]);
                double const a = m > e ? attack : release;
                e = m + (e - m) * a;
                double const g = e > threshold ? (threshold + (e - threshold) * slope) / e : 1.0;
                v[i] = static_cast<float>(v[i] * g);
            }
            envelope[k] = e;
        }
    }
};
} // namespace AudioBench
