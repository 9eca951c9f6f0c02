#include "values/MValueRange.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{

// One number's bytes into the hash.
template <class T>
void Mix(std::uint64_t& hash, T value)
{
    static_assert(sizeof(T) <= sizeof(std::uint64_t));
    std::uint64_t word = 0;
    std::memcpy(&word, &value, sizeof(T));
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
}

// A range as the store keeps it: with the range last reached from it, which
// any thread may read and replace (a hint: it is compared before use).
template <class T>
struct SharedRange : MValueRangeT<T>
{
    explicit SharedRange(MValueRangeT<T> const& range) : MValueRangeT<T>(range) {}
    mutable std::atomic<SharedRange const*> following{nullptr};
};

template <class T>
struct RangeStore
{
    std::mutex lock;
    // By hash; equal hashes are told apart by SameAs.
    std::unordered_multimap<std::size_t, std::unique_ptr<SharedRange<T> const>> ranges;
    // The range handed out last (a hint as following is).
    std::atomic<SharedRange<T> const*> last{nullptr};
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
    std::uint64_t hash = 0xCBF29CE484222325ull;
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
MValueRangeT<T> const* MSharedValueRanges<T>::Share(MValueRangeT<T> const& range, MValueRangeT<T> const* from)
{
    RangeStore<T>& store = Store<T>();
    // from is a range of this store: every shared range is a SharedRange.
    SharedRange<T> const* const start = static_cast<SharedRange<T> const*>(from);
    if (start != nullptr)
        if (SharedRange<T> const* const hint = start->following.load(std::memory_order_acquire))
            if (hint->SameAs(range))
                return hint;
    if (SharedRange<T> const* const hint = store.last.load(std::memory_order_acquire))
        if (hint->SameAs(range))
        {
            if (start != nullptr)
                start->following.store(hint, std::memory_order_release);
            return hint;
        }
    std::size_t const hash = range.Hash();
    SharedRange<T> const* found = nullptr;
    {
        std::lock_guard<std::mutex> const guard(store.lock);
        auto [first, last] = store.ranges.equal_range(hash);
        for (auto it = first; it != last && found == nullptr; ++it)
            if (it->second->SameAs(range))
                found = it->second.get();
        if (found == nullptr)
        {
            if (static_cast<int>(store.ranges.size()) >= Limit)
                return nullptr;
            found = store.ranges.emplace(hash, std::make_unique<SharedRange<T> const>(range))->second.get();
        }
    }
    store.last.store(found, std::memory_order_release);
    if (start != nullptr)
        start->following.store(found, std::memory_order_release);
    return found;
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
