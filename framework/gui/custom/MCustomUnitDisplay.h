#pragma once

#include <cstdint>

#include "bitmap/MBitmapRepository.h"
#include "controls/MControlValueVerticalDragging.h"
#include "custom/MCustomControlWithFont.h"

class MParameter;

// A parameter's value as text with its unit, in the skinned font, over an
// optional nine-part background image and an optional highlight bar from
// the value's origin to the value. Dragged, wheeled and edited like a knob;
// the parameter and its value are borrowed. Lengths of the definition are
// design pixels, drawn times ScalePair. Main thread.
class MCustomUnitDisplay : public MControlValueVerticalDragging, public MCustomControlWithFont
{
public:
    MCustomUnitDisplay(MControl& parent, MStringT<60> const& name, MParameter& parameter);
    ~MCustomUnitDisplay() override;

    // Background, bar and text; nothing for an empty value text. Always
    // false.
    bool PaintBackground(MDrawer& drawer) override;
    // Reads the display from its "control" element, its images through the
    // repository. Reports no errors of its own.
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    MParameter* Parameter;
    MVector2DT<double> ScalePair{1.0, 1.0};
    MBitmapSet Image;
    MBitmapSet ImageDisabled;
    MVector2DT<int> Corner;
    MVector2DT<int> HighlightCorner;
    MVector2DT<int> HighlightBorder;
    MVector2DT<int> HighlightOffset;
    double Resize = 1.0;
    std::uint8_t BitmapAlpha = 255;
    MColor HighlightColor = MColor(0, 0, 0, 0);
    int HighlightRound = 0;
};
