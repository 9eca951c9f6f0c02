#pragma once

// The family groups of the wide kernel builds: one source per group in this
// folder (MArrayKernels_Wide.cpp for the families of MArrayKernels.h, and so
// on), compiled once for each wide build. Each source carries a mark per
// build, and the dispatch tables refer to every mark: the wide routines are
// reached through weak table entries (MKernelDispatch.h), which alone would
// not make the linker take a group's object out of the library.
//
// Portable code may include this header; it declares data only.

// clang-format off
#define DRIFT_WIDE_GROUPS(X)                                                                                           \
    X(MArrayKernels)                                                                                                   \
    X(MArrayDoubleKernels)                                                                                             \
    X(MStereoKernels)                                                                                                  \
    X(MModulationKernels)                                                                                              \
    X(MEnvelopeKernels)                                                                                                \
    X(MInterpolationKernels)                                                                                           \
    X(MArrayStretchKernels)                                                                                            \
    X(MConvolutionDirect)                                                                                              \
    X(MSaturationKernels)                                                                                              \
    X(MFilterRunners)                                                                                                  \
    X(MOscillatorKernels)                                                                                              \
    X(MWaveformTransformKernels)                                                                                       \
    X(MDelayLineKernels)
// clang-format on

#define DRIFT_WIDE_GROUP_MARKS(group)                                                                                  \
    extern const char group##_Wide_AVX2;                                                                               \
    extern const char group##_Wide_AVX512;
DRIFT_WIDE_GROUPS(DRIFT_WIDE_GROUP_MARKS)
#undef DRIFT_WIDE_GROUP_MARKS

// The references, as the entries of one array of the dispatch source.
#define DRIFT_WIDE_GROUP_MARK_ENTRIES(group) &group##_Wide_AVX2, &group##_Wide_AVX512,
#define DRIFT_WIDE_GROUP_REFERENCE                                                                                     \
    extern const char* const MKernelWideGroupMarks[];                                                                  \
    const char* const MKernelWideGroupMarks[] = {DRIFT_WIDE_GROUPS(DRIFT_WIDE_GROUP_MARK_ENTRIES)};
