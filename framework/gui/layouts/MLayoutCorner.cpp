#include "layouts/MLayoutCorner.h"

#include "core/MControl.h"
#include "layouts/MLayoutArithmetic.h"
#include "runtime/MException.h"
#include "text/MKeywordResolver.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>

namespace MLayoutCornerTargets
{
// The targets in lookup order: the four corners (their indexes), then the
// bands.
char const* const Names[] = {"corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom", nullptr};
constexpr int Count = 8;
constexpr int Left = 4, Top = 5, Right = 6;

int Find(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return resolver.Get(text);
}

struct Band
{
    int usedWidth = 0, usedHeight = 0, innerMinWidth = 0, innerMinHeight = 0;
    int gapLeft = 0, gapTop = 0, gapRight = 0, gapBottom = 0;

    Band(MLayout& band, MControl& owner)
    {
        band.GetMinSize(owner, usedWidth, usedHeight, innerMinWidth, innerMinHeight, gapLeft, gapTop, gapRight,
                        gapBottom);
    }
};
} // namespace MLayoutCornerTargets

MLayoutCorner::MLayoutCorner(MControl& owner) : MLayout(owner) {}

MLayoutCorner::~MLayoutCorner() = default;

bool MLayoutCorner::CornerVisible(int corner) const
{
    return corners[corner] != nullptr && corners[corner]->Has(MControl::ControlFlag::Visible);
}

void MLayoutCorner::LoadControlDefinition(MControl& control, MXmlItem& element)
{
    namespace T = MLayoutCornerTargets;
    static constexpr MStringKey Target("target");
    int const target = T::Find(element.GetExistingAttribute(Target).GetString());
    if (target < 0)
        throw MException(MStringT<60>("Invalid target for corner layout."));
    // Out of the corner, band or layout that holds it, so that no list or
    // corner keeps it twice.
    if (control.Layout != nullptr)
        control.Layout->Delete(control);
    if (target < 4)
    {
        if (corners[target] != nullptr)
            UnregisterControl(*corners[target]);
        RegisterControl(control);
        control.LayoutPlacement = 0;
        corners[target] = &control;
        return;
    }
    MLayoutSideBase& band = target == T::Left    ? static_cast<MLayoutSideBase&>(leftBand)
                            : target == T::Top   ? static_cast<MLayoutSideBase&>(topBand)
                            : target == T::Right ? static_cast<MLayoutSideBase&>(rightBand)
                                                 : static_cast<MLayoutSideBase&>(bottomBand);
    band.RegisterControl(control);
    control.ExtraSpace = 0;
    band.MLayoutSideBase::LoadControlDefinition(control, element);
}

void MLayoutCorner::AddToTarget(MControl& control, MStringT<60> const& target)
{
    MXmlItem element(MStringT<60>("control"));
    element.SetAttribute(MStringAndHashT<24>(MStringKey("target")), MVariant(target));
    LoadControlDefinition(control, element);
}

void MLayoutCorner::UnregisterControl(MControl& control)
{
    MLayout::UnregisterControl(control);
    for (MControl*& corner : corners)
        if (corner == &control)
            corner = nullptr;
}

void MLayoutCorner::Add(MControl&) {}

void MLayoutCorner::GetBorderSizes(MControl& owner, int& left, int& top, int& right, int& bottom, int& bandMinWidth,
                                   int& bandMinHeight)
{
    namespace T = MLayoutCornerTargets;
    T::Band const l(leftBand, owner), t(topBand, owner), r(rightBand, owner), b(bottomBand, owner);
    left = l.usedWidth;
    right = r.usedWidth;
    top = t.usedHeight;
    bottom = b.usedHeight;
    bandMinHeight = std::max(l.innerMinHeight, r.innerMinHeight);
    bandMinWidth = std::max(t.innerMinWidth, b.innerMinWidth);
    for (int corner = 0; corner < 4; ++corner)
    {
        if (!CornerVisible(corner))
            continue;
        MVector2DT<int> const minimal = corners[corner]->MinimalSize;
        int& width = corner == TopLeft || corner == BottomLeft ? left : right;
        int& height = corner == TopLeft || corner == TopRight ? top : bottom;
        width = std::max(width, minimal.x);
        height = std::max(height, minimal.y);
    }
}

