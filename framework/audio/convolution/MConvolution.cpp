/*
 * Convolves a stream with a long response by splitting the response into a directly computed head
 * and FFT stages with growing blocks. Set-up runs in order: the engine takes the response, then
 * each state is built for that layout. Samples pass through a short history; each time 128 new
 * ones are in, the block is handed from stage to stage, and each stage that has filled a block of
 * its own computes it, inline or on the pool. Stages answer through output rings that the sample
 * loop sums, and an atomic flag per stage decides which thread computes a block.
 */
#include "convolution/MConvolution.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "runtime/MException.h"
#include "runtime/MGlobals.h"

namespace
{
constexpr int HistoryLength = 256; // samples kept before the block being filled
constexpr int FirstBlock = 128;
constexpr int HistoryEnd = HistoryLength + FirstBlock;

MThreadPool& SharedPool()
{
    return MGlobalsInstance.GetThreadPool();
}

// Stands for the kernel MConvolutionDirect: output[j] += sum over i <
// coefficientCount of coefficients[i] x input[j - i], reading the
// coefficientCount - 1 samples before input[0].
template <class T>
void ConvolveDirect(const T* input, T* output, int count, const T* coefficients, int coefficientCount)
{
    // Adds to the output, so the caller must have set it first. Zero coefficients, such as the
    // head's padding, are skipped.
    for (int i = 0; i < coefficientCount; ++i)
    {
        const T c = coefficients[i];
        if (c == T(0))
            continue;
        const T* x = input - i;
        for (int j = 0; j < count; ++j)
            output[j] += c * x[j];
    }
}

// Packed complex products: w = h x (assign) or w += h x, DC and Nyquist as
// the real pair 0.
template <class T>
void MultiplySpectra(T* w, const T* h, const T* x, int size, bool add)
{
    if (add)
    {
        w[0] += h[0] * x[0];
        w[1] += h[1] * x[1];
    }
    else
    {
        w[0] = h[0] * x[0];
        w[1] = h[1] * x[1];
    }
    // From index 2 on the values are (re, im) pairs: h = 1+2i and x = 3+4i give re = 3-8 = -5 and
    // im = 4+6 = 10.
    for (int k = 2; k < size; k += 2)
    {
        const T re = h[k] * x[k] - h[k + 1] * x[k + 1];
        const T im = h[k] * x[k + 1] + h[k + 1] * x[k];
        if (add)
        {
            w[k] += re;
            w[k + 1] += im;
        }
        else
        {
            w[k] = re;
            w[k + 1] = im;
        }
    }
}

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    // Eases the spin loop on x86; on other processors the function does nothing and the loop
    // simply polls.
    __builtin_ia32_pause();
#endif
}
} // namespace

// ---------------------------------------------------------------------------
// MBufferFFT

template <class T, int N>
MConvolution<T, N>::MBufferFFT::~MBufferFFT()
{
    std::free(data);
}

template <class T, int N>
void MConvolution<T, N>::MBufferFFT::Resize(int newSize)
{
    if (newSize > capacity)
    {
        // The fields are reset before allocating, so a failed allocation leaves a null pointer
        // that the destructor can free. Old contents need no copy, as the buffer is zeroed below.
        std::free(data);
        data = nullptr;
        capacity = 0;
        // aligned_alloc wants a size that is a multiple of the alignment: 300 floats are 1200
        // bytes, rounded up to 1216.
        const size_t bytes = (sizeof(T) * size_t(newSize) + 63) / 64 * 64;
        data = static_cast<T*>(std::aligned_alloc(64, bytes));
        if (data == nullptr)
            throw std::bad_alloc();
        capacity = newSize;
    }
    size = newSize;
    length = 0;
    if (newSize > 0)
        std::memset(data, 0, sizeof(T) * size_t(newSize));
}

template <class T, int N>
void MConvolution<T, N>::MBufferFFT::SwapStorage(MBufferFFT& other)
{
    std::swap(data, other.data);
    std::swap(capacity, other.capacity);
    std::swap(size, other.size);
}

