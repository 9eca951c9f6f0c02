#pragma once

#include "text/MString.h"
#include "text/MStringSet.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// An MStringSet whose equal texts share one copy, for any thread: the
// identifiers every registry of every instance makes are the same texts,
// kept once per process instead of once per registry. Nothing is ever
// taken out, so a text handed back stays valid as long as the set, which
// outlives every caller of Identifiers(). Past its limit of bytes in blocks
// it takes no new texts (every adding call is then null, nothing changed):
// callers keep texts of their own then, so that texts that differ from
// instance to instance (a user's names) cannot grow it without bound.
class MSharedStringSet
{
public:
    static constexpr long long DefaultLimit = 32LL * 1024 * 1024;

    explicit MSharedStringSet(long long limitBytes = DefaultLimit) : limit(limitBytes) {}
    MSharedStringSet(MSharedStringSet const&) = delete;
    MSharedStringSet& operator=(MSharedStringSet const&) = delete;

    // The set of the registries' identifiers, made on first use.
    static MSharedStringSet& Identifiers();

    // As MStringSet's calls of the same names, but the same bytes give the
    // same pointer (a literal text still comes back as it is).
    const char* Add(MStringT<60> const& text);
    const char* AddJoined(MStringT<60> const& head, char const* separator, char const* tail);
    const char* AddJoined(MStringT<60> const& head, char const* separator, MStringT<60> const& tail);
    const char* AddJoined(MStringSet::Prefix const& prefix, char const* tail);
    const char* AddJoined(MStringSet::Prefix const& prefix, MStringT<60> const& tail);
    // AddJoined(prefix, tails[i]) into joined[i] for each i below count, in
    // order, under one entry of the lock (a registry joins a module's
    // thousands of identifiers with its section). Every tail is a text, not
    // null. The count of the texts handed back: fewer than count only past
    // the limit, the rest of joined left as it was.
    int AddJoinedRun(MStringSet::Prefix const& prefix, char const* const* tails, int count, char const** joined);

    // The distinct texts and the blocks holding them (tests).
    int GetTextCount() const;
    int GetBlockCount() const;

private:
    struct Slot
    {
        char const* text = nullptr;
        std::uint64_t hash = 0;
        std::uint32_t length = 0;
        // Its place in the order of making.
        std::uint32_t made = 0;
    };

    // Under the lock, with made just copied into the store: the copy made
    // before of the same bytes (made taken back), or made, now indexed.
    const char* Keep(char const* made);
    void Grow();
    // Under the lock: past the limit, taking no new texts.
    bool IsFull() const;
    template <class Make>
    const char* AddWith(Make const& make);
    // Under the lock: the text after the one handed back last when it is
    // the prefix's bytes and then the tail's, every unit of the tail ASCII
    // (which joining copies as it is), the cursor moved past it; null
    // otherwise, nothing changed. Spares making a joined text only to find
    // it made before.
    template <class Tail>
    const char* KnownJoined(MStringSet::Prefix const& prefix, Tail const& tail);
    // Under the lock: the shared copy of the join (null past the limit).
    template <class Tail>
    const char* JoinLocked(MStringSet::Prefix const& prefix, Tail const& tail);
    template <class Tail>
    const char* AddJoinedTo(MStringSet::Prefix const& prefix, Tail const& tail);

    long long const limit;
    mutable std::mutex lock;
    MStringSet store;
    std::vector<Slot> slots;
    // The texts in the order they were made: a registry asks for its
    // identifiers in the order the first one made them, so the text after
    // the one found last is looked at first (without a hash or a probe).
    std::vector<char const*> order;
    int count = 0;
};
