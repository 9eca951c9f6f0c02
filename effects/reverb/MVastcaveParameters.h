#pragma once

#include "parameters/MParameterBool.h"
#include "parameters/MParameterDeclare.h"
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
    MDeclareInRange(parameter, plugin, name, id, help, minimum, maximum, defaultValue);
}

// Whether a switch or a group switch is on, from its processing value.
inline bool MVastcaveIsOn(MParameter& parameter)
{
    return parameter.GetParameterProcessing() >= 0.5;
}

// A group's processing value is 1 when its switch is on and 0 otherwise:
// the switch itself, without the two virtual calls (the module asks a
// dozen groups every block).
inline bool MVastcaveIsOn(MParameterGroup& group)
{
    return group.IsOn();
}

// The parameters that every early and late generator has around its own
// algorithm: its on/off group, the output stages (predelay, volume,
// panorama, widening, polarity, the two filters), the cross-feed and chain
// mixes and the vibrato. The constructor gives them the ranges and defaults
// of the generators' parameter tables, so that an undeclared generator
// already processes as a declared one would; the module declares them.
struct MVastcaveGeneratorParameters
{
    MVastcaveGeneratorParameters();
    ~MVastcaveGeneratorParameters();

    MParameterGroup group;
    MVastcaveTime4 predelay;
    MVastcaveVolume volume;
    MVastcavePanorama panorama;
    MVastcaveWidening widening;
    MVastcavePercents cross;
    MVastcavePrevIn input;
    MVastcavePrevOut output;
    MParameterBool invert;
    MParameterGroup modulation;
    MVastcavePercents modulationDepth;
    MVastcaveRate modulationRate;
    MParameterGroup highPass;
    MVastcaveFrequencyLog highPassFrequency;
    MVastcaveQ highPassQ;
    MParameterGroup lowPass;
    MVastcaveFrequencyLog lowPassFrequency;
    MVastcaveQ lowPassQ;
};
