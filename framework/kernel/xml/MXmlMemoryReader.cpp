#include "xml/MXmlMemoryReader.h"

#include "text/MEncoding.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"
#include "memory/MMemoryPool.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

using Byte = unsigned char;

// Bytes up to the space are blanks; line ends are blanks too (a carriage
// return only ever stands before a line feed here).
inline bool IsBlank(Byte b)
{
    return b <= 0x20;
}

// The bytes of a word: no blank and none of the scanner's special
// characters. Bytes of multi-byte characters are word bytes.
struct WordBytes
{
    bool table[256];
    constexpr WordBytes() : table()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = i > 0x20;
        for (const char* s = "!\"/<=>"; *s; ++s)
            table[static_cast<Byte>(*s)] = false;
    }
};
constexpr WordBytes kWordBytes;

inline bool IsWordByte(Byte b)
{
    return kWordBytes.table[b];
}

#if defined(__SSE2__)
// The bytes of v that are not word bytes, as bits (multi-byte characters'
// bytes are word bytes).
[[gnu::always_inline]] inline int StopBytes(__m128i v)
{
    // Blanks, '!' and '"' are the bytes up to 0x22; '<', '=' and '>' the
    // three from 0x3C.
    const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x22)), _mm_set1_epi8(0x22));
    const __m128i angle = _mm_sub_epi8(v, _mm_set1_epi8(0x3C));
    const __m128i angles = _mm_cmpeq_epi8(_mm_max_epu8(angle, _mm_set1_epi8(2)), _mm_set1_epi8(2));
    const __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8('/'));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, angles), slash));
}
#endif

// The end of the word that starts at p (p itself when no word byte stands
// there): sixteen bytes at a time while the data has them.
[[gnu::always_inline]] inline const Byte* WordEnd(const Byte* p, const Byte* end)
{
#if defined(__SSE2__)
    while (end - p >= 16)
    {
        const int stop = StopBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (stop != 0)
            return p + __builtin_ctz(static_cast<unsigned>(stop));
        p += 16;
    }
#endif
    while (p < end && IsWordByte(*p))
        ++p;
    return p;
}

// The first byte from p on that is not a blank (end when there is none),
// sixteen bytes at a time while the data has them: the runs of blanks
// between tags and attributes vary in length.
[[gnu::always_inline]] inline const Byte* BlankEnd(const Byte* p, const Byte* end)
{
    if (p == end || !IsBlank(*p))
        return p;
    // A single blank (as between attributes) is told at once.
    if (end - p >= 2 && !IsBlank(p[1]))
        return p + 1;
#if defined(__SSE2__)
    while (end - p >= 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x20));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
        if (other != 0)
            return p + __builtin_ctz(other);
        p += 16;
    }
#endif
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

inline std::uint64_t Load8(const Byte* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Whether any byte of v is zero.
inline bool HasZeroByte(std::uint64_t v)
{
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// The first byte c in [p, end), or null; most values and texts end within
// 32 bytes, which two comparisons cover without a call.
inline const Byte* FindByte(const Byte* p, const Byte* end, Byte c)
{
#if defined(__SSE2__)
    for (int step = 0; step < 2 && end - p >= 16; ++step)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))));
        if (found != 0)
            return p + __builtin_ctz(static_cast<unsigned>(found));
        p += 16;
    }
#endif
    return static_cast<const Byte*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

// Whether the n bytes at a and at b are the same; bytes up to readable may
// be read past both. End tags mostly name at most sixteen bytes, which one
// comparison covers without a call.
inline bool SameBytes(const Byte* a, const Byte* b, std::size_t n, const Byte* readable)
{
#if defined(__SSE2__)
    if (n <= 16 && readable - a >= 16 && readable - b >= 16)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
        return (differ & ((1u << n) - 1u)) == 0;
    }
#endif
    return std::memcmp(a, b, n) == 0;
}

// The length of the well-formed multi-byte character at p (lead byte first),
// or 0 when it is not one the decoder reads at its value: a broken or
// overlong sequence, a value past U+10FFFF, or a byte-order mark (which the
// decoder drops, changing what the blanks around it join).
int SequenceLength(const Byte* p, const Byte* end)
{
    const Byte lead = p[0];
    int n;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    else
        return 0;
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90))
        return 0;
    if (lead == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return 0;
    return n;
}

