// The bounded queue against its named reference, a std::deque guarded by a
// std::mutex, moving the same 32-byte records (a MIDI event's size): one
// thread pushing and popping in turns, and one producer with one consumer
// thread (the audio thread's hand-offs).
//
// Counters: "ours_ns" and "reference_ns" are nanoseconds per record moved,
// "ratio" ours over the reference's (below 1 is faster); "p9999_push_us"
// and "reference_p9999_push_us" are the 99.99th percentile of a single push
// with a consumer running, in microseconds (what a producer on the audio
// thread may have to wait for).
#include "threads/MBoundedQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MBoundedQueueBenchFile
{

namespace
{
using Clock = std::chrono::steady_clock;

struct Record
{
    std::int32_t words[8];
};

constexpr int Records = 1 << 20;
constexpr int Capacity = 1024;

// The reference: what the adapters did before, a locked list.
class LockedDeque
{
public:
    bool Push(Record const& r)
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (records.size() >= static_cast<std::size_t>(Capacity))
            return false;
        records.push_back(r);
        return true;
    }
    bool Pop(Record& r)
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (records.empty())
            return false;
        r = records.front();
        records.pop_front();
        return true;
    }

private:
    std::mutex mutex;
    std::deque<Record> records;
};

// Nanoseconds per record: one thread in turns (threads 1) or a producer and
// a consumer (threads 2). pushTimes, when given, receives every push's
// duration in microseconds.
template <class Queue>
double Move(Queue& queue, int threads, std::vector<float>* pushTimes)
{
    Record r{};
    auto const begin = Clock::now();
    if (threads == 1)
    {
        for (int i = 0; i < Records; i += 16)
        {
            for (int k = 0; k < 16; ++k)
            {
                r.words[0] = i + k;
                queue.Push(r);
            }
            for (int k = 0; k < 16; ++k)
                queue.Pop(r);
        }
        benchmark::DoNotOptimize(r);
    }
    else
    {
        std::atomic<bool> go{false};
        std::thread consumer(
            [&]
            {
                Record got{};
                while (!go.load())
                {
                }
                long sum = 0;
                for (int received = 0; received < Records;)
                    if (queue.Pop(got))
                    {
                        sum += got.words[0];
                        ++received;
                    }
                benchmark::DoNotOptimize(sum);
            });
        go.store(true);
        for (int i = 0; i < Records; ++i)
        {
            r.words[0] = i;
            auto const a = pushTimes != nullptr ? Clock::now() : Clock::time_point();
            while (!queue.Push(r))
            {
            }
            if (pushTimes != nullptr)
                pushTimes->push_back(std::chrono::duration<float, std::micro>(Clock::now() - a).count());
        }
        consumer.join();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / Records;
}

float Percentile9999(std::vector<float>& samples)
{
    auto const at = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() * 9999 / 10000);
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

void BoundedQueueAgainstLockedDeque(benchmark::State& state)
{
    int const threads = static_cast<int>(state.range(0));
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        LockedDeque locked;
        reference = Move(locked, threads, nullptr);
        MBoundedQueueT<Record> queue(Capacity);
        ours = Move(queue, threads, nullptr);
    }
    state.counters["ours_ns"] = ours;
    state.counters["reference_ns"] = reference;
    state.counters["ratio"] = ours / reference;
    if (threads == 2)
    {
        std::vector<float> times;
        times.reserve(Records);
        LockedDeque locked;
        Move(locked, 2, &times);
        state.counters["reference_p9999_push_us"] = Percentile9999(times);
        times.clear();
        MBoundedQueueT<Record> queue(Capacity);
        Move(queue, 2, &times);
        state.counters["p9999_push_us"] = Percentile9999(times);
    }
}
BENCHMARK(BoundedQueueAgainstLockedDeque)->Arg(1)->Arg(2)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

} // namespace MBoundedQueueBenchFile
