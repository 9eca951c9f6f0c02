/*
 * Blends the main input with a side chain, using two weights that a law derives from one ratio: a
 * for the side chain and b for the main input. The main input first passes its own volume,
 * panorama and gain into the output, and the side chain is then mixed in there. A steady ratio
 * uses one remembered pair of weights, while a moving one gets weights per sample, in chunks. The
 * law exists in a scalar and an array form that have to agree, or the level would jump when a ramp
 * ends.
 */
#include "utility/MRatioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "MAccelerate.h"
#include "MIpp.h"
#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "kernels/MArrayKernels.h"

// A name's position is the index that Law() returns, so the order here must match the MRatioMode
// values on which both forms of Weights switch.
char const* const MRatioMode::Names[MRatioMode::Count] = {
    "Squared", "Linear", "Constant power", "Transition", "Fade", "Fade smooth", "Cut", "Cut smooth"};

namespace
{

constexpr double Pi = 3.141592653589793;
constexpr float HalfPi = static_cast<float>(Pi / 2);
// Below this a ratio has not moved.
constexpr double Tolerance = 1e-10;

char const* const RatioHelp = "<name>Ratio</name> defines ratio between the 2 inputs, the main one and side-chain.";
char const* const GainHelp =
    "<name>Input gain</name> defines the input gain applied to the input only, not the side-chain.";
char const* const VolumeHelp =
    "<name>Volume</name> defines the input volume adjustment applied to the input only, not the side-chain.";
char const* const PanoramaHelp = "<name>Panorama</name> defines the panorama applied to the input.";
char const* const ModeHelp = "<name>Mode</name> defines how the 2 signals are merged. You can see the profile in the "
                             "bottom of the plugin.";

// sin(min(angle, pi/2)) in double precision.
double ClampedSine(double angle)
{
    // Only the top is limited: past a quarter turn the weight stays at 1 instead of falling again.
    // For ratios from 0 to 1 the callers never go below -pi/2.
    return std::sin(std::min(angle, Pi / 2));
}

// d = s * factor (d may be s).
void Scale(float const* s, float* d, int n, float factor)
{
    MArray_Multiply_FloatPtr(d, s, n, factor);
}

// v = sin(min(v, pi/2)).
void ClampedSines(float* v, int n)
{
    ippsThreshold_GT_32f_I(v, n, HalfPi);
    vvsinf(v, v, &n);
}

} // namespace

MRatioPlugin::MRatioPlugin(MPluginCreateParams& params)
    : MAudioPlugin(params), mode(MValueStaticStringList::Storage(0), MRatioMode::Names, MRatioMode::Count)
{
    inputControls = true;
    InitializePluginID("MRatio", "Tools");
    inputBusCount = 2;
    inputBusesInUse = 2;
    multiParameterCount = 2;
    lfoCount = 2;
    // A feature bit that only hosting code reads; the ratio modules keep
    // it clear.
    featureFlags &= ~(1u << 3);
}

MRatioPlugin::~MRatioPlugin() = default;

MRatioPluginBasic::~MRatioPluginBasic() = default;

MAudioPlugin& MRatioPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MRatioPluginBasic>(params);
}

void MRatioPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    MDeclareModuleParameter(ratio, *this, "Ratio", "", RatioHelp, 0.0, 1.0, 0.5);
    if (inputControls)
    {
        MDeclareModuleParameter(gain, *this, "Gain", "", GainHelp, -24.0, 24.0, 0.0);
        gain.SetAlternativeName("Input");
        MDeclareModuleParameter(volume, *this, "Volume", "", VolumeHelp, 0.0, 1.0, 1.0);
        MDeclareModuleParameter(panorama, *this, "Panorama", "panorama", PanoramaHelp, -1.0, 1.0, 0.0);
        // The three parameters share one revision, so writing any of them makes the answer kept in
        // usualInputControls stale. Leaving one out would let ProcessInputControls go on with an
        // outdated shortcut.
        gain.SetProcessingRevision(usualInputControls.Revision());
        volume.SetProcessingRevision(usualInputControls.Revision());
        panorama.SetProcessingRevision(usualInputControls.Revision());
    }
    // Mode keeps its change notification: the editor redraws the profile.
    mode.SetE(this, "Mode", "", ModeHelp, MRatioMode::ConstantPower);
    for (MParameter* p : {static_cast<MParameter*>(&gain), static_cast<MParameter*>(&volume),
                          static_cast<MParameter*>(&panorama), static_cast<MParameter*>(&mode)})
        p->SetFlag(MParameter::FlagBit7, false);
}

