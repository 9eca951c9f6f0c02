/*
 * Reads a colour from an XML attribute by way of its text.
 */
#include "color/MColorXml.h"

template <>
MColor MXmlItem::GetAttributeAsString<MColor>(const MStringAndHashT<24>& name, const MColor& defaultValue) const
{
    if (!HasAttribute(name))
        return defaultValue;
    // The default is only a start value: ParseString overwrites all four bytes, even for an empty
    // text.
    MColor color = defaultValue;
    color.ParseString(GetAttribute().GetString());
    return color;
}
