// The block helpers of MAudioPluginBase: copy, clear and scale of channel
// sets, gain, panorama, dry/wet, mix and width with ramps across the block,
// and the three meters. Audio thread: no lock is waited for and nothing is
// allocated; scratch ramps live in small stack chunks.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MAudioPluginBase.h"
#include "delays/MDelayCopy.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MStereoKernels.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterGain.h"
#include "values/MValueCurve.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValuePrevIn.h"
#include "values/MValueScalePower.h"

namespace
{

constexpr double BlockTolerance = 1e-10;
// Scratch ramps are built this many samples at a time.
constexpr int Chunk = 256;
constexpr float HalfPi = 1.57079632679489661923f;
constexpr float EqualPowerCentre = 0.70710677f;
// The bits of 1.0, the upper bound of a linear meter's usual range.
constexpr std::uint64_t UnitBoundBits = 0x3FF0000000000000u;

template <class P>
bool Moved(P& p)
{
    return std::fabs(p.GetProcessingValue() - p.GetPreviousValue()) >= BlockTolerance;
}

double Clamp(double v, double low, double high)
{
    return v < low ? low : (v > high ? high : v);
}

// The gain of x, raised to amount; a zero gain gives 0 (1 for amount 0).
double GainPower(double g, double amount)
{
    if (g <= 0.0)
        return amount == 0.0 ? 1.0 : 0.0;
    return std::exp(amount * std::log(g));
}

// Copies count (> 0) samples of one channel to another. A block helper's
// source and destination channels are one array (the in-place ways, which
// never come here) or arrays that lie apart, so a short block (the usual
// one at short host blocks) is copied in line: the library's block move
// behind a call cost more than the copy.
[[gnu::always_inline]] inline void CopyChannel(float const* source, float* destination, int count)
{
    MDelayCopySamples(source, destination, count);
}

// Copies, or adds, a stereo pair unchanged.
[[gnu::always_inline]] inline void PassThrough(float const* sl, float const* sr, float* dl, float* dr, int count,
                                               char add)
{
    if (add)
    {
        MArray_MultiplyAdd_FloatPtr(dl, sl, count, 1.0f);
        MArray_MultiplyAdd_FloatPtr(dr, sr, count, 1.0f);
        return;
    }
    if (count <= 0)
        return;
    if (sl != dl)
        CopyChannel(sl, dl, count);
    if (sr != dr)
        CopyChannel(sr, dr, count);
}

// The panorama of a block: a pan that moved ramps from its old previous
// value (plus the offset, limited) by a step that never leaves -1..1, and
// its previous value becomes the current one; a steady pan gives its
// current value (plus the offset, limited) and no step.
bool PanOfBlock(MParameterDoubleT<MValuePanorama, double>& pan, double offset, int count, double& start, double& step)
{
    double const current = pan.GetProcessingValue();
    double const previous = pan.GetPreviousValue();
    double const d = current - previous;
    if (std::fabs(d) < BlockTolerance)
    {
        start = Clamp(current + offset, -1.0, 1.0);
        step = 0.0;
        return false;
    }
    start = Clamp(previous + offset, -1.0, 1.0);
    pan.SetPreviousValue(current);
    step = (d > 0 ? std::min(1.0 - start, d) : std::max(-1.0 - start, d)) / count;
    return true;
}

// The meter kinds whose edited ratio round trip Publish computes in place:
// a meter of exactly this type reaches MParameterDoubleT's GetParameterEdited
// and SetParameterEdited and the plain linear ratio of MValueNumber, so the
// arithmetic below is theirs (a kind that overrides any of them fails here).
template <class Exact>
constexpr bool LinearRatioMeter()
{
    using V = std::remove_reference_t<decltype(std::declval<Exact&>().value)>;
    using Number = MValueNumber<double, double, 0, 0>;
    using Parameter = MParameterDoubleT<V, double>;
    static_assert(std::is_base_of_v<Number, V>);
    static_assert(std::is_same_v<decltype(&Exact::GetParameterEdited), double (Parameter::*)()>);
    static_assert(std::is_same_v<decltype(&Exact::SetParameterEdited), bool (Parameter::*)(double)>);
    static_assert(std::is_same_v<decltype(&V::ValueToRatio), double (Number::*)(double) const>);
    static_assert(std::is_same_v<decltype(&V::RatioToValue), double (Number::*)(double) const>);
    static_assert(std::is_same_v<decltype(&V::ConvertRatio), double (MValue::*)(double) const>);
    static_assert(std::is_same_v<decltype(&V::ConvertRatioBack), double (MValue::*)(double) const>);
    return true;
}

// What PublishInPlace read and left: the range and the two values (the
// audio thread is a meter's only writer, so these are the values a load
// of them would find afterwards).
struct PublishedMeter
{
    double minimum;
    double maximum;
    double processing;
    double edited;
};

// Publish's values for a meter of exactly the kind Exact: the value limited
// to the range as the processing and the edited value, then
// SetParameterEdited(GetParameterEdited()) of that type without its virtual
// calls: the ratio of the edited value, the value of that ratio limited to
// the range replacing the edited one when it differs. What is left is the
// base class's change event, which the caller queues.
template <class Exact, class P>
[[gnu::always_inline]] inline PublishedMeter PublishInPlace(P& meter, double v)
{
    static_assert(LinearRatioMeter<Exact>() && std::is_base_of_v<P, Exact>);
    // The range is read once: the stores below are to the two values only.
    double const minimum = meter.value.GetMinimum();
    double const maximum = meter.value.GetMaximum();
    v = Clamp(v, minimum, maximum);
    std::atomic_ref<double>(*meter.GetProcessingValuePtr()).store(v, std::memory_order_relaxed);
    std::atomic_ref<double> edited(*meter.value.GetVariable());
    // The edited value from here on is kept rather than loaded again: an
    // old value equal to v (a zero of the other sign among them) stays.
    double e = edited.load(std::memory_order_relaxed);
    if (e != v)
    {
        edited.store(v, std::memory_order_relaxed);
        e = v;
    }
    // On the unit range (a linear meter's) the round trip of an edited value
    // e that is a zero or normal within it is exact: (e - 0) / 1 is e, the
    // unit limit leaves it (a zero's sign aside, which the comparison
    // ignores), and 0 + 1 * e is e again, so e stays. A subnormal e (which a
    // thread that flushes results to zero would make 0 on the way) and a
    // NaN go on; where operands are read as zero a subnormal one compares
    // as 0 here and stays in both ways. Asked of the linear kind alone, whose
    // range this usually is, by the bits of the bounds: a range whose
    // bounds are equal to these without their bits (a lower bound of -0)
    // takes the round trip below, which then leaves e as well.
    if (std::is_same_v<Exact, MParameterVolumeSqrT<MValueVolumeSqr>> &&
        (std::bit_cast<std::uint64_t>(minimum) | (std::bit_cast<std::uint64_t>(maximum) ^ UnitBoundBits)) == 0)
    {
        if (e == 0.0 || (e >= std::numeric_limits<double>::min() && e <= 1.0))
            return {minimum, maximum, v, e};
    }
    double const span = maximum - minimum;
    double const ratio = maximum == minimum ? 0.0 : MValueCurve::Unit((e - minimum) / span);
    double back = minimum + span * ratio;
    if (!std::isnan(back))
    {
        if (back > maximum)
            back = maximum;
        if (back < minimum)
            back = minimum;
        if (back != e)
        {
            edited.store(back, std::memory_order_relaxed);
            e = back;
        }
    }
    return {minimum, maximum, v, e};
}

// Exact: the meter kind whose round trip is computed in place when the meter
// is of exactly that type (any other object takes its own virtual calls).
// In line in every meter update: a grid runs a few of them on every block.
template <class Exact, class P>
[[gnu::always_inline]] inline void Publish(P& meter, double v)
{
    static_assert(LinearRatioMeter<Exact>() && std::is_base_of_v<P, Exact>);
    if (&typeid(meter) != &typeid(Exact))
    {
        v = Clamp(v, meter.value.GetMinimum(), meter.value.GetMaximum());
        std::atomic_ref<double>(*meter.GetProcessingValuePtr()).store(v, std::memory_order_relaxed);
        std::atomic_ref<double> edited(*meter.value.GetVariable());
        if (edited.load(std::memory_order_relaxed) != v)
            edited.store(v, std::memory_order_relaxed);
        // Setting the edited ratio again queues the editor's change event;
        // on the audio thread that takes no lock (a pending mark the main
        // thread serves).
        meter.SetParameterEdited(meter.GetParameterEdited());
        return;
    }
    PublishInPlace<Exact>(meter, v);
    // The base class's SetParameterEdited: its change event.
    meter.MParameter::SetParameterEdited(0.0);
}

// gain.ProcessGainParameter: the grid's usual level kinds' own member
// taken in line when the parameter is of exactly that kind (a gain stage
// asks on every block), a call through the table for any other.
[[gnu::always_inline]] inline bool GainOfBlock(MParameterDoubleBase& gain, int count, double& start, double& step,
                                               double scale)
{
    using Decibels = MParameterGainT<MValueGainCO>;
    using Root = MParameterVolumeSqrT<MValueVolumeSqr>;
    std::type_info const* const type = &typeid(gain);
    if (type == &typeid(Decibels))
        return static_cast<Decibels&>(gain).Decibels::ProcessGainParameter(count, start, step, scale);
    if (type == &typeid(Root))
        return static_cast<Root&>(gain).Root::ProcessGainParameter(count, start, step, scale);
    return gain.ProcessGainParameter(count, start, step, scale);
}

// How a block's gain is applied to a channel: a ramp, a constant factor,
// a plain copy (or nothing where source and destination are one) for a
// unity gain, and nothing at all when adding a zero gain. The kernels see
// the start and step rounded to single precision; the tests do too.
struct BlockGain
{
    enum class Kind
    {
        Ramp,
        Scale,
        Unity,
        Nothing
    };
    Kind kind;
    bool add;
    double start;
    double step;
};

BlockGain BlockGainOf(double start, double increment, char add)
{
    double const s = static_cast<float>(start);
    double const i = static_cast<float>(increment);
    BlockGain gain{BlockGain::Kind::Ramp, add != 0, s, i};
    if (std::fabs(i) >= BlockTolerance)
        return gain;
    if (add)
        gain.kind = std::fabs(s) >= BlockTolerance ? BlockGain::Kind::Scale : BlockGain::Kind::Nothing;
    else
        gain.kind = std::fabs(s - 1.0) >= BlockTolerance ? BlockGain::Kind::Scale : BlockGain::Kind::Unity;
    return gain;
}

// count > 0.
[[gnu::always_inline]] inline void ApplyBlockGain(BlockGain const& gain, float const* source, float* destination,
                                                  int count)
{
    switch (gain.kind)
    {
    case BlockGain::Kind::Ramp:
        if (gain.add)
            MArray_MultiplyAddIncreasing_FloatPtr(destination, source, count, gain.start, gain.step);
        else
            MArray_MultiplyIncreasing_FloatPtr(destination, source, count, gain.start, gain.step);
        return;
    case BlockGain::Kind::Scale:
        if (gain.add)
            MArray_MultiplyAdd_FloatPtr(destination, source, count, static_cast<float>(gain.start));
        else
            MArray_Multiply_FloatPtr(destination, source, count, static_cast<float>(gain.start));
        return;
    case BlockGain::Kind::Unity:
        if (source != destination)
            CopyChannel(source, destination, count);
        return;
    case BlockGain::Kind::Nothing:
        return;
    }
}

} // namespace

