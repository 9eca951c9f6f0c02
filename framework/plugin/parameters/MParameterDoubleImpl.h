/*
 * Converts between host ratios and typed values and keeps a parameter's edited, processing and
 * previous values in step. SetD starts the processing and previous values from the limited
 * default; after that the editing, processing and loading paths each write only the values they
 * are responsible for, and each processing write made here also moves the change count. For
 * voices, PrepareVoicedValues must run once before each block to fix the ramp and flags.
 * GetDVoicedModulated and GetVoicedBlockValue then read that state without changing it, so many
 * voices can share one preparation.
 */
#pragma once

// The member bodies of MParameterDoubleT, for the file that compiles the
// framework's instances and for a value kind of its own.

#include "parameters/MParameterDouble.h"

#include "kernels/MArrayKernels.h"
#include "modulation/MModulationProcessor.h"

#include <cmath>

namespace MParameterDoubleDetail
{
// The range a value kind is made with when nothing else is said: the kind's
// own where it names one, otherwise 0..1.
template <class V>
constexpr double DefaultMinimum()
{
    // The requires test only asks whether V names the constant; if it does not, this branch is
    // discarded and never compiled, so a kind needs no dummy member.
    if constexpr (requires { V::DefaultMinimum; })
        return static_cast<double>(V::DefaultMinimum);
    else
        return 0.0;
}

template <class V>
constexpr double DefaultMaximum()
{
    if constexpr (requires { V::DefaultMaximum; })
        return static_cast<double>(V::DefaultMaximum);
    else
        return 1.0;
}

// The value object over its own storage (starting at 0) with the default
// range; a kind that takes no range makes its own.
template <class V>
V MakeValue()
{
    using Range = typename V::RangeType;
    typename V::Storage const storage(static_cast<Range>(0));
    // Both branches return a temporary that is built directly in the parameter's value member,
    // with no copy or move. Going through a named local would require V to be movable.
    if constexpr (std::is_constructible_v<V, typename V::Storage const&, Range, Range>)
        return V(storage, static_cast<Range>(DefaultMinimum<V>()), static_cast<Range>(DefaultMaximum<V>()));
    else
        return V(storage);
}
} // namespace MParameterDoubleDetail

template <class V, class T>
MParameterDoubleT<V, T>::MParameterDoubleT()
    : value(MParameterDoubleDetail::MakeValue<V>()), processingValuePtr(&processingValue)
{
    // Load and Save bind a T reference straight to V's variable through atomic_ref, so the two
    // types must be identical, not merely convertible.
    static_assert(std::is_same_v<typename V::ValueType, T>, "the number type is the value kind's");
    // The values before SetD are left open; start them where SetD will.
    previousValue = LimitedDefault();
    // Plain writes are enough here, since no other thread can know the object while it is being
    // constructed.
    processingValue = previousValue;
}

template <class V, class T>
MParameterDoubleT<V, T>::~MParameterDoubleT() = default;

template <class V, class T>
T MParameterDoubleT<V, T>::LimitedDefault() const
{
    // For a default of 0 in 20..20000, the maximum test leaves 0 and the minimum test raises it to
    // 20.
    return Limit<T>(value.GetDefault(), value.GetMinimum(), value.GetMaximum());
}

template <class V, class T>
void MParameterDoubleT<V, T>::SetD(MPlugin* plugin, MStringT<4> const& newName, MStringT<4> const& id,
                                   MStringT<4> const& help)
{
    MStringT<60> const helpText60(help);
    Initialize(plugin, newName, id, helpText60);
    SetFlag(FlagStepped, false);
    // The default limited to the range: a kind made over its own storage
    // keeps the default 0 even where 0 lies outside its range (20..20000 Hz),
    // and the first block must not ramp from there.
    T const start = LimitedDefault();
    // Both values get the same start, so there is no difference to ramp over in the first block.
    // SaveProcessing also counts as a write for a reader of the change count.
    Save(previousValue, start);
    SaveProcessing(start);
}