void MRatioPlugin::AnyChangeNotify()
{
    // Only raises a flag, so the call stays cheap on whatever thread a change arrives.
    editorInvalidationRequested.store(true, std::memory_order_release);
}

int MRatioPlugin::GetTailSamples()
{
    return 0;
}

// ---------------------------------------------------------------------------
// laws

int MRatioPlugin::Law() const
{
    return mode.GetIndex();
}

void MRatioPlugin::Weights(int law, double x, float& a, float& b)
{
    double wa = 0.0;
    double wb = 0.0;
    switch (law)
    {
    case MRatioMode::Squared:
        wa = x * x;
        wb = (1.0 - x) * (1.0 - x);
        break;
    case MRatioMode::Linear:
        wa = x;
        wb = 1.0 - x;
        break;
    case MRatioMode::Transition:
        // Each side is at full weight over its own half: at 0.25 a is 0.5 and b is 1, at 0.75 the
        // other way round.
        wa = std::min(2.0 * x, 1.0);
        wb = std::min(2.0 - 2.0 * x, 1.0);
        break;
    case MRatioMode::Fade:
        // Like Transition but with a sine curve: a reaches 1 at ratio 0.5 and stays there, b stays
        // at 1 up to 0.5 and then falls.
        wa = ClampedSine(Pi * x);
        wb = ClampedSine(Pi - Pi * x);
        break;
    case MRatioMode::FadeSmooth:
        // The angle runs from -pi/2 to pi/2 while x goes from 0 to 0.5, which gives an S-curve: 0
        // at 0, 0.5 at 0.25 and 1 from 0.5 on.
        wa = 0.5 + 0.5 * ClampedSine(2.0 * Pi * x - Pi / 2);
        wb = 0.5 + 0.5 * ClampedSine(1.5 * Pi - 2.0 * Pi * x);
        break;
    case MRatioMode::Cut:
        // The doubled angle completes the fade within a quarter of the range: a is 1 from 0.25 on
        // and b is 1 up to 0.75.
        wa = ClampedSine(2.0 * Pi * x);
        wb = ClampedSine(2.0 * Pi - 2.0 * Pi * x);
        break;
    case MRatioMode::CutSmooth:
        wa = 0.5 + 0.5 * ClampedSine(4.0 * Pi * x - Pi / 2);
        wb = 0.5 + 0.5 * ClampedSine(3.5 * Pi - 4.0 * Pi * x);
        break;
    // An index without a case of its own falls back to this law, here and in the array form.
    case MRatioMode::ConstantPower:
    default:
        wa = std::sin(x * Pi / 2);
        wb = std::cos(x * Pi / 2);
        break;
    }
    a = static_cast<float>(wa);
    b = static_cast<float>(wb);
}

void MRatioPlugin::Weights(int law, float* x, int n, float* a, float* b)
{
    if (n <= 0)
        return;
    // b is formed first: x may be a. The mirrored angles come from 1 - x,
    // which is exact in single precision where those laws move.
    switch (law)
    {
    case MRatioMode::Squared:
        MArray_SubtractFrom_FloatPtr(b, x, n, 1.0f);
        vDSP_vsq(b, 1, b, 1, static_cast<vDSP_Length>(n));
        vDSP_vsq(x, 1, a, 1, static_cast<vDSP_Length>(n));
        break;
    case MRatioMode::Linear:
        MArray_SubtractFrom_FloatPtr(b, x, n, 1.0f);
        // Callers may pass the same array as x and a, in which case the weights are already in
        // place.
        if (a != x)
            ippsCopy_32f(x, a, n);
        break;
    case MRatioMode::Transition:
        MArray_SubtractFrom_FloatPtr(b, x, n, 1.0f);
        // Doubling 1 - x gives the 2 - 2x of the scalar form; both arrays are then capped at 1.
        Scale(b, b, n, 2.0f);
        Scale(x, a, n, 2.0f);
        ippsThreshold_GT_32f_I(a, n, 1.0f);
        ippsThreshold_GT_32f_I(b, n, 1.0f);
        break;
    case MRatioMode::Fade:
    case MRatioMode::Cut:
    {
        // factor * (1 - x) equals the scalar form's mirrored angle, pi - pi x for Fade and 2 pi -
        // 2 pi x for Cut.
        float const factor = static_cast<float>(law == MRatioMode::Fade ? Pi : 2 * Pi);
        MArray_SubtractFrom_FloatPtr(b, x, n, 1.0f);
        Scale(b, b, n, factor);
        Scale(x, a, n, factor);
        ClampedSines(a, n);
        ClampedSines(b, n);
        break;
    }
    case MRatioMode::FadeSmooth:
    case MRatioMode::CutSmooth:
    {
        float const factor = static_cast<float>(law == MRatioMode::FadeSmooth ? 2 * Pi : 4 * Pi);
        MArray_SubtractFrom_FloatPtr(b, x, n, 1.0f);
        // For Fade smooth 2 pi (1 - x) - pi/2 is the scalar form's 1.5 pi - 2 pi x, and for Cut
        // smooth the same step gives 3.5 pi - 4 pi x.
        MArray_MultiplyThenAdd_FloatPtr(b, b, n, factor, -HalfPi);
        MArray_MultiplyThenAdd_FloatPtr(a, x, n, factor, -HalfPi);
        ClampedSines(a, n);
        ClampedSines(b, n);
        MArray_MultiplyThenAdd_FloatPtr(a, a, n, 0.5f, 0.5f);
        MArray_MultiplyThenAdd_FloatPtr(b, b, n, 0.5f, 0.5f);
        break;
    }
    case MRatioMode::ConstantPower:
    default:
        // Turns x into angles in place, so under this law the caller's ratios are overwritten even
        // when x is not a.
        Scale(x, x, n, HalfPi);
        vvsincosf(a, b, x, &n);
        break;
    }
}

