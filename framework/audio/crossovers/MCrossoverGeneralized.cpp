/*
 * Splits one channel into bands by running, for each band, a chain of filter sections from a
 * design that the channels share. Initialize designs a high-pass, a low-pass and, above the
 * first-order slopes, an all-pass cascade per split; the filter memories sit apart in State, with
 * slots of their own for each band. Reserve follows in set-up, so that the processing calls find
 * slots and buffer ready. Process and ProcessNoAP build the whole chain in RunChain,
 * ProcessOptimized carries the part common to later bands in a running buffer, and ProcessBypassed
 * applies the all-passes alone.
 */
#include "crossovers/MCrossoverGeneralized.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MFilterRunners.h"

// The enum value is the index, so the order must match. A further slope also touches the clamp to
// 0..7 and the table index type - 3 in Initialize.
const char* const MCrossoverGeneralizedType::Names[MCrossoverGeneralizedType::Count] = {
    "6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct"};

namespace
{
using Cascade = MCrossoverGeneralized::Cascade;

template <class T>
void Copy(const T* in, T* out, int n)
{
    // The test on n keeps a negative count from becoming a huge size_t; memmove allows the ranges
    // to overlap.
    if (in != out && n > 0)
        std::memmove(out, in, static_cast<size_t>(n) * sizeof(T));
}

void Negate(float* data, int n)
{
    MArray_NegI_FloatPtr(data, n);
}
void Negate(double* data, int n)
{
    MArray_NegI_DoublePtr(data, n);
}

// A band's chain, collected as (section, memory) pointers on the stack and
// run through the pointer form of the cascade runner. A chain longer than
// the room here (beyond 32 bands) runs in several calls, the later ones in
// place on the output.
template <class T>
class Chain
{
public:
    Chain(const T* in, T* out, int n) : source(in), destination(out), count(n) {}

    // Only pointers are kept, so cascade and state must stay where they are until Finish. The
    // order of the Add calls is the order of filtering, and a cascade with count 0 adds nothing.
    void Add(Cascade& cascade, Cascade::State& state)
    {
        for (int k = 0; k < cascade.count; ++k)
        {
            // Flushing before the write keeps length within Room. Band 0 of N bands, with five
            // sections run twice per split, takes 10 (N - 1) places, which is 310 at 32 bands.
            if (length == Room)
                Flush();
            filters[length] = &cascade.sections[k];
            states[length] = &state.states[k];
            ++length;
        }
    }

    // Runs what is collected; a chain without sections copies its input.
    void Finish()
    {
        Flush();
        // Nothing has run when the design has a single band and so no splits; the output must
        // still receive the input.
        if (!ran)
            Copy(source, destination, count);
    }

private:
    static constexpr int Room = 480;

    void Flush()
    {
        if (length == 0)
            return;
        if constexpr (std::is_same_v<T, float>)
            MFilterMultiProcessSamples_PointersPtr(filters, states, length, source, destination, count, 1);
        else
            MFilterMultiProcessSamplesDouble_PointersPtr(filters, states, length, source, destination, count, 1);
        // The output now holds the partly filtered block, so a further run has to go on from there
        // and not from the input.
        source = destination;
        length = 0;
        ran = true;
    }

    MFilter* filters[Room];
    MFilterState* states[Room];
    int length = 0;
    const T* source;
    T* destination;
    int count;
    bool ran = false;
};

template <class T>
void RunCascade(Cascade& cascade, Cascade::State& state, const T* in, T* out, int n)
{
    if constexpr (std::is_same_v<T, float>)
        MFilterMultiProcessSamplesPtr(cascade.sections, state.states, cascade.count, in, out, n, 1);
    else
        MFilterMultiProcessSamplesDoublePtr(cascade.sections, state.states, cascade.count, in, out, n, 1);
}

// Sections from count on keep what they held, which is why Initialize hands in fresh cascades.
// Without a q array each section gets 1.0, as the first-order types do.
void DesignCascade(Cascade& cascade, MFilterType::Enum type, int count, const double* q, double frequency,
                   double sampleRate)
{
    cascade.count = count;
    for (int k = 0; k < count; ++k)
        cascade.sections[k].Initialize(type, 0.0, frequency, sampleRate, q != nullptr ? q[k] : 1.0);
}
} // namespace

