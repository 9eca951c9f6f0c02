// One second of stereo audio at 48 kHz through the oversampler's round trip
// (SetSource and GetDestination per channel, 512-sample host blocks) at
// factors 2, 4 and 8, in both designs. The counter realtime_share is the
// CPU time per second of audio; vs_direct_fir compares the linear-phase
// round trip with a direct-form FIR of the same taps doing the same two
// passes (measured over a tenth of a second, scaled).
#include "oversampling/MAudioOversampling.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"

namespace
{
constexpr double Rate = 48000.0;
constexpr int Block = 512;

struct Stereo
{
    MAudioOversampling os;
    MAudioOversampling::State states[2];
    std::vector<float> host[2];

    Stereo(int factor, bool linearPhase)
    {
        os.Initialize(Rate, factor, linearPhase ? 1 : 0);
        for (MAudioOversampling::State& s : states)
        {
            os.ClearState(s);
            os.ReserveState(s, Block);
        }
        for (std::vector<float>& h : host)
        {
            h.resize(Block);
            for (int i = 0; i < Block; ++i)
                h[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.05 * i));
        }
    }

    void Second()
    {
        for (int done = 0; done < static_cast<int>(Rate); done += Block)
            for (int c = 0; c < 2; ++c)
            {
                os.SetSource(states[c], host[c].data(), Block);
                os.GetDestination(states[c], host[c].data(), Block, 0);
            }
    }
};

// Two passes of a direct-form FIR over n oversampled samples per channel.
struct DirectFIR
{
    std::vector<float> taps;
    std::vector<float> line;
    std::vector<float> data;

    explicit DirectFIR(const MFIRFFT<float>& fir, int oversampled)
        : taps(fir.GetTaps(), fir.GetTaps() + fir.GetTapCount()), line(taps.size() + oversampled, 0.0f),
          data(static_cast<size_t>(oversampled), 0.5f)
    {
    }

    void Run(int channels)
    {
        const size_t t = taps.size();
        for (int pass = 0; pass < 2 * channels; ++pass)
        {
            std::copy(data.begin(), data.end(), line.begin() + static_cast<long>(t));
            for (size_t n = 0; n < data.size(); ++n)
            {
                float sum = 0.0f;
                const float* x = line.data() + n + t;
                for (size_t k = 0; k < t; ++k)
                    sum += taps[k] * x[-static_cast<long>(k)];
                data[n] = sum;
            }
        }
    }
};

void Oversampler(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    const bool linearPhase = state.range(1) != 0;
    Stereo stereo(factor, linearPhase);
    for (auto _ : state)
        stereo.Second();
    const double seconds = AudioBench::BestSeconds([&] { stereo.Second(); }, 1);
    state.counters["realtime_share"] = seconds;
    if (linearPhase)
    {
        DirectFIR direct(stereo.os.GetFIR(), static_cast<int>(Rate / 10) * factor);
        const double reference = AudioBench::BestSeconds([&] { direct.Run(2); }, 1) * 10.0;
        state.counters["vs_direct_fir"] = reference / seconds;
    }
}
BENCHMARK(Oversampler)
    ->ArgNames({"factor", "linear_phase"})
    ->Args({2, 1})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace
