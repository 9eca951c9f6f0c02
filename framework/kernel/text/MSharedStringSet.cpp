#include "text/MSharedStringSet.h"

#include <cstring>

namespace
{

// A 64-bit hash of the bytes, eight at a time (the identifiers are some
// tens of bytes: every registry of every instance passes each one here).
std::uint64_t HashBytes(char const* text, std::size_t length) noexcept
{
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = 0xCBF29CE484222325ULL ^ (length * Multiplier);
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        h = (h ^ word) * Multiplier;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (i < length)
        std::memcpy(&tail, text + i, length - i);
    h = (h ^ tail) * Multiplier;
    return h ^ (h >> 32);
}

} // namespace

MSharedStringSet& MSharedStringSet::Identifiers()
{
    // Made by the first registry, under the language's guard for a static
    // made by racing threads; gone with the module, after every instance.
    static MSharedStringSet set;
    return set;
}

void MSharedStringSet::Grow()
{
    std::size_t const size = slots.empty() ? 1024 : 2 * slots.size();
    std::vector<Slot> grown(size);
    std::size_t const mask = size - 1;
    for (Slot const& slot : slots)
    {
        if (slot.text == nullptr)
            continue;
        std::size_t at = static_cast<std::size_t>(slot.hash) & mask;
        while (grown[at].text != nullptr)
            at = (at + 1) & mask;
        grown[at] = slot;
    }
    slots.swap(grown);
}

namespace
{

// Per thread: the set asked last and the place in its order of the text
// after the one it handed back. Any text is compared before it is handed
// out, so a stale place costs a comparison, never a wrong text.
struct SharedStringCursor
{
    MSharedStringSet const* set = nullptr;
    std::size_t next = 0;
};
thread_local SharedStringCursor sharedStringCursor;

} // namespace

const char* MSharedStringSet::Keep(char const* made)
{
    // A literal handed back as it is takes no room and is not indexed.
    if (!store.IsLastCopy(made))
        return made;
    std::size_t const length = std::strlen(made);
    SharedStringCursor& cursor = sharedStringCursor;
    if (cursor.set == this && cursor.next < order.size() && std::strncmp(order[cursor.next], made, length + 1) == 0)
    {
        char const* const known = order[cursor.next++];
        store.TakeBackLast(made);
        return known;
    }
    cursor.set = this;
    if (2 * (static_cast<std::size_t>(count) + 1) > slots.size())
        Grow();
    std::uint64_t const hash = HashBytes(made, length);
    std::size_t const mask = slots.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    for (; slots[at].text != nullptr; at = (at + 1) & mask)
        if (slots[at].hash == hash && slots[at].length == length && std::memcmp(slots[at].text, made, length) == 0)
        {
            // The earlier copy serves: the room of this one goes back.
            store.TakeBackLast(made);
            cursor.next = static_cast<std::size_t>(slots[at].made) + 1;
            return slots[at].text;
        }
    order.push_back(made);
    slots[at] = Slot{made, hash, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(order.size() - 1)};
    cursor.next = order.size();
    ++count;
    return made;
}

bool MSharedStringSet::IsFull() const
{
    return static_cast<long long>(store.GetBlockCount()) * MStringSet::BlockSize >= limit;
}

template <class Make>
const char* MSharedStringSet::AddWith(Make const& make)
{
    std::lock_guard<std::mutex> guard(lock);
    if (IsFull())
        return nullptr;
    return Keep(make(store));
}

namespace
{

// Whether known (zero-terminated) is the n units of tail, each below 0x80,
// and nothing after them: joining copies such a tail as it is.
bool SameAsciiTail(char const* known, char const* tail, std::size_t n) noexcept
{
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, tail + i, sizeof word);
        high |= word;
    }
    for (; i < n; ++i)
        high |= static_cast<unsigned char>(tail[i]);
    // strncmp stops at the known text's end, which may come first.
    return (high & 0x8080808080808080ull) == 0 && std::strncmp(known, tail, n) == 0 && known[n] == 0;
}

