/*
 * Streams audio through overlapping windowed frames: a full input frame is transformed, given to a
 * hook, transformed back and added into an accumulator that the output is read from. Actualise has
 * to run before processing, since it builds the window and, through the virtual Reset, sizes the
 * buffers. At the end of a processing call readPosition equals fillPosition - K, which keeps input
 * and output in step.
 */
#include "fft/MAudioFFTProcessor.h"

#include <algorithm>
#include <cstring>

void MAudioFFTProcessorBase::Actualise()
{
    if (frameSize == 0)
        return;
    // Update overwrites K, so the old one is kept to compare. Going from overlap 0.75 to 0.7505
    // with N = 1024 leaves K at 768, and the stream runs on without a reset.
    const int oldOverlapSamples = overlapSamples;
    Update();
    // Planned here rather than on the first block of audio.
    fft.SetSize(frameSize);
    if (frameSize != window.GetSize())
    {
        window.Actualise(frameSize, MSignalWindowType::Hann, 1);
        Reset();
    }
    else if (overlapSamples != oldOverlapSamples)
        Reset();
}

void MAudioFFTProcessorBase::Reset()
{
    if (frameSize == 0)
        return;
    Update();
    fillPosition = overlapSamples;
    readPosition = 0;
}

void MAudioFFTProcessorBase::PrepareOutputScale()
{
    // The sum of squares applies when the window acts twice on a sample, before the forward and
    // after the inverse transform.
    const float windowSum = synthesisWindow ? window.GetSumOfSquares() : window.GetSum();
    fft.outputScale = static_cast<float>(hopRatio / windowSum);
    fft.normalise = 0;
    fft.SetSize(frameSize);
}

void MAudioFFTProcessorBase::Resynthesise(float* spectrum, float* accumulator)
{
    const int n = frameSize;
    fft.Inverse(spectrum);
    if (synthesisWindow)
    {
        const float* w = window.GetValues();
        for (int i = 0; i < n; ++i)
            spectrum[i] *= w[i];
    }
    // The frame lands at H. Entries below 2H are then final, because the next frame is added only
    // after a shift by H.
    float* target = accumulator + (n - overlapSamples);
    for (int i = 0; i < n; ++i)
        target[i] += spectrum[i];
}

void MAudioFFTProcessorBase::ShiftAccumulator(float* accumulator)
{
    const int n = frameSize;
    std::memmove(accumulator, accumulator + hop, sizeof(float) * size_t(n + overlapSamples));
    std::fill(accumulator + 2 * n - hop, accumulator + 2 * n, 0.0f);
}

void MAudioFFTProcessor::Reset()
{
    MAudioFFTProcessorBase::Reset();
    if (frameSize == 0)
        return;
    if (inputFrame.GetCount() < frameSize)
        inputFrame.SetCountZeroIfChanged(frameSize);
    if (accumulator.GetCount() < 2 * frameSize)
        accumulator.SetCountZeroIfChanged(2 * frameSize);
    if (workFrame.GetCount() < frameSize)
        workFrame.SetCountZeroIfChanged(frameSize);
    std::fill(inputFrame.begin(), inputFrame.end(), 0.0f);
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    std::fill(workFrame.begin(), workFrame.end(), 0.0f);
}

void MAudioFFTProcessor::ProcessBeforeWindowing(int, float*) {}

void MAudioFFTProcessor::ProcessBeforeFFT(int, float*) {}

void MAudioFFTProcessor::ProcessFFT(int, float*) {}

void MAudioFFTProcessor::ProcessOutput(float*, int) {}

void MAudioFFTProcessor::ProcessSamples(const float* in, float* out, int count)
{
    const int n = frameSize;
    if (n <= 0 || window.GetSize() != n || inputFrame.GetCount() < n)
        return;
    PrepareOutputScale();
    float* a = inputFrame.GetData();
    float* b = accumulator.GetData();
    float* w = workFrame.GetData();
    const float* win = window.GetValues();
    int toRead = count;
    int toWrite = count;
    while (toRead > 0)
    {
        const int t = std::min(toRead, n - fillPosition);
        std::memmove(a + fillPosition, in, sizeof(float) * size_t(t));
        fillPosition += t;
        in += t;
        toRead -= t;
        if (fillPosition < n)
            break;
        // This hook gets the stored input itself, so its changes to the last K samples carry over
        // into the next frame; ProcessBeforeFFT sees only a windowed copy.
        ProcessBeforeWindowing(n, a);
        for (int i = 0; i < n; ++i)
            w[i] = a[i] * win[i];
        ProcessBeforeFFT(n, w);
        fft.Forward(w);
        for (int i = 0; i < n; ++i)
            w[i] *= 0.5f;
        ProcessFFT(n, w);
        Resynthesise(w, b);
        const int c = std::min(hop, toWrite);
        std::memmove(out, b + readPosition, sizeof(float) * size_t(c));
        out += c;
        toWrite -= c;
        // With H = 256, readPosition 200 and 100 samples left to write, c is 100 and the position
        // becomes 44, counted from the accumulator's start after the shift.
        readPosition += c - hop;
        ShiftAccumulator(b);
        std::memmove(a, a + hop, sizeof(float) * size_t(overlapSamples));
        fillPosition = overlapSamples;
    }
    if (toWrite > 0)
    {
        std::memmove(out, b + readPosition, sizeof(float) * size_t(toWrite));
        readPosition += toWrite;
    }
}
