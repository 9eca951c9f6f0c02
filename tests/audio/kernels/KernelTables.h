#pragma once

// The runner tables of the kernel test files, one per family group, so that
// the dispatch tests can reach every family.

#include "kernels/KernelGolden.h"

const KernelRunners& ArrayKernelRunners();
const KernelRunners& ArrayDoubleKernelRunners();
const KernelRunners& StereoKernelRunners();
const KernelRunners& ModulationKernelRunners();
const KernelRunners& EnvelopeKernelRunners();
const KernelRunners& InterpolationKernelRunners();
const KernelRunners& ArrayStretchKernelRunners();
const KernelRunners& ConvolutionKernelRunners();
const KernelRunners& OscillatorKernelRunners();
const KernelRunners& WaveformTransformKernelRunners();
const KernelRunners& DelayLineKernelRunners();