bool SameAsciiTail(char const* known, MChar const* tail, std::size_t n) noexcept
{
    static_assert(sizeof(MChar) == 2);
    // Narrowed four units at a time into a copy compared at once; a tail
    // longer than the copy is left to the joining.
    char bytes[256];
    if (n >= sizeof bytes)
        return false;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        std::uint64_t units;
        std::memcpy(&units, tail + i, sizeof units);
        if ((units & 0xFF80FF80FF80FF80ull) != 0)
            return false;
        std::uint64_t const x = units | (units >> 8);
        auto const packed = static_cast<std::uint32_t>((x & 0xFFFFu) | ((x >> 16) & 0xFFFF0000u));
        std::memcpy(bytes + i, &packed, sizeof packed);
    }
    for (; i < n; ++i)
    {
        char16_t const unit = tail[i];
        if (unit >= 0x80)
            return false;
        bytes[i] = static_cast<char>(unit);
    }
    return std::strncmp(known, bytes, n) == 0 && known[n] == 0;
}

bool SameTail(char const* known, char const* tail)
{
    return tail != nullptr && SameAsciiTail(known, tail, std::strlen(tail));
}

bool SameTail(char const* known, MStringT<60> const& tail)
{
    auto const n = static_cast<std::size_t>(tail.GetLength());
    if (char const* literal = tail.GetLiteralText())
        return SameAsciiTail(known, literal, n);
    return SameAsciiTail(known, tail.GetUnits(), n);
}

} // namespace

template <class Tail>
const char* MSharedStringSet::KnownJoined(MStringSet::Prefix const& prefix, Tail const& tail)
{
    SharedStringCursor& cursor = sharedStringCursor;
    if (cursor.set != this || cursor.next >= order.size())
        return nullptr;
    char const* const known = order[cursor.next];
    auto const n = static_cast<std::size_t>(prefix.GetLength());
    if (n > 0 && std::strncmp(known, prefix.GetBytes(), n) != 0)
        return nullptr;
    if (!SameTail(known + n, tail))
        return nullptr;
    ++cursor.next;
    return known;
}

const char* MSharedStringSet::Add(MStringT<60> const& text)
{
    return AddWith([&](MStringSet& s) { return s.Add(text); });
}

const char* MSharedStringSet::AddJoined(MStringT<60> const& head, char const* separator, char const* tail)
{
    return AddWith([&](MStringSet& s) { return s.AddJoined(head, separator, tail); });
}

const char* MSharedStringSet::AddJoined(MStringT<60> const& head, char const* separator, MStringT<60> const& tail)
{
    return AddWith([&](MStringSet& s) { return s.AddJoined(head, separator, tail); });
}

// A registry joins its section's prefix with each identifier of a module
// below it, in the order the first instance did: the text after the one
// handed back last is compared with the prefix and the tail where they
// are, before any joined copy is made.
template <class Tail>
const char* MSharedStringSet::JoinLocked(MStringSet::Prefix const& prefix, Tail const& tail)
{
    if (IsFull())
        return nullptr;
    if (char const* const known = KnownJoined(prefix, tail))
        return known;
    return Keep(store.AddJoined(prefix, tail));
}

template <class Tail>
const char* MSharedStringSet::AddJoinedTo(MStringSet::Prefix const& prefix, Tail const& tail)
{
    std::lock_guard<std::mutex> guard(lock);
    return JoinLocked(prefix, tail);
}

const char* MSharedStringSet::AddJoined(MStringSet::Prefix const& prefix, char const* tail)
{
    return AddJoinedTo(prefix, tail);
}

const char* MSharedStringSet::AddJoined(MStringSet::Prefix const& prefix, MStringT<60> const& tail)
{
    return AddJoinedTo(prefix, tail);
}

int MSharedStringSet::AddJoinedRun(MStringSet::Prefix const& prefix, char const* const* tails, int count,
                                   char const** joined)
{
    std::lock_guard<std::mutex> guard(lock);
    for (int i = 0; i < count; ++i)
    {
        char const* const text = JoinLocked(prefix, tails[i]);
        if (text == nullptr)
            return i;
        joined[i] = text;
    }
    return count;
}

int MSharedStringSet::GetTextCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return count;
}

int MSharedStringSet::GetBlockCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return store.GetBlockCount();
}