void MAudioPluginBase::CopySourceToDestination(float** source, float** destination, int count)
{
    if (count <= 0)
        return;
    for (int c = 0; c < dspChannels; ++c)
        if (source[c] != destination[c])
            CopyChannel(source[c], destination[c], count);
}

void MAudioPluginBase::ZeroDestination(float** destination, int count)
{
    if (count <= 0)
        return;
    for (int c = 0; c < dspChannels; ++c)
        vDSP_vclr(destination[c], 1, static_cast<vDSP_Length>(count));
}

void MAudioPluginBase::MultiplyDestination(float** destination, int count, float factor)
{
    if (count <= 0)
        return;
    for (int c = 0; c < dspChannels; ++c)
        MArray_Multiply_FloatPtr(destination[c], destination[c], count, factor);
}

void MAudioPluginBase::ProcessGainSingleChannel(float const* source, float* destination, int count, double start,
                                                double increment, char add)
{
    if (count <= 0)
        return;
    ApplyBlockGain(BlockGainOf(start, increment, add), source, destination, count);
}

namespace
{
[[gnu::always_inline]] inline std::uint64_t BitsOf(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

// A steady block of a level parameter of exactly the kind Exact (the usual
// block: the level holds) whose processing value and factor have the bits
// of the last steady block's takes what that block found, without the
// level's conversion and the choice of how to apply it: the ramp's own
// steady block gives start = gain(value) x factor and no step, leaving
// every value as it was (the decibel kind's kept exponential aside, a
// function of the same value), so the same bits give the same start and
// the same way. False for any other block, which asks the parameter.
template <class Exact>
[[gnu::always_inline]] inline bool KeptSteadyGain(Exact& level, int count, double scale, char add, BlockGain& gain)
{
    typename Exact::SteadyBlockGain const& kept = level.steadyBlockGain;
    double const value = level.GetProcessingValue();
    double const previous = level.GetPreviousValue();
    if (count < 1 || std::fabs(value - previous) >= BlockTolerance || !kept.kept || BitsOf(value) != kept.valueBits ||
        BitsOf(scale) != kept.factorBits)
        return false;
    gain = BlockGain{static_cast<BlockGain::Kind>(add ? kept.addedKind : kept.kind), add != 0, kept.start, 0.0};
    return true;
}

// The block's gain asked of the parameter; a level of one of the grid's
// kinds keeps a steady block's for the blocks after it.
template <class Exact>
void AskedLevelGain(Exact& level, int count, double scale, double& start, double& step)
{
    double const value = level.GetProcessingValue();
    double const previous = level.GetPreviousValue();
    bool const ramps = level.Exact::ProcessGainParameter(count, start, step, scale);
    // Kept only for a steady block whose values the parameter read as read
    // here.
    if (count >= 1 && !(std::fabs(value - previous) >= BlockTolerance) && !ramps && step == 0.0 &&
        BitsOf(level.GetProcessingValue()) == BitsOf(value) && BitsOf(level.GetPreviousValue()) == BitsOf(previous))
    {
        typename Exact::SteadyBlockGain& kept = level.steadyBlockGain;
        kept.valueBits = BitsOf(value);
        kept.factorBits = BitsOf(scale);
        kept.start = static_cast<float>(start);
        kept.kind = static_cast<std::uint8_t>(BlockGainOf(start, 0.0, 0).kind);
        kept.addedKind = static_cast<std::uint8_t>(BlockGainOf(start, 0.0, 1).kind);
        kept.kept = true;
    }
}

using GainDecibels = MParameterGainT<MValueGainCO>;
using GainRoot = MParameterVolumeSqrT<MValueVolumeSqr>;
using GainRootSquare = MParameterVolumeSqrT<MValueScalePowerT<MValueVolumeSqr, 2>>;

// f of gain as one of the grid's level kinds, or otherwise() for any other
// kind: the kinds whose steady blocks keep their gain.
template <class F, class Otherwise>
[[gnu::always_inline]] inline auto WithGridLevel(MParameterDoubleBase& gain, F const& f, Otherwise const& otherwise)
{
    std::type_info const* const type = &typeid(gain);
    if (type == &typeid(GainRoot))
        return f(static_cast<GainRoot&>(gain));
    if (type == &typeid(GainDecibels))
        return f(static_cast<GainDecibels&>(gain));
    if (type == &typeid(GainRootSquare))
        return f(static_cast<GainRootSquare&>(gain));
    return otherwise();
}

[[gnu::always_inline]] inline bool KeptGain(MParameterDoubleBase& gain, int count, double scale, char add,
                                            BlockGain& blockGain)
{
    // In line also where one function asks two gains (a called lambda cost
    // the mixer's one-pass pair more than its copy saved at small blocks).
    return WithGridLevel(
        gain,
        [&](auto& level) __attribute__((always_inline)) { return KeptSteadyGain(level, count, scale, add, blockGain); },
        [] { return false; });
}

// Out of line: the usual block finds its gain kept. The start and step
// the parameter gives (kept for a steady level of the grid's kinds).
[[gnu::noinline]] void AskedGain(MParameterDoubleBase& gain, int count, double scale, double& start, double& step)
{
    WithGridLevel(
        gain, [&](auto& level) { AskedLevelGain(level, count, scale, start, step); },
        [&] { gain.ProcessGainParameter(count, start, step, scale); });
}

// One channel's gain stage for a block whose gain is not kept. Out of line,
// so that the usual block (its gain kept, often a unity gain in place that
// leaves the channel as it is) saves no registers for the ask.
[[gnu::noinline]] void ApplyAskedGainToChannel(MParameterDoubleBase& gain, float const* source, float* destination,
                                               int count, double scale, char add)
{
    double start = 0.0;
    double step = 0.0;
    AskedGain(gain, count, scale, start, step);
    BlockGain const blockGain = BlockGainOf(start, step, add);
    if (count > 0)
        ApplyBlockGain(blockGain, source, destination, count);
}

// A block's gain on every channel of a set; count > 0. Every channel takes
// the same gain: the way to apply it is chosen once.
[[gnu::always_inline]] inline void ApplyBlockGainToChannels(BlockGain const& blockGain, float** source,
                                                            float** destination, int count, int channels)
{
    switch (blockGain.kind)
    {
    case BlockGain::Kind::Unity:
        for (int c = 0; c < channels; ++c)
            if (source[c] != destination[c])
                CopyChannel(source[c], destination[c], count);
        return;
    case BlockGain::Kind::Nothing:
        return;
    default:
        for (int c = 0; c < channels; ++c)
            ApplyBlockGain(blockGain, source[c], destination[c], count);
        return;
    }
}

// A set's gain stage for a block whose gain is not kept; out of line, as
// ApplyAskedGainToChannel is.
[[gnu::noinline]] void ApplyAskedGainToChannels(MParameterDoubleBase& gain, float** source, float** destination,
                                                int count, double scale, char add, int channels)
{
    double start = 0.0;
    double step = 0.0;
    AskedGain(gain, count, scale, start, step);
    BlockGain const blockGain = BlockGainOf(start, step, add);
    if (count > 0)
        ApplyBlockGainToChannels(blockGain, source, destination, count, channels);
}
} // namespace

namespace
{
// A set's gain stage, in line in both of ProcessGain's forms (the in-place
// one is as common as the other: a call from one to the other cost more
// than the usual block's kept gain). The kernels touch no member: the
// channel count is read once. A kept gain is only ever kept for a block of
// at least one sample.
[[gnu::always_inline]] inline void GainStage(MParameterDoubleBase& gain, float** source, float** destination, int count,
                                             double scale, char add, int channels)
{
    BlockGain blockGain;
    if (!KeptGain(gain, count, scale, add, blockGain)) [[unlikely]]
    {
        ApplyAskedGainToChannels(gain, source, destination, count, scale, add, channels);
        return;
    }
    ApplyBlockGainToChannels(blockGain, source, destination, count, channels);
}
} // namespace

void MAudioPluginBase::ProcessGain(MParameterDoubleBase& gain, float** source, float** destination, int count,
                                   double scale, char add)
{
    GainStage(gain, source, destination, count, scale, add, dspChannels);
}

void MAudioPluginBase::ProcessGain(MParameterDoubleBase& gain, float** channels, int count, double scale)
{
    GainStage(gain, channels, channels, count, scale, 0, dspChannels);
}

void MAudioPluginBase::ProcessGainSingleChannel(MParameterDoubleBase& gain, float const* source, float* destination,
                                                int count, double scale, char add)
{
    // A kept gain is only ever kept for a block of at least one sample.
    BlockGain blockGain;
    if (!KeptGain(gain, count, scale, add, blockGain)) [[unlikely]]
    {
        ApplyAskedGainToChannel(gain, source, destination, count, scale, add);
        return;
    }
    ApplyBlockGain(blockGain, source, destination, count);
}

bool MAudioPluginBase::KeepsUnityGain(MParameterDoubleBase& gain, int count, double scale) const
{
    BlockGain blockGain;
    return KeptGain(gain, count, scale, 0, blockGain) && blockGain.kind == BlockGain::Kind::Unity;
}

void MAudioPluginBase::ProcessGainDryWet(MParameterDoubleBase& gain, float** channels, int count, double scale,
                                         double amount)
{
    double s = 0.0;
    double i = 0.0;
    bool const ramping = GainOfBlock(gain, count, s, i, scale);
    if (ramping && count > 0)
    {
        double const e = s + i * count;
        double const s2 = GainPower(s, amount);
        double const e2 = GainPower(e, amount);
        double const i2 = (e2 - s2) / count;
        for (int c = 0; c < dspChannels; ++c)
            ProcessGainSingleChannel(channels[c], channels[c], count, s2, i2, 0);
        return;
    }
    if (std::fabs(s - 1.0) < BlockTolerance || count <= 0)
        return;
    float const factor = static_cast<float>(GainPower(s, amount));
    for (int c = 0; c < dspChannels; ++c)
        MArray_Multiply_FloatPtr(channels[c], channels[c], count, factor);
}

namespace
{
// The block's pan (plus the offset, limited) is steady and within the
// tolerance of the centre, as PanOfBlock and the stage below take it: the
// stage is then the plain gain stage. A value that is not a number is not.
[[gnu::always_inline]] inline bool SteadyCentredPan(MParameterDoubleT<MValuePanorama, double> const& pan, double offset)
{
    double const current = pan.GetProcessingValue();
    return std::fabs(current - pan.GetPreviousValue()) < BlockTolerance &&
           std::fabs(Clamp(current + offset, -1.0, 1.0)) < BlockTolerance;
}
} // namespace

bool MAudioPluginBase::PanStaysCentred(MParameterDoubleT<MValuePanorama, double> const& pan) const
{
    return SteadyCentredPan(pan, 0.0);
}

void MAudioPluginBase::ProcessGainPan(MParameterDoubleBase& gain, MParameterDoubleT<MValuePanorama, double>& pan,
                                      float** source, float** destination, int count, double scale, double panOffset,
                                      char add)
{
    // The usual stage (a steady, centred pan) asked in line, with nothing
    // of its own on the frame: the plain gain stage is then its last step.
    if (dspChannels != 2 || SteadyCentredPan(pan, panOffset))
    {
        ProcessGain(gain, source, destination, count, scale, add);
        return;
    }
    ProcessGainPanOfBlock(gain, pan, source, destination, count, scale, panOffset, add);
}

bool MAudioPluginBase::ProcessKeptGainSum(MParameterDoubleBase& firstGain,
                                          MParameterDoubleT<MValuePanorama, double>& firstPan, float** first,
                                          MParameterDoubleBase& secondGain,
                                          MParameterDoubleT<MValuePanorama, double>& secondPan, float** second,
                                          float** destination, int count, double scale)
{
    int const channels = dspChannels;
    // Each stage is then its plain gain stage.
    if (channels == 2 && !(SteadyCentredPan(firstPan, 0.0) && SteadyCentredPan(secondPan, 0.0)))
        return false;
    BlockGain a;
    BlockGain b;
    if (!KeptGain(firstGain, count, scale, 0, a) || !KeptGain(secondGain, count, scale, 1, b))
        return false;
    if ((a.kind != BlockGain::Kind::Unity && a.kind != BlockGain::Kind::Scale) || b.kind != BlockGain::Kind::Scale)
        return false;
    // The two stages read a source after the first one wrote a destination:
    // one pass gives their values only where no destination is a second
    // source or another channel's first source.
    for (int c = 0; c < channels; ++c)
        for (int other = 0; other < channels; ++other)
            if (destination[c] == second[other] || (other != c && destination[c] == first[other]))
                return false;
    // A unity stage copies: the product with 1 gives the same values, and
    // the second stage's product is added to it as the adding stage adds.
    float const factorA = a.kind == BlockGain::Kind::Unity ? 1.0f : static_cast<float>(a.start);
    float const factorB = static_cast<float>(b.start);
    for (int c = 0; c < channels; ++c)
        MArray_Combine_FloatPtr(destination[c], first[c], second[c], count, factorA, factorB);
    return true;
}

void MAudioPluginBase::ProcessGainPanOfBlock(MParameterDoubleBase& gain, MParameterDoubleT<MValuePanorama, double>& pan,
                                             float** source, float** destination, int count, double scale,
                                             double panOffset, char add)
{
    double s = 0.0;
    double i = 0.0;
    double p = 0.0;
    double step = 0.0;
    if (PanOfBlock(pan, panOffset, count, p, step))
    {
        GainOfBlock(gain, count, s, i, scale);
        MArray_PanoramaIncreasing_FloatPtr(destination[0], destination[1], source[0], source[1], count,
                                           static_cast<float>(s), static_cast<float>(i), static_cast<float>(p),
                                           static_cast<float>(step), add, nullptr);
        return;
    }
    if (std::fabs(p) < BlockTolerance)
    {
        ProcessGain(gain, source, destination, count, scale, add);
        return;
    }
    if (GainOfBlock(gain, count, s, i, scale))
        MArray_PanoramaIncreasing_FloatPtr(destination[0], destination[1], source[0], source[1], count,
                                           static_cast<float>(s), static_cast<float>(i), static_cast<float>(p), 0.0f,
                                           add, nullptr);
    else
        MArray_Panorama_FloatPtr(destination[0], destination[1], source[0], source[1], count, static_cast<float>(s),
                                 static_cast<float>(p), add, nullptr);
}

void MAudioPluginBase::ProcessPan(MParameterDoubleT<MValuePanorama, double>& pan, float const* sourceLeft,
                                  float const* sourceRight, float* destinationLeft, float* destinationRight, int count,
                                  char add)
{
    double p = 0.0;
    double step = 0.0;
    if (PanOfBlock(pan, 0.0, count, p, step))
        MArray_PanoramaIncreasing_FloatPtr(destinationLeft, destinationRight, sourceLeft, sourceRight, count, 1.0f,
                                           0.0f, static_cast<float>(p), static_cast<float>(step), add, nullptr);
    else if (std::fabs(p) < BlockTolerance)
        PassThrough(sourceLeft, sourceRight, destinationLeft, destinationRight, count, add);
    else
        MArray_Panorama_FloatPtr(destinationLeft, destinationRight, sourceLeft, sourceRight, count, 1.0f,
                                 static_cast<float>(p), add, nullptr);
}

void MAudioPluginBase::ProcessPan(MParameterDoubleT<MValuePanorama, double>& pan,
                                  MParameterDoubleT<MValueGainCO, double>& panLaw, float const* sourceLeft,
                                  float const* sourceRight, float* destinationLeft, float* destinationRight, int count,
                                  char add)
{
    // Equal levels (a zero of either sign among them) give the same factor.
    double const level = panLaw.GetProcessingValue();
    if (level != panLawDecibels)
    {
        panLawDecibels = level;
        panLawFactor = std::exp((level - 6.0) * 0.11512925464970228);
    }
    double const law = panLawFactor;
    if (std::fabs(law - 1.0) < 1e-5)
    {
        ProcessPan(pan, sourceLeft, sourceRight, destinationLeft, destinationRight, count, add);
        return;
    }
    double p = 0.0;
    double step = 0.0;
    if (PanOfBlock(pan, 0.0, count, p, step))
        MArray_PanoramaLawIncreasing_FloatPtr(destinationLeft, destinationRight, sourceLeft, sourceRight, count, 1.0f,
                                              0.0f, static_cast<float>(p), static_cast<float>(step),
                                              static_cast<float>(law), 0.0f, add, nullptr);
    else if (std::fabs(p) < BlockTolerance)
        PassThrough(sourceLeft, sourceRight, destinationLeft, destinationRight, count, add);
    else
        MArray_PanoramaLaw_FloatPtr(destinationLeft, destinationRight, sourceLeft, sourceRight, count, 1.0f,
                                    static_cast<float>(p), static_cast<float>(law), add, nullptr);
}

void MAudioPluginBase::ProcessDryWet(MParameterDoubleT<MValuePercents, double>& amount, float** dry, float** wet,
                                     int count, char equalPower)
{
    if (count <= 0)
        return;
    double const current = amount.GetProcessingValue();
    if (Moved(amount))
    {
        double const p = amount.GetPreviousValue();
        double const step = (current - p) / count;
        amount.SetPreviousValue(current);
        float wetGain[Chunk];
        float dryGain[Chunk];
        for (int first = 0; first < count; first += Chunk)
        {
            int const n = std::min(Chunk, count - first);
            for (int k = 0; k < n; ++k)
            {
                double const v = p + (first + k) * step;
                if (equalPower)
                    wetGain[k] = static_cast<float>(v) * HalfPi;
                else
                {
                    wetGain[k] = static_cast<float>(v);
                    dryGain[k] = static_cast<float>(1.0 - v);
                }
            }
            if (equalPower)
                vvsincosf(wetGain, dryGain, wetGain, &n);
            for (int c = 0; c < dspChannels; ++c)
                MArray_CombineByArraysI_FloatPtr(wet[c] + first, dry[c] + first, n, wetGain, dryGain);
        }
        return;
    }
    if (std::fabs(current - 1.0) < BlockTolerance)
        return;
    float a = static_cast<float>(current);
    float b = static_cast<float>(1.0 - current);
    if (equalPower)
    {
        float const angle = static_cast<float>(current * HalfPi);
        a = std::sin(angle);
        b = std::cos(angle);
    }
    for (int c = 0; c < dspChannels; ++c)
        MArray_CombineI_FloatPtr(wet[c], dry[c], count, a, b);
}

namespace
{

// The two gains of a mix position x in 0..2.
void MixGains(float x, char equalPower, float& previousGain, float& outputGain)
{
    previousGain = std::min(2.0f - x, 1.0f);
    outputGain = std::min(x, 1.0f);
    if (equalPower)
    {
        float const t = std::fabs(x - 1.0f);
        float const k = EqualPowerCentre - t * EqualPowerCentre + t;
        previousGain *= k;
        outputGain *= k;
    }
}

} // namespace

void MAudioPluginBase::ProcessMix(MParameterDoubleT<MValuePrevOut, double>& mix, float** output, float** previous,
                                  int count, char equalPower)
{
    if (count <= 0)
        return;
    double const current = mix.GetProcessingValue();
    if (Moved(mix))
    {
        double const p = mix.GetPreviousValue();
        double const step = (current - p) / count;
        mix.SetPreviousValue(current);
        for (int c = 0; c < dspChannels; ++c)
        {
            double x = p;
            for (int k = 0; k < count; ++k, x += step)
            {
                float gp = 0.0f;
                float go = 0.0f;
                MixGains(static_cast<float>(x), equalPower, gp, go);
                previous[c][k] = gp * previous[c][k] + go * output[c][k];
            }
        }
        return;
    }
    if (std::fabs(current) < BlockTolerance)
        return;
    float gp = 0.0f;
    float go = 0.0f;
    MixGains(static_cast<float>(current), equalPower, gp, go);
    for (int c = 0; c < dspChannels; ++c)
        MArray_CombineI_FloatPtr(previous[c], output[c], count, gp, go);
}

void MAudioPluginBase::ProcessWidening(MParameterDoubleT<MValueWidening, double>& width, float** channels, int count,
                                       char normalise)
{
    if (dspChannels < 2)
        return;
    double const current = width.GetProcessingValue();
    if (Moved(width))
    {
        double const p = width.GetPreviousValue();
        double const step = (current - p) / count;
        width.SetPreviousValue(current);
        MArray_StereoControlInterpolated_FloatPtr(channels[0], channels[1], channels[0], channels[1], count, p + 1.0,
                                                  step, normalise);
        return;
    }
    if (std::fabs(current) >= BlockTolerance)
        MArray_StereoControl_FloatPtr(channels[0], channels[1], channels[0], channels[1], count,
                                      static_cast<float>(current + 1.0), normalise);
}

bool MAudioPluginBase::PanAndWideningChangeNothing(MParameterDoubleT<MValuePanorama, double> const& pan,
                                                   MParameterDoubleT<MValueWidening, double> const& width) const
{
    // ProcessPan's steady pan within the tolerance of the centre (its limit
    // to -1..1 keeps such a value) passes the pair as it is under any law, and
    // ProcessWidening's steady width within it of zero does nothing; a value
    // that is not a number takes neither way.
    return !Moved(pan) && std::fabs(pan.GetProcessingValue()) < BlockTolerance && !Moved(width) &&
           std::fabs(width.GetProcessingValue()) < BlockTolerance;
}

namespace
{
// Out of line, so that the usual meter update, which keeps its power, takes
// the test alone in line.
[[gnu::noinline]] double DecayPower(double decay, int samples)
{
    return std::pow(decay, samples);
}

// decay^samples, kept with the decay and length it was computed for: the
// same power as before for the same length and decay (every block of a
// steady host), as the library's pow gives it again bit for bit.
[[gnu::always_inline]] inline double KeptDecayPower(double decay, int samples, double& keptBase, double& kept,
                                                    std::int32_t& keptSamples)
{
    if (samples != keptSamples || std::memcmp(&decay, &keptBase, sizeof(double)) != 0) [[unlikely]]
    {
        kept = DecayPower(decay, samples);
        keptBase = decay;
        keptSamples = samples;
    }
    return kept;
}

// The members' bodies, in this file's namespace so that they are taken in
// line here in every build (where a build lets the library's exported
// members be replaced at load time, as the sanitizer trees' builds do,
// calls to them stay calls).
[[gnu::always_inline]] inline void PublishLinearMeter(MParameterDoubleT<MValueVolumeSqr, double>& meter, double peak,
                                                      double decayPower)
{
    double const old = meter.GetEditedValue();
    Publish<MParameterVolumeSqrT<MValueVolumeSqr>>(meter, std::max(peak, old * decayPower));
}
} // namespace

double MAudioPluginBase::MeterDecayPower(int samples)
{
    return KeptDecayPower(meterDecay, samples, meterDecayPowerBase, meterDecayPower, meterDecayPowerSamples);
}

void MAudioPluginBase::UpdateMeterParameter(MParameterDoubleT<MValueVolumeSqr, double>& meter, double peak, int samples)
{
    PublishLinearMeter(meter, peak, MeterDecayPower(samples));
}

void MAudioPluginBase::UpdateMeterParameter(MParameterDoubleT<MValueGainCO, double>& meter, double peak, int samples)
{
    double const old = meter.GetEditedValue();
    Publish<MParameterGainT<MValueGainCO>>(meter, std::max(peak, old - samples * meterFall));
}

namespace
{
// An upper bound of 20 log10 p for a positive normal float p, above the
// computed value by more than its rounding: p = m 2^e with m in
// [1 + k/256, 1 + (k + 1)/256), k its top eight fraction bits, so 20 log10 p
// lies below 20 e log10 2 + 20 log10(1 + (k + 1)/256), within 0.034 dB (a
// meter falls about 0.03 dB in a short block, and a peak within the bound
// of the fallen value takes the logarithm).
struct MeterDecibelBound
{
    static constexpr int Steps = 256;

