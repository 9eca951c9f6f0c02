/*
 * Convolves several channels and exchanges their impulse responses while audio runs. A pending
 * request makes ProcessSamples post a generation task, the task fills the spare processor and
 * raises a flag, and a later block starts a fade at whose end current and spare swap roles. The
 * atomic flags are the hand-over points between threads; the fade fields and generationQueued are
 * plain because, once Initialize has returned, the audio thread alone changes them. Initialize has
 * to come before the first block, since until then the channel count is 0 and no output is
 * written.
 */
#include "convolution/MConvolutionProcessor.h"

#include <algorithm>
#include <climits>

#include "memory/MTemp.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"

namespace
{
MThreadPool& GlobalPool()
{
    return MGlobalsInstance.GetThreadPool();
}

// Stands for the kernel MArray_MultiplyIncreasing_Float: dst[i] = src[i] x
// (start + i step), the gain formed in double precision.
void MultiplyIncreasing(float* dst, const float* src, int count, double start, double step)
{
    // The gain is computed afresh from i rather than by repeated addition, so rounding errors do
    // not build up along the block.
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<float>(src[i] * static_cast<float>(start + i * step));
}

// Stands for the kernel MArray_MultiplyAddIncreasing_Float: dst[i] += src[i] x
// (start + i step), the gain formed in double precision.
void MultiplyAddIncreasing(float* dst, const float* src, int count, double start, double step)
{
    for (int i = 0; i < count; ++i)
        dst[i] += src[i] * static_cast<float>(start + i * step);
}

// Scratch for the incoming processor's output during a fade, on the stack
// up to this many floats.
constexpr int StackScratch = 4096;
} // namespace

// ---------------------------------------------------------------------------
// MConvolutionProcessorBase

template <class T, int N>
MConvolutionProcessorBase<T, N>::~MConvolutionProcessorBase()
{
    states.Clear();
    engines.Clear();
}

template <class T, int N>
void MConvolutionProcessorBase<T, N>::Allocate(int channels)
{
    channels = std::max(channels, 0);
    // Going from 4 channels to 2 drops states 2 and 3 here, before engines 2 and 3, because a
    // stage task of a state may still be reading its engine.
    if (states.GetCount() > channels)
        states.DeleteAllFrom(channels);
    while (states.GetCount() < channels)
        states.Add(new typename MConvolution<T, N>::State());
    if (engines.GetCount() > channels)
        engines.DeleteAllFrom(channels);
    while (engines.GetCount() < channels)
        engines.Add(new MConvolution<T, N>());
}

// ---------------------------------------------------------------------------
// MProcessorCrossFaded

template <class P>
MProcessorCrossFaded<P>::MProcessorCrossFaded()
{
    GlobalPool().Initialize(-1);
}

template <class P>
MProcessorCrossFaded<P>::~MProcessorCrossFaded()
{
    GlobalPool().CancelTask(*this, INT_MAX);
}

template <class P>
void MProcessorCrossFaded<P>::ProcessTask()
{
    try
    {
        GenerateProcessor(*spare);
    }
    catch (...)
    {
        // Without this the queued flag would stay set and every later
        // request would be ignored.
        generationFailed.store(1, std::memory_order_release);
        throw;
    }
    // The release store makes everything written to the spare visible to the audio thread once its
    // acquire load sees the flag.
    spareReady.store(1, std::memory_order_release);
}

template <class P>
void MProcessorCrossFaded<P>::Initialize(int channels, double rate)
{
    channelCount = channels;
    sampleRate = rate;
    // The task has to be over before the flags are reset: one finishing later would raise
    // spareReady again and start a fade nobody asked for.
    GlobalPool().CancelTask(*this, INT_MAX);
    generationQueued = 0;
    spareReady.store(0, std::memory_order_relaxed);
    generationFailed.store(0, std::memory_order_relaxed);
    regenerationRequest.store(0, std::memory_order_relaxed);
    fading = 0;
    fadeGain = 0;
    fadeStep = 0;
    fadeSamplesLeft = 0;
    // The spare is built before the swap, so if the generation throws, current still points at the
    // processor it had.
    GenerateProcessor(*spare);
    std::swap(current, spare);
}

