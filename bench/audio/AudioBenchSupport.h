#pragma once

// Ratios against a reference measured in the same run: both bodies are timed
// the same way (best of a few rounds on the steady clock), and the counter
// holds reference time / subject time, so values above 1 mean the subject is
// faster than the reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

// The plain reference of the limiter benchmarks: a peak follower (instant
// attack, one-pole release of 10 ms) with the flat gain min(1, d / e) / d
// above the threshold d, on the signal delayed by the look-ahead through a
// line moved with memcpy, per channel, in double like the engines' running
// values.
template <int Channels>
struct ScalarLimiter
{
    ScalarLimiter(double rate, int lookAheadSamples, int block)
        : release(std::exp(-1.0 / (0.01 * rate))), lookAhead(lookAheadSamples)
    {
        for (int k = 0; k < Channels; ++k)
        {
            line[k].assign(static_cast<std::size_t>(lookAhead + block), 0.0f);
            gains[k].assign(static_cast<std::size_t>(block), 1.0f);
        }
    }

    double envelope[Channels] = {};
    double release;
    double threshold = 0.5;
    int lookAhead;
    std::vector<float> line[Channels];
    std::vector<float> gains[Channels];

    void Process(float** x, int n)
    {
        double const makeUp = 1.0 / threshold;
        for (int k = 0; k < Channels; ++k)
        {
            double e = envelope[k];
            float* v = x[k];
            float* g = gains[k].data();
            for (int i = 0; i < n; ++i)
            {
                double const m = std::fabs(v[i]);
                e = m > e ? m : m + (e - m) * release;
                g[i] = static_cast<float>((e > threshold ? threshold / e : 1.0) * makeUp);
            }
            envelope[k] = e;
            float* d = line[k].data();
            std::memcpy(d + lookAhead, v, sizeof(float) * static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                v[i] = d[i] * g[i];
            std::memmove(d, d + n, sizeof(float) * static_cast<std::size_t>(lookAhead));
        }
    }
};
} // namespace AudioBench
