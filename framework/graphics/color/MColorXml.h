#pragma once

#include "color/MColor.h"
#include "xml/MXmlItem.h"

// A colour attribute: when present its text is read by MColor::ParseString
// (eight hexadecimal digits RRGGBBAA, otherwise RRGGBB with alpha 255);
// when absent the default comes back unchanged.
template <>
MColor MXmlItem::GetAttributeAsString<MColor>(const MStringAndHashT<24>& name, const MColor& defaultValue) const;
