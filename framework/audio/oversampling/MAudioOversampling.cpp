/*
 * Raises a block to a multiple of the host rate by zero stuffing and low-pass filtering, and
 * brings it back by low-pass filtering and picking every factor-th sample. The filter design is
 * shared by all channels, while the memories of the up and down filters live in each State. Per
 * block, SetSource or SetNullSource must come before the caller writes the output buffer, because
 * both clear it, and GetDestination comes last. A change of design needs ClearState and
 * ReserveState before the next block.
 */
#include "oversampling/MAudioOversampling.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "MAccelerate.h"
#include "MIpp.h"
#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "kernels/MFilterRunners.h"

namespace
{
// Stands for the kernels MArray_Unpad_Float and MArray_UnpadAdd_Float:
// dst[i] = src[i * k] (or dst[i] += src[i * k]).
void Unpad(float* dst, const float* src, int n, int k, bool add)
{
    if (add)
        for (int i = 0; i < n; ++i)
            dst[i] += src[i * k];
    else
        for (int i = 0; i < n; ++i)
            dst[i] = src[i * k];
}

// Sets the buffer's length; a shorter block keeps the storage.
void SetLength(MStaticList<float, 0>& buffer, int length)
{
    if (length > buffer.GetCount())
        buffer.SetCountZeroIfChanged(length);
    else if (length < buffer.GetCount())
        buffer.DeleteRange(length, buffer.GetCount() - 1);
}

void Reserve(MStaticList<float, 0>& buffer, int length)
{
    // Storage grows here but does not shrink, so reserving for a smaller block keeps the larger
    // capacity.
    const long long capacity = MListBase::FitCapacity(length, 0);
    if (capacity > buffer.GetCapacity())
        buffer.AllocateSpecific(static_cast<int>(capacity));
}

// n host samples at factor f, or 0 when that does not fit an int.
int Oversampled(int n, int f)
{
    // The product is formed in 64 bits before the test: 600000000 samples at factor 4 would exceed
    // an int, so the result is 0 and the processing calls return without touching a buffer.
    const long long m = static_cast<long long>(n) * f;
    return n <= 0 || m > INT_MAX ? 0 : static_cast<int>(m);
}
} // namespace

MAudioOversampling::MAudioOversampling()
{
    // With the default factor of 1 this builds no filter; the first real design comes from the
    // call with settings.
    Initialize();
}

char MAudioOversampling::Initialize(double newSampleRate, int newFactor, char newLinearPhase)
{
    const bool phase = newLinearPhase != 0;
    if (std::fabs(newSampleRate - sampleRate) < 1e-10 && newFactor == factor && phase == linearPhase)
        return 0;
    sampleRate = newSampleRate;
    factor = newFactor;
    linearPhase = phase;
    Initialize();
    return 1;
}

void MAudioOversampling::Initialize()
{
    if (!Active() || !(std::isfinite(sampleRate) && sampleRate > 0.0))
        return;
    const double rate = factor * sampleRate;
    if (linearPhase)
    {
        // About 5.3 ms of oversampled signal, as the power of two nearest to it.
        const double rounded = std::nearbyint(rate * 0.005333333333333333);
        // The limit of 2^26 is applied while the value is still a double, so a huge rate cannot
        // overflow the conversion.
        const long long e = rounded < static_cast<double>(1 << 26) ? static_cast<long long>(rounded) : (1 << 26);
        const long long p = e < 3 ? e : static_cast<long long>(std::bit_ceil(static_cast<unsigned long long>(e)));
        const long long half = p / 2;
        // Picks the closer of the power of two at or above e and the one below it; a tie takes the
        // lower. At 44100 Hz and factor 2, e is 470, and 512 (42 away) beats 256 (214 away). At
        // 48000 Hz and factor 4, e is exactly 1024.
        const int taps = static_cast<int>(std::llabs(p - e) < std::llabs(half - e) ? p : half);
        // The cutoff follows the host rate and the design rate is the oversampled one, so the
        // passband ends just below the host's Nyquist frequency at every factor.
        fir.InitializeLowPass(0.49 * sampleRate, rate, taps, -1.0, 1);
        fir.InitializeFFT();
        return;
    }
    const MHigherOrderFilterDefinition& record = MHigherOrderFilterDefinitions[9];
    // The sections share one cutoff and differ in Q, which together shape the cascade's response.
    // At a 48000 Hz host rate the cutoff is about 21769 Hz.
    for (int k = 0; k < record.count; ++k)
        sections[k].Initialize(MFilterType::LowPass, 0.0, 0.45351473922902497 * sampleRate, rate, record.q[k]);
    sectionCount = record.count;
    sections[0].pairable = 1;
    // The fused blocks the cascade runner pairs the sections into are made
    // here, not on the first block.
    for (int k = 0; k + 1 < sectionCount; k += 2)
    {
        // These states are temporaries for the pairing call; the channels' own memories are not
        // involved.
        MFilterState first, second;
        sections[k].InitializeFilterOrder4Optimization(sections[k + 1], first, second);
    }
}