template <class V, class T>
int MParameterDoubleT<V, T>::GetParameterType()
{
    return TypeContinuous;
}

template <class V, class T>
MValue* MParameterDoubleT<V, T>::GetValue()
{
    return &value;
}

template <class V, class T>
bool MParameterDoubleT<V, T>::SetParameterProcessing(double ratio)
{
    // A ratio that is not a number (or infinite) would give a processing
    // value that no later clamp removes: keep the value the signal code has.
    if (!std::isfinite(ratio))
        return false;
    // The value is stored before the base class is told, so whatever the base call leads to
    // already finds the new processing value.
    SaveProcessing(value.RatioToValue(ratio));
    return MParameter::SetParameterProcessing(ratio);
}

template <class V, class T>
bool MParameterDoubleT<V, T>::SetParameterEdited(double ratio)
{
    bool changed = false;
    T const v = value.RatioToValue(ratio);
    // Limit cannot catch a NaN, because both its comparisons are false, and NaN differs from every
    // stored value, so without this test it would be saved and reported as a change.
    if (!std::isnan(v))
    {
        T const limited = Limit<T>(v, value.GetMinimum(), value.GetMaximum());
        T& edited = *value.GetVariable();
        // Compared after limiting: a ratio beyond the end of a parameter at
        // that end changes nothing and says so.
        if (limited != Load(edited))
        {
            Save(edited, limited);
            changed = true;
        }
    }
    // Runs with the caller's ratio even when nothing was stored. Its result is dropped; only the
    // comparison above decides what is returned. The processing value is not written in this
    // method.
    MParameter::SetParameterEdited(ratio);
    return changed;
}

template <class V, class T>
double MParameterDoubleT<V, T>::GetParameterProcessing()
{
    // With minimum equal to maximum there is no span to place the value in, so V is not asked for
    // a ratio.
    if (IsEmptyRange())
        return 0.0;
    return value.ValueToRatio(static_cast<double>(GetProcessingValue()));
}

template <class V, class T>
double MParameterDoubleT<V, T>::GetParameterEdited()
{
    if (IsEmptyRange())
        return 0.0;
    return value.ValueToRatio(static_cast<double>(GetEditedValue()));
}

template <class V, class T>
double MParameterDoubleT<V, T>::GetParameterDefaultValue()
{
    if (IsEmptyRange())
        return 0.0;
    return value.ValueToRatio(static_cast<double>(value.GetDefault()));
}

template <class V, class T>
void MParameterDoubleT<V, T>::InitializeByEdited()
{
    // Read once into a local, so both values receive the same number even if automation changes
    // the edited value in between. Equal values leave the next block nothing to ramp over.
    T const edited = GetEditedValue();
    SaveProcessing(edited);
    Save(previousValue, edited);
}

template <class V, class T>
void MParameterDoubleT<V, T>::CopyValueToPrevious()
{
    // Copies the edited value, not the processing one, and does not move the change count.
    Save(previousValue, GetEditedValue());
}

template <class V, class T>
void MParameterDoubleT<V, T>::EnsureRange()
{
    value.EnsureRange();
}

template <class V, class T>
MStringT<60> MParameterDoubleT<V, T>::GetParameterValueText()
{
    return value.GetText_();
}

template <class V, class T>
MStringT<60> MParameterDoubleT<V, T>::GetParameterValueTextFrom01(double ratio)
{
    return value.GetRatioText(ratio);
}

template <class V, class T>
double MParameterDoubleT<V, T>::ParseParameterValueText(MStringT<60> const& text)
{
    return value.ParseRatioText(text);
}

// An override here needs its exact inverse in TransformFromStore, or the value shifts with every
// save and load. The comparison with the default happens before this transform and the range limit
// after the inverse, so both work on the parameter's own scale.
template <class V, class T>
double MParameterDoubleT<V, T>::TransformToStore(double v)
{
    return v;
}

template <class V, class T>
double MParameterDoubleT<V, T>::TransformFromStore(double v)
{
    return v;
}

