#pragma once

#include "graphs/MLineGraphVertical.h"
#include "text/MString.h"

// A vertical marker line whose value is a frequency as log10 Hz over the
// three decades from 20 Hz to 20 kHz (an equalizer's cut frequencies).
class MLineGraphVerticalLogFrequency : public MLineGraphVertical
{
public:
    // (value - log10 20) / 3, within 0..1.
    double PutValueInto01(double value) override;
    // 3 coordinate + log10 20, within log10 20 .. log10 20000.
    double GetValueFrom01(double coordinate) override;
    // The text of the frequency 10^value Hz.
    MStringT<60> GetValueText(MGraphEditor& editor, double value) override;
};