// Whether the bytes hold only what this reader takes: no zero byte, no
// carriage return other than before a line feed, and only well-formed
// characters. Plain ASCII goes 64 bytes at a time, and sixteen (or eight)
// at a time where those hold anything else or the data ends sooner.
bool IsPlainText(const Byte* p, const Byte* end)
{
    while (p < end)
    {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i carriageReturn = _mm_set1_epi8(0x0D);
        while (end - p >= 64)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
            // A byte is zero or a carriage return when it or its exclusive
            // or with the carriage return is zero.
            const __m128i lowest = _mm_min_epu8(_mm_min_epu8(_mm_min_epu8(a, _mm_xor_si128(a, carriageReturn)),
                                                             _mm_min_epu8(b, _mm_xor_si128(b, carriageReturn))),
                                                _mm_min_epu8(_mm_min_epu8(c, _mm_xor_si128(c, carriageReturn)),
                                                             _mm_min_epu8(d, _mm_xor_si128(d, carriageReturn))));
            const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
            if ((_mm_movemask_epi8(any) | _mm_movemask_epi8(_mm_cmpeq_epi8(lowest, zero))) != 0)
                break;
            p += 64;
        }
        while (end - p >= 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i odd = _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, carriageReturn));
            if ((_mm_movemask_epi8(v) | _mm_movemask_epi8(odd)) != 0)
                break;
            p += 16;
        }
        if (p == end)
            break;
#endif
        if (end - p >= 8)
        {
            const std::uint64_t v = Load8(p);
            if ((v & 0x8080808080808080ull) == 0 && !HasZeroByte(v) && !HasZeroByte(v ^ 0x0D0D0D0D0D0D0D0Dull))
            {
                p += 8;
                continue;
            }
        }
        const Byte b = *p;
        if (b == 0)
            return false;
        if (b == 0x0D)
        {
            if (end - p < 2 || p[1] != 0x0A)
                return false;
            p += 2;
            continue;
        }
        if (b < 0x80)
        {
            ++p;
            continue;
        }
        const int n = SequenceLength(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// Decodes one well-formed multi-byte character (checked before) into out
// with the codec's own decoder; returns the units written (1 or 2).
int DecodeSequence(const Byte* p, int n, char16_t* out)
{
    MEncoding::UTF8Decoder decoder;
    int units = 0;
    for (int i = 0; i < n; ++i)
        units = decoder.Put(p[i], out);
    return units;
}

// The predefined references the scanner decodes, written exactly; a
// reference in any other form is left to the scanner. p is at the '&' and
// the reference must end before end; returns its unit and sets length to
// its bytes with the '&', or returns 0.
[[gnu::always_inline]] inline char16_t MatchReference(const Byte* p, const Byte* end, int& length)
{
    const std::ptrdiff_t room = end - p;
    const auto is = [p, room](const char* text, int n)
    {
        return room > n && std::memcmp(p + 1, text, static_cast<std::size_t>(n)) == 0;
    };
    if (room < 4)
        return 0;
    switch (p[1])
    {
    case 'a':
        if (is("amp;", 4))
        {
            length = 5;
            return u'&';
        }
        if (is("apos;", 5))
        {
            length = 6;
            return u'\'';
        }
        return 0;
    case 'l':
        if (is("lt;", 3))
        {
            length = 4;
            return u'<';
        }
        return 0;
    case 'g':
        if (is("gt;", 3))
        {
            length = 4;
            return u'>';
        }
        return 0;
    case 'q':
        if (is("quot;", 5))
        {
            length = 6;
            return u'"';
        }
        return 0;
    case '#':
        if (is("#10;", 4))
        {
            length = 5;
            return u'\n';
        }
        return 0;
    default:
        return 0;
    }
}

// How a run of bytes is read: the texts of character data and values have
// their references decoded (and a value its line ends dropped); names are
// taken as they stand.
enum class Run
{
    Name,
    Text,
    Value
};

// Bytes that a run of each kind copies as they are (one unit each), as
// bits: 1 for names, 2 for texts, 4 for values. Every other byte (a lead
// byte, a reference, a line end in a value) takes the slow way.
struct PlainBytes
{
    unsigned char table[256];
    constexpr PlainBytes() : table()
    {
        for (int i = 0; i < 0x80; ++i)
            table[i] = 7;
        table[static_cast<Byte>('&')] = 1;
        table[0x0A] = 3;
        table[0x0D] = 3;
    }
};
constexpr PlainBytes kPlainBytes;

constexpr unsigned char PlainBit(Run kind)
{
    return kind == Run::Name ? 1 : (kind == Run::Text ? 2 : 4);
}

#if defined(__SSE2__)
// The bytes of v that a run of the kind cannot copy as they are, as bits.
template <Run kind>
inline int SpecialBytes(__m128i v)
{
    int mask = _mm_movemask_epi8(v);
    if constexpr (kind != Run::Name)
        mask |= _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
    if constexpr (kind == Run::Value)
        mask |= _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))));
    return mask;
}
#endif