// ---------------------------------------------------------------------------
// states

void MCrossoverGeneralized::State::SetBandCount(int bands)
{
    // An equal count leaves the memories untouched, which lets the filters run on from block to
    // block.
    if (bands == bandCount)
        return;
    bandCount = bands;
    // Four roles times N bands times N splits: 2 bands take 16 slots and 6 bands take 144. With
    // six bands the last slot, band 5, role 3, split 5, is (4 * 5 + 3) * 6 + 5 = 143.
    const int slots = bands > 0 ? 4 * bands * bands : 0;
    sectionStates.SetCountZeroIfChanged(slots);
    if (slots > 0)
        std::memset(static_cast<void*>(sectionStates.GetData()), 0,
                    sizeof(Cascade::State) * static_cast<size_t>(slots));
}

void MCrossoverGeneralized::State::Clear() noexcept
{
    sectionStates.Clear(false, true);
    // With the count at 0, the next SetBandCount for a real band count lays the slots out again.
    bandCount = 0;
}

template <class T>
MCrossoverGeneralized::StateOptimized<T>::StateOptimized(const StateOptimized& other) : state(other.state)
{
    if (other.runningCapacity > 0)
    {
        // The capacity is a power of two or below 3, so Grow reproduces it exactly and the memcpy
        // fits. Grow also sets runningLength to that capacity, hence the assignment of the other's
        // length afterwards.
        Grow(other.runningCapacity);
        std::memcpy(runningBuffer, other.runningBuffer, sizeof(T) * static_cast<size_t>(other.runningCapacity));
    }
    runningLength = other.runningLength;
}

template <class T>
MCrossoverGeneralized::StateOptimized<T>::StateOptimized(StateOptimized&& other) noexcept
    : state(std::move(other.state)), runningBuffer(std::exchange(other.runningBuffer, nullptr)),
      runningCapacity(std::exchange(other.runningCapacity, 0)), runningLength(std::exchange(other.runningLength, 0))
{
    // The moved-from state must not claim a layout for slots it has given up; with 0 it is laid
    // out afresh on its next use.
    other.state.bandCount = 0;
}

// Taking other by value serves copy and move alike. An allocation that fails does so before this
// object is touched, and the old buffer is freed when other is destroyed.
template <class T>
MCrossoverGeneralized::StateOptimized<T>&
MCrossoverGeneralized::StateOptimized<T>::operator=(StateOptimized other) noexcept
{
    std::swap(state.sectionStates, other.state.sectionStates);
    std::swap(state.bandCount, other.state.bandCount);
    std::swap(runningBuffer, other.runningBuffer);
    std::swap(runningCapacity, other.runningCapacity);
    std::swap(runningLength, other.runningLength);
    return *this;
}

template <class T>
MCrossoverGeneralized::StateOptimized<T>::~StateOptimized()
{
    std::free(runningBuffer);
}

template <class T>
void MCrossoverGeneralized::StateOptimized<T>::Clear() noexcept
{
    state.Clear();
    std::free(runningBuffer);
    runningBuffer = nullptr;
    runningCapacity = 0;
    runningLength = 0;
}

// runningLength gives the quick way out, and runningCapacity decides whether memory is needed.
// From an empty state, n = 300 gives a capacity of 512, and a later n = 400 only raises
// runningLength.
template <class T>
void MCrossoverGeneralized::StateOptimized<T>::Grow(int n)
{
    if (n <= runningLength)
        return;
    runningLength = n;
    const int needed = n < 3 ? n : static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
    if (needed <= runningCapacity)
        return;
    // The contents need not survive: they matter only within one block.
    T* grown = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(needed)));
    if (grown == nullptr)
        throw std::bad_alloc();
    std::free(runningBuffer);
    runningBuffer = grown;
    runningCapacity = needed;
}