template <class V, class T>
void MParameterDoubleT<V, T>::SetLoaded(double v)
{
    T const loaded = static_cast<T>(v);
    // The previous value is left alone, so the next block can ramp from the old sound to the
    // loaded value. No OnChange is queued here.
    SaveProcessing(loaded);
    Save(*value.GetVariable(), loaded);
}

template <class V, class T>
void MParameterDoubleT<V, T>::Store(MXmlStore& store, char trimmed)
{
    // Leaves before the modulation settings too, so a parameter that is not stored saves and loads
    // neither part.
    if (!IsStored())
        return;
    std::optional<double> const loaded =
        StoreValuePart(store, trimmed, static_cast<double>(GetEditedValue()), static_cast<double>(value.GetDefault()),
                       static_cast<double>(value.GetMinimum()), static_cast<double>(value.GetMaximum()));
    // Tests whether a value was returned, not whether it is nonzero; a loaded 0 is taken over as
    // well.
    if (loaded)
        SetLoaded(*loaded);
    StoreModulation(store, trimmed);
}

template <class V, class T>
void MParameterDoubleT<V, T>::StoreValue(MXmlStore& store, MStringT<60> const& attribute, double defaultValue)
{
    std::optional<double> const loaded =
        StoreNamedValuePart(store, attribute, static_cast<double>(GetEditedValue()), defaultValue,
                            static_cast<double>(value.GetMinimum()), static_cast<double>(value.GetMaximum()));
    if (loaded)
        SetLoaded(*loaded);
}

template <class V, class T>
void MParameterDoubleT<V, T>::StoreValue(MXmlStore& store)
{
    // For a parameter without an identifier the name is the key, so renaming it makes existing
    // archives load the default.
    StoreValue(store, identifier.IsEmpty() ? MStringT<60>(name) : MStringT<60>(identifier),
               static_cast<double>(value.GetDefault()));
}

// ---------------------------------------------------------------------------
// per-voice reading

template <class V, class T>
void MParameterDoubleT<V, T>::PrepareVoicedValues()
{
    // For processing values 2, 2 and 5 in three blocks, the ramps are 2 to 2, 2 to 2 and 2 to 5,
    // and only the third counts as moving. A second call within the same block would set start and
    // end both to 5 and lose that ramp.
    MParameterVoiceState* const state = voiceState.get();
    if (state == nullptr)
        return;
    MModulationProcessor* const processor = state->modulationProcessor.get();
    double const current = static_cast<double>(GetProcessingValue());
    double& voiceRampStart = state->voiceRampStart;
    double& voiceRampEnd = state->voiceRampEnd;
    bool& voicePrepared = state->voicePrepared;
    bool& voiceRampWhenModulated = state->voiceRampWhenModulated;
    bool& voiceModulated = state->voiceModulated;
    bool& voiceModulationConstant = state->voiceModulationConstant;
    bool& voiceValuePerBlock = state->voiceValuePerBlock;
    // The first block starts where it ends.
    voiceRampStart = voicePrepared ? voiceRampEnd : current;
    // Overwritten only after the start has been taken from it; the other order would make every
    // ramp flat.
    voiceRampEnd = current;
    voicePrepared = true;
    bool const changed = std::fabs(voiceRampEnd - voiceRampStart) >= 1e-10;
    voiceRampWhenModulated = changed;
    if (processor == nullptr || !processor->IsEnabled())
    {
        // Modulation that is off counts as constant, so a value that stands still can be served
        // once per block.
        voiceModulated = false;
        voiceModulationConstant = true;
    }
    else if (processor->GetRowCount() < 1)
    {
        // An enabled processor without rows still has an effect when analog drift is on; otherwise
        // it is treated like one that is off.
        bool const drift = processor->IsAnalogDriftEnabled();
        voiceModulated = drift;
        voiceModulationConstant = drift ? processor->IsConstantAlways() : true;
    }
    else
    {
        voiceModulated = true;
        voiceModulationConstant = processor->IsConstantAlways();
    }
    voiceValuePerBlock = !changed && voiceModulationConstant;
}

