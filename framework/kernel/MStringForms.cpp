// The members of the text type that need buffers, stream writers, variants or
// the UTF-8 codec.

#include "MBuffer.h"
#include "MEncoding.h"
#include "MStreamText.h"
#include "MStreamWriter.h"
#include "MString.h"
#include "MVariant.h"

#include <climits>
#include <cstring>

namespace
{
// The bytes that Save writes, without a terminator.
MBuffer SavedBytes(MStringBase const& text)
{
    MBuffer bytes;
    int length = text.GetLength();
    if (char const* literal = text.GetLiteralText())
    {
        bytes.Attach(const_cast<char*>(literal), length);
        return bytes;
    }
    bytes.Allocate(3LL * length);
    long long n = MEncoding::EncodeUTF8(reinterpret_cast<char16_t const*>(text.GetUnits()), length, bytes.GetData());
    bytes.Allocate(n);
    return bytes;
}
} // namespace

MBuffer MStringBase::GetASCII(char zeroTerminate) const
{
    long long size = static_cast<long long>(mLength) + (zeroTerminate ? 1 : 0);
    MBuffer bytes;
    if (mState == StateLiteral)
    {
        bytes.Attach(const_cast<char*>(LiteralText()), size);
        return bytes;
    }
    bytes.Allocate(static_cast<long long>(mLength) + 1);
    GetASCII(reinterpret_cast<char*>(bytes.GetData()), zeroTerminate);
    bytes.Allocate(size);
    return bytes;
}

MBuffer MStringBase::GetUTF16(char zeroTerminate) const
{
    long long units = static_cast<long long>(mLength) + (zeroTerminate ? 1 : 0);
    MBuffer bytes;
    if (mState != StateLiteral)
    {
        bytes.Attach(const_cast<MChar*>(Units()), 2 * units);
        return bytes;
    }
    bytes.Allocate(2 * units);
    char const* literal = LiteralText();
    for (long long i = 0; i < units; ++i)
    {
        char16_t unit = MChar(literal[i]);
        bytes.GetData()[2 * i] = static_cast<unsigned char>(unit);
        bytes.GetData()[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    return bytes;
}

void MStringBase::Save(MStreamWriter& w, char zeroTerminate) const
{
    MBuffer bytes = SavedBytes(*this);
    w.WriteBlock(bytes.GetData(), bytes.GetSize());
    if (zeroTerminate)
        w.WriteByte(0);
}

void MStringBase::SaveASCII(MStreamWriter& w, char zeroTerminate) const
{
    MBuffer bytes = GetASCII(zeroTerminate);
    w.WriteBlock(bytes.GetData(), bytes.GetSize());
}

template <> void MStringBase::SaveWithSize<int, MStreamWriter>(MStreamWriter& w) const
{
    MBuffer bytes = SavedBytes(*this);
    if (bytes.GetSize() > INT_MAX) // the count would not say the truth
        MStreamText::Raise("Data range not available.", 0);
    w.WriteInt32(static_cast<int>(bytes.GetSize()));
    w.WriteBlock(bytes.GetData(), bytes.GetSize());
}

template <int N> void MStringT<N>::SetUTF8(MBuffer const& bytes)
{
    *this = MEncoding::UTF8Codec::DecodeText(bytes);
}

template <int N> MStringT<N>& MStringT<N>::operator=(MVariant const& value)
{
    *this = value.GetString();
    return *this;
}

template void MStringT<4>::SetUTF8(MBuffer const&);
template void MStringT<24>::SetUTF8(MBuffer const&);
template void MStringT<60>::SetUTF8(MBuffer const&);
template MStringT<4>& MStringT<4>::operator=(MVariant const&);
template MStringT<24>& MStringT<24>::operator=(MVariant const&);
template MStringT<60>& MStringT<60>::operator=(MVariant const&);
