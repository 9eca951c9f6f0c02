/*
 * Keeps a number, its default and a pointer to a range, and converts between number, ratio and
 * text. User edits end in Assign, which stores, runs the virtual EnsureRange and compares the old
 * number with the final one. Texts pass through ParseText and FormatValue, ratios through
 * ValueToRatio and RatioToValue, and the curve is applied by the ConvertRatio functions. Range
 * edits alter a copy and hand it to TakeRange, so a shared range is not written to. Range setters
 * leave the number where it is; OnRangeChanged brings it and the steps into line afterwards.
 */
#include "values/MValueNumber.h"

#include "data/MVariant.h"
#include "text/MStringFormatter.h"
#include "values/MValueCurve.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{

// Two NaNs count as equal; with plain == a number that stays NaN would be reported as changed.
template <class T>
bool Same(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

// An integer result held in T's range.
template <class T>
T Saturate(__int128 value)
{
    // Both comparisons are made in 128 bits before narrowing, so for short 40000 becomes 32767
    // instead of wrapping.
    if (value > static_cast<__int128>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (value < static_cast<__int128>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    return static_cast<T>(value);
}

// The flag reading: an empty text is 0, a text whose first character is not
// "0" is 1, otherwise 0.
char FlagOf(MStringT<60> const& text)
{
    // Emptiness is tested first so that text[0] is not read from an empty text. Only the first
    // character counts: "0.5" gives 0, while "-1" and " 0" give 1.
    return text.IsEmpty() || text[0] == u'0' ? 0 : 1;
}

// The number a text stores or shows, read as the instance reads it: floating
// kinds through GetDouble (a comma reads as a point), integers as an
// optional "-" and decimal digits with no blank skipped.
template <class T>
T ReadNumber(MStringT<60> const& text)
{
    if constexpr (std::is_same_v<T, double>)
        return text.GetDouble();
    else if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(text.GetDouble());
    else if constexpr (std::is_same_v<T, char>)
        return FlagOf(text);
    else if constexpr (std::is_same_v<T, long long>)
        return text.GetInt64();
    else
        return static_cast<T>(text.GetInt());
}

// A definition attribute read as T.
template <class T>
T ReadVariant(MVariant const& value)
{
    if constexpr (std::is_same_v<T, double>)
        return value.GetDouble();
    else if constexpr (std::is_same_v<T, float>)
        return value.GetFloat();
    else if constexpr (std::is_same_v<T, int>)
        return value.GetInt32();
    else if constexpr (std::is_same_v<T, short>)
        return value.GetInt16();
    else if constexpr (std::is_same_v<T, long long>)
        return value.GetInt64();
    else
        return static_cast<T>(value.GetInt8());
}

MStringT<60> WholeNumber(long long value)
{
    return MStringT<60>(value);
}

MStringT<60> Fixed(double value, int decimals)
{
    MStringT<60> text;
    text.InitializeFloat(value, static_cast<char>(decimals));
    return text;
}

} // namespace

template <class T, class TS, int D, int B>
MValueNumber<T, TS, D, B>::MValueNumber(Storage const& storage, TS minimum, TS maximum)
    : variable(storage.IsBound() ? storage.GetVariable() : &ownValue), ownValue(storage.GetValue()),
      defaultValue(storage.GetValue())
{
    discrete = D != 0;
    MValueRangeT<T> initial;
    initial.minimum = static_cast<T>(minimum);
    initial.maximum = static_cast<T>(maximum);
    // The order matters: SetIncrements reads the limits just filled in, and ClampValue reads
    // through the range pointer, which is null until TakeRange has run. The default is not
    // clamped, so a start value of 5 on 0..1 leaves the number 1 and the default 5.
    SetIncrements(initial);
    TakeRange(initial);
    ClampValue();
}

template <class T, class TS, int D, int B>
MValueNumber<T, TS, D, B>::~MValueNumber()
{
    // A shared range belongs to the store and must not be deleted here; ownRange marks the one
    // TakeRange allocated. The relaxed load is enough because no other thread may use a value that
    // is being destroyed.
    if (ownRange != 0)
        delete range.load(std::memory_order_relaxed);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::TakeRange(MValueRangeT<T> const& next)
{
    // Relaxed is enough here, since setters run on one thread at a time. Readers use the acquire
    // load in Range(), which pairs with the release store at the end, so they see a completely
    // filled range behind a new pointer.
    MValueRangeT<T> const* const current = range.load(std::memory_order_relaxed);
    if (ownRange != 0)
    {
        // Past the store's limit a value changes its own range in place, as
        // every value did before ranges were shared.
        *const_cast<MValueRangeT<T>*>(current) = next;
        return;
    }
    // The pointer is null only on the constructor's call. Equal contents return early and spare
    // the store a lookup.
    if (current != nullptr && current->SameAs(next))
        return;
    MValueRangeT<T> const* taken = MSharedValueRanges<T>::Share(next, current);
    // Null means the store took no further range. The heap copy then belongs to this value:
    // ownRange makes the destructor delete it and later calls overwrite it, and nothing here goes
    // back to sharing.
    if (taken == nullptr)
    {
        taken = new MValueRangeT<T>(next);
        ownRange = 1;
    }
    // The range pointed at before stays in the store: a block reading it
    // still reads a whole range.
    range.store(taken, std::memory_order_release);
}

template <class T, class TS, int D, int B>
template <class F>
void MValueNumber<T, TS, D, B>::SetRangeField(F MValueRangeT<T>::*field, F const& value)
{
    // The copy is essential, because the current range may serve other values too. Calling
    // SetMaximum(2) on 0..1 yields the range 0..2 with the old steps, origin and format; the
    // number and steps are not adjusted until OnRangeChanged.
    MValueRangeT<T> next = Range();
    next.*field = value;
    TakeRange(next);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetMinimum(T value)
{
    SetRangeField(&MValueRangeT<T>::minimum, value);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetMaximum(T value)
{
    SetRangeField(&MValueRangeT<T>::maximum, value);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetLimits(T minimum, T maximum)
{
    // The limits the value has already: the same range (most taps are
    // declared on the range they are made with).
    MValueRangeT<T> const& current = Range();
    if (MValueRangeT<T>::SameBits(current.minimum, minimum) && MValueRangeT<T>::SameBits(current.maximum, maximum))
        return;
    MValueRangeT<T> next = current;
    next.minimum = minimum;
    next.maximum = maximum;
    TakeRange(next);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetInc(T value)
{
    SetRangeField(&MValueRangeT<T>::inc, value);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetMaxInc(T value)
{
    SetRangeField(&MValueRangeT<T>::maxinc, value);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetOriginPosition(double position)
{
    SetRangeField(&MValueRangeT<T>::origin, position);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetFormat(MStringT<4> const& pattern)
{
    SetRangeField(&MValueRangeT<T>::format, pattern);
}

template <class T, class TS, int D, int B>
T MValueNumber<T, TS, D, B>::FromDouble(double value)
{
    if constexpr (IsFloating)
        return static_cast<T>(value);
    else
    {
        // Casting a NaN or an out-of-range double to an integer is undefined, so these cases,
        // infinities included, are settled before the cast.
        if (std::isnan(value))
            return 0;
        constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
        constexpr double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
        // The test must be >=, not >: the largest long long is 2^63 - 1, which as a double rounds
        // up to 2^63, and that number itself does not fit the type.
        if (value >= highest)
            return std::numeric_limits<T>::max();
        if (value <= lowest)
            return std::numeric_limits<T>::lowest();
        return static_cast<T>(value);
    }
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::ClampValue()
{
    T const minimum = GetMinimum();
    T const maximum = GetMaximum();
    // A NaN fails both comparisons below and would pass through unclamped, so it is replaced
    // first. The default may itself lie outside the range; the comparisons then correct it.
    if constexpr (IsFloating)
        if (std::isnan(*variable))
            StoreNumber(std::isnan(defaultValue) ? minimum : defaultValue);
    // StoreNumber runs only when the number has to move, so a number already in range leaves the
    // change mark alone. On a reversed range 5..2, a 3 first becomes 2 and then 5.
    if (*variable > maximum)
        StoreNumber(maximum);
    if (*variable < minimum)
        StoreNumber(minimum);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::ResetIncrements()
{
    // A range that has the steps of its limits already stays as it is: no
    // copy of it to find the same range again (declarations ask for the
    // steps they have, thousands of times an instance).
    MValueRangeT<T> const& current = Range();
    MValueRangeT<T> steps;
    steps.minimum = current.minimum;
    steps.maximum = current.maximum;
    // The steps follow from the limits alone, so steps set earlier through SetInc or SetMaxInc are
    // replaced when they differ.
    SetIncrements(steps);
    if (MValueRangeT<T>::SameBits(steps.inc, current.inc) && MValueRangeT<T>::SameBits(steps.maxinc, current.maxinc))
        return;
    MValueRangeT<T> next = current;
    next.inc = steps.inc;
    next.maxinc = steps.maxinc;
    TakeRange(next);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::SetIncrements(MValueRangeT<T>& r)
{
    if constexpr (IsFloating)
    {
        // A range 0..1000 gives the step 0.25 and the largest step 2.5. An empty, reversed or NaN
        // span fails the test for a positive step and gives 1 and 10.
        double const step = Span(r) * 0.00025;
        r.inc = step > 0.0 ? static_cast<T>(step) : T(1);
        // For float, a tiny positive double step can become 0 in the cast, and a zero step would
        // leave UpDown without effect; hence the second test.
        if (!(r.inc > 0))
            r.inc = 1;
        r.maxinc = static_cast<T>(10 * r.inc);
    }
    else
    {
        // On 0..10000 the step 2.5 is truncated to 2, with 20 as the largest; on 0..1000 the 0.25
        // truncates to 0, so the steps are 1 and 10.
        double const step = std::trunc(Span(r) * 0.00025);
        r.inc = step > 0.0 ? FromDouble(step) : T(1);
        // Ten steps counted exactly (a double would round 64-bit steps).
        r.maxinc = Saturate<T>(static_cast<__int128>(r.inc) * 10);
    }
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::Assign(T value)
{
    // The old number is read before the store, and the comparison waits until EnsureRange has run.
    // Assigning 5 to a number at its maximum 1 therefore returns false, although the change mark
    // is set. As EnsureRange is virtual, a derived kind's own limits count as well.
    T const old = *variable;
    StoreNumber(value);
    EnsureRange();
    return !Same(old, *variable);
}

template <class T, class TS, int D, int B>
MStringT<60> MValueNumber<T, TS, D, B>::GetString() const
{
    // The stored text ignores the display format and asks for more decimals than FormatValue does
    // (10 or 8 against 4). ParseString ignores the format too, so the two must stay a pair.
    if constexpr (std::is_same_v<T, double>)
        return Fixed(*variable, 10);
    else if constexpr (std::is_same_v<T, float>)
        return Fixed(static_cast<double>(*variable), 8);
    else
        return WholeNumber(static_cast<long long>(*variable));
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::ParseString(MStringT<60> const& text)
{
    // WriteNumber, unlike StoreNumber, does not set the change mark. On 0..1, reading "0.5" leaves
    // the mark as it was, while "5" sets it, because EnsureRange then moves the number.
    WriteNumber(ReadNumber<T>(text));
    EnsureRange();
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::SetDefault()
{
    return Assign(defaultValue);
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::IsDefault() const
{
    // The 1e-10 tolerance is absolute, whatever the size of the range. Flags compare only by being
    // zero or not, so 2 matches a default of 1.
    if constexpr (IsFloating)
        return std::fabs(static_cast<double>(*variable) - static_cast<double>(defaultValue)) < 1e-10;
    else if constexpr (std::is_same_v<T, char>)
        return (*variable != 0) == (defaultValue != 0);
    else
        return *variable == defaultValue;
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::LoadDefinition(MXmlItem& element)
{
    static constexpr MStringKey Min("min");
    static constexpr MStringKey Max("max");
    static constexpr MStringKey Default("default");
    static constexpr MStringKey Value("value");
    static constexpr MStringKey Inc("inc");
    static constexpr MStringKey MaxInc("maxinc");
    static constexpr MStringKey Format("format");

    MValue::LoadDefinition(element);
    // Attributes are gathered in a copy, so one TakeRange covers them all and no half-read range
    // is published. An absent minimum or maximum keeps its current value.
    MValueRangeT<T> next = Range();
    // GetAttribute takes no key and relies on the HasAttribute call just before it, so each pair
    // must stay together.
    if (element.HasAttribute(Min))
        next.minimum = ReadVariant<T>(element.GetAttribute());
    if (element.HasAttribute(Max))
        next.maximum = ReadVariant<T>(element.GetAttribute());
    bool const hasDefault = element.HasAttribute(Default);
    if (hasDefault)
    {
        defaultValue = ReadVariant<T>(element.GetAttribute());
        StoreNumber(defaultValue);
    }
    // Read after the default so that it decides the number: default 0.2 with value 0.7 gives the
    // number 0.7 and keeps 0.2 as default, while value 0.7 alone sets both.
    if (element.HasAttribute(Value))
    {
        StoreNumber(ReadVariant<T>(element.GetAttribute()));
        if (!hasDefault)
            defaultValue = *variable;
    }
    if (element.HasAttribute(Inc))
        next.inc = ReadVariant<T>(element.GetAttribute());
    if (element.HasAttribute(MaxInc))
        next.maxinc = ReadVariant<T>(element.GetAttribute());
    else
        next.maxinc = std::max(next.maxinc, next.inc);
    if (element.HasAttribute(Format))
        next.format = MStringT<4>(element.GetAttribute().GetString());
    TakeRange(next);
    // Must follow TakeRange: the number was stored above without a limit, and EnsureRange clamps
    // it against the new range.
    OnRangeChanged();
}

template <class T, class TS, int D, int B>
MCharFilter::Interface const& MValueNumber<T, TS, D, B>::GetCharFilter()
{
    if constexpr (IsFloating)
        return MCharFilter::Float;
    else
        return MCharFilter::Integer;
}

template <class T, class TS, int D, int B>
MStringT<60> MValueNumber<T, TS, D, B>::FormatValue(T value) const
{
    MStringT<4> const& format = GetFormat();
    // A format replaces the plain rendering entirely. Without one, floating numbers are shown with
    // 4 decimals, so text taken from the display and typed back can lose the finer digits.
    if (!format.IsEmpty())
    {
        MStringFormatter formatter{MStringT<60>(format)};
        if constexpr (IsFloating)
            formatter.arg(static_cast<double>(value));
        else
            formatter.arg(static_cast<long long>(value));
        return formatter.GetString();
    }
    if constexpr (IsFloating)
        return Fixed(static_cast<double>(value), 4);
    else
        return WholeNumber(static_cast<long long>(value));
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::ParseText(MStringT<60> const& text, T& value) const
{
    MStringT<4> const& format = GetFormat();
    if (format.IsEmpty())
    {
        value = ReadNumber<T>(text);
        return true;
    }
    // The text is scanned against the same pattern FormatValue writes with. The result goes
    // through a local, so the caller's value stays untouched when the scan fails.
    T scanned{};
    MStringScanner scanner(MStringT<60>(format), text);
    scanner.arg(scanned);
    if (scanner.GetFieldsReached() != 1)
        return false;
    value = scanned;
    return true;
}

template <class T, class TS, int D, int B>
MStringT<60> MValueNumber<T, TS, D, B>::GetText_() const
{
    return FormatValue(*variable);
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::SetText_(MStringT<60> const& text)
{
    T value{};
    // A failed parse leaves before Assign, so neither number nor change mark is touched. False can
    // also mean that the text was read but gave the number already held.
    if (!ParseText(text, value))
        return false;
    return Assign(value);
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::EnsureRange()
{
    ClampValue();
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::UpDown(int delta, int shift)
{
    MValueRangeT<T> const& r = Range();
    T const inc = r.inc;
    T const maxinc = r.maxinc;
    if constexpr (IsFloating)
    {
        // Each shift doubles the step up to maxinc: with inc 0.00025 and maxinc 0.0025, shift 2
        // gives 0.001 and shift 4 would give 0.004, so 0.0025 is used.
        double const step = std::min(std::ldexp(static_cast<double>(inc), shift), static_cast<double>(maxinc));
        return Assign(static_cast<T>(static_cast<double>(*variable) + delta * step));
    }
    else
    {
        // Limiting the shift to 0..63 keeps it defined, and even a 64-bit inc shifted by 63 fits
        // in 128 bits. With inc 1 and maxinc 10, shift 5 gives 32, cut to 10.
        int const bits = std::clamp(shift, 0, 63);
        __int128 step = static_cast<__int128>(inc) << bits;
        if (step > static_cast<__int128>(maxinc))
            step = maxinc;
        return Assign(Saturate<T>(static_cast<__int128>(*variable) + static_cast<__int128>(delta) * step));
    }
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::IncreaseAlongRatio(int amount)
{
    // Stepping on the ratio makes equal amounts cover equal distances along the curve: 40 moves by
    // 0.01. Unit keeps the ratio in 0..1 before it is converted back.
    return Assign(RatioToValue(MValueCurve::Unit(GetRatio() + amount * 0.00025)));
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::Increase(int amount)
{
    T const inc = GetInc();
    if constexpr (B == 1)
        return IncreaseAlongRatio(amount);
    else if constexpr (IsFloating)
        return Assign(static_cast<T>(static_cast<double>(*variable) + amount * static_cast<double>(inc)));
    else
    {
        // Widened before negation, because negating the lowest int would overflow. Four units make
        // one step, but a nonzero amount moves at least one: 3 and 7 give one step, 8 gives two,
        // -10 gives minus two.
        long long const magnitude = amount < 0 ? -static_cast<long long>(amount) : amount;
        long long steps = amount == 0 ? 0 : std::max(1LL, magnitude / 4);
        if (amount < 0)
            steps = -steps;
        return Assign(Saturate<T>(static_cast<__int128>(*variable) + static_cast<__int128>(steps) * inc));
    }
}

template <class T, class TS, int D, int B>
double MValueNumber<T, TS, D, B>::ValueToRatio(double value) const
{
    MValueRangeT<T> const& r = Range();
    // Prevents a division by zero. Otherwise the linear position is limited before the curve sees
    // it: on 20..120, 70 gives 0.5 and 150 gives 1.
    if (r.maximum == r.minimum)
        return 0.0;
    return ConvertRatio(MValueCurve::Unit((value - static_cast<double>(r.minimum)) / Span(r)));
}

template <class T, class TS, int D, int B>
double MValueNumber<T, TS, D, B>::GetRatio() const
{
    // Tested here as well because ValueToRatio is virtual: an override is not asked about an empty
    // range from this path.
    if (GetMaximum() == GetMinimum())
        return 0.0;
    return ValueToRatio(static_cast<double>(*variable));
}

template <class T, class TS, int D, int B>
double MValueNumber<T, TS, D, B>::GetRatioVisual()
{
    return GetRatio();
}

template <class T, class TS, int D, int B>
bool MValueNumber<T, TS, D, B>::SetRatio(double ratio)
{
    // The ratio is not limited here; a number beyond the range is brought back by EnsureRange
    // inside Assign.
    return Assign(RatioToValue(ratio));
}

template <class T, class TS, int D, int B>
MStringT<60> MValueNumber<T, TS, D, B>::GetRatioText(double ratio) const
{
    // Goes through the same conversion as SetRatio, so integers show the rounded number: on a
    // linear 0..10, ratio 0.26 shows 3. The stored number is not touched.
    return FormatValue(RatioToValue(ratio));
}

template <class T, class TS, int D, int B>
double MValueNumber<T, TS, D, B>::ParseRatioText(MStringT<60> const& text) const
{
    T value{};
    // Unreadable text gives 0.0, the same answer as an empty range, so a caller cannot tell the
    // two apart.
    if (!ParseText(text, value))
        return 0.0;
    return ValueToRatio(static_cast<double>(value));
}

template <class T, class TS, int D, int B>
double MValueNumber<T, TS, D, B>::GetOrigin() const
{
    return ConvertRatio(GetOriginPosition());
}

template <class T, class TS, int D, int B>
int MValueNumber<T, TS, D, B>::GetAvailableValueCount()
{
    if constexpr (IsFloating)
        return 0;
    else
    {
        MValueRangeT<T> const& r = Range();
        // The full long long range holds 2^64 numbers, too many for 64-bit arithmetic. Both ends
        // count, so -5..5 gives 11; a reversed 5..2 gives -2, returned as 0.
        __int128 const count = static_cast<__int128>(r.maximum) - static_cast<__int128>(r.minimum) + 1;
        return count < 0 ? 0 : (count > INT_MAX ? INT_MAX : static_cast<int>(count));
    }
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::OnRangeChanged()
{
    // Call this after the new limits are set, since both steps read the current range: going from
    // 0..1 to 0..0.5 pulls 0.8 down to 0.5.
    EnsureRange();
    ResetIncrements();
}

template <class T, class TS, int D, int B>
T MValueNumber<T, TS, D, B>::RatioToValue(double ratio) const
{
    MValueRangeT<T> const& r = Range();
    // Integers round the distance from the minimum, not the number itself, since truncation pulls
    // negative numbers towards zero. On a linear -3..2, ratio 0.2 gives trunc(1 + 0.5) = 1, so -2;
    // adding the half to -2 and truncating would give -1.
    if constexpr (IsFloating)
        return static_cast<T>(static_cast<double>(r.minimum) + Span(r) * ConvertRatioBack(ratio));
    else
        return FromDouble(static_cast<double>(r.minimum) + std::trunc(Span(r) * ConvertRatioBack(ratio) + 0.5));
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::RatioToValueArray(float* ratios, int count) const
{
    if (count <= 0)
        return;
    ConvertRatioBackArray(ratios, count);
    // One reference supplies both span and minimum, so the whole block is scaled with limits that
    // belong together even if a setter publishes another range meanwhile.
    MValueRangeT<T> const& r = Range();
    MValueCurve::MultiplyThenAdd(ratios, count, static_cast<float>(Span(r)), static_cast<float>(r.minimum));
}

template <class T, class TS, int D, int B>
void MValueNumber<T, TS, D, B>::RatioToValueArray(double* ratios, int count) const
{
    if (count <= 0)
        return;
    // The curve must be undone before scaling, as it works on ratios. Without rounding, an integer
    // kind on a linear 0..10 gives 2.6 for 0.26, where RatioToValue gives 3.
    ConvertRatioBackArray(ratios, count);
    MValueRangeT<T> const& r = Range();
    MValueCurve::MultiplyThenAdd(ratios, count, Span(r), static_cast<double>(r.minimum));
}

// The member bodies are in this source file, so a new combination of types needs a line here and a
// matching extern declaration in the header, or its users fail to link.
template class MValueNumber<double, double, 0, 0>;
template class MValueNumber<double, double, 0, 1>;
template class MValueNumber<float, double, 0, 0>;
template class MValueNumber<int, int, 1, 0>;
template class MValueNumber<short, int, 1, 0>;
template class MValueNumber<long long, long long, 1, 0>;
template class MValueNumber<char, char, 1, 0>;
