#pragma once

// What the skinned controls' sources share and nobody else uses.

#include <cstdint>

class MXmlItem;

// The disabled alpha of a control element: 30, else the parent's
// "disabledalpha", else the element's own; its low 8 bits.
std::uint8_t MLoadDisabledAlpha(MXmlItem& item);