// Decodes the bytes [p, end) of one run to units at out; returns the units
// written, or -1 for a reference the scanner would read differently. Bytes
// up to readable may be read and units up to outEnd written beyond the
// run: plain bytes go sixteen at a time where both have room.
template <Run kind>
int DecodeRun(const Byte* p, const Byte* end, const Byte* readable, char16_t* out, const char16_t* outEnd)
{
    constexpr unsigned char plain = PlainBit(kind);
    char16_t* const first = out;
    for (;;)
    {
#if defined(__SSE2__)
        while (p < end && readable - p >= 16 && outEnd - out >= 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
            const std::ptrdiff_t left = end - p;
            const int special = SpecialBytes<kind>(v) | (left >= 16 ? 0 : (-1 << left));
            if (special == 0)
            {
                p += 16;
                out += 16;
                continue;
            }
            // The units after the first byte of another kind (or the end
            // of the run) are written again below.
            const int plainCount = __builtin_ctz(static_cast<unsigned>(special));
            p += plainCount;
            out += plainCount;
            break;
        }
#endif
        while (p < end && (kPlainBytes.table[*p] & plain) != 0)
            *out++ = *p++;
        if (p == end)
            break;
        const Byte b = *p;
        if (b < 0x80)
        {
            if (b == '&')
            {
                int length = 0;
                const char16_t unit = MatchReference(p, end, length);
                if (unit == 0)
                    return -1;
                *out++ = unit;
                p += length;
                continue;
            }
            // A line end inside a value is dropped.
            ++p;
            continue;
        }
        const int n = SequenceLength(p, end);
        out += DecodeSequence(p, n, out);
        p += n;
    }
    return static_cast<int>(out - first);
}

// The units a string of N inline units has room for once made ready for
// count units (the terminator's place included).
template <int N>
int RoomFor(int count)
{
    return count < N ? N : count + 1;
}

// Fills an empty text with the decoded bytes of one run, in place; false
// as DecodeRun (the text is then left empty). Bytes up to readable may be
// read past the run.
template <Run kind, int N>
[[gnu::always_inline]] inline bool FillRun(MStringT<N>& text, const Byte* p, const Byte* end, const Byte* readable)
{
    const int count = static_cast<int>(end - p);
    text.PrepareToModifyAndResize(count);
    char16_t* const units = reinterpret_cast<char16_t*>(text.GetBuffer());
#if defined(__SSE2__)
    // Most names and values are at most sixteen bytes that are all copied
    // as they stand: one load and two stores, without the general loop.
    if (count <= 16 && readable - p >= 16 && RoomFor<N>(count) >= 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 8), _mm_unpackhi_epi8(v, zero));
        if ((SpecialBytes<kind>(v) & ((1 << count) - 1)) == 0)
        {
            text.SetLength(count);
            return true;
        }
    }
#endif
    const int n = DecodeRun<kind>(p, end, readable, units, units + RoomFor<N>(count));
    text.SetLength(n < 0 ? 0 : n);
    return n >= 0;
}

#if defined(__SSE2__)
// Fills an empty text with the first count (at most sixteen) bytes of
// run, which are all copied as they stand, one unit each: what FillRun
// does with such a run, where the caller knows it is one.
template <int N>
[[gnu::always_inline]] inline void FillShortRun(MStringT<N>& text, __m128i run, int count)
{
    static_assert(N > 16, "sixteen units and a terminator must fit inline");
    text.PrepareToModifyAndResize(count);
    char16_t* const units = reinterpret_cast<char16_t*>(text.GetBuffer());
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units), _mm_unpacklo_epi8(run, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 8), _mm_unpackhi_epi8(run, zero));
    text.SetLength(count);
}
#endif

// Whether an encoding name is "utf-8" in any case of letters (the codec
// lookup folds case, so such a name always selects the UTF-8 codec).
bool NamesUTF8(const MStringT<60>& name)
{
    static const char kName[] = "utf-8";
    if (name.GetLength() != 5)
        return false;
    for (int i = 0; i < 5; ++i)
    {
        char16_t u = name[i];
        if (u >= u'A' && u <= u'Z')
            u = static_cast<char16_t>(u + 0x20);
        if (u != static_cast<char16_t>(kName[i]))
            return false;
    }
    return true;
}

} // namespace

namespace MLibraryInternals
{

// Slots taken from a pool a few at a time for objects made one by one;
// those not used go back when the reserve is dropped, so the pool serves
// them next as before.
template <class T>
class MXmlSlotReserve
{
public:
    explicit MXmlSlotReserve(MMemoryPoolBase& thePool) noexcept : pool(thePool) {}
    MXmlSlotReserve(const MXmlSlotReserve&) = delete;
    MXmlSlotReserve& operator=(const MXmlSlotReserve&) = delete;
    ~MXmlSlotReserve()
    {
        while (next < count)
        {
            --count;
            pool.ReleaseSome(&slots[count], 1);
        }
    }

