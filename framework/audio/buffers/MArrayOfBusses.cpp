/*
 * One sample block serves all busses and channels; it is replaced when the total number of
 * channels changes or the samples outgrow the capacity, and the pointer table is laid out again
 * after any change of shape.
 */
#include "buffers/MArrayOfBusses.h"

#include <algorithm>

template <class T, int N>
void MArrayOfBussesT<T, N>::SetBusCountIfLower(int newBusCount, int channels, int newStride, int newSamples)
{
    newBusCount = std::max(newBusCount, 0);
    channels = std::max(channels, 0);
    newStride = std::max(newStride, channels);
    newSamples = std::max(newSamples, 0);
    const int newTotal = newBusCount * channels;
    if (newTotal == total)
    {
        // The stride counts too: a table laid out for another stride would
        // be indexed past its end.
        if (newSamples == samples && newBusCount == busCount && channels == channelCount && newStride == stride)
            return;
        if (newSamples > capacity)
        {
            capacity = newSamples;
            block.Clear(0, 1);
            block.SetCountZeroIfChanged(total * capacity);
        }
    }
    else
    {
        total = newTotal;
        capacity = newSamples;
        block.Clear(0, 1);
        block.SetCountZeroIfChanged(total * capacity);
    }
    samples = newSamples;
    busCount = newBusCount;
    channelCount = channels;
    stride = newStride;
    table.SetCountZeroIfChanged(busCount * stride);
    // Channels are packed by the current sample count, not by the capacity, so a new count moves
    // the channel starts even when the block is kept. With 2 channels, stride 4 and 64 samples,
    // bus 1 channel 1 is table[5] and points 192 samples in.
    for (int b = 0; b < busCount; ++b)
        for (int ch = 0; ch < stride; ++ch)
            table[b * stride + ch] = ch < channels ? block.GetData() + (b * channels + ch) * samples : nullptr;
}

template class MArrayOfBussesT<float, 8>;
