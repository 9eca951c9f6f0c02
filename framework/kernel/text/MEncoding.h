#pragma once

#include "data/MBuffer.h"
#include "text/MString.h"

#include <atomic>
#include <cstdint>

// Text encodings: codecs that turn text into the bytes of a named encoding
// and back (ASCII, UTF-8, UTF-16 little-endian with a byte-order header, and
// 28 eight-bit code pages), whole buffers at once or unit by unit. Reading and
// writing them on streams (byte-order headers, lines) is MEncodingStream's.
//
// The codec objects are process-wide singletons without per-call state: any
// thread may use them with its own texts and buffers. The
// name registry and the reverse maps of the code pages are built once, under
// a lock, on first use. The byte-level conversions work on caller-owned spans
// and never read or write outside them.
class MEncoding
{
public:
    class Codec;
    class ASCIICodec;
    class UTF8Codec;
    class UTF16Codec;
    class TableCodec;

    // The codec for an encoding name: the empty name gives ASCII, "utf8" and
    // "utf-8" UTF-8, "utf16" and "utf-16" UTF-16, any name of a code page its
    // table codec (names compare case- and diacritics-insensitively). Throws
    // "No codec found for encoding {0}." for any other name. The pointer is
    // never null and lives as long as the process.
    static Codec* GetCodec(MStringT<60> const& name);
    // Releases the name registry and every reverse map; only at teardown,
    // while no other thread uses codecs.
    static void Clear();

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

    // The interface of every codec. No destructor in the interface: codecs
    // are never deleted through it.
    class Codec
    {
    public:
        // "ascii", "utf8", "utf16", or a code page's first name.
        virtual MStringT<60> GetName() const = 0;
        // The text of the bytes, up to the first zero byte (zero unit for
        // UTF-16). Malformed input never fails.
        virtual MStringT<60> Decode(MBuffer const& bytes) const = 0;
        // The bytes of the text, with a zero byte (zero unit for UTF-16) when
        // zeroTerminate is nonzero. Units without a form are left out.
        virtual MBuffer Encode(MStringT<60> const& text, char zeroTerminate) const = 0;

    protected:
        constexpr Codec() = default;
        ~Codec() = default;
    };

    // Incremental UTF-8 decoder: the state of one character in progress.
    struct UTF8Decoder
    {
        int expected = 0;
        uint32_t value = 0;
        // The least value of the sequence's length; below it the form is
        // overlong.
        uint32_t minimum = 0;

        // Feeds one byte. Returns how many units were stored in out (0, 1 or
        // 2), or -1 when the byte is a zero at the start of a character, which
        // ends the text. A broken sequence gives U+0001 and consumes the byte
        // that broke it, an overlong form gives U+0001; stray bytes and U+FEFF
        // give nothing.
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
    // Decodes one ASCII byte: bytes from 0x80 give 0xFF00 + byte (the byte
    // taken as a signed value).
    static char16_t ASCIIUnit(uint8_t byte) { return char16_t(uint16_t(int16_t(int8_t(byte)))); }

    // Hands the units of a text to sink(units, count) in blocks, so that no
    // copy of the whole text is made: a text's own units at once, a literal's
    // bytes widened as ASCIIUnit in blocks of 256.
    template <class Sink>
    static void ForEachBlock(MStringT<60> const& text, Sink sink)
    {
        int n = text.GetLength();
        if (const MChar* units = text.GetUnits())
        {
            sink(reinterpret_cast<const char16_t*>(units), n);
            return;
        }
        const char* bytes = text.GetLiteralText();
        char16_t block[256];
        for (int i = 0; i < n;)
        {
            int k = n - i < 256 ? n - i : 256;
            for (int j = 0; j < k; ++j)
                block[j] = ASCIIUnit(uint8_t(bytes[i + j]));
            sink(block, k);
            i += k;
        }
    }

    // Builds the record's reverse map if it is still empty (thread-safe).
    static void InitializeReverseMap(EncodingTable& record);

    // The 28 table codecs; codec i serves record i once the names are
    // registered.
    static TableCodec TableCodecs[TableCount];
};

// Bytes below 0x80 are characters; bytes from 0x80 decode to 0xFF00 + byte.
class MEncoding::ASCIICodec final : public MEncoding::Codec
{
public:
    MStringT<60> GetName() const override;
    MStringT<60> Decode(MBuffer const& bytes) const override;
    MBuffer Encode(MStringT<60> const& text, char zeroTerminate) const override;

    static ASCIICodec Instance;
};

// UTF-8 without a header. Decoding gives U+0001 for a broken sequence and
// drops stray bytes, unfinished sequences and U+FEFF; encoding drops unpaired
// surrogates. The static forms serve every UTF-8 conversion of the framework
// without a codec object.
class MEncoding::UTF8Codec final : public MEncoding::Codec
{
public:
    MStringT<60> GetName() const override;
    MStringT<60> Decode(MBuffer const& bytes) const override;
    MBuffer Encode(MStringT<60> const& text, char zeroTerminate) const override;

    static MStringT<60> DecodeText(void const* bytes, long long count);
    static MStringT<60> DecodeText(MBuffer const& bytes) { return DecodeText(bytes.GetData(), bytes.GetSize()); }
    static MBuffer EncodeText(MStringT<60> const& text, char zeroTerminate);

    static UTF8Codec Instance;
};

// UTF-16 little-endian; its byte-order header is the byte pair FF FE.
class MEncoding::UTF16Codec final : public MEncoding::Codec
{
public:
    MStringT<60> GetName() const override;
    MStringT<60> Decode(MBuffer const& bytes) const override;
    MBuffer Encode(MStringT<60> const& text, char zeroTerminate) const override;

    static UTF16Codec Instance;
};

// An 8-bit code page: bytes below 0x80 are characters, the upper half comes
// from the record. Undefined bytes decode to U+FFFD; units the code page
// cannot show are left out when encoding.
class MEncoding::TableCodec final : public MEncoding::Codec
{
public:
    constexpr TableCodec() = default;

    MStringT<60> GetName() const override;
    MStringT<60> Decode(MBuffer const& bytes) const override;
    MBuffer Encode(MStringT<60> const& text, char zeroTerminate) const override;

    // Builds the record's reverse map if it is still empty.
    void InitializeTable() const;

    EncodingTable* record = nullptr;
};
