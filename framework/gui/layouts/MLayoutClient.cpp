#include "layouts/MLayoutClient.h"

#include "core/MControl.h"
#include "layouts/MLayoutArithmetic.h"

#include <algorithm>

MLayoutClient::MLayoutClient(int direction) : MLayoutSideBase(direction) {}

MLayoutClient::MLayoutClient(MControl& owner, int direction) : MLayoutSideBase(owner, direction) {}

MLayoutVertical::~MLayoutVertical() = default;
MLayoutHorizontal::~MLayoutHorizontal() = default;

MRectT<int> MLayoutClient::ExecuteLayout(MControl&, MRectT<int> area)
{
    using MLayoutArithmetic::Saturate;
    MRectT<int> const usedUp(0, 0, -1, -1);
    if (controls.GetCount() == 0)
        return usedUp;
    CurrentSizeComputer current;
    int ratioSum, fixedSum, plasticRatioSum, plasticFixedSum;
    if (IsVertical())
    {
        int const cross = Saturate(area.x2 - static_cast<long long>(area.x1) + 1);
        if (CalculateLayoutTotalSize<1>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, cross, current) > 0)
            AccomplishLayout<1>(area, Saturate(static_cast<long long>(plasticFixedSum) + fixedSum), ratioSum);
    }
    else
    {
        int const cross = Saturate(area.y2 - static_cast<long long>(area.y1) + 1);
        if (CalculateLayoutTotalSize<0>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, cross, current) > 0)
            AccomplishLayout<0>(area, Saturate(static_cast<long long>(plasticFixedSum) + fixedSum), ratioSum);
    }
    return usedUp;
}

void MLayoutClient::GetSizeOrMinSize(MControl&, int& usedWidth, int& usedHeight, int& innerMinWidth,
                                     int& innerMinHeight, int& gapLeft, int& gapTop, int& gapRight, int& gapBottom,
                                     SizeComputer& computer)
{
    using MLayoutArithmetic::Saturate;
    if (controls.GetCount() == 0)
        return;
    long long const sp = GetSpacing();
    bool const vertical = IsVertical();
    int thickness = 0;
    bool const any = GetThickness(vertical, computer, thickness);
    if (any)
    {
        int ratioSum, fixedSum, plasticRatioSum, plasticFixedSum;
        long long const taken = thickness + sp;
        if (vertical)
        {
            CalculateLayoutTotalSize<1>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, thickness, computer);
            int const need = DistributeRatio<1>(
                Saturate(static_cast<long long>(plasticRatioSum) + fixedSum + plasticFixedSum), ratioSum, computer);
            usedWidth = Saturate(usedWidth + taken);
            innerMinWidth = Saturate(std::max(0LL, innerMinWidth - taken));
            innerMinHeight = std::max(innerMinHeight, need);
        }
        else
        {
            CalculateLayoutTotalSize<0>(ratioSum, fixedSum, plasticRatioSum, plasticFixedSum, thickness, computer);
            int const need = DistributeRatio<0>(
                Saturate(static_cast<long long>(plasticRatioSum) + fixedSum + plasticFixedSum), ratioSum, computer);
            usedHeight = Saturate(usedHeight + taken);
            innerMinHeight = Saturate(std::max(0LL, innerMinHeight - taken));
            innerMinWidth = std::max(innerMinWidth, need);
        }
    }
    gapLeft = gapTop = gapRight = gapBottom = 0;
}

int MLayoutClient::DetectResizability()
{
    int result = 0;
    for (int i = 0; i < controls.GetCount(); ++i)
    {
        MControl& c = *controls[i];
        if (!c.Has(MControl::ControlFlag::Visible))
            continue;
        int const own = c.DetectResizability();
        if (c.LayoutRatio.x > 0)
            result |= own & 1;
        if (c.LayoutRatio.y > 0)
            result |= own & 2;
    }
    return result;
}
