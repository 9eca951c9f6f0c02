/*
 * Turns an element tree into XML text, indented for reading or minimal for size. The stream entry
 * writes the declaration and then recurses element by element: names are checked, the start tag
 * goes out, then the value, the children and the end tag. Compressed output runs through the same
 * entry a second time over a deflating stream, and the path entry collects everything in memory
 * before touching the file. Names are checked only when their element is reached, so a bad name
 * deep in the tree throws after earlier elements have been written.
 */
#include "xml/MStreamTextWriter.h"

#include "text/MEncoding.h"
#include "text/MEscapeConvertor.h"
#include "runtime/MException.h"
#include "streams/MEncodingStream.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamWriter.h"
#include "xml/MXmlItem.h"
#include "streams/MCompressionStream.h"

// ---------------------------------------------------------------------------
// MXmlItem text writer

namespace
{

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

MStringT<60> Slice(const MStringT<60>& text, int from, int count)
{
    return text.GetSubString(from, count);
}

// Decides between "<a/>" and "<a>...</a>". Attributes do not count, because they sit inside the
// start tag either way.
bool HasContent(const MXmlItem& item)
{
    return item.GetSubItemCount() > 0 || !item.GetValue().IsEmpty();
}

// Whether the text reader reads name back as it stands: no blank or
// control character and none of the reader's marks (a document read from
// the binary form may carry any such name). A leading '?' reads as a
// processing instruction.
bool ReadsBackAsName(const MStringT<60>& name)
{
    for (int i = 0; i < name.GetLength(); ++i)
    {
        MChar const c = name[i];
        if (unsigned(c) <= 32 || c == MChar('!') || c == MChar('"') || c == MChar('/') || c == MChar('<') ||
            c == MChar('=') || c == MChar('>'))
            return false;
    }
    // Only a leading '?' matters: "a?b" passes and "?ab" fails. An empty name passes here, so
    // CheckNames has to reject it beforehand.
    return !(name.GetLength() > 0 && name[0] == MChar('?'));
}

void CheckNames(const MXmlItem& item)
{
    if (item.GetName().IsEmpty())
        throw MException("XML entity cannot have empty name.");
    for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
        if (a->GetName().GetString().IsEmpty())
            throw MException("XML attribute cannot have empty name.");
    MLibraryInternals::CheckNamesHoldNoZero(item);
    // Written anyway, such a name would read back as another document.
    if (!ReadsBackAsName(item.GetName()))
        throw MException("XML entity name cannot be written as text.");
    for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
        if (!ReadsBackAsName(a->GetName().GetString()))
            throw MException("XML attribute name cannot be written as text.");
}

using MLibraryInternals::CheckDepth;

// Leaves the tag open so that the caller can end it with ">" or "/>". Names are written raw, which
// is why CheckNames must have run on the item first; only attribute values are escaped.
void WriteStartTag(const MXmlItem& item, MStreamTextWriter& writer, MEscapeConvertor& convertor)
{
    writer.WriteText("<");
    writer.WriteText(item.GetName());
    for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
    {
        MStringT<60> text(" ");
        text << a->GetName().GetString() << "=\"" << convertor.ConvertSpecialChars(a->GetValue().GetString()) << "\"";
        writer.WriteText(text);
    }
}

// level sets the indentation alone, while depth counts the real nesting for CheckDepth. They are
// separate because the indentation stops growing and the nesting does not.
void WriteIndented(const MXmlItem& item, MStreamTextWriter& writer, MEscapeConvertor& convertor, int level, int depth)
{
    CheckDepth(depth);
    CheckNames(item);
    writer.WriteTabs(level);
    WriteStartTag(item, writer, convertor);
    if (!HasContent(item))
    {
        writer.WriteLine("/>");
        return;
    }
    writer.WriteLine(">");

    // Escaping comes before wrapping, so the lengths below count escaped characters, with "&lt;"
    // taking four.
    MStringT<60> text = convertor.ConvertSpecialChars(item.GetValue().GetString());
    const int length = text.GetLength();
    int p = 0;
    while (p < length)
    {
        writer.WriteTabs(level + 1);
        if (length - p > 60)
        {
            int q = p + 60;
            // The search runs forward from 60 characters, so a line can be longer than that but a
            // word is never cut. With 100 characters left and the next space at offset 70, the
            // line gets 70 characters and the rest starts at offset 71; the line break takes the
            // place of the space. When no space follows, the whole remainder goes out as one line.
            while (q < length && text[q] != ' ')
                ++q;
            if (q < length)
            {
                writer.WriteLine(Slice(text, p, q - p));
                p = q + 1;
                continue;
            }
        }
        writer.WriteLine(p == 0 ? text : Slice(text, p, length - p));
        break;
    }

    // Indentation of children stops at 32 tabs, which keeps deeply nested documents from filling
    // up with tabs.
    const int childLevel = level + 1 < 32 ? level + 1 : 32;
    for (const MXmlItem* child = item.GetFirstSubItem(); child; child = child->GetNext())
        WriteIndented(*child, writer, convertor, childLevel, depth + 1);

    writer.WriteTabs(level);
    MStringT<60> end("</");
    end << item.GetName() << ">";
    writer.WriteLine(end);
}

// Writes the value unwrapped and adds no indentation. Here level serves only to decide on the line
// break after the element.
void WriteMinimal(const MXmlItem& item, MStreamTextWriter& writer, MEscapeConvertor& convertor, int level, int depth)
{
    CheckDepth(depth);
    CheckNames(item);
    WriteStartTag(item, writer, convertor);
    if (!HasContent(item))
        writer.WriteText("/>");
    else
    {
        writer.WriteText(">");
        if (!item.GetValue().IsEmpty())
            writer.WriteText(convertor.ConvertSpecialChars(item.GetValue().GetString()));
        for (const MXmlItem* child = item.GetFirstSubItem(); child; child = child->GetNext())
            WriteMinimal(*child, writer, convertor, level + 1, depth + 1);
        MStringT<60> end("</");
        end << item.GetName() << ">";
        writer.WriteText(end);
    }
    // Starting from level 0, the root and its direct children each end with a line break, and
    // anything deeper runs on without one.
    if (level <= 1)
        writer.WriteText("\n");
}

} // namespace

