#pragma once

#include "color/MColor.h"
#include "color/MColorOp.h"

#include <cstdint>

// The parameters of every line operation of a drawer, passed by constant
// reference: the colour, whose alpha is the opacity; the width in pixels
// (only the OpenGL drawer applies it: the software drawer always draws
// one-pixel anti-aliased lines); the colour operation. A plain value.
struct MLineParams
{
    MColor Color;
    std::int32_t Width = 1;
    MColorOp::Enum Op = MColorOp::AlphaBlend;
};
