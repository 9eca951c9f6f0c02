/*
 * Maps identifiers and parameter addresses to indices through two hash maps built on the same
 * bucket templates. Add only appends to the flat entry array; the first Find after that notices
 * that arranged and count differ and has ArrangeEntries regroup the whole array by bucket. Find
 * then masks the key's hash to a bucket and binary-searches that run. Adding and searching in turn
 * therefore costs a full pass at each search, so entries are best added in bulk after Prepare.
 */
#include "core/MParameterIDMap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/MStringCompare.h"

namespace
{

// The result is a power of two and at least 1, so count - 1 works as a bit mask: 0 gives 1, 5
// gives 8, 1000 gives 1024.
int BucketCount(int n)
{
    if (n <= 2)
        return n < 1 ? 1 : n;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}

// Empty, with room for n entries and the bucket count for them.
template <class Entry>
void MakeBuckets(std::vector<Entry>& entries, std::vector<std::uint32_t>& starts, std::uint32_t& mask, int& arranged,
                 int n)
{
    entries.clear();
    entries.reserve(static_cast<std::size_t>(n < 1 ? 1 : n));
    int const count = BucketCount(n);
    // One start more than there are buckets, so that the last bucket's end can be read as starts[b
    // + 1] like the others.
    starts.assign(static_cast<std::size_t>(count) + 1, 0);
    mask = static_cast<std::uint32_t>(count - 1);
    arranged = 0;
}

// Every entry into its bucket's run, keeping the order they have (a
// counting sort), then each run sorted by less with the insertion a search
// from the back makes: an entry goes after those it is not less than, so
// the runs arranged before keep their order and equal entries stay in the
// order they came.
template <class Entry, class BucketOf, class Less>
void ArrangeEntries(std::vector<Entry>& entries, std::vector<std::uint32_t>& starts, std::uint32_t mask,
                    BucketOf bucketOf, Less less)
{
    // Traced with 4 buckets and entries for buckets 2, 0, 2: the counts are 0 1 0 2 0 and their
    // sums 0 1 1 3 3. Placing moves the starts on to 1 1 3 3 3, and shifting them up by one brings
    // back 0 1 1 3 3.
    std::size_t const buckets = static_cast<std::size_t>(mask) + 1;
    std::fill(starts.begin(), starts.end(), 0u);
    for (Entry const& entry : entries)
        ++starts[bucketOf(entry) + 1];
    for (std::size_t b = 0; b < buckets; ++b)
        starts[b + 1] += starts[b];
    std::vector<Entry> placed(entries.size());
    for (Entry const& entry : entries)
        placed[starts[bucketOf(entry)]++] = entry;
    // Each start has moved on to where the next bucket's run starts.
    for (std::size_t b = buckets; b > 0; --b)
        starts[b] = starts[b - 1];
    starts[0] = 0;
    for (std::size_t b = 0; b < buckets; ++b)
        for (std::uint32_t i = starts[b] + 1; i < starts[b + 1]; ++i)
        {
            // A copy, because the moves below overwrite its place.
            Entry const held = placed[i];
            std::uint32_t at = i;
            while (at > starts[b] && less(held, placed[at - 1]))
            {
                placed[at] = placed[at - 1];
                --at;
            }
            placed[at] = held;
        }
    entries.swap(placed);
}

// Swapping with an empty vector gives the memory back, which clear() would not do.
template <class Entry>
void ReleaseEntries(std::vector<Entry>& entries, std::vector<std::uint32_t>& starts)
{
    std::vector<Entry>().swap(entries);
    std::vector<std::uint32_t>().swap(starts);
}

} // namespace

std::uint32_t MParameterIDMap::Hash(char const* text) noexcept
{
    std::uint32_t h = 0;
    for (unsigned char const* p = reinterpret_cast<unsigned char const*>(text); *p != 0; ++p)
        h = MTextHashAddUnit(h, *p);
    return MTextHashFinish(h);
}

// Finds how many leading bytes text shares with the previous one and hashes on from the state
// saved there. After "bandgain", "bandfreq" resumes at states[4] and hashes only its last four
// bytes.
std::uint32_t MParameterIDMap::RunningHash::Next(char const* text)
{
    int const length = static_cast<int>(std::strlen(text));
    int shared = 0;
    if (previous != nullptr)
    {
        // Eight bytes at a time within both texts, then the first that
        // differs within the word.
        int const common = std::min(length, previousLength);
        while (shared + 8 <= common)
        {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, text + shared, sizeof a);
            std::memcpy(&b, previous + shared, sizeof b);
            if (a != b)
            {
                std::uint64_t const differ = a ^ b;
                // The first differing byte in memory is the lowest of the word on a little-endian
                // machine and the highest on a big-endian one. Dividing the count of equal bits by
                // 8 gives its offset: 35 equal bits mean byte 4.
                shared +=
                    (std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ)) /
                    8;
                break;
            }
            shared += 8;
        }
        // Compares the tail too short for a whole word. If the word loop stopped at a difference
        // instead, this one ends at its first test.
        if (shared + 8 > common)
            while (shared < common && text[shared] == previous[shared])
                ++shared;
    }
    // Grown keeping the states of the shared start.
    if (states.size() < static_cast<std::size_t>(length) + 1)
        states.resize(std::max<std::size_t>(static_cast<std::size_t>(length) + 1, 2 * states.size()));
    // Taken after the resize, which may move the array. There is room for at least one state even
    // when the text is empty.
    std::uint32_t* const state = states.data();
    state[0] = 0;
    std::uint32_t h = state[shared];
    for (int i = shared; i < length; ++i)
    {
        h = MTextHashAddUnit(h, static_cast<unsigned char>(text[i]));
        state[i + 1] = h;
    }
    previous = text;
    previousLength = length;
    return MTextHashFinish(h);
}

