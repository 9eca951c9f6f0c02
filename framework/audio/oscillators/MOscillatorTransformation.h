#pragma once

#include "oscillators/MOscillatorInterpolator.h"

// Reads a signal generator's single-cycle table plainly or through one of
// its 29 waveform transformations. Type 0 is the plain read (cubic or
// linear, the amounts unused); types 1 to 29 are the transformations in the
// order of the waveform-transform kernels (MOscTransform_PWM ..
// MOscTransform_RecurseSynced2); any other type writes nothing. Element i is
// read at positions[i] (a phase, 0..1) and transformed with
// amounts[i >> amountShift]. Every routine is reached through its kernel
// pointer. No state, no allocation; any thread.
class MOscillatorTransformation
{
public:
    static constexpr int TransformationCount = 29;

    static void ProcessSamplesByIndices(const MOscillatorInterpolator& table, int type, float* out,
                                        const float* positions, const float* amounts, int amountShift, int count,
                                        char cubic);

    // Writes count samples read along the phase, from phaseStart in steps of
    // phaseStep, and returns the phase after the last one. Type 0 reads the
    // table directly; the others read it at the generated positions through
    // their transformation with the amounts amountStart + i * amountStep,
    // clamped to 0..1. A step below 1e-10 in magnitude uses amountStart
    // alone, unclamped, for every sample. Scratch buffers come from the stack
    // up to 1024 entries and from the pooled scratch memory beyond, so a call
    // allocates nothing once the pool has blocks.
    static double ProcessSamples(const MOscillatorInterpolator& table, int type, float* out, double phaseStart,
                                 double phaseStep, double amountStart, double amountStep, int count, char cubic);
};
