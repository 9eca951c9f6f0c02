/*
 * Runs the frame processing for several channels and sets in lockstep: one fillPosition and one
 * readPosition serve them all, so they change only after the loops over the channels. Each hop
 * windows and transforms every input, calls the hook once with all spectra, then resynthesises
 * each output into its own accumulator. The buffers are packed by channel count, while the pointer
 * tables follow the caller's stride. Changed counts need another Actualise before Process.
 */
#include "fft/MAudioFFTProcessorMultiChannel.h"

#include <algorithm>
#include <cstring>

void MAudioFFTProcessorMultiChannel::Actualise()
{
    // For a new N this calls the overridden Reset before the buffers below get their new size, so
    // Reset has to cope with lists of any length, empty ones included.
    MAudioFFTProcessorBase::Actualise();
    if (frameSize == 0)
        return;
    if (inputSetCount <= 1 && outputSetCount <= 1)
        channelStride = channelCount;
    const int n = frameSize;
    const int c = channelCount;
    const int s = channelStride;
    inputFrameTable.SetCountZeroIfChanged(inputSetCount * s);
    analysisTable.SetCountZeroIfChanged(inputSetCount * s);
    accumulatorTable.SetCountZeroIfChanged(outputSetCount * s);
    synthesisTable.SetCountZeroIfChanged(outputSetCount * s);
    std::fill(inputFrameTable.begin(), inputFrameTable.end(), nullptr);
    std::fill(analysisTable.begin(), analysisTable.end(), nullptr);
    std::fill(accumulatorTable.begin(), accumulatorTable.end(), nullptr);
    std::fill(synthesisTable.begin(), synthesisTable.end(), nullptr);
    inputFrames.SetCountZeroIfChanged(c * inputSetCount * n);
    analysisSpectra.SetCountZeroIfChanged(c * inputSetCount * n);
    accumulators.SetCountZeroIfChanged(2 * outputSetCount * c * n);
    synthesisSpectra.SetCountZeroIfChanged(outputSetCount * c * n);
    for (int i = 0; i < inputSetCount; ++i)
        for (int j = 0; j < c; ++j)
        {
            // Table and buffer are indexed differently: with C = 2 and S = 8, channel 0 of set 1
            // is table entry 8 but the third block of N samples. The pointers are set after the
            // sizing because they point into the lists' storage.
            inputFrameTable[i * s + j] = inputFrames.GetData() + (i * c + j) * n;
            analysisTable[i * s + j] = analysisSpectra.GetData() + (i * c + j) * n;
        }
    for (int o = 0; o < outputSetCount; ++o)
        for (int j = 0; j < c; ++j)
        {
            accumulatorTable[o * s + j] = accumulators.GetData() + (o * c + j) * 2 * n;
            synthesisTable[o * s + j] = synthesisSpectra.GetData() + (o * c + j) * n;
        }
}

void MAudioFFTProcessorMultiChannel::Reset()
{
    MAudioFFTProcessorBase::Reset();
    if (frameSize == 0)
        return;
    std::fill(inputFrames.begin(), inputFrames.end(), 0.0f);
    std::fill(accumulators.begin(), accumulators.end(), 0.0f);
}

// The empty default passes nothing from input to output; a derived class has to fill the output
// spectra itself.
void MAudioFFTProcessorMultiChannel::ProcessFFT(float**, float**, int) {}

void MAudioFFTProcessorMultiChannel::Process(const float* const* in, float* const* out, int count)
{
    const int n = frameSize;
    const int c = channelCount;
    const int s = channelStride;
    // Not configured, or counts changed without Actualise.
    if (n <= 0 || window.GetSize() != n || inputFrames.GetCount() < c * inputSetCount * n ||
        accumulators.GetCount() < 2 * outputSetCount * c * n || inputFrameTable.GetCount() < inputSetCount * s ||
        accumulatorTable.GetCount() < outputSetCount * s || c > s)
        return;
    PrepareOutputScale();
    const float* win = window.GetValues();
    int toRead = count;
    int toWrite = count;
    int readOffset = 0;
    int writeOffset = 0;
    while (toRead > 0)
    {
        const int t = std::min(toRead, n - fillPosition);
        for (int i = 0; i < inputSetCount; ++i)
            for (int j = 0; j < c; ++j)
                std::memcpy(inputFrameTable[i * s + j] + fillPosition, in[i * s + j] + readOffset,
                            sizeof(float) * size_t(t));
        fillPosition += t;
        readOffset += t;
        toRead -= t;
        if (fillPosition < n)
            break;
        for (int i = 0; i < inputSetCount; ++i)
            for (int j = 0; j < c; ++j)
            {
                // The windowed copy goes into the spectrum buffer and is transformed there,
                // leaving the input frame intact for the K samples the next frame reuses.
                const float* a = inputFrameTable[i * s + j];
                float* x = analysisTable[i * s + j];
                for (int k = 0; k < n; ++k)
                    x[k] = a[k] * win[k];
                fft.Forward(x);
                for (int k = 0; k < n; ++k)
                    x[k] *= 0.5f;
            }
        ProcessFFT(analysisTable.GetData(), synthesisTable.GetData(), n);
        // Output can run ahead of input: with H = 256, 200 samples already collected and count =
        // 100, the hop completes after 56 samples, yet all 100 are written here. The output
        // buffers therefore must not overlap the inputs.
        const int written = std::min(hop, toWrite);
        // Without outputs the accumulators stay untouched, but the positions below still advance,
        // so the hop timing is the same.
        if (out != nullptr)
            for (int o = 0; o < outputSetCount; ++o)
                for (int j = 0; j < c; ++j)
                {
                    float* b = accumulatorTable[o * s + j];
                    // The inverse works in place and leaves samples where the spectrum was, so the
                    // hook must write every output spectrum anew at each hop.
                    Resynthesise(synthesisTable[o * s + j], b);
                    std::memcpy(out[o * s + j] + writeOffset, b + readPosition, sizeof(float) * size_t(written));
                    ShiftAccumulator(b);
                }
        writeOffset += written;
        toWrite -= written;
        readPosition += written - hop;
        for (int i = 0; i < inputSetCount; ++i)
            for (int j = 0; j < c; ++j)
            {
                float* a = inputFrameTable[i * s + j];
                std::memmove(a, a + hop, sizeof(float) * size_t(overlapSamples));
            }
        fillPosition = overlapSamples;
    }
    if (toWrite > 0)
    {
        if (out != nullptr)
            for (int o = 0; o < outputSetCount; ++o)
                for (int j = 0; j < c; ++j)
                    std::memcpy(out[o * s + j] + writeOffset, accumulatorTable[o * s + j] + readPosition,
                                sizeof(float) * size_t(toWrite));
        readPosition += toWrite;
    }
}