    MeterDecibelBound()
    {
        for (int k = 0; k < Steps; ++k)
            top[k] = 20.0 * std::log10(1.0 + (k + 1) / double(Steps));
    }

    // False when p is zero, subnormal, infinite or not a number.
    bool Above(float p, double& bound) const
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &p, sizeof bits);
        int const exponent = static_cast<int>((bits >> 23) & 0xFFu);
        if (exponent == 0 || exponent == 0xFF || (bits >> 31) != 0)
            return false;
        bound = (exponent - 127) * DecibelsPerOctave + top[(bits >> 15) & (Steps - 1)] + 1e-9;
        return true;
    }

    static constexpr double DecibelsPerOctave = 6.020599913279624; // 20 log10 2
    double top[Steps];
};

MeterDecibelBound const meterDecibelBound;
// The meter's value for peaks at or below its 1e-10 floor.
double const meterFloorDecibels = 20.0 * std::log10(1e-10);
} // namespace

namespace
{
// The decibel meter's next value from a block's peak: the level of the
// peak, or the old value fallen by the block, whichever is larger.
[[gnu::always_inline]] inline double DecibelMeterFromPeakOf(double old, float peak, int samples, double fall)
{
    double const fallen = old - samples * fall;
    double const p = peak;
    if (p > 1e-10)
    {
        // max(level, fallen) is fallen whenever the bound lies below it.
        double bound = 0.0;
        if (meterDecibelBound.Above(peak, bound) && bound < fallen)
            return fallen;
        return std::max(20.0 * std::log10(p), fallen);
    }
    return std::max(meterFloorDecibels, fallen);
}

[[gnu::always_inline]] inline double DecibelMeterFromPeak(MParameterDoubleT<MValueGainCO, double>& meter, float peak,
                                                          int samples, double fall)
{
    return DecibelMeterFromPeakOf(meter.GetEditedValue(), peak, samples, fall);
}
} // namespace

