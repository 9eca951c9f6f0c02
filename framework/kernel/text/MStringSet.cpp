#include "text/MStringSet.h"

#include "runtime/MException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

MStringSet::~MStringSet()
{
    for (int i = 0; i < blocks.GetCount(); ++i)
        std::free(blocks[i]);
}

MStringSet::MStringSet(MStringSet&& other) noexcept : blocks(std::move(other.blocks)), used(other.used)
{
    other.used = BlockSize;
}

MStringSet& MStringSet::operator=(MStringSet&& other) noexcept
{
    if (this != &other)
    {
        for (int i = 0; i < blocks.GetCount(); ++i)
            std::free(blocks[i]);
        blocks = std::move(other.blocks);
        used = other.used;
        other.used = BlockSize;
    }
    return *this;
}

const char* MStringSet::Add(MStringT<60> const& text)
{
    if (char const* literal = text.GetLiteralText())
        return literal;
    int n = text.GetLength();
    if (n >= BlockSize)
        throw MException("MStringSet failure");
    if (n + used + 1 > BlockSize)
    {
        auto* block = static_cast<char*>(std::malloc(BlockSize));
        if (!block)
            throw MException("MStringSet failure");
        try
        {
            blocks.Add(block);
        }
        catch (...)
        {
            std::free(block);
            throw;
        }
        used = 0;
    }
    char* out = blocks[blocks.GetCount() - 1] + used;
    // Not a literal (above): the units are there to walk, without the
    // indexing's test of the text's kind at every character (every
    // parameter's host name of a grid of modules passes here).
    MChar const* units = text.GetUnits();
    // Four units at a time while none can carry diacritics (below U+00C0:
    // high byte clear, and not both of the low byte's top bits set), which
    // are nearly all; the rest one by one.
    static_assert(sizeof(MChar) == 2);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        std::uint64_t w;
        std::memcpy(&w, units + i, sizeof w);
        if ((w & 0xFF00FF00FF00FF00ull) != 0 || (w & (w << 1) & 0x0080008000800080ull) != 0)
            break;
        // The four low bytes side by side (little-endian units).
        std::uint64_t const x = w | (w >> 8);
        auto const packed = static_cast<std::uint32_t>((x & 0xFFFFu) | ((x >> 16) & 0xFFFF0000u));
        std::memcpy(out + i, &packed, sizeof packed);
    }
    for (; i < n; ++i)
        out[i] = char(units[i].GetWithoutDiacritics() & 0xFF);
    out[n] = 0;
    used += n + 1;
    return out;
}
