/*
 * Connects the pitch estimator to the frame reader: the autocorrelation sees the frame before
 * windowing, the bin analysis and detection step its spectrum.
 */
#include "pitch/MPitchDetectorFFT.h"

void MPitchDetectorFFT::Actualise()
{
    MAudioFFTReader::Actualise();
    if (pitch.sampleRate >= 1)
    {
        pitch.InitializePitchDetector(overlap, pitch.sampleRate, frameSize);
        Reset();
    }
}

void MPitchDetectorFFT::ProcessBeforeWindowing(int size, float* frame)
{
    if (pitch.highestFrequency < 5001)
        pitch.GetFundamentalUsingAutoCorrelation(size, frame);
    else
        pitch.autoCorrelationValid = 0;
}

void MPitchDetectorFFT::ProcessFFT(int size, float* spectrum)
{
    // The median in UpdatePitch needs at least two harmonics and reads true frequencies above
    // highestBin, so the whole spectrum is analysed then.
    const int end = pitch.harmonicCount >= 2 ? size / 2 : pitch.highestBin;
    pitch.ProcessFFTBinAnalysis(spectrum, pitch.lowestBin, end);
    pitch.ProcessPitchDetector(spectrum);
}
