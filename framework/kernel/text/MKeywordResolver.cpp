/*
 * Builds and searches a hash table that maps names to their indexes, chained through two arrays of
 * n entries. Build tries prefix lengths until the chains are short enough, then puts each name
 * into exactly one slot. Find hashes the text over the same prefix and follows the links from its
 * home slot. BuildOnce runs Build under one lock shared by all resolvers and sets the flag last.
 */
#include "text/MKeywordResolver.h"

#include "text/MStringCompare.h"

#include <climits>
#include <cstring>
#include <mutex>

namespace
{

inline uint32_t HashStep(uint32_t h, int code, int i)
{
    // Folding A to Z keeps the hash in step with the case-insensitive comparison in Find: "A" and
    // "a" both give 1 ^ (97 * 5) = 484.
    if (code >= 65 && code <= 90)
        code += 32;
    int s = int8_t(uint8_t(code & 0xFF));
    return h ^ uint32_t(s * (i + 5));
}

inline int NameLength(const char* name)
{
    return name ? int(std::strlen(name)) : 0;
}

inline uint32_t HomeSlot(const char* name, int prefix, int n)
{
    return MKeywordResolverCore::Hash(name, NameLength(name), prefix) % uint32_t(n);
}

std::mutex& BuildLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

uint32_t MKeywordResolverCore::Hash(const char* text, int length, int prefix)
{
    int l = prefix < length ? prefix : length;
    uint32_t h = 1;
    for (int i = 0; i < l; ++i)
        h = HashStep(h, int(int8_t(text[i])), i);
    return h;
}

uint32_t MKeywordResolverCore::Hash(MStringT<60> const& text, int prefix)
{
    int length = text.GetLength();
    int l = prefix < length ? prefix : length;
    uint32_t h = 1;
    // A literal byte reads as a sign-extended unit, whose low byte is the
    // byte itself, so both storage widths hash alike.
    for (int i = 0; i < l; ++i)
        h = HashStep(h, int(uint16_t(text[i])), i);
    return h;
}

void MKeywordResolverCore::Build(const char* const* names, int n, int32_t* slots, int32_t* next, int32_t& prefixLength)
{
    int maxLen = 0;
    for (int i = 0; i < n; ++i)
    {
        int len = NameLength(names[i]);
        if (len > maxLen)
            maxLen = len;
    }

    // Choose the prefix: `next` serves as the per-slot count while trying.
    prefixLength = 1;
    if (maxLen > 0)
    {
        long long best = INT_MAX;
        int bestPrefix = 1;
        bool taken = false;
        for (int p = 1; p <= maxLen; ++p)
        {
            prefixLength = p;
            for (int s = 0; s < n; ++s)
                next[s] = 0;
            for (int i = 0; i < n; ++i)
                ++next[HomeSlot(names[i], p, n)];
            long long maxCount = 0, excess = 0;
            for (int s = 0; s < n; ++s)
            {
                if (next[s] > maxCount)
                    maxCount = next[s];
                if (next[s] > 0)
                    excess += next[s] - 1;
            }
            // The longest chain times the number of names that share a slot with an earlier one:
            // slot counts 3, 2, 0, 0, 0 give 3 * (2 + 1) = 9.
            long long cost = maxCount * excess;
            // Judged by P + cost, remembered as cost + P / 4.
            if (p + cost < best)
            {
                if (maxCount < 3)
                {
                    taken = true;
                    break;
                }
                // With cost 9 at prefix 4, best becomes 10, so prefix 5 replaces it only at a cost
                // of 4 or less.
                best = cost + p / 4;
                bestPrefix = p;
            }
        }
        if (!taken)
            prefixLength = bestPrefix;
    }

    // Lay out: names into their home slots, then the waiting ones into free
    // slots in order, each linked right behind its home slot.
    for (int s = 0; s < n; ++s)
    {
        slots[s] = -1;
        next[s] = n;
    }
    // All home slots are claimed before any waiting name is placed, so a slot still free
    // afterwards is no name's home and chains of different homes never merge.
    for (int i = 0; i < n; ++i)
    {
        uint32_t home = HomeSlot(names[i], prefixLength, n);
        if (slots[home] < 0)
            slots[home] = i;
    }
    int e = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t home = HomeSlot(names[i], prefixLength, n);
        if (slots[home] == i)
            continue;
        while (slots[e] >= 0)
            ++e;
        // Each waiting name goes directly behind the head, so names 0, 3 and 7 with one home are
        // searched as 0, 7, 3.
        next[e] = next[home];
        next[home] = e;
        slots[e] = i;
        ++e;
    }
}

int MKeywordResolverCore::Find(const char* const* names, int n, const int32_t* slots, const int32_t* next,
                               int32_t prefixLength, MStringT<60> const& text)
{
    int d = int(Hash(text, prefixLength) % uint32_t(n));
    while (d < n)
    {
        // Build puts n names into n slots, so no slot stays at -1 and k is a valid index; a link
        // equal to n ends the chain.
        int k = slots[d];
        const char* name = names[k];
        if (name && MStringCompare::CompareStrings(text, 0, MStringT<60>(name), 0, MStringCompare::MaximumCount) == 0)
            return k;
        d = next[d];
    }
    return -1;
}

void MKeywordResolverCore::BuildOnce(std::atomic<bool>& initialized, const char* const* names, int n, int32_t* slots,
                                     int32_t* next, int32_t& prefixLength)
{
    std::lock_guard<std::mutex> guard(BuildLock());
    if (initialized.load(std::memory_order_relaxed))
        return;
    Build(names, n, slots, next, prefixLength);
    // Stored only after Build, with release order, so a thread that reads true with acquire order
    // also sees the finished arrays.
    initialized.store(true, std::memory_order_release);
}
