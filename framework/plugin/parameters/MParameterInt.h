#pragma once

#include "parameters/MParameter.h"
#include "values/MValueIntSigned.h"
#include "values/MValueMinOff.h"
#include "values/MValueNumber.h"

#include <concepts>
#include <cstdint>

class MXmlStore;

// A parameter whose value is a whole number in a range. V is an integer
// value kind (MValueNumber<int, int, 1, 0> or a kind derived from it): it
// holds the number (its own or an outside int of the module), the range, the
// default and the texts. The value the editor and the host set is the value
// the signal code reads, so a host change applies at once: edited and
// processing ratio are one. The owner sets the range on value (SetRange, or
// the value's setters and OnRangeChanged) before or after SetI. Main thread;
// host automation may set it on the audio thread, which takes no lock and
// allocates nothing.
template <class V>
class MParameterIntT : public MParameterWithGUI
{
public:
    // Bits of intFlags.
    enum : std::uint8_t
    {
        IntRandom = 1u << 0
    };

    // The constructors are templates of their own so that the explicit
    // instantiations of this class (in the .cpp) leave out the ones whose
    // constraints the value kind fails: some compilers instantiate even
    // those with the class.

    // Own storage 0 on the range 0..1.
    template <class W = V>
    requires std::default_initializable<W> MParameterIntT() { SetFlag(FlagStepped, true); }
    template <class W = V>
    requires(!std::default_initializable<W>) MParameterIntT() : value(typename W::Storage(0), 0, 1)
    {
        SetFlag(FlagStepped, true);
    }
    // Bound to storage (an outside int, or an own start value) on a range.
    template <class W = V>
    requires std::constructible_from<W, typename W::Storage const&, int, int>
    MParameterIntT(typename W::Storage const& storage, int minimum, int maximum) : value(storage, minimum, maximum)
    {
        SetFlag(FlagStepped, true);
    }
    ~MParameterIntT() override;

    // Declares the parameter (Initialize); sets the stepped flag, clears the
    // random flag, and makes the given default the value's default and its
    // current value. The range is left as it is.
    void SetI(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help,
              int defaultValue);
    // The range minimum..maximum, then the value limited to it.
    void SetRange(int minimum, int maximum);

    int GetParameterType() override { return TypeInteger; }
    MValue* GetValue() override { return &value; }
    // max - min + 1 (at least 1).
    int GetParameterValueCount() override;
    // (v - min) / (max - min) limited to 0..1; 0 when the range is one number.
    double GetParameterEdited() override;
    double GetParameterProcessing() override { return GetParameterEdited(); }
    double GetParameterDefaultValue() override;
    // min + (max - min) r limited to the range and rounded to the nearest
    // integer, ties to even; an unchanged value (or a ratio that is not a
    // number) returns false and queues nothing.
    bool SetParameterEdited(double ratio) override;
    // The value limited to the maximum, then raised to the minimum.
    void EnsureRange() override;
    // With the random flag: one step of the global generator, min + (bits
    // mod (max - min + 1)); an empty or reversed range leaves the value.
    void GenerateRandomSettings() override;
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;
    // The stored form: a 32-bit integer, written when it differs from the
    // default (always in group mode); loaded limited to the range.
    void Store(MXmlStore& store, char trimmed) override;
    // The value under a name of the caller's against the caller's default
    // (no prefix, no stored-flag test, no limiting on load).
    void StoreValue(MXmlStore& store, MStringT<60> const& attribute, int defaultValue);

    int GetInt() const { return value.GetValue(); }
    void SetRandomizable(bool on)
    {
        intFlags = static_cast<std::uint8_t>(on ? (intFlags | IntRandom) : (intFlags & ~IntRandom));
    }
    bool IsRandomizable() const { return (intFlags & IntRandom) != 0; }

    // Ahead of the value: it fills the room after the editor's small fields.
    std::uint8_t intFlags = 0;
    V value;

private:
    double RatioOf(int v) const;
    void Write(int v) { *value.GetVariable() = v; }
};

using MParameterInt = MParameterIntT<MValueNumber<int, int, 1, 0>>;
using MParameterIntSigned = MParameterIntT<MValueIntSigned>;
using MParameterIntPlus1 = MParameterIntT<MValuePlus1>;
using MParameterIntPow2 = MParameterIntT<MValuePow2>;
using MParameterIntMinOff = MParameterIntT<MValueMinOffT<MValueNumber<int, int, 1, 0>>>;

extern template class MParameterIntT<MValueNumber<int, int, 1, 0>>;
extern template class MParameterIntT<MValueIntSigned>;
extern template class MParameterIntT<MValuePlus1>;
extern template class MParameterIntT<MValuePow2>;
extern template class MParameterIntT<MValueMinOffT<MValueNumber<int, int, 1, 0>>>;
