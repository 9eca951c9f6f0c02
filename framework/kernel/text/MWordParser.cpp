#include "text/MWordParser.h"

#include "runtime/MException.h"
#include "streams/MEncodingStream.h"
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
        if (!ReadLine())
        {
            line.InitializeEmptyString();
            position = 0;
            endOfInput = 1;
            return false;
        }
    }
    return true;
}

bool MWordParser::ReadLine()
{
    if (!source || !source->codec || !source->reader ||
        !MEncodingStream::ReadLine(*source->codec, *source->reader, line))
        return false;
    position = 0;
    ++lineNumber;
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

inline char16_t FoldAsciiLower(char16_t u)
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
        if (u <= 32 || FoldAsciiLower(u) != char16_t(lowered[j]))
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
