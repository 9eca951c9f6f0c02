// The built-in icon and cursor tables of the base style over the bytes the
// artwork tool drew at build time (tools/skinart: the tables' layout is
// written down there). The tables point into the embedded bytes; they are
// built once, on first use, under the thread-safe start of local statics.
#include "styles/MBaseStyle.h"

extern unsigned char const MBaseStyleIcons26Data[];
extern int const MBaseStyleIcons26DataSize;
extern unsigned char const MBaseStyleIcons13Data[];
extern int const MBaseStyleIcons13DataSize;
extern unsigned char const MBaseStyleCursorsData[];
extern int const MBaseStyleCursorsDataSize;

namespace MBaseStyleArtwork
{

// Reads little-endian 32-bit words from a block, failing softly: past the
// end everything reads as 0 and Good turns false.
class Reader
{
public:
    Reader(unsigned char const* data, int size) : data(data), size(size) {}
    std::uint32_t Word()
    {
        if (position + 4 > size)
        {
            good = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | data[position + i];
        position += 4;
        return v;
    }
    // length bytes from here, or null when the block is shorter.
    unsigned char const* Take(std::uint32_t length)
    {
        if (!good || length > static_cast<std::uint32_t>(size - position))
        {
            good = false;
            return nullptr;
        }
        unsigned char const* const p = data + position;
        position += static_cast<int>(length);
        return p;
    }
    bool Good() const { return good; }

private:
    unsigned char const* data;
    int size;
    int position = 0;
    bool good = true;
};

struct IconTable
{
    IconTable(unsigned char const* data, int size)
    {
        Reader reader(data, size);
        if (reader.Word() != MStdIcon::Count)
            return;
        for (MBaseStyle::IconEntry& entry : Entries)
        {
            std::uint32_t const length = reader.Word();
            unsigned char const* const bytes = reader.Take(length);
            if (!reader.Good())
                return;
            entry.Length = length;
            entry.Data = bytes;
        }
    }
    MBaseStyle::IconEntry Entries[MStdIcon::Count];
};

struct CursorTable
{
    CursorTable(unsigned char const* data, int size)
    {
        Reader reader(data, size);
        if (reader.Word() != MStdCursor::Count)
            return;
        for (MBaseStyle::CursorEntry& entry : Entries)
        {
            auto const x = static_cast<std::int32_t>(reader.Word());
            auto const y = static_cast<std::int32_t>(reader.Word());
            std::uint32_t const length = reader.Word();
            unsigned char const* const bytes = reader.Take(length);
            if (!reader.Good())
                return;
            entry = {x, y, length, bytes};
        }
    }
    MBaseStyle::CursorEntry Entries[MStdCursor::Count];
};

} // namespace MBaseStyleArtwork

MBaseStyle::IconEntry const* MBaseStyle::Icons26()
{
    static MBaseStyleArtwork::IconTable const table(MBaseStyleIcons26Data, MBaseStyleIcons26DataSize);
    return table.Entries;
}

MBaseStyle::IconEntry const* MBaseStyle::Icons13()
{
    static MBaseStyleArtwork::IconTable const table(MBaseStyleIcons13Data, MBaseStyleIcons13DataSize);
    return table.Entries;
}

MBaseStyle::CursorEntry const* MBaseStyle::CursorBuffers()
{
    static MBaseStyleArtwork::CursorTable const table(MBaseStyleCursorsData, MBaseStyleCursorsDataSize);
    return table.Entries;
}
