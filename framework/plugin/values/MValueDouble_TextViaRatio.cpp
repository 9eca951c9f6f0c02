/*
 * Routes display text through the ratio in both directions, so overriding GetRatioText and
 * ParseRatioText changes the texts shown and parsed here.
 */
#include "values/MValueDouble_TextViaRatio.h"

MValueDouble_TextViaRatio::MValueDouble_TextViaRatio(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValueDouble_TextViaRatio::GetText_() const
{
    return GetRatioText(GetRatio());
}

bool MValueDouble_TextViaRatio::SetText_(MStringT<60> const& text)
{
    return SetRatio(ParseRatioText(text));
}
