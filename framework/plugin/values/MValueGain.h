#pragma once

#include "values/MValueNumber.h"

// A gain in decibels, shown through the format "{+0.2} dB" ("+3.00 dB",
// "0.00 dB") and read back through it. One thread at a time.
class MValueGain : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = -24.0;
    static constexpr double DefaultMaximum = 24.0;

    MValueGain(Storage const& storage, double minimum, double maximum);
};

// A gain drawn from the middle of its range.
class MValueGainCO : public MValueGain
{
public:
    MValueGainCO(Storage const& storage, double minimum, double maximum);
};

// A linear amplitude (1 is 0 dB) shown in decibels ("-6.02 dB", "silence"
// below 1e-10) and typed in decibels. One thread at a time.
class MValueVolume : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    MValueVolume(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: 1 (0 dB) on 0..1.
    MValueVolume() : MValueVolume(Storage(1.0), DefaultMinimum, DefaultMaximum) {}

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};

// The square root of a linear amplitude, shown and typed as the amplitude's
// decibels (the stored 0.5 is -12.0 dB). One thread at a time.
class MValueVolumeSqr : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    MValueVolumeSqr(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};