template <class V, class T>
template <class F>
void MParameterDoubleT<V, T>::GetDVoicedModulated(MVoiceInfo const& voice, int n, int first, int count, F* out) const
{
    // Guards the division by n below as well as the empty request.
    if (count <= 0 || n <= 0)
        return;
    MParameterVoiceState const* const state = voiceState.get();
    // Without a voice state every voiced value is the processing value.
    double const current = static_cast<double>(GetProcessingValue());
    double const voiceRampStart = state != nullptr ? state->voiceRampStart : current;
    double const voiceRampEnd = state != nullptr ? state->voiceRampEnd : current;
    bool const voiceModulated = state != nullptr && state->voiceModulated;
    bool const voiceRampWhenModulated = state != nullptr && state->voiceRampWhenModulated;
    double const minimum = static_cast<double>(value.GetMinimum());
    double const span = static_cast<double>(value.GetMaximum()) - minimum;
    auto ratioOf = [&](double v)
    {
        // The processing value may lie outside the range, since SetParameterProcessing does not
        // limit it, so the ratio is clamped before shaping. An empty range gives ratio 0.
        double const f = span != 0.0 ? (v - minimum) / span : 0.0;
        return value.ConvertRatio(f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f));
    };
    double const r0 = ratioOf(voiceRampStart);
    double const r1 = ratioOf(voiceRampEnd);
    // Divided by the whole block n, not by count, so pieces of a block join into one ramp. With
    // range 0..200, no shaping, a ramp from 50 to 100 and n = 4, r0 is 0.25 and step 0.0625; first
    // = 2, count = 2 gives ratios 0.375 and 0.4375, which become 75 and 87.5. The end value 100 is
    // where the next block starts.
    double const step = (r1 - r0) / n;
    // Smaller steps hold r0 for the whole block. A modulated value ramps only if
    // PrepareVoicedValues saw it move.
    bool const ramps = std::fabs(step) >= 1e-10 && (!voiceModulated || voiceRampWhenModulated);
    if (ramps)
        MArray_CopyIncreasing_FloatPtr(out, count, r0 + first * step, step);
    else
        for (int k = 0; k < count; ++k)
            out[k] = static_cast<F>(r0);
    MModulationProcessor* const processor = state != nullptr ? state->modulationProcessor.get() : nullptr;
    // Modulation works on the shaped ratio, so it has to come before the shaping is undone and the
    // range applied.
    if (voiceModulated && processor != nullptr)
        processor->GenerateModulation(voice, out, first, count, n);
    value.ConvertRatioBackArray(out, count);
    // Works in place, with span and minimum in single precision even when F is double.
    MArray_MultiplyThenAdd_FloatPtr(out, out, count, static_cast<float>(span), static_cast<float>(minimum));
}

template <class V, class T>
double MParameterDoubleT<V, T>::GetVoicedBlockValue(MVoiceInfo const& voice, int n) const
{
    MParameterVoiceState const* const state = voiceState.get();
    MModulationProcessor* const processor = state != nullptr ? state->modulationProcessor.get() : nullptr;
    // A processor can only come from a state, so state is not null once the first test has passed.
    // Unmodulated values are returned directly, without the round trip through ratios.
    if (processor == nullptr || !state->voiceModulated)
        return static_cast<double>(GetProcessingValue());
    // Uses the value at the start of the block, so a moving value shows its new position one block
    // later. With range 0..100, no shaping and a start of 25, the ratio is 0.25; if the processor
    // returns 0.35, the result is 35.
    double const voiceRampStart = state->voiceRampStart;
    double const minimum = static_cast<double>(value.GetMinimum());
    double const span = static_cast<double>(value.GetMaximum()) - minimum;
    double f = span != 0.0 ? (voiceRampStart - minimum) / span : 0.0;
    f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    double const r = processor->GetModulationValue(value.ConvertRatio(f), voice, n);
    return minimum + span * value.ConvertRatioBack(r);
}
