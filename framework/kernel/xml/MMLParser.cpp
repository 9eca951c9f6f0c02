#include "xml/MMLParser.h"
#include "xml/MXmlMemoryReader.h"

#include "text/MEncoding.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MStringFormatter.h"
#include "text/MWordParser.h"
#include "text/MEscapeConvertor.h"
#include "streams/MStreamReader.h"
#include "text/MStringAndHash.h"

#include <exception>
#include <utility>

namespace
{

const char kPrefix[] = "Invalid file contents. ";

[[noreturn]] void FailContents(const MStringT<60>& text)
{
    MStringT<60> message(kPrefix);
    message << text;
    throw MException(message);
}

[[noreturn]] void FailContents(const char* pattern, const MStringT<60>& argument)
{
    FailContents(MStringT<60>(MStringFormatter(pattern).arg(argument)));
}

// The character a message shows for what was found: the character, or a
// space when a word followed or the data ended.
MStringT<60> Shown(MChar c)
{
    return c ? MStringT<60>(c) : MStringT<60>(" ");
}

bool StartsWithQuestionMark(const MStringT<60>& name)
{
    return name.GetLength() > 0 && name[0] == MChar('?');
}

bool IsWhitespace(MChar c)
{
    return (unsigned)c <= 32;
}

void Trim(MStringT<60>& text)
{
    const int n = text.GetLength();
    if (n == 0 || (!IsWhitespace(text[0]) && !IsWhitespace(text[n - 1])))
        return;
    text.CutOffFromBeginningT(MStringT<60>::CutOffClassificators::Whitespace());
    text.CutOffFromEndT(MStringT<60>::CutOffClassificators::Whitespace());
}

// Skips whitespace (crossing lines) and consumes the next character;
// 0 at the end of the data.
MChar NextCharacter(MWordParser& parser)
{
    for (;;)
    {
        if (parser.position >= parser.line.GetLength())
        {
            if (!parser.ReadLine())
            {
                parser.endOfInput = 1;
                return MChar(0);
            }
            continue; // a line end counts as whitespace
        }
        MChar c = parser.line[parser.position++];
        if (!IsWhitespace(c))
            return c;
    }
}

// Replaces the references in text; texts without "&" (most of them) are
// left as they are, without a copy.
void Decode(const MEscapeConvertor& convertor, MStringT<60>& text)
{
    const int n = text.GetLength();
    if (const MChar* units = text.GetUnits())
    {
        int i = 0;
        while (i < n && units[i] != MChar('&'))
            ++i;
        if (i == n)
            return;
    }
    text = convertor.ConvertEscapeSequencies(std::move(text));
}

void InstallCharacterClasses(MWordParser& parser)
{
    for (int i = 0; i < 256; ++i)
        parser.classes[i] = i <= 32 ? MWordParser::Separator : MWordParser::WordCharacter;
    for (const char* s = "!\"/<=>"; *s; ++s)
        parser.classes[(unsigned char)*s] = MWordParser::SpecialCharacter;
}

} // namespace

// ---------------------------------------------------------------------------
// MMLParser

template <class Attribute, class AttributeList>
bool MMLParser<Attribute, AttributeList>::Process(MWordParser& parser)
{
    InstallCharacterClasses(parser);
    MEscapeConvertor convertor;
    AttributeList attributes;
    int passes = 0;

    for (;; ++passes)
    {
        // Text before the next '<'.
        MStringT<60> text = parser.ReadToCharacterNoException(MChar('<'));
        Decode(convertor, text);
        if (!text.IsEmpty() && ProcessText(std::move(text)))
            return passes > 0;
        // End of the data.
        if (parser.endOfInput)
            return passes > 0;

        // The kind of mark-up, from the character after '<'.
        MChar kind = parser.ReadSpecChar();
        if (kind == MChar('/'))
        {
            // End tag.
            MStringT<60> name = parser.Read();
            if (parser.ReadSpecChar() != MChar('>'))
                FailContents("Invalid closing element syntax. '{0}'", name);
            if (ProcessTag(std::move(name), attributes, 1))
                return true;
            continue;
        }
        if (kind == MChar('!'))
        {
            // Declaration, comment or CDATA section.
            MChar c = NextCharacter(parser);
            if (c == MChar('-'))
                parser.ReadToSequence("--"
                                      ">");
            else if (c == MChar('['))
            {
                MStringT<60> keyword = parser.ReadToCharacter(MChar('['), 1);
                MStringT<60> content = parser.ReadToSequence("]]>");
                if (MStringCompare::CompareStrings(keyword, 0, MStringT<60>("CDATA"), 0,
                                                   MStringCompare::MaximumCount) == 0)
                {
                    Trim(content);
                    if (!content.IsEmpty())
                        ProcessText(content);
                }
            }
            else
                parser.ReadToCharacter(MChar('>'), 1);
            continue;
        }
        if (kind != MChar(0))
            continue; // A special character right after '<' ends the pass.

        // Start tag or processing instruction.
        MStringT<60> name = parser.Read();
        if (name.IsEmpty())
            FailContents("No element name found. '{0}'", " ");
        bool selfClosed = false;
        for (;;)
        {
            MChar c = parser.ReadSpecChar();
            if (c == MChar('>'))
                break;
            if (c == MChar('/'))
            {
                MChar next = parser.ReadSpecChar();
                if (next != MChar('>'))
                    FailContents("Invalid element finishing sequence. '{0}'", Shown(next));
                if (ProcessTag(name, attributes, 0))
                    return true;
                selfClosed = true;
                break;
            }
            if (c != MChar(0))
                FailContents("Special character found where attribute was expected. '{0}'", Shown(c));

            MStringT<60> attributeName = parser.Read();
            if (attributeName.GetLength() == 1 && attributeName[0] == MChar('?'))
            {
                MChar next = parser.ReadSpecChar();
                if (next != MChar('>'))
                    FailContents("Invalid special element sequence. '{0}'", Shown(next));
                selfClosed = true;
                break;
            }
            MChar equals = parser.ReadSpecChar();
            if (equals != MChar('='))
                FailContents("Invalid character found where attribute was expected. '{0}'", Shown(equals));
            MStringT<60> value =
                parser.ReadSpecChar() == MChar('"') ? parser.ReadToCharacter(MChar('"'), 0) : parser.Read();
            Decode(convertor, value);
            ChargeAttribute((long long)sizeof(Attribute) + 2ll * (attributeName.GetLength() + value.GetLength()));
            // Every attribute is kept, in order, also a second one of a
            // name: lookups find the first.
            attributes.Append(new Attribute(MStringAndHashT<24>(attributeName), MVariant(value)));
        }

        if (StartsWithQuestionMark(name))
        {
            // A processing instruction; its encoding selects the codec of the
            // lines that follow.
            if (parser.source)
            {
                MStringAndHashT<24> encoding("encoding");
                for (Attribute* a = attributes.GetFirst(); a; a = a->GetNext())
                    if (a->Matches(encoding))
                    {
                        parser.source->codec = MEncoding::GetCodec(a->GetValue().GetString());
                        break;
                    }
            }
        }
        else if (ProcessTag(std::move(name), attributes, selfClosed ? 1 : 0))
        {
            attributes.Clear(0);
            return true;
        }
        attributes.Clear(0);
    }
}

