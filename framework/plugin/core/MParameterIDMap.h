#pragma once

#include <cstdint>
#include <vector>

// The registry's two lookup caches: identifier to index and parameter
// address to index. A power-of-two number of buckets (the record count
// rounded up; 1 and 2 stay as they are), each a run of one flat entry array
// kept sorted (entries that compare equal in the order they came) and
// binary-searched. Entries added since the last search are put into their
// runs at the next search, in one stable pass over the array: a registry of
// thousands of records costs one entry each and a bucket start, not a list
// each bucket. Built on first use, emptied by every clear of the registry.
// The identifier texts are borrowed from the registry's string store. One
// thread at a time (the registry's users hold the parameter-access
// synchronizer or run on the main thread), searches included.
class MParameterIDMap
{
public:
    // Jenkins' one-at-a-time hash over the text's bytes, folding only A-Z to
    // a-z; the fold decides the bucket, not the match.
    static std::uint32_t Hash(char const* text) noexcept;

    // Hash over a run of texts, each resuming from the longest start it
    // shares with the text before it (the value before the final steps
    // depends only on the bytes so far): the identifiers of one section,
    // which a registry lists one after the other, go over their common
    // section once. The same values as Hash. The texts before are borrowed:
    // they stay in place until the next call.
    class RunningHash
    {
    public:
        std::uint32_t Next(char const* text);

    private:
        char const* previous = nullptr;
        int previousLength = 0;
        // The value before the final steps after each of the previous
        // text's first i bytes, at i.
        std::vector<std::uint32_t> states;
    };

    bool IsEmpty() const { return count == 0; }
    int GetCount() const { return count; }
    // Sizes the bucket array for n entries and empties it.
    void Prepare(int n);
    void Add(char const* id, int index);
    // The same with the identifier's hash given (Hash's value).
    void Add(char const* id, std::uint32_t hash, int index);
    // The entry's index for an exact, case-sensitive match, or null.
    int* Find(char const* id);
    void Clear();

private:
    struct Entry
    {
        char const* id;
        std::uint32_t hash;
        int index;
    };

    // Puts the entries added since the last arrangement into their runs.
    void Arrange();

    std::vector<Entry> entries;
    // Bucket b's run is [starts[b], starts[b + 1]) once arranged.
    std::vector<std::uint32_t> starts;
    std::uint32_t mask = 0;
    int count = 0;
    // The entries from here on are not in their runs yet.
    int arranged = 0;
};

class MParameterAddressMap
{
public:
    // The low 32 bits of the address, exclusive-or'ed with themselves
    // shifted right by 7.
    static std::uint32_t Hash(void const* address) noexcept;

    bool IsEmpty() const { return count == 0; }
    void Prepare(int n);
    void Add(void const* address, int index);
    // The index of the address, or -1.
    int Find(void const* address) const;
    void Clear();

private:
    struct Entry
    {
        void const* address;
        int index;
    };

    // Puts the entries added since the last arrangement into their runs (a
    // search arranges: the arrangement is no part of the map's value).
    void Arrange() const;

    mutable std::vector<Entry> entries;
    // Bucket b's run is [starts[b], starts[b + 1]) once arranged.
    mutable std::vector<std::uint32_t> starts;
    std::uint32_t mask = 0;
    int count = 0;
    // The entries from here on are not in their runs yet.
    mutable int arranged = 0;
};
