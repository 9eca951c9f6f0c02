/*
 * Routes a read of a single-cycle table to the kernel that does it, through a table of kernel
 * pointers indexed by the transformation type. ProcessSamples turns a phase ramp and an amount
 * ramp into arrays, then hands them to ProcessSamplesByIndices, which picks the kernel. Type 0
 * skips that work and goes straight to the plain read kernels, which step the phase themselves.
 */
#include "oscillators/MOscillatorTransformation.h"

#include "kernels/MOscillatorKernels.h"
#include "kernels/MWaveformTransformKernels.h"
#include "memory/MTemp.h"

#include <algorithm>
#include <cmath>

namespace
{
using TransformPointer = MKernelPointer<void DRIFT_WAVEFORM_TRANSFORM_PARAMETERS>;

// Each entry is the address of a kernel pointer variable, not of the kernel, so a call follows
// whatever that variable holds at that moment.
#define DRIFT_TRANSFORMATION_ENTRY(name, result, parameters, arguments) &name##Ptr,

// Transformation n (1..29) is entry n - 1: the kernel list's order.
TransformPointer* const Transformations[] = {DRIFT_WAVEFORM_TRANSFORM_KERNELS(DRIFT_TRANSFORMATION_ENTRY)};

#undef DRIFT_TRANSFORMATION_ENTRY

// Ties the list's length to the range check in ProcessSamplesByIndices; a kernel added to the list
// without raising the count stops the build.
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

double MOscillatorTransformation::ProcessSamples(const MOscillatorInterpolator& table, int type, float* out,
                                                 double phaseStart, double phaseStep, double amountStart,
                                                 double amountStep, int count, char cubic)
{
    if (type == 0)
    {
        if (cubic != 0)
            return MOsc_GetFrom01CubicPtr(table, out, phaseStart, phaseStep, count);
        return MOsc_GetFrom01Ptr(table, out, phaseStart, phaseStep, count);
    }
    if (count <= 0)
        return phaseStart;

    constexpr int stackEntries = 1024;
    // Decides whether one amount serves the whole block or each sample needs its own; it also sets
    // the scratch size and the shift below.
    bool const perSample = std::fabs(amountStep) >= 1e-10;
    float stackPositions[stackEntries];
    float stackAmounts[stackEntries];
    float singleAmount = static_cast<float>(amountStart);

    // One pooled block holds both buffers when they exceed the stack.
    MTemp::Block* pooled = nullptr;
    float* positions = stackPositions;
    float* amounts = &singleAmount;
    if (count > stackEntries)
    {
        // Positions fill the first count floats, and amounts, if needed, the next count: 2000
        // samples with a moving amount take 4000 floats.
        pooled = MTemp::GetBuffer(static_cast<int>(sizeof(float)) * count * (perSample ? 2 : 1));
        positions = static_cast<float*>(pooled->Data);
    }
    double const next = MOsc_GeneratePositionsPtr(positions, phaseStart, phaseStep, count);

    // With a shift of 30, i >> 30 is 0 for every index below 2^30, so all samples read the single
    // amount; a shift of 0 gives each sample its own.
    int shift = 30;
    if (perSample)
    {
        amounts = pooled != nullptr ? positions + count : stackAmounts;
        // Each amount is computed from i instead of by accumulation, so rounding errors do not
        // build up. From 0.5 in steps of 0.25, the fourth value, 1.25, is clamped to 1.
        for (int i = 0; i < count; ++i)
            amounts[i] = static_cast<float>(std::clamp(amountStart + i * amountStep, 0.0, 1.0));
        shift = 0;
    }
    ProcessSamplesByIndices(table, type, out, positions, amounts, shift, count, cubic);
    // The kernel has finished with both arrays here, so the block can go back to the pool; next is
    // a plain value and outlives it.
    if (pooled != nullptr)
        MTemp::ReturnBuffer(pooled);
    return next;
}
