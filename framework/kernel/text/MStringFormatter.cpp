/*
 * Fills numbered placeholders in a pattern with arguments and, in the other direction, cuts a text
 * into fields by the same syntax. The formatter parses once, in its constructor: literal text goes
 * to result and a placeholder becomes a slot with an offset into it. An arg call then inserts at
 * its slot's offset and shifts later slots behind it. The scanner also does its matching at
 * construction, and its arg calls only convert stored field texts. In both, nextArgument ties the
 * chained calls to placeholder numbers, so the order of calls matters. ReadPlaceholder serves both
 * sides and keeps their syntax the same.
 */
#include "text/MStringFormatter.h"

#include "runtime/MException.h"

#include <algorithm>
#include <cstring>

namespace
{

// Separate bits, because a slot collects them with "or" and the scanner masks out the hexadecimal
// one.
constexpr std::uint8_t FlagHexadecimal = 1;
constexpr std::uint8_t FlagPlus = 2;

// Sign, padding and digits of an integer text; the width is clamped so that
// the digits and their padding stay within this many units.
constexpr int MaximumIntegerDigits = 62;

[[noreturn]] void ThrowUnclosedPlaceholder()
{
    throw MException("Formatting string ends in an argument specification.", MException::General);
}

// The options of one placeholder as the pattern gives them.
struct Placeholder
{
    int number = 0;
    std::uint8_t flags = 0;
    // Tells a given pad and width from the defaults, so that Parse overwrites those of a slot only
    // when the pattern names them; hasDecimals does the same for decimals.
    bool hasPad = false;
    char pad = ' ';
    int width = 0;
    bool hasDecimals = false;
    int decimals = 4;
};

constexpr bool IsDigit(char16_t unit) noexcept
{
    return unit >= u'0' && unit <= u'9';
}

// An optional "-" and decimal digits within the next `limit` characters.
template <typename Unit>
int ReadSmallNumber(Unit const* pattern, int& position, int limit) noexcept
{
    // The "-" counts towards the limit: with a limit of 2, "-12" gives -1 and leaves the "2"
    // unread. A "-" without digits is consumed and gives 0.
    int used = 0;
    bool negative = false;
    if (MChar(pattern[position]) == u'-')
    {
        negative = true;
        used = 1;
    }
    int value = 0;
    while (used < limit && IsDigit(MChar(pattern[position + used])))
    {
        value = value * 10 + (MChar(pattern[position + used]) - u'0');
        ++used;
    }
    position += used;
    return negative ? -value : value;
}

// Reads the placeholder whose "{" stood before position; returns the position
// after its "}". Throws when the pattern ends first.
template <typename Unit>
int ReadPlaceholder(Unit const* pattern, int position, Placeholder& placeholder)
{
    // The clamp keeps the number a valid index into slots and fields: "{99}" becomes 31 and "{-5}"
    // becomes 0.
    placeholder.number =
        std::clamp(ReadSmallNumber(pattern, position, 3), 0, MStringFormatter::MaximumPlaceholders - 1);
    for (;;)
    {
        char16_t const unit = MChar(pattern[position]);
        switch (unit)
        {
        case 0:
            ThrowUnclosedPlaceholder();
        case u'}':
            return position + 1;
        case u'x':
            placeholder.flags |= FlagHexadecimal;
            ++position;
            break;
        case u'+':
            placeholder.flags |= FlagPlus;
            ++position;
            break;
        // A zero directly after "{" belongs to the number, so a zero pad needs a separator:
        // "{002}" is placeholder 2, while "{0:02}" is placeholder 0 padded with zeros to width 2.
        case u' ':
        case u'0':
            placeholder.hasPad = true;
            placeholder.pad = static_cast<char>(unit);
            ++position;
            placeholder.width = ReadSmallNumber(pattern, position, 2);
            break;
        case u'.':
            placeholder.hasDecimals = true;
            ++position;
            placeholder.decimals = ReadSmallNumber(pattern, position, 2);
            break;
        default:
            ++position; // separators such as ":" and ";"
            break;
        }
    }
}

// Throws when some placeholder of the pattern is not closed. The scanner
// checks the whole pattern before it matches, so that a broken pattern
// fails whatever text it meets.
template <typename Unit>
void CheckPattern(Unit const* pattern)
{
    int position = 0;
    for (;;)
    {
        char16_t const unit = MChar(pattern[position]);
        if (unit == 0)
            return;
        if (unit == u'{')
        {
            if (MChar(pattern[position + 1]) == u'{')
            {
                position += 2;
                continue;
            }
            // The options read here are dropped; only the new position and the possible throw
            // matter.
            Placeholder placeholder;
            position = ReadPlaceholder(pattern, position + 1, placeholder);
        }
        else if (unit == u'}')
        {
            // Skips the character made literal too, so that the "{" of "}{" does not open a
            // placeholder. At the end of the pattern it steps by one only, to stop on the
            // terminator and not behind it.
            position += MChar(pattern[position + 1]) == 0 ? 1 : 2;
        }
        else
        {
            ++position;
        }
    }
}

// Appends count units (8-bit bytes widen as signed bytes) to text.
template <typename Unit>
void AppendUnits(MStringT<60>& text, Unit const* units, int count)
{
    if (count <= 0)
        return;
    int const length = text.GetLength();
    text.PrepareToModifyAndResize(length + count);
    MChar* const buffer = text.GetBuffer();
    if constexpr (sizeof(Unit) == sizeof(MChar))
    {
        std::memcpy(buffer + length, units, static_cast<std::size_t>(count) * sizeof(MChar));
    }
    else
    {
        for (int i = 0; i < count; ++i)
            buffer[length + i] = MChar(units[i]);
    }
    text.SetLength(length + count);
}

// Inserts count units into text at position (0 to its length).
template <typename Unit>
void InsertUnits(MStringT<60>& text, int position, Unit const* units, int count)
{
    int const length = text.GetLength();
    text.PrepareToModifyAndResize(length + count);
    MChar* const buffer = text.GetBuffer();
    // The old tail and its new place overlap whenever the tail is longer than count, hence
    // memmove. It must move before the new units are written over its old place.
    std::memmove(buffer + position + count, buffer + position,
                 static_cast<std::size_t>(length - position) * sizeof(MChar));
    if constexpr (sizeof(Unit) == sizeof(MChar))
    {
        std::memcpy(buffer + position, units, static_cast<std::size_t>(count) * sizeof(MChar));
    }
    else
    {
        for (int i = 0; i < count; ++i)
            buffer[position + i] = MChar(units[i]);
    }
    text.SetLength(length + count);
}

// Integer text written right to left ending at end; returns its start.
char* WriteInteger(char* end, bool negative, unsigned long long magnitude, bool plus, std::uint8_t flags, int width,
                   char pad) noexcept
{
    // Fills the buffer backwards, since division yields the lowest digit first. The caller must
    // leave room before end for MaximumIntegerDigits units and a sign.
    unsigned const radix = (flags & FlagHexadecimal) ? 16 : 10;
    // Only the upper bound matters here; a zero or negative width simply adds no padding.
    width = std::min(width, MaximumIntegerDigits);
    char* position = end;
    int digits = 0;
    // The body runs at least once, so that 0 still gives the digit "0".
    do
    {
        *--position = MChar::HexaCharacters[magnitude % radix];
        magnitude /= radix;
        ++digits;
    } while (magnitude != 0);
    while (digits < width)
    {
        *--position = pad;
        ++digits;
    }
    // The sign goes in front of the padding and is not counted in the width: -5 with width 3 gives
    // "-005" with a zero pad.
    if (negative)
        *--position = '-';
    if (plus)
        *--position = '+';
    return position;
}

} // namespace