// ---------------------------------------------------------------------------
// State and FFTStage

template <class T, int N>
MConvolution<T, N>::State::FFTStage::~FFTStage()
{
    // Must happen here, while the buffers still exist: the base class destructor runs only after
    // the members are gone.
    StopThread();
}

template <class T, int N>
void MConvolution<T, N>::State::FFTStage::ProcessTask()
{
    int expected = 1;
    // Claims the block by moving 1 to 2. A run that finds 0 or 3 has nothing to do, so a late or
    // surplus run is harmless.
    if (!pending.compare_exchange_strong(expected, 2, std::memory_order_acq_rel))
        return; // already computed by the audio thread
    engine->ProcessStage(*this, index);
    // The release pairs with the acquire load in WaitForBlock, so the audio thread sees the ring
    // and both positions as the worker left them.
    pending.store(0, std::memory_order_release);
}

template <class T, int N>
void MConvolution<T, N>::State::FFTStage::StopThread()
{
    try
    {
        SharedPool().CancelTask(*this, INT_MAX);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MConvolution::FFTStage::StopThread");
    }
}

template <class T, int N>
void MConvolution<T, N>::State::FFTStage::WaitForBlock()
{
    int expected = 1;
    // Moving 1 to 3 shuts out a worker that starts late. With pending at 0, as before the first
    // block, this fails and the loop below ends at once.
    if (pending.compare_exchange_strong(expected, 3, std::memory_order_acq_rel))
    {
        // No worker has taken the block yet (the pool is busy): computing it
        // here costs one block's work, where waiting could cost the queue's.
        engine->ProcessStage(*this, index);
        pending.store(0, std::memory_order_release);
        return;
    }
    // A worker is on it: wait for it, spinning and then yielding.
    for (int round = 0; pending.load(std::memory_order_acquire) != 0; ++round)
    {
        if (round < 256)
            Pause();
        else
            std::this_thread::yield();
    }
}

template <class T, int N>
MConvolution<T, N>::State::~State()
{
    Clear();
}

template <class T, int N>
void MConvolution<T, N>::State::Clear()
{
    try
    {
        // Stops all the tasks before any stage is destroyed.
        for (FFTStage* stage : stages)
            stage->StopThread();
        stages.Clear();
    }
    catch (MException const&)
    {
        stages.Clear(1);
    }
    catch (...)
    {
        MReportUnexpectedException("MConvolution::ClearState");
        // A task may still use them: taken out, not destroyed.
        stages.Clear(1);
    }
}

// ---------------------------------------------------------------------------
// Engine

template <class T, int N>
MConvolution<T, N>::MConvolution()
{
    SharedPool().Initialize(-1);
}

template <class T, int N>
void MConvolution<T, N>::Initialize(const T* response, int length, char zeroLatency)
{
    try
    {
        if (!zeroLatency)
        {
            // Without the direct head the engine would have latency, which
            // no user wants; it is left empty and passes its input through.
            InitializeResponse(response, 0);
            return;
        }
        InitializeResponse(response, length);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MConvolution::Initialize");
    }
}

