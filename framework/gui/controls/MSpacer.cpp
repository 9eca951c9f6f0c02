#include "controls/MSpacer.h"

#include "core/MControlType.h"

MSpacer::MSpacer(MControl& parent, MStringT<60> const& id, int width, int height) : MControl(parent, id)
{
    ControlType = MControlType::Empty;
    MinimalClientSize = MVector2DT<int>(width, height);
    LayoutRatio = MVector2DT<int>(0, 0);
    Set(ControlFlag::TabStop, false);
}

MSpacer::~MSpacer() = default;