void MAudioPluginBase::UpdateDecibelMeterFromPeak(MParameterDoubleT<MValueGainCO, double>& meter, float peak,
                                                  int samples)
{
    Publish<MParameterGainT<MValueGainCO>>(meter, DecibelMeterFromPeak(meter, peak, samples, meterFall));
}

// Both updates and their publishing in line: a grid slot runs this for its
// input and its output on every block. Where both meters are of the grid's
// kinds their two change events take one fence, after both values.
namespace
{
using GridRootMeter = MParameterVolumeSqrT<MValueVolumeSqr>;
using GridDecibelMeter = MParameterGainT<MValueGainCO>;

[[gnu::always_inline]] inline bool GridMeterKinds(MParameterDoubleT<MValueVolumeSqr, double> const& root,
                                                  MParameterDoubleT<MValueGainCO, double> const& decibels)
{
    return &typeid(root) == &typeid(GridRootMeter) && &typeid(decibels) == &typeid(GridDecibelMeter);
}

// Both meters' update, in line in its callers; step (when there) gets what
// it read and left. Known: the caller declares both meters as the grid's
// kinds, so their types need no asking.
template <bool Record, bool Known>
[[gnu::always_inline]] inline void
MetersFromPeak(MParameterDoubleT<MValueVolumeSqr, double>& root, MParameterDoubleT<MValueGainCO, double>& decibels,
               float peak, int samples, double decay, double fall, double power, MAudioPluginBase::MeterPairStep* step)
{
    double const p = peak;
    double const linear = p < std::numeric_limits<float>::min() ? 0.0 : std::sqrt(p);
    if (!Known && !GridMeterKinds(root, decibels)) [[unlikely]]
    {
        PublishLinearMeter(root, linear, power);
        Publish<GridDecibelMeter>(decibels, DecibelMeterFromPeak(decibels, peak, samples, fall));
        if constexpr (Record)
            step->valid = false;
        return;
    }
    double const oldRoot = root.GetEditedValue();
    PublishedMeter const r = PublishInPlace<GridRootMeter>(root, std::max(linear, oldRoot * power));
    double const oldDecibels = decibels.GetEditedValue();
    PublishedMeter const d =
        PublishInPlace<GridDecibelMeter>(decibels, DecibelMeterFromPeakOf(oldDecibels, peak, samples, fall));
    MParameter::QueueChanges(root, decibels);
    if constexpr (Record)
    {
        // The values as the update read and left them.
        step->valid = true;
        step->peak = peak;
        step->samples = samples;
        step->decay = decay;
        step->fall = fall;
        step->oldRoot = oldRoot;
        step->oldDecibels = oldDecibels;
        step->rootRange[0] = r.minimum;
        step->rootRange[1] = r.maximum;
        step->decibelRange[0] = d.minimum;
        step->decibelRange[1] = d.maximum;
        step->rootProcessing = r.processing;
        step->rootEdited = r.edited;
        step->decibelProcessing = d.processing;
        step->decibelEdited = d.edited;
    }
}

// The values PublishInPlace leaves in meter when it ends at processing and
// edited. It stores the edited value only where its bits change; storing
// the same bits again leaves the same value, so both are stored here.
template <class P>
[[gnu::always_inline]] inline void PublishValues(P& meter, double processing, double edited)
{
    std::atomic_ref<double>(*meter.GetProcessingValuePtr()).store(processing, std::memory_order_relaxed);
    std::atomic_ref<double>(*meter.value.GetVariable()).store(edited, std::memory_order_relaxed);
}
} // namespace

