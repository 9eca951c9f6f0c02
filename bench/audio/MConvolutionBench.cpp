#include "convolution/MConvolution.h"
#include "runtime/MGlobals.h"
#include "AudioBenchSupport.h"
#include "ConvolutionBenchSupport.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MConvolutionBenchFile
{

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int Block = 128;
constexpr int ResponseLength = 96000; // 2 seconds at 48 kHz
constexpr int Blocks = 1500;          // 4 seconds of audio

std::vector<float> Response(unsigned seed)
{
    std::vector<float> h(ResponseLength);
    unsigned x = seed;
    for (int i = 0; i < ResponseLength; ++i)
    {
        x = x * 1664525u + 1013904223u;
        h[size_t(i)] = (float(x >> 8) / float(1 << 23) - 1.0f) * float(std::exp(-i / 20000.0));
    }
    return h;
}

// Unrelated pool work at the convolution's own top priority: each task
// spins for about half a millisecond and queues itself again.
struct Load : MThreadPool::Task
{
    std::atomic<bool>* stop = nullptr;
    void ProcessTask() override
    {
        const auto end = Clock::now() + std::chrono::microseconds(500);
        while (Clock::now() < end)
        {
        }
        if (!stop->load())
            MGlobalsInstance.GetThreadPool().AddTask(*this, 4, 1);
    }
};

// Uniformly partitioned convolution on FFTW, written for the comparison:
// blocks of 128, 256-point transforms, a frequency-domain delay line. The
// spectra are kept as separate real and imaginary arrays and multiplied
// and summed in plain float loops that vectorise (std::complex's product
// would call the library's NaN-checking multiply for every bin), and the
// block allocates nothing, as a convolver written for speed would.
struct UniformFFTW
{
    static constexpr int Bins = Block + 1;
    int parts;
    std::vector<float> spectraRe, spectraIm, lineRe, lineIm;
    std::vector<float> sumRe, sumIm;
    float* time;
    fftwf_complex* freq;
    fftwf_plan forward, inverse;
    int head = 0;
    std::vector<float> input;
    explicit UniformFFTW(const std::vector<float>& h)
        : parts(int((h.size() + Block - 1) / Block)), spectraRe(size_t(parts) * Bins), spectraIm(size_t(parts) * Bins),
          lineRe(size_t(parts) * Bins), lineIm(size_t(parts) * Bins), sumRe(Bins), sumIm(Bins), input(2 * Block)
    {
        time = fftwf_alloc_real(2 * Block);
        freq = fftwf_alloc_complex(Bins);
        forward = fftwf_plan_dft_r2c_1d(2 * Block, time, freq, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d(2 * Block, freq, time, FFTW_ESTIMATE);
        for (int p = 0; p < parts; ++p)
        {
            std::fill(time, time + 2 * Block, 0.0f);
            for (int i = 0; i < Block && p * Block + i < int(h.size()); ++i)
                time[i] = h[size_t(p * Block + i)];
            fftwf_execute(forward);
            for (int k = 0; k < Bins; ++k)
            {
                spectraRe[size_t(p) * Bins + size_t(k)] = freq[k][0];
                spectraIm[size_t(p) * Bins + size_t(k)] = freq[k][1];
            }
        }
    }
    ~UniformFFTW()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(time);
        fftwf_free(freq);
    }
    void Process(const float* in, float* out)
    {
        std::copy(input.begin() + Block, input.end(), input.begin());
        std::copy(in, in + Block, input.begin() + Block);
        std::copy(input.begin(), input.end(), time);
        fftwf_execute(forward);
        head = (head + parts - 1) % parts;
        float* const newRe = &lineRe[size_t(head) * Bins];
        float* const newIm = &lineIm[size_t(head) * Bins];
        for (int k = 0; k < Bins; ++k)
        {
            newRe[k] = freq[k][0];
            newIm[k] = freq[k][1];
        }
        std::fill(sumRe.begin(), sumRe.end(), 0.0f);
        std::fill(sumIm.begin(), sumIm.end(), 0.0f);
        float* const sr = sumRe.data();
        float* const si = sumIm.data();
        for (int p = 0; p < parts; ++p)
        {
            const size_t slot = size_t((head + p) % parts) * Bins;
            const float* const xr = &lineRe[slot];
            const float* const xi = &lineIm[slot];
            const float* const hr = &spectraRe[size_t(p) * Bins];
            const float* const hi = &spectraIm[size_t(p) * Bins];
            for (int k = 0; k < Bins; ++k)
            {
                sr[k] += xr[k] * hr[k] - xi[k] * hi[k];
                si[k] += xr[k] * hi[k] + xi[k] * hr[k];
            }
        }
        for (int k = 0; k < Bins; ++k)
        {
            freq[k][0] = sr[k];
            freq[k][1] = si[k];
        }
        fftwf_execute(inverse);
        for (int i = 0; i < Block; ++i)
            out[i] = time[Block + i] / (2 * Block);
    }
};

// CPU seconds of the whole process (every thread: the audio thread's and
// the pool's work alike, and whatever the idle pool spends) or of the
// calling thread alone.
double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

// Time per 128-sample block of a 2-second stereo response at 48 kHz while
// the pool is loaded with unrelated work at the top priority: the median and
// the worst block of the partitioned engine, against the median block of a
// uniformly partitioned FFTW convolution and of a direct FIR. Then the CPU
// time per block of every thread with the pool otherwise idle (the engine's
// pool stages counted with the audio thread's work) against the FFTW
// convolution's: cpu_ratio_vs_uniform_fftw (below 1 the engine costs less).
static void BM_ConvolutionBlockUnderLoadedPool(benchmark::State& state)
{
    MThreadPool& pool = MGlobalsInstance.GetThreadPool();
    pool.Initialize(-1);
    const std::vector<float> left = Response(1), right = Response(2);
    std::vector<float> signal(size_t(Blocks) * Block);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = float(std::sin(0.01 * double(i)));
    std::vector<float> out(Block);

    std::atomic<bool> stop{false};
    std::vector<Load> loads(size_t(pool.GetThreadCount() / 2));
    for (Load& l : loads)
    {
        l.stop = &stop;
        pool.AddTask(l, 4, 1);
    }

    std::vector<double> ours, uniform, direct;
    // The two convolutions' left outputs, compared block by block.
    std::vector<float> ourLeft(Block), theirLeft(Block);
    double difference = 0.0;
    for (auto _ : state)
    {
        AudioBench::StereoConvolution engines(left, right, ResponseLength);
        UniformFFTW uniformL(left), uniformR(right);
        for (int b = 0; b < Blocks; ++b)
        {
            const float* in = signal.data() + size_t(b) * Block;
            auto t0 = Clock::now();
            engines.Process(in, in, ourLeft.data(), out.data(), Block);
            auto t1 = Clock::now();
            uniformL.Process(in, theirLeft.data());
            uniformR.Process(in, out.data());
            auto t2 = Clock::now();
            for (int i = 0; i < Block; ++i)
                difference = std::max(difference, double(std::fabs(ourLeft[size_t(i)] - theirLeft[size_t(i)])));
            ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            uniform.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
            benchmark::DoNotOptimize(out.data());
        }
        // The direct FIR on a few blocks (it costs 2 x 96000 x 128 products).
        for (int b = 0; b < 8; ++b)
        {
            const size_t start = size_t(ResponseLength) + size_t(b) * Block;
            auto t0 = Clock::now();
            for (const std::vector<float>* h : {&left, &right})
                for (int j = 0; j < Block; ++j)
                {
                    float sum = 0;
                    const float* x = signal.data() + start + size_t(j);
                    for (int i = 0; i < ResponseLength; ++i)
                        sum += (*h)[size_t(i)] * x[-i];
                    out[size_t(j)] = sum;
                }
            auto t1 = Clock::now();
            direct.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            benchmark::DoNotOptimize(out.data());
        }
    }
    stop = true;
    for (Load& l : loads)
        pool.CancelTask(l, 1000000);

    // The work itself, with the pool otherwise idle: CPU seconds of every
    // thread of the process over the same blocks, the partitioned engine's pool stages
    // included (the engines are made before the clock starts; their stages'
    // tasks are stopped, a running one awaited, before it stops), against the uniform
    // FFTW convolution's CPU seconds on the calling thread, where all of its
    // work is done.
    double oursCpu = 0.0, uniformCpu = 0.0;
    {
        AudioBench::StereoConvolution engines(left, right, ResponseLength);
        double const start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (int b = 0; b < Blocks; ++b)
        {
            const float* in = signal.data() + size_t(b) * Block;
            engines.Process(in, in, out.data(), out.data(), Block);
            benchmark::DoNotOptimize(out.data());
        }
        engines.leftState.Clear();
        engines.rightState.Clear();
        oursCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
    }
    {
        UniformFFTW uniformL(left), uniformR(right);
        double const start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int b = 0; b < Blocks; ++b)
        {
            const float* in = signal.data() + size_t(b) * Block;
            uniformL.Process(in, out.data());
            uniformR.Process(in, out.data());
            benchmark::DoNotOptimize(out.data());
        }
        uniformCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }

    const double median = Median(ours);
    state.counters["median_us"] = median;
    state.counters["worst_us"] = *std::max_element(ours.begin(), ours.end());
    state.counters["uniform_fftw_median_us"] = Median(uniform);
    state.counters["direct_fir_median_us"] = Median(direct);
    state.counters["ratio_vs_uniform_fftw"] = median / Median(uniform);
    state.counters["ratio_vs_direct_fir"] = median / Median(direct);
    state.counters["max_difference_vs_uniform_fftw"] = difference;
    state.counters["cpu_us_per_block"] = 1e6 * oursCpu / Blocks;
    state.counters["uniform_fftw_cpu_us_per_block"] = 1e6 * uniformCpu / Blocks;
    state.counters["cpu_ratio_vs_uniform_fftw"] = oursCpu / std::max(uniformCpu, 1e-12);
}
BENCHMARK(BM_ConvolutionBlockUnderLoadedPool)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace MConvolutionBenchFile
