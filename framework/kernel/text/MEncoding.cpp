#include "text/MEncoding.h"

#include "runtime/MException.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"

#include <climits>
#include <cstring>
#include <mutex>

namespace
{

// Guards the one-time building of reverse maps and of the name registry.
std::mutex& EncodingLock()
{
    static std::mutex lock;
    return lock;
}

template <class Unit>
uint16_t WidenUnit(Unit u)
{
    if constexpr (sizeof(Unit) == 1)
        return uint16_t(int16_t(int8_t(u)));
    else
        return uint16_t(u);
}

// Appends the UTF-8 form of one code point. The code points just below the
// top of the last plane (U+10FF01 to U+10FFFF) are written as their low byte:
// existing documents carry such bytes and must read back the same.
inline uint8_t* PutCodePoint(uint8_t* out, uint32_t cp)
{
    if (cp < 0x80)
    {
        *out++ = uint8_t(cp);
    }
    else if (cp < 0x800)
    {
        *out++ = uint8_t(0xC0 | (cp >> 6));
        *out++ = uint8_t(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        *out++ = uint8_t(0xE0 | (cp >> 12));
        *out++ = uint8_t(0x80 | ((cp >> 6) & 0x3F));
        *out++ = uint8_t(0x80 | (cp & 0x3F));
    }
    else if (cp > 0x10FF00 && cp <= 0x10FFFF)
    {
        *out++ = uint8_t(cp & 0xFF);
    }
    else
    {
        *out++ = uint8_t(0xF0 | ((cp >> 18) & 0x07));
        *out++ = uint8_t(0x80 | ((cp >> 12) & 0x3F));
        *out++ = uint8_t(0x80 | ((cp >> 6) & 0x3F));
        *out++ = uint8_t(0x80 | (cp & 0x3F));
    }
    return out;
}

template <class Unit>
int64_t EncodeUTF8Units(const Unit* units, int64_t count, uint8_t* bytes)
{
    uint8_t* out = bytes;
    int64_t i = 0;
    while (i < count)
    {
        uint32_t u = WidenUnit(units[i]);
        if (u >= 0xD800 && u <= 0xDBFF)
        {
            // A high surrogate needs a low one next; otherwise both go.
            if (i + 1 < count)
            {
                uint32_t low = WidenUnit(units[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF)
                    out = PutCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            }
            i += 2;
            continue;
        }
        ++i;
        if (u >= 0xDC00 && u <= 0xDFFF)
            continue; // lone low surrogate
        out = PutCodePoint(out, u);
    }
    return out - bytes;
}

// Name equality of the registry: case of A to Z and diacritics ignored.
int CompareNames(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount);
}

} // namespace

// ---------------------------------------------------------------------------
// Reverse maps

void MEncoding::ReverseMap::Build(const char16_t (&table)[128])
{
    if (IsBuilt())
        return;
    // Count per bucket, then place the items by a stable insertion that keeps
    // every bucket sorted by unit (equal units keep byte order).
    int counts[32] = {};
    for (int k = 0; k < 128; ++k)
        ++counts[table[k] & 31];
    int start = 0;
    for (int b = 0; b < 32; ++b)
    {
        bucketStart[b] = uint8_t(start);
        start += counts[b];
    }
    bucketStart[32] = uint8_t(start);
    int fill[32];
    for (int b = 0; b < 32; ++b)
        fill[b] = bucketStart[b];
    for (int k = 0; k < 128; ++k)
    {
        char16_t unit = table[k];
        int b = unit & 31;
        int pos = fill[b]++;
        while (pos > bucketStart[b] && units[pos - 1] > unit)
        {
            units[pos] = units[pos - 1];
            bytes[pos] = bytes[pos - 1];
            --pos;
        }
        units[pos] = unit;
        bytes[pos] = uint8_t(0x80 + k);
    }
    built.store(true, std::memory_order_release);
}

int MEncoding::ReverseMap::Find(char16_t unit) const
{
    int b = unit & 31;
    int lo = bucketStart[b];
    int hi = bucketStart[b + 1];
    // Lower bound: with several equal units (U+FFFD) the lowest byte wins.
    while (lo < hi)
    {
        int mid = (lo + hi) / 2;
        if (units[mid] < unit)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < bucketStart[b + 1] && units[lo] == unit)
        return bytes[lo];
    return -1;
}

void MEncoding::ReverseMap::Release()
{
    built.store(false, std::memory_order_release);
    for (auto& s : bucketStart)
        s = 0;
}

void MEncoding::InitializeReverseMap(EncodingTable& record)
{
    if (record.reverseMap.IsBuilt())
        return;
    std::lock_guard<std::mutex> guard(EncodingLock());
    record.reverseMap.Build(record.table);
}

// ---------------------------------------------------------------------------
// Byte-level conversions

int MEncoding::UTF8Decoder::Put(uint8_t byte, char16_t out[2])
{
    if (expected > 0)
    {
        if ((byte & 0xC0) != 0x80)
        {
            // The sequence is broken; the byte that broke it goes with it.
            expected = 0;
            out[0] = 0x0001;
            return 1;
        }
        value = (value << 6) | (byte & 0x3F);
        if (--expected > 0)
            return 0;
    }
    else
    {
        if (byte == 0)
            return -1;
        if (byte < 0x80)
        {
            out[0] = byte;
            return 1;
        }
        if ((byte & 0xE0) == 0xC0)
        {
            expected = 1;
            minimum = 0x80;
            value = byte & 0x1F;
        }
        else if ((byte & 0xF0) == 0xE0)
        {
            expected = 2;
            minimum = 0x800;
            value = byte & 0x0F;
        }
        else if ((byte & 0xF8) == 0xF0)
        {
            expected = 3;
            minimum = 0x10000;
            value = byte & 0x07;
        }
        // Continuation bytes and 11111xxx outside a sequence are skipped.
        return 0;
    }
    // A complete character. An overlong form is invalid and gives the
    // replacement of a broken sequence: read at its value, C0 80 would be a
    // U+0000 that cuts the text wherever it is stored zero-terminated.
    // Encoded surrogates pass at their value; a byte-order mark is dropped
    // wherever it stands.
    if (value < minimum)
    {
        out[0] = 0x0001;
        return 1;
    }
    if (value < 0x10000)
    {
        if (value == 0xFEFF)
            return 0;
        out[0] = char16_t(value);
        return 1;
    }
    out[0] = char16_t(0xD800 + ((value - 0x10000) >> 10));
    out[1] = char16_t(0xDC00 + (value & 0x3FF));
    return 2;
}

int64_t MEncoding::DecodeUTF8(const uint8_t* bytes, int64_t count, char16_t* units)
{
    UTF8Decoder decoder;
    int64_t n = 0;
    for (int64_t i = 0; i < count; ++i)
    {
        int got = decoder.Put(bytes[i], units + n);
        if (got < 0)
            break;
        n += got;
    }
    // A sequence still open at the end of the data is dropped.
    return n;
}

int64_t MEncoding::EncodeUTF8(const char16_t* units, int64_t count, uint8_t* bytes)
{
    return EncodeUTF8Units(units, count, bytes);
}

int64_t MEncoding::EncodeUTF8(const char* text, int64_t count, uint8_t* bytes)
{
    return EncodeUTF8Units(text, count, bytes);
}

int64_t MEncoding::DecodeASCII(const uint8_t* bytes, int64_t count, char16_t* units)
{
    int64_t n = 0;
    for (; n < count && bytes[n] != 0; ++n)
        units[n] = WidenUnit(char(bytes[n]));
    return n;
}

int64_t MEncoding::DecodeUTF16(const uint8_t* bytes, int64_t count, char16_t* units)
{
    int64_t total = count / 2;
    int64_t n = 0;
    for (; n < total; ++n)
    {
        char16_t u = char16_t(bytes[2 * n] | (bytes[2 * n + 1] << 8));
        if (u == 0)
            break;
        units[n] = u;
    }
    return n;
}

int64_t MEncoding::DecodeTable(EncodingTable const& record, const uint8_t* bytes, int64_t count, char16_t* units)
{
    int64_t n = 0;
    for (; n < count && bytes[n] != 0; ++n)
        units[n] = TableUnit(record, bytes[n]);
    return n;
}

int64_t MEncoding::EncodeTable(EncodingTable& record, const char16_t* units, int64_t count, uint8_t* bytes)
{
    InitializeReverseMap(record);
    int64_t n = 0;
    for (int64_t i = 0; i < count; ++i)
    {
        char16_t u = units[i];
        if (u < 0x80)
        {
            bytes[n++] = uint8_t(u);
            continue;
        }
        int b = record.reverseMap.Find(u);
        if (b >= 0)
            bytes[n++] = uint8_t(b);
    }
    return n;
}

// ---------------------------------------------------------------------------
// Codec objects and the name registry

MEncoding::ASCIICodec MEncoding::ASCIICodec::Instance;
MEncoding::UTF8Codec MEncoding::UTF8Codec::Instance;
MEncoding::UTF16Codec MEncoding::UTF16Codec::Instance;
MEncoding::TableCodec MEncoding::TableCodecs[MEncoding::TableCount];

namespace
{

constexpr int MaxNames = MEncoding::TableCount * 6;

// Encoding names to table codecs: 32 buckets by the one-at-a-time text hash,
// each a run of entries sorted by the case- and diacritics-insensitive order
// and searched by bisection.
struct NameRegistry
{
    struct Entry
    {
        const char* name;
        MEncoding::TableCodec* codec;
    };
    std::atomic<bool> registered{false};
    int bucketStart[33] = {};
    Entry entries[MaxNames] = {};
};

NameRegistry CodecRegistry;

uint32_t NameHash(MStringT<60> const& text)
{
    return MTextHash(text);
}

void RegisterNames()
{
    std::lock_guard<std::mutex> guard(EncodingLock());
    if (CodecRegistry.registered.load(std::memory_order_relaxed))
        return;
    NameRegistry::Entry byBucket[32][MaxNames];
    int counts[32] = {};
    for (int i = 0; i < MEncoding::TableCount; ++i)
    {
        MEncoding::TableCodecs[i].record = &MEncoding::EncodingTables[i];
        for (const char* name : MEncoding::EncodingTables[i].names)
        {
            if (!name)
                break;
            int b = int(NameHash(MStringT<60>(name)) & 31);
            // Sorted insertion; an equal name already present keeps its place.
            int pos = counts[b];
            bool duplicate = false;
            while (pos > 0)
            {
                int c = CompareNames(MStringT<60>(byBucket[b][pos - 1].name), MStringT<60>(name));
                if (c == 0)
                    duplicate = true;
                if (c <= 0)
                    break;
                --pos;
            }
            if (duplicate)
                continue;
            for (int k = counts[b]; k > pos; --k)
                byBucket[b][k] = byBucket[b][k - 1];
            byBucket[b][pos] = {name, &MEncoding::TableCodecs[i]};
            ++counts[b];
        }
    }
    int at = 0;
    for (int b = 0; b < 32; ++b)
    {
        CodecRegistry.bucketStart[b] = at;
        for (int k = 0; k < counts[b]; ++k)
            CodecRegistry.entries[at++] = byBucket[b][k];
    }
    CodecRegistry.bucketStart[32] = at;
    CodecRegistry.registered.store(true, std::memory_order_release);
}

MEncoding::TableCodec* FindName(MStringT<60> const& name)
{
    int b = int(NameHash(name) & 31);
    int lo = CodecRegistry.bucketStart[b];
    int hi = CodecRegistry.bucketStart[b + 1];
    while (lo < hi)
    {
        int mid = (lo + hi) / 2;
        int c = CompareNames(MStringT<60>(CodecRegistry.entries[mid].name), name);
        if (c == 0)
            return CodecRegistry.entries[mid].codec;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

// Texts built from units: room is made once for the worst case, the units are
// written in place and the length set at the end.
template <class Fill>
MStringT<60> BuildText(long long capacity, Fill fill)
{
    MStringT<60> text;
    if (capacity <= 0)
        return text;
    // A text holds at most INT_MAX - 1 units; longer input is cut there.
    if (capacity > INT_MAX - 1)
        capacity = INT_MAX - 1;
    text.PrepareToModifyAndResize(int(capacity));
    auto* units = reinterpret_cast<char16_t*>(text.GetBuffer());
    text.SetLength(int(fill(units, capacity)));
    return text;
}

template <class Fill>
MBuffer BuildBytes(long long capacity, Fill fill)
{
    MBuffer bytes;
    if (capacity <= 0)
        return bytes;
    bytes.Allocate(capacity);
    long long n = fill(bytes.GetData());
    if (n != capacity)
        bytes.Allocate(n);
    return bytes;
}

} // namespace

MEncoding::Codec* MEncoding::GetCodec(MStringT<60> const& name)
{
    if (name.IsEmpty())
        return &ASCIICodec::Instance;
    if (CompareNames(name, "utf8") == 0 || CompareNames(name, "utf-8") == 0)
        return &UTF8Codec::Instance;
    if (CompareNames(name, "utf16") == 0 || CompareNames(name, "utf-16") == 0)
        return &UTF16Codec::Instance;
    if (!CodecRegistry.registered.load(std::memory_order_acquire))
        RegisterNames();
    if (TableCodec* codec = FindName(name))
        return codec;
    throw MException(MStringFormatter("No codec found for encoding {0}.").arg(name));
}

void MEncoding::Clear()
{
    std::lock_guard<std::mutex> guard(EncodingLock());
    CodecRegistry.registered.store(false, std::memory_order_release);
    for (auto& s : CodecRegistry.bucketStart)
        s = 0;
    for (auto& record : EncodingTables)
        record.reverseMap.Release();
}

// ---------------------------------------------------------------------------
// ASCII

MStringT<60> MEncoding::ASCIICodec::GetName() const
{
    return "ascii";
}

MStringT<60> MEncoding::ASCIICodec::Decode(MBuffer const& bytes) const
{
    return BuildText(bytes.GetSize(),
                     [&](char16_t* units, long long cap) { return DecodeASCII(bytes.GetData(), cap, units); });
}

MBuffer MEncoding::ASCIICodec::Encode(MStringT<60> const& text, char zeroTerminate) const
{
    long long size = text.GetLength() + (zeroTerminate ? 1 : 0);
    MBuffer bytes;
    if (size == 0)
        return bytes;
    // GetASCII writes length + 1 bytes at most.
    bytes.Allocate(text.GetLength() + 1);
    text.GetASCII(reinterpret_cast<char*>(bytes.GetData()), zeroTerminate);
    bytes.Allocate(size);
    return bytes;
}

// ---------------------------------------------------------------------------
// UTF-8

MStringT<60> MEncoding::UTF8Codec::GetName() const
{
    return "utf8";
}

MStringT<60> MEncoding::UTF8Codec::DecodeText(void const* bytes, long long count)
{
    return BuildText(count, [&](char16_t* units, long long cap)
                     { return DecodeUTF8(static_cast<const uint8_t*>(bytes), cap, units); });
}

MBuffer MEncoding::UTF8Codec::EncodeText(MStringT<60> const& text, char zeroTerminate)
{
    long long n = text.GetLength();
    return BuildBytes(3 * n + 1,
                      [&](uint8_t* bytes)
                      {
                          long long k = text.GetUnits()
                                            ? EncodeUTF8(reinterpret_cast<const char16_t*>(text.GetUnits()), n, bytes)
                                            : EncodeUTF8(text.GetLiteralText(), n, bytes);
                          if (zeroTerminate)
                              bytes[k++] = 0;
                          return k;
                      });
}

MStringT<60> MEncoding::UTF8Codec::Decode(MBuffer const& bytes) const
{
    return DecodeText(bytes);
}

MBuffer MEncoding::UTF8Codec::Encode(MStringT<60> const& text, char zeroTerminate) const
{
    return EncodeText(text, zeroTerminate);
}

// ---------------------------------------------------------------------------
// UTF-16

MStringT<60> MEncoding::UTF16Codec::GetName() const
{
    return "utf16";
}

MStringT<60> MEncoding::UTF16Codec::Decode(MBuffer const& bytes) const
{
    return BuildText(bytes.GetSize() / 2,
                     [&](char16_t* units, long long cap) { return DecodeUTF16(bytes.GetData(), 2 * cap, units); });
}

MBuffer MEncoding::UTF16Codec::Encode(MStringT<60> const& text, char zeroTerminate) const
{
    long long n = text.GetLength();
    return BuildBytes(2 * (n + (zeroTerminate ? 1 : 0)),
                      [&](uint8_t* bytes)
                      {
                          long long k = 0;
                          for (int i = 0; i < n; ++i)
                          {
                              char16_t u = text[i];
                              bytes[k++] = uint8_t(u & 0xFF);
                              bytes[k++] = uint8_t(u >> 8);
                          }
                          if (zeroTerminate)
                          {
                              bytes[k++] = 0;
                              bytes[k++] = 0;
                          }
                          return k;
                      });
}

// ---------------------------------------------------------------------------
// Table codecs

MStringT<60> MEncoding::TableCodec::GetName() const
{
    return record ? record->names[0] : "";
}

void MEncoding::TableCodec::InitializeTable() const
{
    if (record)
        InitializeReverseMap(*record);
}

MStringT<60> MEncoding::TableCodec::Decode(MBuffer const& bytes) const
{
    return BuildText(bytes.GetSize(),
                     [&](char16_t* units, long long cap) { return DecodeTable(*record, bytes.GetData(), cap, units); });
}

MBuffer MEncoding::TableCodec::Encode(MStringT<60> const& text, char zeroTerminate) const
{
    InitializeTable();
    long long n = text.GetLength();
    return BuildBytes(n + (zeroTerminate ? 1 : 0),
                      [&](uint8_t* bytes)
                      {
                          long long k = 0;
                          MEncoding::ForEachBlock(text, [&](const char16_t* units, int count)
                                                  { k += EncodeTable(*record, units, count, bytes + k); });
                          if (zeroTerminate)
                              bytes[k++] = 0;
                          return k;
                      });
}
