#pragma once

// Names of the preset database's elements that several parts of the preset
// manager read (the main file, the merge, the randomizer).

#include "text/MString.h"
#include "text/MStringCompare.h"
#include "xml/MXmlItem.h"

namespace MPresetElements
{
// The element of a folder of presets.
inline MStringT<60> const& DirectoryName()
{
    static MStringT<60> const text("Directory");
    return text;
}

inline bool IsDirectory(MXmlItem const& element)
{
    return MStringCompare::CompareStrings(element.GetName(), 0, DirectoryName(), 0, MStringCompare::MaximumCount) == 0;
}
} // namespace MPresetElements
