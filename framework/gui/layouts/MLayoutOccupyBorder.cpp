/*
 * Shrinks the free area by four insets and hands the remainder on. The insets come from the
 * constructor, and LoadDefinition can replace them one by one. ExecuteLayout applies them to a
 * rectangle, while GetSizeOrMinSize adds the same margins to the used size and takes them off the
 * inner minimum; both convert through ConvertX and ConvertY. Sums are formed in 64 bits and
 * narrowed at the end.
 */
#include "layouts/MLayoutOccupyBorder.h"

#include "core/MControl.h"
#include "layouts/MLayoutArithmetic.h"
#include "core/MStyle.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>

namespace MLayoutOccupyBorderKeys
{
constexpr MStringKey Left("x1");
constexpr MStringKey Top("y1");
constexpr MStringKey Right("x2");
constexpr MStringKey Bottom("y2");

// Without a window style the value passes through unconverted. Narrowing comes first because the
// style's conversion is handed an int.
int ConvertX(MStyle* style, long long x)
{
    int const value = MLayoutArithmetic::Saturate(x);
    return style != nullptr ? style->ConvertStandardX(value) : value;
}

int ConvertY(MStyle* style, long long y)
{
    int const value = MLayoutArithmetic::Saturate(y);
    return style != nullptr ? style->ConvertStandardY(value) : value;
}
} // namespace MLayoutOccupyBorderKeys

MLayoutOccupyBorder::MLayoutOccupyBorder(MControl& owner, int left, int top, int right, int bottom)
    : MLayout(owner), left(left), top(top), right(right), bottom(bottom)
{
}

MLayoutOccupyBorder::~MLayoutOccupyBorder() = default;

void MLayoutOccupyBorder::LoadDefinition(MXmlItem& element)
{
    namespace K = MLayoutOccupyBorderKeys;
    MLayout::LoadDefinition(element);
    using MLayoutArithmetic::DefinitionLength;
    // GetAttribute takes no key: it reads the attribute that the HasAttribute just before it
    // found, so the two calls must stay paired. An absent attribute leaves its inset as it was.
    if (element.HasAttribute(K::Left))
        left = DefinitionLength(element.GetAttribute().GetInt32());
    if (element.HasAttribute(K::Top))
        top = DefinitionLength(element.GetAttribute().GetInt32());
    if (element.HasAttribute(K::Right))
        right = DefinitionLength(element.GetAttribute().GetInt32());
    if (element.HasAttribute(K::Bottom))
        bottom = DefinitionLength(element.GetAttribute().GetInt32());
}

void MLayoutOccupyBorder::Add(MControl&) {}

MRectT<int> MLayoutOccupyBorder::ExecuteLayout(MControl& owner, MRectT<int> area)
{
    namespace K = MLayoutOccupyBorderKeys;
    using MLayoutArithmetic::Saturate;
    MStyle* const style = owner.GetWindowStyle();
    long long const l = K::ConvertX(style, left), t = K::ConvertY(style, top);
    long long const r = K::ConvertX(style, right), b = K::ConvertY(style, bottom);
    long long const x1 = area.x1 + l, y1 = area.y1 + t;
    // Both corners are inclusive, so x2 equal to x1 still means one pixel. With x from 0 to 99 and
    // converted insets of 60 on both sides, x1 is 60 and x2 is max(39, 60), also 60.
    return {Saturate(x1), Saturate(y1), Saturate(std::max(area.x2 - r, x1)), Saturate(std::max(area.y2 - b, y1))};
}

void MLayoutOccupyBorder::GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth,
                                           int& innerMinHeight, int& gapLeft, int& gapTop, int& gapRight,
                                           int& gapBottom, SizeComputer&)
{
    namespace K = MLayoutOccupyBorderKeys;
    using MLayoutArithmetic::Saturate;
    long long const sp = controls.GetCount() > 0 ? GetSpacing() : 0;
    MStyle* const style = owner.GetWindowStyle();
    // Added in 64 bits before the conversion, since two large insets could overflow an int.
    long long const hx = K::ConvertX(style, static_cast<long long>(left) + right);
    long long const hy = K::ConvertY(style, static_cast<long long>(top) + bottom);
    usedHeight = Saturate(usedHeight + hy + sp);
    innerMinHeight = Saturate(std::max(0LL, innerMinHeight - (hy + sp)));
    innerMinWidth = Saturate(std::max<long long>(innerMinWidth, hx));
    usedWidth = Saturate(usedWidth + hx + sp);
    innerMinWidth = Saturate(std::max(0LL, innerMinWidth - (hx + sp)));
    innerMinHeight = Saturate(std::max<long long>(innerMinHeight, hy));
    gapLeft = gapTop = gapRight = gapBottom = 0;
}
