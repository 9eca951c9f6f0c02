#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "filters/MFilter.h"

// How a filter bank builds one equalizer band. The dynamic equalizer's
// filter types map onto these through their Filters table; 8, 9 and 10 (the
// high-order passes) are reached by the difference set-up and by direct
// calls only.
struct MFilterBankType
{
    enum Enum : int
    {
        Peak = 0,
        PeakAnalog = 1,
        BandShelfHO = 2,      // two high-order shelves, width as shape and order
        BandShelfOrderHO = 3, // the same with the band's order
        LowShelfHO = 4,
        HighShelfHO = 5,
        LowSlope = 6,  // low shelves an octave apart up to the frequency
        HighSlope = 7, // high shelves an octave apart from the frequency
        LowPassHO = 8,
        HighPassHO = 9,
        BandPassHO = 10,
        LowShelf = 11,
        HighShelf = 12,
        LowPass = 13,
        HighPass = 14,
        BandPass = 15,
        Notch = 16,
        AllPass = 17
    };
    static constexpr int Count = 18;

    // Whether the band's gain means anything for the type (false outside
    // 0..17).
    static bool HasGain(int type);
    // The largest Q the automatic equalizer's fitting gives a band of the
    // type (1 outside 0..17).
    static double GetMaxQForMFA(int type);
};

// One equalizer band as a chain of second-order sections (a shape, a gain in
// dB, a frequency, a Q, the band's 0..1 width ratio and an order), and the
// block loop that runs the chain with a band gain that may change on every
// sample.
//
// Every section carries a weight: the factor that turns the band's gain into
// the section's gain when the gain moves at run time. A weight of 0 means
// "the same multiplier as the section before"; only the first of a run of
// like sections carries one.
//
// A plain value: copying copies the sections in use. The section list only
// grows. The first set-up of a bank makes room for MaxSections sections, so
// later set-ups (of any type, order or harmonic count) allocate nothing and
// may run on the audio thread between blocks. Orders and order indices are
// limited to what the Butterworth table holds (orders below 11, records
// 0..9), whatever the caller passes. Channel states belong to the caller;
// one thread at a time per bank and state.
class MFilterBank
{
public:
    // Orders at or above this use record 9 alone (orders must stay below 11).
    static constexpr double MaxOrder = 10.0;
    static constexpr int MaxOrderIndex = 9;
    // Octave-spaced shelves of a slope, at most.
    static constexpr int MaxHarmonics = 24;
    // The most sections any set-up builds: two blended cascades of records 8
    // and 9 (19 sections each) for the band shelves and band passes.
    static constexpr int MaxSections = 38;

    static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;

    // The memories of one channel through one bank: one MFilterState per
    // section, and the section count they were last cleared for.
    struct State
    {
        static constexpr MRelocationKind MRelocation = MRelocationKind::BitwiseRepair;
        void RepairAfterRelocation() noexcept { filters.RepairAfterRelocation(); }

        MStaticList<MFilterState, 1> filters;
        std::int32_t count = 0;
    };

    MFilterBank() = default;
    MFilterBank(const MFilterBank& other);
    MFilterBank& operator=(const MFilterBank& other);
    ~MFilterBank() = default;

    // Makes room for MaxSections sections (set-up; the first set-up does it
    // itself).
    void Reserve();
    // Makes room in a channel state for MaxSections sections, so that
    // matching it to any bank allocates nothing (set-up).
    static void PrepareState(State& state);

    // The band of the given MFilterBankType (frequencies in Hz, gain in dB);
    // a type outside 0..17 builds no section. If the first weight ends up
    // negative it becomes 1.
    void Initialize(int bankType, double gain, double frequency, double sampleRate, double q, double widthRatio,
                    double order);
    // The auto-listen form, which plays what the band changes: for peaks and
    // single shelves H - 1 of the band at 20 log10(10^(gain/20) + 1) dB (6.02
    // dB at 0 dB), for the high-order shelves the pass band between their
    // edges at the band's gain, for slopes a plain pass, for passes the pass
    // itself or (complement) the opposite pass. Run such a bank with fixed
    // coefficients: the dynamic loop redesigns gain sections.
    void InitializeDifference(int bankType, double gain, double frequency, double sampleRate, double q,
                              double widthRatio, double order, bool complement);

