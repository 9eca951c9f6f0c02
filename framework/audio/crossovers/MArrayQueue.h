#pragma once

// A first-in, first-out queue of samples on one linear array: the block
// queues of the FIR filters' FFT convolution. Put appends, Get removes the
// oldest samples. The storage grows to the largest fill ever needed (sizes
// above 2 rounded up to a power of two) and never shrinks, so a queue that
// was reserved for its largest fill, or has seen it once, allocates nothing
// more. Owns its storage; copies are deep. One thread at a time.
template <class T>
class MArrayQueue
{
public:
    MArrayQueue() = default;
    MArrayQueue(const MArrayQueue& other);
    MArrayQueue(MArrayQueue&& other) noexcept;
    MArrayQueue& operator=(const MArrayQueue& other);
    MArrayQueue& operator=(MArrayQueue&& other) noexcept;
    virtual ~MArrayQueue();

    // Appends n copies of value.
    void Put(const T& value, int n);
    // Appends n samples.
    void Put(const T* samples, int n);
    // Removes the n oldest samples into samples. Throws MException "Not
    // enough data in the queue." when fewer are queued (nothing is removed).
    void Get(T* samples, int n);
    // Stores a pending circular fill in linear order, oldest first.
    void EnsureBeginning();

    // Empties the queue; the storage stays for the next fills.
    void Clear() noexcept;
    // Makes room for a fill of n samples now, so that no Put up to that fill
    // allocates (set-up).
    void Reserve(int n);

    int GetCount() const noexcept { return count; }
    int GetCapacity() const noexcept { return capacity; }

private:
    void MakeRoom(int needed);
    void Reallocate(int newCapacity);

    T* data = nullptr;
    int capacity = 0;
    int highWater = 0; // largest fill ever requested
    int count = 0;
    int start = 0; // when > 0 the samples are stored circularly from this index
};

extern template class MArrayQueue<float>;
extern template class MArrayQueue<double>;