// ---------------------------------------------------------------------------
// MStringFormatter

MStringFormatter::MStringFormatter(MStringT<60> const& pattern) : argumentCount(0), nextArgument(0)
{
    // Must come before Parse, which treats offset -1 as "no placeholder yet" and adds flags to
    // what the slot holds.
    for (Slot& slot : slots)
        slot = Slot{-1, 0, 0, ' ', 4, 0};
    if (char const* bytes = pattern.GetLiteralText())
        Parse(bytes);
    else
        Parse(pattern.GetUnits());
}

template <typename Unit>
void MStringFormatter::Parse(Unit const* pattern)
{
    // Literal text is gathered in a staging buffer and appended to the result
    // when it is full and at the end; offsets count what is still staged.
    constexpr int StageSize = 255;
    MChar stage[StageSize];
    int staged = 0;
    auto put = [&](MChar unit)
    {
        // Flushing moves units from staged to the length of result, so the sum of both, which the
        // slot offsets use, stays the same.
        if (staged == StageSize)
        {
            AppendUnits(result, stage, staged);
            staged = 0;
        }
        stage[staged++] = unit;
    };

    int position = 0;
    for (;;)
    {
        MChar const unit = MChar(pattern[position]);
        if (unit == 0)
            break;
        if (unit == u'{')
        {
            if (MChar(pattern[position + 1]) == u'{')
            {
                put(MChar(u'{'));
                position += 2;
                continue;
            }
            Placeholder placeholder;
            position = ReadPlaceholder(pattern, position + 1, placeholder);
            int const n = placeholder.number;
            // The highest number decides, not how many placeholders there are: "{2}" alone gives
            // 3, and the first two arg calls then find slots with offset -1.
            argumentCount = std::max(argumentCount, n + 1);
            Slot& slot = slots[n];
            // An offset counts literal units only, as no argument is in place yet: "x={0}, y={1}"
            // gives the text "x=, y=" with offsets 2 and 6.
            slot.offset = result.GetLength() + staged;
            // Placeholders without literal text between them share an offset, and rank records
            // which stands further right. In "{1}{0}" slot 1 gets rank 0 and slot 0 gets rank 1.
            for (int j = 0; j < argumentCount; ++j)
            {
                if (j != n && slots[j].offset == slot.offset && slot.rank < 255)
                    ++slot.rank;
            }
            // A number used again keeps the flags it had, while its offset is replaced; its
            // argument is inserted once, at the last place.
            slot.flags |= placeholder.flags;
            if (placeholder.hasPad)
            {
                slot.pad = placeholder.pad;
                // Two characters can spell 99; the clamp brings that to 62, which also fits the
                // int8_t field.
                slot.width = static_cast<std::int8_t>(std::clamp(placeholder.width, -9, MaximumIntegerDigits));
            }
            if (placeholder.hasDecimals)
                slot.decimals = static_cast<std::int8_t>(std::clamp(placeholder.decimals, 0, 99));
        }
        else if (unit == u'}')
        {
            // "}" makes the next character literal; a "}" at the very end
            // has nothing to make literal and stands for nothing.
            MChar const next = MChar(pattern[position + 1]);
            if (next == 0)
            {
                ++position;
                continue;
            }
            put(next);
            position += 2;
        }
        else
        {
            put(unit);
            ++position;
        }
    }
    AppendUnits(result, stage, staged);
}