    [[gnu::always_inline]] void* Take()
    {
        if (next == count)
            Refill();
        // The slots are known before they are used: their lines are asked
        // for (to be written) a few objects ahead, not one miss at a time.
        Prefetch(slots[next + Ahead]);
        return slots[next++];
    }

private:
    [[gnu::noinline]] void Refill()
    {
        count = 0;
        next = 0;
        // As many as one of the pool's shared batches holds: the pool asked
        // for the next batch's head when it gave this one, and the work on
        // these slots gives that request time to arrive. A larger request
        // would wait for the heads of further batches one after the other.
        // A small document gives back the few it did not use.
        count = pool.AllocSome(slots, Capacity);
        // The Ahead places past the slots taken point at the reserve
        // itself, whose lines are at hand: the request in Take needs no
        // branch on how many slots are left.
        for (int i = 0; i < Ahead; ++i)
            slots[count + i] = this;
        for (int i = 0; i < Ahead && i < count; ++i)
            Prefetch(slots[i]);
    }

    static constexpr int Capacity = 16;
    static constexpr int Ahead = 4;

    // Every line of the object (it is written whole), as a fixed run of
    // requests.
    static void Prefetch(const void* slot) noexcept
    {
        const char* const bytes = static_cast<const char*>(slot);
        for (std::size_t offset = 0; offset < sizeof(T); offset += 64)
            __builtin_prefetch(bytes + offset, 1);
        if (sizeof(T) % 64 != 0)
            __builtin_prefetch(bytes + sizeof(T) - 1, 1);
    }

    MMemoryPoolBase& pool;
    void* slots[Capacity + Ahead];
    int count = 0;
    int next = 0;
};

// The hashes of the attribute names met so far: a document names its
// attributes with few names, over and over. Plain names of at most sixteen
// bytes are kept by their bytes in a small table, where a name found again
// gives its hash without the work over its units.
class MXmlNameHashes
{
public:
    // The hash of the name [from, to) in hash (MTextHash of the units the
    // name is read as), when the name is one the table takes and bytes up
    // to readable may be read; false otherwise.
    bool Find(const Byte* from, const Byte* to, const Byte* readable, std::uint32_t& hash) noexcept
    {
#if defined(__SSE2__)
        const std::ptrdiff_t length = to - from;
        if (length > 16 || readable - from < 16)
            return false;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const unsigned inside = (1u << length) - 1u;
        if ((static_cast<unsigned>(_mm_movemask_epi8(v)) & inside) != 0)
            return false;
        hash = FindPlain(v, length, from);
        return true;
#else
        (void)from;
        (void)to;
        (void)readable;
        (void)hash;
        return false;
#endif
    }

#if defined(__SSE2__)
    // The hash of the plain name of length bytes (1 to 16) at from, whose
    // bytes (and any after them) v holds.
    [[gnu::always_inline]] std::uint32_t FindPlain(__m128i v, std::ptrdiff_t length, const Byte* from) noexcept
    {
        // The bytes past the name are cleared out of the key.
        alignas(16) static constexpr unsigned char kKeep[32] = {
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        };
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - length));
        const __m128i key = _mm_and_si128(v, keep);
        std::uint64_t words[2];
        std::memcpy(words, &key, 16);
        const std::uint64_t mixed =
            (words[0] ^ (words[1] * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(length)) *
            0xD6E8FEB86659FD93ull;
        Entry& entry = entries[mixed >> (64 - IndexBits)];
        if (entry.length == length && entry.words[0] == words[0] && entry.words[1] == words[1])
            return entry.hash;
        const std::uint32_t hash = MTextHash(reinterpret_cast<const char*>(from), static_cast<int>(length));
        entry.words[0] = words[0];
        entry.words[1] = words[1];
        entry.length = length;
        entry.hash = hash;
        return hash;
    }
#endif

private:
    static constexpr int IndexBits = 6;
    struct Entry
    {
        std::uint64_t words[2] = {0, 0};
        std::ptrdiff_t length = -1;
        std::uint32_t hash = 0;
    };
    Entry entries[1 << IndexBits];
};

// The reader itself; a friend of the tree, whose elements and attributes
// it fills in place.
class MXmlMemoryReader
{
public:
    MXmlMemoryReader(MXmlItem& theRoot, const Byte* data, std::size_t size)
        : root(theRoot), begin(data), p(data), end(data + size),
          treeLimit(MLibraryInternals::MXmlLoadBounds::treeBytes.load(std::memory_order_relaxed)),
          itemSlots(MXmlItem::Pool()), attributeSlots(MAttribute::Pool())
    {
    }

