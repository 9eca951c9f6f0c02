#pragma once

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "drawer/MDrawerEnums.h"
#include "geometry/MRect.h"

#include <cstdint>

// One rectangle for MDrawer::PaintRectangle: its outer edges (inclusive),
// a border of BorderWidth pixels in BorderColor (alpha 0: no border), a
// fill in FillColor (alpha 0: no fill) that runs as a gradient to
// FillColor2 in the direction of GradientType unless the two are the same
// colour, and the shape of CornerType with CornerSize (the radius of
// "Round", the bevel of "Triangle"). A plain value.
struct MRectangleDrawParams
{
    MRectT<int> Rect;
    MColorOp::Enum BorderOp = MColorOp::AlphaBlend;
    MColorOp::Enum FillOp = MColorOp::AlphaBlend;
    std::int32_t BorderWidth = 1;
    std::int32_t CornerSize = 0;
    MColor BorderColor;
    MColor FillColor;
    MColor FillColor2;
    MGradientType::Enum GradientType = MGradientType::Vertical;
    MCornerType::Enum CornerType = MCornerType::Normal;
};