void MAudioOversampling::ClearState(State& state) const
{
    if (!Active())
        return;
    if (linearPhase)
    {
        state.upFIR.Reset();
        state.downFIR.Reset();
        return;
    }
    for (int k = 0; k < MaximumSections; ++k)
    {
        state.upIIR[k] = MFilterState();
        state.downIIR[k] = MFilterState();
    }
}

void MAudioOversampling::ReserveState(State& state, int maximumBlock) const
{
    const int m = Oversampled(maximumBlock, Factor());
    Reserve(state.input, m);
    Reserve(state.output, m);
    if (Active() && linearPhase)
    {
        fir.Reserve(state.upFIR, m);
        fir.Reserve(state.downFIR, m);
    }
}

int MAudioOversampling::GetLatency() const
{
    if (!Active() || !linearPhase)
        return 0;
    // The sum counts oversampled samples, is made even and is then divided down to host samples.
    // With 1024 taps, an FFT size of 2048 and factor 4 it gives 3072 / 4 = 768.
    return ((fir.GetTapCount() + fir.GetFFTSize()) & ~1) / factor;
}

int MAudioOversampling::GetTailSize() const
{
    if (!Active())
        return 0;
    // The recursive cascade has no finite length to derive a tail from, so it reports a fixed 1024
    // host samples.
    return linearPhase ? fir.GetTapCount() / factor : 1024;
}

void MAudioOversampling::SetSource(State& state, const float* source, int n)
{
    const int f = Factor();
    const int m = Oversampled(n, f);
    if (m <= 0)
        return;
    SetLength(state.input, m);
    SetLength(state.output, m);
    float* in = state.input.GetData();
    float* out = state.output.GetData();
    // The stuffing loop writes just every f-th element, so the ones between must be zeroed first
    // or the previous block would leak into the filter.
    vDSP_vclr(in, 1, static_cast<vDSP_Length>(m));
    if (source == nullptr)
    {
        vDSP_vclr(out, 1, static_cast<vDSP_Length>(m));
        return;
    }
    // Zero stuffing; the gain f keeps the level after the low-pass.
    const float gain = static_cast<float>(f);
    // At factor 4 the samples a, b become 4a, 0, 0, 0, 4b, 0, 0, 0. The low-pass spreads each one
    // over its zeros, which divides the level by 4 again.
    for (int i = 0; i < n; ++i)
        in[i * f] = source[i] * gain;
    if (Active())
    {
        if (linearPhase)
            fir.ProcessSamplesFFT(state.upFIR, in, in, m);
        else
            MFilterMultiProcessSamplesPtr(sections, state.upIIR, sectionCount, in, in, m, 1);
    }
    // The caller may add into this buffer, and a block it leaves unwritten must come out as
    // silence plus the down filter's tail.
    vDSP_vclr(out, 1, static_cast<vDSP_Length>(m));
}

void MAudioOversampling::SetNullSource(State& state, int n)
{
    const int m = Oversampled(n, Factor());
    if (m <= 0)
        return;
    SetLength(state.output, m);
    vDSP_vclr(state.output.GetData(), 1, static_cast<vDSP_Length>(m));
}

void MAudioOversampling::GetDestination(State& state, float* destination, int n, char add)
{
    const int f = Factor();
    const int m = Oversampled(n, f);
    if (m <= 0)
        return;
    if (state.output.GetCount() < m)
        SetLength(state.output, m); // a longer block than the last source: silence
    float* out = state.output.GetData();
    if (Active())
    {
        // Content above the host's Nyquist frequency has to go before samples are dropped, or it
        // would fold into the audible range. The filter works in place and advances its memory, so
        // call this once per block and channel.
        if (linearPhase)
            fir.ProcessSamplesFFT(state.downFIR, out, out, m);
        else
            MFilterMultiProcessSamplesPtr(sections, state.downIIR, sectionCount, out, out, m, 1);
    }
    Unpad(destination, out, n, f, add != 0);
}
