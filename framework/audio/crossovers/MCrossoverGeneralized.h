#pragma once

#include "containers/MList.h"
#include "filters/MMultiFilter.h"

// The slopes of the IIR band splitter; Names holds their texts in value
// order (the value texts of slope parameters).
struct MCrossoverGeneralizedType
{
    enum Enum : int
    {
        FirstOrderA = 0, // "6dB/oct A": bilinear one-poles, the bands add up to the input
        FirstOrderB = 1, // "6dB/oct B": one-poles with a fixed zero, the bands add up to the input
        SecondOrder = 2, // "12dB/oct": Q 0.5 biquads, first-order all-pass compensation
        Order24 = 3,     // "24dB/oct" to "120dB/oct": Linkwitz-Riley, two passes of a
        Order48 = 4,     // Butterworth cascade of 1 to 5 sections, compensated by
        Order72 = 5,     // all-passes of the same Qs
        Order96 = 6,
        Order120 = 7
    };
    static constexpr int Count = 8;
    static const char* const Names[Count];
};

// Splits one channel into N bands at N - 1 ascending split frequencies.
// The object holds only the design (the coefficients, shared by every
// channel); each channel's filter memories live in a State (or a
// StateOptimized) that the caller owns, one per channel. A processing call
// produces one band of one channel from the channel's input block. With the
// first-order slopes the bands add up to the input sample for sample; with
// the others to an all-pass copy of it (flat magnitude; for "12dB/oct"
// within 0.01 dB for splits up to a quarter of the sample rate).
//
// Slot of band b, role r (0..3) and split s in a State: (4 b + r) N + s, so a
// band never shares memories with another band. Roles: 0 high-pass (first
// pass), 1 all-pass, 2 low-pass (first pass), 3 low-pass (second pass); the
// second high-pass pass of band b uses role 0, split 1.
//
// Initialize runs in set-up (it designs sections); Reserve sizes a channel's
// state for the design and the largest block, so that the processing calls,
// which run on the audio thread, allocate nothing. Processing takes no lock;
// the design must not be re-initialised while a processing call runs.
// Channels with their own states may be processed concurrently. Sections are
// never fused, because one section takes part in the chains of several
// bands. Every processing form exists for float and double samples.
class MCrossoverGeneralized
{
public:
    using Cascade = MMultiFilter<5>;

    // Filter memories of one channel: 4 N^2 cascade slots, room for 144 of
    // them (six bands) inside the object.
    struct State
    {
        MStaticList<Cascade::State, 144> sectionStates;
        int bandCount = 0; // the N the slots are laid out for, 0 before the first use

        // Nothing when bands equals the current count; otherwise lays the
        // slots out for bands and zeroes every one (may allocate above six
        // bands).
        void SetBandCount(int bands);
        // Zeroes every slot, releases heap storage, band count 0.
        void Clear() noexcept;
        Cascade::State& Slot(int band, int role, int split) noexcept
        {
            return sectionStates[(4 * band + role) * bandCount + split];
        }
    };

    // The state of ProcessOptimized: a State (first, so that it serves where
    // a State is asked for) and the running buffer that carries the chains'
    // shared prefix from one band call to the next within a block.
    template <class T>
    struct StateOptimized
    {
        State state;
        T* runningBuffer = nullptr;
        int runningCapacity = 0;
        int runningLength = 0; // the largest block seen

        StateOptimized() = default;
        StateOptimized(const StateOptimized& other);
        StateOptimized(StateOptimized&& other) noexcept;
        StateOptimized& operator=(StateOptimized other) noexcept;
        ~StateOptimized();

        // Zeroes the slots, releases heap slots and the running buffer.
        void Clear() noexcept;
        // Makes the running buffer hold n samples, growing in powers of two.
        void Grow(int n);
    };

    // The design: bands - 1 splits at frequencies (Hz, ascending; kept
    // within the designable range just below half the sample rate). With
    // bands <= 1 there is no split. A type outside 0..7 is taken as the
    // nearest one. Leaves every State alone: memories survive a new
    // frequency and are zeroed at the next call after a new band count.
    void Initialize(int bands, const double* frequencies, double sampleRate, MCrossoverGeneralizedType::Enum type);

    // Sizes a channel's state for this design and blocks of up to
    // maximumBlock samples (set-up).
    void Reserve(State& state) const;
    template <class T>
    void Reserve(StateOptimized<T>& state, int maximumBlock) const;

    // Band band of the channel (0 <= band < N; any other band writes
    // nothing). in and out may be the same array; n <= 0 does nothing.
    template <class T>
    void Process(State& state, int band, const T* in, T* out, int n);
    // The same chain without all-pass compensation (the band's magnitude).
    template <class T>
    void ProcessNoAP(State& state, int band, const T* in, T* out, int n);
    // What Process gives, with each split's shared prefix computed once per
    // block: the caller asks for bands 0, 1, ..., N - 1 in this order, with
    // the same in, n and state, leaving in alone between the calls; out must
    // not be in.
    template <class T>
    void ProcessOptimized(StateOptimized<T>& state, int band, const T* in, T* out, int n);
    // The phase-matched dry path: the input through the all-pass
    // compensation of every split, with band band's memories (a copy for the
    // first-order slopes). in and out may be the same array.
    template <class T>
    void ProcessBypassed(State& state, int band, const T* in, T* out, int n);

    int GetBandCount() const noexcept { return bandCount; }
    MCrossoverGeneralizedType::Enum GetType() const noexcept { return type; }
    const Cascade& GetHighPass(int split) const { return highPasses[split]; }
    const Cascade& GetLowPass(int split) const { return lowPasses[split]; }
    const Cascade& GetAllPass(int split) const { return allPasses[split]; }

private:
    template <class T>
    void RunChain(State& state, int band, const T* in, T* out, int n, bool withAllPasses);

    int bandCount = 0;
    MStaticListC<Cascade, 0> highPasses;
    MStaticListC<Cascade, 0> lowPasses;
    MStaticListC<Cascade, 0> allPasses;
    MCrossoverGeneralizedType::Enum type = MCrossoverGeneralizedType::FirstOrderA;
};