void MAudioPluginBase::UpdateMetersFromPeak(MParameterDoubleT<MValueVolumeSqr, double>& root,
                                            MParameterDoubleT<MValueGainCO, double>& decibels, float peak, int samples)
{
    double const power =
        KeptDecayPower(meterDecay, samples, meterDecayPowerBase, meterDecayPower, meterDecayPowerSamples);
    MetersFromPeak<false, false>(root, decibels, peak, samples, meterDecay, meterFall, power, nullptr);
}

void MAudioPluginBase::UpdateMetersFromPeak(MParameterDoubleT<MValueVolumeSqr, double>& root,
                                            MParameterDoubleT<MValueGainCO, double>& decibels, float peak, int samples,
                                            MeterPairStep& step)
{
    double const power =
        KeptDecayPower(meterDecay, samples, meterDecayPowerBase, meterDecayPower, meterDecayPowerSamples);
    MetersFromPeak<true, false>(root, decibels, peak, samples, meterDecay, meterFall, power, &step);
}

void MAudioPluginBase::UpdateGridMetersFromPeak(MParameterVolumeSqrT<MValueVolumeSqr>& root,
                                                MParameterGainT<MValueGainCO>& decibels, float peak, int samples)
{
    double const power =
        KeptDecayPower(meterDecay, samples, meterDecayPowerBase, meterDecayPower, meterDecayPowerSamples);
    MetersFromPeak<false, true>(root, decibels, peak, samples, meterDecay, meterFall, power, nullptr);
}

