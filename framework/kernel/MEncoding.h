#pragma once

#include <atomic>
#include <cstdint>

// Text encodings: conversions between 16-bit text units and the bytes of a
// named encoding (ASCII, UTF-8, UTF-16 little-endian and 28 eight-bit code
// pages).
//
// The byte-level conversions below work on caller-owned spans and never read
// or write outside them; they hold no state and may run on any thread.
class MEncoding
{
public:
    // The number of 8-bit code pages served by table codecs.
    static constexpr int TableCount = 28;

    // Reverse lookup of one code page: from a unit to the byte of the upper
    // half that stands for it. 32 buckets keyed by the unit's low five bits,
    // each a run of (unit, byte) items sorted by unit; built at most once per
    // registration (under a lock, published with release order) and read
    // without locking afterwards.
    class ReverseMap
    {
    public:
        constexpr ReverseMap() {}

        bool IsBuilt() const { return built.load(std::memory_order_acquire); }
        // Builds the map from a code page's upper half unless it is built.
        void Build(const char16_t (&table)[128]);
        // The byte for unit, or -1 when the code page has none. Only on a
        // built map.
        int Find(char16_t unit) const;
        // Back to empty; only while no other thread uses the map.
        void Release();

    private:
        std::atomic<bool> built{false};
        uint8_t bucketStart[33]{};
        char16_t units[128]{};
        uint8_t bytes[128]{};
    };

    // One code page: its accepted names (the first is the one its codec
    // reports; the list ends at the first null), the characters of the bytes
    // 0x80 to 0xFF (U+FFFD where undefined) and the reverse map.
    struct EncodingTable
    {
        const char* names[7];
        char16_t table[128];
        ReverseMap reverseMap;
    };

    // The records, made by tools/gen_codepages.py (MCodePages.cpp).
    static EncodingTable EncodingTables[TableCount];

    // Incremental UTF-8 decoder: the state of one character in progress.
    struct UTF8Decoder
    {
        int expected = 0;
        uint32_t value = 0;

        // Feeds one byte. Returns how many units were stored in out (0, 1 or
        // 2), or -1 when the byte is a zero at the start of a character, which
        // ends the text. A broken sequence gives U+0001 and consumes the byte
        // that broke it; stray bytes and U+FEFF give nothing.
        int Put(uint8_t byte, char16_t out[2]);
    };

    // Byte-level conversions. Decoders stop at the first zero byte (zero unit
    // for UTF-16) and return the number of units written; the unit array must
    // hold at least `count` units (count / 2 for UTF-16). Encoders return the
    // number of bytes written; the byte array must hold 3 × count bytes for
    // UTF-8, count bytes for ASCII and table codecs.
    static int64_t DecodeUTF8(const uint8_t* bytes, int64_t count, char16_t* units);
    static int64_t EncodeUTF8(const char16_t* units, int64_t count, uint8_t* bytes);
    // The same over 8-bit literal text, each byte taken as a signed value.
    static int64_t EncodeUTF8(const char* text, int64_t count, uint8_t* bytes);
    static int64_t DecodeASCII(const uint8_t* bytes, int64_t count, char16_t* units);
    static int64_t DecodeUTF16(const uint8_t* bytes, int64_t count, char16_t* units);
    static int64_t DecodeTable(EncodingTable const& record, const uint8_t* bytes, int64_t count, char16_t* units);
    static int64_t EncodeTable(EncodingTable& record, const char16_t* units, int64_t count, uint8_t* bytes);

    // Decodes one byte of a table code page (bytes below 0x80 stand for
    // themselves).
    static char16_t TableUnit(EncodingTable const& record, uint8_t byte)
    {
        return byte < 0x80 ? byte : record.table[byte - 0x80];
    }
    // Builds the record's reverse map if it is still empty (thread-safe).
    static void InitializeReverseMap(EncodingTable& record);
};