    // True once the root's end tag is read.
    bool Read(std::size_t& consumed)
    {
        // A byte-order mark at the start is dropped, as the decoder does.
        if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            p += 3;
        if (!IsPlainText(p, end))
            return false;
        for (;;)
        {
            // Mostly only blanks stand between two tags.
            const Byte* text = BlankEnd(p, end);
            if (text < end && *text == '<')
                p = text;
            else
            {
                p = FindByte(text, end, '<');
                if (p == nullptr || !Text(text, p))
                    return false;
            }
            if (++p == end)
                return false;
            bool done = false;
            if (*p == '/')
            {
                if (!EndTag(done))
                    return false;
            }
            else if (*p == '!')
            {
                if (!Comment())
                    return false;
            }
            else if (IsWordByte(*p))
            {
                if (!StartTag(done))
                    return false;
            }
            else
                return false;
            if (done)
            {
                consumed = static_cast<std::size_t>(p - begin);
                return true;
            }
        }
    }

private:
    struct Open
    {
        const Byte* name;
        std::size_t length;
    };

    // The scans run on locals: the position is stored once, not per byte.
    [[gnu::always_inline]] void SkipBlanks() { p = BlankEnd(p, end); }

    // The word at p (possibly empty), consumed.
    std::pair<const Byte*, const Byte*> Word()
    {
        const Byte* const start = p;
        p = WordEnd(start, end);
        return {start, p};
    }

    bool Charge(long long bytes)
    {
        used += bytes;
        return used <= treeLimit;
    }

    // Folds the character data [q, to), which starts with a non-blank byte,
    // into text (empty): blank runs become one space, references are
    // decoded, blanks at both ends go. False for a reference the scanner
    // reads differently.
    template <int N>
    bool FoldText(MStringT<N>& text, const Byte* q, const Byte* to) const
    {
        const int count = static_cast<int>(to - q);
        text.PrepareToModifyAndResize(count);
        char16_t* const units = reinterpret_cast<char16_t*>(text.GetBuffer());
        // A short text is folded on the stack, where sixteen units past its
        // end may be written, and copied once: in the text itself the last
        // bytes would go one at a time, its room ending right after them.
        // Folding never makes more units than bytes.
        char16_t local[LocalFold + 16];
        const bool folded = count <= LocalFold;
        char16_t* const start = folded ? local : units;
        const char16_t* const unitsEnd = folded ? local + LocalFold + 16 : units + RoomFor<N>(count);
        // One pass: plain bytes and single spaces between words go as they
        // are, sixteen at a time where the data and the units have room; a
        // run of blanks becomes one space, unless only blanks follow.
        char16_t* out = start;
        while (q < to)
        {
#if defined(__SSE2__)
            if (end - q >= 16 && unitsEnd - out >= 16)
            {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
                const std::ptrdiff_t left = to - q;
                const unsigned blank = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x20))));
                const unsigned space = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x20))));
                // What follows each byte is a blank (the end of the data
                // counts as one): a space stands alone only before a word.
                unsigned blankAfter = blank >> 1;
                if (left <= 16)
                    blankAfter |= 1u << (left - 1);
                else if (IsBlank(q[16]))
                    blankAfter |= 1u << 15;
                unsigned special = (blank & ~space) | (space & blankAfter) |
                                   static_cast<unsigned>(_mm_movemask_epi8(v)) |
                                   static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('&'))));
                if (left < 16)
                    special |= ~0u << left;
                special &= 0xFFFFu;
                if (special == 0)
                {
                    q += 16;
                    out += 16;
                    continue;
                }
                const int plainCount = __builtin_ctz(special);
                q += plainCount;
                out += plainCount;
                if (q == to)
                    break;
            }
