#pragma once

#include <initializer_list>
#include <type_traits>

// A set of small enumeration values (0 to 7) packed into one byte of type T,
// char or unsigned char: value n is in the set when bit n is set. Sets of
// flags travel as that byte (text flags, alignment and placement sets, file
// open modes), so a set is made from its byte of bit values and hands it
// back, and callers that know the bit values test them directly. A plain
// value; copy it freely, any thread.
template <class T>
class MSet
{
    static_assert(std::is_same_v<T, char> || std::is_same_v<T, unsigned char>, "a set is held in one byte");

public:
    constexpr MSet() = default;
    // The set whose byte of bit values is bits (MSet<char>(8) holds value 3).
    constexpr MSet(T bits) : bits(bits) {}

    // The set of the given values; values outside 0..7 are left out.
    static constexpr MSet Of(std::initializer_list<int> values)
    {
        MSet set;
        for (int value : values)
            set.Include(value);
        return set;
    }

    constexpr bool Contains(int value) const { return value >= 0 && value < 8 && ((Byte() >> value) & 1u) != 0; }
    constexpr bool IsEmpty() const { return bits == 0; }

    // Adds or removes one value; values outside 0..7 change nothing.
    constexpr MSet& Include(int value)
    {
        if (value >= 0 && value < 8)
            bits = static_cast<T>(Byte() | (1u << value));
        return *this;
    }
    constexpr MSet& Exclude(int value)
    {
        if (value >= 0 && value < 8)
            bits = static_cast<T>(Byte() & ~(1u << value));
        return *this;
    }

    // The byte of bit values.
    constexpr T GetBits() const { return bits; }

    friend constexpr bool operator==(MSet, MSet) = default;

private:
    constexpr unsigned Byte() const { return static_cast<unsigned char>(bits); }

    T bits = 0;
};
