#pragma once

#include "text/MString.h"
#include "text/MStringFormatter.h"

#include <cstddef>
#include <cstdint>

// Text comparisons. Equality and order of texts everywhere in the system
// ignore diacritics ("é" is "e") and, except in CompareStringsCS, the case
// of the ASCII letters "A" to "Z" (letters outside ASCII keep their case).
// Each function compares count units of lhs from lhsIndex with those of rhs
// from rhsIndex and returns 0 when they are equal, below 0 when lhs sorts
// first, above 0 when rhs sorts first. Comparison stops at the end of lhs,
// so a count beyond the texts is safe; a shorter text sorts before a longer
// one that begins with it. Start indexes are the caller's to keep within
// 0 to the text's length. Stateless, allocation-free, any thread.
struct MStringCompare
{
    // The count that compares whole texts.
    static constexpr int MaximumCount = 0x7fffffff;

    // Base characters with "A" to "Z" folded: the difference of the first
    // differing pair of units.
    static int CompareStrings(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                              int count) noexcept;
    // Base characters, case significant.
    static int CompareStringsCS(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                int count) noexcept;
    // The natural order of file and list names: like CompareStrings, except
    // that a number at the start of the compared part or right after a blank
    // or control unit compares by value ("Item 9" before "Item 10"); numbers
    // inside a word compare unit by unit ("a10" before "a9"). One blank after
    // a number is ignored ("5 b" equals "5b"). Digit runs of any length
    // compare exactly.
    static int CompareStringsAlphaNum(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                      int count) noexcept;
};

// Unit-for-unit equality: texts that differ only in case or diacritics are
// different (file and database names, group names, captions, list item
// identifiers).
inline bool MSameUnits(MStringBase const& lhs, MStringBase const& rhs) noexcept
{
    if (lhs.GetLength() != rhs.GetLength())
        return false;
    for (int i = 0; i < lhs.GetLength(); ++i)
        if (lhs[i] != rhs[i])
            return false;
    return true;
}

// Case- and diacritics-insensitive equality, the system's text equality.
inline bool operator==(MStringBase const& lhs, MStringBase const& rhs) noexcept
{
    return MStringCompare::CompareStrings(lhs, 0, rhs, 0, MStringCompare::MaximumCount) == 0;
}
template <int N>
bool operator==(MStringT<N> const& lhs, char const* rhs) noexcept
{
    return lhs == MStringT<4>(rhs);
}

// The text hash: Jenkins' one-at-a-time hash over the 16-bit units with "A"
// to "Z" folded to lower case (diacritics are not removed, so texts that
// differ only in diacritics hash apart). 8-bit literal bytes widen as signed
// bytes, as they do everywhere else. The same constexpr steps serve the
// compile-time hash of constant keys and the run-time hash, so the two agree.
constexpr std::uint32_t MTextHashAddUnit(std::uint32_t hash, char16_t unit) noexcept
{
    std::uint32_t u = unit;
    if (u >= u'A' && u <= u'Z')
        u += 0x20;
    hash += u;
    hash += hash << 10;
    hash ^= hash >> 6;
    return hash;
}

constexpr std::uint32_t MTextHashFinish(std::uint32_t hash) noexcept
{
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

constexpr std::uint32_t MTextHash(char const* bytes, int length) noexcept
{
    std::uint32_t hash = 0;
    for (int i = 0; i < length; ++i)
        hash = MTextHashAddUnit(hash, MChar(bytes[i]));
    return MTextHashFinish(hash);
}

constexpr std::uint32_t MTextHash(MChar const* units, int length) noexcept
{
    std::uint32_t hash = 0;
    for (int i = 0; i < length; ++i)
        hash = MTextHashAddUnit(hash, units[i]);
    return MTextHashFinish(hash);
}

// The hash of a whole text in any state.
std::uint32_t MTextHash(MStringBase const& text) noexcept;
