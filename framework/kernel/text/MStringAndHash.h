#pragma once

#include "text/MString.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"

#include <cstddef>
#include <cstdint>

// A constant key: a string literal with its length and its hash, worked out
// by the compiler (the constructor is consteval, so a non-constant text does
// not compile). Keep keys as static constexpr objects:
//     static constexpr MStringKey IdKey("id");
struct MStringKey
{
    template <std::size_t K>
    consteval MStringKey(char const (&literal)[K]) noexcept
        : Text(literal), Length(LengthOf(literal)), Hash(MTextHash(literal, LengthOf(literal)))
    {
    }

    char const* Text;
    int Length;
    std::uint32_t Hash;

private:
    template <std::size_t K>
    static consteval int LengthOf(char const (&literal)[K]) noexcept
    {
        int length = 0;
        while (length < static_cast<int>(K) && literal[length] != 0)
            ++length;
        return length;
    }
};

// A text with its cached hash, the key of XML attributes, elements and
// settings. Built once and never changed, so the hash always matches the
// text. Lookups compare hashes first and the texts (CompareStrings) only
// when the hashes are equal. A value type; one thread at a time per object.
template <int N>
class MStringAndHashT
{
public:
    MStringAndHashT() noexcept : mHash(0) {}
    // The text is attached (a literal or a long heap text is shared), then
    // hashed over the stored units.
    template <int M>
    MStringAndHashT(MStringT<M> const& text) : mHash(0), mText(text)
    {
        mHash = MTextHash(mText);
    }
    MStringAndHashT(MStringFormatter const& formatter) : MStringAndHashT(formatter.GetString()) {}
    // A constant key whose hash the compiler worked out.
    MStringAndHashT(MStringKey const& key) noexcept : mHash(key.Hash), mText(key.Text) {}
    // A string constant with its hash worked out in advance; the hash must
    // be MTextHash of the text.
    MStringAndHashT(char const* text, std::uint32_t hash) noexcept : mHash(hash), mText(text) {}

    std::uint32_t GetHash() const noexcept { return mHash; }
    MStringT<N> const& GetString() const noexcept { return mText; }

    // Same hash, then the same text under CompareStrings.
    bool operator==(MStringAndHashT const& other) const noexcept
    {
        return mHash == other.mHash &&
               MStringCompare::CompareStrings(mText, 0, other.mText, 0, MStringCompare::MaximumCount) == 0;
    }

private:
    std::uint32_t mHash;
    MStringT<N> mText;
};

extern template class MStringAndHashT<24>;
