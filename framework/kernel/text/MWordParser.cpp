#include "text/MWordParser.h"

#include "runtime/MException.h"
#include "text/MStringCompare.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Word parser

namespace
{

// Appends count units of from, starting at start, in one copy.
void AppendRange(MStringT<60>& to, MStringT<60> const& from, int start, int count)
{
    if (count <= 0)
        return;
    MChar const* units = from.GetUnits();
    if (units == nullptr)
    {
        to << from.GetSubString(start, count);
        return;
    }
    int const old = to.GetLength();
    to.PrepareToModifyAndResize(old + count);
    std::memcpy(to.GetBuffer() + old, units + start, static_cast<std::size_t>(count) * sizeof(MChar));
    to.SetLength(old + count);
}

} // namespace

inline int MWordParser::ClassOf(char16_t u) const
{
    if (u > 255)
        return WordCharacter;
    int c = classes[u];
    // Any class other than word and special separates.
    return c == WordCharacter || c == SpecialCharacter ? c : Separator;
}

bool MWordParser::NeedCharacter()
{
    while (position >= line.GetLength())
    {
        if (!source || !source->codec || !source->reader || !source->codec->ReadLine(*source->reader, line))
        {
            line.InitializeEmptyString();
            position = 0;
            endOfInput = 1;
            return false;
        }
        position = 0;
    }
    return true;
}

void MWordParser::ThrowNoDelimiter()
{
    endOfInput = 1;
    throw MException("Invalid file contents. No ending delimiter found.", MException::InputOutputFailure);
}

MStringT<60> MWordParser::Read()
{
    // One named result on every path: built in the caller's place.
    MStringT<60> word;
    // Skip separators, crossing into further lines. The scans run on a local
    // index: a store to the field could change the line for all the compiler
    // knows.
    for (;;)
    {
        if (!NeedCharacter())
            return word;
        int const length = line.GetLength();
        int p = position;
        while (p < length && ClassOf(line[p]) == Separator)
            ++p;
        position = p;
        if (p < length)
            break;
    }
    MChar first = line[position];
    if (ClassOf(first) == SpecialCharacter)
    {
        word << first;
        return word;
    }
    // The word runs over word characters; the end of the line ends it too,
    // whatever class the user gave to the zero.
    int start = position;
    int length = line.GetLength();
    int p = start;
    while (p < length && ClassOf(line[p]) == WordCharacter)
        ++p;
    position = p;
    AppendRange(word, line, start, position - start);
    if (!(position < length && ClassOf(line[position]) == SpecialCharacter))
        ++position;
    return word;
}

MChar MWordParser::ReadSpecChar()
{
    for (;;)
    {
        if (!NeedCharacter())
            return MChar(u'\0');
        MChar c = line[position];
        int cls = ClassOf(c);
        if (cls == WordCharacter)
            return MChar(u'\0');
        ++position;
        if (cls == SpecialCharacter)
            return c;
    }
}

MStringT<60> MWordParser::ReadCollapsed(MChar stop, bool throwAtEnd)
{
    MStringT<60> result;
    bool pending = false;
    if (!NeedCharacter())
        return result;
    for (;;)
    {
        if (position >= line.GetLength())
        {
            // A line break counts as a blank.
            pending = true;
            if (!NeedCharacter())
            {
                if (throwAtEnd)
                    ThrowNoDelimiter();
                return result;
            }
            continue;
        }
        MChar c = line[position];
        if (c <= 32)
        {
            pending = true;
            ++position;
            continue;
        }
        if (c == stop)
        {
            ++position;
            if (pending)
                result << MChar(u' ');
            return result;
        }
        int start = position;
        int length = line.GetLength();
        int p = start;
        while (p < length && line[p] > 32 && line[p] != stop)
            ++p;
        position = p;
        if (!result.IsEmpty() || pending)
            result << MChar(u' ');
        AppendRange(result, line, start, position - start);
        pending = false;
        if (position < length && line[position] == stop)
        {
            ++position;
            return result;
        }
    }
}

MStringT<60> MWordParser::ReadToCharacterNoException(MChar stop)
{
    return ReadCollapsed(stop, false);
}

MStringT<60> MWordParser::ReadToCharacter(MChar stop, char collapse)
{
    // One named result on every path: built in the caller's place.
    MStringT<60> result;
    if (collapse)
    {
        result = ReadCollapsed(stop, true);
        return result;
    }
    if (!NeedCharacter())
        return result;
    for (;;)
    {
        if (!NeedCharacter())
            ThrowNoDelimiter();
        int length = line.GetLength();
        int end = position;
        while (end < length && line[end] != stop)
            ++end;
        AppendRange(result, line, position, end - position);
        if (end < length)
        {
            position = end + 1;
            return result;
        }
        position = length;
    }
}

namespace
{

inline char16_t FoldLower(char16_t u)
{
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 0x20) : u;
}

