#pragma once

#include <atomic>

#include "threads/MThreadPool.h"

// Two processors of type P, the current one and a spare, with background
// generation into the spare and a 50 ms cross-fade when it is ready. The
// owner sets regenerationRequest (any thread) when the response must
// change; the next ProcessSamples hands the generation task to the shared
// pool (priority 2), and once the task reports the spare ready the audio
// thread fades from current to spare and exchanges them. A request made
// during a generation or a fade waits until the fade has ended; several
// count as one. If a generation fails with an exception, the current
// processor stays and the next request starts a new generation.
//
// Between AddTask and the ready report the spare belongs to the task;
// from then on to the audio thread (release/acquire hand-off). Initialize
// and the destructor run on the owner's set-up thread, never while
// ProcessSamples runs. ProcessSamples allocates nothing while the fade's
// scratch fits its stack buffer, and otherwise takes pooled scratch.
template <class P>
class MProcessorCrossFaded : public MThreadPool::Task
{
public:
    MProcessorCrossFaded();
    ~MProcessorCrossFaded() override;

    // The generation task's body.
    void ProcessTask() override;
    // Cancels a generation (waiting for a running one), builds the spare on
    // this thread and makes it current at once, without a fade.
    virtual void Initialize(int channels, double sampleRate);
    virtual void PerformProcessSamples(P& processor, const float* const* inputs, float* const* outputs, int count,
                                       int channels) = 0;
    virtual void GenerateProcessor(P& processor) = 0;
    // Audio thread: one array per channel each way; an output array must not
    // be the input array of its channel (both processors read the input
    // during a fade).
    virtual void ProcessSamples(const float* const* inputs, float* const* outputs, int count);

    int GetChannelCount() const { return channelCount; }
    double GetSampleRate() const { return sampleRate; }
    P& GetCurrent() { return *current; }
    bool IsFading() const { return fading != 0; }

    std::atomic<char> regenerationRequest{0};

protected:
    P processorA;
    P processorB;
    P* current = &processorA;
    P* spare = &processorB;
    float fadeGain = 0;
    float fadeStep = 0;
    int fadeSamplesLeft = 0;
    char fading = 0;
    int channelCount = 0;
    double sampleRate = 0;
    char generationQueued = 0;
    std::atomic<char> spareReady{0};
    std::atomic<char> generationFailed{0};
};
