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
        : Text(literal), Length(LengthOf(literal)), hash(MTextHash(literal, LengthOf(literal)))
    {
    }

    char const* Text;
    int Length;
    std::uint32_t hash;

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
    MStringAndHashT() noexcept : hash(0) {}
    // The text is attached (a literal or a long heap text is shared), then
    // hashed over the stored units.
    template <int M>
    MStringAndHashT(MStringT<M> const& theText) : hash(0), text(theText)
    {
        hash = MTextHash(text);
    }
    // The text is taken over, then hashed.
    template <int M>
    requires(M == N) MStringAndHashT(MStringT<M>&& theText)
    noexcept : hash(0), text(static_cast<MStringT<N>&&>(theText)) { hash = MTextHash(text); }
    MStringAndHashT(MStringFormatter const& formatter) : MStringAndHashT(formatter.GetString()) {}
    // A constant key whose hash the compiler worked out.
    MStringAndHashT(MStringKey const& key) noexcept : hash(key.hash), text(key.Text) {}
    // A string constant with its hash worked out in advance; the hash must
    // be MTextHash of the text.
    MStringAndHashT(char const* theText, std::uint32_t theHash) noexcept : hash(theHash), text(theText) {}

    // Builds an empty key in place, as readers of documents make keys:
    // fill(text) writes the text into the empty string it is given and
    // returns false to give up (the key stays empty); the hash is then
    // worked out over the stored units.
    template <class Fill>
    bool FillInPlace(Fill&& fill)
    {
        if (!fill(text))
            return false;
        MChar const* units = text.GetUnits();
        hash = units != nullptr ? MTextHash(units, text.GetLength()) : MTextHash(text);
        return true;
    }

    // The same, taking the hash from knownHash when it is given: the caller
    // knows it already (MTextHash of the units that fill writes; a reader
    // that meets the same names again keeps theirs).
    template <class Fill>
    [[gnu::always_inline]] bool FillInPlace(Fill&& fill, std::uint32_t const* knownHash)
    {
        if (knownHash == nullptr)
            return FillInPlace(static_cast<Fill&&>(fill));
        if (!fill(text))
            return false;
        hash = *knownHash;
        return true;
    }

    std::uint32_t GetHash() const noexcept { return hash; }
    MStringT<N> const& GetString() const noexcept { return text; }

    // Same hash, then the same text under CompareStrings.
    bool operator==(MStringAndHashT const& other) const noexcept
    {
        return hash == other.hash &&
               MStringCompare::CompareStrings(text, 0, other.text, 0, MStringCompare::MaximumCount) == 0;
    }

private:
    std::uint32_t hash;
    MStringT<N> text;
};

extern template class MStringAndHashT<24>;
