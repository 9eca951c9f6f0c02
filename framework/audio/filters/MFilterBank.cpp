/*
 * Turns one equalizer band into a chain of second-order sections and runs audio through that chain
 * while the band's gain moves from sample to sample. A set-up call makes room, empties the chain
 * and appends sections, each with a weight that sets its share of the band's gain.
 * ProcessSamplesDynamic first fits the channel states to the section count, then sends the whole
 * block through one section after another. Sections with gain are redesigned for every sample, the
 * others go through a block kernel. The redesign writes into the bank's own sections, so
 * processing changes the bank as well as the states.
 */
#include "filters/MFilterBank.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "common/MComplex.h"
#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "kernels/MFilterRunners.h"

namespace
{
constexpr double BankTwoPi = 6.283185307179586;
constexpr double Butterworth2Q = 0.7071067811865476;

// Both tables are indexed by MFilterBankType, so a new type needs an entry in each at its own
// position. An entry left out at the end would read as false here and as a largest Q of 0 below.
constexpr bool HasGainTable[MFilterBankType::Count] = {true,  true,  true, true, true,  true,  true,  true,  false,
                                                       false, false, true, true, false, false, false, false, false};
constexpr double MaxQTable[MFilterBankType::Count] = {10, 10, 10,  10,  10,  10,  1,   1,   10,
                                                      10, 10, 2.5, 2.5, 1.2, 1.2, 1.2, 1.2, 1.2};

// The record index of an order given as a real number: the nearest whole
// number, kept inside the table (not-a-number reads as 0).
int NearestOrderIndex(double order)
{
    // Written as a negated comparison so that not-a-number leaves here too, before lround could
    // see it.
    if (!(order > 0.0))
        return 0;
    // Huge and infinite orders also leave before the rounding, which could not represent them.
    // Halves round up: 2.5 gives 3, while 0.4 gives 0 and 8.6 gives 9.
    if (order >= MFilterBank::MaxOrderIndex)
        return MFilterBank::MaxOrderIndex;
    return static_cast<int>(std::lround(order));
}

// InitializeFilters passes n - 1 with n from 1 to 10, which is already in range; the clamp matters
// for direct calls of the two methods that read the Butterworth table.
int ClampOrderIndex(int index)
{
    return std::clamp(index, 0, MFilterBank::MaxOrderIndex);
}

double Squared(double v)
{
    return v * v;
}

// The runners' output bound; a not-a-number output becomes the upper bound.
inline double BankClamp(double y)
{
    // Not-a-number fails this test and the next one, so it never enters the output memories. A bad
    // input sample still sits in x1 and then x2, so with finite coefficients it disturbs two more
    // samples and is gone after that.
    if (std::fabs(y) <= MFilterRunnerLimit) [[likely]]
        return y;
    return y < -MFilterRunnerLimit ? -MFilterRunnerLimit : MFilterRunnerLimit;
}

// Memories far below anything audible are kept as exact zeros between
// blocks, so silence never leaves subnormal numbers in the recursion.
inline double BankSettle(double v)
{
    return std::fabs(v) < 1e-30 ? 0.0 : v;
}

// The values arrive by copy, so a caller may pass a state's own fields to have them settled in
// place. The order is output, input, output, input, all of type double, so a swapped pair would
// compile and mix up the memories.
inline void BankWriteBack(MFilterState& s, double y1, double x1, double y2, double x2)
{
    s.y1 = BankSettle(y1);
    s.x1 = BankSettle(x1);
    s.y2 = BankSettle(y2);
    s.x2 = BankSettle(x2);
}

// The value a section feeds back: its output, or with saturation the output
// pulled towards the soft curve by amount.
template <bool Saturate>
inline double Held(double y, double amount)
{
    // A linear blend: amount 0 gives y, amount 1 gives the curve's value, and 0.25 gives three
    // quarters of y plus one quarter of the curve. The choice falls at compile time, so the linear
    // loops never evaluate the curve.
    if constexpr (Saturate)
        return y + amount * (MFilterSaturationCurve(y) - y);
    else
        return y;
}

// One gain-carrying section over the block, redesigned for every sample.
template <bool Saturate>
void RunGainMono(MFilter& f, MFilterState& s, const float* in, float* out, int n, const float* multipliers,
                 double amount)
{
    // The memories live in locals during the block and reach the state only through BankWriteBack
    // at the end. After the loop f holds the design of the block's last sample.
    double y1 = s.y1, x1 = s.x1, y2 = s.y2, x2 = s.x2;
    for (int i = 0; i < n; ++i)
    {
        f.InitializeWithMultiplier(multipliers[i]);
        const double x = in[i];
        // The feedback terms are added, so f1 and f2 are the denominator coefficients with their
        // signs turned. MagnitudeDb and the H - 1 step in InitializeDifference rely on the same
        // convention.
        const double y = BankClamp(f.b0 * x + f.b1 * x1 + f.b2 * x2 + f.f1 * y1 + f.f2 * y2);
        out[i] = static_cast<float>(y);
        x2 = x1;
        x1 = x;
        // The older value has to move before y1 is overwritten. Saturation is applied once, when a
        // value enters y1, and the pulled value then moves on to y2 unchanged.
        y2 = y1;
        y1 = Held<Saturate>(y, amount);
    }
    BankWriteBack(s, y1, x1, y2, x2);
}

// Both channels share one pass, so each sample's design is paid for once; two mono runs would
// redesign the section twice from the same multipliers.
template <bool Saturate>
void RunGainStereo(MFilter& f, MFilterState& sa, MFilterState& sb, const float* inA, const float* inB, float* outA,
                   float* outB, int n, const float* multipliers, double amount)
{
    double ay1 = sa.y1, ax1 = sa.x1, ay2 = sa.y2, ax2 = sa.x2;
    double by1 = sb.y1, bx1 = sb.x1, by2 = sb.y2, bx2 = sb.x2;
    for (int i = 0; i < n; ++i)
    {
        f.InitializeWithMultiplier(multipliers[i]);
        const double b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.f1, a2 = f.f2;
        const double xa = inA[i];
        const double xb = inB[i];
        const double ya = BankClamp(b0 * xa + b1 * ax1 + b2 * ax2 + a1 * ay1 + a2 * ay2);
        const double yb = BankClamp(b0 * xb + b1 * bx1 + b2 * bx2 + a1 * by1 + a2 * by2);
        outA[i] = static_cast<float>(ya);
        outB[i] = static_cast<float>(yb);
        ax2 = ax1;
        ax1 = xa;
        ay2 = ay1;
        ay1 = Held<Saturate>(ya, amount);
        bx2 = bx1;
        bx1 = xb;
        by2 = by1;
        by1 = Held<Saturate>(yb, amount);
    }
    BankWriteBack(sa, ay1, ax1, ay2, ax2);
    BankWriteBack(sb, by1, bx1, by2, bx2);
}

// The form for three or more channels: one design per sample, then every channel's sum with it. It
// works directly on the memories in the states instead of on locals.
template <bool Saturate>
void RunGainChannels(MFilter& f, MFilterBank::State* states, int section, float** in, float** out, int n, int channels,
                     const float* multipliers, double amount)
{
    for (int i = 0; i < n; ++i)
    {
        f.InitializeWithMultiplier(multipliers[i]);
        const double b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.f1, a2 = f.f2;
        for (int c = 0; c < channels; ++c)
        {
            MFilterState& s = states[c].filters[section];
            const double x = in[c][i];
            const double y = BankClamp(b0 * x + b1 * s.x1 + b2 * s.x2 + a1 * s.y1 + a2 * s.y2);
            out[c][i] = static_cast<float>(y);
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = Held<Saturate>(y, amount);
        }
    }
    // The memories are already in place here; this pass only turns tiny values into zeros, as the
    // other two loops do on writing back.
    for (int c = 0; c < channels; ++c)
    {
        MFilterState& s = states[c].filters[section];
        BankWriteBack(s, s.y1, s.x1, s.y2, s.x2);
    }
}

// Expects at least one channel, which ProcessSamplesDynamic ensures by returning early. The three
// loops compute the same recursion, so a change to one belongs in all of them.
template <bool Saturate>
void RunGainSection(MFilter& f, MFilterBank::State* states, int section, float** in, float** out, int n, int channels,
                    const float* multipliers, double amount)
{
    if (channels == 1)
        RunGainMono<Saturate>(f, states[0].filters[section], in[0], out[0], n, multipliers, amount);
    else if (channels == 2)
        RunGainStereo<Saturate>(f, states[0].filters[section], states[1].filters[section], in[0], in[1], out[0], out[1],
                                n, multipliers, amount);
    else
        RunGainChannels<Saturate>(f, states, section, in, out, n, channels, multipliers, amount);
}
} // namespace

