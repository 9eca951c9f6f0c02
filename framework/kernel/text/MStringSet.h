#pragma once

#include "containers/MList.h"
#include "text/MString.h"

#include <cstdint>
#include <vector>

// Stable zero-terminated 8-bit copies of texts (diacritics removed), in
// blocks of 8192 bytes that never move; pointers stay valid as long as the
// set. Literal texts are handed back as they are. One thread at a time.
class MStringSet
{
public:
    static constexpr int BlockSize = 8192;

    MStringSet() = default;
    ~MStringSet();
    MStringSet(MStringSet const&) = delete;
    MStringSet& operator=(MStringSet const&) = delete;
    // The blocks move with the set: pointers into them stay valid.
    MStringSet(MStringSet&& other) noexcept;
    MStringSet& operator=(MStringSet&& other) noexcept;

    // Throws "MStringSet failure" for a text of BlockSize units or more.
    const char* Add(MStringT<60> const& text);
    // The copy Add makes of head followed by the 8-bit texts separator and
    // tail (each byte taken as MStringT's << takes it), without building the
    // joined text first; never hands back a literal. The same failure as
    // Add for a joined length of BlockSize or more.
    const char* AddJoined(MStringT<60> const& head, char const* separator, char const* tail);
    // The same with a text as the tail.
    const char* AddJoined(MStringT<60> const& head, char const* separator, MStringT<60> const& tail);

    // The 8-bit copy AddJoined makes of a head and a separator, made once
    // for many tails (the records of one section).
    class Prefix
    {
    public:
        Prefix(MStringT<60> const& head, char const* separator);
        int GetLength() const { return static_cast<int>(bytes.size()); }
        // The head's and the separator's 8-bit bytes (GetLength() of them, no
        // terminating zero).
        char const* GetBytes() const { return bytes.data(); }

    private:
        friend class MStringSet;
        std::vector<char> bytes;
    };
    // AddJoined of the prefix's head and separator with the tail.
    const char* AddJoined(Prefix const& prefix, char const* tail);
    const char* AddJoined(Prefix const& prefix, MStringT<60> const& tail);

    int GetBlockCount() const { return blocks.GetCount(); }

    // Whether text is the copy made last (not a literal handed back).
    bool IsLastCopy(char const* text) const noexcept;
    // When text is the copy made last: its room goes back to the set, to be
    // used by the next copy, and true. False, with nothing changed, for any
    // other text.
    bool TakeBackLast(char const* text) noexcept;

private:
    // Room for n units and the terminating zero in the last block.
    char* Room(int n);
    // Room for head and the given lengths after it, the head folded into
    // it and the terminating zero written.
    char* JoinedRoom(MStringT<60> const& head, int separatorLength, int tailLength);
    // Room for the prefix and tailLength after it, the prefix copied and
    // the terminating zero written.
    char* JoinedRoom(Prefix const& prefix, int tailLength);

    MListT<char*, MItemType::Value, 1, 0> blocks;
    int32_t used = BlockSize;
};
