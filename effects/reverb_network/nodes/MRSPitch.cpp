/*
 * Shifts the pitch of each channel through its own FFT shifter. LoadParameters stores the
 * settings, Initialize creates and sizes the channel's shifter and turns semitones into frequency
 * ratios, and ProcessChannel streams samples through it. Reset drops the phases, whose count
 * ProcessChannel uses as the sign of a prepared channel, so Initialize has to run again before
 * shifting resumes.
 */
#include "reverb_network/nodes/MRSPitch.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "memory/MTemp.h"
#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

// Rounds up: 1000 gives 1024, and zero or a negative number gives 64. Large values return first
// and small ones skip bit_ceil, so a negative number is never converted to unsigned.
int Pitch::SizeOf(long long parameter) noexcept
{
    if (parameter > 16384)
        return 16384;
    long long size = parameter;
    if (size > 2)
        size = static_cast<long long>(std::bit_ceil(static_cast<unsigned long long>(size)));
    return static_cast<int>(std::clamp<long long>(size, 64, 16384));
}

// For example, 1024 at 44100 Hz scales to 941, which lies nearer to 1024 than to 512. At 72000 Hz
// it scales to 1536, exactly between 1024 and 2048, and the strict comparison picks 1024.
int Pitch::SizeAt(int size, double sampleRate) noexcept
{
    double const exact = std::nearbyint(size * sampleRate * 0.000020833333333333333);
    // The upper limit keeps the conversion to integer in range; a result below 1 counts as 1.
    long long const n = exact >= 1 ? static_cast<long long>(std::min(exact, 1e9)) : 1;
    long long p = n;
    if (n >= 3)
        p = static_cast<long long>(std::bit_ceil(static_cast<unsigned long long>(n)));
    long long const chosen = std::llabs(p - n) < std::llabs(p / 2 - n) ? p : p / 2;
    return static_cast<int>(std::max<long long>(chosen, 4)); // an FFT needs a few bins
}

void Pitch::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        fftSize = SizeOf(piece.GetInt64());
    // The piece is consumed even when it starts with "c", so the next read still finds the
    // envelope shift.
    if (reader.NextPiece(piece) && !(piece.GetLength() > 0 && piece[0] == u'c'))
    {
        shift = std::clamp(piece.GetDouble(), -24.0, 24.0);
        fixedShift = true;
    }
    if (reader.NextPiece(piece))
    {
        envelopeShift = std::clamp(piece.GetDouble(), -24.0, 24.0);
        fixedEnvelopeShift = true;
    }
    if (reader.NextPiece(piece))
        envelopeAmount = std::clamp(piece.GetDouble(), 0.0, 1.0);
}

void Pitch::Reset()
{
    for (MPitchShifter* shifter : shifters)
    {
        shifter->Reset();
        shifter->voice.phases.Clear(false, true);
    }
}

void Pitch::Initialize(int channel, Settings& settings)
{
    if (channel < 0)
        return;
    int const n = SizeAt(fftSize, settings.sampleRate);
    while (shifters.GetCount() <= channel)
        shifters.Add(new MPitchShifter());
    MPitchShifter& shifter = *shifters[channel];
    if (shifter.frameSize != n)
    {
        // The qualified call runs the base class's version for the new frame size, before the
        // shifter's own Actualise below.
        shifter.frameSize = n;
        shifter.MAudioFFTProcessorBase::Actualise();
    }
    shifter.Actualise(settings.sampleRate);
    // A voice that already has the right phase count is kept, so initialising again at the same
    // size does not clear it here.
    if (shifter.voice.phases.GetCount() != n / 2)
        shifter.voice.Clear(n);
    {
        // The pitch detector takes pooled scratch of twice the frame on
        // every frame: make sure the pool holds such a block before the audio
        // thread asks, so that it never allocates there.
        MTemp warm(static_cast<int>(2 * n * sizeof(float)));
    }

    double const semitones = fixedShift ? shift : settings.pitchShift;
    double octaves = envelopeShift * 0.08333333333333333;
    if (!fixedEnvelopeShift)
    {
        // The signed fourth power keeps most draws near zero: 0.5 becomes 0.0625 octaves, or 0.75
        // semitones. A fixed shift draws nothing, which leaves the random sequence untouched for
        // later users.
        double const r = settings.RandomSigned();
        double const r2 = r * r;
        octaves = r < 0 ? -(r2 * r2) : r2 * r2;
    }
    // The constant is ln 2 / 12, so 12 semitones give a ratio of 2. The formant factor is inverted
    // instead: one octave up gives 0.5.
    shifter.ratio = std::exp(semitones * 0.057762265046662105);
    shifter.formantFactor = std::exp(-octaves * 0.6931471805599453);
    shifter.formantKeeping = envelopeAmount;
}

void Pitch::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    // A channel not prepared since Reset passes through.
    if (channel < 0 || channel >= shifters.GetCount() || shifters[channel]->frameSize <= 0 ||
        shifters[channel]->voice.phases.GetCount() != shifters[channel]->frameSize / 2)
    {
        PassThrough(in, out, samples);
        return;
    }
    MPitchShifter& shifter = *shifters[channel];
    ProcessApart(in, out, samples, [&](float* from, float* to, int n) { shifter.ProcessSamples(from, to, n); });
}

void Pitch::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
