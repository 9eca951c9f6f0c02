#include "controls/MStatic.h"

#include "core/MControlType.h"
#include "core/MStyle.h"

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

namespace MStaticImpl
{
// The text option of a single line without wrapping.
constexpr int SingleLineOption = 4;

MSet<char> Wrapping(MSet<char> options)
{
    return options.Exclude(SingleLineOption);
}
} // namespace MStaticImpl

MStaticMultiLine::MStaticMultiLine(MControl& parent, MStringT<60> const& id, MStringT<60> const& text,
                                   MSet<char> options)
    : MStatic(parent, id, MContent(text, MStaticImpl::Wrapping(options)), 0)
{
    LayoutRatio = {100, 100};
    Set(ControlFlag::AllowUpperCase, false);
}

MStaticMultiLine::~MStaticMultiLine() = default;

void MStaticMultiLine::SetContent(MContent const& content)
{
    MContent wrapping = content;
    wrapping.Edit().TextFlags = MStaticImpl::Wrapping(wrapping.Edit().TextFlags);
    MControlContent::SetContent(wrapping);
}
