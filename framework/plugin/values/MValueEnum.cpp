/*
 * Turns an index into a name, a ratio or a list entry and back, reaching everything specific to
 * the enumeration through the Table given to the constructor. Steps, ratios and the default go
 * through Move, which stores and then calls EnsureRange, while SetText_ and SetAvailableValue
 * store directly. Writes to the index use StoreIndex, because the change mark is set there. A
 * bound variable can be changed from outside at any time, so text and ratio are read through
 * Limited.
 */
#include "values/MValueEnum.h"

#include "data/MVariant.h"
#include "text/MStringAndHash.h"
#include "values/MValueCurve.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <climits>

// index may take the address of ownIndex before that member is initialised, because nothing is
// read through it here.
MValueEnumBase::MValueEnumBase(Table const& enumeration, Storage const& storage)
    : table(&enumeration), index(storage.IsBound() ? storage.GetVariable() : &ownIndex), ownIndex(storage.GetValue()),
      defaultIndex(enumeration.parse(MStringT<60>()))
{
    discrete = true;
}

int MValueEnumBase::Limited(long long i) const
{
    return static_cast<int>(std::clamp<long long>(i, 0, std::max(table->count - 1, 0)));
}

MStringT<60> MValueEnumBase::TextOf(int i) const
{
    if (table->count <= 0)
        return MStringT<60>();
    char const* const text = table->texts[Limited(i)];
    return text != nullptr ? MStringT<60>(text) : MStringT<60>();
}

int MValueEnumBase::IndexOfRatio(double ratio) const
{
    // Cuts 0..1 into count equal slots. With 4 entries, 0.3 gives 0.7 and so index 1, while 1.0
    // gives 3.5, rounds to 4 and is limited to 3.
    return Limited(MValueCurve::RoundEven(ratio * table->count - 0.5));
}

bool MValueEnumBase::Move(long long i)
{
    int const old = *index;
    // Callers add in long long, so a step near the int limits is clamped here instead of wrapping
    // to the other end.
    StoreIndex(static_cast<int>(std::clamp<long long>(i, INT_MIN, INT_MAX)));
    EnsureRange();
    return *index != old;
}

bool MValueEnumBase::SetDefault()
{
    return Move(defaultIndex);
}

bool MValueEnumBase::IsDefault() const
{
    return *index == defaultIndex;
}

void MValueEnumBase::LoadDefinition(MXmlItem& element)
{
    static constexpr MStringKey Default("default");
    static constexpr MStringKey Value("value");
    MValue::LoadDefinition(element);
    bool const hasDefault = element.HasAttribute(Default);
    if (hasDefault)
    {
        defaultIndex = table->parse(element.GetAttribute().GetString());
        StoreIndex(defaultIndex);
    }
    if (element.HasAttribute(Value))
    {
        // Stored after the default, so "value" decides the index when both attributes are present.
        StoreIndex(table->parse(element.GetAttribute().GetString()));
        if (!hasDefault)
            defaultIndex = *index;
    }
    EnsureRange();
}

MStringT<60> MValueEnumBase::GetText_() const
{
    return TextOf(*index);
}

bool MValueEnumBase::SetText_(MStringT<60> const& text)
{
    int const old = *index;
    StoreIndex(table->parse(text));
    return *index != old;
}

void MValueEnumBase::EnsureRange()
{
    if (*index < 0)
        StoreIndex(0);
    else if (*index >= table->count)
        StoreIndex(std::max(table->count - 1, 0));
}

bool MValueEnumBase::UpDown(int delta, int)
{
    return Move(static_cast<long long>(*index) + delta);
}

bool MValueEnumBase::Increase(int amount)
{
    long long const magnitude = amount < 0 ? -static_cast<long long>(amount) : amount;
    // An amount of 10 moves 2 entries and 3 still moves 1; the magnitude is long long because the
    // smallest int has no positive counterpart.
    long long step = amount == 0 ? 0 : std::max(1LL, magnitude / 4);
    if (amount < 0)
        step = -step;
    return Move(static_cast<long long>(*index) + step);
}

double MValueEnumBase::GetRatio() const
{
    if (table->count <= 1)
        return 0.0;
    return Limited(*index) * (1.0 / (table->count - 1));
}

bool MValueEnumBase::SetRatio(double ratio)
{
    return Move(IndexOfRatio(ratio));
}

MStringT<60> MValueEnumBase::GetRatioText(double ratio) const
{
    return TextOf(IndexOfRatio(ratio));
}

double MValueEnumBase::ParseRatioText(MStringT<60> const& text) const
{
    if (table->count <= 1)
        return 0.0;
    // Uses the same count - 1 scale as GetRatio: index 2 of 5 entries gives 0.5.
    return static_cast<double>(table->parse(text)) / (table->count - 1);
}

int MValueEnumBase::GetAvailableValueCount()
{
    return table->count;
}

MContent MValueEnumBase::GetAvailableValueContent(int i)
{
    return MContent(TextOf(i), ContentFlags);
}

bool MValueEnumBase::SetAvailableValue(int i)
{
    // The index becomes a name at once (GetText_), so it is held within the
    // table here.
    int const old = *index;
    StoreIndex(Limited(i));
    return *index != old;
}
