#include "text/MStringSet.h"

#include "runtime/MException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace
{

// The 8-bit copy of n units with diacritics removed: eight, then four
// units at a time while none can carry diacritics (below U+00C0: high byte
// clear, and not both of the low byte's top bits set), which are nearly
// all; the rest one by one.
void NarrowUnits(char* out, MChar const* units, int n)
{
    static_assert(sizeof(MChar) == 2);
    int i = 0;
#if defined(__SSE2__)
    // A unit above U+00BF anywhere in the eight leaves them to the steps
    // below. Every registry of a grid of modules folds each of its
    // identifiers here.
    __m128i const highest = _mm_set1_epi16(0x00BF);
    __m128i const zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8)
    {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(units + i));
        // Non-zero in the lanes above U+00BF.
        __m128i const above = _mm_subs_epu16(v, highest);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    // The four low bytes side by side (little-endian units), or false when
    // one of the four units at from can carry diacritics.
    auto const four = [&](int from)
    {
        std::uint64_t w;
        std::memcpy(&w, units + from, sizeof w);
        if ((w & 0xFF00FF00FF00FF00ull) != 0 || (w & (w << 1) & 0x0080008000800080ull) != 0)
            return false;
        std::uint64_t const x = w | (w >> 8);
        auto const packed = static_cast<std::uint32_t>((x & 0xFFFFu) | ((x >> 16) & 0xFFFF0000u));
        std::memcpy(out + from, &packed, sizeof packed);
        return true;
    };
    for (; i + 4 <= n; i += 4)
        if (!four(i))
            break;
    // Fewer than four left after whole groups: the last four units again,
    // over some already written with the same bytes.
    if (i < n && i + 4 > n && n >= 4 && four(n - 4))
        return;
    for (; i < n; ++i)
        out[i] = char(units[i].GetWithoutDiacritics() & 0xFF);
}

// The same for 8-bit text, each byte the unit MStringT's << makes of it.
void NarrowBytes(char* out, char const* bytes, int n)
{
    // Sixteen, then eight at a time while all are ASCII, which they nearly
    // always are.
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
    {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(bytes + i));
        if (_mm_movemask_epi8(v) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
#endif
    // The eight bytes at from copied, or false when one is not ASCII.
    auto const eight = [&](int from)
    {
        std::uint64_t w;
        std::memcpy(&w, bytes + from, sizeof w);
        if ((w & 0x8080808080808080ull) != 0)
            return false;
        std::memcpy(out + from, &w, sizeof w);
        return true;
    };
    for (; i + 8 <= n; i += 8)
        if (!eight(i))
            break;
    // Fewer than eight left after whole groups: the last eight bytes again,
    // over some already written with the same bytes.
    if (i < n && i + 8 > n && n >= 8 && eight(n - 8))
        return;
    // Four to seven in all: the first four and the last four.
    if (i == 0 && n >= 4 && n < 8)
    {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + n - 4, sizeof last);
        if (((first | last) & 0x80808080u) == 0)
        {
            std::memcpy(out, &first, sizeof first);
            std::memcpy(out + n - 4, &last, sizeof last);
            return;
        }
    }
    for (; i < n; ++i)
    {
        auto const byte = static_cast<unsigned char>(bytes[i]);
        out[i] = byte < 0x80 ? bytes[i] : char(MChar(bytes[i]).GetWithoutDiacritics() & 0xFF);
    }
}

int ByteLength(char const* text)
{
    return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

} // namespace

char* MStringSet::Room(int n)
{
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
    used += n + 1;
    return out;
}

bool MStringSet::IsLastCopy(char const* text) const noexcept
{
    if (text == nullptr || blocks.GetCount() == 0)
        return false;
    char const* const block = blocks[blocks.GetCount() - 1];
    // Compared as addresses only within the block.
    auto const at = reinterpret_cast<std::uintptr_t>(text);
    auto const start = reinterpret_cast<std::uintptr_t>(block);
    if (at < start || at >= start + static_cast<std::uintptr_t>(used))
        return false;
    return at + std::strlen(text) + 1 == start + static_cast<std::uintptr_t>(used);
}

bool MStringSet::TakeBackLast(char const* text) noexcept
{
    if (!IsLastCopy(text))
        return false;
    used -= static_cast<int32_t>(std::strlen(text) + 1);
    return true;
}

const char* MStringSet::Add(MStringT<60> const& text)
{
    if (char const* literal = text.GetLiteralText())
        return literal;
    int const n = text.GetLength();
    char* out = Room(n);
    // Not a literal (above): the units are there to walk, without the
    // indexing's test of the text's kind at every character (every
    // parameter's host name of a grid of modules passes here).
    NarrowUnits(out, text.GetUnits(), n);
    out[n] = 0;
    return out;
}

namespace
{

// The folded units of text (literal or not) at out.
void NarrowText(char* out, MStringT<60> const& text)
{
    if (char const* literal = text.GetLiteralText())
        NarrowBytes(out, literal, text.GetLength());
    else
        NarrowUnits(out, text.GetUnits(), text.GetLength());
}

} // namespace

char* MStringSet::JoinedRoom(MStringT<60> const& head, int separatorLength, int tailLength)
{
    long long const total = static_cast<long long>(head.GetLength()) + separatorLength + tailLength;
    if (total >= BlockSize)
        throw MException("MStringSet failure");
    char* out = Room(static_cast<int>(total));
    NarrowText(out, head);
    out[total] = 0;
    return out;
}

const char* MStringSet::AddJoined(MStringT<60> const& head, char const* separator, char const* tail)
{
    int const separatorLength = ByteLength(separator);
    int const tailLength = ByteLength(tail);
    char* out = JoinedRoom(head, separatorLength, tailLength);
    char* const rest = out + head.GetLength();
    NarrowBytes(rest, separator, separatorLength);
    NarrowBytes(rest + separatorLength, tail, tailLength);
    return out;
}

MStringSet::Prefix::Prefix(MStringT<60> const& head, char const* separator)
{
    int const separatorLength = ByteLength(separator);
    bytes.resize(static_cast<std::size_t>(head.GetLength()) + static_cast<std::size_t>(separatorLength));
    NarrowText(bytes.data(), head);
    NarrowBytes(bytes.data() + head.GetLength(), separator, separatorLength);
}

char* MStringSet::JoinedRoom(Prefix const& prefix, int tailLength)
{
    long long const total = static_cast<long long>(prefix.GetLength()) + tailLength;
    if (total >= BlockSize)
        throw MException("MStringSet failure");
    char* out = Room(static_cast<int>(total));
    if (!prefix.bytes.empty())
        std::memcpy(out, prefix.bytes.data(), prefix.bytes.size());
    out[total] = 0;
    return out;
}

const char* MStringSet::AddJoined(Prefix const& prefix, char const* tail)
{
    int const tailLength = ByteLength(tail);
    char* out = JoinedRoom(prefix, tailLength);
    NarrowBytes(out + prefix.GetLength(), tail, tailLength);
    return out;
}

const char* MStringSet::AddJoined(Prefix const& prefix, MStringT<60> const& tail)
{
    char* out = JoinedRoom(prefix, tail.GetLength());
    NarrowText(out + prefix.GetLength(), tail);
    return out;
}

const char* MStringSet::AddJoined(MStringT<60> const& head, char const* separator, MStringT<60> const& tail)
{
    int const separatorLength = ByteLength(separator);
    char* out = JoinedRoom(head, separatorLength, tail.GetLength());
    char* const rest = out + head.GetLength();
    NarrowBytes(rest, separator, separatorLength);
    NarrowText(rest + separatorLength, tail);
    return out;
}
