// Per-voice processing of MAudioPlugin: the guarded voice entry and the
// voice helpers for gain, volume, width, panorama and dry/wet, which read a
// parameter's value per voice (constant, per sample or once per block).
// Audio thread: locks are tried or taken shared, nothing is allocated, and
// per-sample values are built in stack chunks of a fixed size.

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MAudioPlugin.h"
#include "core/MVoiceInfo.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MStereoKernels.h"
#include "modulators/MArp.h"
#include "parameters/MParameterDouble.h"
#include "threads/MSynchronizer.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"

namespace
{

// Blocks longer than this are worked through in pieces: n = 300 runs as 128, 128 and 44. The stack
// arrays below have this size, so no Fill may ask for more.
constexpr int VoiceChunk = 128;
// How near a value must be to its neutral setting for a helper to take its shortcut of copying or
// doing nothing.
constexpr double VoiceTolerance = 1e-10;

// Where a parameter's value comes from for one voice and block.
template <class P>
class VoiceValue
{
public:
    // Picks one of three sources: the processing value when nothing modulates the parameter, one
    // voiced value for the whole block, or voiced values per sample. The references are kept, so
    // the parameter and the voice must outlive this object.
    VoiceValue(P& parameter_, MVoiceInfo const& voice_, int n_) : parameter(parameter_), voice(voice_), n(n_)
    {
        bool const modulated = parameter.GetModulationProcessor() != nullptr;
        perSample = modulated && !parameter.GetVoiceState().voiceValuePerBlock;
        // Asked for once, here, so Block, Fill and At agree over the whole block. In the
        // per-sample case this is the unmodulated value, which Fill and At do not use.
        block = modulated && parameter.GetVoiceState().voiceValuePerBlock
                    ? parameter.GetVoicedBlockValue(voice, n)
                    : static_cast<double>(parameter.GetProcessingValue());
    }
    bool PerSample() const { return perSample; }
    double Block() const { return block; }
    // Values of samples first .. first + count - 1.
    void Fill(int first, int count, float* out) const
    {
        // Callers can fill a chunk without knowing the source: a constant is spread over the
        // chunk, so a constant and a per-sample parameter can share one loop.
        if (perSample)
            parameter.GetDVoicedModulated(voice, n, first, count, out);
        else
            std::fill(out, out + count, static_cast<float>(block));
    }
    // The value at one sample.
    double At(int k) const
    {
        if (!perSample)
            return block;
        float v = 0.0f;
        parameter.GetDVoicedModulated(voice, n, k, 1, &v);
        return v;
    }

private:
    P& parameter;
    MVoiceInfo const& voice;
    int n;
    bool perSample = false;
    double block = 0.0;
};

void CopyOrAdd(float const* in, float* out, int n, char add)
{
    // Adding always has work to do, even in place. Replacing in place has none, so the copy is
    // skipped when both pointers are the same.
    if (add)
        MArray_MultiplyAdd_FloatPtr(out, in, n, 1.0f);
    else if (in != out)
        ippsCopy_32f(in, out, n);
}

// The balance law per sample with a gain and a law factor per sample
// (either may be null: 1).
void BalanceLaw(float const* l, float const* r, float* outL, float* outR, int count, float const* p, float const* gain,
                float const* law, char add)
{
    for (int k = 0; k < count; ++k)
    {
        // The side turned away from fades and its lost part moves to the other side. With p = 0.5,
        // l = 1 and r = 0.2, left becomes 0.5 and right 0.2 + 0.5 = 0.7. At p = 0 both pass
        // unchanged, and at p = 1 left is silent and right holds the sum.
        float const pk = p[k];
        float left;
        float right;
        if (pk >= 0.0f)
        {
            left = (1.0f - pk) * l[k];
            right = r[k] + pk * l[k];
        }
        else
        {
            left = l[k] - pk * r[k];
            right = (1.0f + pk) * r[k];
        }
        float f = gain != nullptr ? gain[k] : 1.0f;
        // Blends the law in by distance from the centre: a factor of 0.5 gives 1 at p = 0, 0.75 at
        // p = 0.5 or -0.5, and 0.5 at either end.
        if (law != nullptr)
            f *= (law[k] - 1.0f) * std::fabs(pk) + 1.0f;
        left *= f;
        right *= f;
        // Both results are finished before either is written, so the outputs may be the inputs.
        outL[k] = add ? outL[k] + left : left;
        outR[k] = add ? outR[k] + right : right;
    }
}

} // namespace