template <typename Unit>
void MStringFormatter::Insert(Unit const* units, int count)
{
    // Counts the call even when nothing is inserted, so an empty text uses up its placeholder and
    // the next argument still meets its own.
    int const k = nextArgument++;
    // Calls beyond the placeholders, and numbers the pattern skipped, have
    // nowhere to go.
    if (k >= argumentCount || slots[k].offset < 0 || count <= 0)
        return;
    Slot const& slot = slots[k];
    // Keeps the position within the text, as InsertUnits requires.
    int const position = std::min(static_cast<int>(slot.offset), result.GetLength());
    InsertUnits(result, position, units, count);
    // Slots before k have had their argument and need no offset any more. At an equal offset only
    // a higher rank moves: after "ab" goes into slot 0 of "{0}{1}", slot 1 moves from 0 to 2, but
    // in "{1}{0}" it stays at 0 and its text lands in front.
    for (int j = k + 1; j < argumentCount; ++j)
    {
        Slot& later = slots[j];
        if (later.offset > position || (later.offset == position && later.rank > slot.rank))
            later.offset += count;
    }
}

void MStringFormatter::InsertNumber(char const* text, int count)
{
    Insert(text, count);
}

MStringFormatter& MStringFormatter::arg(MStringBase const& text)
{
    // Inserting the result into itself would change the text while it is being read, so a copy is
    // inserted. The copy has another address, which ends the recursion.
    if (&text == &result)
    {
        MStringT<60> const copy(result);
        return arg(copy);
    }
    if (char const* bytes = text.GetLiteralText())
        Insert(bytes, text.GetLength());
    else
        Insert(text.GetUnits(), text.GetLength());
    return *this;
}

