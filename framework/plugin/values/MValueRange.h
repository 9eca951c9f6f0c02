#pragma once

#include "text/MString.h"

#include <cstddef>
#include <cstring>

// What numeric values of one kind declared the same way have in common: the
// range, the two step sizes, the origin (a linear position 0..1) and the
// text format. A value reads it through a pointer; a shared range never
// changes (a value given another range points at another one).
template <class T>
struct MValueRangeT
{
    T minimum{};
    T maximum{};
    T inc{};
    T maxinc{};
    double origin = 0.0;
    MStringT<4> format;

    // The same numbers bit for bit (a NaN matches the same NaN, 0 does not
    // match -0) and the same format text.
    bool SameAs(MValueRangeT const& other) const;
    std::size_t Hash() const;
    // One number the same bit for bit, as SameAs compares them.
    template <class U>
    static bool SameBits(U a, U b) noexcept
    {
        return std::memcmp(&a, &b, sizeof(U)) == 0;
    }
};

// The process-wide store of shared ranges: equal ranges give one object,
// handed to every value that asks for them, so that the thousands of
// parameters of one kind and range (a module's tap times and levels) keep
// it once. Nothing is ever taken out: a range handed back stays valid and
// unchanged as long as the store, which is made on first use and goes with
// the module after every instance (so the audio thread can always read the
// range a value pointed at a moment ago). Past its limit the store takes no
// new range (Share gives null) and the value keeps a range of its own, so
// that ranges changed at run time again and again cannot grow it without
// bound. Any thread (one lock); values ask for ranges where they are given
// one, on the main thread or in set-up, never in a block.
template <class T>
class MSharedValueRanges
{
public:
    static constexpr int Limit = 16384;

    // The shared range equal to range, made now if there was none; null past
    // the limit. from, when given, is the shared range the value reads now:
    // the range last reached from it (the thousand parameters of one kind
    // take the same steps from one range to the next as they are declared)
    // and the range handed out last are compared first, without the lock.
    static MValueRangeT<T> const* Share(MValueRangeT<T> const& range, MValueRangeT<T> const* from = nullptr);
    // The ranges kept (tests).
    static int GetCount();
};

extern template struct MValueRangeT<double>;
extern template struct MValueRangeT<float>;
extern template struct MValueRangeT<int>;
extern template struct MValueRangeT<short>;
extern template struct MValueRangeT<long long>;
extern template struct MValueRangeT<char>;
extern template class MSharedValueRanges<double>;
extern template class MSharedValueRanges<float>;
extern template class MSharedValueRanges<int>;
extern template class MSharedValueRanges<short>;
extern template class MSharedValueRanges<long long>;
extern template class MSharedValueRanges<char>;
