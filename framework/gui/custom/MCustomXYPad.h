#pragma once

#include <cstdint>

#include "bitmap/MBitmapRepository.h"
#include "controls/MXYPad.h"

// The skinned XY pad: an optional background image stretched over the
// control with fixed corners and a handle image centred on the point,
// which travels over the field inset by half the handle and a border. A
// circular pad may draw its corner lines. Sizes are design pixels, drawn
// times ScalePair. The two values are borrowed. Main thread.
class MCustomXYPad : public MXYPad
{
public:
    MCustomXYPad(MControl& parent, MStringT<60> const& name, MValue* x, MValue* y);
    ~MCustomXYPad() override;

    // Nothing; true, so that Paint follows.
    bool PaintBackground(MDrawer& drawer) override;
    // Colour, background image, lines and handle; refreshes FieldInset
    // before the point is placed.
    void Paint(MDrawer& drawer) override;
    // The base's field shrunk by FieldInset on every side.
    MRectT<int> GetFieldRect() override;
    // x times the horizontal scale, to the nearest integer.
    int ScaleX(int x) override;
    // Reads the element; throws when no handle image could be loaded or
    // "size" is missing.
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    MBitmapSet Image;
    MBitmapSet ImageDisabled;
    MBitmapSet ImageBackground;
    MBitmapSet ImageBackgroundDisabled;
    MVector2DT<double> ScalePair{1.0, 1.0};
    std::uint8_t DisabledAlpha = 30;
    MColor BackgroundColor = MColor(0, 0, 0, 0);
    MColor LineColor = MColor(0, 0, 0, 255);
    MVector2DT<int> Corner;
    MVector2DT<int> Border;
    MVector2DT<int> HandleSize{1, 1};
    double Resize = 1.0;
    double ResizeBackground = 1.0;
    std::uint8_t ColoredLines = 1;
    std::uint8_t PaintLines = 0;
    std::uint8_t BitmapAlpha = 255;
    std::uint8_t BitmapAlphaBackground = 255;
    MVector2DT<int> FieldInset;
};