#endif
            const Byte b = *q;
            if (IsBlank(b))
            {
                while (q < to && IsBlank(*q))
                    ++q;
                if (q == to)
                    break;
                *out++ = u' ';
                continue;
            }
            if (b == '&')
            {
                int length = 0;
                const char16_t unit = MatchReference(q, to, length);
                if (unit == 0)
                {
                    text.SetLength(0);
                    return false;
                }
                *out++ = unit;
                q += length;
                continue;
            }
            if (b >= 0x80)
            {
                const int n = SequenceLength(q, to);
                out += DecodeSequence(q, n, out);
                q += n;
                continue;
            }
            *out++ = b;
            ++q;
        }
        int n = static_cast<int>(out - start);
        // A decoded line feed may stand at either end.
        int first = 0;
        while (first < n && start[first] <= 0x20)
            ++first;
        while (n > first && start[n - 1] <= 0x20)
            --n;
        if (folded)
            std::memcpy(units, start + first, sizeof(char16_t) * static_cast<std::size_t>(n - first));
        else if (first > 0)
            std::memmove(units, units + first, sizeof(char16_t) * static_cast<std::size_t>(n - first));
        text.SetLength(n - first);
        return true;
    }

    // The longest text (in bytes) that FoldText folds on the stack.
    static constexpr int LocalFold = 64;

    // Character data before a tag: folded, it joins the current element's
    // value, after a space when it has one. The first piece of a value is
    // written straight into it.
    bool Text(const Byte* from, const Byte* to)
    {
        const Byte* q = from;
        while (q < to && IsBlank(*q))
            ++q;
        if (q == to)
            return true;
        if (current == nullptr)
            return false;
        MVariant& value = current->GetValue();
        if (value.IsEmpty())
        {
            MStringT<24>& text = value.MakeText();
            if (!FoldText(text, q, to))
                return false;
            const int n = text.GetLength();
            if (n == 0)
            {
                value.MakeText();
                return true;
            }
            return Charge(2ll * (n + 1));
        }
        MStringT<60> text;
        if (!FoldText(text, q, to))
            return false;
        const int n = text.GetLength();
        if (n == 0)
            return true;
        if (!Charge(2ll * (n + 1)))
            return false;
        value.AppendString(" ");
        value.AppendString(text);
        return true;
    }

    // p at the '!': a comment runs from the first '-' to the next "-->".
    bool Comment()
    {
        if (end - p < 2 || p[1] != '-')
            return false;
        p += 2;
        for (const Byte* q = p; end - q >= 3; ++q)
        {
            q = static_cast<const Byte*>(std::memchr(q, '-', static_cast<std::size_t>(end - q - 2)));
            if (q == nullptr)
                return false;
            if (q[1] == '-' && q[2] == '>')
            {
                p = q + 3;
                return true;
            }
        }
        return false;
    }

    // p at the '/'.
    [[gnu::always_inline]] bool EndTag(bool& done)
    {
        ++p;
#if defined(__SSE2__)
        // Mostly the open element's name follows at once, right before the
        // '>': one comparison of sixteen bytes, with the general way's
        // outcome (the name is a word, so it ends where the '>' stands).
        if (depth > 0 && end - p >= 16)
        {
            const Open& open = opened[depth - 1];
            if (open.length < 16 && p[open.length] == '>' && SameBytes(open.name, p, open.length, end))
            {
                p += open.length + 1;
                Close(done);
                return true;
            }
        }
#endif
        SkipBlanks();
        const auto [from, to] = Word();
        SkipBlanks();
        if (from == to || p == end || *p != '>' || depth == 0)
            return false;
        ++p;
        const Open& open = opened[depth - 1];
        if (open.length != static_cast<std::size_t>(to - from) || !SameBytes(open.name, from, open.length, end))
            return false;
        Close(done);
        return true;
    }

    void Close(bool& done)
    {
        --depth;
        current = current == &root ? nullptr : current->GetParent();
        done = current == nullptr;
    }

    // Writes an attribute's name in place; inlined into the attribute's
    // reading, not called.
    struct NameFill
    {
        const Byte* from;
        const Byte* to;
        const Byte* readable;
        [[gnu::always_inline]] bool operator()(MStringT<24>& text) const
        {
            return FillRun<Run::Name>(text, from, to, readable);
        }
    };

    // p after an attribute's name: "=", blanks allowed around it, and a
    // double-quoted value. The attribute joins the end of list (which owns
    // it from then on, also when the value turns out to be one for the
    // scanner), its name and value written in place.
    [[gnu::always_inline]] bool Attribute(MAttributeList& list, const Byte* nameFrom, const Byte* nameTo)
    {
        // Mostly the "=" and the quote follow the name at once, as this
        // system writes them.
        if (end - p >= 2 && p[0] == '=' && p[1] == '"')
            p += 2;
        else
        {
            SkipBlanks();
            if (p == end || *p != '=')
                return false;
            ++p;
            SkipBlanks();
            if (p == end || *p != '"')
                return false;
            ++p;
        }
        const Byte* valueFrom = p;
        p = FindByte(p, end, '"');
        if (p == nullptr)
            return false;
        const Byte* valueTo = p++;
        std::uint32_t hash;
        const bool known = nameHashes.Find(nameFrom, nameTo, end, hash);
        // Kept as they come, as the scanner keeps them. The value's text is
        // taken right after the construction, where the compiler still
        // knows the fields it wrote and tests none of them again.
        MAttribute* attribute = new (attributeSlots.Take()) MAttribute;
        MStringT<24>& text = attribute->value.MakeText();
        list.Append(attribute);
        attribute->name.FillInPlace(NameFill{nameFrom, nameTo, end}, known ? &hash : nullptr);
        if (!FillRun<Run::Value>(text, valueFrom, valueTo, end))
            return false;
        return Charge(static_cast<long long>(sizeof(MAttribute)) +
                      2ll * (attribute->name.GetString().GetLength() + text.GetLength()));
    }

    // How ShortAttribute ends.
    enum class Quick
    {
        Read,
        Failed,  // the document is not the reader's (or the tree is over its bound)
        Declined // nothing read: the general way reads the attribute
    };

    // p at the first byte of an attribute's name (a word byte): an
    // attribute with a plain name of at most 14 bytes right before "=\"",
    // the usual one, is read from two loads of the next 32 bytes, with the
    // same tree and the same outcome as the general way. A value of at most
    // sixteen bytes copied as they stand within those 32 bytes is copied
    // from the same loads; any other value is decoded as the general way
    // decodes it. Any other name, and any place less than 32 bytes before
    // the end, is declined with nothing read or made.
    [[gnu::always_inline]] Quick ShortAttribute(MAttributeList& list)
    {
#if defined(__SSE2__)
        if (end - p < 32)
            return Quick::Declined;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The name ends at the first byte that is no word byte; it must be
        // plain (no byte of a multi-byte character) and "?" is left to
        // the general way, which declines it.
        const unsigned stop = static_cast<unsigned>(StopBytes(first));
        const int length = __builtin_ctz(stop | 0x10000u);
        if (length > 14 || p[length] != '=' || p[length + 1] != '"' || (length == 1 && p[0] == '?') ||
            (static_cast<unsigned>(_mm_movemask_epi8(first)) & ((1u << length) - 1u)) != 0)
            return Quick::Declined;
        // The value runs from after the quote to the next one.
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i quote = _mm_set1_epi8('"');
        const std::uint32_t quotes =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, quote))) |
            (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, quote))) << 16);
        const int valueAt = length + 2;
        const std::uint32_t closing = quotes & (~0u << valueAt);
        const int valueEnd = __builtin_ctz(closing | 0x80000000u);
        const int valueLength = valueEnd - valueAt;
        // valueAt is at most 16, so these sixteen bytes are in the 32.
        const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + valueAt));
        if (closing == 0 || valueLength > 16 || (SpecialBytes<Run::Value>(value) & ((1 << valueLength) - 1)) != 0)
            return DecodedAttribute(list, first, length, closing != 0 ? p + valueEnd : nullptr);
        MStringT<24>& text = AppendShortNamed(list, first, length);
        FillShortRun(text, value, valueLength);
        p += valueEnd + 1;
        return Charge(static_cast<long long>(sizeof(MAttribute)) + 2ll * (length + valueLength)) ? Quick::Read
                                                                                                 : Quick::Failed;
