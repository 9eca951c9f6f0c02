#pragma once

// Small helpers shared by the textured style's descriptor sources (not a
// public header): attribute reads with a default, rectangle intersection
// and painter sizes.
#include "styles/MTexturedStyle.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>

namespace MTexturedStyleDetail
{
using Key = MStringAndHashT<24>;

inline std::int32_t Integer(MXmlItem const& element, Key const& name, std::int32_t fallback)
{
    return element.HasAttribute(name) ? element.GetAttribute().GetInt32() : fallback;
}

// A u8 field: the low 8 bits of the integer.
inline std::uint8_t Byte(MXmlItem const& element, Key const& name, std::uint8_t fallback)
{
    return element.HasAttribute(name) ? static_cast<std::uint8_t>(element.GetAttribute().GetInt32()) : fallback;
}

inline double Real(MXmlItem const& element, Key const& name, double fallback)
{
    return element.HasAttribute(name) ? element.GetAttribute().GetDouble() : fallback;
}

inline MRectT<int> Intersect(MRectT<int> const& a, MRectT<int> const& b)
{
    return MRectT<int>(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
}

// The size a descriptor reads of a control painter: its normal state's
// "width" and "height", the height equal to the width for a filmstrip
// painter (valuePointer set), whose frames are square.
inline MVector2DT<int> PainterSize(MTexturedStyle::ControlPainter const& painter)
{
    MTexturedStyle::Painter const& normal = painter.painters[MTexturedStyle::ControlPainter::Normal];
    return MVector2DT<int>(normal.width, normal.valuePointer != nullptr ? normal.width : normal.height);
}

// The same from the size of the normal state's first image; (0, 0)
// without one.
inline MVector2DT<int> ImageSize(MTexturedStyle::ControlPainter const& painter)
{
    MTexturedStyle::Painter const& normal = painter.painters[MTexturedStyle::ControlPainter::Normal];
    if (normal.images.GetCount() == 0)
        return MVector2DT<int>(0, 0);
    return MVector2DT<int>(normal.imageSize.x,
                           normal.valuePointer != nullptr ? normal.imageSize.x : normal.imageSize.y);
}
} // namespace MTexturedStyleDetail