// ---------------------------------------------------------------------------
// design

void MCrossoverGeneralized::Initialize(int bands, const double* frequencies, double sampleRate,
                                       MCrossoverGeneralizedType::Enum newType)
{
    // One band is the least, so splits is never negative; with one band, frequencies is not read.
    bandCount = std::max(bands, 1);
    type = static_cast<MCrossoverGeneralizedType::Enum>(std::clamp(static_cast<int>(newType), 0, 7));
    const int splits = bandCount - 1;
    if (highPasses.GetCount() != splits || lowPasses.GetCount() != splits || allPasses.GetCount() != splits)
    {
        highPasses.DeleteAllFrom(0);
        lowPasses.DeleteAllFrom(0);
        allPasses.DeleteAllFrom(0);
        for (int s = 0; s < splits; ++s)
        {
            highPasses.Add(Cascade());
            lowPasses.Add(Cascade());
            allPasses.Add(Cascade());
        }
    }
    else
        // The same splits at new frequencies (a moved edge, on the audio
        // thread): the cascades are designed again in place, which
        // allocates nothing.
        for (int s = 0; s < splits; ++s)
        {
            // A fresh cascade drops the sections of the previous slope, which may have had more of
            // them than the new one.
            highPasses[s] = Cascade();
            lowPasses[s] = Cascade();
            allPasses[s] = Cascade();
        }
    // A split at or above half the sample rate has no filter; it is kept
    // just below, where the sections are still stable.
    const double highest = MFilter::MaximumFrequencyRatio * sampleRate;
    for (int s = 0; s < splits; ++s)
    {
        // fmin also turns a NaN frequency into the highest one. Without a usable sample rate there
        // is no limit to apply, and the frequency goes through as given.
        const double f =
            std::isfinite(sampleRate) && sampleRate > 0.0 ? std::fmin(frequencies[s], highest) : frequencies[s];
        Cascade& hp = highPasses[s];
        Cascade& lp = lowPasses[s];
        Cascade& ap = allPasses[s];
        switch (type)
        {
        case MCrossoverGeneralizedType::FirstOrderA:
            DesignCascade(hp, MFilterType::HighPass6Bilinear, 1, nullptr, f, sampleRate);
            DesignCascade(lp, MFilterType::LowPass6Bilinear, 1, nullptr, f, sampleRate);
            // First-order bands already add up to the input, so there is no phase to compensate
            // and the cascade stays empty.
            ap.count = 0;
            break;
        case MCrossoverGeneralizedType::FirstOrderB:
            DesignCascade(hp, MFilterType::HighPass6Zero, 1, nullptr, f, sampleRate);
            DesignCascade(lp, MFilterType::LowPass6Zero, 1, nullptr, f, sampleRate);
            ap.count = 0;
            break;
        case MCrossoverGeneralizedType::SecondOrder:
        {
            // At Q 0.5 a single pass is 6 dB down at the split, so no second pass is needed. The
            // difference of low-pass and high-pass is a first-order all-pass, hence the AllPass6
            // section.
            const double q = 0.5;
            DesignCascade(hp, MFilterType::HighPass, 1, &q, f, sampleRate);
            DesignCascade(lp, MFilterType::LowPass, 1, &q, f, sampleRate);
            DesignCascade(ap, MFilterType::AllPass6, 1, nullptr, f, sampleRate);
            break;
        }
        default:
        {
            // Types 3 to 7 pick records 0 to 4. RunChain applies the low-pass and high-pass twice,
            // 3 dB down at the split each time and 6 dB together; the sum of such a doubled pair
            // equals one pass of the all-pass with the same Qs.
            const MHigherOrderFilterDefinition& record = MHigherOrderFilterDefinitions[type - 3];
            DesignCascade(hp, MFilterType::HighPass, record.count, record.q, f, sampleRate);
            DesignCascade(lp, MFilterType::LowPass, record.count, record.q, f, sampleRate);
            DesignCascade(ap, MFilterType::AllPass, record.count, record.q, f, sampleRate);
            break;
        }
        }
    }
}