template <class T, int N>
void MConvolution<T, N>::InitializeResponse(const T* response, int length)
{
    if (length < 1 || response == nullptr)
    {
        stageCount = 0;
        headLength = 0;
        largestBlock = 0;
        std::fill(stageDelays, stageDelays + N, 0);
        for (auto& list : spectra)
            list.Clear(0, 1);
        return;
    }
    for (int k = 0; k < N; ++k)
        blockSizes[k] = FirstBlock << (2 * k);

    // The layout: n[k] blocks of B_k per stage, each stage but the last
    // holding 6 to 9 blocks, and d[k] blocks of the previous stage by which
    // stage k's input is delayed so that it starts where the previous ends.
    int n[N] = {};
    int d[N] = {};
    // Blocks of 128 covering the response, rounded up, less the two the head covers: 1000 samples
    // give 8 - 2 = 6, while 100 samples give -1, clamped to 0 below.
    n[0] = (length + FirstBlock - 1) / FirstBlock - 2;
    stageCount = n[0] > 0 ? 1 : 0;
    largestBlock = n[0] > 0 ? FirstBlock : 0;
    if (n[0] < 0)
        n[0] = 0;
    for (int k = 1; k < N && stageCount == k; ++k)
    {
        const long long b = blockSizes[k];
        // A stage can start no earlier than 2b into the response, because filling a block takes b
        // samples and computing it may take b more. It also needs one whole block after that,
        // hence 3b.
        if (length < 3 * b)
            break;
        // Rounded down, so the remainder stays with the previous stage, which gives up four of its
        // blocks for each one here.
        n[k] = int((length - 2 * b) / b);
        n[k - 1] -= 4 * n[k];
        stageCount = k + 1;
        largestBlock = int(b);
        long long start = HistoryLength;
        for (int j = 0; j < k; ++j)
            start += (long long)blockSizes[j] * n[j];
        const long long previous = blockSizes[k - 1];
        // For 1700 samples stage 0 keeps 8 blocks and ends at 256 + 1024 = 1280, so stage 1 is
        // delayed by (1280 - 1024) / 128 = 2 blocks. The division drops any offset smaller than a
        // previous block; the earlier stages' delays already supply it, since input passes through
        // them.
        d[k] = int((start - 2 * b) / previous);
        // A delay of four previous blocks equals one block of this stage, so they are moved here
        // instead. For 2000 samples stage 0 has 10 blocks and ends at 1536 = 3 x 512; it drops to
        // 6, stage 1 grows from 1 to 2 and needs no delay.
        if (start / previous * previous == 3 * b)
        {
            d[k] = 0;
            n[k - 1] -= 4;
            n[k] += 1;
        }
    }
    for (int k = 0; k < N; ++k)
        stageDelays[k] = k < stageCount ? d[k] : 0;

    // The head: up to 256 coefficients, zero padded to a multiple of 16.
    const int headSamples = std::min(length, HistoryLength);
    headLength = (headSamples + 15) / 16 * 16;
    std::fill(head, head + 384, T(0));
    std::copy(response, response + headSamples, head);

    // Stages exist only for more than 256 samples, so the first block then starts exactly at 256.
    int position = headSamples;
    for (int k = 0; k < N; ++k)
    {
        MList<MBufferFFT, 0>& list = spectra[k];
        if (k >= stageCount)
        {
            list.Clear(0, 1);
            continue;
        }
        const int b = blockSizes[k];
        MFFT<T> fft;
        fft.SetSize(2 * b);
        list.SetCount(n[k], true);
        for (int i = 0; i < n[k]; ++i)
        {
            MBufferFFT& block = *list[i];
            block.Resize(2 * b);
            // The last block may be short: with 1000 samples the sixth starts at 896 and takes
            // 104. The rest of the 2b values stay zero from Resize, which leaves room for the
            // convolution's tail.
            const int m = std::max(0, std::min(b, length - position));
            std::copy(response + position, response + position + m, block.data);
            block.length = m;
            position += b;
            fft.Forward(block.data);
            for (int j = 0; j < 2 * b; ++j)
                block.data[j] *= T(0.5);
        }
    }
}

template <class T, int N>
void MConvolution<T, N>::Clear()
{
    headLength = 0;
    stageCount = 0;
    largestBlock = 0;
    for (auto& list : spectra)
        list.Clear(0, 1);
}

