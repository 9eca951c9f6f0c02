#pragma once

#include "containers/MList.h"
#include "pitch/MPitchFFTBase.h"

// A compile-time flag type selecting a form of a template routine.
template <char V>
struct MBoolValue
{
    static constexpr char value = V;
};

// The pitch-detector core extended with what spectral resynthesis needs:
// the spectral envelope, the peaks with their regions and the output
// spectrum. Initialize is set-up (it sizes every array); the per-frame
// synthesis allocates nothing and runs on one audio thread. The phase state
// of the resynthesis lives in a Voice, one per stream.
class MFrequencyTransformer : public MPitchFFTBase
{
public:
    // The resynthesis state of one stream: the last output phase of every bin.
    struct Voice
    {
        // Sizes the phases to N/2 and sets them to 0. The owner calls it
        // whenever N changes (set-up).
        void Clear(int frameSize);

        MStaticList<double, 0> phases;
        char silent = 0;
        char shiftingDown = 0;
    };

    // Frames whose peak magnitude is below this count as silent.
    static constexpr double SilentLimit = 1.0;

    void Initialize(double overlap, double sampleRate, int frameSize);
    // Moves every peak region by ratio (gain, formant keeping, formant
    // factor as in MPitchShifter) and writes the spectrum; Form 1 corrects
    // the magnitudes by the spectral envelope.
    template <class Form>
    void SynthesizePitchShiftT(double ratio, double gain, double formantKeeping, double formantFactor, Voice& voice,
                               float* spectrum, Form form, char add);
    void FinishSynthesis(Voice& voice, float* spectrum, char add);

    MStaticList<float, 0> envelope;
    MStaticList<double, 0> outputMagnitudes;
    MStaticList<double, 0> cosines;
    MStaticList<double, 0> sines;
    MStaticList<double, 0> phaseScratch;
    int peakCount = 0;
    MStaticList<int, 0> peakBins;
    MStaticList<int, 0> peakBounds;
    char pitchDetection = 0;
    char keepBelowPitch = 1;
    char dropBelowPitch = 0;

private:
    // Moves one peak region; false ends the peak loop.
    template <char Envelope>
    bool ShiftPeak(int peak, double ratio, double gain, double formantKeeping, double formantFactor,
                   double const* previous, double* outPhases);
    template <char Envelope>
    bool KeepPeak(int peak, double gain, double formantFactor, double const* previous, double* outPhases);
};

extern template void MFrequencyTransformer::SynthesizePitchShiftT<MBoolValue<0>>(double, double, double, double, Voice&,
                                                                                 float*, MBoolValue<0>, char);
extern template void MFrequencyTransformer::SynthesizePitchShiftT<MBoolValue<1>>(double, double, double, double, Voice&,
                                                                                 float*, MBoolValue<1>, char);
