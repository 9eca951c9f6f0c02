/*
 * Splits the signal into one band per child, runs each child on its band and sums the results.
 * LoadParameters sets slope, filter length and split frequencies; Initialize fills in missing
 * frequencies, designs the filters and prepares the channel's state. Processing first asks Ready
 * whether design and state still match the children, and passes the input through if not. N = 0
 * splits with the recursive crossover, N = 1 with FIR filters derived from that same crossover.
 * Splitting and summing run in double precision, the children in float.
 */
#include "reverb_network/nodes/MRSCrossover.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
constexpr double Log10Of20 = 1.3010299956639813;
constexpr double Log10Of20000 = 4.301029995663981;

int ClampedInt(MStringT<60> const& piece, int low, int high) noexcept
{
    // Clamped as a 64-bit value before narrowing, so 5000000000 ends at the upper limit instead of
    // wrapping.
    long long const v = piece.GetInt64();
    return static_cast<int>(std::clamp<long long>(v, low, high));
}

void ToDouble(float const* in, double* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i];
}

void ToFloat(double const* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i]);
}

void SetOrAdd(double* sum, float const* band, int n, bool first) noexcept
{
    // The first band overwrites the sum, so the scratch memory needs no clearing.
    if (first)
        for (int i = 0; i < n; ++i)
            sum[i] = band[i];
    else
        for (int i = 0; i < n; ++i)
            sum[i] += band[i];
}
} // namespace

template <int N>
MCrossoverGeneralizedType::Enum CrossoverT<N>::TypeOf(int slope) noexcept
{
    if (slope < 12)
        return MCrossoverGeneralizedType::FirstOrderA;
    if (slope < 24)
        return MCrossoverGeneralizedType::SecondOrder;
    // Slopes from 24 up are rounded down to a multiple of 24: 24 and 36 give type 3, 48 gives 4,
    // and 120 gives 7.
    int const type = std::min(slope, 120) / 24 + 2;
    return static_cast<MCrossoverGeneralizedType::Enum>(type);
}

template <int N>
int CrossoverT<N>::TapsOf(int firLength, double sampleRate) noexcept
{
    // firLength is counted at 48 kHz (the factor is 1/48000) and scaled to keep its duration: 1024
    // at 44100 Hz becomes 941.
    double const exact = std::nearbyint(sampleRate * 2.0833333333333333e-05 * firLength);
    // A rate that is not a positive number still gets a designable filter.
    long long const d = exact >= 1 ? static_cast<long long>(std::min(exact, 1e9)) : 1;
    long long p = d;
    if (d >= 3)
    {
        p = 1;
        while (p < d)
            p *= 2;
    }
    // Picks the power of two nearest to d, with p the first one not below it; a tie goes to the
    // smaller. For d = 1400, p is 2048, and 1296 < 752 fails, so the result is 1024. For d = 941,
    // 166 < 858 holds and 1024 is kept.
    long long const taps = std::llabs(p - d) * 2 < std::llabs(p - 2 * d) ? p : p / 2;
    return static_cast<int>(std::max<long long>(taps, 1));
}

template <int N>
void CrossoverT<N>::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
    {
        int const low = N == 0 ? 6 : 12;
        slope = ClampedInt(piece, INT_MIN, 120);
        if (slope <= low)
            slope = low;
    }
    // The test of N comes first so that the recursive version does not consume a piece; its second
    // piece is already a frequency.
    if (N == 1 && reader.NextPiece(piece))
        firLength = ClampedInt(piece, 64, 8192);
    for (int s = 0; s < MaximumBands && reader.NextPiece(piece); ++s)
        frequencies[s] = std::clamp(piece.GetDouble(), 20.0, 20000.0);
}

template <int N>
int CrossoverT<N>::BandCount() const noexcept
{
    // Children beyond MaximumBands get no band and are not run by the processing methods.
    return std::min(processors.GetCount(), MaximumBands);
}

