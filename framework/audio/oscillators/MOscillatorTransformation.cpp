#include "oscillators/MOscillatorTransformation.h"

#include "kernels/MOscillatorKernels.h"
#include "kernels/MWaveformTransformKernels.h"

namespace
{
using TransformPointer = MKernelPointer<void DRIFT_WAVEFORM_TRANSFORM_PARAMETERS>;

#define DRIFT_TRANSFORMATION_ENTRY(name, result, parameters, arguments) &name##Ptr,

// Transformation n (1..29) is entry n - 1: the kernel list's order.
TransformPointer* const Transformations[] = {DRIFT_WAVEFORM_TRANSFORM_KERNELS(DRIFT_TRANSFORMATION_ENTRY)};

#undef DRIFT_TRANSFORMATION_ENTRY

static_assert(sizeof(Transformations) / sizeof(Transformations[0]) == MOscillatorTransformation::TransformationCount);
} // namespace

void MOscillatorTransformation::ProcessSamplesByIndices(const MOscillatorInterpolator& table, int type, float* out,
                                                        const float* positions, const float* amounts, int amountShift,
                                                        int count, char cubic)
{
    if (type == 0)
    {
        if (cubic != 0)
            MOsc_GetFrom01CubicByIndicesPtr(table, out, positions, count);
        else
            MOsc_GetFrom01ByIndicesPtr(table, out, positions, count);
        return;
    }
    if (type < 1 || type > TransformationCount)
        return;
    (*Transformations[type - 1])(table, out, positions, amounts, amountShift, count, cubic);
}
