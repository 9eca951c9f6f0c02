// The envelope curve tools. ImportCSV parses 100 000 lines and swaps them
// into an envelope; "vs_from_chars" is the time of reading the same fields
// with std::from_chars alone over the import's (so below 1: what the
// field rules, the clamps and the points cost on top of the bare numbers).
// AnalyseTenMinutes runs the sample level analysis over 10 minutes of
// audio at 48 kHz in intervals of 10 ms; "vs_scalar_loop" is the time of a
// plain max-abs loop over the same intervals over the analysis's. Every
// benchmark also reports "hold_ms": the longest time the envelope's lock
// was held to swap the new points in (the audio side's evaluators keep
// their last curve for that long), for the import, a 256-point formula and
// the analysis.
#include "graphs/envelope/MEnvelopeCSV.h"
#include "graphs/envelope/MEnvelopeGraphTools.h"
#include "graphs/envelope/MExpressionEvaluator.h"
#include "graphs/envelope/MSampleLevelAnalyzer.h"

#include "buffers/MAudioBuffer.h"
#include "envelopes/MEnvelope.h"
#include "threads/MSynchronizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MEnvelopeToolsBench
{
using Points = std::vector<MEnvelopeCSV::Point>;

// A lock that times how long it is held, exclusively.
class TimingLock : public MSynchronizer
{
public:
    bool Enter(bool, int, bool) override
    {
        entered = std::chrono::steady_clock::now();
        return true;
    }
    void Exit(int) override
    {
        std::chrono::duration<double, std::milli> const took = std::chrono::steady_clock::now() - entered;
        longest = std::max(longest, took.count());
    }
    std::chrono::steady_clock::time_point entered;
    double longest = 0;
};

// The longest of a few holds of the envelope's lock while the points are
// swapped in, in milliseconds.
double LongestHold(Points const& points)
{
    TimingLock lock;
    for (int round = 0; round < 5; ++round)
    {
        MEnvelope envelope;
        envelope.synchronizer = &lock;
        MEnvelopeCSV::Apply(envelope, points, true);
        MEnvelopeCSV::Apply(envelope, points, true);
    }
    return lock.longest;
}

std::string HundredThousandLines()
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
    {
        MEnvelopeCSV::AppendNumber(text, (i * 7919 % 100000) / 100000.0);
        text.push_back(';');
        MEnvelopeCSV::AppendNumber(text, std::sin(i * 0.01) * 0.5 + 0.5);
        text.append("\r\n");
    }
    return text;
}

void ImportCSV(benchmark::State& state)
{
    std::string const text = HundredThousandLines();
    MEnvelopeCSV::Range const range{0, 1, 0, 1};
    auto const import = [&]
    {
        MEnvelope envelope;
        Points points;
        MEnvelopeCSV::Parse(text, range, points);
        MEnvelopeCSV::Apply(envelope, points, true);
        benchmark::DoNotOptimize(envelope.items.GetCount());
    };
    auto const bare = [&]
    {
        double sum = 0;
        char const* p = text.data();
        char const* const end = p + text.size();
        while (p < end)
        {
            double x = 0, y = 0;
            auto const first = std::from_chars(p, end, x);
            auto const second = std::from_chars(first.ptr + 1, end, y);
            sum += x + y;
            p = second.ptr + 2;
        }
        benchmark::DoNotOptimize(sum);
    };
    for (auto _ : state)
        import();
    AudioBench::ReportRatio(state, "vs_from_chars", import, bare, 1);
    Points points;
    MEnvelopeCSV::Parse(text, range, points);
    state.counters["hold_ms"] = LongestHold(points);
}

void Formula(benchmark::State& state)
{
    MEnvelopeCSV::Range const range{0, 1, 0, 1};
    Points points;
    for (auto _ : state)
    {
        MExpressionEvaluator::BuildPoints(MStringT<60>("ln(x^3 + 1) - sin(x*x)"), 256, range, points);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["hold_ms"] = LongestHold(points);
}

void AnalyseTenMinutes(benchmark::State& state)
{
    constexpr double Rate = 48000;
    constexpr int Length = int(600 * Rate);
    MAudioBuffer sample;
    sample.Create(1, Rate, Length, 0);
    float* const samples = sample.GetChannel(0);
    for (int i = 0; i < Length; ++i)
        samples[i] = float(std::sin(i * 0.0577) * (0.5 + 0.5 * std::sin(i * 1e-5)));
    MEnvelopeCSV::Range const range{0, 1, 0, 1};
    Points points;
    auto const analyse = [&]
    {
        MSampleLevelAnalyzer::Analyse(sample, 0, 600, 0.01, range, points);
        benchmark::DoNotOptimize(points.data());
    };
    std::vector<float> peaks;
    auto const scalar = [&]
    {
        peaks.clear();
        int const n = 480;
        for (int begin = 0; begin < Length; begin += n)
        {
            float peak = 0;
            for (int i = begin; i < std::min(begin + n, Length); ++i)
                peak = std::max(peak, std::fabs(samples[i]));
            peaks.push_back(peak);
        }
        benchmark::DoNotOptimize(peaks.data());
    };
    for (auto _ : state)
        analyse();
    AudioBench::ReportRatio(state, "vs_scalar_loop", analyse, scalar, 2);
    state.counters["hold_ms"] = LongestHold(points);
}
} // namespace MEnvelopeToolsBench

BENCHMARK(MEnvelopeToolsBench::ImportCSV)->Unit(benchmark::kMillisecond);
BENCHMARK(MEnvelopeToolsBench::Formula)->Unit(benchmark::kMicrosecond);
BENCHMARK(MEnvelopeToolsBench::AnalyseTenMinutes)->Unit(benchmark::kMillisecond);
