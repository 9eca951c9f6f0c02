#pragma once

#include "values/MValueNumber.h"

// A frequency in Hz ("440.0 Hz", "1000 Hz", "12.5 kHz"), typed in Hz or with
// "kHz" ("1.5 kHz" and "1.5khz" are 1500). The wheel steps along the ratio;
// its own increments are 1 and 100, or a hundredth and a tenth of the range
// when that is narrower than 100 Hz. A tapped interval t above 1e-10 s sets
// 1 / t. The text-entry window gets the note picker when the range reaches
// into 20..20000 Hz. One thread at a time.
class MValueFrequencyLinear : public MValueNumber<double, double, 0, 1>
{
public:
    static constexpr double DefaultMinimum = 20.0;
    static constexpr double DefaultMaximum = 20000.0;

    MValueFrequencyLinear(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: 1000 Hz on
    // 20..20000 Hz.
    MValueFrequencyLinear() : MValueFrequencyLinear(Storage(1000.0), DefaultMinimum, DefaultMaximum) {}

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
    bool SetTime(double time) override;
    void CustomizeTextEditor(MEditTextDialog& dialog) override;
};

// A frequency held as its decimal logarithm, so that the linear ratio is
// logarithmic in Hz; shown and typed in Hz like the linear kind. A typed
// frequency of 0 or below changes nothing (its ratio is 0). A tapped interval
// t above 1e-10 s sets log10(1 / t). One thread at a time.
class MValueFrequencyLog : public MValueNumber<double, double, 0, 0>
{
public:
    // log10 20 and log10 20000.
    static constexpr double DefaultMinimum = 1.3010299956639813;
    static constexpr double DefaultMaximum = 4.301029995663981;

    // log10 440.
    static constexpr double Log440 = 2.6434526764861874;

    MValueFrequencyLog(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: 440 Hz on
    // 20..20000 Hz.
    MValueFrequencyLog() : MValueFrequencyLog(Storage(Log440), DefaultMinimum, DefaultMaximum) {}

    MStringT<60> GetText_() const override;
    MStringT<60> GetRatioText(double ratio) const override;
    bool SetText_(MStringT<60> const& text) override;
    double ParseRatioText(MStringT<60> const& text) const override;
    bool SetTime(double time) override;
    void CustomizeTextEditor(MEditTextDialog& dialog) override;
};