// Answers for a whole band. The set-up and the block loop ask MFilterType::HasGain about single
// sections instead, and the two numberings must not be mixed.
bool MFilterBankType::HasGain(int type)
{
    return type >= 0 && type < Count && HasGainTable[type];
}

double MFilterBankType::GetMaxQForMFA(int type)
{
    return type >= 0 && type < Count ? MaxQTable[type] : 1.0;
}

// The members start from their default values, so the assignment sees an empty bank and gives it
// the other bank's room as well as its sections.
MFilterBank::MFilterBank(const MFilterBank& other)
{
    *this = other;
}

MFilterBank& MFilterBank::operator=(const MFilterBank& other)
{
    if (this == &other)
        return *this;
    // Room like the other bank's, so a copy sets up as freely as its origin.
    const int room = other.filters.GetCount();
    if (filters.GetCount() < room)
    {
        if (filters.GetCapacity() < room)
            filters.AllocateSpecific(room);
        while (filters.GetCount() < room)
            filters.Add(MFilter());
        // Sections and weights share one index, so the two lists are kept equally long. The resize
        // stands before the copy loop, because it may clear weights.
        weights.SetCountZeroIfChanged(filters.GetCount());
    }
    // Entries past count are leftovers of earlier set-ups that nothing reads, so they stay behind.
    for (int k = 0; k < other.count; ++k)
    {
        filters[k] = other.filters[k];
        weights[k] = other.weights[k];
    }
    type = other.type;
    count = other.count;
    return *this;
}

