/*
 * Cuts a strip off one edge of an area and places the controls in it, or reports how much room
 * that strip needs. Both paths run the same steps of the base class: GetThickness measures across
 * the strip, then CalculateLayoutTotalSize measures along it. ExecuteLayout goes on to
 * AccomplishLayout and returns the rest of the area; GetSizeOrMinSize goes on to DistributeRatio
 * and updates the caller's running totals. A lone plastic control is treated first, because its
 * thickness follows from the strip's length.
 */
#include "layouts/MLayoutSide.h"

#include "core/MControl.h"
#include "layouts/MLayoutArithmetic.h"
#include "runtime/MException.h"
#include "core/MStyle.h"

#include <algorithm>

MLayoutSide::MLayoutSide(MControl& owner, MSide::Enum side) : MLayoutSideBase(owner, side) {}

MLayoutLeft::~MLayoutLeft() = default;
MLayoutRight::~MLayoutRight() = default;
MLayoutTop::~MLayoutTop() = default;
MLayoutBottom::~MLayoutBottom() = default;

void MLayoutSide::LoadControlDefinition(MControl& control, MXmlItem& element)
{
    MLayoutSideBase::LoadControlDefinition(control, element);
}

// The constructor accepts whatever side it is given, so this has to run before the side is used:
// IsColumn answers false for an unknown value, and the switch in ExecuteLayout would treat it as
// the bottom.
void MLayoutSide::CheckSide() const
{
    if (direction < MSide::Left || direction > MSide::Bottom)
        throw MException(MStringT<60>("Invalid side-layout direction."));
}

// Hidden controls count here: a visible plastic control next to a hidden one yields null and is
// measured like the others.
MControl* MLayoutSide::OnlyPlasticControl() const
{
    if (controls.GetCount() != 1)
        return nullptr;
    MControl* const c = controls[0];
    return c->Has(MControl::ControlFlag::Plastic) && c->Has(MControl::ControlFlag::Visible) ? c : nullptr;
}

MRectT<int> MLayoutSide::ExecuteLayout(MControl&, MRectT<int> area)
{
    using MLayoutArithmetic::Saturate;
    if (controls.GetCount() == 0)
        return area;
    CheckSide();
    long long const sp = GetSpacing();
    bool const column = IsColumn();
    // The thickness is derived from the strip's length and stored before GetThickness measures the
    // control. Edges are inclusive, hence the + 1: y from 0 to 99 gives a length of 100.
    if (MControl* plastic = OnlyPlasticControl())
    {
        if (column)
            plastic->MinimalSize.x =
                MLayoutPlasticExtent(*plastic, 1, Saturate(area.y2 - static_cast<long long>(area.y1) + 1));
        else
            plastic->MinimalSize.y =
                MLayoutPlasticExtent(*plastic, 0, Saturate(area.x2 - static_cast<long long>(area.x1) + 1));
    }
    CurrentSizeComputer current;
    int thickness = 0;
    if (!GetThickness(column, current, thickness))
        return area;
    // This call also stores each visible plastic control's length in its Size, which
    // AccomplishLayout reads for controls without a ratio, so it has to come before the placement.
    int ratioSum, fixedSum, plasticRatioSum, plasticFixedSum;
    if (column)
        CalculateLayoutTotalSize<1>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, thickness, current);
    else
        CalculateLayoutTotalSize<0>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, thickness, current);
    if (thickness <= 0)
        return area;
    MRectT<int> strip = area;
    MRectT<int> rest = area;
    // Edges are inclusive, hence the thickness - 1. With x from 0 to 99, a thickness of 20 and a
    // spacing of 4, a left strip covers 0 to 19 and the rest starts at 24; a right strip covers 80
    // to 99 and the rest ends at 75.
    switch (direction)
    {
    case MSide::Left:
        strip.x2 = Saturate(area.x1 + (thickness - 1LL));
        rest.x1 = Saturate(area.x1 + thickness + sp);
        break;
    case MSide::Right:
        strip.x1 = Saturate(area.x2 - (thickness - 1LL));
        rest.x2 = Saturate(area.x2 - thickness - sp);
        break;
    case MSide::Top:
        strip.y2 = Saturate(area.y1 + (thickness - 1LL));
        rest.y1 = Saturate(area.y1 + thickness + sp);
        break;
    // CheckSide has already thrown for other values, so this is the bottom edge.
    default:
        strip.y1 = Saturate(area.y2 - (thickness - 1LL));
        rest.y2 = Saturate(area.y2 - thickness - sp);
        break;
    }
    // Unlike the client layout, the plastic lengths are not part of the
    // fixed total here.
    if (column)
        AccomplishLayout<1>(strip, fixedSum, ratioSum);
    else
        AccomplishLayout<0>(strip, fixedSum, ratioSum);
    return rest;
}