template <class T, int N>
void MConvolution<T, N>::InitializeState(State& state)
{
    try
    {
        state.Clear();
        std::fill(state.history, state.history + HistoryEnd, T(0));
        state.fillPosition = HistoryLength;
        for (int k = 0; k < stageCount; ++k)
        {
            const int b = blockSizes[k];
            auto* stage = new typename State::FFTStage();
            // Added before its buffers are allocated, so a failure further down leaves the stage
            // in the state's list rather than leaking it.
            state.stages.Add(stage);
            stage->fft.SetSize(2 * b);
            stage->inputBlock.Resize(2 * b);
            stage->inputFill = 0;
            stage->work.Resize(2 * b);
            stage->inputSpectra.SetCount(spectra[k].GetCount(), true);
            for (auto* slot : stage->inputSpectra)
                slot->Resize(2 * b);
            if (k >= 1)
            {
                stage->delaySlots.SetCount(stageDelays[k], true);
                for (auto* slot : stage->delaySlots)
                    slot->Resize(b);
            }
            stage->ring.Resize(3 * b);
            stage->ringRead = 0;
            // Writing starts two blocks ahead of reading. When the first block is complete the
            // reader has reached b, so results go to the two blocks it is not reading.
            stage->ringWrite = 2 * b;
            stage->spectraPosition = 0;
            stage->delayPosition = 0;
            stage->engine = this;
            stage->index = k;
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MConvolution::InitializeState");
    }
}

template <class T, int N>
void MConvolution<T, N>::ProcessSamples(State& state, const T* input, T* output, int count)
{
    if (headLength == 0)
    {
        if (input != output && count > 0)
            std::memmove(output, input, sizeof(T) * size_t(count));
        return;
    }
    // A state not rebuilt for this layout would be read past its stages.
    const bool withStages = stageCount > 0 && state.stages.GetCount() == stageCount;
    while (count > 0)
    {
        const int start = state.fillPosition;
        // A chunk never crosses a block boundary: at position 300, 200 samples are split into 84
        // and 116. Ring reads therefore never run past the ring's end either.
        const int m = std::min(count, HistoryEnd - start);
        // The input is saved before any output is written, which is what lets both be the same
        // array.
        std::memmove(state.history + start, input, sizeof(T) * size_t(m));
        state.fillPosition += m;
        if (withStages)
        {
            for (int k = 0; k < stageCount; ++k)
            {
                auto& stage = *state.stages[k];
                const T* ring = stage.ring.data + stage.ringRead;
                // Stage 0 sets the output and the later stages add to it, so it has to come first.
                if (k == 0)
                    std::memcpy(output, ring, sizeof(T) * size_t(m));
                else
                    for (int j = 0; j < m; ++j)
                        output[j] += ring[j];
                stage.ringRead += m;
                if (stage.ringRead >= 3 * blockSizes[k])
                    stage.ringRead = 0;
            }
        }
        else
            std::fill(output, output + m, T(0));
        ConvolveDirect(state.history + start, output, m, head, headLength);
        if (state.fillPosition == HistoryEnd)
        {
            if (withStages)
                BlockBoundary(state);
            // Follows BlockBoundary, which still reads the new block at its old place. The ranges
            // overlap, hence memmove; the 256 samples kept cover the head's reach of at most 255
            // back.
            std::memmove(state.history, state.history + FirstBlock, sizeof(T) * HistoryLength);
            state.fillPosition = HistoryLength;
        }
        input += m;
        output += m;
        count -= m;
    }
}

template <class T, int N>
void MConvolution<T, N>::BlockBoundary(State& state)
{
    auto& first = *state.stages[0];
    // The block goes into the slot as plain samples; ProcessStage later transforms it in place.
    // The loop below must pass it on before that happens.
    std::memcpy(first.inputSpectra[first.spectraPosition]->data, state.history + HistoryLength, sizeof(T) * FirstBlock);
    int last = 0;
    for (int i = 0; i + 1 < stageCount; ++i)
    {
        auto& stage = *state.stages[i];
        auto& next = *state.stages[i + 1];
        const int b = blockSizes[i];
        const T* x = stage.inputSpectra[stage.spectraPosition]->data;
        T* target = next.inputBlock.data + next.inputFill;
        if (next.delaySlots.GetCount() > 0)
        {
            // The slots form a ring: the block stored a full round ago goes out and the current
            // one takes its place. With 2 slots of 128 the delay is 256 samples; the first blocks
            // out are silence.
            T* slot = next.delaySlots[next.delayPosition]->data;
            std::memcpy(target, slot, sizeof(T) * size_t(b));
            std::memcpy(slot, x, sizeof(T) * size_t(b));
            next.delayPosition = (next.delayPosition + 1) % next.delaySlots.GetCount();
        }
        else
            std::memcpy(target, x, sizeof(T) * size_t(b));
        next.inputFill += b;
        // Larger stages are fed only when this one completes a block, so none of them can be due
        // either.
        if (next.inputFill < blockSizes[i + 1])
            break;
        // The previous block must be finished before the swap, because computing it uses the slots
        // and moves spectraPosition.
        next.WaitForBlock();
        next.inputBlock.SwapStorage(*next.inputSpectra[next.spectraPosition]);
        next.inputFill = 0;
        last = i + 1;
    }
    ProcessStage(first, 0);
    for (int k = 1; k <= last; ++k)
    {
        auto& stage = *state.stages[k];
        if (!threaded)
        {
            ProcessStage(stage, k);
            continue;
        }
        // Set before posting, since a worker that starts and finds 0 returns without computing.
        stage.pending.store(1, std::memory_order_release);
        // Posted without waiting. A task still running with a further run
        // recorded keeps that request, and a full submission ring refuses
        // this one: that run, or the audio thread at the next boundary,
        // takes the block.
        SharedPool().PostTask(stage, k == 1 ? 4 : (k == 2 ? 3 : 2), 1);
    }
}

template <class T, int N>
void MConvolution<T, N>::ProcessStage(typename State::FFTStage& stage, int k)
{
    const int b = blockSizes[k];
    const MList<MBufferFFT, 0>& h = spectra[k];
    const int m = h.GetCount();
    // Leaves a state built for a different number of blocks alone.
    if (m == 0 || stage.inputSpectra.GetCount() != m)
        return;
    const int p = stage.spectraPosition;
    T* x = stage.inputSpectra[p]->data;
    // The upper half may still hold an old spectrum from the swapped storage; without zeros there
    // the block's end would wrap round into its start.
    std::fill(x + b, x + 2 * b, T(0));
    stage.fft.Forward(x);
    // Response and input spectra are both halved, so each product carries a factor of 0.25.
    // Changing either scale alters the stages' level against the direct head.
    for (int i = 0; i < 2 * b; ++i)
        x[i] *= T(0.5);
    T* w = stage.work.data;
    MultiplySpectra(w, h[0]->data, x, 2 * b, false);
    // Slots run from newest to oldest starting at p: with m = 6 and p = 2, response block 1 meets
    // slot 3 and block 5 meets slot 1.
    for (int i = 1; i < m; ++i)
        MultiplySpectra(w, h[i]->data, stage.inputSpectra[(p + i) % m]->data, 2 * b, true);
    stage.fft.normalise = 1;
    stage.fft.outputScale = 1;
    stage.fft.Inverse(w);
    T* ring = stage.ring.data;
    int& write = stage.ringWrite;
    // Overlap-add: the first half is added to the tail the previous block left, the second half
    // overwrites old output as the new tail. From 2b that tail wraps to the ring's start: with b =
    // 128, values go to 256..383 and then 0..127.
    if (write == 2 * b)
    {
        for (int i = 0; i < b; ++i)
            ring[2 * b + i] += w[i];
        std::memcpy(ring, w + b, sizeof(T) * size_t(b));
        write = 0;
    }
    else
    {
        for (int i = 0; i < b; ++i)
            ring[write + i] += w[i];
        std::memcpy(ring + write + b, w + b, sizeof(T) * size_t(b));
        write += b;
    }
    // Stepping back makes the oldest spectrum's slot the next one to fill.
    stage.spectraPosition = p == 0 ? m - 1 : p - 1;
}

// These match the extern declarations in the header; another stage count needs an entry in both
// places.
template class MConvolution<float, 3>;
template class MConvolution<float, 6>;