void MFilterBank::Reserve()
{
    // Once the room is there this returns at once, which is why both set-ups can call it every
    // time.
    if (filters.GetCount() >= MaxSections)
        return;
    if (filters.GetCapacity() < MaxSections)
        filters.AllocateSpecific(MaxSections);
    while (filters.GetCount() < MaxSections)
        filters.Add(MFilter());
    weights.SetCountZeroIfChanged(filters.GetCount());
}

// Leaves state.count alone. A fresh state has count 0, so the first bank with sections still finds
// a mismatch in InitializeState and clears the memories.
void MFilterBank::PrepareState(State& state)
{
    if (state.filters.GetCount() < MaxSections)
        state.filters.SetCountZeroIfChanged(MaxSections);
}

int MFilterBank::Append()
{
    // After Reserve this branch is not taken for the first 38 sections, so appending then only
    // raises count and reuses old entries.
    if (count >= filters.GetCount())
    {
        filters.Add(MFilter());
        weights.SetCountZeroIfChanged(filters.GetCount());
    }
    return count++;
}

void MFilterBank::InitializeResonant(MFilterType::Enum filterType, double gain, double frequency, double sampleRate,
                                     double q, double weight)
{
    const int k = Append();
    // The gain shapes only this fixed design. The dynamic loop redesigns from the weight and the
    // gain curve, so a caller has to keep gain and weight in step.
    filters[k].Initialize(filterType, gain, frequency, sampleRate, q);
    weights[k] = weight;
}

void MFilterBank::InitializeResonantWithOrder(MFilterType::Enum filterType, double gain, double frequency,
                                              double sampleRate, double q, int orderIndex, double weight)
{
    const MHigherOrderFilterDefinition& record = MHigherOrderFilterDefinitions[ClampOrderIndex(orderIndex)];
    // Only the first section's Q follows the caller: with q = 2 it gets twice the table's value,
    // while the others keep theirs. Every section gets the full gain, unlike in
    // InitializeFiltersNoGain.
    for (int j = 0; j < record.count; ++j)
        InitializeResonant(filterType, gain, frequency, sampleRate, j == 0 ? q * record.q[0] : record.q[j],
                           j == 0 ? weight : 0.0);
}

