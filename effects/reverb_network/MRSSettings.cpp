/*
 * Turns generator controls into one channel's repeatable delay lengths and input and output
 * coefficients. Both Generate forms meet in GenerateFrom, which rewinds the cursors and seed,
 * settles the requirements, and stops there if the stored values still fit; otherwise it refills
 * the three lists and the decay rate. Each list is drawn from a start state passed by value, so
 * filling it leaves the seed that nodes draw from untouched. A channel given a previous one takes
 * over its requirements and may be blended with its values, so the previous channel must be
 * generated first.
 */
#include "reverb_network/MRSSettings.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "reverb_network/MPrimeTable.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
char const* const Order::Names[Order::Count] = {"Random",       "Up",   "Up (2 sets)",   "Up (3 sets)",
                                                "Up (4 sets)",  "Down", "Down (2 sets)", "Down (3 sets)",
                                                "Down (4 sets)"};

namespace
{
constexpr std::uint64_t Mask48 = (std::uint64_t(1) << 48) - 1;
// Seconds between the Unix epoch and the absolute-time epoch (2001-01-01).
constexpr long long AbsoluteEpochSeconds = 978307200;

bool SameRealValue(double a, double b) noexcept
{
    // NaN compares unequal even to itself, so settings that hold one are regenerated on every
    // call.
    return std::fabs(a - b) < 1e-10;
}

// y rounded to the nearest integer, halves to even; saturated, NaN as 0.
long long Near(double y) noexcept
{
    if (!(y == y))
        return 0;
    // The limits lie just inside the long long range, so the cast below is defined for every value
    // that gets past them.
    if (y >= 9.0e18)
        return LLONG_MAX;
    if (y <= -9.0e18)
        return LLONG_MIN;
    double const floor = std::floor(y);
    double const fraction = y - floor; // exact for every double in range
    long long n = static_cast<long long>(floor);
    // A tie moves up only from an odd floor: 2.5 stays at 2, 3.5 becomes 4, and -2.5 (floor -3)
    // becomes -2. The result does not depend on the floating-point rounding mode.
    if (fraction > 0.5 || (fraction == 0.5 && (n & 1) != 0))
        ++n;
    return n;
}

// A real index bound truncated toward zero, kept far inside int.
int TruncatedIndex(double x) noexcept
{
    if (!(x == x))
        return 0;
    // With both bounds within 1e9 of zero, the int difference high - low in GenerateDelays is at
    // most 2e9 and cannot overflow.
    return static_cast<int>(std::clamp(x, -1.0e9, 1.0e9));
}

// v raised to e with the sign of v kept.
double SignedPower(double v, double e) noexcept
{
    // pow gives NaN for a negative base with a fractional exponent, so the magnitude is raised and
    // the sign put back: -0.5 with e = 2 gives -0.25.
    return v > 0 ? std::pow(v, e) : -std::pow(-v, e);
}

// Deals the first sets * (n / sets) sorted entries into sets: set j takes
// entries j, j + sets, j + 2 sets ..., and the sets follow one another.
// work holds the sorted copy; it only grows, so a caller that keeps it
// deals again without allocating.
template <class T>
void DealIntoSets(T* data, int n, int sets, MStaticList<T, 0>& work)
{
    if (sets < 2)
        return;
    // Entries beyond sets * perSet keep their sorted place at the end. Eight values 1 .. 8 in 2
    // sets become 1 3 5 7 2 4 6 8; with seven values in 3 sets, six are dealt and the largest
    // stays last when sorted up.
    int const perSet = n / sets;
    if (perSet < 2)
        return;
    if (work.GetCount() < sets * perSet)
        work.SetCountZeroIfChanged(sets * perSet);
    T* const sorted = work.GetData();
    std::copy(data, data + sets * perSet, sorted);
    for (int j = 0; j < sets; ++j)
        for (int t = 0; t < perSet; ++t)
            data[j * perSet + t] = sorted[j + t * sets];
}

int DescendingInts(int const& a, int const& b)
{
    // Comparing instead of subtracting cannot overflow, whatever the two values are.
    return (b > a) - (b < a);
}

// Input or output coefficients (steps shared by both lists).
void GenerateCoefficients(MStaticList<float, 0>& list, MStaticList<float, 0> const* previous, std::uint32_t state,
                          double width, double focus, int order, MStaticList<float, 0>& work)
{
    int const n = list.GetCount();
    if (n <= 0)
        return;
    // Blending pairs entries by index, so a previous list of another length is ignored and this
    // one is generated as if independent.
    if (previous != nullptr && previous->GetCount() != n)
        previous = nullptr;
    if (previous != nullptr && width < 1e-10)
    {
        for (int i = 0; i < n; ++i)
            list[i] = (*previous)[i];
        return;
    }
    std::uint64_t local = state;
    // Focus 0 gives exponent 1 and leaves the draws as they are; focus 1 squares them, so 0.5
    // becomes 0.25 and values crowd towards zero.
    double const e = std::pow(2.0, focus);
    for (int i = 0; i < n; ++i)
    {
        double const v = Settings::SignedOf(Settings::Draw(local));
        double const c = SignedPower(v, e);
        list[i] = static_cast<float>(std::clamp(c, -1.0, 1.0));
    }
    // Sorting comes before the blend, so each sorted value is mixed with the previous channel's
    // value at the same position. At width 0.5, a new 0.8 over a previous 0.2 gives 0.5.
    Settings::ApplyOrder(list, order, &work);
    if (previous != nullptr && width < 0.9999999999)
        for (int i = 0; i < n; ++i)
        {
            double const before = (*previous)[i];
            list[i] = static_cast<float>((static_cast<double>(list[i]) - before) * width + before);
        }
}

// The indexes of the prime table whose primes are already among the stored
// delays, as a union-find over "next index not taken", so the uniqueness walk
// costs nearly nothing per step however many delays a network asks for.
// Index Count - 1 ends every walk.
class TakenPrimes
{
public:
    // storage only grows, so a caller that keeps it walks again without
    // allocating.
    explicit TakenPrimes(MStaticList<int, 0>& storage) : next(storage)
    {
        if (next.GetCount() < MPrimeTable::Count)
            next.SetCountZeroIfChanged(MPrimeTable::Count);
        for (int i = 0; i < MPrimeTable::Count; ++i)
            next[i] = i;
    }

