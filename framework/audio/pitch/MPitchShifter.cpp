/*
 * Runs each FFT frame through analysis, peak detection and resynthesis. ProcessFFT fixes the
 * order: analysis and envelope come from the input spectrum, DoTransformation then clears it, and
 * DoPitchShifting adds the shifted peaks. Derived classes replace single steps through the virtual
 * hooks.
 */
#include "pitch/MPitchShifter.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "spectrum/MSpectralUtils.h"

void MPitchFFTPeak::Reset()
{
    MAudioFFTProcessor::Reset();
    // The transformer is set up again with its own stored sample rate, so a reset also forgets
    // phases and the detected pitch.
    transformer.Initialize(overlap, transformer.sampleRate, frameSize);
}

void MPitchFFTPeak::Actualise(double sampleRate)
{
    MAudioFFTProcessorBase::Actualise();
    transformer.Initialize(overlap, sampleRate, frameSize);
}

void MPitchFFTPeak::ProcessBeforeWindowing(int size, float* frame)
{
    transformer.GetFundamentalUsingAutoCorrelation(size, frame);
}

void MPitchFFTPeak::ProcessFFT(int size, float* spectrum)
{
    MFrequencyTransformer& t = transformer;
    // The transformer's arrays fit only the frame size it was initialised with; a frame of another
    // size passes through unchanged.
    if (t.frameSize != size || size < 2)
        return;
    t.ProcessFFTBinAnalysis(spectrum, 1, INT_MAX);
    // Detection must precede the synthesis, which uses currentBin to decide which peaks to shift.
    if (t.pitchDetection)
        t.ProcessPitchDetector(spectrum);
    t.peakCount = MSpectralUtils::DetectPeaks<float>(t.magnitudes.GetData(), size / 2, t.peakBins.GetData(),
                                                     t.peakBounds.GetData(), INT_MAX);
    MSpectralUtils::GenerateSpectralEnvelope<float>(t.envelope.GetData(), t.magnitudes.GetData(), size / 2,
                                                    t.sampleRate);
    DoTransformation(size, spectrum);
    DoPitchShifting(spectrum);
    DoTransformationAfter(size, spectrum);
}

void MPitchFFTPeak::DoTransformation(int size, float* spectrum)
{
    std::memset(spectrum, 0, sizeof(float) * size_t(size));
}

void MPitchFFTPeak::DoTransformationAfter(int, float*) {}

void MPitchFFTPeak::DoPitchShifting(float*) {}

MPitchShifter::MPitchShifter()
{
    overlap = 0.75;
    synthesisWindow = 1;
    MAudioFFTProcessor::Reset();
    transformer.Initialize(overlap, transformer.sampleRate, frameSize);
}

void MPitchShifter::DoPitchShifting(float* spectrum)
{
    // Without formant keeping and with factor 1 the envelope would be read at the source bin
    // itself, a gain of 1, so the cheaper form gives the same result. The final 1 adds to the
    // spectrum, which relies on its having been cleared.
    if (std::fabs(formantKeeping) < 1e-10 && std::fabs(formantFactor - 1) < 1e-10)
        transformer.SynthesizePitchShiftT(ratio, 1.0, formantKeeping, formantFactor, voice, spectrum, MBoolValue<0>(),
                                          1);
    else
        transformer.SynthesizePitchShiftT(ratio, 1.0, formantKeeping, formantFactor, voice, spectrum, MBoolValue<1>(),
                                          1);
}
