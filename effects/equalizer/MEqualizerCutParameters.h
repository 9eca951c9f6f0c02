#pragma once

#include <memory>

#include "equalizer/MHighPassType.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterFrequency.h"
#include "values/MValueFrequency.h"
#include "values/MValueMinOff.h"

// The host parameters of the dynamic equalizer's cut filters, made by
// MDynamicEqualizerCore::ActivateHP / ActivateLP (a side not activated keeps
// null pointers). The frequencies are log10 Hz with "Off" at the end that
// switches the side off; the slopes index MHighPassType / MLowPassType.
// Owned by the equalizer; main thread, automation on the audio thread.
class MEqualizerCutParameters
{
public:
    using HighPassFrequency =
        MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueMinOffT<MValueFrequencyLog>, double>>;
    using LowPassFrequency =
        MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueMaxOffT<MValueFrequencyLog>, double>>;
    using HighPassSlope = MParameterEnumT<MHighPassType>;
    using LowPassSlope = MParameterEnumT<MLowPassType>;

    std::unique_ptr<HighPassFrequency> highPassFrequency;
    std::unique_ptr<HighPassSlope> highPassType;
    std::unique_ptr<LowPassFrequency> lowPassFrequency;
    std::unique_ptr<LowPassSlope> lowPassType;
};
