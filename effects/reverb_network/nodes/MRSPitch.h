#pragma once

#include "containers/MList.h"
#include "pitch/MPitchShifter.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// An FFT pitch shifter per channel ("pitch"). Parameters: the FFT size at
// 48 kHz (a power of two in [64, 16384], scaled to the sample rate), the
// shift in semitones (absent or a word starting with "c": the generator's
// pitch), the shift of the spectral envelope in semitones (absent: drawn,
// mostly near 0) and how strongly the envelope is kept (0..1). The
// shifter's FFT delays the signal by its size, which is not reported.
// Shifters are prepared in Initialize; processing on the audio thread
// allocates nothing.
class Pitch : public Processor
{
public:
    MList<MPitchShifter, 2> shifters;
    bool fixedShift = false;
    bool fixedEnvelopeShift = false;
    double shift = 0.0;         // semitones
    double envelopeShift = 0.0; // semitones
    double envelopeAmount = 1.0;
    int fftSize = 1024; // at 48000 Hz

    // A size parameter as a power of two in [64, 16384].
    static int SizeOf(long long parameter) noexcept;
    // The power of two nearest to the size scaled from 48 kHz to the rate,
    // ties to the smaller.
    static int SizeAt(int size, double sampleRate) noexcept;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
