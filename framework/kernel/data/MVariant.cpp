/*
 * Implements a tagged value whose union, text and pooled byte buffer are kept in step by a kind
 * field. The constructors fill the value through small setters, while buffers enter through
 * TakeBytes, so a value of kind Buffer holds a non-null buffer that Save, Compare and IsEmpty use
 * without testing. The integer getters share one template, and mixed comparisons go through the
 * getters. Save picks a tag from the value and its size, and Load decodes that tag back, building
 * the new value aside before it replaces the old one. Compressed bytes stay compressed in storage
 * and in the binary form; GetBuffer inflates them on the way out.
 */
#include "data/MVariant.h"

#include "streams/MCompressionStream.h"
#include "text/MEncoding.h"
#include "runtime/MException.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamText.h"
#include "streams/MStreamWriter.h"

#include <climits>
#include <cmath>
#include <type_traits>
#include <cstring>

namespace
{
// Rounds to the nearest integer, halves to even, into 64 bits; values beyond
// the range saturate and NaN gives 0, so no conversion is undefined.
long long RoundToInt64(double x)
{
    // NaN has to go first: it fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(x))
        return 0;
    // The literal is rounded to 2^63 as a double, the first value that no longer fits, so >= and
    // not > is needed here.
    if (x >= 9223372036854775807.0)
        return LLONG_MAX;
    if (x <= -9223372036854775808.0)
        return LLONG_MIN;
    // Examples: 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3, which is odd, and
    // becomes 4; -2.5 has floor -3, also odd, and becomes -2. The increment cannot overflow,
    // because doubles near the limit have no fraction.
    double floor = std::floor(x);
    double fraction = x - floor;
    long long result = static_cast<long long>(floor);
    if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0))
        ++result;
    return result;
}

// Reads an optional "-" and decimal digits, accumulating in the asked width
// with wrap-around. No blanks, no "+".
template <typename U>
U ParseWrapped(MStringT<24> const& text)
{
    int length = text.GetLength();
    int i = 0;
    bool negative = length > 0 && text[0] == u'-';
    if (negative)
        i = 1;
    // U is unsigned so that overflow wraps by definition. With U an unsigned char, "300" runs 3,
    // 30, 300 and ends as 44; "-5" gathers 5 and returns 251, which the caller casts to -5.
    U value = 0;
    for (; i < length; ++i)
    {
        char16_t unit = text[i];
        if (unit < u'0' || unit > u'9')
            break;
        // The outer cast cuts the product back to U at each digit, since narrow types are computed
        // in a wider one. Parsing ends at the first non-digit, so "12ab" gives 12 and a text
        // without leading digits gives 0.
        value = static_cast<U>(value * 10u + static_cast<U>(unit - u'0'));
    }
    return negative ? static_cast<U>(0u - value) : value;
}

// The case-sensitive text order over the whole texts.
int CompareTextsCS(MStringBase const& a, MStringBase const& b)
{
    return MStringBase::CompareStringsCS(a, 0, b, 0, INT_MAX);
}

