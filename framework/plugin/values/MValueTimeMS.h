#pragma once

#include "values/MValueNumber.h"

// A time held in seconds, shown in milliseconds ("250 ms", "5.5 ms", "0 ms")
// and typed in milliseconds (the unit is not read: "1.5 s" is 1.5 ms). A
// tapped interval sets the time itself; the text-entry window gets the
// tempo-sync picker. One thread at a time.
class MValueTimeMS : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    MValueTimeMS(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: 1 s on 0..1 s.
    MValueTimeMS() : MValueTimeMS(Storage(1.0), DefaultMinimum, DefaultMaximum) {}

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
    bool SetTime(double time) override;
    void CustomizeTextEditor(MEditTextDialog& dialog) override;
};

// A tempo in beats per minute, shown and read through the format "{0} bpm"
// ("120.0000 bpm"). A tapped interval t above 1e-10 s sets 60 / t, limited
// to the range. One thread at a time.
class MValueTempo : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    MValueTempo(Storage const& storage, double minimum, double maximum);

    bool SetTime(double time) override;
};