void MFilterBank::InitializeFiltersNoGain(MFilterType::Enum filterType, double gain, double frequency,
                                          double sampleRate, int orderIndex, double weight)
{
    const MHigherOrderFilterDefinition& record = MHigherOrderFilterDefinitions[ClampOrderIndex(orderIndex)];
    const int m = record.count;
    const bool hasGain = MFilterType::HasGain(filterType);
    for (int j = 0; j < m; ++j)
    {
        // Gains in dB add up along a chain, so 12 dB over three sections is 4 dB each. The first
        // then carries a third of the weight and the other two carry 0, which makes them reuse its
        // multipliers.
        const double sectionGain = hasGain ? gain / m : 0.0;
        const double sectionWeight = hasGain && j == 0 ? weight / m : 0.0;
        InitializeResonant(filterType, sectionGain, frequency, sampleRate, record.q[j], sectionWeight);
    }
}

void MFilterBank::InitializeFilters(MFilterType::Enum filterType, double gain, double frequency, double sampleRate,
                                    double order, double weight)
{
    // The table ends at record 9, which every order from 10 to 11 uses.
    if (!(order >= 0.0))
        order = 0.0;
    else if (order > MaxOrder)
        order = MaxOrder;
    // The whole part picks the record and the fraction f the blend. Order 0.5 builds one section
    // with Q of about 0.544, and order 3 uses record 2 alone.
    const int n = static_cast<int>(order);
    const double f = order - n;
    if (n < 1)
        InitializeResonant(filterType, gain, frequency, sampleRate, 0.38 + 0.32710678118654757 * f, weight);
    else if (n <= 9 && MFilterType::HasGain(filterType) && std::fabs(order - std::round(order)) > 1e-5)
    {
        // Order 2.25 with 6 dB puts 4.5 dB and three quarters of the weight on record 1, and 1.5
        // dB and one quarter on record 2, so the total stays at 6 dB. Types without gain have
        // nothing to split and drop the fraction: 2.7 runs as 2.
        InitializeFiltersNoGain(filterType, gain * (1.0 - f), frequency, sampleRate, n - 1, weight * (1.0 - f));
        InitializeFiltersNoGain(filterType, gain * f, frequency, sampleRate, n, weight * f);
    }
    else
        InitializeFiltersNoGain(filterType, gain, frequency, sampleRate, n - 1, weight);
}

void MFilterBank::InitializeHarmonics(MFilterType::Enum filterType, double sectionGain, double weight,
                                      double startFrequency, double sampleRate, int n)
{
    // Unlike the appending methods this one starts over, which lets the two slope set-ups build a
    // trial chain, measure it and call again.
    count = 0;
    n = std::min(n, MaxHarmonics);
    double frequency = startFrequency;
    for (int i = 0; i < n; ++i)
    {
        InitializeResonant(filterType, sectionGain, frequency, sampleRate, Butterworth2Q, i == 0 ? weight : 0.0);
        // The test follows the append, so the first section is built whatever its frequency is,
        // and no later one starts at or above half the sample rate.
        frequency *= 2.0;
        if (frequency >= sampleRate / 2.0)
            break;
    }
}

double MFilterBank::MagnitudeDb(double frequency, double sampleRate) const
{
    // Evaluates each section at z = e^(jw) and multiplies the results, since the sections run one
    // after another. The denominator subtracts f1 and f2 because the recursion adds them. An empty
    // chain gives 1, that is 0 dB.
    const double w = BankTwoPi * frequency / sampleRate;
    const MComplexT<double> z1(std::cos(w), -std::sin(w));
    const MComplexT<double> z2 = z1 * z1;
    MComplexT<double> product(1.0, 0.0);
    for (int k = 0; k < count; ++k)
    {
        const MFilter& f = filters[k];
        const MComplexT<double> numerator(f.b0 + f.b1 * z1.re + f.b2 * z2.re, f.b1 * z1.im + f.b2 * z2.im);
        const MComplexT<double> denominator(1.0 - f.f1 * z1.re - f.f2 * z2.re, -f.f1 * z1.im - f.f2 * z2.im);
        product *= numerator / denominator;
    }
    return 20.0 * std::log10(std::hypot(product.re, product.im));
}

