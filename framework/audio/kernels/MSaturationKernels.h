#pragma once

// The block routines of the waveshaper MSaturation and their selector.
// MSaturation::Initialize asks MGetSaturationProcessSamplesFnPtr(antiAlias,
// knee, folder, mode) for the routine that fits its settings and keeps the
// pointer; it is null for a mode outside 0 to 8. Modes 0 to 6 are the curves
// "Soft 1" to "Clip 3"; mode 7 folds with the "Soft 2" curve and mode 8 with
// the "Clip 3" curve. A non-zero antiAlias gives the curve's anti-aliased
// routine whatever the other two flags say.
//
// Every routine is void(const MSaturation&, MSaturationState&, const float*
// in, float* out, int count); in and out may be the same array; a count of 0
// or less does nothing. The plain, knee and folding routines compute, for
// each sample x in single precision, with u = |x|, h the threshold (0
// without the knee), g the output gain, k the input scale, m the output
// scale, D the fold scale and P the curve:
//
//   knee and u < h       y = g u
//   no fold              y = ceiling if u >= 1, else g (h + m P(k (u - h)))
//   fold                 A = u - h for u <= 1; beyond, (1 - h) tri((u - h) D)
//                        with the knee and tri(u) without it, tri being the
//                        triangle wave between 0 and 1 of period 2;
//                        y = g (h + m P(k A))
//   then y takes the sign of x (x = 0 gives +0), and with d = y - x,
//   out = x + w (d + a min(|d|, |y|)^2), w the amount and a the even-harmonic
//   amount. The even-harmonic term is left out altogether when a <= 1e-8, a
//   choice made once per block.
//
// ("Soft 4" is computed as u' / (1 + (k u')^2), u' the curve argument before
// scaling, which is m P(k u') written without the scales.) Four samples go
// per vector step; the vector step and the single-sample step compute the
// same operations in the same order, so a block gives, sample for sample,
// what the shaper's per-sample routine gives.
//
// The anti-aliased routines run the shaper's own one-sample anti-aliased
// step (MSaturationBase::ProcessSoft1AA ... ProcessClip3AA) for each sample,
// carrying its state from block to block, and mix g times its result with the
// same output formula, so they too equal the per-sample routine.
//
// The wide builds (kernels/wide/MSaturationKernels_Wide.cpp) select the same
// kind of routine for every argument set. Their plain routines walk 8 lanes,
// then 4, then single samples, with fused steps: "Soft 1" takes the lane sine
// in the lanes and sinf in single samples, "Soft 4" the refined reciprocal in
// the lanes and an exact division singly, so a value may differ in its last
// bits from the portable build and between lanes and single samples ("Clip
// 1" and "Clip 3" likewise with the lane tanh and atan against tanhf and
// atanf, "Clip 2" with the refined reciprocal). Their anti-aliased routines
// are scalar double per sample like the portable ones, with the closed forms
// in fused steps and the output formula in the portable build's steps.
//
// Re-entrant, no locks, no allocation; one channel's state belongs to one
// thread at a time. The plain routines take a copy of the parameters when
// they start; the anti-aliased routines read them at every sample.

#include "kernels/MKernelDispatch.h"
#include "saturation/MSaturation.h"

// clang-format off
#define DRIFT_SATURATION_KERNELS(X)                                                                                    \
    X(MGetSaturationProcessSamplesFn, MSaturationProcessSamplesFn,                                                     \
      (char antiAlias, char knee, char folder, int mode), (antiAlias, knee, folder, mode))
// clang-format on

DRIFT_SATURATION_KERNELS(DRIFT_KERNEL_DECLARE)

// The kind of a block routine of a build, for tests: curve * 8 + anti-aliased
// * 4 + knee * 2 + fold (curve 0 to 6, the modes' curves; an anti-aliased
// routine has neither knee nor fold), or -1 for a routine the build's
// selector never returns.
int MSaturationRoutineKind_Default(MSaturationProcessSamplesFn routine);
DRIFT_KERNEL_WIDE_BUILD int MSaturationRoutineKind_AVX2(MSaturationProcessSamplesFn routine);
DRIFT_KERNEL_WIDE_BUILD int MSaturationRoutineKind_AVX512(MSaturationProcessSamplesFn routine);
