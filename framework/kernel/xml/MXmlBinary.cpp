// MBX, the binary form of an element tree, and the loader that accepts every
// stored form of a document.
//
// Plain MBX is the magic 00 'M' 'B' 'X' followed by a command stream:
//   'X' name 0      start an element (the first names the top element,
//                   later ones open a child of the current element)
//   'A' name 0 v    append an attribute; v is a compact variant value
//   'V' v           set the current element's value
//   '/'             end the current element
//   '~'             end the top element and the document
// Compressed MBX is a zlib stream whose content is a whole plain MBX.

#include <cstring>

#include "text/MEncoding.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamWriter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBudget.h"
#include "xml/MXmlLoadBounds.h"
#include "streams/MCompressionStream.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MStreamText.h"
#include "text/MStringAndHash.h"

namespace
{

const unsigned char kMagic[4] = {0x00, 0x4D, 0x42, 0x58};

using MLibraryInternals::CheckDepth;

void SaveElement(const MXmlItem& item, MStreamWriter& writer, int depth)
{
    CheckDepth(depth + 1);
    MLibraryInternals::CheckNamesHoldNoZero(item);
    writer.WriteByte('X');
    MBuffer name = MStreamText::GetBytes(item.GetName(), true);
    writer.WriteBlock(name.GetData(), name.GetSize());
    for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
    {
        writer.WriteByte('A');
        MBuffer key = MStreamText::GetASCIIBytes(a->GetName().GetString());
        writer.WriteBlock(key.GetData(), key.GetSize());
        a->GetValue().Save(writer);
    }
    if (!item.GetValue().IsEmpty())
    {
        writer.WriteByte('V');
        item.GetValue().Save(writer);
    }
    for (const MXmlItem* child = item.GetFirstSubItem(); child; child = child->GetNext())
        SaveElement(*child, writer, depth + 1);
    writer.WriteByte(depth > 0 ? '/' : '~');
}

long long PositionOrZero(MStream& stream)
{
    try
    {
        return stream.GetPosition();
    }
    catch (MException&)
    {
        return 0;
    }
}

// A name of the command stream: its bytes up to the zero byte.
MStringT<60> ReadElementName(MBuffer& buffer, long long& position)
{
    long long length = buffer.GetStringLength(position);
    MStringT<60> name;
    if (length > 0)
    {
        name.PrepareToModifyAndResize((int)length);
        MChar* units = name.GetBuffer();
        int64_t count = MEncoding::DecodeUTF8(buffer.GetData() + position, length, reinterpret_cast<char16_t*>(units));
        name.SetLength((int)count);
    }
    position += length + 1;
    return name;
}

MStringT<60> ReadAttributeName(MBuffer& buffer, long long& position)
{
    long long length = buffer.GetStringLength(position);
    const unsigned char* bytes = buffer.GetData() + position;
    MStringT<60> name;
    if (length > 0)
    {
        name.PrepareToModifyAndResize((int)length);
        MChar* units = name.GetBuffer();
        for (long long i = 0; i < length; ++i)
            units[i] = MChar((unsigned)bytes[i]);
        name.SetLength((int)length);
    }
    position += length + 1;
    return name;
}

} // namespace

void MXmlItem::SaveMBX_(MStreamWriter& writer, int depth) const
{
    SaveElement(*this, writer, depth);
}

void MXmlItem::SaveMBX(MStream& stream, char compress) const
{
    if (DisableMBX)
    {
        SaveXML(stream, compress, 0);
        return;
    }
    if (compress)
    {
        MZLibStream zlib;
        zlib.Reset(&stream, 1, 100);
        {
            MStreamWriter writer(zlib, 1024);
            writer.WriteBlock(kMagic, 4);
            SaveMBX_(writer, 0);
            writer.Flush();
        }
        zlib.Finalize();
        zlib.Close();
        return;
    }
    MStreamWriter writer(stream, 1024);
    writer.WriteBlock(kMagic, 4);
    try
    {
        SaveMBX_(writer, 0);
    }
    catch (...)
    {
        writer.Flush();
        throw;
    }
    writer.Flush();
}

void MXmlItem::SaveMBX(const MStringT<60>& path, char compress) const
{
    if (DisableMBX)
    {
        SaveXML(path, compress);
        return;
    }
    // Built in memory first and put in the file's place in one step: an error
    // while building or writing leaves an existing file alone.
    MMemoryStream memory;
    SaveMBX(memory, compress);
    memory.Seek(0, MStream::FromStart);
    MAtomicFileStream file(path);
    memory.CopyTo(file, memory.GetSize());
    file.Commit();
}

