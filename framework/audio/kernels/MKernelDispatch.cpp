// The kernel pointers and dispatchers of every family, over the families'
// build tables. A wide build enters its variants here and nowhere else.

#include "kernels/MKernelDispatch.h"

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MArrayStretchKernels.h"
#include "kernels/MConvolutionDirect.h"
#include "kernels/MEnvelopeKernels.h"
#include "kernels/MFilterRunners.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/MModulationKernels.h"
#include "kernels/MOscillatorKernels.h"
#include "kernels/MSaturationKernels.h"
#include "kernels/MStereoKernels.h"
#include "kernels/MWaveformTransformKernels.h"

DRIFT_ARRAY_FLOAT_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_ARRAY_DOUBLE_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_STEREO_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_MODULATION_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_ENVELOPE_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_INTERPOLATION_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_ARRAY_STRETCH_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_CONVOLUTION_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_SATURATION_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_FILTER_RUNNER_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_OSCILLATOR_KERNELS(DRIFT_KERNEL_DEFINE)
DRIFT_WAVEFORM_TRANSFORM_KERNELS(DRIFT_KERNEL_DEFINE)
