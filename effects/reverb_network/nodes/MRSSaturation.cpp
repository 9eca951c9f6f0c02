/*
 * Runs each channel through one shared waveshaper with its own state and a common wet share, then
 * applies a fixed output gain. Initialize for channel 0 prepares the shaper, the share and the
 * states of all channels, so it must come before processing.
 */
#include "reverb_network/nodes/MRSSaturation.h"

#include <algorithm>
#include <cmath>

#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

Saturation::Saturation()
{
    shaper.Initialize(0, 0.0, true, true);
}

void Saturation::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        amount = piece.GetDouble();
    // Clamped while still 64 bits wide, so a huge number becomes 8 and cannot wrap when narrowed.
    if (reader.NextPiece(piece))
        mode = static_cast<int>(std::clamp<long long>(piece.GetInt64(), 0, 8));
}

void Saturation::Reset()
{
    for (int i = 0; i < shaperStates.GetCount(); ++i)
        shaperStates[i] = MSaturationState();
}

void Saturation::Initialize(int channel, Settings& settings)
{
    // Letting other channels through would draw a new share and clear the states again.
    if (channel != 0)
        return;
    shaper.Initialize(mode, 0.0, false, true);
    double a = amount;
    // Written as a negation so that NaN also leads to a draw.
    if (!(a >= 0))
        a = settings.RandomUnit();
    mix = static_cast<float>(a);
    shaperStates.SetCountZeroIfChanged(std::max(settings.channels, 1));
    Reset();
}

void Saturation::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    if (channel >= 0 && channel < shaperStates.GetCount())
        shaper.ProcessSamples(shaperStates[channel], in, out, samples, mix, 0.0);
    else
        PassThrough(in, out, samples);
    // The gain also applies to a channel without a state, which keeps its level in line with the
    // bypassed signal of the others.
    ScaleFloats(out, out, samples, OutputGain);
}

void Saturation::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
