/*
 * Small shared steps for the nodes: taking values from a channel's settings, converting times and
 * gains, drawing random bits, parsing option texts and doing block arithmetic. The Take and Draw
 * functions advance an index or the seed inside the settings, so the order in which nodes call
 * them decides which value each one gets.
 */
#include "reverb_network/nodes/MRSNodeSupport.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "kernels/MArrayKernels.h"
#include "MAccelerate.h"
#include "MIpp.h"

namespace MRS
{
namespace NodeSupport
{
namespace
{
constexpr std::uint64_t Mask48 = (std::uint64_t(1) << 48) - 1;
}

int TakeDelay(Settings& settings) noexcept
{
    if (settings.delayIndex < 0 || settings.delayIndex >= settings.delays.GetCount())
        return 1;
    return settings.delays[settings.delayIndex++];
}

float TakeInput(Settings& settings) noexcept
{
    if (settings.inputIndex < 0 || settings.inputIndex >= settings.inputs.GetCount())
        return 0.0f;
    return settings.inputs[settings.inputIndex++];
}

float TakeOutput(Settings& settings) noexcept
{
    if (settings.outputIndex < 0 || settings.outputIndex >= settings.outputs.GetCount())
        return 0.0f;
    return settings.outputs[settings.outputIndex++];
}

// Limits are tested before the cast, which is undefined for values an int cannot hold. A NaN fails
// the first comparison and gives 0; 0.5 s at 44100 gives 22050.
int TimeToSamples(float time, GeneratorSettings const& generator) noexcept
{
    double const rate = generator.fixed48kHz ? 48000.0 : generator.sampleRate;
    double const samples = std::nearbyint(static_cast<double>(time) * rate);
    if (!(samples > INT_MIN))
        return samples != samples ? 0 : INT_MIN;
    if (samples >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(samples);
}

// Rounds up to a power of two, with at least 1: 1000 gives 1024, 1024 stays, and 0 gives 1.
long long StorageFloats(long long samples) noexcept
{
    if (samples < 1)
        samples = 1;
    return static_cast<long long>(std::bit_ceil(static_cast<unsigned long long>(samples)));
}

float DecayGain(long long delay, double decayPerSample) noexcept
{
    float const g = static_cast<float>(std::exp(static_cast<double>(delay) * decayPerSample));
    // Written so that a NaN also ends up as 1, since its comparison is false.
    return g < 1.0f ? g : 1.0f;
}

bool DrawSign(Settings& settings) noexcept
{
    Settings::Draw(settings.seed);
    return ((settings.seed >> 16) & 1u) != 0;
}

std::uint32_t DrawRaw(Settings& settings) noexcept
{
    // The product may wrap at 64 bits without harm, as only the low 48 bits are kept. A seed of 0
    // becomes 11, which returns 0.
    settings.seed = (settings.seed * 0x5DEECE66Dull + 11) & Mask48;
    return static_cast<std::uint32_t>(settings.seed >> 16);
}

int FindSeparator(MStringBase const& text) noexcept
{
    int const length = text.GetLength();
    for (int i = 0; i < length; ++i)
        if (text[i] == u';')
            return i;
    return -1;
}

// "0.5;3;2" becomes "3;2", while "0.5" alone stays and returns false.
bool DropFirstValue(MStringT<60>& text)
{
    int const separator = FindSeparator(text);
    if (separator < 0)
        return false;
    text.Delete(0, separator + 1);
    return true;
}

bool StartsWithInputsOption(MStringBase const& text) noexcept
{
    int const length = text.GetLength();
    // "c" and "c;0.5" match, "cat" does not; the length test keeps text[1] from being read past
    // the end.
    return length >= 1 && text[0] == u'c' && (length == 1 || text[1] == u';');
}

void CopyFloats(float const* from, float* to, int count) noexcept
{
    if (count <= 0 || from == to)
        return;
    ippsCopy_32f(from, to, count);
}

void ScaleFloats(float const* src, float* dst, int count, float factor) noexcept
{
    // vDSP_Length is unsigned, so a negative count would turn into a huge one.
    if (count <= 0)
        return;
    vDSP_vsmul(src, 1, &factor, dst, 1, static_cast<vDSP_Length>(count));
}

void MultiplyAdd(float* dst, float const* src, int count, float factor) noexcept
{
    MArray_MultiplyAdd_FloatPtr(dst, src, count, factor);
}

void AddFloats(float* dst, float const* src, int count) noexcept
{
    if (count <= 0)
        return;
    vDSP_vadd(dst, 1, src, 1, dst, 1, static_cast<vDSP_Length>(count));
}

void ClearFloats(float* dst, int count) noexcept
{
    if (count <= 0)
        return;
    vDSP_vclr(dst, 1, static_cast<vDSP_Length>(count));
}
} // namespace NodeSupport
} // namespace MRS

namespace MRS
{
namespace NodeSupport
{
// Each dimension grows on its own: room for 2 channels in 2 tables, then a request for 1 in 3,
// gives 6 pointers. More channels also move where the later tables start, so fetch pointers with
// Get again and refill them afterwards.
void ChannelTables::Reserve(int channels, int tables)
{
    if (channels <= reserved && tables <= tableCount)
        return;
    reserved = channels > reserved ? channels : reserved;
    tableCount = tables > tableCount ? tables : tableCount;
    pointers.SetCountZeroIfChanged(reserved * tableCount);
}
} // namespace NodeSupport
} // namespace MRS