void MRatioPlugin::SteadyWeights(int law, double x, float& a, float& b)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // The ratio is compared by its bits, an exact test that also lets a NaN match itself. The pair
    // is worked out again only when the law or the ratio differs from the last call.
    if (!steadyKept || law != steadyLaw || bits != steadyRatioBits)
    {
        Weights(law, x, steadyA, steadyB);
        steadyKept = true;
        steadyLaw = law;
        steadyRatioBits = bits;
    }
    a = steadyA;
    b = steadyB;
}

void MRatioPlugin::GetRatioValue(double x, float& a, float& b) const
{
    Weights(Law(), x, a, b);
}

void MRatioPlugin::GetRatioValues(double start, double step, int n, float* a, float* b) const
{
    if (n <= 0)
        return;
    // The ratios are written into a and turned into weights there, so no further buffer is needed.
    MArray_CopyIncreasing_FloatPtr(a, n, start, step);
    Weights(Law(), a, n, a, b);
}

void MRatioPlugin::GetRatioValues(float* x, int n, float* a, float* b) const
{
    Weights(Law(), x, n, a, b);
}

// ---------------------------------------------------------------------------
// processing

bool MRatioPlugin::BlockRatio(int count, double& start, double& step)
{
    double const previous = ratio.GetPreviousValue();
    double const current = ratio.GetProcessingValue();
    // A move from 0.2 to 0.6 over 400 samples gives a step of 0.001; the last sample uses 0.599
    // and the next block starts at 0.6. Storing the current value ends the ramp, so this may run
    // only once per block, with count above zero.
    if (std::fabs(current - previous) >= Tolerance)
    {
        ratio.SetPreviousValue(current);
        start = previous;
        step = (current - previous) / count;
        return true;
    }
    start = current;
    step = 0.0;
    return false;
}

void MRatioPlugin::ProcessInputControls(float** in, float** out, int count)
{
    if (!inputControls)
    {
        CopySourceToDestination(in, out, count);
        return;
    }
    // The usual blocks: Volume steady at unity with a steady, centred pan,
    // and Gain at unity too or not. Volume's stage is then a copy of the
    // input, so Gain's stage from the input stands for both, and with Gain
    // at unity the copy alone. The answer stands until one of the three is
    // written.
    constexpr std::uint32_t VolumeAndPanNeutral = 1;
    constexpr std::uint32_t GainAtUnity = 2;
    // Holds 0, 1 or 3. Anything but stereo gives 0 and takes the two full stages.
    std::uint32_t const usual =
        dspChannels != 2
            ? 0u
            : usualInputControls.Answer(GetPreviousCopies(), IsFullPathForced(),
                                        [&]() -> std::uint32_t
                                        {
                                            // Volume and pan are tested together because one stage
                                            // applies both; if either is not neutral, Gain at
                                            // unity saves nothing.
                                            if (!(KeepsUnityGain(volume, count, 1.0) && PanStaysCentred(panorama)))
                                                return 0u;
                                            return VolumeAndPanNeutral |
                                                   (KeepsUnityGain(gain, count, 1.0) ? GainAtUnity : 0u);
                                        });
    // This bit is set only along with the other one, so testing it alone is enough to know that
    // all three controls are neutral.
    if ((usual & GainAtUnity) != 0)
    {
        CopySourceToDestination(in, out, count);
        return;
    }
    if ((usual & VolumeAndPanNeutral) != 0)
    {
        ProcessGain(gain, in, out, count, 1.0, 0);
        return;
    }
    // Volume and panorama write the output and Gain then works on it in place, so the order cannot
    // be swapped.
    ProcessGainPan(volume, panorama, in, out, count, 1.0, 0.0, 0);
    ProcessGain(gain, out, count, 1.0);
}

