#pragma once

#include <cstdint>

#include "containers/MList.h"

namespace MRS
{
class Processor;

// ln(0.001): the amplitude of -60 dB as a natural logarithm.
inline constexpr double Db60 = -6.907755278982137;

// What a network needs from the generator: the counts of input coefficients,
// output coefficients and delay lengths, added up by the nodes'
// UpdateRequirements, and the memory of its fixed-length lines. A plain
// record.
struct Requirements
{
    int inputCount = 0;
    int outputCount = 0;
    int delayCount = 0;
    // Floats of storage each channel needs beyond the generated delays:
    // lines of fixed length and work buffers. With the generated delays it
    // tells the host what a network will take before it is initialised.
    long long fixedFloats = 0;
};

// How generated values are ordered: drawn order, sorted up or down, and
// sorted values dealt into 2 to 4 sets that each span the whole range.
struct Order
{
    enum Enum : int
    {
        Random = 0,
        Up = 1,
        Up2Sets = 2,
        Up3Sets = 3,
        Up4Sets = 4,
        Down = 5,
        Down2Sets = 6,
        Down3Sets = 7,
        Down4Sets = 8
    };
    static constexpr int Count = 9;
    static char const* const Names[Count];
};

// The user's generator controls; a plain record copied by value. The three
// focus fields hold the negated focus controls; widths run from 0 (every
// channel like the one before) to 1 (independent channels).
struct GeneratorSettings
{
    bool channelsUnrelated = false;
    bool channelSeedsUnrelated = false;
    // Delays count samples at 48000 Hz whatever the sample rate.
    bool fixed48kHz = false;
    int complexity = 4;
    double length = 1.0; // seconds to -60 dB
    double sampleRate = 0.0;
    int channels = 1;
    double size = 0.5;
    int seed = -1;
    double delayFocus = 0.0;
    double inputFocus = 0.0;
    double outputFocus = 0.0;
    double delayWidth = 0.0;
    double inputWidth = 0.0;
    double outputWidth = 0.0;
    double delayMin = 0.0;
    double delayMax = 1.0;
    int delayOrder = Order::Random;
    int inputOrder = Order::Random;
    int outputOrder = Order::Random;
    // Index 0 low-frequency, index 1 high-frequency dampening.
    bool dampEnabled[2] = {false, false};
    double dampFrequency[2] = {0.0, 0.0};
    double dampQ[2] = {0.0, 0.0};
    double dampGain[2] = {0.0, 0.0};
    int dampSparse[2] = {1, 1};
    double pitchShift = 12.0; // semitones

    // Field by field, every field but channels: booleans by truth, integers
    // exactly, reals within 1e-10. This is the generator's change test.
    bool EqualsForGeneration(GeneratorSettings const& other) const noexcept;
};

// One channel's generated values and the generator settings they were made
// from. Nodes take their delays and coefficients in tree order through the
// three cursors and draw further random values from seed; the generator
// (Generate) resets cursors and seed on every call, so each Initialize pass
// sees the same values. Owned by the network's host, one per channel; used on
// the thread that generates and initialises the network.
class Settings : public GeneratorSettings
{
public:
    Settings();

    MStaticList<int, 0> delays;    // samples
    MStaticList<float, 0> inputs;  // each in [-1, 1]
    MStaticList<float, 0> outputs; // each in [-1, 1]
    int delayIndex = 0;
    int inputIndex = 0;
    int outputIndex = 0;
    // ln(0.001) / max(length * sampleRate, 1): a loop of d samples decays by
    // 60 dB in length seconds with the gain exp(d * decayPerSample).
    double decayPerSample = 0.0;
    // The channel's random state; only the low 48 bits are used. Hides the
    // generator seed, which stays reachable as GeneratorSettings::seed.
    std::uint64_t seed = 0;
    Requirements requirements;

    // Fills these settings for one channel: channelKey is 1024 x the channel
    // index, previous the settings of the channel before (null for channel
    // 0, which alone counts the network's requirements). Returns false when
    // the values were already generated from equal settings for the same
    // requirements; the seed and cursors are reset either way. Bit-exact on
    // every build: a stored seed always gives the same reverb.
    bool Generate(Processor& root, GeneratorSettings const& generator, int channelKey, Settings* previous);
    // The same values for a network whose requirements are known (counted
    // for equal compile inputs, rate and channels): no node is asked, so a
    // copy of a running network's settings may be generated on another
    // thread while it plays.
    bool Generate(Requirements const& given, GeneratorSettings const& generator, int channelKey, Settings* previous);

    // The next value of the channel's random sequence, in [0, 1) and
    // [-1, 1); nodes draw in Initialize, in tree order.
    double RandomUnit() noexcept;
    double RandomSigned() noexcept;

    // One step of the 48-bit linear congruential generator on state (the
    // drand48 multiplier and increment): bits 47..16 of the new state, with
    // 0xFFFFFFFF read as 0.
    static std::uint32_t Draw(std::uint64_t& state) noexcept;
    static double UnitOf(std::uint32_t x) noexcept { return x * 2.3283064370807974e-10; }
    static double SignedOf(std::uint32_t x) noexcept { return x * 4.656612874161595e-10 - 1.0; }

    // The smallest prime at least h for h up to 10006 (2 for everything up
    // to 2); h itself above that.
    static int PrimeSnap(long long h) noexcept;

    // Coefficient orders by absolute value; differences of 1e-10 or less
    // count as equal, which keeps the earlier element first.
    struct MFloatAbsSortUp
    {
        int Compare(float const& a, float const& b) const noexcept;
    };
    struct MFloatAbsSortDown
    {
        int Compare(float const& a, float const& b) const noexcept;
    };

    // Orders list by an Order value: sorts up or down (stably) and deals the
    // sorted values into sets. Out-of-range values leave the list alone.
    // work, when given, holds the dealt copy and only grows, so a caller
    // that keeps it orders again without allocating.
    static void ApplyOrder(MStaticList<float, 0>& list, int order, MStaticList<float, 0>* work = nullptr);
    static void ApplyOrder(MStaticList<int, 0>& list, int order, MStaticList<int, 0>* work = nullptr);

private:
    bool GenerateFrom(Processor* root, Requirements const* given, GeneratorSettings const& generator, int channelKey,
                      Settings* previous);

public:
    // Working memory of Generate, kept so that regenerating a running
    // network (same counts) allocates nothing.
    MStaticList<int, 0> workPrimes;
    MStaticList<int, 0> workInts;
    MStaticList<float, 0> workFloats;
};
} // namespace MRS
