/*
 * Gathers incoming samples into a frame and, each time it is full, windows a copy, transforms it
 * and passes the three stages to the virtual hooks. The frame then slides by hop and keeps
 * overlapSamples values at its front, so blocks of any length can be fed in. Process does nothing
 * until Actualise has built the window for the current frameSize.
 */
#include "fft/MAudioFFTReader.h"

#include <algorithm>
#include <cstring>

void MAudioFFTReader::Actualise()
{
    if (fillPosition > frameSize)
        fillPosition = frameSize;
    window.Actualise(frameSize, MSignalWindowType::Hann, 0);
    Update();
    if (inputFrame.GetCount() < frameSize)
        inputFrame.SetCountZeroIfChanged(frameSize);
    if (workFrame.GetCount() < frameSize)
        workFrame.SetCountZeroIfChanged(frameSize);
    // Planned here rather than on the first block of audio.
    fft.SetSize(frameSize);
}

void MAudioFFTReader::Reset()
{
    if (frameSize == 0)
        return;
    fillPosition = 0;
    std::fill(inputFrame.begin(), inputFrame.end(), 0.0f);
    std::fill(workFrame.begin(), workFrame.end(), 0.0f);
}

void MAudioFFTReader::ProcessBeforeWindowing(int, float*) {}

void MAudioFFTReader::ProcessBeforeFFT(int, float*) {}

void MAudioFFTReader::ProcessFFT(int, float*) {}

void MAudioFFTReader::Process(const float* samples, int count)
{
    const int n = frameSize;
    // A frameSize changed without a following Actualise no longer matches the window, so the whole
    // block is ignored.
    if (n <= 0 || inputFrame.GetCount() < n || window.GetSize() != n)
        return;
    fft.SetSize(n);
    float* a = inputFrame.GetData();
    float* w = workFrame.GetData();
    const float* window = this->window.GetValues();
    while (count > 0)
    {
        // With n = 1024 and fillPosition = 1000, a block of 100 samples first gives 24, which
        // completes the frame; the other 76 follow after the slide.
        const int t = std::min(count, n - fillPosition);
        std::memcpy(a + fillPosition, samples, sizeof(float) * size_t(t));
        fillPosition += t;
        samples += t;
        count -= t;
        if (fillPosition < n)
            break;
        ProcessBeforeWindowing(n, a);
        // The product goes to the work frame because the transform overwrites its input, while the
        // input frame must keep its unwindowed samples for the next overlap.
        for (int i = 0; i < n; ++i)
            w[i] = a[i] * window[i];
        ProcessBeforeFFT(n, w);
        fft.Forward(w);
        for (int i = 0; i < n; ++i)
            w[i] *= 0.5f;
        ProcessFFT(n, w);
        // memmove, since source and target overlap whenever overlapSamples is larger than hop.
        std::memmove(a, a + hop, sizeof(float) * size_t(overlapSamples));
        fillPosition = overlapSamples;
    }
}