    // Appends one section.
    void InitializeResonant(MFilterType::Enum filterType, double gain, double frequency, double sampleRate, double q,
                            double weight);
    // Appends the sections of Butterworth record orderIndex (limited to 0..9)
    // at one frequency and gain; the first has Q q times the record's first
    // Q and carries the weight.
    void InitializeResonantWithOrder(MFilterType::Enum filterType, double gain, double frequency, double sampleRate,
                                     double q, int orderIndex, double weight);
    // Appends a cascade of fractional order (limited to 0..10): below 1 one
    // section whose Q rises from 0.38 to 0.7071; for gain types between two
    // whole orders up to 9 the two neighbouring records, gain and weight
    // split by the fraction; otherwise record order - 1 (9 from order 10).
    void InitializeFilters(MFilterType::Enum filterType, double gain, double frequency, double sampleRate, double order,
                           double weight);
    // Appends record orderIndex (limited to 0..9) at one frequency; gain types
    // share gain and weight equally (the first section carries the weight),
    // other types get gain 0 and weight 0.
    void InitializeFiltersNoGain(MFilterType::Enum filterType, double gain, double frequency, double sampleRate,
                                 int orderIndex, double weight);
    // Replaces the content by up to n (at most MaxHarmonics) sections an
    // octave apart from startFrequency, Q 0.7071, each of sectionGain; the
    // first carries weight. Stops after the section whose next octave
    // reaches half the sample rate.
    void InitializeHarmonics(MFilterType::Enum filterType, double sectionGain, double weight, double startFrequency,
                             double sampleRate, int n);

    // Matches a channel state to the sections in use: grows its memories to
    // count (allocating unless prepared) and clears them all when the count
    // differs from the one they were cleared for, so a re-tuned band keeps
    // its memories and a rebuilt one starts from silence.
    void InitializeState(State& state) const;

    // Filters channelCount channels of sampleCount samples in place, state c
    // for channel c. gainDb holds the band gain in dB for every sample;
    // multipliers is the caller's scratch of sampleCount floats. Sections
    // with gain are redesigned for every sample from their multiplier
    // 10^(weight gain / 40) (shared by all channels); with saturation of at
    // least 1e-8 the fed-back output is pulled towards a soft curve by that
    // amount (the written output stays linear). Sections without gain run
    // the block kernel. After each section in[c] is set to out[c]. A bank
    // without sections leaves the audio as it is (copied when in and out
    // differ). Audio thread: no allocation once the states are prepared, no
    // lock. Instantiated for float.
    template <class T>
    void ProcessSamplesDynamic(State* states, T** in, T** out, int sampleCount, int channelCount, const float* gainDb,
                               float* multipliers, double saturation);

    int GetCount() const noexcept { return count; }

    std::int32_t type = 0;
    // The sections; the first count are in use.
    MStaticListC<MFilter, 0> filters;
    std::int32_t count = 0;
    // One weight per section (the first count are in use).
    MStaticList<double, 0> weights;

private:
    // Room for one more section; returns its index.
    int Append();
    void InitializeLowSlope(double gain, double frequency, double sampleRate);
    void InitializeHighSlope(double gain, double frequency, double sampleRate);
    // The magnitude in dB of the sections in use at frequency.
    double MagnitudeDb(double frequency, double sampleRate) const;
};

template <>
void MFilterBank::ProcessSamplesDynamic<float>(State* states, float** in, float** out, int sampleCount,
                                               int channelCount, const float* gainDb, float* multipliers,
                                               double saturation);