// Reduces a result of arbitrary magnitude, such as that of memcmp, to -1, 0 or 1.
int Sign(long long d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int CompareWithTolerance(double d)
{
    return d < -1e-10 ? -1 : d > 1e-10 ? 1 : 0;
}

// Depends on the order of the enumeration: the four integer kinds are 0 to 3, and Float starts at
// 4. A new kind must not be numbered among them unless it is an integer.
bool IsInteger(MVariant::Type kind)
{
    return kind <= MVariant::Int8;
}

// Gathers the bytes by shifting, so p needs no alignment; the bytes 2C 01 give 0x012C, which is
// 300 as a short. The bit pattern is then copied into T, which serves floats as well as integers.
// The caller must have checked that sizeof(T) bytes are there.
template <typename T>
T ReadLittleEndian(unsigned char const* p)
{
    unsigned long long bits = 0;
    for (unsigned i = 0; i < sizeof(T); ++i)
        bits |= static_cast<unsigned long long>(p[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// Raises the same message as a failed range check in MBuffer, for sizes that do not fit the 32-bit
// lengths used here.
[[noreturn]] void OutOfRange()
{
    MStreamText::Raise("Data range not available.", 0);
}
} // namespace

// ---------------------------------------------------------------------------
// Life cycle

MVariant::MVariant(MVariant const& other) : kind(other.kind), Value(other.Value), Text(other.Text)
{
    // A buffer has a single owner, so the copy gets its own; the compressed flag has already come
    // along inside Value.
    if (other.bytes)
        bytes.Set(new MBuffer(*other.bytes));
}

MVariant::MVariant(MVariant&& other) noexcept
    : kind(other.kind), Value(other.Value), Text(static_cast<MStringT<24>&&>(other.Text)),
      bytes(static_cast<MPtrAutoRelease<MBuffer, false>&&>(other.bytes))
{
    // The source has lost its buffer, so it must stop calling itself a Buffer: code that sees that
    // kind dereferences the pointer at once.
    other.kind = String;
    other.Value = Number{};
}

MVariant& MVariant::operator=(MVariant const& other)
{
    if (this != &other)
    {
        // The bytes are copied before Reset, so a failed allocation leaves the old value in place.
        MPtrAutoRelease<MBuffer, false> copy(other.bytes ? new MBuffer(*other.bytes) : nullptr);
        Reset();
        kind = other.kind;
        Value = other.Value;
        Text = other.Text;
        bytes = static_cast<MPtrAutoRelease<MBuffer, false>&&>(copy);
    }
    return *this;
}

MVariant& MVariant::operator=(MVariant&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        kind = other.kind;
        Value = other.Value;
        Text = static_cast<MStringT<24>&&>(other.Text);
        bytes = static_cast<MPtrAutoRelease<MBuffer, false>&&>(other.bytes);
        other.kind = String;
        other.Value = Number{};
    }
    return *this;
}

void MVariant::Reset() noexcept
{
    bytes.Clear();
    Text.InitializeEmptyString();
    kind = String;
    Value = Number{};
}

// Used by constructors only, where Text and bytes are still empty; on a value in use it would
// leave the old text or buffer behind, as it clears neither. The same holds for the float, double
// and string setters.
void MVariant::SetInteger(Type theKind, long long value)
{
    kind = theKind;
    // Clears all eight bytes first, since the narrower members written below cover only some of
    // them.
    Value = Number{};
    switch (theKind)
    {
    case Int64:
        Value.i64 = value;
        break;
    case Int32:
        Value.i32 = static_cast<int>(value);
        break;
    case Int16:
        Value.i16 = static_cast<short>(value);
        break;
    default:
        Value.i8 = static_cast<signed char>(value);
        break;
    }
}

void MVariant::SetFloat(float value)
{
    kind = Float;
    Value = Number{};
    Value.F = value;
}

void MVariant::SetDouble(double value)
{
    kind = Double;
    Value = Number{};
    Value.D = value;
}

void MVariant::SetString(MStringT<24> const& text)
{
    kind = String;
    Value = Number{};
    Text = text;
}

void MVariant::TakeBytes(MBuffer&& theBytes, bool compressed)
{
    // The pooled buffer is allocated before Reset, so a failure there keeps the old value.
    MPtrAutoRelease<MBuffer, false> pooled(new MBuffer(static_cast<MBuffer&&>(theBytes)));
    Reset();
    kind = Buffer;
    // For a Buffer the union carries no number; its first byte is the flag that IsCompressed
    // reads. It must be written after Reset, which zeroes the union.
    Value.raw[0] = compressed ? 1 : 0;
    bytes = static_cast<MPtrAutoRelease<MBuffer, false>&&>(pooled);
}

// ---------------------------------------------------------------------------
// Conversions

// The one rule of the integer getters, in the width of Result: integers keep
// their value (cut to the width), floating-point values round half to even,
// texts are parsed with wrap-around in that width. An 8-bit result of a
// wider integer or of a floating-point value is a truth value instead: 1 for
// anything but zero (or a magnitude below 1e-10).
template <typename Result>
Result MVariant::GetIntegerAs() const
{
    // Only the 8-bit getter yields truth values. An Int32 of 256 gives 1 there, where cutting it
    // to eight bits would give 0.
    constexpr bool truth = sizeof(Result) == 1;
    switch (kind)
    {
    case Int64:
        return truth ? Result(Value.i64 != 0) : static_cast<Result>(Value.i64);
    case Int32:
        return truth ? Result(Value.i32 != 0) : static_cast<Result>(Value.i32);
    case Int16:
        return truth ? Result(Value.i16 != 0) : static_cast<Result>(Value.i16);
    case Int8:
        // Int8 is exempt from the truth rule: -3 stays -3 in each width.
        return static_cast<Result>(Value.i8);
    case Float:
        // The two readings differ for small values: 0.2 is 1 as an 8-bit result but rounds to 0 in
        // the wider ones. Those round in 64 bits and are then cut, so 70000.0 read as a short
        // gives 4464.
        if constexpr (truth)
            return std::fabs(Value.F) >= 1e-10 ? 1 : 0;
        else
            return static_cast<Result>(RoundToInt64(Value.F));
    case Double:
        if constexpr (truth)
            return std::fabs(Value.D) >= 1e-10 ? 1 : 0;
        else
            return static_cast<Result>(RoundToInt64(Value.D));
    // Texts are parsed even for the 8-bit getter, so "2" gives 2 and not 1.
    case String:
        return static_cast<Result>(ParseWrapped<std::make_unsigned_t<Result>>(Text));
    default:
        return 0;
    }
}

signed char MVariant::GetInt8() const
{
    return GetIntegerAs<signed char>();
}

short MVariant::GetInt16() const
{
    return GetIntegerAs<short>();
}

int MVariant::GetInt32() const
{
    return GetIntegerAs<int>();
}

long long MVariant::GetInt64() const
{
    // All 64 bits of a rounded floating-point value, not only the low 32.
    return GetIntegerAs<long long>();
}

float MVariant::GetFloat() const
{
    switch (kind)
    {
    case Float:
        return Value.F;
    case String:
        return static_cast<float>(Text.GetDouble());
    case Double:
        return static_cast<float>(Value.D);
    case Buffer:
        return 0;
    default:
        return static_cast<float>(GetInt64());
    }
}

double MVariant::GetDouble() const
{
    switch (kind)
    {
    case Int64:
    case Int32:
    case Int16:
    case Int8:
        return static_cast<double>(GetInt64());
    case Float:
        return Value.F;
    case Double:
        return Value.D;
    case String:
        return Text.GetDouble();
    default:
        return 0;
    }
}

MStringT<60> MVariant::GetString() const
{
    MStringT<60> result;
    switch (kind)
    {
    case Int64:
    case Int32:
    case Int16:
    case Int8:
        result.InitializeInt(GetInt64(), 10, 0, MChar(' '));
        break;
    case Float:
        result.InitializeFloat(static_cast<double>(Value.F), 6);
        break;
    case Double:
        result.InitializeFloat(Value.D, 12);
        break;
    case String:
        result = Text;
        break;
    case Buffer:
    {
        // The stream works on the variant's bytes in place. What gets encoded is the stored form,
        // so for a compressed value the text is the base64 of the zlib stream; GetBuffer on such a
        // text needs inflateText to get back to the real bytes.
        MMemoryStream stream;
        stream.Attach(bytes->GetData(), bytes->GetSize());
        result = stream.GetBASE64String(1, 1);
        break;
    }
    }
    return result;
}

template <>
void MVariant::Get<MStringT<60>>(MStringT<60>& out) const
{
    out = GetString();
}

bool MVariant::IsEmpty() const
{
    if (kind == String)
        return Text.IsEmpty();
    if (kind == Buffer)
        return bytes->GetSize() == 0;
    // Numbers are not empty, zero included.
    return false;
}

void MVariant::AppendString(MStringT<60> const& t)
{
    if (kind == String)
        Text << t;
    else
    {
        Reset();
        Text = t;
    }
}

// ---------------------------------------------------------------------------
// Bytes

void MVariant::SetBuffer(void const* p, long long n, char compress)
{
    Reset();
    if (n <= 0)
        return;
    MMemoryStream memory;
    if (compress)
    {
        MZLibStream zlib;
        zlib.Reset(&memory, 1, 100);
        zlib.Write(p, n);
        // The zlib stream has to be finished and closed before the memory behind it is detached
        // below, or its last bytes would be missing.
        zlib.Finalize();
        zlib.Close();
    }
    else
        memory.Write(p, n);
    TakeBytes(memory.GetMBufferAndDetach(), compress != 0);
}

namespace
{
// Reads from a decompressing stream into out in pieces of 64 KiB, up to
// limit bytes, stopping at the first short or empty piece.
long long InflateInto(MZLibStream& zlib, MStream& out, long long limit)
{
    const long long pieceSize = 65536;
    MBuffer piece;
    piece.Allocate(pieceSize);
    long long total = 0;
    while (total < limit)
    {
        // Asks for no more than is left, so the total cannot pass the limit. For 150000 bytes and
        // a larger limit the pieces are 65536, 65536 and 18928; the last is short and ends the
        // loop without a further read.
        long long want = limit - total < pieceSize ? limit - total : pieceSize;
        long long got = zlib.Read(piece.GetData(), want);
        if (got <= 0)
            break;
        out.Write(piece.GetData(), got);
        total += got;
        if (got < pieceSize)
            break;
    }
    return total;
}
} // namespace

long long MVariant::GetBuffer(MStream& out, char inflateText, char acceptHex, long long maxLength) const
{
    if (maxLength < 0)
        maxLength = 0;
    if (kind == Buffer)
    {
        // Plain bytes are written straight from the buffer, cut to maxLength.
        if (!IsCompressed())
        {
            long long count = bytes->GetSize() < maxLength ? bytes->GetSize() : maxLength;
            if (count > 0)
                out.Write(bytes->GetData(), count);
            return count > 0 ? count : 0;
        }
        MMemoryStream source;
        source.Attach(bytes->GetData(), bytes->GetSize());
        MZLibStream zlib;
        zlib.Reset(&source, 0, 100);
        // Unlike the text path below, a Buffer marked as compressed has no fallback: an exception
        // from the inflation reaches the caller, and pieces written before it stay in out.
        return InflateInto(zlib, out, maxLength);
    }
    if (kind != String)
        MStreamText::Raise("Not a buffer variant.", 0);

    // The text is decoded into memory first, then rewound, because both the inflation and the
    // plain copy read it from the start.
    MMemoryStream raw;
    raw.WriteBinarizedBASE64String(Text, acceptHex);
    raw.Seek(0, MStream::FromStart);
    if (!inflateText)
        return raw.CopyTo(out, maxLength);
    // Inflation goes to a scratch stream rather than to out: if it fails halfway, nothing has been
    // written yet and the fallback can deliver the decoded bytes alone.
    MMemoryStream inflated;
    try
    {
        MZLibStream zlib;
        zlib.Reset(&raw, 0, 100);
        InflateInto(zlib, inflated, maxLength);
    }
    catch (MException const&)
    {
        // Not a zlib stream: the decoded bytes themselves.
        raw.Seek(0, MStream::FromStart);
        return raw.CopyTo(out, maxLength);
    }
    inflated.Seek(0, MStream::FromStart);
    // The limit was already applied while inflating, so the whole scratch stream is copied.
    return inflated.CopyTo(out, inflated.GetSize());
}

// ---------------------------------------------------------------------------
// Comparison

int MVariant::Compare(MVariant const& other) const
{
    if (kind == other.kind)
    {
        switch (kind)
        {
        case Int64:
        case Int32:
        case Int16:
        case Int8:
        {
            // The sign only: a difference could wrap around.
            long long a = GetInt64(), b = other.GetInt64();
            return a < b ? -1 : a > b ? 1 : 0;
        }
        case Float:
            // Subtracts in float precision and widens only the difference.
            return CompareWithTolerance(static_cast<double>(Value.F - other.Value.F));
        case Double:
            return CompareWithTolerance(Value.D - other.Value.D);
        case String:
            return CompareTextsCS(Text, other.Text);
        case Buffer:
        {
            // Size decides before content, so a shorter buffer sorts first whatever it holds. The
            // stored bytes are compared, without inflating them.
            long long a = bytes->GetSize(), b = other.bytes->GetSize();
            if (a != b)
                return a < b ? -1 : 1;
            // Two empty buffers are equal; returning here keeps memcmp away from data pointers
            // that may be null.
            if (a == 0)
                return 0;
            return Sign(std::memcmp(bytes->GetData(), other.bytes->GetData(), static_cast<std::size_t>(a)));
        }
        }
    }
    // With a text or buffer on either side, both are compared as texts: an Int32 of 10 equals the
    // text "10", but 9 sorts after it because '9' follows '1'.
    if (kind == String || kind == Buffer || other.kind == String || other.kind == Buffer)
        return CompareTextsCS(GetString(), other.GetString());
    if (IsInteger(kind) && IsInteger(other.kind))
    {
        // Widths can change on the way through the binary form (Int64 5 comes
        // back as Int8 5): integers compare as integers, exactly.
        long long a = GetInt64(), b = other.GetInt64();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Reached only when at least one side is a float or double. An integer beyond 2^53 may lose
    // low bits on its way to double.
    return CompareWithTolerance(GetDouble() - other.GetDouble());
}

// ---------------------------------------------------------------------------
// Compact binary form

void MVariant::Save(MStreamWriter& w) const
{
    switch (kind)
    {
    case Int64:
    case Int32:
    case Int16:
    case Int8:
    {
        long long value = GetInt64();
        // The narrowest width that holds the value is chosen, whatever the kind was. An Int64 of
        // 200 is too large for '1', is written as '2' with two bytes, and loads as an Int16.
        if (value >= -128 && value <= 127)
        {
            w.WriteByte('1');
            w.WriteByte(static_cast<unsigned char>(value));
        }
        else if (value >= -32768 && value <= 32767)
        {
            w.WriteByte('2');
            w.WriteUnit(static_cast<unsigned short>(value));
        }
        else if (value >= INT_MIN && value <= INT_MAX)
        {
            w.WriteByte('4');
            w.WriteInt32(static_cast<int>(value));
        }
        else
        {
            w.WriteByte('8');
            w.WriteInt64(value);
        }
        break;
    }
    case Float:
        w.WriteByte('f');
        w.WriteFloat(Value.F);
        break;
    case Double:
        w.WriteByte('d');
        w.WriteDouble(Value.D);
        break;
    case String:
    {
        // Any unit outside 7-bit ASCII takes the UTF-8 form: the 8-bit form
        // would turn accented letters into their base letters. So does the
        // unit U+0000, which would end the 8-bit form's text early (the
        // counted UTF-8 form keeps it).
        int length = Text.GetLength();
        bool ascii = true;
        for (int i = 0; i < length && ascii; ++i)
        {
            char16_t const unit = static_cast<char16_t>(Text[i]);
            ascii = unit != 0 && unit < 0x80;
        }
        // The 8-bit form ends in a zero byte instead of carrying a count: "Hi" becomes 's', 48,
        // 69, 00, and an empty text is just the tag and the zero.
        if (ascii)
        {
            w.WriteByte('s');
            for (int i = 0; i < length; ++i)
                w.WriteByte(static_cast<unsigned char>(static_cast<char16_t>(Text[i])));
            w.WriteByte(0);
            break;
        }
        MBuffer utf8 = MEncoding::UTF8Codec::EncodeText(MStringT<60>(Text), 0);
        // The count field has 32 bits. The check stands before the tag is written, so a text that
        // is too long leaves nothing in the stream.
        if (utf8.GetSize() > INT_MAX)
            OutOfRange();
        w.WriteByte('u');
        w.WriteInt32(static_cast<int>(utf8.GetSize()));
        w.WriteBlock(utf8.GetData(), utf8.GetSize());
        break;
    }
    case Buffer:
    {
        long long size = bytes->GetSize();
        bool compressed = IsCompressed();
        // The tag's case tells the width of the size field: lower case for 32 bits, upper case for
        // 64. Load relies on this to know how long the header is.
        if (size > INT_MAX)
        {
            w.WriteByte(compressed ? 'Z' : 'B');
            w.WriteInt64(size);
        }
        else
        {
            w.WriteByte(compressed ? 'z' : 'b');
            w.WriteInt32(static_cast<int>(size));
        }
        w.WriteBlock(bytes->GetData(), size);
        break;
    }
    }
}

long long MVariant::Load(MBuffer& b, long long pos)
{
    // Every read is checked first; a check of (pos, n) makes pos + n a valid
    // position, so the sums below cannot overflow.
    b.EnsureAvailable(pos, 1);
    unsigned char const* data = b.GetData();
    unsigned char tag = data[pos];
    switch (tag)
    {
    case '1':
        // The counts in these checks include the tag byte: 2 here is the tag and one byte of body.
        b.EnsureAvailable(pos, 2);
        *this = MVariant(static_cast<signed char>(data[pos + 1]));
        return pos + 2;
    case '2':
        b.EnsureAvailable(pos, 3);
        *this = MVariant(ReadLittleEndian<short>(data + pos + 1));
        return pos + 3;
    case '4':
        b.EnsureAvailable(pos, 5);
        *this = MVariant(ReadLittleEndian<int>(data + pos + 1));
        return pos + 5;
    case '8':
        b.EnsureAvailable(pos, 9);
        *this = MVariant(ReadLittleEndian<long long>(data + pos + 1));
        return pos + 9;
    case 'f':
        b.EnsureAvailable(pos, 5);
        *this = MVariant(ReadLittleEndian<float>(data + pos + 1));
        return pos + 5;
    case 'd':
        b.EnsureAvailable(pos, 9);
        *this = MVariant(ReadLittleEndian<double>(data + pos + 1));
        return pos + 9;
    case 's':
    {
        // The tag may be the buffer's last byte; then pos + 1 is no position inside it and the
        // search for the terminator has nowhere to start.
        if (pos + 1 >= b.GetSize())
            MStreamText::Raise("Not a terminated string for GetStringLength.", 0);
        long long length = b.GetStringLength(pos + 1);
        // The length is cast to int for the text below, so longer ones are refused before anything
        // is allocated.
        if (length > INT_MAX - 1)
            OutOfRange();
        // Bytes of older data may be 0x80 to 0xFF (texts once written in an
        // 8-bit form): they are Latin-1, the low byte of the unit they were.
        MStringT<24> text;
        if (length > 0)
        {
            text.PrepareToModifyAndResize(static_cast<int>(length));
            MChar* units = text.GetBuffer();
            for (long long i = 0; i < length; ++i)
                units[i] = MChar(static_cast<char16_t>(data[pos + 1 + i]));
            text.SetLength(static_cast<int>(length));
        }
        // The text is complete by now. Resetting earlier would lose the old value if decoding
        // raised an exception.
        Reset();
        Text = text;
        // Skips the tag, the text and its terminator: "ab" at position 10 fills bytes 10 to 13,
        // and 14 is returned.
        return pos + 1 + length + 1;
    }
    case 'u':
    {
        b.EnsureAvailable(pos, 5);
        int count = ReadLittleEndian<int>(data + pos + 1);
        b.EnsureAvailable(pos + 5, count);
        // The count says where the text ends, so a zero byte in it is the
        // unit U+0000, not an end: the pieces between zeros are decoded one
        // by one.
        MStringT<24> text;
        unsigned char const* theBytes = data + pos + 5;
        unsigned char const* end = theBytes + count;
        // The bytes 41 00 42 give "A", then U+0000, then "B", three units in all. A count of 0
        // finds no zero and no piece, and leaves the text empty. After a zero in last place one
        // more round runs on an empty rest and ends the loop.
        for (;;)
        {
            auto const* zero = static_cast<unsigned char const*>(std::memchr(theBytes, 0, std::size_t(end - theBytes)));
            unsigned char const* pieceEnd = zero ? zero : end;
            if (pieceEnd > theBytes)
                text << MEncoding::UTF8Codec::DecodeText(theBytes, pieceEnd - theBytes);
            if (!zero)
                break;
            text << MChar(u'\0');
            theBytes = zero + 1;
        }
        Reset();
        Text = text;
        return pos + 5 + count;
    }
    case 'b':
    case 'z':
    case 'B':
    case 'Z':
    {
        bool wide = tag == 'B' || tag == 'Z';
        long long header = wide ? 9 : 5;
        b.EnsureAvailable(pos, header);
        long long count = wide ? ReadLittleEndian<long long>(data + pos + 1)
                               : static_cast<long long>(ReadLittleEndian<int>(data + pos + 1));
        // Checked before the allocation, so a count larger than the document raises an exception
        // instead of asking for that much memory.
        b.EnsureAvailable(pos + header, count);
        // The bytes are copied out, so the variant does not depend on b staying alive.
        MBuffer theBytes;
        theBytes.Allocate(count);
        if (count > 0)
            std::memcpy(theBytes.GetData(), data + pos + header, static_cast<std::size_t>(count));
        // Only the flag is restored from the tag; the bytes are not inflated here, so damaged zlib
        // data goes unnoticed until they are read.
        TakeBytes(static_cast<MBuffer&&>(theBytes), tag == 'z' || tag == 'Z');
        return pos + header + count;
    }
    default:
        MStreamText::Raise("Unknown variant type.", 0);
    }
}
