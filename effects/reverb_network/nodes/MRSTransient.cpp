/*
 * Squares each channel's input, lets a detector turn it into a rise measure, maps that to a gain
 * by a power law and multiplies the input by it. Initialize tunes the detectors from the loaded
 * times, so new times act only after another Initialize. The gain buffer is shared: channel 0
 * fills it and records how many samples are valid, and linked channels only read it.
 */
#include "reverb_network/nodes/MRSTransient.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "MAccelerate.h"
#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

double Transient::MaximumOf(double w) noexcept
{
    // A polynomial of degree six in w, even powers in the first line and odd ones in the second; w
    // = 0.05 gives about 0.0039.
    double const g = w * w;
    return ((6571.60321045 * g + 1110.73858786) * g + 9.19609538838) * g + 0.010402976880000026 +
           ((-4340.17949486 * g - 139.423931897) * g - 0.354776623542) * w;
}

void Transient::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        amount = 20.0 * piece.GetDouble();
    if (reader.NextPiece(piece))
        releaseTime = std::max(piece.GetDouble(), 0.0);
    if (reader.NextPiece(piece))
        windowTime = std::max(piece.GetDouble(), 0.001);
    // Any piece that begins with 0 unlinks the channels, so "0.5" does too.
    if (reader.NextPiece(piece))
        linked = !(piece.GetLength() > 0 && piece[0] == u'0');
}

void Transient::Reset()
{
    for (MTransientDetectorC* d : detectors)
    {
        d->powerWindow.Clear();
        d->rmsWindow.Clear();
    }
}

void Transient::MakeRoom(int samples)
{
    if (gains.GetCount() >= samples)
        return;
    gains.SetCountZeroIfChanged(static_cast<int>(std::bit_ceil(static_cast<unsigned>(samples))));
}

void Transient::Initialize(int channel, Settings& settings)
{
    if (channel < 0)
        return;
    while (detectors.GetCount() <= channel)
        detectors.Add(new MTransientDetectorC());
    MakeRoom(ChunkLimit);
    // A linked follower needs its list entry to pass ProcessChannel's range test, but its detector
    // is not run and stays untuned.
    if (channel != 0 && linked)
        return;
    MTransientDetectorC& d = *detectors[channel];
    double const fs = settings.sampleRate;
    double const w = windowTime;
    d.time = w;
    d.releaseTime = releaseTime;
    d.rate = fs;
    d.scale = fs * 0.000022675736961451248;
    // The power window is held to at least 10 ms, the other follows w: 0.001 s at 48 kHz gives 480
    // and 48 samples.
    d.powerWindow.SetWindowSize(std::max(w, 0.01) * fs);
    d.rmsWindow.SetWindowSize(fs * w);
    d.limit = MaximumOf(w);
    double const e = fs * releaseTime;
    // A release time of 0 would divide by zero and gets the coefficient 0; 0.1 s at 48 kHz gives
    // exp(-1 / 4800), about 0.9998.
    d.releaseCoefficient = std::fabs(e) >= 1e-10 ? std::exp(-1.0 / e) : 0.0;
}

void Transient::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    bool const own = channel == 0 || !linked;
    // A channel not initialised, or a follower whose leader has not run
    // this block's length, passes through.
    if (channel < 0 || channel >= detectors.GetCount() || (!own && gainSamples < samples))
    {
        PassThrough(in, out, samples);
        return;
    }
    // A follower cannot resize here, since its length is within gainSamples, so channel 0's gains
    // survive.
    MakeRoom(samples); // grows only for blocks beyond the chunk limit
    float* const g = gains.GetData();
    if (own)
    {
        MTransientDetectorC& d = *detectors[channel];
        // A window whose largest rise is not above 0 leaves the gain at 1.
        double const c = d.limit > 0 ? std::log(d.limit + 1.0) : 0.0;
        // The factor is ln(10) / 20, so a rise equal to the limit gives 10^(amount / 20) and no
        // rise gives 1. For -6 dB and a limit of 0.0039 the exponent is about -177, and
        // 1.0039^-177 is about 0.5.
        double const exponent = c > 0 ? amount * 0.11512925464970228 / c : 0.0;
        for (int i = 0; i < samples; ++i)
        {
            float const t = d.ProcessSample(in[i] * in[i]);
            g[i] = static_cast<float>(std::pow(static_cast<double>(t) + 1.0, exponent));
        }
        if (channel == 0)
            gainSamples = samples;
    }
    vDSP_vmul(in, 1, g, 1, out, 1, static_cast<vDSP_Length>(samples));
}

void Transient::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