void MXmlItem::LoadMBX_(MBuffer& buffer, long long position)
{
    const long long size = buffer.GetSize();
    const unsigned char* data = buffer.GetData();
    MXmlItem* current = nullptr;
    int depth = 0;
    MLibraryInternals::MXmlLoadBudget budget;
    for (;;)
    {
        // The data may end anywhere: never read past it.
        if (position < 0 || position >= size)
            throw MException("Unexpected MBX end.");
        unsigned char command = data[position++];
        switch (command)
        {
        case 'X':
        {
            MStringT<60> theName = ReadElementName(buffer, position);
            budget.Charge(MLibraryInternals::MXmlLoadBudget::ElementCost(theName));
            if (!current)
            {
                SetName(theName);
                current = this;
            }
            else
                current = current->AddSubItem(theName);
            CheckDepth(++depth);
            break;
        }
        case 'A':
        {
            if (!current)
                throw MException("Incorrect MBX command identifier.");
            MStringT<60> theName = ReadAttributeName(buffer, position);
            MVariant theValue;
            position = theValue.Load(buffer, position);
            budget.Charge(MLibraryInternals::MXmlLoadBudget::AttributeCost(theName, theValue));
            // In order, a repeated name too, as the text forms keep them.
            current->AppendAttribute(new MAttribute(MStringAndHashT<24>(theName), theValue));
            break;
        }
        case 'V':
            if (!current)
                throw MException("Incorrect MBX command identifier.");
            position = current->value.Load(buffer, position);
            budget.Charge(MLibraryInternals::MXmlLoadBudget::ValueCost(current->value));
            break;
        case '/':
            if (!current || current == this)
                throw MException("Incorrect MBX ending.");
            current = current->parent;
            --depth;
            break;
        case '~':
            if (current != this)
                throw MException("Unexpected MBX end.");
            return;
        default:
            throw MException("Incorrect MBX command identifier.");
        }
    }
}

void MXmlItem::LoadMBX(MStream& stream)
{
    Clear();
    unsigned char magic[4];
    if (stream.Read(magic, 4) != 4 || magic[0] != kMagic[0] || magic[1] != kMagic[1] || magic[2] != kMagic[2] ||
        magic[3] != kMagic[3])
        throw MException("Not an MBX file.");
    MBuffer commands = MLibraryInternals::ReadAllBounded(stream, MLibraryInternals::DocumentBound());
    LoadMBX_(commands, 0);
}

void MXmlItem::LoadMBXCompressed(MStream& stream)
{
    LoadInflatedOrPlain(stream, &MXmlItem::LoadMBX);
}

void MXmlItem::LoadXMLCompressed(MStream& stream)
{
    LoadInflatedOrPlain(stream, &MXmlItem::LoadXML);
}

void MXmlItem::LoadInflatedOrPlain(MStream& stream, void (MXmlItem::*load)(MStream&))
{
    const long long position = PositionOrZero(stream);
    try
    {
        MZLibStream zlib;
        zlib.Reset(&stream, 0, 100);
        MBoundedReadStream bounded(zlib, MLibraryInternals::DocumentBound(),
                                   MLibraryInternals::DocumentTooLargeMessage());
        (this->*load)(bounded);
        zlib.Close();
        return;
    }
    catch (MStreamLimitExceeded&)
    {
        Clear();
        throw;
    }
    catch (MException&)
    {
    }
    stream.Seek(position, MStream::FromStart);
    (this->*load)(stream);
}

void MXmlItem::Load(MStream& source)
{
    // Every form is tried from the same start, so the data must be readable
    // again: a memory stream is used as it is, any other stream is read into
    // memory once (MBX loading reads the whole stream anyway).
    if (MMemoryStream* memory = dynamic_cast<MMemoryStream*>(&source))
    {
        LoadFromRewindable(*memory);
        return;
    }
    MBuffer bytes;
    try
    {
        bytes = MLibraryInternals::ReadAllBounded(source, MLibraryInternals::DocumentBound());
    }
    catch (std::bad_alloc&)
    {
        MLibraryInternals::ThrowDocumentTooLarge();
    }
    MMemoryStream memory;
    memory.Attach(bytes);
    LoadFromRewindable(memory);
}

void MXmlItem::LoadFromRewindable(MStream& stream)
{
    const long long position = PositionOrZero(stream);
    unsigned char first[4] = {0, 0, 0, 0};
    const long long firstCount = stream.Read(first, 4);
    stream.Seek(position, MStream::FromStart);
    const bool looksLikeMBX = firstCount == 4 && std::memcmp(first, kMagic, 4) == 0;

    // A document over the bounds, or memory running out while a form is
    // tried, ends the load with the loader's message (never std::bad_alloc).
    const MStreamLimitExceeded tooLarge(MLibraryInternals::DocumentTooLargeMessage());
    MException mbxError("");
    try
    {
        LoadMBXCompressed(stream);
        return;
    }
    catch (MStreamLimitExceeded&)
    {
        Clear();
        throw;
    }
    catch (MException& e)
    {
        mbxError = e;
    }
    catch (std::bad_alloc&)
    {
        Clear();
        throw tooLarge;
    }
    stream.Seek(position, MStream::FromStart);
    MException xmlError("");
    try
    {
        LoadXMLCompressed(stream);
        return;
    }
    catch (MStreamLimitExceeded&)
    {
        Clear();
        throw;
    }
    catch (MException& e)
    {
        xmlError = e;
    }
    catch (std::bad_alloc&)
    {
        Clear();
        throw tooLarge;
    }
    stream.Seek(position, MStream::FromStart);
    char c = 0;
    if (stream.Read(&c, 1) != 1)
        MStream::ThrowOperatorError();
    if (c != '$')
    {
        // Data in none of the forms: report it instead of handing back whatever
        // the last attempt left in the element.
        Clear();
        throw looksLikeMBX ? mbxError : xmlError;
    }
    MStringT<60> line = stream.ReadLine();
    MMemoryStream decoded;
    decoded.WriteBinarizedBASE64String(line, 0);
    decoded.Seek(0, MStream::FromStart);
    Load(decoded);
}

MStringT<60> MXmlItem::SaveBASE64() const
{
    MMemoryStream memory;
    SaveMBX(memory, 1);
    return memory.GetBASE64String(1, 1);
}