template class MMLParser<MAttribute, MAttributeList>;

// ---------------------------------------------------------------------------
// MXMLParser

namespace MLibraryInternals
{

bool MXMLParser::ProcessTag(MStringT<60> name, MAttributeList& attributes, char closing)
{
    if (!closing)
    {
        if (++depth > MXmlItem::MaxDepth)
            FailContents(MStringT<60>("Elements are nested too deeply."));
        budget.Charge(MXmlLoadBudget::ElementCost(name));
        if (!current)
        {
            root->SetName(name);
            current = root;
            hasRoot = true;
        }
        else
            current = current->AddSubItem(name);
        current->TakeAttributes(attributes);
        return false;
    }
    if (!current || MStringCompare::CompareStrings(name, 0, current->GetName(), 0, MStringCompare::MaximumCount) != 0)
        FailContents(MStringT<60>("Invalid closing element name."));
    --depth;
    current = current == root ? nullptr : current->GetParent();
    return current == nullptr;
}

bool MXMLParser::ProcessText(MStringT<60> text)
{
    Trim(text);
    if (text.IsEmpty())
        return false;
    if (!current)
    {
        MStringT<60> shown = text.GetLength() > 32 ? text.GetSubString(0, 32) : text;
        throw MException(MStringFormatter("Text outside of any element. '{0}'").arg(shown));
    }
    budget.Charge(2ll * (text.GetLength() + 1));
    MVariant& value = current->GetValue();
    if (!value.IsEmpty())
        value.AppendString(" ");
    value.AppendString(text);
    return false;
}

} // namespace MLibraryInternals

// ---------------------------------------------------------------------------
// MXmlItem text reader

void MXmlItem::LoadXML(MStream& stream)
{
    int line = 0;
    LoadXML(stream, line);
}

void MXmlItem::LoadXML(MStream& stream, int& line)
{
    line = 0;
    Clear();
    // A document in memory is read in one pass where it can be; the
    // scanner below reads (and reports) every other one.
    if (MMemoryStream* memory = dynamic_cast<MMemoryStream*>(&stream))
    {
        const long long at = memory->GetPosition();
        const long long size = memory->GetSize();
        std::size_t consumed = 0;
        if (at >= 0 && at <= size && memory->GetData() != nullptr &&
            MLibraryInternals::ReadXmlInMemory(*this, memory->GetData() + at, static_cast<std::size_t>(size - at),
                                               consumed))
        {
            memory->Seek(at + static_cast<long long>(consumed), MStream::FromStart);
            return;
        }
    }
    MStreamReader reader(stream, 1024);
    MWordParser::Source source;
    source.reader = &reader;
    source.codec = MEncoding::GetCodec("utf-8");
    MWordParser parser;
    parser.source = &source;
    MLibraryInternals::MXMLParser builder(*this);
    // A failure reports the line the scan reached. Noted as the failure
    // passes, not caught and thrown again: a second throw cost as much as
    // the first, and loaders of damaged documents meet many failures.
    struct LineOnFailure
    {
        int& line;
        MWordParser const& parser;
        int const exceptions = std::uncaught_exceptions();
        ~LineOnFailure()
        {
            if (std::uncaught_exceptions() > exceptions)
                line = parser.lineNumber;
        }
    } const onFailure{line, parser};
    if (!builder.Process(parser))
        throw MException("Error parsing a XML file.");
    if (!builder.HasRoot())
        throw MException("The XML does not contain any elements.");
    // The scan stops at the root's end tag; data that ends while elements
    // are still open is a damaged document, not a complete one.
    if (MXmlItem* open = builder.GetCurrent())
        FailContents("Missing closing element '{0}'.", open->GetName());
}
