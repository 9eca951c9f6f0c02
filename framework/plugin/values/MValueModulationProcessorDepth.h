#pragma once

#include "values/MValueDouble_TextViaRatio.h"

class MModulationProcessor;
class MParameterWithGUI;

// The depth of a parameter's modulation, -1..1 (ratio 0.5 is no
// modulation), drawn from the middle. Its text is the depth in percent and
// the modulated parameter's text at the position full depth reaches:
// "50.00% , max 1000 Hz"; when the processor's "Circular" setting is on the
// position wraps into 0..1 instead of being limited. Typed as a percentage
// ("50" is ratio 0.75). The two references are borrowed and set by the
// modulation processor that owns the depth parameter; until both are set
// the text is the depth part alone. Main thread.
class MValueModulationProcessorDepth : public MValueDouble_TextViaRatio
{
public:
    static constexpr double DefaultMinimum = -1.0;
    static constexpr double DefaultMaximum = 1.0;

    MValueModulationProcessorDepth(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetRatioText(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;

    void SetReferences(MParameterWithGUI* modulated, MModulationProcessor* owner);
    MParameterWithGUI* GetParameter() const { return parameter; }
    MModulationProcessor* GetProcessor() const { return processor; }

private:
    MParameterWithGUI* parameter = nullptr;
    MModulationProcessor* processor = nullptr;
};
