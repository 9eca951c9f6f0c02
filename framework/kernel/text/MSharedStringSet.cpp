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

template <class Make>
const char* MSharedStringSet::AddWith(Make const& make)
{
    std::lock_guard<std::mutex> guard(lock);
    if (static_cast<long long>(store.GetBlockCount()) * MStringSet::BlockSize >= limit)
        return nullptr;
    return Keep(make(store));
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

const char* MSharedStringSet::AddJoined(MStringSet::Prefix const& prefix, char const* tail)
{
    return AddWith([&](MStringSet& s) { return s.AddJoined(prefix, tail); });
}

const char* MSharedStringSet::AddJoined(MStringSet::Prefix const& prefix, MStringT<60> const& tail)
{
    return AddWith([&](MStringSet& s) { return s.AddJoined(prefix, tail); });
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
