#pragma once

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "drawer/MDrawerEnums.h"
#include "geometry/MRect.h"

#include <cstdint>

// A rectangle as styles and skins paint it with MDrawer::PaintRectangle: an
// outer rectangle with a border of some width, a solid or gradient fill and
// one of the corner shapes. A colour of alpha 0 leaves its part out (no
// border, no fill); a fill whose two colours are equal in all four bytes is
// solid. CornerSize is the radius of "Round" and the bevel of "Triangle".
// A plain value.
struct MRectangleDrawParams
{
    MRectT<int> Rect;
    MColorOp::Enum BorderOp = MColorOp::AlphaBlend;
    MColorOp::Enum FillOp = MColorOp::AlphaBlend;
    std::int32_t BorderWidth = 0;
    std::int32_t CornerSize = 0;
    MColor BorderColor;
    MColor FillColor;
    MColor FillColor2;
    MGradientType::Enum GradientType = MGradientType::Vertical;
    MCornerType::Enum CornerType = MCornerType::Normal;
};
