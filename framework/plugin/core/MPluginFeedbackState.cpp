/*
 * Sizes a channel's arrays through one helper that only grows them, so buffers reserved at set-up
 * also serve later, smaller blocks.
 */
#include "core/MPluginFeedbackState.h"

namespace
{
void Grow(MPluginFeedbackState::Channel::Arrays& arrays, int channels, int samples)
{
    while (arrays.GetCount() < channels)
        arrays.Add(MStaticList<float, 0>());
    for (int c = 0; c < channels; ++c)
        if (arrays[c].GetCount() < samples)
            arrays[c].SetCountZeroIfChanged(samples);
}
} // namespace

// The lists free every buffer of every channel.
MPluginFeedbackState::~MPluginFeedbackState() = default;

char MPluginFeedbackState::Channel::Initialize(int samples, int channels)
{
    // With length 64 and the same width, 32 samples return 0, while 64 return 1 and start over.
    if (length > samples && channelCount == channels)
        return 0;
    length = samples;
    channelCount = channels;
    Grow(arrays, channels, samples);
    return 1;
}

void MPluginFeedbackState::Channel::Reserve(int channels, int samples)
{
    Grow(arrays, channels, samples);
}
