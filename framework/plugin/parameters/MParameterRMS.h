#pragma once

#include "parameters/MParameterDouble.h"
#include "values/MValueMinOff.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

// The RMS window of the dynamics modules: a time on a square scale whose
// minimum end reads "Peak". Range 0..1 until the owning module sets its
// range and default. Same threads as every continuous parameter.
class MParameterRMS_2 : public MParameterDoubleT<MValueMinOffT<MValueScalePowerT<MValueTimeMS, 2>>, double>
{
public:
    MParameterRMS_2();
    ~MParameterRMS_2() override;
};
