#pragma once

#include "values/MValueMinOff.h"
#include "values/MValueNumber.h"

// Percentages held as fractions (1 is 100 %), shown as "50.0%" (two
// decimals below 1 %) and typed as percent numbers ("12,5" is 0.125); the
// unit after the number is not read. Everything else is the numeric base's.
// One thread at a time.
class MValuePercents : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    MValuePercents(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: 0 on 0..1.
    MValuePercents() : MValuePercents(Storage(0.0), DefaultMinimum, DefaultMaximum) {}

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};

// A percentage drawn from the middle of its range.
class MValuePercentsCO : public MValuePercents
{
public:
    MValuePercentsCO(Storage const& storage, double minimum, double maximum);
};

// A signed percentage: the texts always carry the sign ("+25.0%", "-0.50%",
// "0.00%"), from the percentage with one decimal at 1 % or more in magnitude
// and two below; drawn from the position of 0 (the middle of -1..1).
// Entry, ranges and the ratio mapping are those of MValuePercents.
class MValuePercentsWithSign : public MValuePercents
{
public:
    static constexpr double DefaultMinimum = -1.0;
    static constexpr double DefaultMaximum = 1.0;

    MValuePercentsWithSign(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
};

// A percentage in single precision.
class MValuePercentsF : public MValueNumber<float, double, 0, 0>
{
public:
    MValuePercentsF(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};

// A dry/wet mix: 1 is fully wet and fully dry, below 1 less wet, above 1
// less dry: "50% wet, 100% dry" for 0.5, "100% wet, 50% dry" for 1.5.
// Typed as a percentage.
class MValueDryWet : public MValuePercents
{
public:
    MValueDryWet(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;

private:
    MStringT<60> MixText(double value) const;
};

// Stereo widening as a percentage, "Mono" at the minimum, drawn from the
// position of 0 (1/3 on -1..2).
class MValueWidening : public MValueMinOffT<MValuePercents>
{
public:
    static constexpr double DefaultMinimum = -1.0;
    static constexpr double DefaultMaximum = 2.0;

    MValueWidening(Storage const& storage, double minimum, double maximum);
};

// A phase in turns, shown as degrees with the percentage ("90° (25.0%)") and
// typed in degrees; drawn from the position of 0.
class MValueDegrees01 : public MValueNumber<double, double, 0, 0>
{
public:
    static constexpr double DefaultMinimum = 0.0;
    static constexpr double DefaultMaximum = 1.0;

    MValueDegrees01(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
};
