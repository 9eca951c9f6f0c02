#pragma once

#include <cstdint>

#include "bitmap/MBitmapRepository.h"
#include "color/MColor.h"
#include "custom/MCustomControlWithFollow.h"
#include "geometry/MRect.h"

// The bitmap-skinned slider of the custom editor: a thumb image moved with
// the value along a straight track (horizontal or vertical) or along a path
// through three points, over an optional nine-part background, a value bar
// from the origin to the value (a colour and/or a highlight image shown
// only over it) and a shadow under the thumb. Each image has a variant for
// the disabled state. The value changes by relative dragging, the wheel and
// the keys; a press on the track does not jump. Lengths of the definition
// are design pixels, drawn times ScalePair. Main thread.
class MCustomSlider : public MCustomControlWithFollow
{
public:
    MCustomSlider(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue);
    ~MCustomSlider() override;

    // The whole slider; always false.
    bool PaintBackground(MDrawer& drawer) override;
    // Reads the slider from its "control" element, its images through the
    // repository. Throws MException "Slider requires size if there are no
    // images." without "size" and thumb image, and the missing-attribute
    // error of a vertical slider without "size", background and "height".
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);
    // The thumb in control pixels at the value's visual ratio (0 without a
    // value); an empty rectangle without a thumb image.
    MRectT<double> GetSliderRect();

    MBitmapSet Image;
    MBitmapSet ImageDisabled;
    MBitmapSet ImageShadow;
    MBitmapSet ImageShadowDisabled;
    MBitmapSet ImageBackground;
    MBitmapSet ImageBackgroundDisabled;
    MBitmapSet ImageHighlight;
    MBitmapSet ImageHighlightDisabled;
    char PathMode = 0;
    char Vertical = 1;
    char Subpixel = 1;
    MVector2DT<double> Path[3];
    MVector2DT<double> ThumbHalfSize;
    MColor BarColor = MColor(0, 0, 0, 0);
    MColor BackgroundColor = MColor(0, 0, 0, 0);
    MVector2DT<int> BackgroundInset;
    MVector2DT<int> BackgroundShift;
    int Border = 0;
    MVector2DT<int> BackgroundCorner;
    int Start = 0;
    std::uint8_t ShadowAlpha = 128;
    std::uint8_t HighlightAlpha = 255;
    std::uint8_t BitmapAlpha = 255;
    std::uint8_t BackgroundBitmapAlpha = 255;
    MVector2DT<double> ScalePair{1.0, 1.0};
};
