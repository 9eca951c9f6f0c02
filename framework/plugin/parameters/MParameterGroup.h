#pragma once

#include <cstdint>

#include "parameters/MParameter.h"

// A group of parameters: the parameters after it in a plug-in's list belong
// to it. A group that starts a section (editor flag 3) names a new section;
// one that does not nests under the section's group; an unnamed-section
// group names none. Kept out of the host automation list unless it has an
// on/off switch. Main thread.
class MParameterGroup : public MParameterWithGUI
{
public:
    // Bits of the group flags.
    enum : std::uint32_t
    {
        GroupUnnamedSection = 1u << 11,
        GroupHasSwitch = 1u << 12,
        GroupOption = 1u << 13
    };

    MParameterGroup() { SetFlag(FlagNotAutomated, true); }

    int GetParameterType() override { return TypeGroup; }

    bool IsSectionStart() const { return (GetEditorFlags() & EditorEndsGroup) != 0; }
    bool IsUnnamedSection() const { return (groupFlags & GroupUnnamedSection) != 0; }

    std::uint32_t groupFlags = 0;
};
