#pragma once

#include <cstdint>
#include <vector>

#include "bitmap/MBitmapRepository.h"
#include "custom/MCustomControlWithFollow.h"

class MParameter;

// The bitmap-skinned value control of the custom editor. Up to four
// pictures, each with a variant for the disabled state: a filmstrip whose
// frame follows the value, an arc image revealed between the value's
// origin and the value, an image rotated with the value and a highlight
// image revealed along a bar; filler lists can clip all of them to a part
// that grows with the value, and the knob can write its value inside
// itself. Edited by dragging like every MControlValueVerticalDragging.
// Lengths of the definition are design pixels, drawn times ScalePair.
// Main thread.
class MCustomKnob : public MCustomControlWithFollow
{
public:
    MCustomKnob(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue);
    ~MCustomKnob() override;

    // True (the standard painting) only without any picture and without
    // the value inside; otherwise paints the knob and answers false.
    bool PaintBackground(MDrawer& drawer) override;
    // A drag that was under way repaints the whole window (so that texts
    // shown only while dragging go); then the drag ends.
    void FinishDragging() override;
    // Reads the knob from its "control" element, its images through the
    // repository. Throws MException "Incorrect image size {1} not
    // vertically divisible by ImageHeight {0}." and "Height not
    // available.".
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    // The displayed ratio: the value's visual ratio, or with
    // PressedStateDisplay (or without a value) 1 while pressed, else 0.
    double DisplayedRatio();

    MBitmapSet Image;
    MBitmapSet ImageDisabled;
    MBitmapSet ImageArc;
    MBitmapSet ImageArcDisabled;
    MBitmapSet ImageRotated;
    MBitmapSet ImageRotatedDisabled;
    MBitmapSet ImageHighlight;
    MBitmapSet ImageHighlightDisabled;
    std::uint8_t BitmapAlpha = 255;
    double BaseAngle = 0.0;
    int FrameHeight = 0;
    int FrameCount = 2;
    char SquareFrames = 1;
    char FramesFromImageShape = 0;
    char Blend = 0;
    char FillerInverted = 0;
    char AlwaysShowArc = 0;
    std::vector<int> FillerX;
    std::vector<int> FillerY;
    MVector2DT<int> Corner;
    char PressedStateDisplay = 0;
    MVector2DT<double> ScalePair{1.0, 1.0};
    char UnitsInside = 0;
    char UnitsInsideWhenDragging = 0;
    std::uint8_t UnitsInsideDepth = 255;
    MColor UnitsInsideColor = MColor(255, 255, 255, 255);
    MColor UnitsInsideBgColor = MColor(255, 255, 255, 255);
    MVector2DT<int> UnitsInsideBorder;
    MParameter* UnitsParameter = nullptr;

private:
    void PaintPictures(MDrawer& drawer, double r, double o);
    void PaintUnitsInside(MDrawer& drawer);
};
