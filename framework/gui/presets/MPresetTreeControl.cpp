// The preset window's folder tree control: the root it shows and owns,
// and the drops of presets from the list onto its folder rows.
#include "presets/MPresetWindow.h"

#include "presets/MPresetWindowParts.h"

template class MTreeControlT<MPresetManager::MPresetTree>;

MPresetManager::MPresetTreeControl::MPresetTreeControl(MControl& parent, MPresetWindow& window)
    : MTreeControlT<MPresetTree>(parent, MStringT<60>("tree")), Window(&window)
{
    SetTreeFlag(TreeFlag::ShowRoot, true);
    SetTreeFlag(TreeFlag::OwnsRoot, true);
}

MPresetManager::MPresetTreeControl::~MPresetTreeControl() = default;

MStringT<60> MPresetManager::MPresetTreeControl::GetItemText(void* item)
{
    return static_cast<MPresetTree*>(item)->Name;
}

bool MPresetManager::MPresetTreeControl::CanDrop(MControl&, MStringT<60> const& format, MVector2DT<int> position)
{
    if (!PresetWindowParts::Same(format, "preset"))
        return false;
    if (MPresetTree* const row = ItemAtPos(position.y))
        SetSelectedItem(row, 0);
    return true;
}

bool MPresetManager::MPresetTreeControl::ProcessDrop(MControl&, MStringT<60> const& format, MVector2DT<int> position)
{
    if (!PresetWindowParts::Same(format, "preset") || Window == nullptr)
        return false;
    MPresetTree* const row = ItemAtPos(position.y);
    Window->ProcessTreeDrop(row);
    return row != nullptr;
}
