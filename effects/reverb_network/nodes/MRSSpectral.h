#pragma once

#include "containers/MList.h"
#include "dynamics/MDynamics.h"
#include "fft/MAudioFFTProcessor.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// A spectral smearing reverb ("spectral"): each channel is analysed with an
// overlap-add FFT (hop N / 4), every bin's magnitude rises with the attack
// time, holds its power peak with the hold time and falls with the
// generator's reverb length shaped by the dampening shelves (at three times
// their gain), and the bins are resynthesised with random phases from the
// process-wide generator (race-free draws, so every instance may share it;
// the output is not repeatable). Parameters: the FFT size at 48 kHz, then
// attack and hold in tenths of their seconds. The FFT adds latency, which
// is not reported. Everything is sized in Initialize; processing allocates
// nothing.
class Spectral : public Processor
{
public:
    // The per-frame smoothing coefficients of one bin, shared by all channels.
    struct BinDetector
    {
        double attack = 0.0;
        double release = 0.0;
        double hold = 0.0;
    };
    using States = MStaticList<MDynamics::EnvelopeDetector::State, 0>;

    // The overlap-add processor of one channel.
    class FFTProcessor : public MAudioFFTProcessor
    {
    public:
        FFTProcessor() { overlap = 0.875; }
        void ProcessFFT(int size, float* spectrum) override;

        Spectral* spectral = nullptr; // borrowed: the owning node
        States* states = nullptr;     // borrowed: the channel's bin states
        bool prepared = false;
        MStaticList<float, 0> magnitudes; // N / 2
        MStaticList<float, 0> phases;     // N / 2, then the sines
        MStaticList<float, 0> cosines;    // N / 2
    };

    MStaticList<BinDetector, 0> binDetectors;
    MList<States, 2> envelopeStates;
    double attackTime = 0.1; // seconds
    double holdTime = 0.0;   // seconds
    MList<FFTProcessor, 2> fftProcessors;
    int fftSize = 1024; // at 48000 Hz

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    void BuildDetectors(Settings const& settings, int n, int hop);
};
} // namespace MRS
