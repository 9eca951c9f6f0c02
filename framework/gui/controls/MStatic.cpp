#include "controls/MStatic.h"

#include "core/MControlType.h"
#include "styles/MStyle.h"

MStatic::MStatic(MControl& parent, MStringT<60> const& id, MContent const& content, char stretch)
    : MControlContent(parent, id, content)
{
    ControlType = MControlType::Static;
    Opacity = 180;
    Set(ControlFlag::TabStop, false);
    Set(ControlFlag::Passive, true);
    if (stretch == 0)
        LayoutRatio.x = 0;
}

MStatic::~MStatic() = default;

MLabel::MLabel(MControl& parent, MStringT<60> const& id, MContent const& content, char stretch)
    : MStatic(parent, id, content, stretch)
{
    LayoutPlacement = 1;
    LayoutRatio = {0, 0};
}

MLabel::~MLabel() = default;

void MLabel::GetMinimalClientAreaSize(int& width, int& height)
{
    MControlContent::GetMinimalClientAreaSize(width, height);
    if (MStyle* const style = GetWindowStyle())
        width += style->GetMetrics(MStyleMetrics::LabelSpace);
}
