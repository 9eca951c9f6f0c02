#pragma once

#include <atomic>

#include "containers/MList.h"
#include "fft/MFFT.h"
#include "threads/MThreadPool.h"

// Zero-latency convolution of one channel with a long impulse response.
// The response is cut into a direct head of up to 256 coefficients
// (computed per sample on the audio thread) and up to N stages of uniformly
// partitioned FFT convolution whose blocks grow fourfold (128, 512, 2048,
// ...). Stage 0 runs on the audio thread; later stages run on tasks of the
// shared thread pool (stage 1 at priority 4, stage 2 at 3, later ones at 2)
// while the audio thread goes on, and the audio thread takes a stage's result
// only when that stage's next input block is complete. If the stage's task
// has not started by then, the audio thread computes the block itself
// instead of waiting behind other queued pool work, so its wait is bounded
// by the stage's own work.
//
// The engine holds the response (head, layout, block spectra) and is only
// read while audio runs; a State holds what a passing signal changes. One
// engine may serve several states. Initialize, InitializeState and Clear are
// set-up (they allocate and plan transforms); ProcessSamples runs on the
// audio thread and allocates nothing. No stage task of any state of the
// engine may run while Initialize or Clear rewrite the response: stop them
// first (State::Clear). Instantiated for <float, 3> and <float, 6>.
template <class T, int N>
class MConvolution
{
public:
    // A block of transform data: owned, reused by later initialisations,
    // exchanged between owners by swapping storage.
    struct MBufferFFT
    {
        T* data = nullptr;
        int capacity = 0;
        int size = 0;
        int length = 0;

        MBufferFFT() = default;
        MBufferFFT(MBufferFFT const&) = delete;
        MBufferFFT& operator=(MBufferFFT const&) = delete;
        ~MBufferFFT();
        // size values, zeroed; the storage is kept when it is large enough.
        void Resize(int newSize);
        void SwapStorage(MBufferFFT& other);
    };

    // The stream side: the recent input and one FFTStage per engine stage.
    class State
    {
    public:
        // One stage's input queue, input spectra ring, output ring and the
        // pool task that computes its blocks.
        class FFTStage : public MThreadPool::Task
        {
        public:
            FFTStage() = default;
            ~FFTStage() override;
            void ProcessTask() override;
            // Cancels the pool task: a queued run is removed, a running one
            // awaited.
            void StopThread();
            // The audio thread's side of a hand-off: returns once the block
            // handed to the task has been computed, computing it here when
            // no worker has started it.
            void WaitForBlock();

            MBufferFFT inputBlock;
            int inputFill = 0;
            MBufferFFT work;
            MList<MBufferFFT, 0> inputSpectra;
            MFFT<T> fft;
            int spectraPosition = 0;
            MList<MBufferFFT, 0> delaySlots;
            int delayPosition = 0;
            MBufferFFT ring;
            int ringRead = 0;
            int ringWrite = 0;
            MConvolution* engine = nullptr;
            int index = 0;
            // 0: nothing to do, 1: a block handed over, 2: a worker computes
            // it, 3: the audio thread computes it.
            std::atomic<int> pending{0};
        };

        State() = default;
        State(State const&) = delete;
        State& operator=(State const&) = delete;
        ~State();
        // Stops every stage's task, then destroys the stages.
        void Clear();

        T history[384] = {};
        int fillPosition = 256;
        MList<FFTStage, 0> stages;
    };

    MConvolution();
    MConvolution(MConvolution const&) = delete;
    MConvolution& operator=(MConvolution const&) = delete;
    ~MConvolution() = default;

    // Builds the layout, the head and the block spectra from length samples
    // (zeroLatency set: the only form in use). A length below 1 empties the
    // engine, which then passes its input through.
    void Initialize(const T* response, int length, char zeroLatency);
    // Rebuilds state for the current layout, from silence.
    void InitializeState(State& state);
    // Convolves count samples; input and output may be the same array.
    void ProcessSamples(State& state, const T* input, T* output, int count);
    // Forgets the response (the engine passes its input through).
    void Clear();
    // Computes one block of a stage, inline or on the stage's task.
    void ProcessStage(typename State::FFTStage& stage, int index);

    int GetStageCount() const { return stageCount; }
    int GetHeadLength() const { return headLength; }
    int GetBlockSize(int stage) const { return blockSizes[stage]; }
    int GetStageDelay(int stage) const { return stageDelays[stage]; }
    int GetStageBlockCount(int stage) const { return spectra[stage].GetCount(); }
    int GetLargestBlock() const { return largestBlock; }

    // Clear: every stage is computed on the thread calling ProcessSamples.
    char threaded = 1;

private:
    void InitializeResponse(const T* response, int length);
    void BlockBoundary(State& state);

    int stageCount = 0;
    int blockSizes[N] = {};
    int stageDelays[N] = {};
    int largestBlock = 0;
    alignas(64) T head[384] = {};
    int headLength = 0;
    MList<MBufferFFT, 0> spectra[N];
};

extern template class MConvolution<float, 3>;
extern template class MConvolution<float, 6>;
