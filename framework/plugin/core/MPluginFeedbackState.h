#pragma once

#include "containers/MList.h"

// The feedback routing state of a plug-in tree: 16 slots, each a list of
// per-channel sample buffers (two kept inline). Created once per tree by
// MAudioPluginBase::InitFeedback and owned by the tree's shared record; the
// modular grid's routing, the LFOs and the custom analyzers fill and read
// it. Buffers are sized at set-up; the audio thread only reads and writes
// samples.
class MPluginFeedbackState
{
public:
    static constexpr int SlotCount = 16;
    using Channels = MStaticListC<MStaticList<float, 0>, 2>;

    MPluginFeedbackState() = default;
    MPluginFeedbackState(MPluginFeedbackState const&) = delete;
    MPluginFeedbackState& operator=(MPluginFeedbackState const&) = delete;
    virtual ~MPluginFeedbackState();

    Channels slots[SlotCount];
};
