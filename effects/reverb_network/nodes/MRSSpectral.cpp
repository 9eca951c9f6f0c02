/*
 * Turns the input into a diffuse tail by following the magnitude of every FFT bin with a slow
 * envelope and resynthesising it with random phases. Initialize gives each channel an FFT
 * processor and envelope states, while channel 0 also builds the per-bin coefficients that all
 * channels share. ProcessChannel feeds samples to the channel's processor, and ProcessFFT rewrites
 * a spectrum in place using those coefficients and states. Channel 0 must therefore be initialised
 * for the current frame size before any channel produces a tail.
 */
#include "reverb_network/nodes/MRSSpectral.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "MAccelerate.h"
#include "common/MRand.h"
#include "filters/MFilter.h"
#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSNodeSupport.h"
#include "reverb_network/nodes/MRSPitch.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{

// |H(e^jw)| of a designed section.
double Magnitude(MFilter const& f, double omega)
{
    std::complex<double> const z1 = std::polar(1.0, -omega);
    // The feedback coefficients f1 and f2 are stored with the sign of added terms, hence the minus
    // signs in the denominator.
    return std::abs((f.b0 + f.b1 * z1 + f.b2 * z1 * z1) / (1.0 - f.f1 * z1 - f.f2 * z1 * z1));
}

// exp(db60 / frames): a difference falls by 60 dB over that many frames.
double Coefficient(double frames)
{
    // A time of practically zero gives 0, which makes the envelope jump to its target at once and
    // avoids dividing by zero.
    return std::fabs(frames) >= 1e-10 ? std::exp(Db60 / frames) : 0.0;
}
} // namespace

void Spectral::FFTProcessor::ProcessFFT(int size, float* spectrum)
{
    int const bins = size / 2;
    // On any size mismatch the spectrum is left as it came. Phases and cosines are not checked
    // because Initialize sizes them together with the magnitudes.
    if (size < 2 || states == nullptr || spectral == nullptr || states->GetCount() != bins ||
        spectral->binDetectors.GetCount() != bins || magnitudes.GetCount() < bins)
        return;
    MDynamics::EnvelopeDetector::State* const s = states->GetData();
    BinDetector const* const d = spectral->binDetectors.GetData();
    float* const m = magnitudes.GetData();
    float* const phi = phases.GetData();
    float* const c = cosines.GetData();
    auto& generator = MRandT<MRandBase, unsigned int>::Global;
    for (int i = 0; i < bins; ++i)
    {
        double const re = spectrum[2 * i], im = spectrum[2 * i + 1];
        double const p = re * re + im * im;
        // The held value is a power that decays by the hold factor until a stronger frame replaces
        // it. With a factor of 0 it simply equals the current power.
        s[i].held = std::max(s[i].held * d[i].hold, p);
        double const a = std::sqrt(s[i].held);
        double const k = a > s[i].envelope ? d[i].attack : d[i].release;
        // Moves the envelope towards a, keeping the share k of the difference: from 1 towards 0
        // with k = 0.9 it becomes 0.9.
        s[i].envelope = (s[i].envelope - a) * k + a;
        m[i] = static_cast<float>(s[i].envelope);
        // One atomic step of the shared generator per bin.
        unsigned int x = generator.Get();
        // The largest value would scale to a full turn, which is the same angle as 0.
        if (x == 0xFFFFFFFFu)
            x = 0;
        phi[i] = static_cast<float>(x * 1.4629180796077717e-9);
    }
    int count = bins;
    // The sines overwrite the angles in phi, so from here on phi is the imaginary factor and c the
    // real one.
    vvsincosf(phi, c, phi, &count);
    for (int i = 0; i < bins; ++i)
    {
        spectrum[2 * i] = m[i] * c[i];
        spectrum[2 * i + 1] = m[i] * phi[i];
    }
}

void Spectral::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        fftSize = Pitch::SizeOf(piece.GetInt64());
    // The clamped parameter is stretched tenfold into seconds: 0.5 means 5 s, and 15 is limited to
    // 100 s.
    if (reader.NextPiece(piece))
        attackTime = std::clamp(piece.GetDouble(), 0.0, 10.0) * 10.0;
    if (reader.NextPiece(piece))
        holdTime = std::clamp(piece.GetDouble(), 0.0, 10.0) * 10.0;
}

