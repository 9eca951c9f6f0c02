#pragma once

#include <cstdint>
#include <vector>

#include "color/MColor.h"
#include "controls/MControlValue.h"
#include "geometry/MRect.h"
#include "mask/MAlphaMask.h"
#include "modulation/MXYPadCorners.h"

// A field that edits two values at once: the point's horizontal position is
// the ratio of X (the control's value), its vertical position the ratio of Y
// (the second value; ratio 0 at the bottom with Y-upwards). A left drag
// moves the point relative to the pointer (1 / max(side, 200) per pixel, a
// fifth of it with Command or the right button held, one axis only with
// Option); the wheel, the arrow keys, Home and End step the values; a right
// click resets them. In corner mode N corners (each with a content and a
// colour) sit on the field and a line from each corner to the point shows
// that corner's weight; the weights are MXYPadCorners', which the
// multiparameter processing mixes its banks with, so the picture and the
// sound agree. Owns its names, corner contents and colours, and X and Y
// where the constructor says so. Main thread.
class MXYPad : public MControlValue, public MXYPadCorners
{
public:
    // Bits of PadFlags.
    struct PadFlag
    {
        enum Enum : std::uint16_t
        {
            Dragging = 0x1,
            XLocked = 0x2,
            YLocked = 0x4,
            ValueText = 0x8,
            ValueNames = 0x10,
            AxisLabels = 0x20,
            CornerContents = 0x80,
            AxesWithArrows = 0x100,
            YUpwards = 0x200,
            // The point stays inside the inscribed circle, and the field is
            // painted as a circle instead of axes.
            Circle = 0x400
        };
    };

    // Parent, name, X name and value, Y name and value, whether X and Y are
    // owned, the corner count.
    MXYPad(MControl& parent, MStringT<60> const& id, MStringT<60> xName, MValue* x, MStringT<60> yName, MValue* y,
           char ownsX, char ownsY, int cornerCount);
    ~MXYPad() override;

    // Then the Y label is made again with the next style's font.
    void DeInitializeStyle() override;
    // PaintXYPad in the style's "shape" colour, corner colours on, point on.
    void Paint(MDrawer& drawer) override;
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    int Event(MSystemEventParams const& event) override;
    // "link" for a Shift-click text edit, "hollow" while dragging, else
    // "move".
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // The Y name for the second value, else the X name (the text editor's
    // label).
    MStringT<60> GetValueName(char second) override;

    // The field in control coordinates: the client rectangle here.
    virtual MRectT<int> GetFieldRect();
    // A length in standard units in the pixels of the control's style.
    virtual int ScaleX(int x);
    // The faint quarter grid over field.
    virtual void PaintSubAxes(MDrawer& drawer, MColor color, MRectT<int> const& field);

    // N corners: the circle flag exactly when N is not 4, N empty contents
    // and the hue ramp i / N (saturation and value 0.5, opaque) as the
    // colours. Nothing for the current count.
    void SetCornerCount(int count);
    // Corner mode as the editor shell uses it: the count, no value texts,
    // names or axes, the corner contents shown.
    void ConfigureCircularPad(int count);
    // The point in pixels (control coordinates); (-1, -1) without X or Y.
    MVector2DT<double> GetPointPos();
    // The point in ratio space (x right, y down), inside the disc with the
    // circle flag.
    MVector2DT<double> GetPointRatio() const;
    // Paints the pad in color (the corner lines in the corner colours with
    // cornerColors, the point with point); the point's pixel position, or
    // (0, 0) with nothing painted without X or Y or below three corners.
    MVector2DT<int> PaintXYPad(MDrawer& drawer, MColor color, char cornerColors, char point);

    int GetCornerCount() const { return int(CornerContents.size()); }
    bool HasPadFlag(std::uint16_t flag) const { return (PadFlags & flag) != 0; }
    void SetPadFlag(std::uint16_t flag, bool on)
    {
        PadFlags = static_cast<std::uint16_t>(on ? PadFlags | flag : PadFlags & ~flag);
    }

    MVector2DT<int> DragAnchor;
    double PressRatioX = 0.0;
    double PressRatioY = 0.0;
    MStringT<60> XName;
    MStringT<60> YName;
    MAlphaMask YLabelMask;
    std::vector<MContent> CornerContents;
    std::vector<MColor> CornerColors;
    std::uint16_t PadFlags =
        PadFlag::ValueText | PadFlag::ValueNames | PadFlag::AxisLabels | PadFlag::AxesWithArrows | PadFlag::YUpwards;

private:
    // The value that wheel, keys, reset and text edits go to at point:
    // Y above the 45-degree line through the field's top-right corner.
    bool TargetsY(MVector2DT<int> point);
    void Drag(MSystemEventParams const& event, MVector2DT<int> point);
    void RightRelease(MSystemEventParams const& event, bool targetY);
};
