/*
 * Measures and places a row or column of controls, with the axis as a template parameter so that
 * one body serves both. CalculateLayoutTotalSize splits the visible controls into fixed lengths
 * and ratio shares; its sums then feed either DistributeRatio, which finds the length needed, or
 * AccomplishLayout, which places the controls in a given one. The fixed sum carries a spacing
 * after every visible control, the last included, and both consumers take that surplus spacing off
 * again. Rectangles have inclusive edges, and lengths are computed in 64 bits before being
 * narrowed to int.
 */
#include "layouts/MLayoutSideBase.h"

#include "core/MControl.h"
#include "layouts/MLayoutArithmetic.h"
#include "core/MStyle.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <climits>

namespace MLayoutSideBaseAxis
{
using CF = MControl::ControlFlag;
using MLayoutArithmetic::Saturate;

// The component of a pair along the axis (0 x, 1 y) and across it.
template <int Axis>
int& Along(MVector2DT<int>& v)
{
    // Returned by reference because CalculateLayoutTotalSize writes a control's Size through it.
    if constexpr (Axis == 0)
        return v.x;
    else
        return v.y;
}

template <int Axis>
int Across(MVector2DT<int> const& v)
{
    if constexpr (Axis == 0)
        return v.y;
    else
        return v.x;
}

template <int Axis>
int ExtentOf(MLayout::SizeComputer& computer, MControl& control)
{
    return Axis == 0 ? computer.GetW(control) : computer.GetH(control);
}

// Whether the control's ratio along the axis shares the free length: a
// non-zero ratio, and in a column a control that is not collapsed.
template <int Axis>
bool SharesByRatio(MControl& control)
{
    return Along<Axis>(control.LayoutRatio) != 0 && (Axis == 0 || !control.IsCollapsed());
}

bool Visible(MControl const& control)
{
    return control.Has(CF::Visible);
}
} // namespace MLayoutSideBaseAxis

MLayoutSideBase::MLayoutSideBase(int direction) : direction(direction) {}

MLayoutSideBase::MLayoutSideBase(MControl& owner, int direction) : MLayout(owner), direction(direction) {}

bool MLayoutSideBase::GetThickness(bool widths, SizeComputer& computer, int& thickness)
{
    bool any = false;
    for (int i = 0; i < controls.GetCount(); ++i)
    {
        MControl& c = *controls[i];
        if (!c.Has(MControl::ControlFlag::Visible))
            continue;
        // The first visible control replaces whatever the caller passed in; only later ones are
        // compared with it.
        int const extent = widths ? computer.GetW(c) : computer.GetH(c);
        thickness = any ? std::max(thickness, extent) : extent;
        any = true;
    }
    return any;
}

void MLayoutSideBase::LoadControlDefinition(MControl& control, MXmlItem& element)
{
    static constexpr MStringKey Space("space");
    if (element.HasAttribute(Space))
        control.ExtraSpace = MLayoutArithmetic::DefinitionLength(element.GetAttribute().GetInt32());
}

template <int Axis>
int MLayoutSideBase::CalculateLayoutTotalSize(int& ratioSum, int& fixedSum, int& plasticRatioSum, int& plasticFixedSum,
                                              int cross, SizeComputer& computer)
{
    using namespace MLayoutSideBaseAxis;
    // Cleared before the empty check, so the caller gets defined sums even when there is no
    // control.
    ratioSum = fixedSum = plasticRatioSum = plasticFixedSum = 0;
    if (controls.GetCount() == 0)
        return 0;
    long long const sp = GetSpacing();
    long long ratios = 0, fixed = 0, plasticRatio = 0, plasticFixed = 0;
    int count = 0;
    for (int i = 0; i < controls.GetCount(); ++i)
    {
        MControl& c = *controls[i];
        if (!Visible(c))
            continue;
        int const ratio = Along<Axis>(c.LayoutRatio);
        if (c.Has(CF::Plastic))
        {
            // The border along the axis is not part of the length.
            int const length = MLayoutPlasticExtent(c, Axis == 0 ? 1 : 0,
                                                    Saturate(cross - 2LL * Across<Axis>(c.EffectiveLayoutBorder)));
            // The length is stored without the border; AccomplishLayout reads it back for a
            // control without a ratio and adds the border twice.
            Along<Axis>(c.Size) = length;
            (ratio != 0 ? plasticRatio : plasticFixed) += length;
            ratios += ratio;
        }
        else if (SharesByRatio<Axis>(c))
            ratios += ratio;
        else
            fixed += ExtentOf<Axis>(computer, c);
        // Ratio and plastic controls add their spacing here too, not just fixed ones. Fixed
        // lengths of 50 and 30 plus one ratio control, with a spacing of 4 and no extra space,
        // give 50 + 30 + 3 * 4 = 92.
        fixed += sp + c.ExtraSpace;
        ++count;
    }
    ratioSum = Saturate(ratios);
    fixedSum = Saturate(fixed);
    plasticRatioSum = Saturate(plasticRatio);
    plasticFixedSum = Saturate(plasticFixed);
    return count;
}

