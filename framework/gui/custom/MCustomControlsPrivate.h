#pragma once

// What the skinned controls' sources share and nobody else uses.

#include <cstdint>

#include "text/MString.h"

class MXmlItem;

// An optional "-" and the decimal digits up to the first other character;
// no digit gives 0. Wraps in the width of int as a stored integer would.
int MLeadingInteger(MStringT<60> const& text);

// The disabled alpha of a control element: 30, else the parent's
// "disabledalpha", else the element's own; its low 8 bits.
std::uint8_t MLoadDisabledAlpha(MXmlItem& item);