void MParameterIDMap::Prepare(int n)
{
    MakeBuckets(entries, starts, mask, arranged, n);
    count = 0;
}

void MParameterIDMap::Add(char const* id, int index)
{
    Add(id, Hash(id), index);
}

void MParameterIDMap::Add(char const* id, std::uint32_t h, int index)
{
    // Without a Prepare there is a single bucket. Adding does not raise the bucket count, so more
    // entries than prepared for only make the runs longer.
    if (starts.empty())
        Prepare(1);
    entries.push_back(Entry{id, h, index});
    ++count;
}

void MParameterIDMap::Arrange()
{
    ArrangeEntries(
        entries, starts, mask, [this](Entry const& entry) { return entry.hash & mask; },
        [](Entry const& a, Entry const& b) { return std::strcmp(a.id, b.id) < 0; });
    arranged = count;
}

// The pointer leads into the entry array, so it holds only until the map is next added to,
// prepared, arranged or cleared. Of entries with equal identifiers it gives the one the halving
// meets first, the second of three.
int* MParameterIDMap::Find(char const* id)
{
    // Must come first: after Clear there are no starts to read.
    if (count == 0)
        return nullptr;
    if (arranged != count)
        Arrange();
    std::uint32_t const bucket = Hash(id) & mask;
    Entry* const run = entries.data() + starts[bucket];
    int low = 0;
    int high = static_cast<int>(starts[bucket + 1] - starts[bucket]) - 1;
    while (low <= high)
    {
        int const middle = (low + high) / 2;
        int const order = std::strcmp(run[middle].id, id);
        if (order == 0)
            return &run[middle].index;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// Unlike Prepare, which keeps the capacity, this frees the arrays; the next Add finds starts empty
// and prepares again.
void MParameterIDMap::Clear()
{
    ReleaseEntries(entries, starts);
    mask = 0;
    count = 0;
    arranged = 0;
}

std::uint32_t MParameterAddressMap::Hash(void const* address) noexcept
{
    auto const p = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
    // Aligned addresses have equal low bits, which alone would crowd a few buckets. With 64
    // buckets 0x1000 and 0x1400 would both fall in bucket 0; the shifted bits put them in 32 and
    // 40.
    return p ^ (p >> 7);
}

void MParameterAddressMap::Prepare(int n)
{
    MakeBuckets(entries, starts, mask, arranged, n);
    count = 0;
}

void MParameterAddressMap::Add(void const* address, int index)
{
    if (starts.empty())
        Prepare(1);
    entries.push_back(Entry{address, index});
    ++count;
}

void MParameterAddressMap::Arrange() const
{
    // Compared as integers because the language leaves < between pointers to unrelated objects
    // unspecified.
    ArrangeEntries(
        entries, starts, mask, [this](Entry const& entry) { return Hash(entry.address) & mask; },
        [](Entry const& a, Entry const& b)
        { return reinterpret_cast<std::uintptr_t>(a.address) < reinterpret_cast<std::uintptr_t>(b.address); });
    arranged = count;
}

// Compares whole addresses, so two that differ only above the hashed 32 bits share a bucket but
// are still told apart.
int MParameterAddressMap::Find(void const* address) const
{
    if (count == 0)
        return -1;
    if (arranged != count)
        Arrange();
    std::uint32_t const bucket = Hash(address) & mask;
    Entry const* const run = entries.data() + starts[bucket];
    auto const key = reinterpret_cast<std::uintptr_t>(address);
    int low = 0;
    int high = static_cast<int>(starts[bucket + 1] - starts[bucket]) - 1;
    while (low <= high)
    {
        int const middle = (low + high) / 2;
        auto const here = reinterpret_cast<std::uintptr_t>(run[middle].address);
        if (here == key)
            return run[middle].index;
        if (here < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

void MParameterAddressMap::Clear()
{
    ReleaseEntries(entries, starts);
    mask = 0;
    count = 0;
    arranged = 0;
}
