// Reading a preset database's top-level presets by their position: what the
// root menu offers and what the style settings read their colour schemes
// from.
#include "presets/MPresetManager.h"

#include "containers/MList.h"
#include "content/MContent.h"
#include "core/MPresetBase.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"

namespace
{
namespace PresetLister
{

constexpr MStringKey ListerPackedKey("compressed");

MStringT<60> const& ListerPresetName()
{
    static MStringT<60> const text("preset");
    return text;
}

bool IsListedPreset(MXmlItem const& element)
{
    return MStringCompare::CompareStrings(element.GetName(), 0, ListerPresetName(), 0, MStringCompare::MaximumCount) ==
           0;
}

bool IsPacked(MXmlItem const& preset)
{
    return preset.HasAttribute(ListerPackedKey);
}

[[noreturn]] void ThrowNotFound()
{
    throw MException("Preset hasn't been found.");
}

} // namespace PresetLister
} // namespace

void MPresetManager::Lister::GetContents(MControl& control, MStaticListC<MContent, 0>& contents, int maximum)
{
    MPresetBase* const owner = manager->GetOwner();
    for (MXmlItem* child = manager->GetDocument().GetFirstSubItem(); child != nullptr && contents.GetCount() < maximum;
         child = child->GetNext())
    {
        if (!PresetLister::IsListedPreset(*child))
            continue;
        MContent content;
        if (owner != nullptr)
        {
            if (owner->IsPresetContentNeedData() && PresetLister::IsPacked(*child))
            {
                // A packed value that cannot be read shows as an empty
                // entry: the other presets stay reachable.
                MXmlItem unpacked;
                bool readable = true;
                try
                {
                    LoadPresetXML(*child, unpacked);
                }
                catch (MException const&)
                {
                    readable = false;
                }
                if (readable && !owner->GetPresetContent(unpacked, content, control))
                    content = MContent();
            }
            else if (!owner->GetPresetContent(*child, content, control))
                content = MContent();
        }
        contents.Add(content);
    }
}

MXmlItem* MPresetManager::Lister::GetItemRaw(int index)
{
    if (index < 0)
        PresetLister::ThrowNotFound();
    int position = 0;
    for (MXmlItem* child = manager->GetDocument().GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!PresetLister::IsListedPreset(*child))
            continue;
        if (position == index)
            return child;
        ++position;
    }
    PresetLister::ThrowNotFound();
}

void MPresetManager::Lister::GetItemExtracted(int index, MXmlItem& result)
{
    MXmlItem const& preset = *GetItemRaw(index);
    // A packed preset's own shared values are in its content: they win
    // over the folder's, as in every other reading of a preset.
    if (PresetLister::IsPacked(preset))
        ExtractPreset(preset, result);
    else if (&result != &preset)
        result = preset;
}
