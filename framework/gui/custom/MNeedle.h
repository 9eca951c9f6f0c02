#pragma once

#include <cstdint>

#include "bitmap/MBitmapRepository.h"
#include "core/MControl.h"

class MValue;
class MParameter;

// A meter needle: one straight line from a centre whose free end swings
// with a value between the directions of a "min" and a "max" point, its
// length that of the centre-to-"min" distance. Points are design pixels
// relative to the control, drawn times ScalePair. Transparent to the mouse;
// the value is borrowed. Main thread.
class MNeedle : public MControl
{
public:
    MNeedle(MControl& parent, MStringT<60> const& name, MValue& value);
    ~MNeedle() override;

    // The line; always false.
    bool PaintBackground(MDrawer& drawer) override;
    // "size", "center", "min", "max" (the last three given in the parent's
    // design coordinates: call after the control is placed), "color",
    // "linewidth" and the disabled alpha. A missing required attribute
    // throws.
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    // Where the free end lies at a ratio, in scaled control pixels.
    MVector2DT<double> EndPoint(double ratio) const;

    MValue& Value;
    MVector2DT<int> Center;
    MVector2DT<int> MinPoint;
    MVector2DT<int> MaxPoint;
    MColor Color = MColor(0, 0, 0, 255);
    int LineWidth = 1;
    MVector2DT<double> ScalePair{1.0, 1.0};
    std::uint8_t DisabledAlpha = 30;
};

// An invisible click area that sets its parameter to one fixed value on a
// left press, like a preset button painted by the background image. The
// parameter is borrowed and set by the editor that builds the area.
class MCustomSet : public MControl
{
public:
    using MControl::MControl;
    ~MCustomSet() override;

    // Nothing; false.
    bool PaintBackground(MDrawer& drawer) override;
    // A left press sets the parameter and is taken; the rest is MControl's.
    int Event(MSystemEventParams const& event) override;
    // The link cursor.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // "value" (text, required), "ratio" and "size" (required).
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    // The ratio a press sets: Ratio when not negative, else the
    // parameter's reading of ValueText.
    double TargetRatio() const;

    MParameter* Parameter = nullptr;
    MStringT<60> ValueText;
    double Ratio = -1.0;
};
