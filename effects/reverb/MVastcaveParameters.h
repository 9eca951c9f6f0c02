#pragma once

#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterGroup.h"
#include "values/MValueDouble2.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueMinOff.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValuePrevIn.h"
#include "values/MValueScaleLog.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

// The parameter kinds of the reverb module, named once, and the way the
// module gives a continuous parameter its range and default before it
// declares it.

using MVastcavePercents = MParameterDoubleT<MValuePercents, double>;
using MVastcaveTime4 = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;
using MVastcaveRightDelay = MParameterDoubleT<MValueScalePower11T<MValueTimeMS, 4>, double>;
using MVastcaveWidening = MParameterDoubleT<MValueWidening, double>;
using MVastcavePanorama = MParameterDoubleT<MValuePanorama, double>;
using MVastcaveGain = MParameterGainT<MValueGainCO>;
using MVastcaveVolume = MParameterVolumeSqrT<MValueVolumeSqr>;
using MVastcavePrevIn = MParameterDoubleT<MValuePrevIn, double>;
using MVastcavePrevOut = MParameterDoubleT<MValuePrevOut, double>;
using MVastcaveRate = MParameterFrequency_StoreLogT<MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>, double>>;
using MVastcaveFrequencyLog = MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>;
using MVastcaveQ = MParameterDoubleT<MValueScalePowerT<MValueDouble2, 4>, double>;
using MVastcaveLookAhead = MParameterDoubleT<MValueMinOffT<MValueScalePowerT<MValueTimeMS, 4>>, double>;

// Writes range and default into the parameter's value, sets the value to the
// default and declares the parameter (SetD): with a null plug-in it is only
// given its name, identifier and start values. Main thread.
template <class P>
void MVastcaveDeclare(P& parameter, MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id,
                      MStringT<4> const& help, double minimum, double maximum, double defaultValue)
{
    parameter.value.SetMinimum(minimum);
    parameter.value.SetMaximum(maximum);
    parameter.value.OnRangeChanged();
    parameter.value.SetDefaultValue(defaultValue);
    parameter.value.SetValue(defaultValue);
    parameter.SetD(plugin, name, id, help);
}

// Whether a switch or a group switch is on, from its processing value.
inline bool MVastcaveIsOn(MParameter& parameter)
{
    return parameter.GetParameterProcessing() >= 0.5;
}

// Gives a generator's output-stage parameters (predelay to low-pass Q) the
// ranges and defaults that early and late generators share. Main thread.
template <class G>
void MVastcaveDeclareOutputStages(G& g)
{
    constexpr double SqrtHalf = 0.70710678118654757;
    constexpr double Log20 = 1.3010299956639813;
    constexpr double Log20000 = 4.301029995663981;
    MVastcaveDeclare(g.predelay, nullptr, "Predelay", "", "", 0.0, 1.0, 0.0);
    MVastcaveDeclare(g.volume, nullptr, "Volume", "", "", 0.0, 2.0, 1.0);
    MVastcaveDeclare(g.panorama, nullptr, "Panorama", "", "", -1.0, 1.0, 0.0);
    MVastcaveDeclare(g.widening, nullptr, "Widening", "", "", -1.0, 2.0, 0.0);
    MVastcaveDeclare(g.cross, nullptr, "Cross", "", "", 0.0, 2.0, 0.0);
    MVastcaveDeclare(g.input, nullptr, "Input", "", "", 0.0, 2.0, 0.0);
    MVastcaveDeclare(g.output, nullptr, "Output", "", "", 0.0, 2.0, 1.0);
    MVastcaveDeclare(g.modulationDepth, nullptr, "Depth", "", "", 0.0, 1.0, 0.5);
    MVastcaveDeclare(g.modulationRate, nullptr, "Rate", "", "", 0.01, 10.0, 0.2);
    MVastcaveDeclare(g.highPassFrequency, nullptr, "Frequency", "", "", Log20, Log20000, Log20);
    MVastcaveDeclare(g.highPassQ, nullptr, "Q", "", "", 0.05, 100.0, SqrtHalf);
    MVastcaveDeclare(g.lowPassFrequency, nullptr, "Frequency", "", "", Log20, Log20000, Log20000);
    MVastcaveDeclare(g.lowPassQ, nullptr, "Q", "", "", 0.05, 100.0, SqrtHalf);
}
