#include "text/MStringCompare.h"

namespace
{

// Every comparison has one loop body per pair of storage kinds: 8-bit
// literal bytes (widened as signed bytes by MChar) or 16-bit units.
char16_t Base(char byte) noexcept
{
    return MChar(byte).GetWithoutDiacritics();
}
char16_t Base(MChar unit) noexcept
{
    return unit.GetWithoutDiacritics();
}

constexpr char16_t FoldAscii(char16_t unit) noexcept
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
}

template <bool FoldCase, typename L, typename R>
int CompareLoop(L const* lhs, R const* rhs, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        char16_t const rawL = MChar(lhs[i]);
        char16_t const rawR = MChar(rhs[i]);
        if (rawL == rawR)
        {
            if (rawL == 0)
                return 0;
            continue;
        }
        char16_t a = Base(lhs[i]);
        char16_t b = Base(rhs[i]);
        if constexpr (FoldCase)
        {
            a = FoldAscii(a);
            b = FoldAscii(b);
        }
        if (a != b)
            return static_cast<int>(a) - static_cast<int>(b);
        if (a == 0)
            return 0;
    }
    return 0;
}

constexpr bool IsNumberUnit(char16_t unit) noexcept
{
    return (unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-';
}

// "+" and "-" count as digits with their codes minus that of "0" (-5 and
// -3), which is what the order of names like "x-1" has always been.
constexpr int DigitValue(char16_t unit) noexcept
{
    return static_cast<int>(unit) - static_cast<int>(u'0');
}

// Compares the values of two runs of number units, each the sum of digit
// times power of ten, exactly and for any length. From the most significant
// position down, e holds the difference of the two prefixes; the positions
// still to come can add at most 14 * (10^m - 1) / 9 < 2 * 10^m, so once
// |e| reaches 2 its sign is the result, and |e| never exceeds 24.
template <typename L, typename R>
int CompareRuns(L const* lhs, int lhsLength, R const* rhs, int rhsLength) noexcept
{
    int const positions = lhsLength > rhsLength ? lhsLength : rhsLength;
    int e = 0;
    for (int position = positions - 1; position >= 0; --position)
    {
        int const a = position < lhsLength ? DigitValue(MChar(lhs[lhsLength - 1 - position])) : 0;
        int const b = position < rhsLength ? DigitValue(MChar(rhs[rhsLength - 1 - position])) : 0;
        e = e * 10 + (a - b);
        if (e >= 2)
            return 1;
        if (e <= -2)
            return -1;
    }
    return e;
}

template <typename T>
int RunLength(T const* units, int limit) noexcept
{
    int length = 0;
    while (length < limit && IsNumberUnit(MChar(units[length])))
        ++length;
    return length;
}

template <typename L, typename R>
int CompareAlphaNumLoop(L const* lhs, R const* rhs, int count) noexcept
{
    int remaining = count;
    while (remaining > 0)
    {
        if (IsNumberUnit(MChar(*lhs)) && IsNumberUnit(MChar(*rhs)))
        {
            int const lhsRun = RunLength(lhs, remaining);
            int const rhsRun = RunLength(rhs, remaining);
            if (int const order = CompareRuns(lhs, lhsRun, rhs, rhsRun); order != 0)
                return order;
            char16_t const lhsNext = MChar(lhs[lhsRun]);
            char16_t const rhsNext = MChar(rhs[rhsRun]);
            if (lhsNext == 0)
                return -static_cast<int>(rhsNext);
            if (rhsNext == 0)
                return 1;
            // One blank or control unit after a number is not significant.
            int const lhsAdvance = lhsRun + (lhsNext < 0x21 ? 1 : 0);
            int const rhsAdvance = rhsRun + (rhsNext < 0x21 ? 1 : 0);
            lhs += lhsAdvance;
            rhs += rhsAdvance;
            remaining -= lhsAdvance < rhsAdvance ? lhsAdvance : rhsAdvance;
            continue;
        }
        // Unit by unit up to and including the next blank or control unit,
        // after which a number compares by value again.
        while (remaining > 0)
        {
            char16_t const a = FoldAscii(Base(*lhs));
            char16_t const b = FoldAscii(Base(*rhs));
            if (a != b)
                return static_cast<int>(a) - static_cast<int>(b);
            if (a == 0)
                return 0;
            ++lhs;
            ++rhs;
            --remaining;
            if (a <= 0x20)
                break;
        }
    }
    return 0;
}

// Calls body(lhsUnits, rhsUnits) with the two sides' storage at their start
// indexes, as char const* or MChar const* each.
template <typename Body>
int Dispatch(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex, Body&& body) noexcept
{
    char const* const lhsBytes = lhs.GetLiteralText();
    char const* const rhsBytes = rhs.GetLiteralText();
    if (lhsBytes)
    {
        if (rhsBytes)
            return body(lhsBytes + lhsIndex, rhsBytes + rhsIndex);
        return body(lhsBytes + lhsIndex, rhs.GetUnits() + rhsIndex);
    }
    if (rhsBytes)
        return body(lhs.GetUnits() + lhsIndex, rhsBytes + rhsIndex);
    return body(lhs.GetUnits() + lhsIndex, rhs.GetUnits() + rhsIndex);
}

} // namespace

int MStringCompare::CompareStrings(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                   int count) noexcept
{
    return Dispatch(lhs, lhsIndex, rhs, rhsIndex, [count](auto l, auto r) { return CompareLoop<true>(l, r, count); });
}

int MStringCompare::CompareStringsCS(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                     int count) noexcept
{
    return Dispatch(lhs, lhsIndex, rhs, rhsIndex, [count](auto l, auto r) { return CompareLoop<false>(l, r, count); });
}

int MStringCompare::CompareStringsAlphaNum(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                           int count) noexcept
{
    return Dispatch(lhs, lhsIndex, rhs, rhsIndex, [count](auto l, auto r) { return CompareAlphaNumLoop(l, r, count); });
}

std::uint32_t MTextHash(MStringBase const& text) noexcept
{
    if (char const* bytes = text.GetLiteralText())
        return MTextHash(bytes, text.GetLength());
    return MTextHash(text.GetUnits(), text.GetLength());
}

int MStringBase::CompareStrings(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                int count) noexcept
{
    return MStringCompare::CompareStrings(lhs, lhsIndex, rhs, rhsIndex, count);
}

int MStringBase::CompareStringsCS(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                  int count) noexcept
{
    return MStringCompare::CompareStringsCS(lhs, lhsIndex, rhs, rhsIndex, count);
}

int MStringBase::CompareStringsAlphaNum(MStringBase const& lhs, int lhsIndex, MStringBase const& rhs, int rhsIndex,
                                        int count) noexcept
{
    return MStringCompare::CompareStringsAlphaNum(lhs, lhsIndex, rhs, rhsIndex, count);
}