void MFilterBank::InitializeLowSlope(double gain, double frequency, double sampleRate)
{
    // Below 10 sqrt(2) Hz the octave count of the shelves' spread would be
    // zero or negative; the equalizer's range starts at 20 Hz.
    if (!(frequency >= 20.0))
        frequency = 20.0;
    int n = 1;
    double s = frequency;
    // Halves down to the lowest shelf: 80 Hz passes 40 and 20 and stops at 10, so n = 4 and s =
    // 10. InitializeHarmonics then climbs back from s and ends on the band's frequency.
    while (s > 10.0 && n < MaxHarmonics)
    {
        s /= 2.0;
        ++n;
    }
    // One over the number of octaves between 10 sqrt(2) Hz and the frequency. For 80 Hz that is 1
    // / 2.5 = 0.4, so each of the four shelves takes 0.4 of the gain; at 20 Hz it is 1 / 0.5 = 2.
    const double k = 1.0 / (std::log2(frequency) - 3.8219280948873626);
    InitializeHarmonics(MFilterType::LowShelf, k * gain, k, s, sampleRate, n);
    if (frequency < 40.0)
    {
        const double m = MagnitudeDb(20.0, sampleRate);
        // With a gain of 0 the trial chain measures about 0 dB, and the division below would have
        // no meaning, so the trial chain stays.
        if (std::fabs(m) >= 1e-10)
        {
            // Scales the trial share k by wanted over measured gain at 20 Hz. Section gain and
            // weight both use r, so the fixed design and the dynamic one agree.
            const double r = k * gain / m;
            InitializeHarmonics(MFilterType::LowShelf, gain * r, r, s, sampleRate, n);
        }
    }
}

void MFilterBank::InitializeHighSlope(double gain, double frequency, double sampleRate)
{
    const double limit = std::min(sampleRate / 2.0, 44000.0);
    int n = 1;
    // Counts the octaves that fit below the limit. At 48 kHz, 1000 Hz gives n = 5 with shelves at
    // 1, 2, 4, 8 and 16 kHz, and 12 kHz gives n = 1 because its octave is not below 24 kHz.
    while (n < MaxHarmonics && frequency * std::ldexp(1.0, n) < limit)
        ++n;
    if (n == 1)
    {
        // With no room for a second shelf, one takes the whole gain. It is appended, so it relies
        // on Initialize having set count to 0.
        InitializeResonant(MFilterType::HighShelf, gain, frequency, sampleRate, Butterworth2Q, 1.0);
        return;
    }
    // The constant is log2 of 20000 sqrt(2), so this mirrors the low slope: one over the octaves
    // from the frequency up to about 28.3 kHz. Here n > 1 keeps the frequency below 22 kHz, so the
    // divisor stays positive.
    const double k = 1.0 / (14.787712379549449 - std::log2(frequency));
    InitializeHarmonics(MFilterType::HighShelf, k * gain, k, frequency, sampleRate, n);
    if (frequency > 10000.0)
    {
        // The same correction as in the low slope, measured at 20 kHz.
        const double m = MagnitudeDb(20000.0, sampleRate);
        if (std::fabs(m) >= 1e-10)
        {
            const double r = k * gain / m;
            InitializeHarmonics(MFilterType::HighShelf, gain * r, r, frequency, sampleRate, n);
        }
    }
}

