#pragma once

#include "data/MBuffer.h"
#include "containers/MPtr.h"
#include "text/MString.h"

class MStream;
class MStreamWriter;

// One typed value: an integer of 8, 16, 32 or 64 bits, a float, a double, a
// text or a byte buffer (optionally holding a zlib stream of the real bytes).
// It is the value of every XML attribute and element; it converts between its
// kinds on request, compares itself with another variant, and writes and reads
// itself in a compact binary form that binary XML documents and host state
// embed byte for byte (so that form is a file format).
//
// A variant is a value: copies own their own bytes and share texts. One thread
// at a time; buffers come from a pool that any thread may use.
class MVariant
{
public:
    enum Type
    {
        Int64 = 0,
        Int32 = 1,
        Int16 = 2,
        Int8 = 3,
        Float = 4,
        Double = 5,
        String = 6,
        Buffer = 7
    };

    MVariant() = default; // an empty String
    MVariant(MVariant const& other);
    MVariant(MVariant&& other) noexcept;
    MVariant& operator=(MVariant const& other);
    MVariant& operator=(MVariant&& other) noexcept;
    // Inline: most variants hold no buffer, and trees drop many of them.
    ~MVariant() = default;

    MVariant(long long value) { SetInteger(Int64, value); }
    MVariant(long value) { SetInteger(Int64, value); }
    MVariant(int value) { SetInteger(Int32, value); }
    MVariant(short value) { SetInteger(Int16, value); }
    MVariant(signed char value) { SetInteger(Int8, value); }
    MVariant(char value) { SetInteger(Int8, static_cast<signed char>(value)); }
    MVariant(bool value) { SetInteger(Int8, value ? 1 : 0); }
    MVariant(float value) { SetFloat(value); }
    MVariant(double value) { SetDouble(value); }
    MVariant(char const* text) { SetString(MStringT<24>(text)); }
    template <int N>
    MVariant(MStringT<N> const& text)
    {
        SetString(MStringT<24>(text));
    }
    // Takes the text over without a copy.
    template <int N>
    requires(N == 24) MVariant(MStringT<N>&& text)
    noexcept : Text(static_cast<MStringT<24>&&>(text)) {}

    template <typename T>
    MVariant& operator=(T const& value)
    {
        *this = MVariant(value);
        return *this;
    }

    Type GetType() const { return kind; }

    // Conversions; they never fail, and a kind without a rule gives 0.
    signed char GetInt8() const;
    short GetInt16() const;
    int GetInt32() const;
    long long GetInt64() const;
    float GetFloat() const;
    double GetDouble() const;
    MStringT<60> GetString() const;
    template <typename T>
    void Get(T& out) const;

    // True for an empty String and a Buffer of no bytes.
    bool IsEmpty() const;
    // Whether the value holds storage of its own (a byte buffer or a text
    // on the heap) that its destructor gives back. Read from the last two
    // fields only, which share a cache line more often than the kind does.
    bool HoldsStorage() const noexcept { return bytes.Get() != nullptr || Text.GetState() == MStringBase::StateHeap; }

    // The bytes of a Buffer (null for other kinds) and whether they are a zlib
    // stream of the real bytes.
    MBuffer const* GetBytes() const { return bytes.Get(); }
    bool IsCompressed() const { return kind == Buffer && Value.raw[0] != 0; }

    // Becomes a Buffer of the n bytes at p, stored as a zlib stream when
    // compress is set; n <= 0 gives an empty String.
    void SetBuffer(void const* p, long long n, char compress);
    // Writes up to maxLength bytes of the value to out and returns how many:
    // a Buffer's bytes (inflated when compressed); a String's base64 (or, with
    // acceptHex, hexadecimal) bytes, inflated when inflateText is set and they
    // hold a zlib stream. Numbers raise "Not a buffer variant.".
    long long GetBuffer(MStream& out, char inflateText, char acceptHex, long long maxLength) const;

    // A String appends t; any other kind becomes a String holding t.
    void AppendString(MStringT<60> const& t);
    // Makes the value an empty String and returns its text, to be written
    // in place (readers of documents fill values this way, without a copy).
    MStringT<24>& MakeText() noexcept
    {
        if (kind != String || bytes)
            Reset();
        else
            Text.InitializeEmptyString();
        return Text;
    }

    // Negative, 0 or positive.
    int Compare(MVariant const& other) const;

    // The compact binary form: one tag byte, then the body.
    void Save(MStreamWriter& w) const;
    // Reads one value at b's byte pos and returns the position after it. Every
    // tag, count and body is checked against b: bytes that do not hold a whole
    // value raise MException and leave the variant as it was.
    long long Load(MBuffer& b, long long pos);

private:
    template <typename Result>
    Result GetIntegerAs() const;
    void Reset() noexcept; // an empty String
    void SetInteger(Type kind, long long value);
    void SetFloat(float value);
    void SetDouble(double value);
    void SetString(MStringT<24> const& text);
    void TakeBytes(MBuffer&& bytes, bool compressed);

    union Number
    {
        long long i64;
        int i32;
        short i16;
        signed char i8;
        float F;
        double D;
        unsigned char raw[8];
    };

    Type kind = String;
    Number Value{};
    MStringT<24> Text;
    MPtrAutoRelease<MBuffer, false> bytes; // from the buffer pool
};

template <>
void MVariant::Get<MStringT<60>>(MStringT<60>& out) const;