#else
        (void)list;
        return Quick::Declined;
#endif
    }

#if defined(__SSE2__)
    // A new attribute at the end of list, named by the plain name of length
    // bytes at p (first holds them); its value's text, empty, to fill.
    [[gnu::always_inline]] MStringT<24>& AppendShortNamed(MAttributeList& list, __m128i first, int length)
    {
        const std::uint32_t hash = nameHashes.FindPlain(first, length, p);
        MAttribute* attribute = new (attributeSlots.Take()) MAttribute;
        MStringT<24>& text = attribute->value.MakeText();
        list.Append(attribute);
        attribute->name.FillInPlace(ShortNameFill{first, length}, &hash);
        return text;
    }

    // ShortAttribute's way for a value that is not copied as it stands
    // (longer than sixteen bytes, or holding a reference or a line end):
    // the plain name of length bytes (first holds them) is taken as there,
    // and the value, up to the quote at valueTo (null when it lies past the
    // 32 bytes looked at), is decoded as the general way decodes it. Kept
    // out of the usual attribute's way, whose code it would crowd.
    [[gnu::noinline]] Quick DecodedAttribute(MAttributeList& list, __m128i first, int length, const Byte* valueTo)
    {
        const Byte* const valueFrom = p + length + 2;
        if (valueTo == nullptr)
        {
            valueTo = FindByte(p + 32, end, '"');
            if (valueTo == nullptr)
                return Quick::Failed;
        }
        MStringT<24>& text = AppendShortNamed(list, first, length);
        p = valueTo + 1;
        if (!FillRun<Run::Value>(text, valueFrom, valueTo, end))
            return Quick::Failed;
        return Charge(static_cast<long long>(sizeof(MAttribute)) + 2ll * (length + text.GetLength())) ? Quick::Read
                                                                                                      : Quick::Failed;
    }
#endif

#if defined(__SSE2__)
    // Writes a short plain name (the first count bytes of run) in place.
    struct ShortNameFill
    {
        __m128i run;
        int count;
        [[gnu::always_inline]] bool operator()(MStringT<24>& text) const
        {
            FillShortRun(text, run, count);
            return true;
        }
    };