    void Take(int value)
    {
        int const* const begin = MPrimeTable::Values;
        int const* const end = begin + MPrimeTable::Count;
        int const* found = std::lower_bound(begin, end, value);
        // A delay that is not in the table, such as a large rescaled one, blocks no index.
        if (found == end || *found != value)
            return;
        int const index = static_cast<int>(found - begin);
        // The last index is never marked, which is what ends every walk. Taking an index twice is
        // harmless: it may undo a shortcut made by FirstFree, but index + 1 still leads to the
        // same free entry.
        if (index < MPrimeTable::Count - 1)
            next[index] = index + 1;
    }

    // The first index from start on whose prime is not taken; the last
    // index when every one up to it is.
    int FirstFree(int start)
    {
        int root = start;
        while (next[root] != root)
            root = next[root];
        // Points every index passed on the way straight at the root, so later walks are short.
        // With 3 and 4 taken, a start at 3 returns 5 and leaves next[3] at 5.
        while (next[start] != root)
        {
            int const following = next[start];
            next[start] = root;
            start = following;
        }
        return root;
    }

private:
    MStaticList<int, 0>& next;
};

void GenerateDelays(Settings& s, GeneratorSettings const& g, Settings const* previous, std::uint32_t state)
{
    int const n = s.delays.GetCount();
    if (n <= 0)
        return;
    if (previous != nullptr && previous->delays.GetCount() != n)
        previous = nullptr;
    double const w = g.delayWidth * g.delayWidth;
    double const e = std::pow(2.0, g.delayFocus);
    std::uint64_t local = state;
    // Here each delay is the previous channel's times a factor between 2^-w and 2^w; range, focus,
    // size and order act only through that channel. With delayWidth 0.5, w is 0.25, and a draw of
    // -1 turns 1000 into 841, which snaps to 853.
    if (previous != nullptr && w < 0.9999999999 && !g.channelsUnrelated)
    {
        for (int i = 0; i < n; ++i)
        {
            double const v = Settings::SignedOf(Settings::Draw(local));
            s.delays[i] = Settings::PrimeSnap(Near(std::pow(2.0, w * v) * previous->delays[i]));
        }
        return;
    }
    double scale = g.fixed48kHz ? 1.0 : g.sampleRate * 2.0833333333333333e-05;
    // Size 0.475 is the neutral setting. At 96000 Hz and size 0.5 the scale is 2 * 1.05 = 2.1, so
    // the prime 101 becomes 212 and snaps to 223.
    scale *= 2.0 * g.size + 0.05;
    bool const rescale = !(std::fabs(scale - 1.0) < 1e-10);
    int const low = TruncatedIndex(g.delayMin * MPrimeTable::BelowTenThousand);
    int const high = TruncatedIndex(g.delayMax * MPrimeTable::BelowTenThousand);
    int const last = MPrimeTable::Count - 1;
    TakenPrimes taken(s.workPrimes);
    for (int i = 0; i < n; ++i)
    {
        double const u = Settings::UnitOf(Settings::Draw(local));
        // Out-of-range delayMin or delayMax (never from the reverb module's
        // controls) must still index inside the table.
        long long index = low + Near(std::pow(u, e) * (high - low));
        index = std::clamp<long long>(index, 0, last);
        int f = static_cast<int>(index);
        // Without rescaling this keeps the delays distinct, except that the last table entry may
        // repeat once a walk reaches it.
        if (i > 0 && f <= last - 1)
            f = taken.FirstFree(f);
        int const q = MPrimeTable::Values[f];
        s.delays[i] = rescale ? Settings::PrimeSnap(Near(q * scale)) : q;
        taken.Take(s.delays[i]);
    }
    Settings::ApplyOrder(s.delays, g.delayOrder, &s.workInts);
    // Only reached with a previous channel when channelsUnrelated is set, as the branch above has
    // returned otherwise. With w = 0.25, a new 1009 over a previous 503 gives 629.5, rounded to
    // 630 and snapped to 631.
    if (previous != nullptr && w < 0.9999999999)
        for (int i = 0; i < n; ++i)
        {
            double const before = previous->delays[i];
            s.delays[i] = Settings::PrimeSnap(Near((s.delays[i] - before) * w + before));
        }
}
} // namespace

