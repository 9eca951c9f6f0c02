#pragma once

#include "text/MString.h"

#include <atomic>
#include <cstdint>

// The type-free work of MKeywordResolver: the keyword hash, the build of the
// chained table and the lookup. Instances differ only in N.
struct MKeywordResolverCore
{
    // The keyword hash over the first min(prefix, length) units; 8-bit codes
    // are taken as signed bytes, 16-bit codes contribute their low byte.
    static uint32_t Hash(const char* text, int length, int prefix);
    static uint32_t Hash(MStringT<60> const& text, int prefix);

    // Chooses the prefix length and lays out slots and next (n entries each).
    // A null entry in names is treated as an empty name that nothing matches.
    static void Build(const char* const* names, int n, int32_t* slots, int32_t* next, int32_t& prefixLength);

    // The index of the name that text matches, or -1.
    static int Find(const char* const* names, int n, const int32_t* slots, const int32_t* next, int32_t prefixLength,
                    MStringT<60> const& text);

    // Serialises first builds: the lock is taken only until a table is built.
    static void BuildOnce(std::atomic<bool>& initialized, const char* const* names, int n, int32_t* slots,
                          int32_t* next, int32_t& prefixLength);
};

// Maps the N names of an enumeration to their indexes (never the other way:
// the name of value v is entry v of the enumeration's Names table). Built on
// the first lookup from the name table alone, which it borrows and never
// copies; lookups allocate nothing. Held as a function-local static in each
// enumeration's ParseString; any thread may look up, and the first build is
// hidden behind a lock and a flag so no lookup sees a half-built table.
template <int N, int K, class Result>
class MKeywordResolver
{
    static_assert(N > 0, "a keyword table holds at least one name");

public:
    explicit MKeywordResolver(const char* const* table) : names(table) {}

    // The index of the name that text matches (case- and diacritics-
    // insensitively over the whole text), or -1.
    Result Get(MStringT<60> const& text)
    {
        if (!initialized.load(std::memory_order_acquire))
            MKeywordResolverCore::BuildOnce(initialized, names, N, slots, next, prefixLength);
        return Result(MKeywordResolverCore::Find(names, N, slots, next, prefixLength, text));
    }

    // Builds the table; Get runs it once before the first lookup.
    void Initialize() { MKeywordResolverCore::Build(names, N, slots, next, prefixLength); }

    // Read access for tests and diagnostics.
    int32_t GetPrefixLength() const { return prefixLength; }
    int32_t GetSlot(int i) const { return slots[i]; }
    int32_t GetNext(int i) const { return next[i]; }

private:
    const char* const* names;
    int32_t slots[N] = {};
    int32_t next[N] = {};
    int32_t prefixLength = 0;
    std::atomic<bool> initialized{false};
};

// The fallback rule of every enumeration's ParseString: an empty text or an
// unknown name gives the enumeration's chosen fallback.
template <class Enum, int N>
Enum MKeywordParse(MKeywordResolver<N, 2, int>& resolver, MStringT<60> const& text, Enum fallback)
{
    if (text.IsEmpty())
        return fallback;
    int v = resolver.Get(text);
    return v < 0 ? fallback : Enum(v);
}

// Defines Type::ParseString in a source file, with its own function-local
// resolver over Type::Names:
//   MKEYWORD_PARSESTRING(MCheckBoxState, 3, MCheckBoxState::Off)
#define MKEYWORD_PARSESTRING(Type, Count, Fallback)                                                                    \
    Type::Enum Type::ParseString(MStringT<60> const& text)                                                             \
    {                                                                                                                  \
        static MKeywordResolver<Count, 2, int> KeywordResolver(Type::Names);                                           \
        return MKeywordParse<Type::Enum, Count>(KeywordResolver, text, (Fallback));                                    \
    }