// Each ratio control demands a total large enough for its own share to cover its length, and the
// largest demand wins. Lengths 60 and 50 with ratios 1 and 2 demand 60 * 3 / 1 = 180 and 50 * 3 /
// 2 = 75. With a spacing of 4 the fixed length is 8, so the result is 8 + 180 - 4 = 184.
template <int Axis>
int MLayoutSideBase::DistributeRatio(int fixedLength, int ratioSum, SizeComputer& computer)
{
    using namespace MLayoutSideBaseAxis;
    long long const sp = controls.GetCount() > 0 ? GetSpacing() : 0;
    long long m = 0;
    if (ratioSum > 0)
        for (int i = 0; i < controls.GetCount(); ++i)
        {
            MControl& c = *controls[i];
            int const ratio = Along<Axis>(c.LayoutRatio);
            // The test for a positive ratio also keeps the division below from dividing by zero.
            if (!Visible(c) || c.Has(CF::Plastic) || ratio <= 0 || !SharesByRatio<Axis>(c))
                continue;
            m = std::max(m, static_cast<long long>(ExtentOf<Axis>(computer, c)) * ratioSum / ratio);
        }
    return Saturate(std::max(0LL, fixedLength + m - sp));
}

template <int Axis>
void MLayoutSideBase::AccomplishLayout(MRectT<int> area, int fixedTotal, int ratioSum)
{
    using namespace MLayoutSideBaseAxis;
    int const n = controls.GetCount();
    int visible = 0;
    MControl* only = nullptr;
    bool saveRatio = false;
    long long minimalWidths = 0;
    for (int i = 0; i < n; ++i)
    {
        MControl& c = *controls[i];
        minimalWidths += c.MinimalSize.x;
        if (!Visible(c))
            continue;
        ++visible;
        only = &c;
        saveRatio = saveRatio || c.Has(CF::KeepRatioX) || c.Has(CF::KeepRatioY);
    }
    if (visible == 0)
        return;
    // Ratios, size caps, extra space and the reversed flag play no part for a lone visible
    // control, whatever hidden controls the list also holds.
    if (visible == 1)
    {
        only->LayoutItself(area);
        return;
    }

    long long const sp = GetSpacing();
    long long const start = Axis == 0 ? area.x1 : area.y1;
    long long const end = Axis == 0 ? area.x2 : area.y2;
    long long const length = end - start + 1;
    // Subtracting sp from fixedTotal gives back the spacing counted after the last control: a
    // length of 184 with a fixed total of 8 and a spacing of 4 leaves 180. When a visible control
    // keeps its proportion, the fixed total is not deducted here.
    long long available = saveRatio ? std::max(0LL, length - sp) : std::max(0LL, length - (fixedTotal - sp));
    available = Saturate(available);
    long long ratioLeft = ratioSum;
    bool const backwards = (reversed & 1) != 0;
    // The next free pixel: the first one when walking forwards, the last one when walking
    // backwards.
    long long position = backwards ? end : start;
    // The minimal widths of the controls already walked over, visible or
    // not: those that follow a control in the list are the rest (forwards)
    // or these (backwards).
    long long walked = 0;
    for (int k = 0; k < n; ++k)
    {
        int const i = backwards ? n - 1 - k : k;
        MControl& c = *controls[i];
        long long const ownMinimalWidth = c.MinimalSize.x;
        long long const following = backwards ? walked : minimalWidths - walked - ownMinimalWidth;
        // Updated before hidden controls are skipped, because minimalWidths includes them. With
        // minimal widths 10, 20 and 30, the middle control sees 60 - 10 - 20 = 30 following it
        // forwards, and the 30 already walked backwards.
        walked += ownMinimalWidth;
        if (!Visible(c))
            continue;
        int const ratio = Along<Axis>(c.LayoutRatio);
        bool const collapsed = c.IsCollapsed();
        long long len;
        bool shares;
        if (Axis == 0 && (c.Has(CF::KeepRatioX) || c.Has(CF::KeepRatioY)) && c.MinimalSize.x > 0 && c.MinimalSize.y > 0)
        {
            // The widest the control's proportion allows in the strip's
            // height, and no more than leaves the minimal widths of the
            // controls after it.
            long long const height =
                Saturate(area.y2 - static_cast<long long>(area.y1) + 1 - 2LL * c.EffectiveLayoutBorder.y);
            long long const remaining = Saturate(available - following);
            // Both candidates are scaled by the minimal height so that there is one division,
            // rounding down. A minimal size of 40 by 20 in a height of 30 gives min(1200, 2000) /
            // 20 = 60 when 100 remain, and min(1200, 1000) / 20 = 50 when 50 remain. The condition
            // above rules out a zero divisor.
            len = std::min(c.MinimalSize.x * height, remaining * c.MinimalSize.y) / c.MinimalSize.y;
            shares = true;
        }
        else if (Axis == 0 && i == 0 && c.Has(CF::IgnoreParentEnable))
        {
            // A reversed caption row's first control takes what the others
            // left between the left edge and the current position.
            len = position - area.x1 + 1;
            shares = ratio != 0;
        }
        else if (ratio == 0 || (Axis == 1 && collapsed))
        {
            // A collapsed control in a row is never narrower than its Size, while in a column its
            // collapsed height replaces the Size.
            long long size;
            if constexpr (Axis == 0)
                size = collapsed ? std::max(c.Size.x, c.CollapsedSize.x) : c.Size.x;
            else
                size = collapsed ? c.CollapsedSize.y : c.Size.y;
            len = size + 2LL * Along<Axis>(c.EffectiveLayoutBorder);
            shares = false;
        }
        else
        {
            // Dividing by the ratios still open passes rounding on: 100 shared by three ratios of
            // 1 gives 33, then 67 / 2 = 33, then 34. Length that a cap refuses reaches the later
            // controls the same way: a first control capped at 20 leaves 80, so the others get 40
            // each.
            len = ratioLeft != 0 ? ratio * available / ratioLeft : 0;
            bool const resizable =
                c.Has(Axis == 0 ? MControl::WindowFlag::ResizableX : MControl::WindowFlag::ResizableY);
            // For a control that cannot be resized the minimal size acts as an upper limit, so a
            // small share can still fall below it. INT_MAX means no limit and must not go through
            // the style's conversion.
            int const cap = resizable ? Along<Axis>(c.MaximalSize) : Along<Axis>(c.MinimalSize);
            if (cap != INT_MAX)
            {
                MStyle* const style = GetStyle();
                long long const converted = style == nullptr ? cap
                                            : Axis == 0      ? style->ConvertStandardX(cap)
                                                             : style->ConvertStandardY(cap);
                len = std::min(len, converted);
            }
            shares = true;
        }
        len = Saturate(len);
        // Walking backwards from 99 with a length of 30, the control covers 70 to 99; with a
        // spacing of 4 and no extra space the next one ends at 65.
        long long const first = backwards ? position - len + 1 : position;
        long long const last = backwards ? position : position + len - 1;
        if constexpr (Axis == 0)
            c.LayoutItself(MRectT<int>(Saturate(first), area.y1, Saturate(last), area.y2));
        else
            c.LayoutItself(MRectT<int>(area.x1, Saturate(first), area.x2, Saturate(last)));
        // Fixed controls are left out, since their lengths belong to the fixed total and not to
        // the shared length.
        if (shares)
        {
            available = Saturate(available - len);
            ratioLeft -= ratio;
        }
        position = backwards ? first - 1 - sp - c.ExtraSpace : last + 1 + sp + c.ExtraSpace;
    }
}

// The template bodies exist only in this source file, so other files link against these
// instantiations; an axis other than 0 or 1 would not link.
template int MLayoutSideBase::CalculateLayoutTotalSize<0>(int&, int&, int&, int&, int, SizeComputer&);
template int MLayoutSideBase::CalculateLayoutTotalSize<1>(int&, int&, int&, int&, int, SizeComputer&);
template int MLayoutSideBase::DistributeRatio<0>(int, int, SizeComputer&);
template int MLayoutSideBase::DistributeRatio<1>(int, int, SizeComputer&);
template void MLayoutSideBase::AccomplishLayout<0>(MRectT<int>, int, int);
template void MLayoutSideBase::AccomplishLayout<1>(MRectT<int>, int, int);
