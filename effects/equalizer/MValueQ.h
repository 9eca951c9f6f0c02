#pragma once

#include "text/MString.h"
#include "values/MValueNumber.h"

class MEqualizerBandPoint;

// The band width of an equalizer band as a value: the value is the band's
// width ratio 0..1 (kept on the construction range 0..1, so value and ratio
// coincide), shown either as a Q or as a percentage. The Q form maps the
// ratio to Q = 20 - 19.95 * ratio^(1/4), from Q 20 at ratio 0 down to Q
// 0.05 at ratio 1, with two decimals; the percent form shows the ratio
// itself ("50.0%"). Which form a value takes follows the filter type of the
// band point it is given (SetBand): the percent form for the types that
// show their width as a percentage (the dynamic instance's high-order
// shelves), the Q form for every other type and while no band is given.
//
// Texts and parsing run on the main thread; the band's type may change
// under them (it is read atomically), the rest as for MValueNumber.
class MValueQ : public MValueNumber<double, double, 0, 0>
{
public:
    explicit MValueQ(Storage const& storage = Storage(0.0), double minimum = 0.0, double maximum = 1.0);

    // The Q or the percentage of the current value.
    MStringT<60> GetText_() const override;
    // The current value from a typed Q or percentage (ParseRatioText); true
    // when it moved by 1e-10 or more.
    bool SetText_(MStringT<60> const& text) override;
    MStringT<60> GetRatioText(double ratio) const override;
    // The ratio of a typed text (a comma counts as the decimal point, a
    // text without a number reads as 0). Q form: the Q limited to 0.05..20,
    // so Q values beyond the range take the nearest end (above 20 ratio 0,
    // below 0.05 ratio 1). Percent form: the number / 100, limited to 0..1.
    double ParseRatioText(MStringT<60> const& text) const override;

    // The band whose filter type chooses the form (null: the Q form). It
    // must outlive the value or be replaced first.
    void SetBand(const MEqualizerBandPoint* point) { band = point; }
    const MEqualizerBandPoint* GetBand() const { return band; }
    // Whether the texts take the percent form.
    bool ShowsPercent() const;

    // The equalizer's Q text of a ratio ("{0;.2}" of the Q).
    static MStringT<60> RatioToQText(double ratio);

private:
    const MEqualizerBandPoint* band = nullptr;
};