MRectT<int> MLayoutCorner::ExecuteLayout(MControl& owner, MRectT<int> area)
{
    using MLayoutArithmetic::Saturate;
    // Without a corner control the style is not asked: the layout space
    // alone.
    long long const sp = GetSpacing();
    int left, top, right, bottom, bandMinWidth, bandMinHeight;
    GetBorderSizes(owner, left, top, right, bottom, bandMinWidth, bandMinHeight);
    long long const L = area.x1, T = area.y1, R = area.x2, B = area.y2;
    auto rect = [](long long x1, long long y1, long long x2, long long y2)
    {
        return MRectT<int>(Saturate(x1), Saturate(y1), Saturate(x2), Saturate(y2));
    };
    MRectT<int> const cells[4] = {rect(L, T, L + left - 1, T + top - 1), rect(R - right + 1, T, R, T + top - 1),
                                  rect(L, B - bottom + 1, L + left - 1, B), rect(R - right + 1, B - bottom + 1, R, B)};
    for (int corner = 0; corner < 4; ++corner)
        if (CornerVisible(corner))
            corners[corner]->LayoutItself(cells[corner]);
    long long const away[4] = {CornerVisible(TopLeft) ? sp : 0, CornerVisible(TopRight) ? sp : 0,
                               CornerVisible(BottomLeft) ? sp : 0, CornerVisible(BottomRight) ? sp : 0};
    leftBand.ExecuteLayout(owner, rect(L, T + top + away[TopLeft], L + left - 1, B - bottom - away[BottomLeft]));
    topBand.ExecuteLayout(owner, rect(L + left + away[TopLeft], T, R - right - away[TopRight], T + top - 1));
    rightBand.ExecuteLayout(owner, rect(R - right + 1, T + top + away[TopRight], R, B - bottom - away[BottomRight]));
    bottomBand.ExecuteLayout(owner,
                             rect(L + left + away[BottomLeft], B - bottom + 1, R - right - away[BottomRight], B));
    auto inset = [sp](int size)
    {
        return size > 0 ? size + sp : static_cast<long long>(size);
    };
    return rect(L + inset(left), T + inset(top), R - inset(right), B - inset(bottom));
}

void MLayoutCorner::GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth,
                                     int& innerMinHeight, int& gapLeft, int& gapTop, int& gapRight, int& gapBottom,
                                     SizeComputer&)
{
    using MLayoutArithmetic::Saturate;
    int left, top, right, bottom, bandMinWidth, bandMinHeight;
    GetBorderSizes(owner, left, top, right, bottom, bandMinWidth, bandMinHeight);
    long long const sp = controls.GetCount() > 0 ? GetSpacing() : 0;
    int const leftColumn = CornerVisible(TopLeft) + CornerVisible(BottomLeft);
    int const rightColumn = CornerVisible(TopRight) + CornerVisible(BottomRight);
    int const topRow = CornerVisible(TopLeft) + CornerVisible(TopRight);
    int const bottomRow = CornerVisible(BottomLeft) + CornerVisible(BottomRight);
    long long const w = std::max(leftColumn, rightColumn) * sp + left + right;
    long long const h = std::max(topRow, bottomRow) * sp + top + bottom;
    usedWidth = Saturate(usedWidth + w);
    usedHeight = Saturate(usedHeight + h);
    innerMinWidth = std::max(Saturate(std::max(0LL, innerMinWidth - w)), bandMinWidth);
    innerMinHeight = std::max(Saturate(std::max(0LL, innerMinHeight - h)), bandMinHeight);
    gapLeft = gapTop = gapRight = gapBottom = 0;
}

int MLayoutCorner::DetectResizability()
{
    return leftBand.DetectResizability() | topBand.DetectResizability() | rightBand.DetectResizability() |
           bottomBand.DetectResizability();
}
