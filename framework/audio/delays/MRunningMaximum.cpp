#include "delays/MRunningMaximum.h"

#include <algorithm>
#include <cstring>

template <class T>
void MRunningMaximumT<T>::SetWindowSize(int n, char force)
{
    const int size = std::max(1, n);
    if (size == window && !force)
        return;
    window = size;
    queueModulus = size;
    ring.SetCountZeroIfChanged(size);
    queue.SetCountZeroIfChanged(size);
    Reset();
}

template <class T>
void MRunningMaximumT<T>::Reset()
{
    writePosition = 0;
    std::memset(static_cast<void*>(ring.GetData()), 0, static_cast<size_t>(ring.GetCount()) * sizeof(T));
    queue[0] = 0;
    queueLength = 1;
    queueHead = 0;
    lastValue = static_cast<T>(-3.4e38);
}

template <class T>
void MRunningMaximumT<T>::ProcessSamples(const T* in, T* out, int count)
{
    T* values = ring.GetData();
    int* positions = queue.GetData();
    const int n = window;
    const int modulus = queueModulus;
    int position = writePosition;
    int length = queueLength;
    int head = queueHead;
    T last = lastValue;
    // Queue indexes stay below 2 * modulus, so one subtraction wraps them.
    const auto wrap = [modulus](int k)
    {
        return k >= modulus ? k - modulus : k;
    };
    for (int i = 0; i < count; ++i)
    {
        const T v = in[i];
        const int slot = position;
        values[slot] = v;
        if (++position == n)
            position = 0;
        // The back of the queue holds the last value pushed: when that one is
        // not greater, it goes without a comparison, and so does every older
        // entry that v reaches.
        if (!(last > v) && length > 0)
        {
            --length;
            while (length > 0 && v >= values[positions[wrap(head + length - 1)]])
                --length;
        }
        last = v;
        // The oldest entry expires when its slot is overwritten.
        if (length > 0 && positions[head] == slot)
        {
            head = head + 1 == modulus ? 0 : head + 1;
            --length;
        }
        positions[wrap(head + length)] = slot;
        ++length;
        out[i] = values[positions[head]];
    }
    writePosition = position;
    queueLength = length;
    queueHead = head;
    lastValue = last;
}

template class MRunningMaximumT<float>;
