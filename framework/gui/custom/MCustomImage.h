#pragma once

#include <cstdint>

#include "bitmap/MBitmapRepository.h"
#include "core/MControl.h"

// A static skin picture stretched over its control, with a variant for the
// disabled state and an opacity. Transparent to the mouse: events reach
// the control below. Main thread.
class MCustomImage : public MControl
{
public:
    MCustomImage(MControl& parent, MStringT<60> const& name);
    ~MCustomImage() override;

    // Draws the picture; always false.
    bool PaintBackground(MDrawer& drawer) override;
    // "image", "imagedisabled", "alpha" and the disabled alpha; the size
    // is that of the largest variant (of the disabled set when there is no
    // image). Reports no errors.
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    MBitmapSet Image;
    MBitmapSet ImageDisabled;
    std::uint8_t Alpha = 255;
    std::uint8_t DisabledAlpha = 30;
};