template <int N>
void CrossoverT<N>::Reset()
{
    MultiProcessor<Processor>::Reset();
    // Memories zeroed, storage kept: the next block needs no allocation.
    for (int c = 0; c < states.GetCount(); ++c)
    {
        MCrossoverGeneralized::State& state = states[c]->state;
        if (state.sectionStates.GetCount() > 0)
            std::fill_n(reinterpret_cast<unsigned char*>(state.sectionStates.GetData()),
                        sizeof(MCrossoverGeneralized::Cascade::State) * state.sectionStates.GetCount(), 0);
    }
    for (int c = 0; c < firStates.GetCount(); ++c)
        for (int b = 0; b < firStates[c]->bands.GetCount(); ++b)
            firStates[c]->bands[b]->Reset();
}

template <int N>
int CrossoverT<N>::GetDelay(int)
{
    // Only the FIR split reports a delay, and only once at least two bands have been designed.
    if (N == 0 || designedBands < 2)
        return 0;
    return firCrossover.GetLatency();
}

template <int N>
void CrossoverT<N>::Initialize(int channel, Settings& settings)
{
    MultiProcessor<Processor>::Initialize(channel, settings);
    int const bands = BandCount();
    // With fewer than two bands there is nothing to split; the processing methods handle those
    // cases without a design.
    if (bands < 2 || channel < 0)
        return;
    for (int s = 0; s <= bands - 2; ++s)
    {
        // A negative entry means not set. The first one found ends the search, since it and the
        // rest are filled together.
        if (frequencies[s] >= 0)
            continue;
        double const x = s == 0 ? Log10Of20 : std::log10(frequencies[s - 1]);
        // Spreads the remaining splits evenly in the logarithm up to 20 kHz. Four bands with none
        // set give about 112, 632 and 3557 Hz; three bands with the first split at 200 Hz put the
        // second at 2000 Hz.
        for (int j = 0; j <= bands - 2 - s; ++j)
            frequencies[s + j] = std::pow(10.0, x + (j + 1) * (Log10Of20000 - x) / (bands - s));
        break;
    }
    // Needed for both versions, as the FIR design below is made from this crossover.
    crossover.Initialize(bands, frequencies, settings.sampleRate, TypeOf(slope));
    designedBands = bands;
    tables.Reserve(channel + 1, 3);
    if constexpr (N == 0)
    {
        while (states.GetCount() <= channel)
            states.Add(new MCrossoverGeneralized::StateOptimized<double>());
        // Reserved here for the largest chunk, because ProcessChannel passes at most ChunkLimit
        // samples at a time.
        crossover.Reserve(*states[channel], ChunkLimit);
    }
    else
    {
        designTaps = TapsOf(firLength, settings.sampleRate);
        firCrossover.InitializeByCrossover(bands, crossover, designTaps);
        while (firStates.GetCount() <= channel)
            firStates.Add(new MCrossoverFIRFFT<double>::State());
        EnsureEntry(firTaps, channel);
        MCrossoverFIRFFT<double>::State& state = *firStates[channel];
        // Fresh states only for a new design; otherwise the signal runs on.
        if (state.bands.GetCount() != firCrossover.GetBandCount() || firTaps[channel] != designTaps)
            firCrossover.PrepareState(state, ChunkLimit);
        else
            for (int b = 0; b < state.bands.GetCount(); ++b)
                firCrossover.GetFIR(b).Reserve(*state.bands[b], ChunkLimit);
        // Records which design the state belongs to. After a change of taps, Ready refuses a
        // channel until its own Initialize has run.
        firTaps[channel] = designTaps;
    }
}

template <int N>
bool CrossoverT<N>::Ready(int channel) const noexcept
{
    // Adding or removing a child after Initialize changes the band count, so the old design is not
    // used for the new set of children.
    if (channel < 0 || designedBands != BandCount())
        return false;
    if constexpr (N == 0)
        return channel < states.GetCount() && states[channel]->state.bandCount == designedBands;
    else
        return channel < firStates.GetCount() && firStates[channel]->bands.GetCount() == designedBands &&
               firTaps[channel] == designTaps;
}

template <int N>
void CrossoverT<N>::Split(int channel, int band, double const* in, double* out, int samples)
{
    if constexpr (N == 0)
        crossover.ProcessOptimized(*states[channel], band, in, out, samples);
    else
        firCrossover.ProcessSamplesFFT(*firStates[channel], band, in, out, samples);
}