void MCrossoverGeneralized::Reserve(State& state) const
{
    state.SetBandCount(bandCount);
}

template <class T>
void MCrossoverGeneralized::Reserve(StateOptimized<T>& state, int maximumBlock) const
{
    state.state.SetBandCount(bandCount);
    // With the old length put back, the first Grow of a processing call passes its length test and
    // stops at the capacity test: after a reserve of 512, a block of 300 sets the length to 300
    // and allocates nothing.
    const int length = state.runningLength;
    state.Grow(maximumBlock);
    state.runningLength = length; // only the room is made here
}

// ---------------------------------------------------------------------------
// processing

template <class T>
void MCrossoverGeneralized::RunChain(State& state, int band, const T* in, T* out, int n, bool withAllPasses)
{
    const int last = bandCount - 1;
    Chain<T> chain(in, out, n);
    if (type <= MCrossoverGeneralizedType::FirstOrderB)
    {
        // Band b is HP_0 ... HP_(b-1) followed by LP_b. As HP_s + LP_s gives back its input, the
        // sum folds up from the top: with three bands, HP_0 HP_1 + HP_0 LP_1 = HP_0, and HP_0 +
        // LP_0 is the input.
        for (int s = 0; s < band; ++s)
            chain.Add(highPasses[s], state.Slot(band, 0, s));
        if (band < last)
            chain.Add(lowPasses[band], state.Slot(band, 2, 0));
        chain.Finish();
        return;
    }
    // A band needs the phase of the lower splits it is not filtered by. With four Linkwitz-Riley
    // bands, bands 0 and 1 are LP_0 LP_1 LP_2 and HP_0 LP_1 LP_2, together AP_0 LP_1 LP_2. Band 2,
    // AP_0 HP_1 LP_2, makes that AP_0 AP_1 LP_2, and band 3, AP_0 AP_1 HP_2, completes AP_0 AP_1
    // AP_2.
    if (withAllPasses)
        for (int s = 0; s + 2 <= band; ++s)
            chain.Add(allPasses[s], state.Slot(band, 1, s));
    const bool twice = type != MCrossoverGeneralizedType::SecondOrder;
    if (band >= 1)
    {
        // Both passes share the coefficients but need separate memories. A band has just one
        // high-pass split here, so place 1 of role 0 is free for the second pass; it exists
        // because band >= 1 means at least two splits places per role.
        chain.Add(highPasses[band - 1], state.Slot(band, 0, 0));
        if (twice)
            chain.Add(highPasses[band - 1], state.Slot(band, 0, 1));
    }
    for (int s = band; s < last; ++s)
    {
        chain.Add(lowPasses[s], state.Slot(band, 2, s));
        if (twice)
            chain.Add(lowPasses[s], state.Slot(band, 3, s));
    }
    chain.Finish();
    // At Q 0.5 the single-pass low-pass and high-pass are half a turn apart. Without the change of
    // sign, bands 0 and 1 would cancel at split 0.
    if (!twice && (band & 1) != 0)
        Negate(out, n);
}

template <class T>
void MCrossoverGeneralized::Process(State& state, int band, const T* in, T* out, int n)
{
    if (n <= 0 || band < 0 || band >= bandCount)
        return;
    state.SetBandCount(bandCount);
    RunChain(state, band, in, out, n, true);
}

template <class T>
void MCrossoverGeneralized::ProcessNoAP(State& state, int band, const T* in, T* out, int n)
{
    if (n <= 0 || band < 0 || band >= bandCount)
        return;
    state.SetBandCount(bandCount);
    RunChain(state, band, in, out, n, false);
}

