#include "layouts/MLayout.h"

#include "core/MControl.h"
#include "layouts/MLayoutArithmetic.h"
#include "core/MStyle.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>

namespace MLayoutKeys
{
constexpr MStringKey LayoutSpace("layoutspace");
constexpr MStringKey DefaultBorderX("deflayoutborderx");
constexpr MStringKey DefaultBorderY("deflayoutbordery");
} // namespace MLayoutKeys

// --- Size computers -------------------------------------------------------------

int MLayout::CurrentSizeComputer::GetW(MControl& control)
{
    int w = control.MinimalSize.x;
    if (!control.Has(MControl::ControlFlag::Plastic))
        w = std::max(w, control.IsCollapsed() ? std::max(control.Size.x, control.CollapsedSize.x) : control.Size.x);
    return MLayoutArithmetic::Saturate(w + 2LL * control.EffectiveLayoutBorder.x);
}

int MLayout::CurrentSizeComputer::GetH(MControl& control)
{
    bool const collapsed = control.IsCollapsed();
    int h = collapsed ? 0 : control.MinimalSize.y;
    if (!control.Has(MControl::ControlFlag::Plastic))
        h = std::max(h, collapsed ? control.CollapsedSize.y : control.Size.y);
    return MLayoutArithmetic::Saturate(h + 2LL * control.EffectiveLayoutBorder.y);
}

int MLayout::MinimalSizeComputer::GetW(MControl& control)
{
    int w = control.CollapsedSize.x;
    if (!control.IsCollapsed())
    {
        w = control.MinimalSize.x;
        if (control.LayoutRatio.x == 0 && !control.Has(MControl::ControlFlag::Plastic))
            w = std::max(w, control.Size.x);
    }
    return MLayoutArithmetic::Saturate(w + 2LL * control.EffectiveLayoutBorder.x);
}

int MLayout::MinimalSizeComputer::GetH(MControl& control)
{
    int h = control.CollapsedSize.y;
    if (!control.IsCollapsed())
    {
        h = control.MinimalSize.y;
        if (control.LayoutRatio.y == 0 && !control.Has(MControl::ControlFlag::Plastic))
            h = std::max(h, control.Size.y);
    }
    return MLayoutArithmetic::Saturate(h + 2LL * control.EffectiveLayoutBorder.y);
}

int MLayoutPlasticExtent(MControl& control, char givenVertical, int length)
{
    MStyle* const style = control.GetWindowStyle();
    char const other = givenVertical ? 0 : 1;
    int const client = style != nullptr ? style->GetClientSizeFromSize(control, givenVertical, length) : length;
    int const result = control.GetPlasticClientSize(givenVertical, client);
    return style != nullptr ? style->GetSizeFromClientSize(control, other, result) : result;
}

// --- The base ---------------------------------------------------------------------

MLayout::MLayout() = default;

MLayout::MLayout(MControl& owner)
{
    owner.Layouts.Add(this);
}

MLayout::~MLayout()
{
    // Virtual calls reach this class's own removal here.
    while (controls.GetCount() > 0)
        UnregisterControl(*controls[0]);
}

void MLayout::LoadDefinition(MXmlItem& element)
{
    using MLayoutArithmetic::DefinitionLength;
    if (element.HasAttribute(MLayoutKeys::LayoutSpace))
        layoutSpace = DefinitionLength(element.GetAttribute().GetInt32());
    if (element.HasAttribute(MLayoutKeys::DefaultBorderX))
        defaultBorderX = DefinitionLength(element.GetAttribute().GetInt32());
    if (element.HasAttribute(MLayoutKeys::DefaultBorderY))
        defaultBorderY = DefinitionLength(element.GetAttribute().GetInt32());
}

void MLayout::LoadControlDefinition(MControl&, MXmlItem&) {}

void MLayout::RegisterControl(MControl& control)
{
    control.Set(MControl::ControlFlag::IsClientControl, true);
    if (defaultBorderX >= 0)
        control.LayoutBorder.x = defaultBorderX;
    if (defaultBorderY >= 0)
        control.LayoutBorder.y = defaultBorderY;
    control.Layout = this;
    controls.Add(&control);
}

void MLayout::UnregisterControl(MControl& control)
{
    for (int i = 0; i < controls.GetCount(); ++i)
        if (controls[i] == &control)
        {
            controls.Delete(i);
            break;
        }
    control.Set(MControl::ControlFlag::IsClientControl, false);
    control.Layout = nullptr;
}

void MLayout::Add(MControl& control)
{
    if (control.Layout != nullptr)
        control.Layout->Delete(control);
    RegisterControl(control);
    control.ExtraSpace = 0;
}

void MLayout::Delete(MControl& control)
{
    UnregisterControl(control);
}

void MLayout::SetHSpan(MControl&, int, char) {}

MRectT<int> MLayout::ExecuteLayout(MControl&, MRectT<int> area)
{
    return area;
}

void MLayout::GetSizeOrMinSize(MControl&, int&, int&, int&, int&, int&, int&, int&, int&, SizeComputer&) {}

void MLayout::GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                         int& gapLeft, int& gapTop, int& gapRight, int& gapBottom)
{
    MinimalSizeComputer computer;
    GetSizeOrMinSize(owner, usedWidth, usedHeight, innerMinWidth, innerMinHeight, gapLeft, gapTop, gapRight, gapBottom,
                     computer);
}

void MLayout::GetSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                      int& gapLeft, int& gapTop, int& gapRight, int& gapBottom)
{
    CurrentSizeComputer computer;
    GetSizeOrMinSize(owner, usedWidth, usedHeight, innerMinWidth, innerMinHeight, gapLeft, gapTop, gapRight, gapBottom,
                     computer);
}

int MLayout::DetectResizability()
{
    return 0;
}

MStyle* MLayout::GetStyle() const
{
    return controls.GetCount() > 0 ? controls[0]->GetWindowStyle() : nullptr;
}

int MLayout::GetSpacing(MStyleMetrics::Enum metric) const
{
    MStyle* const style = GetStyle();
    long long const metricValue = style != nullptr ? style->GetMetrics(metric) : 0;
    return MLayoutArithmetic::Saturate(std::max(0LL, metricValue + layoutSpace));
}