void MXmlItem::SaveXML_(MStreamTextWriter& writer, MEscapeConvertor& convertor, int level) const
{
    // The depth count starts at 1 whatever level the caller passes, so a larger starting
    // indentation does not use up the nesting limit.
    WriteIndented(*this, writer, convertor, level, 1);
}

void MXmlItem::SaveXMLMinimalistic_(MStreamTextWriter& writer, MEscapeConvertor& convertor, int level) const
{
    WriteMinimal(*this, writer, convertor, level, 1);
}

void MXmlItem::SaveXML(MStream& stream, char compressed, char minimal) const
{
    if (compressed)
    {
        MZLibStream zlib;
        zlib.Reset(&stream, 1, 100);
        // The nested call passes compressed as 0, which ends the recursion, and minimal as 1, so
        // the caller's own minimal argument has no effect on compressed output.
        SaveXML(zlib, 0, 1);
        zlib.Finalize();
        zlib.Close();
        return;
    }
    MStreamTextWriter writer(stream, "utf-8");
    MEscapeConvertor convertor;
    convertor.InitializeEncoder();
    try
    {
        writer.WriteLine(kDeclaration);
        if (minimal)
            SaveXMLMinimalistic_(writer, convertor, 0);
        else
            SaveXML_(writer, convertor, 0);
    }
    catch (...)
    {
        // Text produced before the error is still flushed to the stream, so the caller may find a
        // partial document there when the exception arrives.
        writer.Flush();
        throw;
    }
    writer.Flush();
}

void MXmlItem::SaveXML(const MStringT<60>& path, char compressed) const
{
    // The document is built in memory first and replaces the file in one
    // step, so that an error leaves an existing file untouched instead of a
    // half-written one.
    MMemoryStream memory;
    // An uncompressed file gets the indented form; a compressed one becomes minimal inside the
    // called entry.
    SaveXML(memory, compressed, 0);
    MAtomicFileStream file(path);
    file.Write(memory.GetData(), memory.GetSize());
    file.Commit();
}
