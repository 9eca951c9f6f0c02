#pragma once

// What the preset window's files share: the text options of its plain
// texts and the comparisons of names and attributes of the database.
#include "text/MString.h"
#include "text/MStringCompare.h"
#include "xml/MXmlItem.h"

#include <cstdint>

namespace
{
namespace PresetWindowParts
{
constexpr char TextFlags = 0x18;
// The open bit of a tree node's state.
constexpr std::uint8_t OpenFlag = 16;

inline bool Same(MStringT<60> const& a, char const* b)
{
    return MStringCompare::CompareStrings(a, 0, MStringT<60>(b), 0, MStringCompare::MaximumCount) == 0;
}

inline int Compare(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount);
}

inline MStringT<60> Attribute(MXmlItem const& item, char const* name)
{
    return item.GetAttribute(MStringT<60>(name), MStringT<60>());
}
} // namespace PresetWindowParts
} // namespace
