#pragma once

#include <cstdint>

#include "containers/MList.h"

// The feedback routing state of a plug-in tree: 16 channels, each holding
// the last block that a module of a grid fed into it (one float array per
// audio channel). Created once per tree by MAudioPluginBase::InitFeedback
// and owned by the tree's shared record; the grid writes the channels and
// the LFO followers read them and reset them to empty. No lock: writers and
// readers run in one block pipeline on one thread.
class MPluginFeedbackState
{
public:
    static constexpr int SlotCount = 16;

    class Channel
    {
    public:
        using Arrays = MStaticListC<MStaticList<float, 0>, 2>;

        // Before a writer's block of samples x channels: true when the
        // channel was (re)sized for it and must be overwritten, false when
        // it still holds a longer unread block of the same width and the
        // writer adds to it. Arrays only grow (never while Reserve covered
        // the request), grown parts are not cleared.
        char Initialize(int samples, int channels);
        // Grows the arrays for blocks up to samples x channels, so that the
        // block never allocates. Set-up only.
        void Reserve(int channels, int samples);
        // Empty: length 0, channel count 0 (the arrays stay).
        void Reset()
        {
            length = 0;
            channelCount = 0;
        }
        float* GetArray(int channel) { return arrays[channel].GetData(); }

        std::int32_t length = 0;
        std::int32_t channelCount = 0;
        Arrays arrays;
    };

    MPluginFeedbackState() = default;
    MPluginFeedbackState(MPluginFeedbackState const&) = delete;
    MPluginFeedbackState& operator=(MPluginFeedbackState const&) = delete;
    virtual ~MPluginFeedbackState();

    void ResetAll()
    {
        for (Channel& channel : channels)
            channel.Reset();
    }

    Channel channels[SlotCount];
};
