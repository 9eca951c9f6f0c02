#pragma once

#include "containers/MList.h"
#include "text/MString.h"

#include <cstdint>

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

    int GetBlockCount() const { return blocks.GetCount(); }

private:
    // Room for n units and the terminating zero in the last block.
    char* Room(int n);
    // Room for head and the given lengths after it, the head folded into
    // it and the terminating zero written.
    char* JoinedRoom(MStringT<60> const& head, int separatorLength, int tailLength);

    MListT<char*, MItemType::Value, 1, 0> blocks;
    int32_t used = BlockSize;
};
