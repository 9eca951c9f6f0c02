#include "core/MParameterIDMap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/MStringCompare.h"

namespace
{

int BucketCount(int n)
{
    if (n <= 2)
        return n < 1 ? 1 : n;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}

template <class Buckets>
void MakeBuckets(Buckets& buckets, std::uint32_t& mask, int n)
{
    buckets.Clear(false, true);
    int const count = BucketCount(n);
    buckets.AllocateSpecific(count);
    // Each made empty in its slot (the registry's identifier map has
    // thousands).
    for (int i = 0; i < count; ++i)
        buckets.Emplace();
    mask = static_cast<std::uint32_t>(count - 1);
}

} // namespace

std::uint32_t MParameterIDMap::Hash(char const* text) noexcept
{
    std::uint32_t h = 0;
    for (unsigned char const* p = reinterpret_cast<unsigned char const*>(text); *p != 0; ++p)
        h = MTextHashAddUnit(h, *p);
    return MTextHashFinish(h);
}

std::uint32_t MParameterIDMap::RunningHash::Next(char const* text)
{
    int const length = static_cast<int>(std::strlen(text));
    int shared = 0;
    if (previous != nullptr)
    {
        // Eight bytes at a time within both texts, then the first that
        // differs within the word.
        int const common = std::min(length, previousLength);
        while (shared + 8 <= common)
        {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, text + shared, sizeof a);
            std::memcpy(&b, previous + shared, sizeof b);
            if (a != b)
            {
                std::uint64_t const differ = a ^ b;
                shared +=
                    (std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ)) /
                    8;
                break;
            }
            shared += 8;
        }
        if (shared + 8 > common)
            while (shared < common && text[shared] == previous[shared])
                ++shared;
    }
    // Grown keeping the states of the shared start.
    if (states.size() < static_cast<std::size_t>(length) + 1)
        states.resize(std::max<std::size_t>(static_cast<std::size_t>(length) + 1, 2 * states.size()));
    std::uint32_t* const state = states.data();
    state[0] = 0;
    std::uint32_t h = state[shared];
    for (int i = shared; i < length; ++i)
    {
        h = MTextHashAddUnit(h, static_cast<unsigned char>(text[i]));
        state[i + 1] = h;
    }
    previous = text;
    previousLength = length;
    return MTextHashFinish(h);
}

void MParameterIDMap::Prepare(int n)
{
    MakeBuckets(buckets, mask, n);
    count = 0;
}

void MParameterIDMap::Add(char const* id, int index)
{
    Add(id, Hash(id), index);
}

void MParameterIDMap::Add(char const* id, std::uint32_t h, int index)
{
    if (buckets.GetCount() == 0)
        Prepare(1);
    Bucket& bucket = buckets[static_cast<int>(h & mask)];
    ++count;
    // After the entries that are not greater, as a search from the front
    // puts it; with about one entry a bucket, most come to an empty bucket
    // or after the last entry, and the search goes from the back.
    int const n = bucket.GetCount();
    if (n == 0 || std::strcmp(bucket[n - 1].id, id) <= 0)
    {
        bucket.Add(Entry{id, h, index});
        return;
    }
    int at = n - 1;
    while (at > 0 && std::strcmp(bucket[at - 1].id, id) > 0)
        --at;
    bucket.Insert(at, Entry{id, h, index});
}

int* MParameterIDMap::Find(char const* id)
{
    if (count == 0)
        return nullptr;
    Bucket& bucket = buckets[static_cast<int>(Hash(id) & mask)];
    int low = 0;
    int high = bucket.GetCount() - 1;
    while (low <= high)
    {
        int const middle = (low + high) / 2;
        int const order = std::strcmp(bucket[middle].id, id);
        if (order == 0)
            return &bucket[middle].index;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

void MParameterIDMap::Clear()
{
    buckets.Clear(false, true);
    mask = 0;
    count = 0;
}

std::uint32_t MParameterAddressMap::Hash(void const* address) noexcept
{
    auto const p = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
    return p ^ (p >> 7);
}

void MParameterAddressMap::Prepare(int n)
{
    MakeBuckets(buckets, mask, n);
    count = 0;
}

void MParameterAddressMap::Add(void const* address, int index)
{
    if (buckets.GetCount() == 0)
        Prepare(1);
    Bucket& bucket = buckets[static_cast<int>(Hash(address) & mask)];
    auto const key = reinterpret_cast<std::uintptr_t>(address);
    int at = bucket.GetCount();
    for (int i = 0; i < bucket.GetCount(); ++i)
        if (reinterpret_cast<std::uintptr_t>(bucket[i].address) > key)
        {
            at = i;
            break;
        }
    bucket.Insert(at, Entry{address, index});
    ++count;
}

int MParameterAddressMap::Find(void const* address) const
{
    if (count == 0)
        return -1;
    Bucket const& bucket = buckets[static_cast<int>(Hash(address) & mask)];
    auto const key = reinterpret_cast<std::uintptr_t>(address);
    int low = 0;
    int high = bucket.GetCount() - 1;
    while (low <= high)
    {
        int const middle = (low + high) / 2;
        auto const here = reinterpret_cast<std::uintptr_t>(bucket[middle].address);
        if (here == key)
            return bucket[middle].index;
        if (here < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

void MParameterAddressMap::Clear()
{
    buckets.Clear(false, true);
    mask = 0;
    count = 0;
}