void MRatioPlugin::ProcessVoiceInputControls(MVoiceInfo const& voice, float** in, float** out, int count)
{
    if (!inputControls)
    {
        CopySourceToDestination(in, out, count);
        return;
    }
    ProcessVoiceVolumePanorama(voice, volume, panorama, in, out, count, 0);
    ProcessVoiceGain(voice, gain, out, out, count, 1.0f, dspChannels);
}

namespace
{

// The side chain of a block (its channels follow the main bus at the
// channel stride), or null when it is not a separate input: a plug-in of
// one input bus, a missing pointer or the main input itself.
float** SideChain(MAudioPlugin const& plugin, float** in)
{
    // Must be tested before the side pointers are read, as with one bus there need be no entries
    // at that offset.
    if (plugin.inputBusCount < 2)
        return nullptr;
    float** const side = in + plugin.channelSlots;
    // Channel 0 decides for the whole bus.
    return side[0] == nullptr || side[0] == in[0] ? nullptr : side;
}

// out[c] = out[c] * b + side[c] * a with constant weights.
void MixConstant(float** side, float** out, int channels, int count, float a, float b)
{
    for (int c = 0; c < channels; ++c)
    {
        // Scaling comes before adding, or the side chain would be weighted by b as well. Weights
        // of exactly 1 and 0 are skipped, so ratio 0 under Linear leaves the output as it is.
        if (b != 1.0f)
            Scale(out[c], out[c], count, b);
        if (a != 0.0f)
            MArray_MultiplyAdd_FloatPtr(out[c], side[c], count, a);
    }
}

} // namespace

void MRatioPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    ProcessInputControls(in, out, count);
    float** const side = SideChain(*this, in);
    // Without a side chain the main input passes at full level whatever the ratio is. BlockRatio
    // is then not reached, so a pending move of the ratio waits for the next block that has one.
    if (side == nullptr || count <= 0)
        return;
    int const law = Law();
    double start = 0.0;
    double step = 0.0;
    if (!BlockRatio(count, start, step))
    {
        float a = 0.0f;
        float b = 1.0f;
        SteadyWeights(law, start, a, b);
        MixConstant(side, out, dspChannels, count, a, b);
        return;
    }
    float a[Chunk];
    float b[Chunk];
    for (int done = 0; done < count; done += Chunk)
    {
        int const n = std::min(Chunk, count - done);
        // Each chunk's start is computed from the start of the block in double precision, so
        // rounding does not build up from chunk to chunk.
        MArray_CopyIncreasing_FloatPtr(a, n, start + done * step, step);
        // Here a is both the ratios going in and the side weights coming out, which the array form
        // allows.
        Weights(law, a, n, a, b);
        for (int c = 0; c < dspChannels; ++c)
        {
            float* const o = out[c] + done;
            // The output is multiplied by b first, then the side chain times a is added to it,
            // sample by sample as in MixConstant.
            MArray_MultiplyArraysMul_FloatPtr(o, o, b, n, 1.0f);
            vDSP_vma(side[c] + done, 1, a, 1, o, 1, o, 1, static_cast<vDSP_Length>(n));
        }
    }
}

int MRatioPlugin::ProcessVoice(MVoiceInfo const& voice, MVoiceData*, float** in, float** out, int count, char)
{
    ProcessVoiceInputControls(voice, in, out, count);
    float** const side = SideChain(*this, in);
    if (side == nullptr || count <= 0)
        return 0;
    float a = 0.0f;
    float b = 1.0f;
    // Voices take the current ratio for the whole block, without a ramp. They leave the previous
    // value and the remembered weights alone, so any number of voices can run without disturbing
    // the block path or one another.
    Weights(Law(), static_cast<float>(ratio.GetProcessingValue()), a, b);
    MixConstant(side, out, dspChannels, count, a, b);
    return 0;
}