bool GeneratorSettings::EqualsForGeneration(GeneratorSettings const& o) const noexcept
{
    bool same = channelsUnrelated == o.channelsUnrelated && channelSeedsUnrelated == o.channelSeedsUnrelated &&
                fixed48kHz == o.fixed48kHz && complexity == o.complexity && SameRealValue(length, o.length) &&
                SameRealValue(sampleRate, o.sampleRate) && SameRealValue(size, o.size) && seed == o.seed &&
                SameRealValue(delayFocus, o.delayFocus) && SameRealValue(inputFocus, o.inputFocus) &&
                SameRealValue(outputFocus, o.outputFocus) && SameRealValue(delayWidth, o.delayWidth) &&
                SameRealValue(inputWidth, o.inputWidth) && SameRealValue(outputWidth, o.outputWidth) &&
                SameRealValue(delayMin, o.delayMin) && SameRealValue(delayMax, o.delayMax) &&
                delayOrder == o.delayOrder && inputOrder == o.inputOrder && outputOrder == o.outputOrder &&
                SameRealValue(pitchShift, o.pitchShift);
    for (int k = 0; k < 2 && same; ++k)
        same = dampEnabled[k] == o.dampEnabled[k] && SameRealValue(dampFrequency[k], o.dampFrequency[k]) &&
               SameRealValue(dampQ[k], o.dampQ[k]) && SameRealValue(dampGain[k], o.dampGain[k]) &&
               dampSparse[k] == o.dampSparse[k];
    return same;
}

Settings::Settings()
{
    auto const now = std::chrono::system_clock::now().time_since_epoch();
    long long const milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count() - AbsoluteEpochSeconds * 1000;
    // Keeps the low 32 bits of the clock. This start value only serves draws made before the first
    // Generate, which replaces it.
    seed = static_cast<std::uint32_t>(milliseconds);
}

std::uint32_t Settings::Draw(std::uint64_t& state) noexcept
{
    // Unsigned overflow drops only bits above 63, so the low 48 bits kept by the mask are exact.
    state = (state * 0x5DEECE66Dull + 11) & Mask48;
    std::uint32_t const x = static_cast<std::uint32_t>(state >> 16);
    // UnitOf would map 0xFFFFFFFF to 1.0, and SignedOf to 1.0 as well; reading it as 0 keeps both
    // ranges half open.
    return x == 0xFFFFFFFFu ? 0 : x;
}

double Settings::RandomUnit() noexcept
{
    return UnitOf(Draw(seed));
}

double Settings::RandomSigned() noexcept
{
    return SignedOf(Draw(seed));
}

int Settings::PrimeSnap(long long h) noexcept
{
    if (h > 10006)
        return h > INT_MAX ? INT_MAX : static_cast<int>(h);
    // Entries 0 .. 1229 run from 2 to 10007, the smallest prime at least
    // every h up to 10006.
    int const* const begin = MPrimeTable::Values;
    int const* const end = begin + MPrimeTable::BelowTenThousand + 1;
    // Raising h to at least 2 also keeps large negative values out of the int cast. The search
    // always finds an entry: 8 gives 11, and 10006 gives 10007.
    return *std::lower_bound(begin, end, h < 2 ? 2 : static_cast<int>(h));
}

int Settings::MFloatAbsSortUp::Compare(float const& a, float const& b) const noexcept
{
    double const d = std::fabs(static_cast<double>(a)) - std::fabs(static_cast<double>(b));
    return d > 1e-10 ? 1 : (d < -1e-10 ? -1 : 0);
}

