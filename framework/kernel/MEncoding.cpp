#include "MEncoding.h"

#include <mutex>

namespace {

// Guards the one-time building of reverse maps and of the name registry.
std::mutex& EncodingLock()
{
    static std::mutex lock;
    return lock;
}

template <class Unit> uint16_t WidenUnit(Unit u)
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
    if (cp < 0x80) {
        *out++ = uint8_t(cp);
    } else if (cp < 0x800) {
        *out++ = uint8_t(0xC0 | (cp >> 6));
        *out++ = uint8_t(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = uint8_t(0xE0 | (cp >> 12));
        *out++ = uint8_t(0x80 | ((cp >> 6) & 0x3F));
        *out++ = uint8_t(0x80 | (cp & 0x3F));
    } else if (cp > 0x10FF00 && cp <= 0x10FFFF) {
        *out++ = uint8_t(cp & 0xFF);
    } else {
        *out++ = uint8_t(0xF0 | ((cp >> 18) & 0x07));
        *out++ = uint8_t(0x80 | ((cp >> 12) & 0x3F));
        *out++ = uint8_t(0x80 | ((cp >> 6) & 0x3F));
        *out++ = uint8_t(0x80 | (cp & 0x3F));
    }
    return out;
}

template <class Unit> int64_t EncodeUTF8Units(const Unit* units, int64_t count, uint8_t* bytes)
{
    uint8_t* out = bytes;
    int64_t i = 0;
    while (i < count) {
        uint32_t u = WidenUnit(units[i]);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a low one next; otherwise both go.
            if (i + 1 < count) {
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
    for (int b = 0; b < 32; ++b) {
        bucketStart[b] = uint8_t(start);
        start += counts[b];
    }
    bucketStart[32] = uint8_t(start);
    int fill[32];
    for (int b = 0; b < 32; ++b)
        fill[b] = bucketStart[b];
    for (int k = 0; k < 128; ++k) {
        char16_t unit = table[k];
        int b = unit & 31;
        int pos = fill[b]++;
        while (pos > bucketStart[b] && units[pos - 1] > unit) {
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
    while (lo < hi) {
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
    if (expected > 0) {
        if ((byte & 0xC0) != 0x80) {
            // The sequence is broken; the byte that broke it goes with it.
            expected = 0;
            out[0] = 0x0001;
            return 1;
        }
        value = (value << 6) | (byte & 0x3F);
        if (--expected > 0)
            return 0;
    } else {
        if (byte == 0)
            return -1;
        if (byte < 0x80) {
            out[0] = byte;
            return 1;
        }
        if ((byte & 0xE0) == 0xC0) {
            expected = 1;
            value = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            expected = 2;
            value = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            expected = 3;
            value = byte & 0x07;
        }
        // Continuation bytes and 11111xxx outside a sequence are skipped.
        return 0;
    }
    // A complete character. Overlong forms and encoded surrogates pass at
    // their value; a byte-order mark is dropped wherever it stands.
    if (value < 0x10000) {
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
    for (int64_t i = 0; i < count; ++i) {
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
    for (; n < total; ++n) {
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
    for (int64_t i = 0; i < count; ++i) {
        char16_t u = units[i];
        if (u < 0x80) {
            bytes[n++] = uint8_t(u);
            continue;
        }
        int b = record.reverseMap.Find(u);
        if (b >= 0)
            bytes[n++] = uint8_t(b);
    }
    return n;
}