// Runs ProcessVoice under the processing and automation locks. The processing lock is only tried:
// if it is taken, as it is while UndoLoad loads settings, the voice gives silence and 0 for this
// block instead of making the audio thread wait.
int MAudioPlugin::Full_ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int n,
                                    char flag)
{
    MSynchronizer& processing = GetProcessingLock();
    if (!processing.Enter(false))
    {
        if (out != nullptr && n > 0)
            for (int c = 0; c < dspChannels; ++c)
                if (out[c] != nullptr)
                    vDSP_vclr(out[c], 1, static_cast<vDSP_Length>(n));
        return 0;
    }
    MSynchronizer& automationLock = GetAutomationLock();
    // Taken second and released first, on the normal path and in the catch block alike.
    automationLock.Enter(true, 0);
    int result = 0;
    try
    {
        result = ProcessVoice(voice, data, in, out, n, flag);
    }
    catch (...)
    {
        // Both locks are entered by hand, so an exception would leave them held without this. It
        // is thrown on for the caller to deal with.
        automationLock.Exit(0);
        processing.Exit();
        throw;
    }
    automationLock.Exit(0);
    processing.Exit();
    return result;
}

// Only the arpeggiator, if there is one, is initialised again; no voice is touched here.
void MAudioPlugin::DestroyVoices()
{
    if (arpeggiator != nullptr)
        arpeggiator->Initialize();
}

void MAudioPlugin::PrepareVoicedValues()
{
    // dynamic_cast gives null both for an empty slot and for a parameter of another type, so the
    // one test skips both. Parameters without a modulation processor are passed over, as
    // VoiceValue reads their plain processing value.
    for (int i = 0; i < automation.GetCount(); ++i)
        if (auto* parameter = dynamic_cast<MParameterDoubleBase*>(automation[i].parameter))
            if (parameter->GetModulationProcessor() != nullptr)
                parameter->PrepareVoicedValues();
}

// Gain that evens out the level change of widening. The curve is in decibels and the exponential
// turns it into a factor: w = 1 gives -4.3 dB, about 0.61, and w = -1 gives 2.3 dB, about 1.30.
// Both branches meet at 0 dB for w = 0, so there is no jump.
double MAudioPlugin::WideningCompensation(double w)
{
    double const dB = w < 0.0 ? -2.3 * w : 0.55 * w * w - 4.85 * w;
    return std::exp(dB * 0.11512925464970228);
}