void MLayoutSide::GetSizeOrMinSize(MControl&, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                                   int& gapLeft, int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer)
{
    using MLayoutArithmetic::Saturate;
    if (controls.GetCount() == 0)
        return;
    CheckSide();
    long long const sp = GetSpacing();
    bool const column = IsColumn();
    int thickness = 0;
    if (!GetThickness(column, computer, thickness))
        return;
    int ratioSum, fixedSum, plasticRatioSum, plasticFixedSum;
    if (column)
        CalculateLayoutTotalSize<1>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, thickness, computer);
    else
        CalculateLayoutTotalSize<0>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, thickness, computer);
    if (thickness <= 0)
        return;
    int const fixedLength = Saturate(static_cast<long long>(plasticFixedSum) + fixedSum);
    long long const taken = thickness + sp;
    if (column)
    {
        int const need = DistributeRatio<1>(fixedLength, ratioSum, computer);
        usedWidth = Saturate(usedWidth + taken);
        // A negative inner value means the inner minimum ends before the strip and its spacing do;
        // the gap is the part of the spacing it fails to cover. With a thickness of 20 and a
        // spacing of 4, an inner minimum of 100 gives gap 0 and leaves 76, 22 gives gap 2 and
        // leaves 0, and 0 gives the full gap of 4. The gap on the opposite side keeps the caller's
        // value.
        long long const inner = innerMinWidth - taken;
        gapTop = gapBottom = 0;
        (direction == MSide::Left ? gapLeft : gapRight) = Saturate(std::max(0LL, std::min(sp, -inner)));
        innerMinWidth = Saturate(std::max(0LL, inner));
        innerMinHeight = std::max(innerMinHeight, need);
    }
    else
    {
        int const need = DistributeRatio<0>(fixedLength, ratioSum, computer);
        usedHeight = Saturate(usedHeight + taken);
        long long const inner = innerMinHeight - taken;
        gapLeft = gapRight = 0;
        (direction == MSide::Top ? gapTop : gapBottom) = Saturate(std::max(0LL, std::min(sp, -inner)));
        innerMinHeight = Saturate(std::max(0LL, inner));
        innerMinWidth = std::max(innerMinWidth, need);
    }
}

void MLayoutSide::GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                             int& gapLeft, int& gapTop, int& gapRight, int& gapBottom)
{
    // An empty layout skips the check, so it can be measured even with an invalid side.
    if (controls.GetCount() > 0)
        CheckSide();
    if (MControl* plastic = OnlyPlasticControl())
    {
        // There is no area to take the strip's length from yet, so the owner's minimal client size
        // stands in, converted by the style when there is one.
        MStyle* const style = owner.GetWindowStyle();
        if (IsColumn())
        {
            int const y = owner.MinimalClientSize.y;
            plastic->MinimalSize.x =
                MLayoutPlasticExtent(*plastic, 1, style != nullptr ? style->ConvertStandardY(y) : y);
        }
        else
        {
            int const x = owner.MinimalClientSize.x;
            plastic->MinimalSize.y =
                MLayoutPlasticExtent(*plastic, 0, style != nullptr ? style->ConvertStandardX(x) : x);
        }
    }
    MinimalSizeComputer computer;
    GetSizeOrMinSize(owner, usedWidth, usedHeight, innerMinWidth, innerMinHeight, gapLeft, gapTop, gapRight, gapBottom,
                     computer);
}

int MLayoutSide::DetectResizability()
{
    // Only the direction along the strip is reported, never its thickness. An invalid side makes
    // both flags false, so the result is then 0 rather than an exception.
    bool const column = IsColumn();
    bool const row = direction == MSide::Top || direction == MSide::Bottom;
    for (int i = 0; i < controls.GetCount(); ++i)
    {
        MControl& c = *controls[i];
        if (!c.Has(MControl::ControlFlag::Visible))
            continue;
        if (row && c.LayoutRatio.x > 0 && (c.DetectResizability() & 1) != 0)
            return 1;
        if (column && c.LayoutRatio.y > 0 && (c.DetectResizability() & 2) != 0)
            return 2;
    }
    return 0;
}
