#pragma once

template <class T>
class MFFT;

// Functions over magnitude spectra and frames. They keep no state and
// touch only the caller's arrays (the autocorrelation takes pooled scratch
// within the call); any thread, the audio thread included.
struct MSpectralUtils
{
    // The bins 2 .. n - 3 greater than their two neighbours on each side,
    // rising, at most min(maxPeaks, n); bounds (when given) receives count +
    // 1 entries: 1, the lowest bin between each two peaks, n.
    template <class T>
    static int DetectPeaks(T* values, int n, int* peaks, int* bounds, int maxPeaks);
    // A smoothed copy of n magnitudes; amount (the sample rate) sets how
    // weakly they are smoothed.
    template <class T>
    static void GenerateSpectralEnvelope(T* envelope, T const* magnitudes, int n, double amount);
    // The period in samples of n samples (n >= 4) by their autocorrelation,
    // or -1; bin receives n / period (or -1).
    template <class T>
    static int GetFundamentalUsingAutoCorrelation(int n, T* samples, int& bin, MFFT<T>& fft);
};
