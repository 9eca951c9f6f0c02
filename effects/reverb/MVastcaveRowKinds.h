#pragma once

#include "parameters/MParameterBool.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGroup.h"
#include "parameters/MParameterInt.h"
#include "parameters/MParameterText.h"
#include "reverb/MVastcaveParameters.h"
#include "reverb/common/MGeneratorParameterRow.h"
#include "runtime/MException.h"
#include "values/MValuePitch.h"

// The parameter class of each kind of generator parameter row, and a visit
// of a row's parameter object as that class. Shared by the declarations and
// by the change path's value reads.
namespace MVastcaveRowKinds
{
using Integer = MParameterIntT<MValueNumber<int, int, 1, 0>>;
using Enumeration = MParameterEnumBaseT<MValueStaticStringList>;
using PercentsCentred = MParameterDoubleT<MValuePercentsCO, double>;
using Double2 = MParameterDoubleT<MValueDouble2, double>;
using Gain = MParameterGainT<MValueGain>;
using Pitch = MParameterDoubleT<MValuePitch, double>;

// Calls continuous(p) with p as the class of a continuous kind, or
// other(p) with p as the class of any other kind (tab, group, switch,
// integer, enumeration, text). Checked: an object of another class than
// its kind names throws, so a mistaken table row fails at declaration.
template <bool Checked, class C, class O>
void Visit(MGeneratorParameterRow::Kind kind, MParameterWithGUI& parameter, C&& continuous, O&& other)
{
    auto as = [&parameter]<class P>(P*) -> P&
    {
        if constexpr (Checked)
        {
            P* const p = dynamic_cast<P*>(&parameter);
            if (p == nullptr)
                throw MException("A generator parameter does not have the class of its row.");
            return *p;
        }
        else
            return static_cast<P&>(parameter);
    };
    using K = MGeneratorParameterRow;
    switch (kind)
    {
    case K::Tab:
        other(as(static_cast<MParameterTab*>(nullptr)));
        return;
    case K::Group:
    case K::GroupNoSwitch:
        other(as(static_cast<MParameterGroup*>(nullptr)));
        return;
    case K::Bool:
        other(as(static_cast<MParameterBool*>(nullptr)));
        return;
    case K::Integer:
        other(as(static_cast<Integer*>(nullptr)));
        return;
    case K::Order:
    case K::EarlyMode:
        other(as(static_cast<Enumeration*>(nullptr)));
        return;
    case K::Text:
        other(as(static_cast<MParameterText*>(nullptr)));
        return;
    case K::Time4:
        continuous(as(static_cast<MVastcaveTime4*>(nullptr)));
        return;
    case K::Percents:
        continuous(as(static_cast<MVastcavePercents*>(nullptr)));
        return;
    case K::PercentsCentred:
        continuous(as(static_cast<PercentsCentred*>(nullptr)));
        return;
    case K::VolumeSqr:
        continuous(as(static_cast<MVastcaveVolume*>(nullptr)));
        return;
    case K::Panorama:
        continuous(as(static_cast<MVastcavePanorama*>(nullptr)));
        return;
    case K::Widening:
        continuous(as(static_cast<MVastcaveWidening*>(nullptr)));
        return;
    case K::PrevIn:
        continuous(as(static_cast<MVastcavePrevIn*>(nullptr)));
        return;
    case K::PrevOut:
        continuous(as(static_cast<MVastcavePrevOut*>(nullptr)));
        return;
    case K::FrequencyStoreLog:
        continuous(as(static_cast<MVastcaveRate*>(nullptr)));
        return;
    case K::FrequencyLog:
        continuous(as(static_cast<MVastcaveFrequencyLog*>(nullptr)));
        return;
    case K::Q4:
        continuous(as(static_cast<MVastcaveQ*>(nullptr)));
        return;
    case K::Double2:
        continuous(as(static_cast<Double2*>(nullptr)));
        return;
    case K::Gain:
        continuous(as(static_cast<Gain*>(nullptr)));
        return;
    case K::Pitch:
        continuous(as(static_cast<Pitch*>(nullptr)));
        return;
    case K::GainCentred:
        continuous(as(static_cast<MVastcaveGain*>(nullptr)));
        return;
    }
}
} // namespace MVastcaveRowKinds