MStringFormatter& MStringFormatter::arg(char const* text)
{
    // A null pointer counts as an empty text and still uses up its placeholder.
    Insert(text, text ? static_cast<int>(std::strlen(text)) : 0);
    return *this;
}

MStringFormatter& MStringFormatter::arg(long long value)
{
    // Looks at the slot without advancing nextArgument, which is left to Insert. Past the last
    // placeholder the defaults serve, and Insert drops the text.
    Slot const slot = nextArgument < argumentCount ? slots[nextArgument] : Slot{-1, 0, 0, ' ', 4, 0};
    bool const negative = value < 0;
    // Negating in unsigned arithmetic also covers the smallest long long, whose magnitude, 2 to
    // the power of 63, does not fit the signed type.
    unsigned long long const magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Holds the 62 units of padded digits and one sign; "-" and "+" cannot both occur, since the
    // plus needs a value of at least 1.
    char text[80];
    char* const end = text + sizeof(text);
    char const* const start =
        WriteInteger(end, negative, magnitude, (slot.flags & FlagPlus) && value >= 1, slot.flags, slot.width, slot.pad);
    InsertNumber(start, static_cast<int>(end - start));
    return *this;
}

MStringFormatter& MStringFormatter::arg(unsigned long long value)
{
    Slot const slot = nextArgument < argumentCount ? slots[nextArgument] : Slot{-1, 0, 0, ' ', 4, 0};
    char text[80];
    char* const end = text + sizeof(text);
    char const* const start =
        WriteInteger(end, false, value, (slot.flags & FlagPlus) && value != 0, slot.flags, slot.width, slot.pad);
    InsertNumber(start, static_cast<int>(end - start));
    return *this;
}

MStringFormatter& MStringFormatter::arg(double value)
{
    Slot const slot = nextArgument < argumentCount ? slots[nextArgument] : Slot{-1, 0, 0, ' ', 4, 0};
    // Without a place for the text the formatting is skipped, but the call must still be counted.
    // The other paths end in Insert, which counts them, so nextArgument moves once per call.
    if (slot.offset < 0)
    {
        ++nextArgument;
        return *this;
    }
    MStringT<60> text;
    // Only the decimals of the slot apply; its width and pad have no effect on floating point.
    text.InitializeFloat(value, slot.decimals);
    if ((slot.flags & FlagPlus) && value > 1e-10)
    {
        MStringT<60> signedText("+");
        signedText << text;
        return arg(signedText);
    }
    return arg(text);
}

// ---------------------------------------------------------------------------
// MStringScanner