void MAudioPluginBase::UpdateGridMetersFromPeak(MParameterVolumeSqrT<MValueVolumeSqr>& root,
                                                MParameterGainT<MValueGainCO>& decibels, float peak, int samples,
                                                MeterPairStep& step)
{
    double const power =
        KeptDecayPower(meterDecay, samples, meterDecayPowerBase, meterDecayPower, meterDecayPowerSamples);
    MetersFromPeak<true, true>(root, decibels, peak, samples, meterDecay, meterFall, power, &step);
}

// The update's result is a function of the inputs compared here alone: the
// peak, the length, the decay (its power of the length is the library's
// pow of the two, kept or taken again), the fall, both meters' old edited
// values and ranges, and their kinds. Equal bits of each give equal bits
// of every value the update stores, so those stores are step's.
namespace
{
template <bool Known>
[[gnu::always_inline]] inline bool
RepeatStep(MParameterDoubleT<MValueVolumeSqr, double>& root, MParameterDoubleT<MValueGainCO, double>& decibels,
           float peak, int samples, double meterDecay, double meterFall, MAudioPluginBase::MeterPairStep const& step)
{
    if (!step.valid || std::bit_cast<std::uint32_t>(peak) != std::bit_cast<std::uint32_t>(step.peak) ||
        samples != step.samples || (!Known && !GridMeterKinds(root, decibels)))
        return false;
    if ((BitsOf(root.GetEditedValue()) ^ BitsOf(step.oldRoot)) |
        (BitsOf(decibels.GetEditedValue()) ^ BitsOf(step.oldDecibels)) | (BitsOf(meterDecay) ^ BitsOf(step.decay)) |
        (BitsOf(meterFall) ^ BitsOf(step.fall)) | (BitsOf(root.value.GetMinimum()) ^ BitsOf(step.rootRange[0])) |
        (BitsOf(root.value.GetMaximum()) ^ BitsOf(step.rootRange[1])) |
        (BitsOf(decibels.value.GetMinimum()) ^ BitsOf(step.decibelRange[0])) |
        (BitsOf(decibels.value.GetMaximum()) ^ BitsOf(step.decibelRange[1])))
        return false;
    PublishValues(root, step.rootProcessing, step.rootEdited);
    PublishValues(decibels, step.decibelProcessing, step.decibelEdited);
    MParameter::QueueChanges(root, decibels);
    return true;
}
} // namespace

bool MAudioPluginBase::RepeatMetersStep(MParameterDoubleT<MValueVolumeSqr, double>& root,
                                        MParameterDoubleT<MValueGainCO, double>& decibels, float peak, int samples,
                                        MeterPairStep const& step)
{
    return RepeatStep<false>(root, decibels, peak, samples, meterDecay, meterFall, step);
}

bool MAudioPluginBase::RepeatGridMetersStep(MParameterVolumeSqrT<MValueVolumeSqr>& root,
                                            MParameterGainT<MValueGainCO>& decibels, float peak, int samples,
                                            MeterPairStep const& step)
{
    return RepeatStep<true>(root, decibels, peak, samples, meterDecay, meterFall, step);
}

void MAudioPluginBase::UpdateMeterGRParameter(MParameterDoubleT<MValueGainCO, double>& meter, double gain, int samples)
{
    double const old = meter.GetEditedValue();
    double const r = 1.0 - std::exp(old * 0.11512925464970228);
    double const g = 1.0 - std::max(1.0 - gain, MeterDecayPower(samples) * r);
    Publish<MParameterGainT<MValueGainCO>>(meter, std::log(std::max(g, 1e-10)) * 8.685889638065037);
}
