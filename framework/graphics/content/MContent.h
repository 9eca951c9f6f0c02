#pragma once

#include "text/MString.h"

#include <atomic>

class MContentData;

// What a control shows: for now a plain text with its text flags (bit 0
// centre horizontally, bit 1 right-align, bit 2 bottom, bit 3 (8) centre
// vertically, bit 4 (16) one line without wrapping). A handle on shared,
// reference-counted data: copies share it, and nothing changes it after
// construction, so copies may live on different threads. An empty handle
// shows an empty text without flags.
class MContent
{
public:
    // The text flags of a vertically centred single line.
    static constexpr unsigned char SingleLineCentred = 0x18;

    MContent() noexcept = default;
    MContent(MStringT<60> const& text, unsigned char textFlags);
    MContent(char const* text, unsigned char textFlags);
    MContent(MContent const& other) noexcept;
    MContent(MContent&& other) noexcept;
    MContent& operator=(MContent const& other) noexcept;
    MContent& operator=(MContent&& other) noexcept;
    ~MContent();

    MStringT<60> GetText() const;
    unsigned char GetTextFlags() const noexcept;
    bool IsEmpty() const noexcept { return data == nullptr; }
    // Whether two handles share one data block.
    bool SharesDataWith(MContent const& other) const noexcept { return data == other.data; }

private:
    void Release() noexcept;

    MContentData* data = nullptr;
};

// The shared body of MContent; only MContent creates and releases it.
class MContentData
{
public:
    MContentData(MStringT<60> const& text, unsigned char textFlags) : text(text), textFlags(textFlags) {}

private:
    friend class MContent;

    std::atomic<int> references{1};
    MStringT<60> text;
    unsigned char textFlags;
};