void Spectral::Reset()
{
    for (FFTProcessor* p : fftProcessors)
        p->Reset();
    for (States* states : envelopeStates)
        for (int i = 0; i < states->GetCount(); ++i)
            (*states)[i] = MDynamics::EnvelopeDetector::State();
}

void Spectral::BuildDetectors(Settings const& settings, int n, int hop)
{
    double const fs = settings.sampleRate;
    // Frames per second, which turns times in seconds into frame counts: 48000 Hz with a hop of
    // 256 gives 187.5.
    double const frames = hop > 0 ? fs / hop : 0.0;
    MFilter low, high;
    bool const lowOn = settings.dampEnabled[0], highOn = settings.dampEnabled[1];
    // The corner is held just below half the sample rate, so the shelf design stays valid at low
    // rates.
    if (lowOn)
        low.Initialize(MFilterType::LowShelf, 3 * settings.dampGain[0], std::min(0.499 * fs, settings.dampFrequency[0]),
                       fs, settings.dampQ[0]);
    if (highOn)
        high.Initialize(MFilterType::HighShelf, 3 * settings.dampGain[1],
                        std::min(0.499 * fs, settings.dampFrequency[1]), fs, settings.dampQ[1]);
    int const bins = n / 2;
    binDetectors.SetCountZeroIfChanged(bins);
    for (int i = 0; i < bins && n > 1; ++i)
    {
        double t = settings.length;
        if (lowOn || highOn)
        {
            double const omega = 6.283185307179586 * i / n;
            // The shelf magnitudes scale the decay time, not the level: with a length of 2 s, a
            // bin where their product is 0.5 fades by 60 dB in 1 s.
            t *= (lowOn ? Magnitude(low, omega) : 1.0) * (highOn ? Magnitude(high, omega) : 1.0);
        }
        BinDetector& b = binDetectors[i];
        b.attack = Coefficient(attackTime * frames);
        b.release = Coefficient(t * frames);
        b.hold = Coefficient(holdTime * frames);
    }
}

void Spectral::Initialize(int channel, Settings& settings)
{
    if (channel < 0)
        return;
    while (envelopeStates.GetCount() <= channel)
        envelopeStates.Add(new States());
    while (fftProcessors.GetCount() <= channel)
        fftProcessors.Add(new FFTProcessor());
    FFTProcessor& p = *fftProcessors[channel];
    // These are plain pointers into this node, so it must stay at its address while the processors
    // are in use.
    p.spectral = this;
    p.states = envelopeStates[channel];
    int const n = Pitch::SizeAt(fftSize, settings.sampleRate);
    if (std::fabs(p.overlap - 0.75) >= 1e-10)
    {
        p.overlap = 0.75;
        if (p.frameSize > 0)
            p.Reset();
    }
    if (p.frameSize != n)
    {
        p.frameSize = n;
        p.Actualise();
    }
    if (p.prepared)
        p.Actualise();
    else
    {
        // The first preparation resets the processor before Actualise; later calls skip that
        // reset.
        p.prepared = true;
        p.Reset();
        p.Actualise();
    }
    int const bins = n / 2;
    p.magnitudes.SetCountZeroIfChanged(bins);
    p.phases.SetCountZeroIfChanged(bins);
    p.cosines.SetCountZeroIfChanged(bins);
    // Comes after Actualise because the hop is read from the processor. One set of detectors is
    // enough, since all channels share the settings and frame size.
    if (channel == 0)
        BuildDetectors(settings, n, p.hop);
    States& states = *envelopeStates[channel];
    states.SetCountZeroIfChanged(bins);
    // Clears the envelopes even when the size is unchanged, so each initialisation starts without
    // an old tail.
    for (int i = 0; i < bins; ++i)
        states[i] = MDynamics::EnvelopeDetector::State();
}

void Spectral::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    if (channel < 0 || channel >= fftProcessors.GetCount() || !fftProcessors[channel]->prepared)
    {
        PassThrough(in, out, samples);
        return;
    }
    FFTProcessor& p = *fftProcessors[channel];
    ProcessApart(in, out, samples, [&](float* from, float* to, int n) { p.ProcessSamples(from, to, n); });
}

void Spectral::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
