/*
 * Shows stored integers in another form: with a sign, raised by one, or as a power of two. Getters
 * transform the stored number and pass it to ShowInteger, and setters apply the reverse before
 * Assign. The ratio methods work on the stored number, so the transformation touches the text
 * alone.
 */
#include "values/MValueIntSigned.h"

#include "text/MStringFormatter.h"
#include "values/MValueCurve.h"

#include <bit>

namespace
{

// An integer through the value's format, or plain decimal without one.
MStringT<60> ShowInteger(MStringT<4> const& format, long long value)
{
    if (format.IsEmpty())
        return MStringT<60>(value);
    return MStringFormatter(MStringT<60>(format)).arg(value).GetString();
}

// The number of times n can be halved while it is above 1.
int Halvings(int n)
{
    // The test for 2 also keeps negative numbers from turning into huge unsigned ones. For 12 the
    // bit width is 4, giving 3, so a typed 12 is shown as 8.
    return n >= 2 ? std::bit_width(static_cast<unsigned>(n)) - 1 : 0;
}

long long PowerOfTwo(long long exponent)
{
    // The mask keeps the shift count within 0..31, and the 64-bit one lets exponent 31 give
    // 2147483648 without overflow.
    return 1LL << (exponent & 31);
}

} // namespace

MValueIntSigned::MValueIntSigned() : MValueNumber(Storage(0), 0, 1)
{
    SetFormat("{+0}");
}

MValuePlus1::MValuePlus1(Storage const& storage, int minimum, int maximum) : MValueNumber(storage, minimum, maximum) {}

MStringT<60> MValuePlus1::GetText_() const
{
    // Widened before adding, so the largest int does not overflow.
    return ShowInteger(GetFormat(), static_cast<long long>(GetValue()) + 1);
}

MStringT<60> MValuePlus1::GetRatioText(double ratio) const
{
    // Rounds to a whole step before the shift by one: from minimum 1 with a span of 3, ratio 0.4
    // gives 1.2, then 2, shown as "3".
    long long const n = FromDouble(GetMinimum() + static_cast<double>(MValueCurve::RoundEven(Span() * ratio)));
    return ShowInteger(GetFormat(), n + 1);
}

bool MValuePlus1::SetText_(MStringT<60> const& text)
{
    return Assign(FromDouble(static_cast<double>(text.GetInt()) - 1));
}

double MValuePlus1::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(static_cast<double>(text.GetInt()) - 1);
}

MValuePow2::MValuePow2(Storage const& storage, int minimum, int maximum) : MValueNumber(storage, minimum, maximum) {}

MStringT<60> MValuePow2::GetText_() const
{
    return ShowInteger(GetFormat(), PowerOfTwo(GetValue()));
}

MStringT<60> MValuePow2::GetRatioText(double ratio) const
{
    int const exponent = FromDouble(GetMinimum() + static_cast<double>(MValueCurve::RoundEven(Span() * ratio)));
    return ShowInteger(GetFormat(), PowerOfTwo(exponent));
}

bool MValuePow2::SetText_(MStringT<60> const& text)
{
    return Assign(Halvings(text.GetInt()));
}

double MValuePow2::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(Halvings(text.GetInt()));
}
