#pragma once

#include "bitmap/MBitmapRepository.h"
#include "core/MControl.h"
#include "custom/MCustomControlWithFont.h"

// A static text in the skinned font at a design size, drawn times
// ScalePair. Transparent to the mouse. Main thread.
class MCustomText : public MControl, public MCustomControlWithFont
{
public:
    MCustomText(MControl& parent, MStringT<60> const& name);
    ~MCustomText() override;

    // The text; nothing for an empty one. Always false.
    bool PaintBackground(MDrawer& drawer) override;
    // The font definition, "text" (prepared for display) and "size"
    // (required).
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    MStringT<60> Text;
    MVector2DT<double> ScalePair{1.0, 1.0};
};