// Applies a decibel gain times the linear factor scale, always replacing the output. Channels from
// maximumChannels on are not written.
void MAudioPlugin::ProcessVoiceGain(MVoiceInfo const& voice, MParameterDoubleT<MValueGainCO, double>& gain, float** in,
                                    float** out, int n, float scale, int maximumChannels)
{
    int const channels = std::min(dspChannels, maximumChannels);
    VoiceValue<MParameterDoubleT<MValueGainCO, double>> const dB(gain, voice, n);
    if (!dB.PerSample())
    {
        // Both must be neutral. Gain and scale that merely cancel out still go through the
        // multiplication.
        if (std::fabs(scale - 1.0) < VoiceTolerance && std::fabs(dB.Block()) < VoiceTolerance)
        {
            for (int c = 0; c < channels; ++c)
                CopyOrAdd(in[c], out[c], n, 0);
            return;
        }
        // -6 dB with scale 2 gives about 0.501 * 2 = 1.002.
        float const g = static_cast<float>(std::exp(dB.Block() * 0.11512925464970228) * scale);
        for (int c = 0; c < channels; ++c)
            vDSP_vsmul(in[c], 1, &g, out[c], 1, static_cast<vDSP_Length>(n));
        return;
    }
    float g[VoiceChunk];
    for (int first = 0; first < n; first += VoiceChunk)
    {
        int const count = std::min(VoiceChunk, n - first);
        dB.Fill(first, count, g);
        for (int k = 0; k < count; ++k)
            g[k] *= 0.11512925f;
        // Turns the whole chunk from decibels to factors in place, once for all channels.
        vvexpf(g, g, &count);
        for (int c = 0; c < channels; ++c)
        {
            vDSP_vmul(in[c] + first, 1, g, 1, out[c] + first, 1, static_cast<vDSP_Length>(count));
            // scale is applied to each output after the gain, so g stays unchanged for the next
            // channel.
            if (std::fabs(scale - 1.0) >= VoiceTolerance)
                vDSP_vsmul(out[c] + first, 1, &scale, out[c] + first, 1, static_cast<vDSP_Length>(count));
        }
    }
}

// The parameter's value is squared to give the gain, so 0.5 gives 0.25, and 1 is the neutral
// setting. With add the result is mixed into out, otherwise it replaces it.
void MAudioPlugin::ProcessVoiceVolume(MVoiceInfo const& voice, MParameterDoubleT<MValueVolumeSqr, double>& volume,
                                      float** in, float** out, int n, char add)
{
    VoiceValue<MParameterDoubleT<MValueVolumeSqr, double>> const v(volume, voice, n);
    if (!v.PerSample())
    {
        if (std::fabs(v.Block() - 1.0) < VoiceTolerance)
        {
            for (int c = 0; c < dspChannels; ++c)
                CopyOrAdd(in[c], out[c], n, add);
            return;
        }
        float const g = static_cast<float>(v.Block() * v.Block());
        for (int c = 0; c < dspChannels; ++c)
            if (add)
                MArray_MultiplyAdd_FloatPtr(out[c], in[c], n, g);
            else
                vDSP_vsmul(in[c], 1, &g, out[c], 1, static_cast<vDSP_Length>(n));
        return;
    }
    float g[VoiceChunk];
    for (int first = 0; first < n; first += VoiceChunk)
    {
        int const count = std::min(VoiceChunk, n - first);
        v.Fill(first, count, g);
        // The same square law as for a constant value, done once per chunk before the channel
        // loop.
        for (int k = 0; k < count; ++k)
            g[k] *= g[k];
        for (int c = 0; c < dspChannels; ++c)
            if (add)
                vDSP_vma(in[c] + first, 1, g, 1, out[c] + first, 1, out[c] + first, 1, static_cast<vDSP_Length>(count));
            else
                vDSP_vmul(in[c] + first, 1, g, 1, out[c] + first, 1, static_cast<vDSP_Length>(count));
    }
}

// Works in place on the first two channels. Mono is left as it is, and so are channels beyond the
// second.
void MAudioPlugin::ProcessVoiceWidening(MVoiceInfo const& voice, MParameterDoubleT<MValueWidening, double>& width,
                                        float** channels, int n)
{
    if (dspChannels < 2 || n <= 0)
        return;
    VoiceValue<MParameterDoubleT<MValueWidening, double>> const w(width, voice, n);
    auto apply = [&](int first, int count, double value)
    {
        float* const l = channels[0] + first;
        float* const r = channels[1] + first;
        // The width is shifted by one for the kernel: the neutral 0 is passed as 1, and -1 as 0.
        // The compensation that follows scales both sides alike, so the balance is kept.
        MArray_StereoControl_FloatPtr(l, r, l, r, count, static_cast<float>(value + 1.0), 0);
        float const compensation = static_cast<float>(WideningCompensation(value));
        vDSP_vsmul(l, 1, &compensation, l, 1, static_cast<vDSP_Length>(count));
        vDSP_vsmul(r, 1, &compensation, r, 1, static_cast<vDSP_Length>(count));
    };
    if (!w.PerSample())
    {
        // At zero the compensation is 1 as well, so skipping the work loses nothing.
        if (std::fabs(w.Block()) >= VoiceTolerance)
            apply(0, n, w.Block());
        return;
    }
    // Each step takes its first value.
    int const step = std::max(1, GetShared().voiceModulationStep);
    // step is at least 1, so the loop moves on even if voiceModulationStep is 0. With a step of 64
    // and n = 150, the runs are 64, 64 and 22 samples, with values read at samples 0, 64 and 128.
    for (int first = 0; first < n; first += step)
        apply(first, std::min(step, n - first), w.At(first));
}