template <class T>
void MCrossoverGeneralized::ProcessOptimized(StateOptimized<T>& optimized, int band, const T* in, T* out, int n)
{
    if (n <= 0 || band < 0 || band >= bandCount)
        return;
    State& state = optimized.state;
    state.SetBandCount(bandCount);
    const int last = bandCount - 1;
    if (type <= MCrossoverGeneralizedType::FirstOrderB)
    {
        // The running buffer holds HP_0 ... HP_(b-1) of the input.
        if (band == 0)
        {
            if (last == 0)
                Copy(in, out, n);
            else
                RunCascade(lowPasses[0], state.Slot(0, 2, 0), in, out, n);
            return;
        }
        // Band 1 starts the running buffer from in, and each later band adds one high-pass in
        // place. With four bands this makes 3 high-pass runs per block, where Process makes 1 + 2
        // + 3 = 6. Skipping or repeating a band would spoil the prefix for those after it.
        optimized.Grow(n);
        T* running = optimized.runningBuffer;
        // These memories sit in the slot of band b - 1, unlike in RunChain, so a first-order state
        // cannot pass between Process and ProcessOptimized in mid-signal without a Clear.
        RunCascade(highPasses[band - 1], state.Slot(band - 1, 0, 0), band == 1 ? in : running, running, n);
        if (band < last)
            RunCascade(lowPasses[band], state.Slot(band, 2, 0), running, out, n);
        else
            Copy(running, out, n);
        return;
    }
    // The running buffer holds AP_0 ... AP_(b-2) of the input.
    const T* chainInput = in;
    if (band >= 2)
    {
        // Band 2 is the first with an all-pass in front and makes room for the block; later bands
        // of the same block fit as well. The pointer is read after Grow, which may replace the
        // buffer.
        if (band == 2)
            optimized.Grow(n);
        T* running = optimized.runningBuffer;
        RunCascade(allPasses[band - 2], state.Slot(band, 1, band - 2), band == 2 ? in : running, running, n);
        chainInput = running;
    }
    // The prefix already contains the all-passes, so the chain leaves them out. It only reads the
    // running buffer, which band b + 1 then takes further.
    RunChain(state, band, chainInput, out, n, false);
}

template <class T>
void MCrossoverGeneralized::ProcessBypassed(State& state, int band, const T* in, T* out, int n)
{
    if (n <= 0 || band < 0 || band >= bandCount)
        return;
    if (type <= MCrossoverGeneralizedType::FirstOrderB)
    {
        Copy(in, out, n);
        return;
    }
    state.SetBandCount(bandCount);
    Chain<T> chain(in, out, n);
    // All splits take part, whatever the band, because the bands together amount to the product of
    // all the all-passes. Process uses the same role 1 slots from band 2 on, so making both calls
    // for one block would advance those memories twice.
    for (int s = 0; s < bandCount - 1; ++s)
        chain.Add(allPasses[s], state.Slot(band, 1, s));
    chain.Finish();
}

#define DRIFT_CROSSOVER_INSTANCES(T)                                                                                   \
    template struct MCrossoverGeneralized::StateOptimized<T>;                                                          \
    template void MCrossoverGeneralized::Reserve<T>(StateOptimized<T>&, int) const;                                    \
    template void MCrossoverGeneralized::Process<T>(State&, int, const T*, T*, int);                                   \
    template void MCrossoverGeneralized::ProcessNoAP<T>(State&, int, const T*, T*, int);                               \
    template void MCrossoverGeneralized::ProcessOptimized<T>(StateOptimized<T>&, int, const T*, T*, int);              \
    template void MCrossoverGeneralized::ProcessBypassed<T>(State&, int, const T*, T*, int);

// The template bodies are in this source file, so other translation units can link only the sample
// types instantiated here.
DRIFT_CROSSOVER_INSTANCES(float)
DRIFT_CROSSOVER_INSTANCES(double)
