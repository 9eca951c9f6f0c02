// The preset window's list of presets: rows dragged out as "preset" and
// the refresh after a drop.
#include "presets/MPresetWindow.h"

MPresetManager::PresetListBox::PresetListBox(MControl& parent, MStringT<60> const& name, MPresetWindow* window)
    : MListBox(parent, name), PresetWindow(window)
{
    ItemHeightSetting = 0;
    SetOption(Option::DragSource, true);
    SetOption(Option::MultiSelect, false);
    SetOption(Option::ItemMovable, false);
    DragName = MStringT<60>("preset");
}

MPresetManager::PresetListBox::~PresetListBox() = default;

void MPresetManager::PresetListBox::AfterDragDrop(MControl& target, MStringT<60> const& format,
                                                  MVector2DT<int> position, char done)
{
    // A reorder still to be reported refreshes the window once it has
    // been applied: the rows keep the moved order until then.
    bool const reorder = done == 0 && MoveStart >= 0 && MoveStart != MoveEnd;
    MListBox::AfterDragDrop(target, format, position, done);
    if (PresetWindow == nullptr)
        return;
    if (PresetWindow->CurrentFolder != nullptr && PresetWindow->Tree != nullptr)
        PresetWindow->Tree->SetSelectedItem(PresetWindow->CurrentFolder, 0);
    if (!reorder)
        PresetWindow->Actualise();
}
