#pragma once

// What the skinned controls' sources share and nobody else uses.

#include <cstdint>

#include "containers/MVector2D.h"
#include "text/MString.h"

class MBitmapSet;
class MDrawer;
class MXmlItem;

// An optional "-" and the decimal digits up to the first other character;
// no digit gives 0. Wraps in the width of int as a stored integer would.
int MLeadingInteger(MStringT<60> const& text);

// The disabled alpha of a control element: 30, else the parent's
// "disabledalpha", else the element's own; its low 8 bits.
std::uint8_t MLoadDisabledAlpha(MXmlItem& item);

// Paints the set's image stretched over width x height with its corners
// kept; nothing for an empty set. Disabled, the disabled set stands in where
// it has images, else the image is drawn at disabledAlpha. corner is in
// pixels of the set's largest variant: with corner.x 0 the variant for the
// width is drawn, else the one for the largest variant scaled by scale.
// bitmapAlpha scales the alpha (255 leaves it). Paint passes only.
void MPaintCorneredImage(MDrawer& drawer, MBitmapSet& image, MBitmapSet& disabledImage, bool enabled,
                         std::uint8_t disabledAlpha, std::uint8_t bitmapAlpha, MVector2DT<int> corner, double scale,
                         int width, int height);