void MAudioPlugin::ProcessVoicePanorama(MVoiceInfo const& voice, MParameterDoubleT<MValuePanorama, double>& pan,
                                        float** in, float** out, int n, char add)
{
    // Panorama needs exactly two channels; any other layout is passed through, still honouring
    // add.
    if (dspChannels != 2)
    {
        for (int c = 0; c < dspChannels; ++c)
            CopyOrAdd(in[c], out[c], n, add);
        return;
    }
    VoiceValue<MParameterDoubleT<MValuePanorama, double>> const p(pan, voice, n);
    if (!p.PerSample())
    {
        if (std::fabs(p.Block()) < VoiceTolerance)
        {
            CopyOrAdd(in[0], out[0], n, add);
            CopyOrAdd(in[1], out[1], n, add);
            return;
        }
        MArray_Panorama_FloatPtr(out[0], out[1], in[0], in[1], n, 1.0f, static_cast<float>(p.Block()), add, nullptr);
        return;
    }
    float values[VoiceChunk];
    for (int first = 0; first < n; first += VoiceChunk)
    {
        int const count = std::min(VoiceChunk, n - first);
        p.Fill(first, count, values);
        BalanceLaw(in[0] + first, in[1] + first, out[0] + first, out[1] + first, count, values, nullptr, nullptr, add);
    }
}

// Panorama with an adjustable law, which changes the level away from the centre.
void MAudioPlugin::ProcessVoicePanorama(MVoiceInfo const& voice, MParameterDoubleT<MValuePanorama, double>& pan,
                                        MParameterDoubleT<MValueGainCO, double>& law, float** in, float** out, int n,
                                        char add)
{
    VoiceValue<MParameterDoubleT<MValuePanorama, double>> const p(pan, voice, n);
    VoiceValue<MParameterDoubleT<MValueGainCO, double>> const l(law, voice, n);
    // At a constant centre the law factor has no effect, and without a stereo pair there is no
    // panorama, so the plain version gives the right result for both.
    if (dspChannels != 2 || (!p.PerSample() && std::fabs(p.Block()) < VoiceTolerance))
    {
        ProcessVoicePanorama(voice, pan, in, out, n, add);
        return;
    }
    if (!p.PerSample() && !l.PerSample())
    {
        // The law value is offset by -6 dB: 0 gives a factor of about 0.501 at the far ends, and 6
        // gives 1, which is no level change.
        float const factor = static_cast<float>(std::exp((l.Block() - 6.0) * 0.11512925464970228));
        MArray_PanoramaLaw_FloatPtr(out[0], out[1], in[0], in[1], n, 1.0f, static_cast<float>(p.Block()), factor, add,
                                    nullptr);
        return;
    }
    float values[VoiceChunk];
    float laws[VoiceChunk];
    // Reached when either value varies per sample; Fill spreads the other as a constant.
    for (int first = 0; first < n; first += VoiceChunk)
    {
        int const count = std::min(VoiceChunk, n - first);
        p.Fill(first, count, values);
        l.Fill(first, count, laws);
        for (int k = 0; k < count; ++k)
            laws[k] = (laws[k] - 6.0f) * 0.11512925f;
        vvexpf(laws, laws, &count);
        BalanceLaw(in[0] + first, in[1] + first, out[0] + first, out[1] + first, count, values, nullptr, laws, add);
    }
}

