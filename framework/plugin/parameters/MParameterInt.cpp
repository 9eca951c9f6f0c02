/*
 * Keeps a whole number in step with the ratio 0..1 by which the host and the editor set it, and
 * saves and loads it. The number lives in the value kind: SetParameterEdited turns a ratio into a
 * number and RatioOf turns a number back into a ratio. Write stores without limiting, so a method
 * that needs the number in range limits it first.
 */
#include "parameters/MParameterInt.h"

#include "common/MRand.h"
#include "values/MValueCurve.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <cmath>

template <class V>
MParameterIntT<V>::~MParameterIntT() = default;

template <class V>
void MParameterIntT<V>::SetI(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<4> const& help_,
                             int defaultValue)
{
    Initialize(plugin, name_, id, MStringT<60>(help_));
    SetFlag(FlagStepped, true);
    SetRandomizable(false);
    value.SetDefaultValue(defaultValue);
    Write(defaultValue);
}

template <class V>
void MParameterIntT<V>::SetRange(int minimum, int maximum)
{
    value.SetLimits(minimum, maximum);
    value.OnRangeChanged();
}

template <class V>
int MParameterIntT<V>::GetParameterValueCount()
{
    long long const count = static_cast<long long>(value.GetMaximum()) - value.GetMinimum() + 1;
    return count < 1 ? 1 : static_cast<int>(count);
}

template <class V>
double MParameterIntT<V>::RatioOf(int v) const
{
    int const minimum = value.GetMinimum();
    int const maximum = value.GetMaximum();
    // A range of one number would divide by zero.
    if (maximum == minimum)
        return 0.0;
    // Subtracting as double keeps a wide range from overflowing int. On -10..10 the number 5 gives
    // 15 / 20 = 0.75.
    return MValueCurve::Unit((static_cast<double>(v) - minimum) / (static_cast<double>(maximum) - minimum));
}

template <class V>
double MParameterIntT<V>::GetParameterEdited()
{
    return RatioOf(value.GetValue());
}

template <class V>
double MParameterIntT<V>::GetParameterDefaultValue()
{
    return RatioOf(value.GetDefault());
}

template <class V>
bool MParameterIntT<V>::SetParameterEdited(double ratio)
{
    // NaN would fail both limit tests below and reach the conversion to int, which has no defined
    // result for it.
    if (std::isnan(ratio))
        return false;
    double const minimum = value.GetMinimum();
    double const maximum = value.GetMaximum();
    double x = minimum + (maximum - minimum) * ratio;
    if (x > maximum)
        x = maximum;
    if (x < minimum)
        x = minimum;
    // Rounding before the comparison makes small ratio moves within one step count as no change.
    // On 0..5 the ratio 0.5 gives 2.5, which becomes 2.
    int const next = static_cast<int>(MValueCurve::RoundEven(x));
    if (next == value.GetValue())
        return false;
    // The number is written before the change is queued, so whoever handles the change reads the
    // new one.
    Write(next);
    QueueChange();
    return true;
}

template <class V>
void MParameterIntT<V>::EnsureRange()
{
    int v = value.GetValue();
    if (v > value.GetMaximum())
        v = value.GetMaximum();
    // Tested last, so the minimum wins on a reversed range.
    if (v < value.GetMinimum())
        v = value.GetMinimum();
    Write(v);
}

template <class V>
void MParameterIntT<V>::GenerateRandomSettings()
{
    if (!IsRandomizable())
        return;
    // 64 bits, because the full int range holds 4294967296 numbers.
    long long const span = static_cast<long long>(value.GetMaximum()) - value.GetMinimum() + 1;
    // An empty or reversed range has nothing to draw from.
    if (span <= 0)
        return;
    std::uint32_t const bits = MRandT<MRandBase, unsigned int>::Global.Get();
    // On 3..6 the span is 4, so bits of 10 give 10 mod 4 = 2 and the number 5.
    Write(static_cast<int>(value.GetMinimum() + static_cast<long long>(bits % static_cast<unsigned long long>(span))));
}

template <class V>
MStringT<60> MParameterIntT<V>::GetParameterValueText()
{
    return value.GetText_();
}

template <class V>
MStringT<60> MParameterIntT<V>::GetParameterValueTextFrom01(double ratio)
{
    return value.GetRatioText(ratio);
}

template <class V>
double MParameterIntT<V>::ParseParameterValueText(MStringT<60> const& text)
{
    return value.ParseRatioText(text);
}

template <class V>
void MParameterIntT<V>::Store(MXmlStore& store, char trimmed)
{
    if (!IsStored())
        return;
    if (store.IsSaving())
    {
        if (trimmed || value.GetValue() != value.GetDefault())
            store->SetAttribute(MStringAndHashT<24>(GetStorageIdentifier(1, trimmed)), MVariant(value.GetValue()));
        return;
    }
    MVariant const* const stored = FindStoredValue(store, trimmed);
    // Saving may leave out a number equal to the default, so a missing attribute has to load as
    // the default.
    int x = stored != nullptr ? stored->GetInt32() : value.GetDefault();
    if (x > value.GetMaximum())
        x = value.GetMaximum();
    if (x < value.GetMinimum())
        x = value.GetMinimum();
    Write(x);
}

template <class V>
void MParameterIntT<V>::StoreValue(MXmlStore& store, MStringT<60> const& attribute, int defaultValue)
{
    MStringAndHashT<24> const key(attribute);
    if (store.IsSaving())
    {
        if (value.GetValue() != defaultValue)
            store->SetAttribute(key, MVariant(value.GetValue()));
        return;
    }
    // GetAttribute takes no key and reads what HasAttribute has just found, so the test must come
    // first. Loading needs the same defaultValue as saving, or an omitted number comes back
    // different.
    Write(store->HasAttribute(key) ? store->GetAttribute().GetInt32() : defaultValue);
}

// The bodies are in this file and the header declares these instantiations extern, so a new value
// kind needs a line in both places to link.
template class MParameterIntT<MValueNumber<int, int, 1, 0>>;
template class MParameterIntT<MValueIntSigned>;
template class MParameterIntT<MValuePlus1>;
template class MParameterIntT<MValuePow2>;
template class MParameterIntT<MValueMinOffT<MValueNumber<int, int, 1, 0>>>;