int Settings::MFloatAbsSortDown::Compare(float const& a, float const& b) const noexcept
{
    double const d = std::fabs(static_cast<double>(b)) - std::fabs(static_cast<double>(a));
    return d > 1e-10 ? 1 : (d < -1e-10 ? -1 : 0);
}

void Settings::ApplyOrder(MStaticList<float, 0>& list, int order, MStaticList<float, 0>* work)
{
    if (order < Order::Up || order > Order::Down4Sets)
        return;
    if (order <= Order::Up4Sets)
        list.MergeSort(MFloatAbsSortUp{});
    else
        list.MergeSort(MFloatAbsSortDown{});
    MStaticList<float, 0> local;
    // Relies on the numbering in Order: 1 .. 4 are the set counts themselves, and 5 .. 8 less 4
    // give the same counts for the descending orders. One set is left as sorted.
    DealIntoSets(list.GetData(), list.GetCount(), order <= Order::Up4Sets ? order : order - 4,
                 work != nullptr ? *work : local);
}

void Settings::ApplyOrder(MStaticList<int, 0>& list, int order, MStaticList<int, 0>* work)
{
    if (order < Order::Up || order > Order::Down4Sets)
        return;
    if (order <= Order::Up4Sets)
        list.MergeSort();
    else
        list.MergeSort(MStaticList<int, 0>::ComparatorUserFunction{&DescendingInts});
    MStaticList<int, 0> local;
    DealIntoSets(list.GetData(), list.GetCount(), order <= Order::Up4Sets ? order : order - 4,
                 work != nullptr ? *work : local);
}

bool Settings::Generate(Processor& root, GeneratorSettings const& g, int channelKey, Settings* previous)
{
    return GenerateFrom(&root, nullptr, g, channelKey, previous);
}

bool Settings::Generate(Requirements const& given, GeneratorSettings const& g, int channelKey, Settings* previous)
{
    return GenerateFrom(nullptr, &given, g, channelKey, previous);
}

bool Settings::GenerateFrom(Processor* root, Requirements const* given, GeneratorSettings const& g, int channelKey,
                            Settings* previous)
{
    delayIndex = 0;
    inputIndex = 0;
    outputIndex = 0;
    std::uint32_t const key = static_cast<std::uint32_t>(channelKey);
    std::uint32_t const generatorSeed = static_cast<std::uint32_t>(g.seed);
    // channelSeedsUnrelated affects only this seed for the nodes' own draws. The three lists below
    // mix in the channel key regardless of it.
    seed = (g.channelSeedsUnrelated ? key : 0u) ^ generatorSeed ^ 0x0AAAAAAAu;

    // The previous channel's counts win over both other sources. Without previous and given, root
    // must not be null.
    if (previous != nullptr)
        requirements = previous->requirements;
    else if (given != nullptr)
        requirements = *given;
    else
    {
        requirements = Requirements();
        root->UpdateRequirements(g, requirements);
    }
    // A node can only add to the counts; a negative one would be a fault of
    // the node, and no list is made from it.
    int const inputCount = std::max(requirements.inputCount, 0);
    int const outputCount = std::max(requirements.outputCount, 0);
    int const delayCount = std::max(requirements.delayCount, 0);

    // Must run before g is copied in, since it compares the settings of the last generation with
    // the new ones. It looks at neither channelKey nor previous, so each object has to stay with
    // its channel.
    if (EqualsForGeneration(g) && delays.GetCount() == delayCount && inputs.GetCount() == inputCount &&
        outputs.GetCount() == outputCount)
        return false;

    // Assigns only the base part: the lists, the cursors and the 64-bit seed set above are kept.
    static_cast<GeneratorSettings&>(*this) = g;
    // The generating functions take their number of values from the list lengths, so all three are
    // sized first.
    delays.SetCountZeroIfChanged(delayCount);
    inputs.SetCountZeroIfChanged(inputCount);
    outputs.SetCountZeroIfChanged(outputCount);

    GenerateCoefficients(inputs, previous != nullptr ? &previous->inputs : nullptr, generatorSeed ^ key ^ 0x07777777u,
                         g.inputWidth, g.inputFocus, g.inputOrder, workFloats);
    GenerateCoefficients(outputs, previous != nullptr ? &previous->outputs : nullptr, generatorSeed ^ key ^ 0x03333333u,
                         g.outputWidth, g.outputFocus, g.outputOrder, workFloats);
    GenerateDelays(*this, g, previous, key ^ generatorSeed);

    // For 1 second at 48000 Hz this is about -0.000144 per sample, which adds up to ln(0.001) over
    // 48000 samples. The lower bound of 1 avoids dividing by zero while sampleRate or length is 0.
    decayPerSample = Db60 / std::max(g.sampleRate * g.length, 1.0);
    return true;
}
} // namespace MRS