void MFilterBank::Initialize(int bankType, double gain, double frequency, double sampleRate, double q,
                             double widthRatio, double order)
{
    Reserve();
    // The cases below append, so without this a re-tuned band would grow behind its old sections.
    // An unknown type leaves the chain empty, and the audio then passes unchanged.
    count = 0;
    type = bankType;
    const double x = widthRatio;
    const double nyquistBelow = sampleRate / 2.0 - 1.0;
    // Narrow widths give steep edges: a ratio of 0 gives order 10, 0.5 gives 2.5 and 1 gives 0.
    const double widthOrder = 10.0 * Squared(1.0 - x);
    switch (bankType)
    {
    case MFilterBankType::Peak:
        InitializeResonant(MFilterType::Peak, gain, frequency, sampleRate, q, 1.0);
        break;
    case MFilterBankType::PeakAnalog:
        InitializeResonant(MFilterType::PeakAnalog, gain, frequency, sampleRate, q, 1.0);
        break;
    case MFilterBankType::BandShelfHO:
    case MFilterBankType::BandShelfOrderHO:
    {
        // The square root lowers the order quickly at small widths: a ratio of 0 gives 10, 0.25
        // gives 4.225 and 1 gives 0.9.
        const double shelfOrder =
            bankType == MFilterBankType::BandShelfHO ? 10.0 * Squared(1.0 - 0.7 * std::sqrt(x)) : order;
        // The edges lie at frequency / m and frequency * m. The 0.1 keeps them apart at width 0,
        // where 1000 Hz gives about 909 and 1100 Hz.
        const double m = std::pow(8.0, x) + 0.1;
        InitializeFilters(MFilterType::HighShelf, gain, std::min(frequency / m, nyquistBelow), sampleRate, shelfOrder,
                          1.0);
        // The second shelf takes back above the upper edge what the first one added, so the gain
        // remains only between the edges. Its weight is negative so that the two still cancel when
        // the gain moves.
        InitializeFilters(MFilterType::HighShelf, -gain, std::min(frequency * m, nyquistBelow), sampleRate, shelfOrder,
                          -1.0);
        break;
    }
    case MFilterBankType::LowShelfHO:
        InitializeFilters(MFilterType::LowShelf, gain, frequency, sampleRate, widthOrder, 1.0);
        break;
    case MFilterBankType::HighShelfHO:
        InitializeFilters(MFilterType::HighShelf, gain, frequency, sampleRate, widthOrder, 1.0);
        break;
    case MFilterBankType::LowSlope:
        InitializeLowSlope(gain, frequency, sampleRate);
        break;
    case MFilterBankType::HighSlope:
        InitializeHighSlope(gain, frequency, sampleRate);
        break;
    case MFilterBankType::LowPassHO:
        InitializeFilters(MFilterType::LowPass, 0.0, frequency, sampleRate, widthOrder, 1.0);
        break;
    case MFilterBankType::HighPassHO:
        InitializeFilters(MFilterType::HighPass, 0.0, frequency, sampleRate, widthOrder, 1.0);
        break;
    case MFilterBankType::BandPassHO:
    {
        // With a ratio of 0.5, m is about 2.93, so a band at 1000 Hz passes from about 341 to 2928
        // Hz.
        const double m = std::pow(8.0, x) + 0.1;
        InitializeFilters(MFilterType::HighPass, 0.0, std::min(frequency / m, nyquistBelow), sampleRate, order, 1.0);
        InitializeFilters(MFilterType::LowPass, 0.0, std::min(frequency * m, nyquistBelow), sampleRate, order, 1.0);
        break;
    }
    case MFilterBankType::LowShelf:
        InitializeResonant(MFilterType::LowShelf, gain, frequency, sampleRate, q, 1.0);
        break;
    case MFilterBankType::HighShelf:
        InitializeResonant(MFilterType::HighShelf, gain, frequency, sampleRate, q, 1.0);
        break;
    case MFilterBankType::LowPass:
        InitializeResonantWithOrder(MFilterType::LowPass, gain, frequency, sampleRate, q, NearestOrderIndex(order),
                                    1.0);
        break;
    case MFilterBankType::HighPass:
        InitializeResonantWithOrder(MFilterType::HighPass, gain, frequency, sampleRate, q, NearestOrderIndex(order),
                                    1.0);
        break;
    case MFilterBankType::BandPass:
        InitializeResonant(MFilterType::BandPass, gain, frequency, sampleRate, q, 1.0);
        break;
    case MFilterBankType::Notch:
        InitializeResonant(MFilterType::Notch, gain, frequency, sampleRate, q, 1.0);
        break;
    case MFilterBankType::AllPass:
        InitializeResonantWithOrder(MFilterType::AllPass, gain, frequency, sampleRate, q, NearestOrderIndex(order),
                                    1.0);
        break;
    default:
        break;
    }
    // Changes only the weight used at run time; the coefficients already designed for that section
    // stay as they are.
    if (count > 0 && weights[0] < 0.0)
        weights[0] = 1.0;
}

