#pragma once

#include "core/MControl.h"

class MDrawer;
class MXmlItem;

// A bar showing how far a long operation has got: a value within a range,
// the filled part painted by the style (up to GetRatio(Value)), the
// percentage centred on it as text. Owners set the three numbers directly.
// Main thread.
class MProgressBar : public MControl
{
public:
    MProgressBar(MControl& parent, MStringT<60> const& id);
    ~MProgressBar() override;

    // (value - Minimum) / (Maximum - Minimum); 1 for an empty range.
    double GetRatio(double value) const;
    // The percentage text: (Value - Minimum) * 100 / (Maximum - Minimum)
    // (100 for an empty range) rounded to the nearest integer, ties to
    // even, then "%".
    MStringT<60> GetText() const;

    // "min", "max", "value", each only when present.
    void LoadDefinition(MXmlItem& item) override;
    // The size of "100%" in the control's font.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    int DetectResizability() override;
    // The text in the client rectangle, in the shape colour with its alpha
    // scaled by the style's UnitAlphaProgressBar.
    void Paint(MDrawer& drawer) override;
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override;

    double Minimum = 0.0;
    double Maximum = 100.0;
    double Value = 0.0;
};