template <int N>
void CrossoverT<N>::ProcessChunk(int channel, float* in, float* out, int samples)
{
    int const bands = BandCount();
    // Doubles first, so that each starts on an even float.
    Scratch scratch(7 * samples);
    // Three double arrays take 6 x samples floats and the band buffer one more, hence the factor
    // 7.
    double* const input = scratch.GetDoubles();
    double* const split = input + samples;
    double* const sum = split + samples;
    float* const band = reinterpret_cast<float*>(sum + samples);
    ToDouble(in, input, samples);
    for (int b = 0; b < bands; ++b)
    {
        // Each band is split from the kept copy of the input, not from what an earlier band left.
        // The copy also lets in and out be the same buffer.
        Split(channel, b, input, split, samples);
        ToFloat(split, band, samples);
        processors[b]->ProcessChannel(channel, band, band, samples);
        SetOrAdd(sum, band, samples, b == 0);
    }
    ToFloat(sum, out, samples);
}

template <int N>
void CrossoverT<N>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    int const bands = BandCount();
    if (bands == 1)
    {
        // A single band is the whole signal, so the child gets it directly, without filtering or
        // extra delay.
        processors[0]->ProcessChannel(channel, in, out, samples);
        return;
    }
    if (bands == 0 || !Ready(channel))
    {
        PassThrough(in, out, samples);
        return;
    }
    for (int done = 0; done < samples; done += ChunkLimit)
        ProcessChunk(channel, in + done, out + done, std::min(ChunkLimit, samples - done));
}

template <int N>
void CrossoverT<N>::ProcessMultiChunk(float** in, float** out, int samples, int channels)
{
    int const bands = BandCount();
    long long const n = samples;
    // Per channel, inputs and sums take 2n floats each and the band n; the shared split takes 2n.
    // Two channels of 100 samples need 1200 floats. The 64-bit n keeps the intermediate products
    // from overflowing.
    Scratch scratch(static_cast<int>(channels * 5 * n + 2 * n));
    double* const inputs = scratch.GetDoubles();                 // channels x n
    double* const sums = inputs + channels * n;                  // channels x n
    double* const split = sums + channels * n;                   // n
    float* const bandData = reinterpret_cast<float*>(split + n); // channels x n
    float** const bandPointers = tables.Get(0);
    for (int ch = 0; ch < channels; ++ch)
    {
        bandPointers[ch] = bandData + ch * n;
        ToDouble(in[ch], inputs + ch * n, samples);
    }
    for (int b = 0; b < bands; ++b)
    {
        // All channels of a band are split before the child runs, since it processes them in one
        // call. They can share one split buffer because each result is converted at once.
        for (int ch = 0; ch < channels; ++ch)
        {
            Split(ch, b, inputs + ch * n, split, samples);
            ToFloat(split, bandPointers[ch], samples);
        }
        processors[b]->ProcessMultiChannel(bandPointers, bandPointers, samples, channels);
        for (int ch = 0; ch < channels; ++ch)
            SetOrAdd(sums + ch * n, bandPointers[ch], samples, b == 0);
    }
    for (int ch = 0; ch < channels; ++ch)
        ToFloat(sums + ch * n, out[ch], samples);
}

template <int N>
void CrossoverT<N>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    if (samples <= 0 || channels <= 0)
        return;
    int const bands = BandCount();
    if (bands == 1)
    {
        processors[0]->ProcessMultiChannel(in, out, samples, channels);
        return;
    }
    // One unprepared channel sends all of them through dry, as the children cannot be run on part
    // of the set. The table check comes first because the pointers below are stored there.
    bool ready = bands > 0 && channels <= tables.GetReserved();
    for (int ch = 0; ready && ch < channels; ++ch)
        ready = Ready(ch);
    if (!ready)
    {
        PassThrough(in, out, samples, channels);
        return;
    }
    // Tables 1 and 2 hold the advancing block pointers; table 0 is filled inside ProcessMultiChunk
    // and must stay separate from them.
    float** const x = tables.Get(1);
    float** const y = tables.Get(2);
    for (int done = 0; done < samples; done += ChunkLimit)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            x[ch] = in[ch] + done;
            y[ch] = out[ch] + done;
        }
        ProcessMultiChunk(x, y, std::min(ChunkLimit, samples - done), channels);
    }
}

template class CrossoverT<0>;
template class CrossoverT<1>;
} // namespace MRS
