// The members of the text type that need stream writers, variants or the
// UTF-8 codec.

#include "data/MBuffer.h"
#include "text/MEncoding.h"
#include "streams/MStreamText.h"
#include "streams/MStreamWriter.h"
#include "text/MString.h"
#include "data/MVariant.h"

#include <climits>
#include <cstring>

// Writes the bytes without a count, so a reader must find the end by itself or by the optional
// single zero byte.
void MStringBase::Save(MStreamWriter& w, char zeroTerminate) const
{
    MBuffer bytes = MStreamText::GetBytes(*this);
    w.WriteBlock(bytes.GetData(), bytes.GetSize());
    if (zeroTerminate)
        w.WriteByte(0);
}

void MStringBase::SaveASCII(MStreamWriter& w, char zeroTerminate) const
{
    // The terminator is requested from GetASCII here and goes out within the same block.
    MBuffer bytes = GetASCII(zeroTerminate);
    w.WriteBlock(bytes.GetData(), bytes.GetSize());
}

template <>
void MStringBase::SaveWithSize<int, MStreamWriter>(MStreamWriter& w) const
{
    MBuffer bytes = MStreamText::GetBytes(*this);
    // Tested before the first write, as the count goes ahead of the data. It counts bytes, not
    // characters.
    if (bytes.GetSize() > INT_MAX) // the count would not say the truth
        MStreamText::Raise("Data range not available.", 0);
    w.WriteInt32(static_cast<int>(bytes.GetSize()));
    w.WriteBlock(bytes.GetData(), bytes.GetSize());
}

template <int N>
void MStringT<N>::SetUTF8(MBuffer const& bytes)
{
    *this = MEncoding::UTF8Codec::DecodeText(bytes);
}

template <int N>
MStringT<N>& MStringT<N>::operator=(MVariant const& value)
{
    *this = value.GetString();
    return *this;
}

// The bodies of these members stand in this source file, so each size used elsewhere must be
// instantiated here; a new size needs its own pair of lines or fails to link.
template void MStringT<4>::SetUTF8(MBuffer const&);
template void MStringT<24>::SetUTF8(MBuffer const&);
template void MStringT<60>::SetUTF8(MBuffer const&);
template MStringT<4>& MStringT<4>::operator=(MVariant const&);
template MStringT<24>& MStringT<24>::operator=(MVariant const&);
template MStringT<60>& MStringT<60>::operator=(MVariant const&);
