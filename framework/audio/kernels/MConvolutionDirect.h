#pragma once

// The direct (time-domain) convolution of a block with a short kernel, added
// to an output block: for j from 0 to count - 1,
//   out[j] = out[j] + sum over k < kernelLength of kernel[k] * in[j - k].
// The kernelLength - 1 samples before in[0] must be readable and hold the
// preceding input; in and out must not overlap. Kernel lengths are multiples
// of 4 (callers pad with zero taps); another length still gives the full
// direct sum. count <= 0 or kernelLength <= 0 leaves out unchanged. Call it
// through MConvolutionDirectPtr; re-entrant, any thread (the convolution
// engine runs it on the audio thread for the head of an impulse response).

#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_CONVOLUTION_KERNELS(X)                                                                                   \
    X(MConvolutionDirect, void, (float* in, float* out, int count, float* kernel, int kernelLength),                  \
      (in, out, count, kernel, kernelLength))
// clang-format on

DRIFT_CONVOLUTION_KERNELS(DRIFT_KERNEL_DECLARE)