void MFilterBank::InitializeDifference(int bankType, double gain, double frequency, double sampleRate, double q,
                                       double widthRatio, double order, bool complement)
{
    Reserve();
    count = 0;
    type = bankType;
    const double x = widthRatio;
    const double nyquistBelow = sampleRate / 2.0 - 1.0;
    const double amplitude = std::pow(10.0, gain / 20.0);
    // The first section's numerator carries the band's gain.
    const auto scaleFirst = [&]
    {
        // The sections multiply, so scaling one numerator scales the whole chain; an empty chain
        // has nothing to scale.
        if (count < 1)
            return;
        MFilter& f = filters[0];
        f.b0 *= amplitude;
        f.b1 *= amplitude;
        f.b2 *= amplitude;
    };
    switch (bankType)
    {
    case MFilterBankType::Peak:
    case MFilterBankType::PeakAnalog:
    case MFilterBankType::LowShelf:
    case MFilterBankType::HighShelf:
    {
        // H reaches amplitude + 1 at full gain, so H - 1 leaves just the band's amplitude there.
        // For 6 dB, amplitude is about 1.995 and the section is built at about 9.53 dB. At 0 dB it
        // still gets 6.02 dB, so the band stays audible.
        const double boosted = std::fabs(gain) < 1e-10 ? 6.02059991327 : 20.0 * std::log10(amplitude + 1.0);
        const MFilterType::Enum filterType = bankType == MFilterBankType::Peak         ? MFilterType::Peak
                                             : bankType == MFilterBankType::PeakAnalog ? MFilterType::PeakAnalog
                                             : bankType == MFilterBankType::LowShelf   ? MFilterType::LowShelf
                                                                                       : MFilterType::HighShelf;
        InitializeResonant(filterType, boosted, frequency, sampleRate, q, 1.0);
        // H - 1 of the recursion y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2.
        MFilter& f = filters[0];
        // Subtracting 1 means taking the denominator 1 - f1 z^-1 - f2 z^-2 from the numerator,
        // which is why f1 and f2 are added here. The feedback side stays as designed.
        f.b0 -= 1.0;
        f.b1 += f.f1;
        f.b2 += f.f2;
        break;
    }
    case MFilterBankType::BandShelfHO:
    case MFilterBankType::BandShelfOrderHO:
    {
        const double passOrder = bankType == MFilterBankType::BandShelfHO ? 10.0 * Squared(1.0 - x) : order;
        const double m = std::pow(8.0, x) + 0.1;
        InitializeFilters(MFilterType::HighPass, 0.0, std::min(frequency / m, nyquistBelow), sampleRate, passOrder,
                          1.0);
        InitializeFilters(MFilterType::LowPass, 0.0, std::min(frequency * m, nyquistBelow), sampleRate, passOrder, 1.0);
        // The passes have no gain of their own, so the band's level comes in through the first
        // section.
        scaleFirst();
        break;
    }
    case MFilterBankType::LowShelfHO:
    case MFilterBankType::HighShelfHO:
        // What a shelf changes is the side it lifts, so a low shelf is heard through a low pass of
        // the same order and a high shelf through a high pass.
        InitializeFilters(bankType == MFilterBankType::LowShelfHO ? MFilterType::LowPass : MFilterType::HighPass, 0.0,
                          frequency, sampleRate, 10.0 * Squared(1.0 - x), 1.0);
        scaleFirst();
        break;
    case MFilterBankType::LowSlope:
        InitializeResonant(MFilterType::LowPass, 0.0, frequency, sampleRate, Butterworth2Q, 1.0);
        break;
    case MFilterBankType::HighSlope:
        InitializeResonant(MFilterType::HighPass, 0.0, frequency, sampleRate, Butterworth2Q, 1.0);
        break;
    case MFilterBankType::LowPassHO:
    case MFilterBankType::HighPassHO:
    case MFilterBankType::LowPass:
    case MFilterBankType::HighPass:
    {
        // The complement hears a pass band through the opposite pass.
        int passType = bankType;
        // Only these four types look at complement; the other cases ignore it.
        if (complement)
            switch (bankType)
            {
            case MFilterBankType::LowPassHO:
                passType = MFilterBankType::HighPassHO;
                break;
            case MFilterBankType::HighPassHO:
                passType = MFilterBankType::LowPassHO;
                break;
            case MFilterBankType::LowPass:
                passType = MFilterBankType::HighPass;
                break;
            default:
                passType = MFilterBankType::LowPass;
                break;
            }
        // Initialize sets type again, so after a complement set-up type holds the opposite pass,
        // not the bankType passed in.
        Initialize(passType, 0.0, frequency, sampleRate, q, x, order);
        break;
    }
    case MFilterBankType::BandPassHO:
    case MFilterBankType::BandPass:
    case MFilterBankType::Notch:
    case MFilterBankType::AllPass:
        Initialize(bankType, 0.0, frequency, sampleRate, q, x, order);
        break;
    default:
        break;
    }
}

