/*
 * Turns algorithm text into what the compiler reads, in two passes: Prepare first writes the user
 * parameters into the text, then evaluates the expressions in braces. The order matters, because
 * an expression may contain a parameter: with $1 = 0.25, "{$1*2}" becomes "{0.2500*2}" and then
 * "0.5000". A parameter is therefore already rounded to four decimals when an expression uses it.
 * Separate helpers build the status line and compare texts.
 */
#include "reverb/late/MLateAlgorithmText.h"

#include <cmath>
#include <memory>

#include "common/MExpression.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"

namespace MLateAlgorithmText
{
namespace
{
MStringT<60> FourDecimals(double value)
{
    MStringT<60> s;
    s.InitializeFloat(value, 4);
    return s;
}
} // namespace

MStringT<60> SubstituteUserParameters(MStringT<60> text, double const (&parameters)[3])
{
    char const* const marks[3] = {"$1", "$2", "$3"};
    // Plain text replacement: "$12" is read as "$1" followed by 2, so 0.25 gives "0.25002". The
    // inserted numbers hold no "$", so a later round cannot alter them.
    for (int k = 0; k < 3; ++k)
        text.ReplaceAllT(MStringT<60>(marks[k]), FourDecimals(parameters[k]), 0);
    return text;
}

MStringT<60> EvaluateEmbeddedExpressions(MStringT<60> const& text)
{
    // The result is assembled piece by piece, so that many expressions in a
    // long text cost its length once.
    MStringT<60> result;
    int const length = text.GetLength();
    int copied = 0;
    while (copied < length)
    {
        int const open = text.SearchCST(MStringT<60>("{"), copied);
        if (open < 0)
            break;
        int const close = text.SearchCST(MStringT<60>("}"), open + 1);
        // Without a closing brace, close is -1 and the length would be negative; the parser gets
        // an empty source instead.
        MStringT<60> const source = close < 0 ? MStringT<60>() : text.GetSubString(open + 1, close - open - 1);
        MExpressionT<double>::Parameters none;
        std::unique_ptr<MExpressionT<double>::Item> tree(MExpressionT<double>::Parse(source, none));
        double const value = tree->Get(none);
        if (!std::isfinite(value))
            throw MException(
                MStringFormatter("Expression '{0}' does not give a finite number.").arg(source).GetString());
        // For "a{0.25}b", open is 1 and close 6: "a" and "0.2500" are appended, and copied = 7
        // leaves "b" for the tail.
        result << text.GetSubString(copied, open - copied) << FourDecimals(value);
        copied = close + 1;
    }
    if (copied == 0)
        return text;
    if (copied < length)
        result << text.GetSubString(copied, length - copied);
    return result;
}

MStringT<60> Prepare(MStringT<60> const& text, double const (&parameters)[3])
{
    return EvaluateEmbeddedExpressions(SubstituteUserParameters(text, parameters));
}

MStringT<60> FormatStatus(MStringT<60> const& message)
{
    if (message.IsEmpty())
        return MStringT<60>("Status: <cgreen>Ok");
    return MStringFormatter("Status: <cred>{0}").arg(message).GetString();
}

bool SameText(MStringT<60> const& a, MStringT<60> const& b) noexcept
{
    // The comparison covers the length of a, so without the length test "Hall" would equal "Hall
    // 2".
    return a.GetLength() == b.GetLength() && MStringBase::CompareStrings(a, 0, b, 0, a.GetLength()) == 0;
}
} // namespace MLateAlgorithmText
