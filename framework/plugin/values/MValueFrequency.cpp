/*
 * Shows, parses and edits frequencies for two storage forms, one holding Hz and one holding the
 * decimal logarithm of Hz. Both exchange text in Hz; the logarithmic form converts with
 * MPowerOfTen on the way out and std::log10 on the way in, so range, ratio and Assign work on the
 * stored form throughout. The text editor gets its note picker through the installed service,
 * which may be absent.
 */
#include "values/MValueFrequency.h"

#include "text/MLocale.h"
#include "values/MValueEditorPickers.h"

#include <cmath>

namespace
{

// 10^exponent, computed as exp(exponent * ln 10).
double MPowerOfTen(double exponent)
{
    return std::exp(exponent * 2.302585092994046);
}

} // namespace

MValueFrequencyLinear::MValueFrequencyLinear(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    // A range of 50..90 Hz gives a hundredth of 0.4, so the increments become 0.4 and 4; a range
    // of exactly 100 Hz or more keeps 1 and 100.
    double const hundredth = 0.01 * (maximum - minimum);
    MValueRangeT<double> next = Range();
    next.inc = 1;
    next.maxinc = 100;
    if (hundredth < 1)
    {
        next.inc = hundredth;
        next.maxinc = 0.1 * (maximum - minimum);
    }
    TakeRange(next);
}

MStringT<60> MValueFrequencyLinear::GetText_() const
{
    return MFREQUENCYTOSTRING(GetValue());
}

MStringT<60> MValueFrequencyLinear::GetRatioText(double ratio) const
{
    return MFREQUENCYTOSTRING(RatioToValue(ratio));
}

bool MValueFrequencyLinear::SetText_(MStringT<60> const& text)
{
    return Assign(MSTRINGTOFREQUENCY(text));
}

double MValueFrequencyLinear::ParseRatioText(MStringT<60> const& text) const
{
    return ValueToRatio(MSTRINGTOFREQUENCY(text));
}

bool MValueFrequencyLinear::SetTime(double time)
{
    // Written as a negated comparison so that NaN is refused together with zero, negative and tiny
    // intervals.
    if (!(time > 1e-10))
        return false;
    // The result of Assign is dropped: true means that the interval was usable, even if the value
    // stays the same. An interval of 0.5 s assigns 2 Hz.
    Assign(1.0 / time);
    return true;
}

void MValueFrequencyLinear::CustomizeTextEditor(MEditTextDialog& dialog)
{
    MValueEditorPickers* const pickers = MValueEditorPickers::Installed.Get();
    double const minimum = GetMinimum();
    double const maximum = GetMaximum();
    if (maximum > 20 && minimum < 20000 && pickers != nullptr)
        pickers->AddFrequencyPicker(dialog, minimum, maximum);
}

MValueFrequencyLog::MValueFrequencyLog(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValueFrequencyLog::GetText_() const
{
    return MFREQUENCYTOSTRING(MPowerOfTen(GetValue()));
}

MStringT<60> MValueFrequencyLog::GetRatioText(double ratio) const
{
    return MFREQUENCYTOSTRING(MPowerOfTen(RatioToValue(ratio)));
}

bool MValueFrequencyLog::SetText_(MStringT<60> const& text)
{
    double const frequency = MSTRINGTOFREQUENCY(text);
    // Must come before std::log10, which gives minus infinity for 0 and NaN for negative input.
    if (!(frequency > 0))
        return false;
    return Assign(std::log10(frequency));
}

double MValueFrequencyLog::ParseRatioText(MStringT<60> const& text) const
{
    double const frequency = MSTRINGTOFREQUENCY(text);
    return frequency > 0 ? ValueToRatio(std::log10(frequency)) : 0.0;
}

bool MValueFrequencyLog::SetTime(double time)
{
    if (!(time > 1e-10))
        return false;
    Assign(std::log10(1.0 / time));
    return true;
}

void MValueFrequencyLog::CustomizeTextEditor(MEditTextDialog& dialog)
{
    // The bounds are stored as logarithms, but the picker and the audible-range test below need
    // Hz; a stored 3 becomes 1000.
    double const lowest = MPowerOfTen(GetMinimum());
    double const highest = MPowerOfTen(GetMaximum());
    MValueEditorPickers* const pickers = MValueEditorPickers::Installed.Get();
    if (lowest < 20000 && highest > 20 && pickers != nullptr)
        pickers->AddFrequencyPicker(dialog, lowest, highest);
}