void MFilterBank::InitializeState(State& state) const
{
    if (state.filters.GetCount() < count)
        state.filters.SetCountZeroIfChanged(count);
    // Only the number of sections is compared. Going from a peak to a notch, one section each,
    // keeps the memories, while a new order with another section count clears them.
    if (state.count != count)
    {
        MFilterState* memories = state.filters.GetData();
        std::fill(memories, memories + state.filters.GetCount(), MFilterState());
        state.count = count;
    }
}

template <>
void MFilterBank::ProcessSamplesDynamic<float>(State* states, float** in, float** out, int sampleCount,
                                               int channelCount, const float* gainDb, float* multipliers,
                                               double saturation)
{
    // Runs before the early return, so even an empty block leaves the states matched to the bank.
    for (int c = 0; c < channelCount; ++c)
        InitializeState(states[c]);
    if (sampleCount <= 0 || channelCount <= 0)
        return;
    if (count <= 0)
    {
        for (int c = 0; c < channelCount; ++c)
            if (in[c] != out[c])
                std::copy(in[c], in[c] + sampleCount, out[c]);
        return;
    }

    const double amount = static_cast<float>(saturation);
    const bool saturate = amount >= 1e-8;
    bool multipliersReady = false;
    int n = sampleCount;
    for (int k = 0; k < count; ++k)
    {
        MFilter& f = filters[k];
        if (MFilterType::HasGain(f.type))
        {
            // The first section with gain computes its multipliers even at weight 0, where they
            // all come out as 1, so the scratch is never read before it has been filled.
            if (weights[k] != 0.0 || !multipliersReady)
            {
                // 10^(weight gain / 40) for the whole block: one multiply, one
                // exponential.
                const float s = static_cast<float>(static_cast<float>(weights[k] * 0.5) * 0.11512925464970228);
                // The factor is weight times ln(10) / 40. With weight 1 and 6 dB the product is
                // about 0.345 and its exponential about 1.413, which is 10^(6/40).
                vDSP_vsmul(gainDb, 1, &s, multipliers, 1, static_cast<vDSP_Length>(n));
                vvexpf(multipliers, multipliers, &n);
                multipliersReady = true;
            }
            if (saturate)
                RunGainSection<true>(f, states, k, in, out, n, channelCount, multipliers, amount);
            else
                RunGainSection<false>(f, states, k, in, out, n, channelCount, multipliers, amount);
        }
        else
        {
            for (int c = 0; c < channelCount; ++c)
                MFilterProcessSamplesFloatPtr(f, states[c].filters[k], in[c], out[c], n);
        }
        // This links the chain: the next section reads what this one wrote. It changes the
        // caller's pointer array, so the caller's input pointers are gone after the call.
        for (int c = 0; c < channelCount; ++c)
            in[c] = out[c];
    }
}
