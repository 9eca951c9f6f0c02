/*
 * Builds a check box on an empty content, then lets a shared helper set its two texts.
 */
#include "controls/MCheckBoxWithInfo.h"

#include "content/MContent.h"
#include "containers/MSet.h"

namespace MControlWithInfo
{
// Declared by hand, so it must match the definition's signature exactly.
void Apply(MControlContent& control, char const* pattern, MStringT<60> const& caption, MStringT<60> const& info);
} // namespace MControlWithInfo

MCheckBoxWithInfo::MCheckBoxWithInfo(MControl& parent, MStringT<60> const& id, MStringT<60> const& caption,
                                     MStringT<60> const& info, MTypeStorage<char, char> value)
    : MCheckBox(parent, id, MContent(MStringT<60>(), MSet<char>(8)), value)
{
    // Caption fills {0}, info fills {1}.
    MControlWithInfo::Apply(*this, "<b>{0}</b><p>{1}", caption, info);
}

MCheckBoxWithInfo::~MCheckBoxWithInfo() = default;