// Whether the lower-cased sequence starts at line[p] inside the word there.
bool SequenceAt(MStringT<60> const& line, int p, MStringT<60> const& lowered)
{
    int const m = lowered.GetLength();
    if (m > line.GetLength() - p)
        return false;
    for (int j = 0; j < m; ++j)
    {
        char16_t const u = line[p + j];
        if (u <= 32 || FoldLower(u) != char16_t(lowered[j]))
            return false;
    }
    return true;
}

} // namespace

MStringT<60> MWordParser::ReadToSequence(MStringT<60> const& sequence)
{
    MStringT<60> result;
    if (!NeedCharacter())
        return result;
    MStringT<60> lowered = sequence;
    lowered.LowerCase();
    for (;;)
    {
        for (;;)
        {
            if (!NeedCharacter())
                ThrowNoDelimiter();
            if (line[position] > 32)
                break;
            ++position;
        }
        // The word is scanned only up to the sequence: documents whose
        // sections follow each other without blanks (one long word) read in
        // linear time.
        int const start = position;
        int const length = line.GetLength();
        bool found = false;
        while (position < length && line[position] > 32)
        {
            if (lowered.GetLength() > 0 && SequenceAt(line, position, lowered))
            {
                found = true;
                break;
            }
            ++position;
        }
        if (found)
        {
            int const e = position - start;
            position += lowered.GetLength();
            if (e > 0)
            {
                if (!result.IsEmpty())
                    result << MChar(u' ');
                AppendRange(result, line, start, e);
            }
            return result;
        }
        if (!result.IsEmpty())
            result << MChar(u' ');
        AppendRange(result, line, start, position - start);
    }
}

// ---------------------------------------------------------------------------
// Character replacer

MStringT<60> MCharReplacer::Replace(MStringT<60> const& text) const
{
    MStringT<60> result;
    MChar staging[1024];
    int count = 0;
    auto flush = [&]
    {
        if (count == 0)
            return;
        int old = result.GetLength();
        result.PrepareToModifyAndResize(old + count);
        std::memcpy(result.GetBuffer() + old, staging, sizeof(MChar) * size_t(count));
        result.SetLength(old + count);
        count = 0;
    };
    int n = text.GetLength();
    for (int i = 0; i < n; ++i)
    {
        MChar u = text[i];
        if (u < 256 && replace[u])
        {
            flush();
            result << replacements[u];
            continue;
        }
        staging[count++] = u;
        if (count == 1024)
            flush();
    }
    flush();
    return result;
}

// ---------------------------------------------------------------------------
// Escape convertor

namespace
{

MStringT<60> ReferenceOf(MEscapeConvertor::Item const& item)
{
    MStringT<60> reference("&");
    reference << item.name << ";";
    return reference;
}

} // namespace

MEscapeConvertor::MEscapeConvertor()
{
    static const Item DefItems[6] = {
        {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"},
    };
    count = 6;
    items = DefItems;
}

MEscapeConvertor::~MEscapeConvertor()
{
    delete encoder;
}

void MEscapeConvertor::InitializeEncoder()
{
    delete encoder;
    encoder = nullptr;
    auto* replacer = new MCharReplacer();
    for (int i = 0; i < count; ++i)
    {
        replacer->replace[items[i].character] = 1;
        replacer->replacements[items[i].character] = ReferenceOf(items[i]);
    }
    encoder = replacer;
}

MStringT<60> MEscapeConvertor::ConvertSpecialChars(MStringT<60> text) const
{
    if (encoder)
        return encoder->Replace(text);
    // Table order matters: "&" first, so inserted references stay as they are.
    for (int i = 0; i < count; ++i)
        text.ReplaceAllT(MStringT<60>(MChar(items[i].character)), ReferenceOf(items[i]), 1);
    return text;
}

MStringT<60> MEscapeConvertor::ConvertEscapeSequencies(MStringT<60> text) const
{
    int const n = text.GetLength();
    int d = text.SearchCST("&", 0);
    if (d < 0)
        return text;
    // One pass from left to right: every reference is looked at once, and
    // a character that a reference gave is never read again (so "&amp;lt;"
    // gives "&lt;"). A text full of references costs linear time.
    MStringT<60> result;
    result.PrepareToModifyAndResize(n);
    int copied = 0;
    for (; d >= 0 && d < n; d = text.SearchCST("&", d + 1))
    {
        for (int i = 0; i < count; ++i)
        {
            MStringT<60> name(items[i].name);
            int const length = name.GetLength();
            if (MStringCompare::CompareStrings(text, d + 1, name, 0, length) == 0)
            {
                if (d > copied)
                    result << text.GetSubString(copied, d - copied);
                result << MChar(items[i].character);
                // The "&", the name and the one character after it.
                copied = d + 1 + length + 1 < n ? d + 1 + length + 1 : n;
                d = copied - 1;
                break;
            }
        }
    }
    if (copied == 0)
        return text;
    if (copied < n)
        result << text.GetSubString(copied, n - copied);
    return result;
}

MStringT<60> MEscapeConvertor::ConvertToXML(MStringT<60> text)
{
    static MEscapeConvertor escconvertor;
    return escconvertor.ConvertSpecialChars(text);
}
