#pragma once

#include "values/MValueNumber.h"

// A double value whose display text is defined on the ratio: GetText_ is
// GetRatioText(GetRatio()) and SetText_ is SetRatio(ParseRatioText(text)),
// so a kind defines its texts once, on the ratio, and its display and
// storage follow. One thread at a time.
class MValueDouble_TextViaRatio : public MValueNumber<double, double, 0, 0>
{
public:
    MValueDouble_TextViaRatio(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    bool SetText_(MStringT<60> const& text) override;
};
