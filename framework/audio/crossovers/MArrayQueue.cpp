/*
 * Keeps queued samples in one growing array with the oldest at index 0. Put makes room and appends
 * behind the last sample, while Get copies from the front and shifts the remainder down. The
 * storage is moved with realloc and memcpy, which suits only element types that can be copied as
 * raw bytes, such as the two instantiated at the end.
 */
#include "crossovers/MArrayQueue.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "runtime/MException.h"

// The members already have their defaults, null and zeros, so the assignment finds a valid empty
// queue to replace.
template <class T>
MArrayQueue<T>::MArrayQueue(const MArrayQueue& other)
{
    *this = other;
}

template <class T>
MArrayQueue<T>::MArrayQueue(MArrayQueue&& other) noexcept
    : data(std::exchange(other.data, nullptr)), capacity(std::exchange(other.capacity, 0)),
      highWater(std::exchange(other.highWater, 0)), count(std::exchange(other.count, 0)),
      start(std::exchange(other.start, 0))
{
}

template <class T>
MArrayQueue<T>& MArrayQueue<T>::operator=(const MArrayQueue& other)
{
    if (this == &other)
        return *this;
    // The copy is completed in a temporary first, so a failed allocation leaves this queue as it
    // was. A source without storage gives capacity 0 and a null pointer.
    MArrayQueue copy;
    copy.Reallocate(other.capacity);
    if (other.capacity > 0)
        std::memcpy(copy.data, other.data, static_cast<size_t>(other.capacity) * sizeof(T));
    copy.highWater = other.highWater;
    copy.count = other.count;
    copy.start = other.start;
    return *this = std::move(copy);
}

template <class T>
MArrayQueue<T>& MArrayQueue<T>::operator=(MArrayQueue&& other) noexcept
{
    // Without this test a self-move would free the storage it is about to take over.
    if (this != &other)
    {
        std::free(data);
        data = std::exchange(other.data, nullptr);
        capacity = std::exchange(other.capacity, 0);
        highWater = std::exchange(other.highWater, 0);
        count = std::exchange(other.count, 0);
        start = std::exchange(other.start, 0);
    }
    return *this;
}

template <class T>
MArrayQueue<T>::~MArrayQueue()
{
    std::free(data);
}

template <class T>
void MArrayQueue<T>::Reallocate(int newCapacity)
{
    if (newCapacity <= capacity)
        return;
    // A failing realloc returns null and leaves the old block allocated, so data is replaced only
    // after the test. With data null it acts as a plain allocation.
    void* grown = std::realloc(data, static_cast<size_t>(newCapacity) * sizeof(T));
    if (grown == nullptr)
        throw std::bad_alloc();
    data = static_cast<T*>(grown);
    capacity = newCapacity;
}

template <class T>
void MArrayQueue<T>::MakeRoom(int needed)
{
    if (needed <= highWater)
        return;
    highWater = needed;
    // Fills of 1 and 2 are kept exact, while 130 becomes 256. A later fill of 200 raises
    // highWater, but Reallocate then returns at once because 256 is enough.
    const int rounded = needed > 2 ? static_cast<int>(std::bit_ceil(static_cast<unsigned>(needed))) : needed;
    Reallocate(rounded);
}

template <class T>
void MArrayQueue<T>::EnsureBeginning()
{
    if (start <= 0)
        return;
    if (start < capacity)
        std::rotate(data, data + start, data + capacity);
    start = 0;
}

template <class T>
void MArrayQueue<T>::Put(const T& value, int n)
{
    EnsureBeginning();
    if (n <= 0)
        return;
    const T v = value; // value may live in this queue
    MakeRoom(count + n);
    std::fill(data + count, data + count + n, v);
    count += n;
}

// samples must not point into this queue: growing may move the storage, and memcpy allows no
// overlap.
template <class T>
void MArrayQueue<T>::Put(const T* samples, int n)
{
    EnsureBeginning();
    if (n <= 0)
        return;
    MakeRoom(count + n);
    std::memcpy(data + count, samples, static_cast<size_t>(n) * sizeof(T));
    count += n;
}

template <class T>
void MArrayQueue<T>::Get(T* samples, int n)
{
    EnsureBeginning();
    if (n <= 0)
        return;
    if (n > count)
        throw MException(MStringT<60>("Not enough data in the queue."));
    std::memcpy(samples, data, static_cast<size_t>(n) * sizeof(T));
    count -= n;
    // Source and target can overlap, hence memmove: taking 4 of 10 moves the six at 4 to 9 down to
    // 0 to 5. The cost grows with what remains queued.
    if (count > 0)
        std::memmove(data, data + n, static_cast<size_t>(count) * sizeof(T));
}

template <class T>
void MArrayQueue<T>::Clear() noexcept
{
    count = 0;
    start = 0;
}

template <class T>
void MArrayQueue<T>::Reserve(int n)
{
    // n is the total fill, not an addition to the current one: 1000 on a fresh queue gives room
    // for 1024 and leaves the count at 0.
    MakeRoom(n);
}

template class MArrayQueue<float>;
template class MArrayQueue<double>;