#endif

    // p at the first byte of the name.
    [[gnu::always_inline]] bool StartTag(bool& done)
    {
        const Byte* const from = p;
#if defined(__SSE2__)
        // A plain name that ends within sixteen bytes is copied from the
        // load that finds its end.
        __m128i nameBytes = _mm_setzero_si128();
        bool plainName = false;
        if (end - from >= 16)
        {
            nameBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const unsigned stop = static_cast<unsigned>(StopBytes(nameBytes));
            if (stop != 0)
            {
                const int length = __builtin_ctz(stop);
                p = from + length;
                plainName = (static_cast<unsigned>(_mm_movemask_epi8(nameBytes)) & ((1u << length) - 1u)) == 0;
            }
            else
                p = WordEnd(from + 16, end);
        }
        else
#endif
            p = WordEnd(from, end);
        const Byte* const to = p;
        if (*from == '?')
            return Instruction();
        if (depth + 1 > MXmlItem::MaxDepth)
            return false;
        // The element is made and linked first and its attributes go
        // straight into it; a tag that turns out to be one for the scanner
        // leaves it in the tree, which is cleared then.
        MXmlItem* item;
        if (current == nullptr)
        {
            item = &root;
            root.ForgetParentIndex();
            root.name.InitializeEmptyString();
        }
        else
        {
            item = new (itemSlots.Take()) MXmlItem();
            // Linked as LinkChild links, without a call: the elements read
            // here have no index of their children yet.
            item->parent = current;
            current->children.Add(item);
        }
#if defined(__SSE2__)
        if (plainName)
            FillShortRun(item->name, nameBytes, static_cast<int>(to - from));
        else
#endif
            FillRun<Run::Name>(item->name, from, to, end);
        if (!Charge(static_cast<long long>(sizeof(MXmlItem)) + 2ll * item->name.GetLength()))
            return false;
        bool selfClosed = false;
        for (;;)
        {
            SkipBlanks();
            if (p == end)
                return false;
            const Byte c = *p;
            if (c == '>')
            {
                ++p;
                break;
            }
            if (c == '/')
            {
                ++p;
                SkipBlanks();
                if (p == end || *p != '>')
                    return false;
                ++p;
                selfClosed = true;
                break;
            }
            if (!IsWordByte(c))
                return false;
            const Quick quick = ShortAttribute(item->attributes);
            if (quick == Quick::Read)
                continue;
            if (quick == Quick::Failed)
                return false;
            const auto [nameFrom, nameTo] = Word();
            // "?" ends a processing instruction; in an element the scanner
            // reads it its own way.
            if ((nameTo - nameFrom == 1 && *nameFrom == '?') || !Attribute(item->attributes, nameFrom, nameTo))
                return false;
        }
        current = item;
        opened[depth++] = Open{from, static_cast<std::size_t>(to - from)};
        if (selfClosed)
            Close(done);
        return true;
    }

    // A processing instruction, after its name: attributes up to "?>".
    bool Instruction()
    {
        for (;;)
        {
            SkipBlanks();
            if (p == end)
                return false;
            const Byte c = *p;
            if (c == '>')
            {
                ++p;
                break;
            }
            if (!IsWordByte(c))
                return false;
            const auto [nameFrom, nameTo] = Word();
            if (nameTo - nameFrom == 1 && *nameFrom == '?')
            {
                SkipBlanks();
                if (p == end || *p != '>')
                    return false;
                ++p;
                break;
            }
            if (!Attribute(attributes, nameFrom, nameTo))
                return false;
        }
        // Only a declaration of UTF-8 (or of none) keeps the bytes read as
        // they are.
        MStringAndHashT<24> encoding("encoding");
        bool same = true;
        for (MAttribute* a = attributes.GetFirst(); a; a = a->GetNext())
            if (a->Matches(encoding))
            {
                // Other names (and unknown ones, which the scanner reports)
                // are the scanner's.
                same = NamesUTF8(a->GetValue().GetString());
                break;
            }
        attributes.Clear(0);
        return same;
    }

    MXmlItem& root;
    const Byte* const begin;
    const Byte* p;
    const Byte* const end;
    const long long treeLimit;
    MXmlItem* current = nullptr;
    long long used = 0;
    int depth = 0;
    MXmlSlotReserve<MXmlItem> itemSlots;
    MXmlSlotReserve<MAttribute> attributeSlots;
    MXmlNameHashes nameHashes;
    // The attributes of a processing instruction.
    MAttributeList attributes;
    Open opened[MXmlItem::MaxDepth];
};

bool ReadXmlInMemory(MXmlItem& root, const unsigned char* data, std::size_t size, std::size_t& consumed)
{
    const MStringT<60> name = root.GetName();
    MXmlMemoryReader reader(root, data, size);
    if (reader.Read(consumed))
        return true;
    root.Clear();
    root.SetName(name);
    return false;
}

} // namespace MLibraryInternals
