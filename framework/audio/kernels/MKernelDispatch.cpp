// The kernel pointers and dispatchers of every family, over the families'
// build tables, and the level they bind by.

#include "kernels/MKernelDispatch.h"

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MArrayStretchKernels.h"
#include "kernels/MConvolutionDirect.h"
#include "kernels/MDelayLineKernels.h"
#include "kernels/MEnvelopeKernels.h"
#include "kernels/MFilterRunners.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/MModulationKernels.h"
#include "kernels/MOscillatorKernels.h"
#include "kernels/MSaturationKernels.h"
#include "kernels/MStereoKernels.h"
#include "kernels/MWaveformTransformKernels.h"
#include "kernels/wide/MWideGroups.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
DRIFT_DELAY_LINE_KERNELS(DRIFT_KERNEL_DEFINE)

// The weak table entries above do not make the linker take a wide source's
// object out of the library; these references to every group's mark do.
DRIFT_WIDE_GROUP_REFERENCE

namespace
{
std::atomic<int> CachedLevel{-1};

bool Named(const char* text, const char* name)
{
    // Letters compare without case: "AVX2" and "avx2" alike.
    for (; *text != '\0' && *name != '\0'; ++text, ++name)
    {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *name)
            return false;
    }
    return *text == '\0' && *name == '\0';
}

// Read while the library loads, so that the variable's complaint comes
// before any audio thread runs and no first call pays for the reading.
[[maybe_unused]] const int LevelAtLoad = MKernelLevel();
} // namespace

int MKernelLevelFrom(const char* text, int detected, bool* known)
{
    if (known != nullptr)
        *known = true;
    if (text == nullptr)
        return detected;
    int cap = -1;
    if (Named(text, "portable"))
        cap = MSystemInformationBase::LevelAVX;
    else if (Named(text, "avx2"))
        cap = MSystemInformationBase::LevelAVX2;
    else if (Named(text, "avx512"))
        cap = MSystemInformationBase::LevelAVX512;
    else
    {
        const char* end = text + std::strlen(text);
        int number = -1;
        const auto [rest, error] = std::from_chars(text, end, number);
        if (error == std::errc() && rest == end && rest != text && number >= 0 && number <= 9)
            cap = number;
    }
    if (cap < 0)
    {
        if (known != nullptr)
            *known = false;
        return detected;
    }
    return cap < detected ? cap : detected;
}

int MKernelLevel()
{
    const int cached = CachedLevel.load(std::memory_order_acquire);
    if (cached >= 0)
        return cached;
    const char* text = std::getenv("DRIFT_KERNEL_LEVEL");
    bool known = true;
    const int level = MKernelLevelFrom(text, MSystemInformationBase::GetInstructionSet(), &known);
    // Threads that compute at once compute the same value; the one that
    // stores it first says what was wrong with the variable, once.
    int expected = -1;
    if (CachedLevel.compare_exchange_strong(expected, level, std::memory_order_acq_rel) && !known)
        std::fprintf(stderr,
                     "DRIFT_KERNEL_LEVEL=\"%.32s\" is not portable, avx2, avx512 or a level 0 to 9: left at level %d\n",
                     text, level);
    return level;
}

const char* MKernelBuildName(int level)
{
    if (level > MSystemInformationBase::LevelAVX2)
        return "AVX512 (256-bit)";
    if (level == MSystemInformationBase::LevelAVX2)
        return "AVX2";
    return "portable";
}

const char* MKernelBuildName()
{
    return MKernelBuildName(MKernelLevel());
}