namespace
{

// The terminating 0 counts as blank too. A loop over non-blanks therefore stops at the end by
// itself, while a loop over blanks must test for 0 separately.
constexpr bool IsBlank(char16_t unit) noexcept
{
    return unit <= u' ';
}

// A copy of units [begin, end) of a text.
template <typename Unit>
MStringT<60> Span(Unit const* text, int begin, int end)
{
    MStringT<60> span;
    AppendUnits(span, text + begin, end - begin);
    return span;
}

int DigitValue(char16_t unit, bool hexadecimal) noexcept
{
    if (hexadecimal)
        return MChar(unit).GetHexaValue();
    return IsDigit(unit) ? unit - u'0' : -1;
}

// An optional "-" and digits, accumulated with wrap-around; the result's
// low bits are the value in any narrower width.
unsigned long long ParseInteger(MStringBase const& text, bool hexadecimal) noexcept
{
    int i = 0;
    bool const negative = text[0] == u'-';
    if (negative)
        ++i;
    // Stops at the first unit that is not a digit, the terminator included: "12ab" gives 12 in
    // decimal and 4779 in hexadecimal.
    unsigned long long value = 0;
    for (;; ++i)
    {
        int const digit = DigitValue(text[i], hexadecimal);
        if (digit < 0)
            break;
        value = value * (hexadecimal ? 16u : 10u) + static_cast<unsigned>(digit);
    }
    return negative ? 0ull - value : value;
}

} // namespace

MStringScanner::MStringScanner(MStringT<60> const& pattern, MStringT<60> const& theText)
    : text(theText), fieldsReached(0), nextArgument(0)
{
    // Field gives flags no initial value, and fields the scan does not reach would keep it
    // undefined.
    for (Field& field : fields)
        field.flags = 0;
    char const* const patternBytes = pattern.GetLiteralText();
    char const* const textBytes = text.GetLiteralText();
    if (patternBytes)
    {
        CheckPattern(patternBytes);
        if (textBytes)
            Scan(patternBytes, textBytes);
        else
            Scan(patternBytes, text.GetUnits());
    }
    else
    {
        CheckPattern(pattern.GetUnits());
        if (textBytes)
            Scan(pattern.GetUnits(), textBytes);
        else
            Scan(pattern.GetUnits(), text.GetUnits());
    }
}

// Walks pattern and text side by side and returns at the first mismatch. For "{0},{1}" and
// "12,34", field 0 runs up to the comma, the comma matches as literal text, and field 1 takes "34"
// up to the end.
template <typename P, typename T>
void MStringScanner::Scan(P const* pattern, T const* theText)
{
    int position = 0; // in the pattern
    int cursor = 0;   // in the text
    // A placeholder counts as reached only while text is left: "12," against "{0},{1}" reaches one
    // field, not two.
    while (MChar(pattern[position]) != 0 && MChar(theText[cursor]) != 0)
    {
        MChar unit = MChar(pattern[position]);
        if (unit == u'{')
        {
            if (MChar(pattern[position + 1]) == u'{')
            {
                if (MChar(theText[cursor]) != u'{')
                    return;
                position += 2;
                ++cursor;
                continue;
            }
            Placeholder placeholder;
            position = ReadPlaceholder(pattern, position + 1, placeholder);
            ++fieldsReached;
            char16_t const delimiter = MChar(pattern[position]);
            int end = cursor;
            // The delimiter is not consumed here; the next turns of the loop match it as pattern
            // text. If it stands right at the cursor, the field is empty but still counts as
            // reached.
            if (delimiter > u' ')
            {
                while (MChar(theText[end]) != 0 && MChar(theText[end]) != delimiter)
                    ++end;
            }
            else
            {
                while (!IsBlank(MChar(theText[end])))
                    ++end;
            }
            Field& field = fields[placeholder.number];
            field.text = Span(theText, cursor, end);
            field.flags = placeholder.flags & FlagHexadecimal;
            cursor = end;
            continue;
        }
        if (unit == u'}')
        {
            unit = MChar(pattern[position + 1]);
            if (unit == 0)
                return;
            // Moves onto the character made literal, so that the steps below handle it like an
            // ordinary one.
            ++position;
        }
        if (IsBlank(unit))
        {
            // One or more blanks match one or more blanks of any kind.
            if (!IsBlank(MChar(theText[cursor])))
                return;
            while (MChar(pattern[position]) != 0 && IsBlank(MChar(pattern[position])))
                ++position;
            while (MChar(theText[cursor]) != 0 && IsBlank(MChar(theText[cursor])))
                ++cursor;
            if (MChar(theText[cursor]) == 0)
                return;
            continue;
        }
        if (MChar(theText[cursor]) != unit)
            return;
        ++position;
        ++cursor;
    }
}

