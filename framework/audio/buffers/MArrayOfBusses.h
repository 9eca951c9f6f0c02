#pragma once

#include "containers/MList.h"

// Sample memory for several busses of several channels in one block, with
// a table of channel pointers laid out by a stride: entry [bus x stride +
// channel] points at that channel's samples, entries for channels from the
// channel count up to the stride are null. N table entries live inside the
// object. Growing allocates (only when the block must grow); sample
// contents are never cleared. One thread at a time. Instantiated for
// <float, 8>.
template <class T, int N>
class MArrayOfBussesT
{
public:
    // Makes room for busCount x channels channels of samples each and lays
    // out the table; a block that is large enough is kept.
    void SetBusCountIfLower(int busCount, int channels, int stride, int samples);

    T** GetTable() { return table.GetData(); }
    T* Get(int bus, int channel) { return table[bus * stride + channel]; }
    int GetBusCount() const { return busCount; }
    int GetChannelCount() const { return channelCount; }
    int GetSamples() const { return samples; }
    int GetCapacity() const { return capacity; }

private:
    MStaticList<T, 0> block;
    MStaticList<T*, N> table;
    int total = 0;
    int busCount = 0;
    int channelCount = 0;
    int stride = 0;
    int samples = 0;
    int capacity = 0;
};

extern template class MArrayOfBussesT<float, 8>;
