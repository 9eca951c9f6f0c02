#pragma once

#include "containers/MVector2D.h"
#include "text/MString.h"

#include <concepts>
#include <cstdint>

// Pattern syntax shared by MStringFormatter and MStringScanner:
//   "{n options}"  placeholder n (0 to 31; up to three characters: an
//                  optional "-" and digits, so "{}" is 0 and "{002}" is 2),
//                  then options up to "}": "x" hexadecimal, "+" explicit
//                  plus, " " or "0" pad character followed by a width (an
//                  optional "-" and up to two characters of digits), "."
//                  followed by decimals (likewise; 4 unless given). Other
//                  characters are ignored, so ":" and ";" serve as
//                  separators: "{0:02}", "{0;+.02}".
//   "{{"           one literal "{".
//   "}c"           the character c taken literally ("}}" is one "}").
// A pattern that ends inside a placeholder throws MException "Formatting
// string ends in an argument specification.". Numbers outside 0 to 31 are
// clamped into that range; integer widths are clamped to 62 digits and
// decimals to 0 to 99.

// Builds a message from a pattern with numbered placeholders. The arguments
// come through a chain of arg calls, one per placeholder number in number
// order; each is inserted where its placeholder stood:
//     MStringFormatter("Could not open \"{0}\" ({1}).").arg(path).arg(code)
// A short-lived object owned by its caller; it shares nothing. Number texts
// never depend on the C locale.
class MStringFormatter
{
public:
    explicit MStringFormatter(MStringT<60> const& pattern);

    // Texts are inserted unchanged; no option applies to them.
    MStringFormatter& arg(MStringBase const& text);
    MStringFormatter& arg(char const* text);
    // Integers: "-" for negative values, then the digits (upper-case
    // hexadecimal with "x") padded on the left to the width; "+" before
    // values of 1 or more when asked for.
    MStringFormatter& arg(long long value);
    MStringFormatter& arg(unsigned long long value);
    MStringFormatter& arg(int value) { return arg(static_cast<long long>(value)); }
    MStringFormatter& arg(long value) { return arg(static_cast<long long>(value)); }
    MStringFormatter& arg(short value) { return arg(static_cast<long long>(value)); }
    MStringFormatter& arg(unsigned value) { return arg(static_cast<unsigned long long>(value)); }
    MStringFormatter& arg(unsigned long value) { return arg(static_cast<unsigned long long>(value)); }
    MStringFormatter& arg(unsigned short value) { return arg(static_cast<unsigned long long>(value)); }
    // Floating point with the slot's decimals, as MStringT::InitializeFloat
    // writes it; "+" before values above 1e-10 when asked for.
    MStringFormatter& arg(double value);
    // A pair of integers as one argument, "x,y" ("{0.6},{1.6}").
    MStringFormatter& arg(MVector2DT<int> const& value);
    // Anything with a GetString member (a formatter, a variant, a hashed key).
    template <typename T>
    requires requires(T const& value)
    {
        MStringT<60>(value.GetString());
    } &&(!std::derived_from<T, MStringBase>)MStringFormatter& arg(T const& value)
    {
        return arg(static_cast<MStringBase const&>(MStringT<60>(value.GetString())));
    }

    // The text built so far: the pattern's literal text with the arguments
    // given up to now in place.
    MStringT<60> const& GetString() const noexcept { return result; }
    operator MStringT<60> const&() const noexcept { return result; }

    static constexpr int MaximumPlaceholders = 32;

private:
    struct Slot
    {
        std::int32_t offset; // where the argument goes; -1: no placeholder
        std::uint8_t flags;  // FlagHexadecimal, FlagPlus
        std::int8_t width;   // minimum digit count of integers
        char pad;            // " " or "0"
        std::int8_t decimals;
        std::uint8_t rank; // order among placeholders sharing an offset
    };

    template <typename Unit>
    void Parse(Unit const* pattern);
    template <typename Unit>
    void Insert(Unit const* units, int count);
    void InsertNumber(char const* text, int count);

    Slot slots[MaximumPlaceholders];
    MStringT<60> result;
    std::int32_t argumentCount;
    std::int32_t nextArgument;
};

// Cuts a text into the fields of a pattern of the formatter's syntax at
// construction; a chain of arg calls then converts field 0, 1, 2 ... into
// variables:
//     int x = 0, y = 0;
//     MStringScanner("{0},{1}", text).arg(x).arg(y);
// A field ends at the pattern character after its placeholder (or, when that
// is a blank, a control character or the end, at the first blank or control
// character). A text that stops matching ends the scan early; the fields
// reached so far keep their texts, and arg calls past them leave their
// variables unchanged. Only the "x" option has an effect. Owned by its
// caller; it shares nothing.
class MStringScanner
{
public:
    MStringScanner(MStringT<60> const& pattern, MStringT<60> const& text);

    // An optional "-" and decimal (with "x" hexadecimal) digits; no digits
    // give 0. Out-of-range values wrap in the target's width. For int, short
    // and char a field that starts with neither "-" nor a digit gives 0 and
    // ends the scan for every later call.
    MStringScanner& arg(long long& value);
    MStringScanner& arg(int& value);
    MStringScanner& arg(short& value);
    MStringScanner& arg(char& value);
    // MStringT::GetDouble of the field ("," reads as ".").
    MStringScanner& arg(double& value);
    MStringScanner& arg(float& value);

    // How many placeholders the scan reached, and the text of field n.
    int GetFieldsReached() const noexcept { return fieldsReached; }
    MStringT<60> const& GetField(int n) const noexcept;

private:
    struct Field
    {
        MStringT<60> text;
        std::uint8_t flags;
    };

    template <typename P, typename T>
    void Scan(P const* pattern, T const* text);
    // The k-th field for conversion, or null when the scan did not reach it.
    Field const* NextField() noexcept;
    template <typename Integer>
    MStringScanner& ReadNarrow(Integer& value);

    Field fields[MStringFormatter::MaximumPlaceholders];
    MStringT<60> text;
    std::int32_t fieldsReached;
    std::int32_t nextArgument;
};