template <class P>
void MProcessorCrossFaded<P>::ProcessSamples(const float* const* inputs, float* const* outputs, int count)
{
    // The flag cannot come up in the middle of a fade, because a generation is posted only while
    // fading is 0.
    if (spareReady.load(std::memory_order_acquire))
    {
        // At 48000 Hz this is 2400 samples with a step of 1/2400. A length of 0 leaves nothing to
        // ramp, and this same block already switches over completely.
        const int length = static_cast<int>(sampleRate * 0.05);
        fadeGain = 1;
        fadeStep = static_cast<float>(length > 0 ? 1.0 / length : 1.0);
        fadeSamplesLeft = length;
        fading = 1;
        generationQueued = 0;
        spareReady.store(0, std::memory_order_relaxed);
    }
    else if (generationFailed.load(std::memory_order_acquire))
    {
        // The request was cleared when the task was posted, so a failure does not retry by itself.
        generationFailed.store(0, std::memory_order_relaxed);
        generationQueued = 0;
    }
    // While a generation is queued the task writes the spare, and during a fade the audio thread
    // runs it, so neither is a time to start a new one.
    if (!fading && !generationQueued && regenerationRequest.load(std::memory_order_acquire))
    {
        // Cleared before the task can start, so that a request raised during the generation stays
        // set and leads to another one.
        regenerationRequest.store(0, std::memory_order_relaxed);
        generationQueued = 1;
        // Posted without waiting; a full submission ring keeps the request
        // for the next block.
        if (!GlobalPool().PostTask(*this, 2, 1))
        {
            generationQueued = 0;
            regenerationRequest.store(1, std::memory_order_relaxed);
        }
    }
    PerformProcessSamples(*current, inputs, outputs, count, channelCount);
    if (!fading)
        return;

    const double g = fadeGain;
    const double s = fadeStep;
    // The fade may end inside the block. With 2400 samples and blocks of 512, the fifth block has
    // 352 left, so k is 352 and the other 160 samples come from the spare alone.
    const int k = std::min(count, fadeSamplesLeft);
    const int channels = channelCount;
    float stackScratch[StackScratch];
    float* block = stackScratch;
    MTemp::Block* pooled = nullptr;
    // 8 channels of 512 samples make exactly 4096 floats and stay on the stack; 8 of 1024 need the
    // pool.
    if (count * channels > StackScratch)
    {
        pooled = MTemp::GetBuffer(int(sizeof(float)) * count * channels);
        block = static_cast<float*>(pooled->Data);
    }
    float* scratchTable[64];
    float** scratch = scratchTable;
    float* const* scratchConst;
    // More than 64 channels take their table from the same pooled block.
    MTemp::Block* tableBlock = nullptr;
    if (channels > 64)
    {
        tableBlock = MTemp::GetBuffer(int(sizeof(float*)) * channels);
        scratch = static_cast<float**>(tableBlock->Data);
    }
    // The current processor's output is scaled in place, while the spare gets its own scratch
    // rows, as writing to outputs would destroy what is to be mixed.
    for (int c = 0; c < channels; ++c)
    {
        scratch[c] = block + size_t(c) * size_t(count);
        MultiplyIncreasing(outputs[c], outputs[c], k, g, -s);
    }
    scratchConst = scratch;
    PerformProcessSamples(*spare, inputs, scratchConst, count, channels);
    for (int c = 0; c < channels; ++c)
    {
        // The outgoing gain is g - i s and the incoming one 1 - g + i s, so they add up to 1 at
        // every sample.
        MultiplyAddIncreasing(outputs[c], scratch[c], k, 1 - g, s);
        std::copy(scratch[c] + k, scratch[c] + count, outputs[c] + k);
    }
    if (tableBlock != nullptr)
        MTemp::ReturnBuffer(tableBlock);
    if (pooled != nullptr)
        MTemp::ReturnBuffer(pooled);
    // The sample counter ends the fade, not the gain, which in float may miss 0 by a rounding
    // error.
    fadeGain = static_cast<float>(g - k * s);
    fadeSamplesLeft -= k;
    if (fadeSamplesLeft <= 0)
    {
        std::swap(current, spare);
        fading = 0;
    }
}

// ---------------------------------------------------------------------------
// MConvolutionProcessor

template <class T, int N>
void MConvolutionProcessor<T, N>::GenerateProcessor(Processor& processor)
{
    // Clearing stops the stage tasks that read the engines, which GenerateIR is about to change.
    for (auto* state : processor.states)
        state->Clear();
    const int channels = this->channelCount;
    processor.Allocate(channels);
    GenerateIR(processor);
    // GenerateIR has access to both lists and may leave them at another length; this restores one
    // entry per channel for the loop below.
    processor.Allocate(channels);
    for (int i = 0; i < channels; ++i)
        processor.engines[i]->InitializeState(*processor.states[i]);
}

template <class T, int N>
void MConvolutionProcessor<T, N>::PerformProcessSamples(Processor& processor, const float* const* inputs,
                                                        float* const* outputs, int count, int channels)
{
    // Channels beyond the shorter list are skipped and their outputs stay unwritten.
    const int n = std::min({channels, processor.engines.GetCount(), processor.states.GetCount()});
    for (int i = 0; i < n; ++i)
        processor.engines[i]->ProcessSamples(*processor.states[i], inputs[i], outputs[i], count);
}

// The member bodies are visible only here, so another sample type or N needs its own line in each
// of the three groups.
template class MConvolutionProcessorBase<float, 3>;
template class MConvolutionProcessorBase<float, 6>;
template class MProcessorCrossFaded<MConvolutionProcessorBase<float, 3>>;
template class MProcessorCrossFaded<MConvolutionProcessorBase<float, 6>>;
template class MConvolutionProcessor<float, 3>;
template class MConvolutionProcessor<float, 6>;