MStringT<60> const& MStringScanner::GetField(int n) const noexcept
{
    // Static, because a reference is returned and must outlive the call.
    static MStringT<60> const Empty;
    if (n < 0 || n >= MStringFormatter::MaximumPlaceholders)
        return Empty;
    return fields[n].text;
}

MStringScanner::Field const* MStringScanner::NextField() noexcept
{
    int const k = nextArgument;
    // fieldsReached counts placeholders met, repeated ones included, and can exceed the array;
    // hence the second test. The callers advance nextArgument themselves after converting.
    if (k >= fieldsReached || k >= MStringFormatter::MaximumPlaceholders)
        return nullptr;
    return &fields[k];
}

MStringScanner& MStringScanner::arg(long long& value)
{
    // Unlike ReadNarrow, a field without digits gives 0 here and later calls go on with the next
    // field.
    if (Field const* field = NextField())
    {
        value = static_cast<long long>(ParseInteger(field->text, field->flags & FlagHexadecimal));
        ++nextArgument;
    }
    return *this;
}

template <typename Integer>
MStringScanner& MStringScanner::ReadNarrow(Integer& value)
{
    Field const* const field = NextField();
    if (!field)
        return *this;
    bool const hexadecimal = field->flags & FlagHexadecimal;
    char16_t const first = field->text[0];
    if (first != u'-' && DigitValue(first, hexadecimal) < 0)
    {
        // Not a number: the scan ends here for every later call.
        value = 0;
        // Makes NextField return null from now on and lowers GetFieldsReached as well. Reading
        // "7,x,9" by "{0},{1},{2}" into three int variables gives 7 and 0, leaves the third
        // unchanged and reports one field.
        fieldsReached = nextArgument;
        return *this;
    }
    using Unsigned = std::make_unsigned_t<Integer>;
    // Keeps the low bits that fit the target: "300" read into a char gives 44.
    value = static_cast<Integer>(static_cast<Unsigned>(ParseInteger(field->text, hexadecimal)));
    ++nextArgument;
    return *this;
}

MStringScanner& MStringScanner::arg(int& value)
{
    return ReadNarrow(value);
}
MStringScanner& MStringScanner::arg(short& value)
{
    return ReadNarrow(value);
}
// Reads a number and not a character: "65" gives the value 65.
MStringScanner& MStringScanner::arg(char& value)
{
    return ReadNarrow(value);
}

MStringScanner& MStringScanner::arg(double& value)
{
    if (Field const* field = NextField())
    {
        value = field->text.GetDouble();
        ++nextArgument;
    }
    return *this;
}

MStringScanner& MStringScanner::arg(float& value)
{
    if (Field const* field = NextField())
    {
        value = static_cast<float>(field->text.GetDouble());
        ++nextArgument;
    }
    return *this;
}

MStringFormatter& MStringFormatter::arg(MVector2DT<int> const& value)
{
    // Integers ignore the decimals option, so (3, -4) gives "3,-4". The text is a separate object
    // because the temporary formatter, and the result inside it, end with this statement.
    MStringT<60> const text = MStringFormatter(MStringT<60>("{0.6},{1.6}")).arg(value.x).arg(value.y).GetString();
    return arg(static_cast<MStringBase const&>(text));
}
