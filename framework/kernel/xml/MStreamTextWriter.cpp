#include "xml/MStreamTextWriter.h"

#include "streams/MEncodingStream.h"
#include "streams/MStream.h"
#include "streams/MStreamWriter.h"

MStreamTextWriter::MStreamTextWriter(MStream& stream, const MStringT<60>& encoding)
    : writer(nullptr), codec(MEncoding::GetCodec(encoding))
{
    MEncodingStream::WriteHeader(*codec, stream);
    writer = new MStreamWriter(stream, 1024);
}

MStreamTextWriter::~MStreamTextWriter()
{
    try
    {
        Flush();
    }
    catch (...)
    {
        // A failing stream has already reported its error to the writing code.
    }
    delete writer;
}

void MStreamTextWriter::WriteText(const MStringT<60>& text)
{
    MEncodingStream::WriteText(*codec, *writer, text);
}

void MStreamTextWriter::WriteLine(const MStringT<60>& text)
{
    MEncodingStream::WriteLine(*codec, *writer, text);
}

void MStreamTextWriter::WriteTabs(int count)
{
    static const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    while (count > 0)
    {
        // A tail of the literal: no copy, and encoded by the codec like all text.
        int n = count < 40 ? count : 40;
        MEncodingStream::WriteText(*codec, *writer, MStringT<60>(kTabs + (40 - n)));
        count -= n;
    }
}

void MStreamTextWriter::Flush()
{
    writer->Flush();
}
