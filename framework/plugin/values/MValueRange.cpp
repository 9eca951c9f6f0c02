#include "values/MValueRange.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{

template <class T>
bool SameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// FNV-1a over the bytes of one number.
template <class T>
void Mix(std::uint64_t& hash, T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
}

template <class T>
struct RangeStore
{
    std::mutex lock;
    // By hash; equal hashes are told apart by SameAs.
    std::unordered_multimap<std::size_t, std::unique_ptr<MValueRangeT<T> const>> ranges;
};

template <class T>
RangeStore<T>& Store()
{
    // Made by the first value, under the language's guard for a static.
    static RangeStore<T> store;
    return store;
}

} // namespace

template <class T>
bool MValueRangeT<T>::SameAs(MValueRangeT const& other) const
{
    return SameBits(minimum, other.minimum) && SameBits(maximum, other.maximum) && SameBits(inc, other.inc) &&
           SameBits(maxinc, other.maxinc) && SameBits(origin, other.origin) && format == other.format;
}

template <class T>
std::size_t MValueRangeT<T>::Hash() const
{
    std::uint64_t hash = 14695981039346656037ull;
    Mix(hash, minimum);
    Mix(hash, maximum);
    Mix(hash, inc);
    Mix(hash, maxinc);
    Mix(hash, origin);
    for (int i = 0; i < format.GetLength(); ++i)
        Mix(hash, static_cast<char16_t>(format[i]));
    return static_cast<std::size_t>(hash);
}

template <class T>
MValueRangeT<T> const* MSharedValueRanges<T>::Share(MValueRangeT<T> const& range)
{
    RangeStore<T>& store = Store<T>();
    std::size_t const hash = range.Hash();
    std::lock_guard<std::mutex> const guard(store.lock);
    auto [first, last] = store.ranges.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (it->second->SameAs(range))
            return it->second.get();
    if (static_cast<int>(store.ranges.size()) >= Limit)
        return nullptr;
    return store.ranges.emplace(hash, std::make_unique<MValueRangeT<T> const>(range))->second.get();
}

template <class T>
int MSharedValueRanges<T>::GetCount()
{
    RangeStore<T>& store = Store<T>();
    std::lock_guard<std::mutex> const guard(store.lock);
    return static_cast<int>(store.ranges.size());
}

template struct MValueRangeT<double>;
template struct MValueRangeT<float>;
template struct MValueRangeT<int>;
template struct MValueRangeT<short>;
template struct MValueRangeT<long long>;
template struct MValueRangeT<char>;
template class MSharedValueRanges<double>;
template class MSharedValueRanges<float>;
template class MSharedValueRanges<int>;
template class MSharedValueRanges<short>;
template class MSharedValueRanges<long long>;
template class MSharedValueRanges<char>;