void MAudioPlugin::ProcessVoiceVolumePanorama(MVoiceInfo const& voice,
                                              MParameterDoubleT<MValueVolumeSqr, double>& volume,
                                              MParameterDoubleT<MValuePanorama, double>& pan, float** in, float** out,
                                              int n, char add)
{
    VoiceValue<MParameterDoubleT<MValuePanorama, double>> const p(pan, voice, n);
    // At a constant centre only the volume is left to do. The volume's value is built after this
    // return, so on this path it is read once, inside ProcessVoiceVolume.
    if (dspChannels != 2 || (!p.PerSample() && std::fabs(p.Block()) < VoiceTolerance))
    {
        ProcessVoiceVolume(voice, volume, in, out, n, add);
        return;
    }
    VoiceValue<MParameterDoubleT<MValueVolumeSqr, double>> const v(volume, voice, n);
    if (!p.PerSample() && !v.PerSample())
    {
        MArray_Panorama_FloatPtr(out[0], out[1], in[0], in[1], n, static_cast<float>(v.Block() * v.Block()),
                                 static_cast<float>(p.Block()), add, nullptr);
        return;
    }
    float values[VoiceChunk];
    float gains[VoiceChunk];
    for (int first = 0; first < n; first += VoiceChunk)
    {
        int const count = std::min(VoiceChunk, n - first);
        p.Fill(first, count, values);
        v.Fill(first, count, gains);
        for (int k = 0; k < count; ++k)
            gains[k] *= gains[k];
        // The squared volume goes in as the gain and there is no law, so gain and panorama are
        // applied in one pass.
        BalanceLaw(in[0] + first, in[1] + first, out[0] + first, out[1] + first, count, values, gains, nullptr, add);
    }
}

// Mixes dry into wet in place; dry is only the second source. An amount of 1 is fully wet.
void MAudioPlugin::ProcessVoiceDryWet(MVoiceInfo const& voice, MParameterDoubleT<MValuePercents, double>& amount,
                                      float** dry, float** wet, int n, char equalPower)
{
    VoiceValue<MParameterDoubleT<MValuePercents, double>> const a(amount, voice, n);
    if (!a.PerSample())
    {
        double const v = a.Block();
        // Fully wet means the buffer already holds the result.
        if (v >= 0.9999999999)
            return;
        float x = static_cast<float>(v);
        float y = static_cast<float>(1.0 - v);
        if (equalPower)
        {
            // A quarter circle keeps the squares of the two weights summing to 1. An amount of 0.5
            // gives about 0.707 for each, where the linear mix gives 0.5 for each.
            float const angle = static_cast<float>(v * 1.5707963267948966);
            x = std::sin(angle);
            y = std::cos(angle);
        }
        for (int c = 0; c < dspChannels; ++c)
            MArray_CombineI_FloatPtr(wet[c], dry[c], n, x, y);
        return;
    }
    float sines[VoiceChunk];
    float cosines[VoiceChunk];
    for (int first = 0; first < n; first += VoiceChunk)
    {
        int const count = std::min(VoiceChunk, n - first);
        a.Fill(first, count, sines);
        // Without equalPower, sines keeps the plain amounts from Fill and cosines is not used.
        if (equalPower)
        {
            for (int k = 0; k < count; ++k)
                sines[k] *= 1.5707964f;
            // The angles are read from sines and overwritten there by their sines, which weight
            // wet; the cosines weight dry.
            vvsincosf(sines, cosines, sines, &count);
            for (int c = 0; c < dspChannels; ++c)
                MArray_CombineByArraysI_FloatPtr(wet[c] + first, dry[c] + first, count, sines, cosines);
        }
        else
            for (int c = 0; c < dspChannels; ++c)
                MArray_DryWet_FloatPtr(wet[c] + first, dry[c] + first, wet[c] + first, count, sines);
    }
}
