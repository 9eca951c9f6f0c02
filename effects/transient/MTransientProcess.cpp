// The block routine of the transient shaper: the detector signal, the
// curve's evaluator, the choice of the kernel and the output gain. The
// kernels themselves are in MTransientKernels.cpp.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "MAccelerate.h"
#include "kernels/MArrayKernels.h"
#include "transient/MTransientPlugin.h"

namespace
{

// Below this link amount every channel hears only itself; above one less
// than it they share one mean detector.
constexpr double LinkThreshold = 1e-5;
// The scratch follows the largest block within these bounds; longer blocks
// run in pieces of the upper bound.
constexpr int ShortestScratch = 64;
constexpr int LongestScratch = 8192;

// d = s * s.
void Square(float* d, float const* s, int n)
{
    vDSP_vsq(s, 1, d, 1, static_cast<vDSP_Length>(n));
}

} // namespace

MTransientPlugin::MKernelFlags MTransientPlugin::GetKernelFlags(float saturationAmount) const
{
    MKernelFlags flags;
    int const mode = output.GetIndex();
    flags.OutputMode = mode >= MOutputMode::Normal && mode < MOutputMode::Count ? mode : MOutputMode::Normal;
    flags.Saturate = saturationAmount > 1e-8f;
    flags.LevelIndependent = LevelIndependentActive;
    flags.WindowedPower = WindowedPower;
    flags.WindowedLevel = WindowedLevel;
    flags.AttackActive = AttackActive;
    flags.SustainActive = SustainActive;
    flags.Transform = TransformationEnabled && AttackActive;
    return flags;
}

int MTransientPlugin::GetKernelChannelCount(MVoice const& voice) const
{
    int n = std::min(GetChannelCount(), kernelScratchChannels);
    for (int count : {voice.PowerSmoothers.GetCount(), voice.LevelSmoothers.GetCount(), voice.PowerWindows.GetCount(),
                      voice.LevelWindows.GetCount(), voice.AttackSaturatorStates.GetCount()})
        n = std::min(n, count);
    return std::max(n, 0);
}

void MTransientPlugin::SizeKernelScratch()
{
    int const channels = std::max(GetChannelCount(), 0);
    int const length = std::clamp(static_cast<int>(maxBlockSize), ShortestScratch, LongestScratch);
    // Whole groups of eight floats keep every buffer on a 32-byte boundary.
    int const stride = (length + 7) & ~7;
    kernelScratch.SetCountZeroIfChanged(stride * (channels + 2) + 8);
    kernelTables.SetCountZeroIfChanged(3 * std::max(channels, 1));
    float* base = kernelScratch.GetData();
    std::uintptr_t const misalign = reinterpret_cast<std::uintptr_t>(base) & 31u;
    if (misalign != 0)
        base += (32u - misalign) / sizeof(float);
    kernelDetectors = base;
    kernelAttack = base + static_cast<std::size_t>(channels) * stride;
    kernelDry = kernelAttack + stride;
    kernelStride = stride;
    kernelScratchLength = length;
    kernelScratchChannels = channels;
}

void MTransientPlugin::ProcessTransient(MVoice& voice, float** in, float** out, int count)
{
    // Settings hold for the whole block.
    double const link = linkChannels.GetProcessingValue();
    float const amount = static_cast<float>(saturation.GetProcessingValue());
    int const n = GetKernelChannelCount(voice);

    // The side chain is heard only where the module has that bus.
    bool const sideChainOn = sideChain.IsOn();
    inputBusesInUse = sideChainOn ? 2 : 1;
    float** source = in;
    if (sideChainOn && inputBusCount >= 2)
    {
        source = in + channelSlots;
        for (int c = 0; c < n; ++c)
            if (source[c] == nullptr)
                source = in;
    }

    if (TransformationEnabled)
        TransformationComputer.Initialize(Transformation, 0, 0);
    Kernel const kernel = SelectKernel(GetKernelFlags(amount));

    float** const detector = kernelTables.GetData();
    float** const mainInput = detector + n;
    float** const shaped = mainInput + n;
    bool const linked = link > 1.0 - LinkThreshold && n >= 2;
    bool const blended = !linked && link >= LinkThreshold && n >= 2;
    float const mean = static_cast<float>(1.0 / n);
    double const share = link / n;
    float const own = static_cast<float>((1.0 - link) + share);
    float const cross = static_cast<float>(share);

    for (int done = 0; done < count && n > 0;)
    {
        int const m = std::min(count - done, kernelScratchLength);
        for (int c = 0; c < n; ++c)
        {
            mainInput[c] = in[c] + done;
            shaped[c] = out[c] + done;
            detector[c] = kernelDetectors + static_cast<std::ptrdiff_t>(c) * kernelStride;
        }
        if (linked)
        {
            float* const d = detector[0];
            Square(d, source[0] + done, m);
            for (int c = 1; c < n; ++c)
            {
                float const* const s = source[c] + done;
                vDSP_vma(s, 1, s, 1, d, 1, d, 1, static_cast<vDSP_Length>(m));
            }
            vDSP_vsmul(d, 1, &mean, d, 1, static_cast<vDSP_Length>(m));
            for (int c = 1; c < n; ++c)
                detector[c] = d;
        }
        else if (blended)
        {
            for (int c = 0; c < n; ++c)
            {
                float const* const s = source[c] + done;
                MArray_MultiplyArraysMul_FloatPtr(detector[c], s, s, m, own);
                for (int k = 0; k < n; ++k)
                    if (k != c)
                    {
                        float const* const t = source[k] + done;
                        MArray_MultiplyArraysMulAdd_FloatPtr(detector[c], t, t, m, cross);
                    }
            }
        }
        else
            for (int c = 0; c < n; ++c)
                Square(detector[c], source[c] + done, m);
        (this->*kernel)(voice, mainInput, detector, shaped, m, amount);
        done += m;
    }
    // Channels the voice has no state for (a voice not yet sized to the
    // channel count) pass unshaped.
    for (int c = n; c < GetChannelCount() && count > 0; ++c)
        if (in[c] != out[c])
            std::memmove(out[c], in[c], static_cast<std::size_t>(count) * sizeof(float));

    ProcessGain(outputGain, out, count, static_cast<double>(static_cast<float>(CompensationGain)));
}
